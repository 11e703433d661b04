#pragma once

#include "UsbSupportDevice.h"
#include "VnUsbDevice.h"

#include <QSet>

#include <memory>

// Finds the devices waiting in a chip's boot loader. Runs on the device manager's
// refresh thread.
class VnUpgDeviceEnum {
public:
    virtual ~VnUpgDeviceEnum() = default;
    // The devices found; realProductId carries the model's product id from the flash.
    virtual QSet<VnUsbDevice> enumDevices(const QSet<UsbSupportDevice>& supportDevices) = 0;
};

// An enumerator of one boot loader, kept by its identity.
class BootLoaderUpgDeviceEnum : public VnUpgDeviceEnum {
public:
    BootLoaderUpgDeviceEnum(quint16 vendorId, quint16 productId) : vendorId_(vendorId), productId_(productId) {}

protected:
    quint16 vendorId_;
    quint16 productId_;
};

// FIC760x boot loader (0x1D6B): at most one device per call, reported as 0x1D6B:0x7609.
class Fic760xUpgDeviceEnum : public BootLoaderUpgDeviceEnum {
public:
    using BootLoaderUpgDeviceEnum::BootLoaderUpgDeviceEnum;
    QSet<VnUsbDevice> enumDevices(const QSet<UsbSupportDevice>& supportDevices) override;
};

// Sonix boot loader (0x0C45): every Sonix camera the library lists that carries a
// supported model of the maker in its flash.
class SonixUpgDeviceEnum : public BootLoaderUpgDeviceEnum {
public:
    using BootLoaderUpgDeviceEnum::BootLoaderUpgDeviceEnum;
    QSet<VnUsbDevice> enumDevices(const QSet<UsbSupportDevice>& supportDevices) override;
};

class VnUpgDeviceEnumFactory {
public:
    // The enumerator for a boot-loader identity, or null for any other pair.
    static std::shared_ptr<VnUpgDeviceEnum> createUpgDeviceEnum(quint16 vid, quint16 pid);
};
