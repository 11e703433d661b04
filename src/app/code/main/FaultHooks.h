#pragma once

#include "StartupRunner.h"

struct AppContext;

// Only in the start-up failure tests' build of the program.
namespace fault_hooks {

// VN_TEST_ROOT_DOCUMENT (a file) replaces the root document; VN_TEST_GRAPHICS_MODULE
// replaces the OBS host's graphics module.
vn::startup::Step switches(AppContext& ctx);

}  // namespace fault_hooks
