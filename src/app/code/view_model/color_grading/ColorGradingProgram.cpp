/*
 * Connects the colour-grading view model's device interface to the singleton services of the
 * running program. Calls pass straight through to the service concerned, and service signals are
 * chained to the inherited peer signals, so reports reach the view model without handling here.
 * The HID service may be absent at first, so each HID call goes through attachHid, which also
 * joins its reports.
 */
#include "ColorGradingProgram.h"

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "Lut3dCdcManage.h"
#include "VnDeviceUpgradeManager.h"

ColorGradingProgramPeers::ColorGradingProgramPeers()
{
    Lut3dCdcManage* link = Lut3dCdcManage::Instance();
    connect(link, &Lut3dCdcManage::sigOpenResult, this, &ColorGradingPeers::sigOpenResult);
    connect(link, &Lut3dCdcManage::sigSimpleHslRecv, this, &ColorGradingPeers::sigSimpleHslRecv);
    connect(DeviceControlManage::Instance(), &DeviceControlManage::sigResetFactoryResult, this,
            &ColorGradingPeers::sigResetFactoryResult);
    connect(VnDeviceUpgradeManager::Instance(), &VnDeviceUpgradeManager::sigStartOrDone, this,
            &ColorGradingPeers::sigStartOrDone);
    // The HID service is made by a later start-up step: its reports are joined at the
    // first use of it.
    attachHid();
}

// Looks the service up on each call, so one that appears late, or replaces a destroyed one, is
// picked up without a restart.
HidConfigManage* ColorGradingProgramPeers::attachHid()
{
    HidConfigManage* hid = HidConfigManage::Instance();
    // An instance already joined must not be connected again, or each of its reports would be
    // delivered twice.
    if (!hid || hid == hid_)
        return hid;
    // Only one service may report at a time. The QPointer reads null once the old one is
    // destroyed, and then there is nothing to disconnect.
    if (hid_)
        disconnect(hid_, nullptr, this, nullptr);
    hid_ = hid;
    connect(hid, &HidConfigManage::sigLut3dModeSetResult, this, &ColorGradingPeers::sigLut3dModeSetResult);
    connect(hid, &HidConfigManage::sigVideoFilterIntensityRecv, this, &ColorGradingPeers::sigVideoFilterIntensityRecv);
    return hid;
}

void ColorGradingProgramPeers::openLink(const VnUsbDevice& device)
{
    Lut3dCdcManage::Instance()->open(device);
}
void ColorGradingProgramPeers::closeLink()
{
    Lut3dCdcManage::Instance()->close();
}
bool ColorGradingProgramPeers::isLinkOpen() const
{
    return Lut3dCdcManage::Instance()->isOpen();
}

int ColorGradingProgramPeers::sendSimpleHslSet(const QByteArray& data)
{
    return Lut3dCdcManage::Instance()->sendSimpleHslSet(data);
}

int ColorGradingProgramPeers::sendSimpleHslGet()
{
    return Lut3dCdcManage::Instance()->sendSimpleHslGet();
}
int ColorGradingProgramPeers::sendCubeSet(const QByteArray& data)
{
    return Lut3dCdcManage::Instance()->sendCubeSet(data);
}
int ColorGradingProgramPeers::sendReset(quint8 selector)
{
    return Lut3dCdcManage::Instance()->sendReset(selector);
}

// With no HID service the answer is nullopt, which activate and tryReopenCdc handle as a device
// that was not found.
std::optional<VnUsbDevice> ColorGradingProgramPeers::usbDeviceOf(const QString& deviceKey)
{
    HidConfigManage* hid = attachHid();
    return hid ? hid->getUsbDeviceByDeviceKey(deviceKey) : std::nullopt;
}

// Dropped silently while there is no HID service; nothing is queued for later.
void ColorGradingProgramPeers::sendSetLut3dMode(const QString& deviceKey, quint8 mode)
{
    if (HidConfigManage* hid = attachHid())
        hid->sendSetLut3dMode(deviceKey, mode);
}

void ColorGradingProgramPeers::sendGetVideoFilterIntensity(const QString& deviceKey)
{
    if (HidConfigManage* hid = attachHid())
        hid->sendGetVideoFilterIntensity(deviceKey);
}

void ColorGradingProgramPeers::sendSetVideoFilterIntensity(const QString& deviceKey, quint8 value)
{
    if (HidConfigManage* hid = attachHid())
        hid->sendSetVideoFilterIntensity(deviceKey, value);
}
