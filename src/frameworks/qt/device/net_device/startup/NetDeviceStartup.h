#pragma once

#include "StartupRunner.h"

struct AppContext;

// Start-up step of the network-camera link.
namespace netdevice {

inline constexpr const char* kNetworkDiscovery = "network discovery";

// The link settings ("linkKey" in netDevice.ini of the configuration folder; the
// developer switch VN_NETCAM_LOOPBACK=1), then the registry with the local time
// server's port; the link is then installed in the device registry, which scans.
vn::startup::Step networkDiscovery(AppContext& ctx);

}  // namespace netdevice
