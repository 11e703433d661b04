#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the per-model preview configuration and the preset services' capture side.
namespace device_presets {

inline constexpr const char* kPreviewConfig = "preview config";

// Reads the per-model preset files and hands the capture manager to the PTZ preset and
// power-on services, which are made on first use.
vn::startup::Step previewConfig(AppContext& ctx);

}  // namespace device_presets
