#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up and close steps of the media controller.
namespace media_startup {

inline constexpr const char* kMediaController = "media controller";
inline constexpr const char* kMediator = "mediator";

// The image-parameter relay, kept in the composition root and installed behind its
// accessor, right before the device view controller connects to it; its stop half, after
// the discovery's and before the microphones', uninstalls and destroys it.
vn::startup::Step mediator(AppContext& ctx);

// Creates the media controller and wires it to the AV device manager (its camera,
// microphone and audio-setting requests, the microphones of the audio path) and to the
// OBS side's canvas switch; the hub's camera selection opens and closes USB cameras
// into the canvas. Its stop half shuts the controller down.
vn::startup::Step mediaController();

// The main window's close handler: before a fast exit, and its two media steps.
void closingStopOutputs();
void closingStopEffects();
void closingShutdown();

}  // namespace media_startup
