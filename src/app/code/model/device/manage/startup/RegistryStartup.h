#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the device registry.
namespace registry {

inline constexpr const char* kRegistryService = "device registry service";

// Makes the registry over the installed USB manager (saved list loaded) and installs it;
// its stop half, after the application (whose end runs the quit flushes), uninstalls and
// destroys it.
vn::startup::Step registryService(AppContext& ctx);

inline constexpr const char* kDeviceRegistry = "device registry";

// Has the application flush the registry's pending save at quit.
vn::startup::Step deviceRegistry(AppContext& ctx);

inline constexpr const char* kHostNetwork = "host network";

// Makes the host-network monitor, which polls the computer's Wi-Fi every 5000 ms, and
// installs it; its stop half uninstalls and destroys it.
vn::startup::Step hostNetwork(AppContext& ctx);

inline constexpr const char* kUsbHelper = "usb helper";

// Makes the model-type helper over the USB manager and installs it; its stop half
// uninstalls and destroys it.
vn::startup::Step usbHelper(AppContext& ctx);

}  // namespace registry
