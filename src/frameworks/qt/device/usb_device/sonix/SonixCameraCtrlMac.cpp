#include "SonixCameraCtrlMac.h"

#include "UsbCommonUtils.h"
#include "VnUsbPlatform.h"

#include <vector>

SonixCameraCtrlMac::SonixCameraCtrlMac(const scDevice_t& device, bool upgradeMode, bool versionFromUsbRevision)
    : SonixCameraCtrlAbstract(device, upgradeMode), versionFromUsbRevision_(versionFromUsbRevision)
{}

void SonixCameraCtrlMac::printErrorCode(std::string) {}

int SonixCameraCtrlMac::getDeviceVer(std::string& version)
{
    if (!versionFromUsbRevision_ || upgradeMode_)
        return SonixCameraCtrlAbstract::getDeviceVer(version);
    version.clear();
    if (device_.locationId == 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_WARNING, "P220 USB revision: missing locationID");
        return -1;
    }
    std::vector<vn::os::usb::UsbWalkEntry> entries;
    const vn::os::usb::UsbWalkEntry* match = nullptr;
    if (vn::os::usb::usbBackend()->walk(entries) == 0) {
        for (const auto& e : entries) {
            if (e.locationId == device_.locationId) {
                match = &e;
                break;
            }
        }
    }
    if (!match) {
        UsbCommonUtils::printLog(LOG_LEVEL_WARNING, "P220 USB revision: USB device not found by locationID");
        return -1;
    }
    // The revision counts only when the device at that place is the one this object has.
    const bool idsMatch = match->vendorId == device_.vendorId && match->productId == device_.productId;
    std::string text;
    if (idsMatch && match->hasBcdDevice && formatUsbRevision(match->bcdDevice, text)) {
        version = text;
        UsbCommonUtils::printLog(LOG_LEVEL_INFO,
                                 "P220 USB revision: raw:" + std::to_string(match->bcdDevice) + ", version:" + version);
        return 0;
    }
    UsbCommonUtils::printLog(LOG_LEVEL_WARNING, "P220 USB revision: read bcdDevice failed or invalid BCD revision");
    return -1;
}
