#pragma once

#include "StartupRunner.h"

// Start-up step of the handheld remote and the application models.
namespace remote_startup {

inline constexpr const char* kRemoteControl = "remote control";

// Creates the remote and with it the model manager (settings and scene files, the USB
// devices connected so far, the receivers); the model manager answers the device view
// and gives the AV converter its output settings.
vn::startup::Step remoteControl();

}  // namespace remote_startup
