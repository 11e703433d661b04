#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up steps of the small USB services: each makes its service over the neighbours
// it is handed and installs it; its stop half uninstalls and destroys it.
namespace usb_services {

inline constexpr const char* kUvcExtConfig = "uvc extension settings";

// The Sonix extension settings over the installed USB manager; stopped before the manager.
vn::startup::Step uvcExtConfig(AppContext& ctx);

inline constexpr const char* kMicrophones = "camera microphones";

// The microphone service over the installed registry, made before the device view
// controller that installs its lookup in it; stopped before the USB manager.
vn::startup::Step microphones(AppContext& ctx);

inline constexpr const char* kMicrophoneReports = "camera microphone reports";

// Joins the service to the USB manager's microphone signals after the device view
// controller joined them, so that the controller hears of a new microphone first.
vn::startup::Step microphoneReports();

inline constexpr const char* kColourLink = "colour link";

// The colour link service over the upgrade manager, made before the view models that use
// it; stopped after them.
vn::startup::Step colourLink(AppContext& ctx);

}  // namespace usb_services
