#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the cloud clients: the application version of the envelopes, the
// cloud settings (read and installed here) with their extra CA, and the region manager
// (made, installed and initialised here); its stop half, after the account services',
// uninstalls and destroys the manager, then the settings.
namespace cloud {

inline constexpr const char* kRegions = "regions";

vn::startup::Step regions(AppContext& ctx);

}  // namespace cloud
