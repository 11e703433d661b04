#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

#include <functional>

class LandscapeTipsFlag;
class RunGuardBase;

// Start-up of the output view models: "liveVM", "vCameraVM" (then the single-instance
// guard stored in it), "recordVM" and "outputFlowVM", over the AV side, the settings
// and the live platforms of the running program. "vCameraVM" and "recordVM" are
// installed behind their accessors; all four are deleted after the event loop, in
// reverse order.
namespace output_vm {

// `tips`: the landscape-tips choice as the global view model holds it; without one the
// stored setting is read and written directly.
vn::startup::QmlEntries rows(std::function<RunGuardBase*()> guard, LandscapeTipsFlag* tips = nullptr);

inline constexpr const char* kVirtualDeviceSwitch = "virtual device switch";

// Developer route: with VN_VIRTUAL_DEVICES_ON=1 the virtual devices are switched on once
// the window is up, as the output bar does it: through the virtual camera's view model.
vn::startup::Step virtualDeviceSwitch();

}  // namespace output_vm
