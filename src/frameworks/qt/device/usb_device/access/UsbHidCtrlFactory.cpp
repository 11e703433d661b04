/*
 * Opens the HID interface that matches a usage page and an identity, and lists matching interfaces
 * without opening them. Both lookups start from the backend's enumeration for vid and pid.
 * createOne filters that list, opens the first match that will open and hands it to fromDevice,
 * which builds the channel. getRemoteDevices stops at the list and returns one record per distinct
 * path id.
 */
#include "UsbHidCtrlFactory.h"

#include "UsbCommonUtils.h"
#include "VnHidTransport.h"

std::shared_ptr<UsbHidCtrl> UsbHidCtrlFactory::createOne(quint16 vid, quint16 pid, std::string key,
                                                         quint16 usagePage, std::shared_ptr<VnHidCmdRecvFsm> fsm,
                                                         HidDataCallback callback, bool bySerial)
{
    if (!fsm || !callback) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "createOne failed, cmdRecvFsm or dataRecvCallback is null");
        return nullptr;
    }
    const std::string ids = "vid=" + std::to_string(vid) + ", pid=" + std::to_string(pid);
    if (usagePage == 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "createOne failed, usage page is 0, " + ids);
        return nullptr;
    }
    auto backend = vn::os::hid::hidBackend();
    const auto list = backend->enumerate(vid, pid);
    if (list.empty()) {
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "Usb device not support hid, " + ids);
        return nullptr;
    }
    for (const auto& info : list) {
        // The ids are compared again here, so a match does not depend on how strictly enumerate
        // filters.
        if (info.usagePage != usagePage || info.vendorId != vid || info.productId != pid)
            continue;
        // key must be of the kind bySerial selects: a serial number is compared with a serial
        // number, a path id with a path id.
        const std::string identity =
            bySerial ? UsbCommonUtils::wstringToString(info.serialNumber) : vn::os::hid::hidPathId(info);
        if (identity != key)
            continue;
        // A failed open only skips this entry. fsm and callback have not been moved yet, so they
        // are still intact for the next match.
        std::unique_ptr<vn::os::hid::HidDevice> device = backend->openPath(info.path);
        if (!device) {
            UsbCommonUtils::printLog(LOG_LEVEL_ERROR, "hid_open_path no:" + info.path);
            continue;
        }
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "hid_open_path ok: " + info.path);
        // The moves are sound inside the loop because the function returns at once. identity
        // equals key here and is passed on as the serialNumber argument, also when it is a path
        // id.
        return fromDevice(std::move(device), std::move(fsm), std::move(callback), identity);
    }
    return nullptr;
}

std::shared_ptr<UsbHidCtrl> UsbHidCtrlFactory::fromDevice(std::unique_ptr<vn::os::hid::HidDevice> device,
                                                          std::shared_ptr<VnHidCmdRecvFsm> fsm,
                                                          HidDataCallback callback, std::string serialNumber,
                                                          const UsbHidCtrlTiming& timing)
{
    return UsbHidCtrl::adopt(
        new UsbHidCtrl(std::move(device), std::move(fsm), std::move(callback), std::move(serialNumber), timing));
}

std::unordered_set<VnRemoteDevice> UsbHidCtrlFactory::getRemoteDevices(quint16 vid, quint16 pid, quint16 usagePage)
{
    std::unordered_set<VnRemoteDevice> set;
    set.max_load_factor(1.0f);
    const auto list = vn::os::hid::hidBackend()->enumerate(vid, pid);
    if (list.empty()) {
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG,
                                 "No device, vid=" + std::to_string(vid) + ", pid=" + std::to_string(pid));
        return set;
    }
    for (const auto& info : list) {
        if (info.usagePage != usagePage)
            continue;
        // The path id tells apart several receivers that share vid, pid and usage page.
        set.insert(VnRemoteDevice(vid, pid, vn::os::hid::hidPathId(info), usagePage));
    }
    return set;
}
