#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up and close steps of the media controller.
namespace media_startup {

inline constexpr const char* kRistStatistics = "rist statistics";
inline constexpr const char* kGlobalSettings = "global settings";
inline constexpr const char* kMediaControllerObject = "media controller object";
inline constexpr const char* kMediaController = "media controller";
inline constexpr const char* kMediator = "mediator";
inline constexpr const char* kCameraSelection = "camera selection";

// The image-parameter relay, kept in the composition root and installed behind its
// accessor, right before the device view controller connects to it; its stop half, after
// the discovery's and before the microphones', uninstalls and destroys it.
vn::startup::Step mediator(AppContext& ctx);

// The network cameras' RIST link statistics, kept in the composition root and installed
// behind its accessor before the network status overlay joins it; its stop half, near
// the end of the shutdown list, uninstalls and destroys it.
vn::startup::Step ristStatistics(AppContext& ctx);

// The settings manager, kept in the composition root and installed behind its accessor
// before the media controller joins it; its stop half, right after the media
// controller's object's, uninstalls and destroys it (a pending save is written then).
vn::startup::Step globalSettings(AppContext& ctx);

// Makes the media controller (its thread starts), kept in the composition root and
// installed behind its accessor; its stop half, the last of the shutdown list, after the
// controller's own stop half shut it down, uninstalls and destroys it.
vn::startup::Step mediaControllerObject(AppContext& ctx);

// Wires the media controller to the AV device manager (its camera,
// microphone and audio-setting requests, the microphones of the audio path) and to the
// OBS side's canvas switch; the hub's camera selection opens and closes USB cameras
// into the canvas. Its stop half shuts the controller down.
vn::startup::Step mediaController(AppContext& ctx);
// The cameras the hub's selection opened and their canvas sources are kept until the
// end; the stop half, after everything, forgets them.
vn::startup::Step cameraSelection();

// The main window's close handler: before a fast exit, and its two media steps.
void closingStopOutputs();
void closingStopEffects();
void closingShutdown();

}  // namespace media_startup
