#pragma once

#include "StartupRunner.h"

struct AppContext;

namespace effect_startup {

// The capture frame pools, made and installed before the media controller whose threads
// take them, kept in the composition root. Destroyed with the media services once their
// threads are gone; kept for the process when the media shutdown timed out, as the
// capture threads it left behind give frames back until the process ends.
inline constexpr const char* kFramePools = "frame pools";
vn::startup::Step framePools(AppContext& ctx);

// The pacer of the effect stages' frames into the OBS render loop, kept in the composition
// root and installed behind its accessor before the media controller; its stop half, near
// the end of the shutdown list (where it used to go at process end), after the OBS host's,
// uninstalls and destroys it.
inline constexpr const char* kInjectPacer = "inject pacer";
vn::startup::Step injectPacer(AppContext& ctx);

// The private filter types are registered with libobs at the first camera source; the
// stop half, after libobs has shut down, lets the next libobs get them again.
inline constexpr const char* kObsFilterTypes = "obs filter types";
vn::startup::Step obsFilterTypes();

}  // namespace effect_startup
