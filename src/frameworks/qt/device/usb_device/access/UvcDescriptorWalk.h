#pragma once

// Reads the VideoControl interface of a device from its descriptors: the interface
// number, the UVC version of the class-specific header, the camera terminal's and the
// processing unit's control bitmaps and the vendor extension unit. Device-supplied
// bytes: no read past a descriptor's bLength, the header's wTotalLength or the buffer,
// and a descriptor shorter than three bytes ends the walk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct UvcVideoControlInfo {
    bool hasInterface = false;  // an interface of class 14, subclass 1
    uint8_t interfaceNumber = 0;
    bool hasHeader = false;  // its first class-specific descriptor is VC_HEADER
    uint16_t uvcVersion = 0;
    std::optional<std::vector<uint8_t>> terminalControls;
    std::optional<uint8_t> processingUnitId;
    std::optional<std::vector<uint8_t>> processingUnitControls;
    bool extensionFound = false;  // the vendor extension unit (by its GUID)
    std::optional<uint8_t> extensionUnitId;
    std::optional<std::vector<uint8_t>> extensionSourceIds;
    std::optional<std::vector<uint8_t>> extensionControls;
};

// The vendor extension unit's GUID {7D1C4A52-3B9E-4F06-A2D5-6C0E81B94F37} in descriptor order.
extern const uint8_t kUvcVendorExtensionGuid[16];

UvcVideoControlInfo walkVideoControlDescriptors(const uint8_t* bytes, size_t size);
