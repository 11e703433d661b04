#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the image-parameter service.
namespace uvcfilter {

inline constexpr const char* kUvcFilter = "uvc filter";

// Creates the service, installs it in the registry, hands it the lock senders and the
// capture manager (stream starts re-apply pending writes).
vn::startup::Step uvcFilterService(AppContext& ctx);

}  // namespace uvcfilter
