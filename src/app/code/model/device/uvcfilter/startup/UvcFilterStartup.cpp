#include "UvcFilterStartup.h"

#include "AppContext.h"
#include "AvDeviceManager.h"
#include "DeviceControlManage.h"
#include "DeviceControlServices.h"
#include "EvHelper.h"
#include "HidConfigManage.h"
#include "NetDeviceManager.h"
#include "PreviewConfigManager.h"
#include "ServiceForward.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnModelManager.h"

namespace uvcfilter {

namespace {

using vn::startup::ServiceForward;

// The capture manager as the service asks it.
class AvCaptureSource final : public UvcCaptureSource, ServiceForward<AvDeviceManager> {
public:
    explicit AvCaptureSource(AvDeviceManager* av) : ServiceForward(av) {}
    bool isVideoStreamRunning(quint32 deviceIndex) override
    {
        return ask(&AvDeviceManager::isVideoStreamRunning, deviceIndex);
    }
    std::optional<quint32> cameraIndexOf(const QString& deviceKey) override
    {
        if (!service_)
            return std::nullopt;
        std::shared_ptr<AvDeviceInfo> info = service_->getAvDeviceInfo(deviceKey);
        if (!info)
            return std::nullopt;
        return quint32(info->cameraIndex());
    }
    void forceReopenVideoCapturer(quint32 cameraIndex) override
    {
        call(&AvDeviceManager::forceReopenVideoCapturer, cameraIndex);
    }
};

// The service as the device-control facade reloads through it.
class FacadeUvcParams final : public DeviceControlUvcParams, ServiceForward<UvcFilterManage> {
public:
    explicit FacadeUvcParams(UvcFilterManage* service) : ServiceForward(service) {}
    void loadSingleUvcParamByUsbDevice(const QString& key, quint32 deviceIndex, FilterParamKey paramKey) override
    {
        call(&UvcFilterManage::loadSingleUvcParamByUsbDevice, key, deviceIndex, paramKey);
    }
    void loadUvcParamsByUsbAsyncCtrl(const QString& key, ConnectedType type, quint32 deviceIndex) override
    {
        call(&UvcFilterManage::loadUvcParamsByUsbAsyncCtrl, key, type, deviceIndex);
    }
    void resetUvc(const QString& key) override { call(&UvcFilterManage::resetUvc, key); }
    void commitSonixReset(const QString& key) override { call(&UvcFilterManage::commitSonixReset, key); }
};

}  // namespace

vn::startup::Step uvcFilterService(AppContext& ctx)
{
    return {kUvcFilter,
            [&ctx] {
                vn::installOwned(ctx.exposureSteps, std::make_unique<EvHelper>());
                vn::installOwned(ctx.uvcFilter,
                                 UvcFilterManage::create(UsbDeviceManager::instance(), NetDeviceManager::instance()));
                UvcFilterManage* service = ctx.uvcFilter.get();
                service->attachRegistry(VideoDeviceManage::Instance());
                service->loadAllTypeFilters(QString::fromLatin1(PreviewConfigManager::kPresetFolder));
                service->setLockSenders(
                    [](const QString& key, FilterParamKey param, bool lock, qint64 value) {
                        if (HidConfigManage* hid = HidConfigManage::Instance())
                            hid->sendSetLock(key, param, lock, long(value));
                    },
                    [](FilterParamKey param, quint32 index, bool lock) {
                        UvcExtConfigManage* ext = UvcExtConfigManage::instance();
                        if (!ext)
                            return;
                        if (param == FilterParamKey::EV)
                            ext->setExposureLock(index, lock);
                        else if (param == FilterParamKey::WhiteBalance)
                            ext->setWhiteBalanceLock(index, lock);
                        else if (param == FilterParamKey::Focus)
                            ext->setFocusLock(index, lock);
                    });
                if (DeviceControlManage* control = DeviceControlManage::Instance()) {
                    control->installUvcParams(std::make_shared<FacadeUvcParams>(service));
                    QObject::connect(service, &UvcFilterManage::sigUvcParamChanged, control,
                                     &DeviceControlManage::onUvcParamChangedForLinkage);
                }
                // What the user sets is kept with the model manager's view values and written to
                // each camera again once its stream runs after the next start.
                VnModelManager* models = VnModelManager::Instance();
                QObject::connect(service, &UvcFilterManage::sigUvcParamChosen, models, &VnModelManager::updateUvcParam);
                for (const QString& key : models->viewDeviceKeys()) {
                    QMap<FilterParamKey, UvcFilterManage::PendingUvcParam> values;
                    const auto saved = models->getUvcParamsMap(key);
                    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                        values.insert(it.key(), {it->getVal(), it->getIsAutoByFlags()});
                    service->restoreUvcParams(key, values);
                }
                if (AvDeviceManager* av = AvDeviceManager::instance()) {
                    QObject::connect(av, &AvDeviceManager::startVideoCapturerDone, service,
                                     &UvcFilterManage::onVideoCapturerStarted, Qt::QueuedConnection);
                    service->installCaptureSource(std::make_shared<AvCaptureSource>(av));
                }
                return true;
            },
            [&ctx] {
                vn::uninstallOwned(ctx.uvcFilter);
                vn::uninstallOwned(ctx.exposureSteps);
            }};
}

}  // namespace uvcfilter
