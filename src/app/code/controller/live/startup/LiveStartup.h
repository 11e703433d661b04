#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the live platforms: the endpoints, read and installed here, then the
// platform manager, made and installed here over them, which becomes the service the
// live view models reach, before they are created; its stop half, after the view
// models', takes the manager down and destroys it, then the endpoints.
namespace live {

inline constexpr const char* kPlatformManager = "live platform manager";
inline constexpr const char* kThirdPartyKeys = "third-party keys";

// Over the manager the accessor answers (a process without a composition root).
vn::startup::Step platformManager();
vn::startup::Step platformManager(AppContext& ctx);
// The platforms' app-credentials service, made and installed right before the manager
// (nothing is fetched until a platform asks); its stop half, after the manager's,
// uninstalls and destroys it.
vn::startup::Step thirdPartyKeys(AppContext& ctx);

}  // namespace live
