#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up of the USB device stack: the camera-access relay to the signal hub, the
// remote-key decoders, discovery with the supported-device table and the native event
// filter; its stop half takes the manager down after the event loop.
namespace usb {

inline constexpr const char* kDiscovery = "usb discovery";

vn::startup::Step discovery(AppContext& ctx);

}  // namespace usb
