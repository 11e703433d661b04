#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the device model's services: each makes its service over the
// neighbours it is handed, keeps it in the composition root and installs it behind its
// accessor; its stop half uninstalls and destroys it.
namespace device_model {

inline constexpr const char* kCapabilityTable = "capability table";

// The capability masks per model (no neighbours); stopped before the single-instance guard.
vn::startup::Step capabilityTable(AppContext& ctx);

inline constexpr const char* kControlModesTable = "control modes table";

// The metering and focus modes per model (no neighbours); stopped before the capability table.
vn::startup::Step controlModesTable(AppContext& ctx);

inline constexpr const char* kDeviceModules = "device modules";

// The device page tree (no neighbours), before the view models that copy it; stopped
// before the two tables, after everything that may still ask it.
vn::startup::Step deviceModules(AppContext& ctx);

}  // namespace device_model
