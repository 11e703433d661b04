#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// Role of a supported USB device.
enum class UsbSupportKind : quint16 {
    Normal = 1,   // a device in normal operation
    Upgrade = 2,  // a device in upgrade (boot) mode
    Remote = 3,   // a handheld-remote receiver
    Exclude = 4,  // a known model this program does not serve
};

// Support flags of a row.
enum UsbSupportFlag : quint16 {
    SUPPORT_UPGRADE = 0x02,
    SUPPORT_HID = 0x04,
    SUPPORT_SONIX = 0x08,
    SUPPORT_DFU = 0x10,
};

// One row of the supported-device table. Equality and hash use vendor and
// product id only, so a set holds at most one row per id pair.
struct UsbSupportDevice {
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 kind = 0;
    quint16 usagePage = 0;
    quint16 protocolVer = 0;
    quint16 flags = 0;

    bool operator==(const UsbSupportDevice& o) const
    {
        return vendorId == o.vendorId && productId == o.productId;
    }
    bool operator!=(const UsbSupportDevice& o) const { return !(*this == o); }
};

inline size_t qHash(const UsbSupportDevice& d, size_t seed = 0) noexcept
{
    return qHashMulti(seed, d.vendorId, d.productId);
}
