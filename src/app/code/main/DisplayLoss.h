#pragma once

#include "StartupRunner.h"

struct AppContext;

namespace shell {

inline constexpr const char* kDisplayLoss = "display loss";

// Qt's X platform ends the process with exit(1) once it finds its display connection broken,
// while the render and media threads still run: the exit handlers and static destructors
// then crash under them, and a recording loses what its writer still held. Qt warns just
// before ("The X11 connection broke ..."); the step's message hook then puts an exit handler
// of its own last in line, so that it runs first: it logs why, takes the close handler's
// first steps (on the GUI thread) and leaves through its immediate exit with status 1. Its
// stop half, the first of the shutdown, takes the hook out of use.
vn::startup::Step displayLoss(AppContext& ctx);

}  // namespace shell
