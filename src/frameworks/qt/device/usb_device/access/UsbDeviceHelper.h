#pragma once

#include "UsbDeviceMac.h"
#include "VnUsbDevice.h"

#include <atomic>
#include <unordered_set>

// Builds the USB device picture: initialises the USB libraries, merges the device walk
// with the plain device list, attaches HID and microphone paths.
class UsbDeviceHelper {
public:
    static bool initEnv();
    static void deinitEnv();

    // Devices of interest now on the bus. supported and detailed must be set.
    static std::unordered_set<VnUsbDevice> getUsbDeviceSet(UsbSupportedFn supported, UsbSupportedFn detailed,
                                                           UsbReportUnsupportedFn reportUnsupported);
    static void applyHidPath(VnUsbDevice& device);
    static void applyMicPath(VnUsbDevice& device);

private:
    static std::atomic<bool> usbReady_;   // the device-list library is initialised
    static std::atomic<bool> hidInited_;
};
