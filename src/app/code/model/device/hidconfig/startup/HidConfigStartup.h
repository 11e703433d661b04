#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the HID configuration of the USB cameras.
namespace hidconfig {

inline constexpr const char* kHidConfigService = "hid configuration service";
inline constexpr const char* kHidConfiguration = "hid configuration";
// Creates the HID configuration service, owned by ctx and installed, so that the view
// models built after it can join its signals. Its wiring to the cameras is the later step.
// It is taken down inside the application's stop half, after the application's quit
// flushes and before the application's children, where it went as the first of them
// made after it.
vn::startup::Step hidConfigService(AppContext& ctx);

// Creates the HID configuration over the USB device manager and the upgrade session,
// and installs it in the device registry. Runs before USB discovery, so that the first
// cameras already reach it.
vn::startup::Step hidConfiguration(AppContext& ctx);

}  // namespace hidconfig
