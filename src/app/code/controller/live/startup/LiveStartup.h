#pragma once

#include "StartupRunner.h"

// Start-up step of the live platforms: the platform manager becomes the service the
// live view models reach, before they are created.
namespace live {

inline constexpr const char* kPlatformManager = "live platform manager";

vn::startup::Step platformManager();

}  // namespace live
