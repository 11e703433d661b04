#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the account session: made and installed, then a stored login restored
// (after the regions); its stop half, before the regions', uninstalls and destroys it.
namespace account {

inline constexpr const char* kAuthSession = "auth-session";

vn::startup::Step authSession(AppContext& ctx);

}  // namespace account
