#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the handheld remote and the application models.
namespace remote_startup {

inline constexpr const char* kRemoteControl = "remote control";

// Makes the model manager (settings and scene files, the USB devices connected so far,
// the receivers), then the remote over it, both owned by ctx and installed; the model
// manager answers the device view and gives the AV converter its output settings. Its
// stop half, after the application's (whose quit flush releases the model manager) and
// the registry's, takes them down in reverse.
vn::startup::Step remoteControl(AppContext& ctx);

}  // namespace remote_startup
