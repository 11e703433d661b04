#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up and exit steps of the OBS host.
namespace obs {

inline constexpr const char* kApplication = "obs application";
inline constexpr const char* kManager = "obs manager";
inline constexpr const char* kAfterUI = "obs after ui";
inline constexpr const char* kExitLog = "obs exit log";

// Creates the OBS host, publishes it as "VnOBSAppPtr" and runs its first phase; its stop
// half shuts libobs down if that has not happened yet, detaches libobs' log and destroys
// the host.
vn::startup::Step application(AppContext& ctx);
// The OBS scene manager, kept in the composition root and installed behind its accessor;
// its stop half, near the end of the shutdown list, after libobs and the host are gone,
// uninstalls and destroys it.
vn::startup::Step manager(AppContext& ctx);
// The second phase once the window is shown; start-up goes on either way.
vn::startup::Step afterUI(AppContext& ctx);
// Its stop half, after the media controller and the device stack have stopped, shuts
// libobs down (VnOBSApp::shutdownLibobs) and gives libobs back its own log handler
// between the "OBS_DEV exit" lines.
vn::startup::Step exitLog(AppContext& ctx);

// Close handler parts: first the canvas output stops (before the preview items take the
// graphics lock), the OBS log goes silent, and later the host quiets OBS.
void closingStopCanvas();
void closingExit();
void closingTeardown();

}  // namespace obs
