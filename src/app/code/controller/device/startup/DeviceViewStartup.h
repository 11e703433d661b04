#pragma once

#include "StartupRunner.h"

// Start-up step of the device view controller.
namespace device_view {

inline constexpr const char* kDeviceViewController = "device view controller";

// Creates the device view controller: its scenes, the saved device view and slider
// files, and the general device list of the USB devices connected so far.
vn::startup::Step controller();

}  // namespace device_view
