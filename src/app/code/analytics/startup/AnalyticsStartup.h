#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the analytics: the manager over the auth session (made and installed
// after it; its stop half, before the session's, uninstalls and destroys it), the launch
// event once the window is shown, and the exit event with the last flush at quit.
namespace analytics {

inline constexpr const char* kAnalytics = "analytics";
inline constexpr const char* kAppLaunch = "analytics launch event";
inline constexpr const char* kQuitFlush = "analytics quit flush";

// How long the quit handler waits for the last batch before writing it to the
// pending file.
inline constexpr int kQuitWaitMs = 3000;

vn::startup::Step manager(AppContext& ctx);
vn::startup::Step appLaunch(AppContext& ctx);
vn::startup::Step quitFlush(AppContext& ctx);

}  // namespace analytics
