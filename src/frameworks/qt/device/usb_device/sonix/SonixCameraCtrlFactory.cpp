#include "SonixCameraCtrlFactory.h"

#include "SonixCameraCtrlMac.h"
#include "UsbCommonUtils.h"

namespace {

constexpr uint16_t kMakerVendorId = 0x328F;

}  // namespace

std::unique_ptr<SonixCameraCtrl> SonixCameraCtrlFactory::createOne(const VnScDevice_t& device, bool upgradeMode)
{
    scDevice_t record;
    record.vendorId = device.vendorId;
    record.productId = device.productId;
    record.locationId = device.locationId;
    record.chipId = device.chipId;
    record.cameraHandle = device.handle;
    // A name too long for the field is left out (the field stays empty).
    UsbCommonUtils::stringToChar(device.name, record.name, sizeof(record.name));
    const bool fromRevision =
        device.vendorId == kMakerVendorId && (device.productId == 0x0151 || device.productId == 0x0152);
    return std::make_unique<SonixCameraCtrlMac>(record, upgradeMode, fromRevision);
}
