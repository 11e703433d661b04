#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the cloud clients: the application version of the envelopes,
// the extra CA of the settings and the region manager (made, installed and initialised
// here; its stop half, after the account services', uninstalls and destroys it).
namespace cloud {

inline constexpr const char* kRegions = "regions";

vn::startup::Step regions(AppContext& ctx);

}  // namespace cloud
