#pragma once

#include "StartupRunner.h"

struct AppContext;
class QQmlEngine;

// Start-up steps of the windows: the title-bar window, the main window from the root
// QML document, and its wiring to the signal hub and the title-bar window.
namespace window {

inline constexpr const char* kTitleBarWindow = "title-bar window";
inline constexpr const char* kRootComponent = "root component";
inline constexpr const char* kMainWindow = "main window";
inline constexpr const char* kWindowSetup = "window setup";
inline constexpr const char* kGeometryHandler = "geometry handler";
inline constexpr const char* kCloseHandlers = "close handlers";
inline constexpr const char* kWidthRequests = "width requests";
inline constexpr const char* kShowWindow = "show window";

vn::startup::Step titleBarWindow(AppContext& ctx);
vn::startup::Step rootComponent(AppContext& ctx);
vn::startup::Step mainWindow(AppContext& ctx);
vn::startup::Step windowSetup(AppContext& ctx);
// The hub keeps the main window's rectangle; the title-bar window follows it.
vn::startup::Step geometryHandler(AppContext& ctx);
vn::startup::Step closeHandlers(AppContext& ctx);
// The close handler's first steps (quitting set, preview context gone, outputs and the canvas
// stopped, the preview items' OBS side shut down unless the display is lost, the OBS side and
// the virtual camera told); once for the process: false when they ran before. GUI thread.
bool closingFirstSteps(QQmlEngine* engine, bool displayLost);
// The immediate exit with `status`: a recording's file closed, the saves still waiting
// written, the virtual audio device taken out of the sound server, the log written out; no
// destructor and no exit handler runs.
[[noreturn]] void closingHardExit(int status);
// Width requests from QML, never below the minimum.
vn::startup::Step widthRequests(AppContext& ctx);
vn::startup::Step showWindow(AppContext& ctx);

}  // namespace window
