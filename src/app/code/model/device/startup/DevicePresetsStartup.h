#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the per-model preview configuration, the preset services' capture side
// and the device model's services.
namespace device_presets {

inline constexpr const char* kPreviewConfig = "preview config";

// Reads the per-model preset files into the preview table, kept in the composition root and
// installed behind its accessor, and hands the capture manager to the PTZ preset and
// power-on services, which are made on first use. Its stop half, right before the two
// tables', uninstalls and destroys the preview table.
vn::startup::Step previewConfig(AppContext& ctx);

// The device model's services, each made over the neighbours it is handed, kept in the
// composition root and installed behind its accessor; each stop half uninstalls and
// destroys its service. The two tables (capability masks, then metering and focus modes
// per model) have no neighbours and are made first, stopped before the single-instance
// guard in reverse; device control is made over the installed registry where the
// image-parameter service first asks for it, stopped after that service and before the
// registry; the device page tree right before the view models that copy it, stopped
// before the two tables, after everything that may still ask it.
inline constexpr const char* kCapabilityTable = "capability table";
inline constexpr const char* kControlModesTable = "control modes table";
inline constexpr const char* kDeviceControl = "device control";
inline constexpr const char* kDeviceModules = "device modules";
vn::startup::Step capabilityTable(AppContext& ctx);
vn::startup::Step controlModesTable(AppContext& ctx);
vn::startup::Step deviceControl(AppContext& ctx);
vn::startup::Step deviceModules(AppContext& ctx);

// The PTZ preset service, made over its neighbours and installed behind its accessor; it
// takes its capture side and makes its picture folder when first asked for, as it did
// when it was made then. Its stop half, the last of the shutdown list, uninstalls and
// destroys it.
inline constexpr const char* kPresetPositions = "preset positions";
vn::startup::Step presetPositions(AppContext& ctx);

}  // namespace device_presets
