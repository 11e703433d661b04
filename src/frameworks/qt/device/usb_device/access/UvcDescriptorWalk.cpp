#include "UvcDescriptorWalk.h"

#include <cstring>

const uint8_t kUvcVendorExtensionGuid[16] = {0x52, 0x4A, 0x1C, 0x7D, 0x9E, 0x3B, 0x06, 0x4F,
                                             0xA2, 0xD5, 0x6C, 0x0E, 0x81, 0xB9, 0x4F, 0x37};

namespace {

constexpr uint8_t kInterface = 0x04;
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kVcHeader = 0x01;
constexpr uint8_t kVcInputTerminal = 0x02;
constexpr uint8_t kVcProcessingUnit = 0x05;
constexpr uint8_t kVcExtensionUnit = 0x06;

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Next descriptor at pos inside [0, end): its length, or 0 when it is not whole.
size_t descriptorAt(const uint8_t* bytes, size_t pos, size_t end, size_t minimum)
{
    if (pos + 2 > end)
        return 0;
    const size_t length = bytes[pos];
    if (length < minimum || pos + length > end)
        return 0;
    return length;
}

void readUnit(const uint8_t* d, size_t length, UvcVideoControlInfo& info)
{
    switch (d[2]) {
    case kVcInputTerminal:
        if (length >= 15 && d[14] != 0 && 15u + d[14] <= length)
            info.terminalControls = std::vector<uint8_t>(d + 15, d + 15 + d[14]);
        break;
    case kVcProcessingUnit:
        if (length >= 8 && d[7] != 0 && 8u + d[7] <= length) {
            info.processingUnitId = d[3];
            info.processingUnitControls = std::vector<uint8_t>(d + 8, d + 8 + d[7]);
        }
        break;
    case kVcExtensionUnit: {
        if (length < 22 || std::memcmp(d + 4, kUvcVendorExtensionGuid, 16) != 0)
            break;
        const size_t pins = d[21];
        if (22 + pins + 1 > length)
            break;
        const size_t controlSize = d[22 + pins];
        if (23 + pins + controlSize > length)
            break;
        info.extensionFound = true;
        if (pins != 0) {
            info.extensionSourceIds = std::vector<uint8_t>(d + 22, d + 22 + pins);
            if (controlSize != 0) {
                info.extensionUnitId = d[3];
                info.extensionControls = std::vector<uint8_t>(d + 23 + pins, d + 23 + pins + controlSize);
            }
        }
        break;
    }
    default: break;
    }
}

}  // namespace

UvcVideoControlInfo walkVideoControlDescriptors(const uint8_t* bytes, size_t size)
{
    UvcVideoControlInfo info;
    if (!bytes)
        return info;
    // The first VideoControl interface.
    size_t pos = 0;
    size_t length = 0;
    while ((length = descriptorAt(bytes, pos, size, 2)) != 0) {
        const uint8_t* d = bytes + pos;
        pos += length;
        if (d[1] == kInterface && length >= 9 && d[5] == 14 && d[6] == 1) {
            info.hasInterface = true;
            info.interfaceNumber = d[2];
            break;
        }
    }
    if (!info.hasInterface)
        return info;
    // Its first class-specific descriptor, before the next interface.
    const uint8_t* header = nullptr;
    size_t headerLength = 0;
    while ((length = descriptorAt(bytes, pos, size, 2)) != 0) {
        const uint8_t* d = bytes + pos;
        if (d[1] == kInterface)
            break;
        if (d[1] == kCsInterface) {
            header = d;
            headerLength = length;
            break;
        }
        pos += length;
    }
    if (!header || headerLength < 7 || header[2] != kVcHeader)
        return info;
    info.hasHeader = true;
    info.uvcVersion = le16(header + 3);
    const size_t available = size - pos;
    const size_t total = le16(header + 5);
    const size_t end = pos + (total < available ? total : available);
    size_t at = pos + headerLength;
    while ((length = descriptorAt(bytes, at, end, 3)) != 0) {
        const uint8_t* d = bytes + at;
        if (d[1] == kCsInterface)
            readUnit(d, length, info);
        at += length;
    }
    return info;
}
