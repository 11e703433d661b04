/*
 * Reads and writes the flip through the Roll control, looking the UVC handle up afresh on each
 * call and holding it only for that call.
 */
#include "HIDOldCmdHelper.h"
#include "UsbDeviceManager.h"
#include "UsbUvcCtrl.h"

std::shared_ptr<UsbUvcCtrl> getUVCHandle(int deviceIndex)
{
    UsbDeviceManager* manager = UsbDeviceManager::instance();
    VnUsbDevice device;
    // Test the sign before the cast, or -1 would become index 4294967295.
    if (!manager || deviceIndex < 0 || manager->getDeviceByIndex(quint32(deviceIndex), device) != 0)
        return nullptr;
    return manager->getUsbUvcCtrl(device, nullptr);
}

void HIDOldCmdHelper::getFlipByUVC(int deviceIndex, long& value)
{
    if (const std::shared_ptr<UsbUvcCtrl> uvc = getUVCHandle(deviceIndex))
        value = long(uvc->getRoll().val);
}

void HIDOldCmdHelper::setFlipByUVC(int deviceIndex, long value)
{
    if (const std::shared_ptr<UsbUvcCtrl> uvc = getUVCHandle(deviceIndex))
        uvc->setRoll(value, false);
}
