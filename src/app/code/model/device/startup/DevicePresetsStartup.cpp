#include "DevicePresetsStartup.h"

#include "AppContext.h"
#include "AvDeviceManager.h"
#include "PresetPosManage.h"
#include "PreviewConfigManager.h"

#include <QObject>
#include <QPointer>

namespace device_presets {

namespace {

// The capture manager as the preset services ask it; looked up at each call.
class AvCaptureSide final : public PresetCaptureSide {
public:
    void captureScreenshot(quint32 cameraIndex, const QString& saveDir, const QString& fileName,
                           const QString& format) override
    {
        if (AvDeviceManager* av = AvDeviceManager::instance())
            av->captureScreenshot(cameraIndex, saveDir, fileName, format);
    }
    std::shared_ptr<AvDeviceInfo> avDeviceInfo(const QString& deviceKey) override
    {
        AvDeviceManager* av = AvDeviceManager::instance();
        return av ? av->getAvDeviceInfo(deviceKey) : nullptr;
    }
    QMetaObject::Connection connectScreenshotSaved(QObject* receiver, ScreenshotSlot slot) override
    {
        AvDeviceManager* av = AvDeviceManager::instance();
        if (!av)
            return {};
        return QObject::connect(
            av, &AvDeviceManager::sigScreenshotSaved, receiver,
            [slot = std::move(slot)](quint32 index, bool success, QString path) { slot(index, success, path); },
            Qt::QueuedConnection);
    }
};

}  // namespace

vn::startup::Step previewConfig(AppContext& ctx)
{
    return {kPreviewConfig,
            [&ctx] {
                vn::installOwned(ctx.previewConfig, std::make_unique<PreviewConfigManager>());
                PresetPosManage::installCaptureSide(std::make_shared<AvCaptureSide>());
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.previewConfig); }};
}

}  // namespace device_presets
