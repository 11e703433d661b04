#pragma once

#include "VnNetworkPlatform.h"

namespace vn::os::network {

// The neighbour table read from `path` (/proc/net/arp: the namespace of the reader).
std::shared_ptr<NeighbourBackend> makeProcNeighbourBackend(std::string path = "/proc/net/arp");

}  // namespace vn::os::network
