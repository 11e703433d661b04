#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the device view controller.
namespace device_view {

inline constexpr const char* kDeviceViewController = "device view controller";

// Makes the device view's services, then the controller over them and the application
// models in ctx: its scenes, the saved device view and slider files, and the general
// device list of the USB devices connected so far; both owned by ctx and installed. Its
// stop half, after the device control's and before the registry's, takes them down in
// reverse once the hooks that reach the controller are cleared.
vn::startup::Step controller(AppContext& ctx);

}  // namespace device_view
