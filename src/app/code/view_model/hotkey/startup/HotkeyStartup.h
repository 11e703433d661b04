#pragma once

#include "StartupRunner.h"

// Start-up step of the keyboard hotkeys.
namespace hotkey {

inline constexpr const char* kHotkeys = "hotkeys";

// Creates the hotkey manager (its first Instance()), which registers the hotkeys the
// stored switches ask for, and connects its view-controller signals to its actions.
vn::startup::Step hotkeyManager();

}  // namespace hotkey
