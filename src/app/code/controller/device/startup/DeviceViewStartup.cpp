#include "DeviceViewStartup.h"

#include "VideoEffectManager.h"
#include "VnDeviceViewController.h"

#include <QDebug>

namespace device_view {

vn::startup::Step controller()
{
    return {kDeviceViewController, [] {
                VnDeviceViewController* c = VnDeviceViewController::Instance();
                // The video effect stages follow the controlled camera and its desk-mode switch.
                VideoEffectManager::setControlledDeviceIndexSource([c] { return c->getControlledDeviceIndex(); });
                VideoEffectManager::setDeskModeConnector([c](VideoEffectManager* stage) {
                    QObject::connect(c, &VnDeviceViewController::sigDeskModeToggled, stage,
                                     &VideoEffectManager::onDeskModeToggled);
                });
                qInfo() << "device view controller started: scenes" << c->getScenesMap().size() << "devices"
                        << c->getDevicesMap().size() << "file" << c->scenesFilePath();
                return true;
            }};
}

}  // namespace device_view
