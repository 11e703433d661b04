#pragma once

#include <QList>
#include <QMetaType>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <string>

// Handle of a device of the FIC760x chip library.
using FicDeviceHandle = quint64;

// One USB device as discovered on the bus. Identity: vendorId, productId,
// realProductId and serialNumber.
struct VnUsbDevice {
    quint32 index = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    std::string serialNumber;
    std::string manufacturer;
    std::string product;
    quint16 realProductId = 0;
    std::string hidPath;
    std::string uvcPath;        // the camera's video node ("/dev/videoN"), empty when none
    std::string micPath;
    quint64 sessionId = 0;
    quint32 locationId = 0;
    std::string uvcUniqueId;
    FicDeviceHandle ficHandle = 0;
    bool manuallyRemoved = false;
    bool isVideoBulkTransfer = false;  // the camera streams over a bulk endpoint

    VnUsbDevice() = default;
    VnUsbDevice(quint16 vendorId, quint16 productId, std::string serialNumber, std::string manufacturer,
                std::string product);

    bool operator==(const VnUsbDevice& other) const;
    bool operator!=(const VnUsbDevice& other) const { return !(*this == other); }
    bool operator<(const VnUsbDevice& other) const;
    std::size_t hash() const;
    std::string toString() const;
};

// One audio input device. Identity: name and path.
struct VnMicDevice {
    quint32 index = 0;
    std::string uid;
    std::string name;
    std::string path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    std::string serialNumber;

    VnMicDevice() = default;
    VnMicDevice(std::string name, std::string path);

    bool operator==(const VnMicDevice& other) const;
    bool operator!=(const VnMicDevice& other) const { return !(*this == other); }
    bool operator<(const VnMicDevice& other) const;
    std::size_t hash() const;
    std::string toString() const;
};

// One HID interface of a remote-control receiver. Identity: vendorId, productId, path.
struct VnRemoteDevice {
    quint32 index = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 usagePage = 0;
    std::string path;           // path id of the interface
    bool manuallyRemoved = false;

    VnRemoteDevice() = default;
    VnRemoteDevice(quint16 vendorId, quint16 productId, std::string path, quint16 usagePage);

    bool operator==(const VnRemoteDevice& other) const;
    bool operator!=(const VnRemoteDevice& other) const { return !(*this == other); }
    bool operator<(const VnRemoteDevice& other) const;
    std::size_t hash() const;
};

namespace std {
template <> struct hash<VnUsbDevice> {
    std::size_t operator()(const VnUsbDevice& d) const noexcept { return d.hash(); }
};
template <> struct hash<VnMicDevice> {
    std::size_t operator()(const VnMicDevice& d) const noexcept { return d.hash(); }
};
template <> struct hash<VnRemoteDevice> {
    std::size_t operator()(const VnRemoteDevice& d) const noexcept { return d.hash(); }
};
}  // namespace std

inline size_t qHash(const VnUsbDevice& d, size_t seed = 0) noexcept { return d.hash() ^ seed; }
inline size_t qHash(const VnMicDevice& d, size_t seed = 0) noexcept { return d.hash() ^ seed; }
inline size_t qHash(const VnRemoteDevice& d, size_t seed = 0) noexcept { return d.hash() ^ seed; }

Q_DECLARE_METATYPE(VnUsbDevice)
Q_DECLARE_METATYPE(VnMicDevice)
Q_DECLARE_METATYPE(VnRemoteDevice)

// Registers the records (and their lists) for queued signals. Safe to call repeatedly.
void registerVnUsbDeviceMetaTypes();
