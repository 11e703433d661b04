/*
 * Defines the access points for the USB and HID backends and the helpers that build stable ids
 * from bus positions and interface paths. The helpers keep no state and work on their arguments
 * alone.
 */
#include "VnUsbPlatform.h"

#include "VnBackends.h"
#include "VnHidTransport.h"
#include "linux/VnLinuxUsb.h"

#include <cstdio>

namespace vn::os::usb {

VN_BACKEND_ACCESSORS(UsbBackend, "usb", makeLinuxUsbBackend, usbBackend, setUsbBackend)

std::string makeUvcUniqueId(uint32_t locationId, uint16_t vendorId, uint16_t productId)
{
    // Needs at most 2 + 8 + 4 + 4 = 18 characters and the terminator. Location 0x01230000 with ids
    // 0x1234 and 0x00ab gives 0x1230000123400ab.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "0x%x%04x%04x", static_cast<unsigned>(locationId),
                  static_cast<unsigned>(vendorId), static_cast<unsigned>(productId));
    return buffer;
}

uint32_t locationIdFromPortPath(unsigned busNumber, const std::string& portPath)
{
    if (busNumber > 0xFF)
        return 0;
    uint32_t location = static_cast<uint32_t>(busNumber) << 24;
    if (portPath.empty())
        return location;
    // The first port goes into bits 20 to 23 and each further one four bits lower, so a seventh
    // level makes shift negative and gives 0. Bus 1 with ports "2.3" gives 0x01000000 | 0x00200000
    // | 0x00030000 = 0x01230000.
    int shift = 20;
    size_t pos = 0;
    // Position size() is still visited, so that a trailing dot, as in "2.", yields an empty piece
    // and is rejected.
    while (pos <= portPath.size()) {
        const size_t dot = portPath.find('.', pos);
        const std::string piece = portPath.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (piece.empty() || piece.size() > 2 || shift < 0)
            return 0;
        unsigned port = 0;
        for (char c : piece) {
            if (c < '0' || c > '9')
                return 0;
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port == 0 || port > 15)
            return 0;
        location |= static_cast<uint32_t>(port) << shift;
        shift -= 4;
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    return location;
}

}  // namespace vn::os::usb

namespace vn::os::hid {

VN_BACKEND_ACCESSORS(HidBackend, "hid", makeHidapiBackend, hidBackend, setHidBackend)

std::string hidPathId(const HidDeviceInfo& info)
{
    if (!info.pathId.empty())
        return info.pathId;
    // Piece 1 of the path split at ':', empty pieces left out.
    size_t index = 0;
    size_t pos = 0;
    const std::string& path = info.path;
    while (pos < path.size()) {
        const size_t next = path.find(':', pos);
        const size_t end = next == std::string::npos ? path.size() : next;
        // Empty pieces do not advance index: both "a:b:c" and "::a:b" give "b", and a path with
        // one piece gives an empty id.
        if (end > pos) {
            if (index == 1)
                return path.substr(pos, end - pos);
            ++index;
        }
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    return {};
}

}  // namespace vn::os::hid
