#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up of the USB device stack: the manager itself; then the camera-access relay to
// the signal hub, the remote-key decoders, discovery with the supported-device table and
// the native event filter, whose stop half detaches them after the event loop.
namespace usb {

inline constexpr const char* kManager = "usb manager";

// Makes the USB device manager (the process's one, on the GUI thread) and installs it;
// its stop half uninstalls and destroys it.
vn::startup::Step manager(AppContext& ctx);

inline constexpr const char* kDiscovery = "usb discovery";

vn::startup::Step discovery(AppContext& ctx);

}  // namespace usb
