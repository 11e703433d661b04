#include "VnUpgDeviceEnum.h"

#include "SonixCameraCtrlFactory.h"
#include "SonixLib.h"
#include "UsbSupportDeviceUtils.h"
#include "VnChipLib.h"

#include <string>
#include <unordered_map>

namespace {

constexpr quint16 kMakerVendorId = 0x328F;
constexpr quint16 kFicVendorId = 0x1D6B;
constexpr quint16 kFicReportedProductId = 0x7609;
constexpr quint16 kSonixVendorId = 0x0C45;

bool getFic760xDevices(quint16& realProductId, FicDeviceHandle& handle)
{
    realProductId = 0;
    handle = 0;
    const auto table = vnChipLibTable();
    if (!table || !table->fic760xGetDevices)
        return false;
    uint16_t pid = 0;
    uint64_t h = 0;
    bool ok = false;
    try {
        ok = table->fic760xGetDevices(pid, h);
    } catch (...) {
        return false;
    }
    if (!ok || pid == 0)
        return false;
    realProductId = pid;
    handle = h;
    return true;
}

}  // namespace

QSet<VnUsbDevice> Fic760xUpgDeviceEnum::enumDevices(const QSet<UsbSupportDevice>& supportDevices)
{
    QSet<VnUsbDevice> result;
    quint16 realProductId = 0;
    FicDeviceHandle handle = 0;
    if (!getFic760xDevices(realProductId, handle))
        return result;
    if (UsbSupportDeviceUtils::getDeviceType(supportDevices, kMakerVendorId, realProductId) == 0)
        return result;
    VnUsbDevice device(kFicVendorId, kFicReportedProductId, {}, {}, {});
    device.realProductId = realProductId;
    device.ficHandle = handle;
    result.insert(device);
    return result;
}

QSet<VnUsbDevice> SonixUpgDeviceEnum::enumDevices(const QSet<UsbSupportDevice>& supportDevices)
{
    QSet<VnUsbDevice> result;
    std::unordered_map<std::string, VnScDevice_t> devices;
    SonixLib::enumDevices(devices);
    for (const auto& [key, entry] : devices) {
        VnUsbDevice device(entry.vendorId, entry.productId, {}, {}, entry.name);
        device.locationId = entry.locationId;
        const bool upgradeMode =
            UsbSupportDeviceUtils::isUpgradeFailed(supportDevices, entry.vendorId, entry.productId);
        auto ctrl = SonixCameraCtrlFactory::createOne(entry, upgradeMode);
        if (!ctrl)
            continue;
        uint16_t realVendorId = 0, realProductId = 0;
        if (ctrl->getRealVidAndPid(realVendorId, realProductId) < 0)
            continue;
        // Only a camera that carries one of the maker's supported models is a device to
        // flash; another maker's Sonix camera is not.
        if (realVendorId != kMakerVendorId ||
            UsbSupportDeviceUtils::getDeviceType(supportDevices, kMakerVendorId, realProductId) == 0)
            continue;
        device.realProductId = realProductId;
        result.insert(device);
    }
    return result;
}

std::shared_ptr<VnUpgDeviceEnum> VnUpgDeviceEnumFactory::createUpgDeviceEnum(quint16 vid, quint16 pid)
{
    if (vid == kFicVendorId && (pid == 0x1760 || pid == 0x7609 || pid == 0x7629 || pid == 0xC762))
        return std::make_shared<Fic760xUpgDeviceEnum>(vid, pid);
    if (vid == kSonixVendorId && pid == 0x6377)
        return std::make_shared<SonixUpgDeviceEnum>(vid, pid);
    return nullptr;
}
