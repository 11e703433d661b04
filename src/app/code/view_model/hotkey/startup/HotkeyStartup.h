#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

// Start-up of the keyboard hotkeys.
namespace hotkey {

inline constexpr const char* kHotkeys = "hotkeys";
inline constexpr const char* kHotkeyBackend = "hotkey backend";

// The windowing system's hotkey backend, made right before the view models whose hotkeys
// grab keys through it; taken down right after them, while the application's X
// connection is still open.
vn::startup::Step hotkeyBackend();

// The row, right before the global view model's that reads the hotkey table, that makes
// the hotkey manager (which registers the hotkeys the stored switches ask for) and
// installs it behind its accessor; it is uninstalled and deleted after the event loop,
// after the global view model.
vn::startup::QmlEntries rows();

// Connects the manager's view-controller signals to the application models.
vn::startup::Step hotkeyManager();

}  // namespace hotkey
