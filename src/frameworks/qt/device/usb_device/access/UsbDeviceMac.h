#pragma once

// Device discovery and the hot-plug monitor, over the platform's USB and audio layers.

#include "VnUsbDevice.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vn::os::usb { class UsbBackend; }
namespace vn::os::audio { class AudioBackend; }

using UsbSupportedFn = std::function<bool(quint16 vendorId, quint16 productId)>;
using UsbReportUnsupportedFn = std::function<void(quint16 vendorId, quint16 productId, const std::string& product)>;

// Walk callback: (vendorId, productId, serial, product name, sessionId, locationId,
// video node, streams over a bulk endpoint, context); a non-zero result stops the walk.
using UsbWalkCallback = int (*)(quint16, quint16, const char*, const char*, quint64, quint32, const char*, bool, void*);

constexpr size_t kUsbTextBufferSize = 256;

// Walks the USB devices that report a serial number; 0 when the walk ran, -1 when the
// callback is null or the devices cannot be listed.
int enumerateUsbDevices(UsbWalkCallback callback, void* context);

std::unordered_set<VnUsbDevice> enumUvcDevicesMac(UsbSupportedFn supported, UsbSupportedFn detailed,
                                                  UsbReportUnsupportedFn reportUnsupported);

std::vector<quint32> getAudioInputDeviceIDs();
std::unordered_set<VnMicDevice> getMicDeviceSet();
int getUsbMicPath(const char* name, quint16 vendorId, quint16 productId, const char* serialNumber,
                  char out[kUsbTextBufferSize]);
void applyMicPathMac(VnUsbDevice& device);

int getSystemVideoIndex(const char* uniqueId);
int getSystemAudioIndex(const char* serialNumber, quint16 vendorId, quint16 productId);
int getSystemAudioIndexWithUid(const char* uid);

// The discovery rules, as pure functions.
namespace UsbDiscoveryRules {

// Product name as stored: every '_' becomes '-'.
std::string normalizeProductName(std::string name);
// Cuts a text to fit a 256-byte buffer with its terminating zero, on a character boundary.
std::string fitTextBuffer(const std::string& text);
std::string makeUvcUniqueId(quint32 locationId, quint16 vendorId, quint16 productId);
// The system's own virtual microphone is never listed.
bool isOwnVirtualMic(const std::string& name);
// The system's own virtual devices (the virtual microphone's sink and its monitor, the
// virtual camera), by name or by device id: never offered as an input or an output.
bool isOwnVirtualDevice(const std::string& name, const std::string& id);
// What "Follow System" plays to (Device: description() and id() as Qt's audio devices
// have them): the system's default output, unless that is one of our own virtual
// devices; then the first of `outputs` that is not, or none (a default-made Device).
template <class Device, class Outputs> Device followedOutput(const Device& systemDefault, const Outputs& outputs)
{
    auto own = [](const Device& d) { return isOwnVirtualDevice(d.description().toStdString(), d.id().toStdString()); };
    if (!own(systemDefault))
        return systemDefault;
    for (const Device& d : outputs)
        if (!own(d))
            return d;
    return Device();
}
// The microphone record of one input device (name, object id, uid, model uid), or
// nothing when the device is skipped.
std::optional<VnMicDevice> micFromAudioDevice(const std::string& name, quint32 objectId, const std::string& uid,
                                              const std::string& modelUid);
// Whether a capture device (name, unique id, model id) is the microphone of a USB device.
bool isUsbMicCaptureDevice(const std::string& captureName, const std::string& uniqueId, const std::string& modelId,
                           const std::string& name, quint16 vendorId, quint16 productId,
                           const std::string& serialNumber);
// The audio index rule: the unique id contains the serial number and the model id
// contains both ids as four uppercase hex digits.
bool audioIndexMatches(const std::string& uniqueId, const std::string& modelId, const std::string& serialNumber,
                       quint16 vendorId, quint16 productId);

}  // namespace UsbDiscoveryRules

// Tells its owner when USB devices arrive or leave and when the audio device list
// changes. The callback runs on the backends' notification threads and on the thread
// that calls startMonitoring: it must be safe on all of them.
class UsbDeviceMacMonitor {
public:
    explicit UsbDeviceMacMonitor(std::function<void(bool inserted)> callback);
    ~UsbDeviceMacMonitor();
    UsbDeviceMacMonitor(const UsbDeviceMacMonitor&) = delete;
    UsbDeviceMacMonitor& operator=(const UsbDeviceMacMonitor&) = delete;

    void startMonitoring();
    void startUsbMonitoring();

    static void usbDeviceAdded(void* refcon, unsigned count);
    static void usbDeviceRemoved(void* refcon, unsigned count);
    static int audioDevicesChanged(void* clientData);

private:
    // Logs text once per device and calls the callback with inserted.
    static void report(void* refcon, unsigned count, const char* text, bool inserted);

    std::function<void(bool)> callback_;
    std::shared_ptr<vn::os::usb::UsbBackend> usb_;       // set while hot-plug runs
    std::shared_ptr<vn::os::audio::AudioBackend> audio_; // set while the listener is in
    int audioToken_ = 0;
};
