#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the device registry.
namespace registry {

inline constexpr const char* kDeviceRegistry = "device registry";

// Creates the registry (saved list loaded) and has the application flush its pending
// save at quit.
vn::startup::Step deviceRegistry(AppContext& ctx);

inline constexpr const char* kHostNetwork = "host network";

// Creates the host-network monitor, which polls the computer's Wi-Fi every 5000 ms.
vn::startup::Step hostNetwork(AppContext& ctx);

}  // namespace registry
