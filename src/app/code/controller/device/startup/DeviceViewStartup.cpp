#include "DeviceViewStartup.h"

#include "VnDeviceViewController.h"

#include <QDebug>

namespace device_view {

vn::startup::Step controller()
{
    return {kDeviceViewController, [] {
                VnDeviceViewController* c = VnDeviceViewController::Instance();
                qInfo() << "device view controller started: scenes" << c->getScenesMap().size() << "devices"
                        << c->getDevicesMap().size() << "file" << c->scenesFilePath();
                return true;
            }};
}

}  // namespace device_view
