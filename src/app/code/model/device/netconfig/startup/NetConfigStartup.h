#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the network camera configuration.
namespace netconfig {

inline constexpr const char* kNetworkConfiguration = "network configuration";

// Creates the configuration service on the link and installs it in the device
// registry, before any camera has connected.
vn::startup::Step networkConfiguration(AppContext& ctx);

}  // namespace netconfig
