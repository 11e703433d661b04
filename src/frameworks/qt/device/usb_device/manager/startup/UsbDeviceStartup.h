#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up of the USB device stack: the manager itself; then the camera-access relay to
// the signal hub, the remote-key decoders, discovery with the supported-device table and
// the native event filter, whose stop half detaches them after the event loop.
namespace usb {

inline constexpr const char* kUvcWorker = "uvc message worker";

// Makes the UVC message worker (its two threads) and installs it, before the manager that
// posts to it; its stop half, after the device services that hold the manager's UVC
// channels, uninstalls and destroys it.
vn::startup::Step uvcWorker(AppContext& ctx);

inline constexpr const char* kManager = "usb manager";

// Makes the remote-key decoder registry, then the USB device manager (the process's one,
// on the GUI thread) over the UVC worker, and installs both; its stop half uninstalls and
// destroys the manager, then the registry its refresh thread reads.
vn::startup::Step manager(AppContext& ctx);

inline constexpr const char* kRemoteReceivers = "remote receivers";

// Makes the receiver list over the manager and installs it, before the view models that
// show it; its stop half, after theirs, uninstalls and destroys it.
vn::startup::Step remoteReceivers(AppContext& ctx);

inline constexpr const char* kDiscovery = "usb discovery";

vn::startup::Step discovery(AppContext& ctx);

}  // namespace usb
