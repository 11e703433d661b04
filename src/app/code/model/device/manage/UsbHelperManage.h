#pragma once

#include "DeviceType.h"
#include "RegistryNeighbours.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>

#include <memory>

// The USB device manager as a RegistryUsbSource.
std::shared_ptr<RegistryUsbSource> usbManagerSource();

// Model type of a USB device: its product id, with the boot-loader id 0x1760 mapped to
// its model. May block while the device's HID channel is opened.
class UsbHelperManage : public QObject {
    Q_OBJECT
public:
    // The process's one, over the USB device manager: the one the start-up installed (made
    // on the first call when make-on-first-use is on).
    static UsbHelperManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<UsbHelperManage>& installed();

    explicit UsbHelperManage(std::shared_ptr<RegistryUsbSource> usb, QObject* parent = nullptr);

    void initialize() {}
    static DeviceType generateDeviceTypeByPid(quint16 pid);
    // 0xFFFF when the key names no plugged-in device. With a HID channel the product id
    // decides, otherwise the real product id when it is set.
    DeviceType generateDeviceType(const QString& deviceKey);

private:
    std::shared_ptr<RegistryUsbSource> usb_;
};
