#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the application shell: the guard, the application object,
// logging, the per-user folders, language and settings, and the quit handler.
namespace shell {

inline constexpr const char* kSingleInstance = "single instance";
inline constexpr const char* kDeviceTables = "device tables";
inline constexpr const char* kQtAttributes = "qt attributes";
inline constexpr const char* kSurfaceFormat = "surface format";
inline constexpr const char* kApplication = "application";
inline constexpr const char* kAppConfig = "app config";
inline constexpr const char* kSignalHub = "signal hub";
inline constexpr const char* kLegacyMigration = "legacy migration";
inline constexpr const char* kTerminationSignals = "termination signals";
inline constexpr const char* kTerminationNotifier = "termination notifier";
inline constexpr const char* kUnbufferedOutput = "unbuffered output";
inline constexpr const char* kQmlEngine = "qml engine";
inline constexpr const char* kLogging = "logging";
inline constexpr const char* kOpenFileLimit = "open-file limit";
inline constexpr const char* kVcamLogLink = "vcam log link";
inline constexpr const char* kRenderFailureNotifier = "render failure notifier";
inline constexpr const char* kStoragePaths = "storage paths";
inline constexpr const char* kDeveloperFlags = "developer flags";
inline constexpr const char* kCurrentFolder = "current folder";
inline constexpr const char* kVersionLines = "version lines";
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kLanguageManager = "language manager";
inline constexpr const char* kQmlImportPaths = "qml import paths";
inline constexpr const char* kTimeTexts = "time texts";
inline constexpr const char* kNetworkQuestions = "network questions";
inline constexpr const char* kPlatformBackends = "platform backends";
inline constexpr const char* kBackendChoice = "backend choice";
inline constexpr const char* kWifiQuerySinks = "wi-fi query sinks";
inline constexpr const char* kThemeAppearance = "theme appearance";
inline constexpr const char* kCameraPermission = "camera permission";
inline constexpr const char* kAboutToQuit = "about-to-quit handler";

vn::startup::Step singleInstance(AppContext& ctx);
vn::startup::Step deviceTables(AppContext& ctx);
vn::startup::Step qtAttributes(AppContext& ctx);
vn::startup::Step surfaceFormat(AppContext& ctx);
// The application object; while it is made, it makes the signal hub and the developer
// switches, which are kept in ctx and installed.
vn::startup::Step application(AppContext& ctx);
// Their stop halves, the last of all, uninstall and destroy the switches, then the hub.
vn::startup::Step appConfig(AppContext& ctx);
vn::startup::Step signalHub(AppContext& ctx);
vn::startup::Step legacyMigration(AppContext& ctx);
// Installs the SIGTERM and SIGINT handler and its socket pair; again does no harm. A
// signal caught before the pair exists is still seen by terminationBeforeWindow.
void catchTerminationSignals();
vn::startup::Step terminationSignals(AppContext& ctx);
vn::startup::Step terminationNotifier(AppContext& ctx);
// True (with a log line) when a termination signal came and the main window is not shown
// yet: the runner's stop request, so that start-up ends before its next step.
bool terminationBeforeWindow(const AppContext& ctx);
// Before the event loop: a termination signal that came after the window was shown is
// posted at once, ahead of the window's first expose.
void serveTerminationFirst(AppContext& ctx);
vn::startup::Step unbufferedOutput(AppContext& ctx);
vn::startup::Step qmlEngine(AppContext& ctx);
vn::startup::Step logging(AppContext& ctx);
// The soft limit of open descriptors raised to the hard one (bounded).
vn::startup::Step openFileLimit();
vn::startup::Step vcamLogLink(AppContext& ctx);
// The swap-chain failure watch, kept in the composition root and installed behind its
// accessor; its stop half, near the end of the shutdown list (where it used to go at
// process end), takes its hook off the message chain and destroys it.
vn::startup::Step renderFailureNotifier(AppContext& ctx);
vn::startup::Step storagePaths(AppContext& ctx);
vn::startup::Step developerFlags(AppContext& ctx);
vn::startup::Step currentFolder(AppContext& ctx);
vn::startup::Step versionLines(AppContext& ctx);
vn::startup::Step language(AppContext& ctx);
// The language manager, made and installed before the device view controller, its first
// user; stopped right after that controller.
vn::startup::Step languageManager(AppContext& ctx);
vn::startup::Step qmlImportPaths(AppContext& ctx);
// The time texts and the network questions, each made and installed by its step; their stop
// halves, after the application's (whose end waits for the global thread pool's Wi-Fi
// tasks), uninstall and destroy them.
vn::startup::Step timeTexts(AppContext& ctx);
vn::startup::Step networkQuestions(AppContext& ctx);
// The desktop's file browser and the display-sleep backend (Linux), made and installed
// before the upgrade coordinator; its stop half, the last, uninstalls and destroys them.
vn::startup::Step platformBackends(AppContext& ctx);
// The platform areas' backends and their choice (simulated or Linux) are made at the
// first backend an area asks for; the stop half, at the very end, forgets them all.
vn::startup::Step backendChoice();
// Wi-Fi name and protection answers reach the global signal hub.
vn::startup::Step wifiQuerySinks(AppContext& ctx);
// Dark or light system appearance from the theme setting, now and on every change.
vn::startup::Step themeAppearance(AppContext& ctx);
vn::startup::Step cameraPermission(AppContext& ctx);
// Its stop half writes the exit lines with the loop's exit code.
vn::startup::Step aboutToQuit(AppContext& ctx);

}  // namespace shell
