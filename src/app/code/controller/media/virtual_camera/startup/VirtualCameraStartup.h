#pragma once

#include "StartupRunner.h"

#include <memory>

class MacVirtualCamera;
class VirtualCameraSettingsPort;

// Start-up and close steps of the virtual camera.
namespace vcam_startup {

inline constexpr const char* kCameraExtension = "camera extension";
inline constexpr const char* kVirtualDeviceSwitch = "virtual device switch";

// Makes the virtual camera, kept in `slot` and installed behind its accessor, hands it to
// the media controller and asks, without waiting, for the camera extension to be
// installed or brought up to date. Its stop half, the last of the shutdown list, takes it
// from the media controller, uninstalls and destroys it.
vn::startup::Step cameraExtension(std::unique_ptr<MacVirtualCamera>& slot);

// Developer route: with VN_VIRTUAL_DEVICES_ON=1 the virtual devices are switched on
// once the window is up, as the output bar does.
vn::startup::Step virtualDeviceSwitch();

// The main window's close handler: stops feeding the virtual camera.
void closingStopWork();

// What the virtual-camera view model asks: whether the extension is installed, and its
// settings page.
VirtualCameraSettingsPort* settingsPort();

}  // namespace vcam_startup
