#include "VirtualCameraStartup.h"

#include "MacVirtualCamera.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"

#include <QDebug>
#include <QTimer>

namespace vcam_startup {

vn::startup::Step cameraExtension(std::unique_ptr<MacVirtualCamera>& slot)
{
    return {kCameraExtension,
            [&slot] {
                vn::installOwned(slot, std::make_unique<MacVirtualCamera>(MacVirtualCamera::Environment{}));
                MacVirtualCamera* camera = slot.get();
                VnMediaController::setProgramVirtualCamera(camera);
                camera->installCameraExtension();
                return true;
            },
            [&slot] {
                VnMediaController::setProgramVirtualCamera(nullptr);
                vn::uninstallOwned(slot);
            }};
}

vn::startup::Step virtualDeviceSwitch()
{
    return {kVirtualDeviceSwitch, [] {
                if (qEnvironmentVariableIntValue("VN_VIRTUAL_DEVICES_ON") == 1) {
                    qInfo() << "VN_VIRTUAL_DEVICES_ON: switching the virtual devices on";
                    QTimer::singleShot(0, VnGlobalSignalSlot::instance(),
                                       [] { emit VnGlobalSignalSlot::instance()->enableVirtualDevice(true); });
                }
                return true;
            }};
}

void closingStopWork()
{
    MacVirtualCamera::Instance()->stopWork();
}

VirtualCameraSettingsPort* settingsPort()
{
    return MacVirtualCamera::Instance();
}

}  // namespace vcam_startup
