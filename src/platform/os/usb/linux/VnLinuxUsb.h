#pragma once

// Linux backends of the USB layer (private to the platform layer and its own tests).

#include "VnHidTransport.h"
#include "VnUsbPlatform.h"

#include <memory>
#include <string>

namespace vn::os::usb {

// libusb for the device list and hot-plug, sysfs (under sysfsRoot) for the walk.
std::shared_ptr<UsbBackend> makeLinuxUsbBackend(const std::string& sysfsRoot = "/sys");

// Resolves the USB device folder that holds sysfsPath (the folder itself or one of its
// parents with an idVendor file); empty when there is none.
std::string usbDeviceDirOf(const std::string& sysfsPath);

}  // namespace vn::os::usb

namespace vn::os::hid {

// hidapi over hidraw; path ids come from sysfs under sysfsRoot.
std::shared_ptr<HidBackend> makeHidapiBackend(const std::string& sysfsRoot = "/sys");

// Stable id of a hidraw interface: the USB port path and the interface, as
// "<port path>-<configuration>.<interface>" ("1-2.4-1.1"); the node name ("hidraw3")
// when the interface cannot be traced to a USB interface.
std::string hidrawPathId(const std::string& sysfsRoot, const std::string& hidrawPath);

}  // namespace vn::os::hid
