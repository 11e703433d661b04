#pragma once

// USB bus access of the platform: the device walk (ids, serial number, names, location
// and the camera's video node), the plain device list with descriptor ids, and hot-plug
// notifications. Code above this layer talks only to UsbBackend; the Linux backend
// (libusb and sysfs) is the default, tests install a simulated one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::os::usb {

// One USB device as the walk sees it.
struct UsbWalkEntry {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool hasSerial = false;     // the device reports a serial number string
    std::string serialNumber;   // UTF-8
    std::string productName;    // raw product string (UTF-8), empty when absent
    uint64_t sessionId = 0;     // changes with every attachment; 0 when unknown
    uint32_t locationId = 0;    // bus in the top byte, then one nibble per hub port
    std::string videoNode;      // "/dev/videoN" of the camera's capture node, or empty
    bool videoBulkTransfer = false;  // the camera's video streams over a bulk endpoint
    bool hasBcdDevice = false;  // the device's release number (bcdDevice) was read
    uint16_t bcdDevice = 0;
};

// One entry of the plain device list (the libusb pass).
struct UsbBusEntry {
    int descriptorResult = 0;   // 0 when the device descriptor was read
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
};

// One video capture device of the platform, in the platform's order.
struct VideoInputEntry {
    std::string uniqueId;       // the USB form (see makeUvcUniqueId) or the node path
    std::string node;           // "/dev/videoN"
};

struct UsbHotplugEvent {
    bool arrived = false;       // true: a device arrived; false: a device left
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    // Device list library. init returns 0 on success; listBus returns the number of
    // entries, or a negative library error code (errorName gives its name).
    virtual int initLibrary() = 0;
    virtual void exitLibrary() = 0;
    virtual int listBus(std::vector<UsbBusEntry>& out) = 0;
    virtual std::string errorName(int code) const = 0;

    // Walks the USB devices; 0 when the walk ran, -1 when the devices cannot be listed.
    virtual int walk(std::vector<UsbWalkEntry>& out) = 0;

    // Video capture devices in the platform's order.
    virtual std::vector<VideoInputEntry> videoInputs() = 0;

    // Starts hot-plug notifications; the handler runs on a thread of the backend,
    // once per arrival or removal. Returns 0 on success. stopHotplug returns only when
    // no handler call is running any more.
    virtual int startHotplug(std::function<void(const UsbHotplugEvent&)> handler) = 0;
    virtual void stopHotplug() = 0;
};

// The process-wide backend: the Linux one unless a test installed another.
std::shared_ptr<UsbBackend> usbBackend();
// Installs a backend (null restores the default); returns the previous one.
std::shared_ptr<UsbBackend> setUsbBackend(std::shared_ptr<UsbBackend> backend);

// "0x" + location id in lowercase hex without leading zeros + vendor and product id as
// four lowercase hex digits each: the unique id the platform gives a USB camera.
std::string makeUvcUniqueId(uint32_t locationId, uint16_t vendorId, uint16_t productId);

// Location id from a bus number and a sysfs port path ("1-2.3" gives bus 1, ports 2, 3:
// 0x01230000). Ports above 15 or more than six levels give 0.
uint32_t locationIdFromPortPath(unsigned busNumber, const std::string& portPath);

}  // namespace vn::os::usb
