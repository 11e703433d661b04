#include "HidConfigStartup.h"

#include "DeviceControlManage.h"
#include "DeviceUpgradeHelper.h"
#include "HidConfigManage.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

#include <QPointer>

namespace hidconfig {

namespace {

// The upgrade session, made when an upgrade first needs it; it reports back through
// the HID configuration's signals.
DeviceUpgradeHelper* upgradeSession()
{
    static DeviceUpgradeHelper* helper = [] {
        DeviceUpgradeHelper* h = DeviceUpgradeHelper::Instance();
        DeviceUpgradeHelper::HidConfigHooks hooks;
        hooks.progressChanged = [](const QString& key, int progress) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeProgressChanged(key, progress);
        };
        hooks.statusChanged = [](const QString& key, UpgradeStatus status) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeStatusChanged(key, HidUpgradeStatus(status));
        };
        h->setHidConfigHooks(std::move(hooks));
        return h;
    }();
    return helper;
}

// The registry's HID queries of a camera's function usage and networks.
class HidQueries final : public RegistryHidQueries {
public:
    explicit HidQueries(HidConfigManage* hid) : hid_(hid) {}
    void sendGetStaNetInfo(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetStaNetInfo(deviceKey);
    }
    void sendGetDeviceFuncUsageSta(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetDeviceFuncUsageSta(deviceKey);
    }
    void sendGetSsidHistory(const QString& deviceKey, const QString& hostWifiName) override
    {
        if (hid_)
            hid_->sendGetSsidHistory(deviceKey, hostWifiName);
    }

private:
    QPointer<HidConfigManage> hid_;
};

}  // namespace

vn::startup::Step hidConfiguration(AppContext&)
{
    return {kHidConfiguration, [] {
                HidConfigManage::Options o;
                o.usbDevices = [] {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getVnUsbDevices() : QList<VnUsbDevice>();
                };
                o.hidCtrl = [](const VnUsbDevice& d) -> std::shared_ptr<UsbHidCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getUsbHidCtrl(d, false) : nullptr;
                };
                o.uvcCtrl = [](quint32 index) -> std::shared_ptr<UsbUvcCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    VnUsbDevice d;
                    if (!m || m->getDeviceByIndex(index, d) != 0)
                        return nullptr;
                    return m->getUsbUvcCtrl(d, nullptr);
                };
                o.takeUpgradeHandle = [](const QString& key, bool force) {
                    return upgradeSession()->initHandleWithID(key, force);
                };
                o.isUpgradingDevice = [](const QString& key) { return upgradeSession()->isUpgradingDevice(key); };
                o.loadSingleUvcParam = [](const QString& key, quint32 index, FilterParamKey param) {
                    UvcFilterManage::Instance()->loadSingleUvcParamByUsbDevice(key, index, param);
                };
                auto* hid = new HidConfigManage(std::move(o), VnApplication::Instance());
                HidConfigManage::install(hid);
                hid->attachUsbSignals(UsbDeviceManager::instance());
                QObject::connect(
                    hid, &HidConfigManage::sigStartUpgradeFirmware, hid,
                    [](const QString&, const VnDeviceLocalInfo& info) { upgradeSession()->onUpgradeBtnClicked(info); });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOffline, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& file) {
                                     upgradeSession()->onOfflineUpgradeBtnClicked(info, file);
                                 });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOfflineDir, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& dir) {
                                     upgradeSession()->onOfflineDirUpgradeBtnClicked(info, dir);
                                 });
                DeviceControlManage::Instance()->installWbFineTuneSender(
                    [guard = QPointer<HidConfigManage>(hid)](const QString& key, int value) {
                        if (guard)
                            guard->sendSetWbFineTune(key, value);
                    });
                DeviceControlManage::Instance()->installSsidHistorySender(
                    [guard = QPointer<HidConfigManage>(hid)](const QString& key, const QString& ssid) {
                        if (guard)
                            guard->sendGetSsidHistory(key, ssid);
                    });
                // A connected camera's set-up goes through device control.
                DeviceControlManage* control = DeviceControlManage::Instance();
                const QPointer<HidConfigManage> guard(hid);
                DeviceControlManage::HidConfigService service;
                service.initHidConfig = [guard](const QString& key) {
                    if (guard)
                        guard->initHidConfig(key);
                };
                service.onResetFactoryResult = [guard](const QString& key, bool success, bool isRestart) {
                    if (guard)
                        guard->onResetFactoryResult(key, success, isRestart);
                };
                service.sendGetStaNetInfo = [guard](const QString& key) {
                    if (guard)
                        guard->sendGetStaNetInfo(key);
                };
                control->installHidConfigService(std::move(service));
                control->installUacInit(
                    [](const QString& key, quint32 index) { UacManage::Instance()->initUac(key, index); });
                VideoDeviceManage* registry = VideoDeviceManage::Instance();
                registry->installHidConfig(hid->registryNeighbour());
                registry->installHidArrival(hid->registryArrival());
                registry->installDeviceControl(control->registryNeighbour());
                registry->installHidQueries(std::make_shared<HidQueries>(hid));
                return true;
            }};
}

}  // namespace hidconfig
