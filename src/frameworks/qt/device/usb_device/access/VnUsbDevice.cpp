#include "VnUsbDevice.h"

#include <tuple>

VnUsbDevice::VnUsbDevice(quint16 vendorId_, quint16 productId_, std::string serialNumber_, std::string manufacturer_,
                         std::string product_)
    : vendorId(vendorId_),
      productId(productId_),
      serialNumber(std::move(serialNumber_)),
      manufacturer(std::move(manufacturer_)),
      product(std::move(product_))
{
}

bool VnUsbDevice::operator==(const VnUsbDevice& o) const
{
    return vendorId == o.vendorId && productId == o.productId && realProductId == o.realProductId &&
           serialNumber == o.serialNumber;
}

bool VnUsbDevice::operator<(const VnUsbDevice& o) const
{
    // std::string compares bytes as unsigned char, a proper prefix first.
    return std::tie(vendorId, productId, realProductId, serialNumber) <
           std::tie(o.vendorId, o.productId, o.realProductId, o.serialNumber);
}

std::size_t VnUsbDevice::hash() const
{
    return std::hash<std::string>{}(serialNumber) ^ static_cast<std::size_t>(vendorId ^ productId);
}

std::string VnUsbDevice::toString() const
{
    return "VnUsbDevice(index: " + std::to_string(index) + ", vendorId: " + std::to_string(vendorId) +
           ", productId: " + std::to_string(productId) + ", serialNumber: " + serialNumber +
           ", manufacturer: " + manufacturer + ", product: " + product + ", hidPath: " + hidPath +
           ", uvcPath: " + uvcPath + ", micPath: " + micPath + ", sessionId: " + std::to_string(sessionId) +
           ", locationId: " + std::to_string(locationId) + ", uvcUniqueId: " + uvcUniqueId + ")";
}

VnMicDevice::VnMicDevice(std::string name_, std::string path_) : name(std::move(name_)), path(std::move(path_)) {}

bool VnMicDevice::operator==(const VnMicDevice& o) const
{
    return name == o.name && path == o.path;
}

bool VnMicDevice::operator<(const VnMicDevice& o) const
{
    return std::tie(name, path) < std::tie(o.name, o.path);
}

std::size_t VnMicDevice::hash() const
{
    return std::hash<std::string>{}(name) ^ std::hash<std::string>{}(path);
}

std::string VnMicDevice::toString() const
{
    return "VnMicDevice(index: " + std::to_string(index) + ", name: " + name + ", path: " + path +
           ", vendorId: " + std::to_string(vendorId) + ", productId: " + std::to_string(productId) +
           ", serialNumber: " + serialNumber + ")";
}

VnRemoteDevice::VnRemoteDevice(quint16 vendorId_, quint16 productId_, std::string path_, quint16 usagePage_)
    : vendorId(vendorId_), productId(productId_), usagePage(usagePage_), path(std::move(path_))
{
}

bool VnRemoteDevice::operator==(const VnRemoteDevice& o) const
{
    return vendorId == o.vendorId && productId == o.productId && path == o.path;
}

bool VnRemoteDevice::operator<(const VnRemoteDevice& o) const
{
    return std::tie(vendorId, productId, path) < std::tie(o.vendorId, o.productId, o.path);
}

std::size_t VnRemoteDevice::hash() const
{
    return std::hash<std::string>{}(path) ^ static_cast<std::size_t>(vendorId ^ productId);
}

void registerVnUsbDeviceMetaTypes()
{
    qRegisterMetaType<VnUsbDevice>("VnUsbDevice");
    qRegisterMetaType<QList<VnUsbDevice>>("QList<VnUsbDevice>");
    qRegisterMetaType<VnMicDevice>("VnMicDevice");
    qRegisterMetaType<QList<VnMicDevice>>("QList<VnMicDevice>");
    qRegisterMetaType<VnRemoteDevice>("VnRemoteDevice");
    qRegisterMetaType<QList<VnRemoteDevice>>("QList<VnRemoteDevice>");
}
