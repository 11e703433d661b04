#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the network-camera link.
namespace netdevice {

inline constexpr const char* kNetworkLink = "network link";
inline constexpr const char* kNetworkDiscovery = "network discovery";

// The registry of the network cameras, owned by ctx and installed before the network
// configuration service, its first user. It is taken down as it was made on first use:
// by a post routine of the application object, inside the application's stop half, after
// the application's quit flushes and while its event dispatcher still runs for the
// registry's sockets; every thread that calls into it is stopped before then.
vn::startup::Step networkLink(AppContext& ctx);

// The link settings ("linkKey" in netDevice.ini of the configuration folder; the
// developer switch VN_NETCAM_LOOPBACK=1), then the registry with the local time
// server's port; the link is then installed in the device registry, which scans.
vn::startup::Step networkDiscovery(AppContext& ctx);

}  // namespace netdevice
