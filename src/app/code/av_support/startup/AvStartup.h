#pragma once

#include "StartupRunner.h"

class QQmlEngine;

// Start-up steps of the AV orchestration: the AV property store and the AV device
// manager (with its QML context property).
namespace av_startup {

inline constexpr const char* kAvGlobalProperties = "av global properties";
inline constexpr const char* kAvDeviceManager = "av device manager";

vn::startup::Step avGlobalProperties();
// `engine` is read when the step runs (the engine exists by then).
vn::startup::Step avDeviceManager(QQmlEngine*& engine);

// Part of the main window's close handler: the capture engines stop reporting into
// the latency statistics before they go.
void detachLatencyProbes();

}  // namespace av_startup
