#pragma once

#include "VnNetworkPlatform.h"

namespace vn::os::network {

// Wi-Fi queries through nmcli at `program` with a time limit per run.
std::shared_ptr<WifiBackend> makeNmcliWifiBackend(std::string program = "/usr/bin/nmcli", int timeoutMs = 3000);

}  // namespace vn::os::network
