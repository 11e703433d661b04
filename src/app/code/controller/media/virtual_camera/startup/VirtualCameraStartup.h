#pragma once

#include "StartupRunner.h"

class VirtualCameraSettingsPort;

// Start-up and close steps of the virtual camera.
namespace vcam_startup {

inline constexpr const char* kCameraExtension = "camera extension";
inline constexpr const char* kVirtualDeviceSwitch = "virtual device switch";

// Hands the virtual camera to the media controller and asks, without waiting, for the
// camera extension to be installed or brought up to date.
vn::startup::Step cameraExtension();

// Developer route: with VN_VIRTUAL_DEVICES_ON=1 the virtual devices are switched on
// once the window is up, as the output bar does.
vn::startup::Step virtualDeviceSwitch();

// The main window's close handler: stops feeding the virtual camera.
void closingStopWork();

// What the virtual-camera view model asks: whether the extension is installed, and its
// settings page.
VirtualCameraSettingsPort* settingsPort();

}  // namespace vcam_startup
