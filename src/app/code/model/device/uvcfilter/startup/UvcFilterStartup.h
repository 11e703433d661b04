#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the image-parameter service.
namespace uvcfilter {

inline constexpr const char* kUvcFilter = "uvc filter";

// Makes and installs the exposure-step table, then creates the service over the USB and
// network managers and installs it behind its accessor and in the registry, hands it the
// lock senders and the capture manager (stream starts re-apply pending writes); its stop
// half, after the application's and before the registry's, uninstalls and destroys the
// service, then the table.
vn::startup::Step uvcFilterService(AppContext& ctx);

}  // namespace uvcfilter
