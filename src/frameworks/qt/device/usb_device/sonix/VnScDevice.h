#pragma once

#include <cstdint>
#include <string>

// One enumerated Sonix camera as the USB layer keeps it (value type).
struct VnScDevice_t {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t chipId = 0;
    std::string name;
    uint32_t locationId = 0;
    void* handle = nullptr;  // the Sonix library's camera handle
};
