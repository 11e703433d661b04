#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the account session: restore a stored login (after the regions).
namespace account {

inline constexpr const char* kAuthSession = "auth-session";

vn::startup::Step authSession(AppContext& ctx);

}  // namespace account
