#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the HID configuration of the USB cameras.
namespace hidconfig {

inline constexpr const char* kHidConfigService = "hid configuration service";
inline constexpr const char* kHidConfiguration = "hid configuration";
// Creates the HID configuration service, owned by ctx and installed, so that the view
// models built after it can join its signals. Its wiring to the cameras is the later step.
// Its stop half, right before the application's, uninstalls and destroys it: what still
// reaches it then (the registry, device control, the upgrade session's hooks) asks through
// guarded pointers or the accessor, and the application's quit flushes do not use it.
vn::startup::Step hidConfigService(AppContext& ctx);

// Creates the HID configuration over the USB device manager and the upgrade session,
// and installs it in the device registry. Runs before USB discovery, so that the first
// cameras already reach it.
vn::startup::Step hidConfiguration(AppContext& ctx);

}  // namespace hidconfig
