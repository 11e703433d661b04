#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the AV orchestration: the AV property store and the AV device
// manager; the manager's row "avDeviceManager" of the root-context table.
namespace av_startup {

inline constexpr const char* kAvGlobalProperties = "av global properties";
inline constexpr const char* kAvConverter = "ui to av converter";
inline constexpr const char* kAvDeviceManager = "av device manager";
inline constexpr const char* kBeautySettings = "beauty settings";
inline constexpr const char* kPerfStatistics = "performance statistics";

// The AV property store, kept in the composition root and installed behind its accessor;
// its stop half, near the end of the shutdown list, uninstalls and destroys it.
vn::startup::Step avGlobalProperties(AppContext& ctx);
// The converter of the user interface's choices into capture and output parameters, kept
// and installed the same way, before the remote control hands it the output settings; its
// stop half, right before the property store's, uninstalls and destroys it.
vn::startup::Step avConverter(AppContext& ctx);
// Makes the performance monitor and the latency statistics and installs them, before the
// capture stages report into them; its stop half, after the media and OBS teardown,
// uninstalls and destroys them.
vn::startup::Step perfStatistics(AppContext& ctx);
// Points the capture stages' latency reports at the statistics and makes the AV device
// manager, kept in the composition root and installed behind its accessor; its stop half,
// near the end of the shutdown list, uninstalls and destroys it.
vn::startup::Step avDeviceManager(AppContext& ctx);
// Makes the beauty settings manager (after the OBS scene manager), kept in the
// composition root and installed behind its accessor; its stop half, after the view
// models' and the OBS host's, uninstalls and destroys it.
vn::startup::Step beautySettings(AppContext& ctx);
vn::startup::QmlEntries rows();

// Part of the main window's close handler: the capture engines stop reporting into
// the latency statistics before they go.
void detachLatencyProbes();

}  // namespace av_startup
