#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the device registry.
namespace registry {

inline constexpr const char* kDeviceRegistry = "device registry";

// Creates the registry (saved list loaded) and has the application flush its pending
// save at quit.
vn::startup::Step deviceRegistry(AppContext& ctx);

}  // namespace registry
