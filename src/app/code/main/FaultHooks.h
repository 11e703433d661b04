#pragma once

#include "StartupRunner.h"

struct AppContext;

// Only in the start-up failure tests' build of the program.
namespace fault_hooks {

// VN_TEST_ROOT_DOCUMENT (a file) replaces the root document; VN_TEST_GRAPHICS_MODULE
// replaces the OBS host's graphics module; "styleProbe" in the root context (StyleProbe.h).
vn::startup::Step switches(AppContext& ctx);
// Before logging starts: VN_TEST_LOG_XML (a file) is read in place of the "log.xml"
// beside the program.
vn::startup::Step logConfig();

}  // namespace fault_hooks
