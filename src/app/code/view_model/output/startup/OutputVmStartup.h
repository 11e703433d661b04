#pragma once

#include "QmlTable.h"

#include <functional>

class RunGuardBase;

// Start-up of the output view models: "liveVM", "vCameraVM" (then the single-instance
// guard stored in it), "recordVM" and "outputFlowVM", over the AV side, the settings
// and the live platforms of the running program.
namespace output_vm {

vn::startup::QmlEntries rows(std::function<RunGuardBase*()> guard);

}  // namespace output_vm
