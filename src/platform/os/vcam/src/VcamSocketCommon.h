#pragma once

// Datagram send and receive with one optional file descriptor.

#include "VcamWire.h"

#include <optional>
#include <vector>

namespace vn::vcam::detail {

// MSG_DONTWAIT when `wait` is false. True when the whole datagram went out.
bool sendDatagram(int sock, const std::vector<uint8_t>& bytes, int fd, bool wait);

struct Received {
    std::vector<uint8_t> bytes;
    int fd = -1;  // owned by the caller
    bool closed = false;
    bool malformed = false;  // truncated, or more than one descriptor
};
Received receiveDatagram(int sock);

void log(const std::string& line);

}  // namespace vn::vcam::detail
