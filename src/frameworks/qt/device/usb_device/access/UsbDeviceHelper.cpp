#include "UsbDeviceHelper.h"

#include "UsbCommonUtils.h"
#include "VnHidTransport.h"
#include "VnUsbPlatform.h"

std::atomic<bool> UsbDeviceHelper::usbReady_{false};
std::atomic<bool> UsbDeviceHelper::hidInited_{false};

bool UsbDeviceHelper::initEnv()
{
    if (vn::os::usb::usbBackend()->initLibrary() != 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "Failed to initialize libusb");
        return false;
    }
    usbReady_ = true;
    if (vn::os::hid::hidBackend()->init() != 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "Failed to initialize hidapi");
        return false;
    }
    hidInited_ = true;
    return true;
}

void UsbDeviceHelper::deinitEnv()
{
    if (usbReady_.exchange(false))
        vn::os::usb::usbBackend()->exitLibrary();
    if (hidInited_)
        vn::os::hid::hidBackend()->exit();
}

std::unordered_set<VnUsbDevice> UsbDeviceHelper::getUsbDeviceSet(UsbSupportedFn supported, UsbSupportedFn detailed,
                                                                 UsbReportUnsupportedFn reportUnsupported)
{
    if (!supported || !detailed)
        return {};
    std::unordered_set<VnUsbDevice> set = enumUvcDevicesMac(supported, detailed, reportUnsupported);
    if (!usbReady_)
        return set;
    auto backend = vn::os::usb::usbBackend();
    std::vector<vn::os::usb::UsbBusEntry> list;
    const int result = backend->listBus(list);
    if (result < 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "Failed to get device list: " + backend->errorName(result));
        return set;
    }
    UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "enum device length:" + std::to_string(list.size()));
    for (const auto& entry : list) {
        if (entry.descriptorResult != 0) {
            UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "获取设备描述符失败:" + std::to_string(entry.descriptorResult));
            continue;
        }
        if (!supported(entry.idVendor, entry.idProduct))
            continue;
        if (detailed(entry.idVendor, entry.idProduct))
            continue;  // such devices come only from the walk
        bool known = false;
        for (const VnUsbDevice& d : set) {
            if (d.vendorId == entry.idVendor && d.productId == entry.idProduct) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        VnUsbDevice device(entry.idVendor, entry.idProduct, "", "", "");
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "enum device more:" + device.toString());
        set.insert(device);
    }
    return set;
}

void UsbDeviceHelper::applyHidPath(VnUsbDevice& device)
{
    const auto list = vn::os::hid::hidBackend()->enumerate(device.vendorId, device.productId);
    if (list.empty()) {
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "hid_enumerate empty, vid: " + std::to_string(device.vendorId) +
                                                      ", pid: " + std::to_string(device.productId));
        return;
    }
    for (const auto& info : list) {
        if (UsbCommonUtils::wstringToString(info.serialNumber) == device.serialNumber) {
            device.hidPath = info.path;
            return;
        }
    }
}

void UsbDeviceHelper::applyMicPath(VnUsbDevice& device)
{
    applyMicPathMac(device);
}
