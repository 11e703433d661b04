/*
 * Connects the device page's abstract peers to the application's singletons. Calls from the view
 * models go straight to the matching manager, and the managers' signals are passed on as the
 * peers' own signals, except for network-camera conflicts and impostors, which go to the global
 * hub. The USB and network-configuration managers may be absent, and calls to them then do nothing
 * or give a neutral answer.
 */
#include "DevicePageProgram.h"

#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "NetDeviceManager.h"
#include "NetworkManage.h"
#include "UsbDeviceManager.h"
#include "VnGlobalSignalSlot.h"
#include "VnNetDevice.h"

DevicePageProgramPeers::DevicePageProgramPeers()
{
    // Passing this as the context object in these connections makes Qt drop them when the peers
    // object is destroyed, so the lambdas cannot run on a dead object.
    connect(NetDeviceManager::instance(), &NetDeviceManager::deviceScanEndSig, this,
            [this](quint64 tid, bool autoFlag) { emit deviceScanEnd(tid, autoFlag); });
    // Goes to the global hub, not through a signal of this class. The unnamed quint32 is left out
    // on the way; the name, both addresses and the bound flag are passed on.
    connect(NetDeviceManager::instance(), &NetDeviceManager::deviceConflictSig, this,
            [](const QString& name, quint32, const QString& knownAddress, const QString& otherAddress, bool bound) {
                emit VnGlobalSignalSlot::instance()->sigShowNetDeviceConflict(name, knownAddress, otherAddress, bound);
            });
    connect(NetDeviceManager::instance(), &NetDeviceManager::deviceImpostorSig, this,
            [](const QString& name, const QString& otherAddress, const QString& otherMac) {
                emit VnGlobalSignalSlot::instance()->sigShowNetDeviceImpostor(name, otherAddress, otherMac);
            });
    // The check runs once, here: if there is no USB manager at this point, this object does not
    // forward its changes later.
    if (UsbDeviceManager* usb = UsbDeviceManager::instance())
        connect(usb, &UsbDeviceManager::videoLessDevicesChanged, this, &DevicePagePeers::videoLessDevicesChanged);
    DeviceControlManage* control = DeviceControlManage::Instance();
    connect(control, &DeviceControlManage::sigSdFormatted, this,
            [this](const QString& key, const RequestSta& sta) { emit sdFormatted(key, sta); });
    // Connected signal to signal: both flags pass through unchanged, with no slot in between.
    connect(control, &DeviceControlManage::sigShowResetFactoryResult, this, &DevicePagePeers::resetFactoryResult);
}

void DevicePageProgramPeers::removeUsbDeviceByIndex(quint32 index)
{
    if (UsbDeviceManager* usb = UsbDeviceManager::instance())
        usb->removeDeviceByIndex(index);
}

QStringList DevicePageProgramPeers::videoLessDevices() const
{
    UsbDeviceManager* usb = UsbDeviceManager::instance();
    // Without a USB manager the answer is an empty list, the same as when no such camera is on the
    // bus.
    return usb ? usb->videoLessDevices() : QStringList();
}

std::optional<DevicePagePeers::NetLink> DevicePageProgramPeers::netLink(const QString& deviceKey) const
{
    NetConfigManage* net = NetConfigManage::Instance();
    // A missing manager and an unknown key both end as a null device, so callers see std::nullopt
    // for either and cannot tell them apart.
    const auto device = net ? net->getNetDeviceByDeviceKey(deviceKey) : nullptr;
    if (!device)
        return std::nullopt;
    // A snapshot of state and index at this moment; it does not follow the link afterwards, so ask
    // again for a current state.
    return NetLink{device->getState(), device->index()};
}

bool DevicePageProgramPeers::isSameNetAsComputer(const QString& deviceKey) const
{
    NetConfigManage* net = NetConfigManage::Instance();
    return net && net->generateIsSameNetAsComputer(deviceKey);
}

bool DevicePageProgramPeers::isComputerUseWifi() const
{
    return NetworkManage::Instance()->isComputerUseWifi();
}

DevicePagePeers::WirelessValidation DevicePageProgramPeers::canConnectWirelessWithoutPwd(const QString& deviceKey) const
{
    NetConfigManage* net = NetConfigManage::Instance();
    if (!net)
        return {};
    const WirelessConnectValidationResult r = net->canConnectWirelessWithoutPwd(deviceKey);
    return {r.ok, r.type};
}

bool DevicePageProgramPeers::connectedWirelessWithoutPwd(const QString& deviceKey)
{
    NetConfigManage* net = NetConfigManage::Instance();
    // False means either that there is no manager or that the manager itself returned false.
    return net && net->connectedWirelessWithoutPwd(deviceKey);
}

void DevicePageProgramPeers::disconnectNetDev(const QString& productName, const QString& deviceSn,
                                              const QString& deviceKey)
{
    if (NetConfigManage* net = NetConfigManage::Instance())
        net->disconnectNetDev(productName, deviceSn, deviceKey);
}

void DevicePageProgramPeers::sendSetDeviceMode(const QString& deviceKey, int deviceMode)
{
    // The cast does no range check, so deviceMode has to be a valid DeviceMode value already.
    DeviceControlManage::Instance()->sendSetDeviceMode(deviceKey, DeviceMode(deviceMode));
}

void DevicePageProgramPeers::formatSdCard(const QString& deviceKey)
{
    // The answer comes back as sigSdFormatted.
    DeviceControlManage::Instance()->formatSdCard(deviceKey);
}

void DevicePageProgramPeers::announceDeviceCount(int count)
{
    emit VnGlobalSignalSlot::instance()->deviceCountChanged(count);
}
