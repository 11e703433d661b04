#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the network camera configuration.
namespace netconfig {

inline constexpr const char* kNetConfigService = "network configuration service";
inline constexpr const char* kNetworkConfiguration = "network configuration";
// Creates the network configuration service, owned by ctx and installed, so that the
// view models built after it can join its signals. Its wiring to the cameras is the later
// step. Its stop half runs right after the application's, where the application's
// children went.
vn::startup::Step netConfigService(AppContext& ctx);

// Creates the configuration service on the link and installs it in the device
// registry, before any camera has connected.
vn::startup::Step networkConfiguration(AppContext& ctx);

inline constexpr const char* kDeviceModeAfterConfig = "device mode after configuration";

// Developer switch VN_DEVICE_MODE_AFTER_CONFIG=<mode>: once per camera, after its
// configuration read its mode, device control sends it the given mode.
vn::startup::Step deviceModeAfterConfig(AppContext& ctx);

}  // namespace netconfig
