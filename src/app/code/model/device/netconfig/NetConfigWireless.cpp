#include "NetConfigManage.h"
#include "NetDeviceManager.h"
#include "NetDeviceState.h"
#include "VideoDeviceManage.h"
#include "VnNetDevice.h"

#include <QDebug>

std::shared_ptr<VnNetDevice> NetConfigManage::netDeviceOfRecord(const VideoDeviceInfo& record) const
{
    if (auto d = deviceOf(record.deviceKey()))
        return d;
    if (record.productName().isEmpty())
        return {};
    // Discovery announces a camera by its name.
    for (const auto& d : link()->getNetDevices())
        if (d->deviceName() == record.productName())
            return d;
    return getNetDeviceByProductName(record.productName(), record.deviceSn());
}

bool NetConfigManage::isLinkUsable(const VideoDeviceInfo& record, const std::shared_ptr<VnNetDevice>& device) const
{
    if (!device || device->getState() != NetDeviceState::Verified)
        return false;
    return options_.hostWifiName().isEmpty() || generateIsSameNetAsComputer(record.deviceKey());
}

bool NetConfigManage::connectedWithWireless(const QString& deviceKey, const QString& ssid, const QString& bssid,
                                            const QString& psk, bool isEncrypted, bool isSaved)
{
    VideoDeviceManage* reg = registry();
    if (reg->hasWirelessConnectionTimedOut(deviceKey)) {
        qInfo() << "connectedWithWireless after connection deadline, deviceKey:" << deviceKey;
        return false;
    }
    const auto record = reg->findVideoDeviceByKey(deviceKey);
    if (!record) {
        qInfo() << "connectedWithWireless, no device for deviceKey:" << deviceKey;
        return false;
    }
    const auto device = netDeviceOfRecord(*record);
    if (isLinkUsable(*record, device)) {
        qInfo() << "connectedWithWireless, link already usable, deviceKey:" << deviceKey;
        reg->connectedWithWirelessResult(true, deviceKey, true, device->index(), false, 0);
        return true;
    }
    ConfiguringNetInfo info = record->configuringNetInfo();
    info.currentSsid = ssid;
    info.setSsidConfig(ssid, isSaved, isEncrypted, psk);
    bool sent = false;
    if (reg->getUsbHidCtrlByKey(deviceKey)) {
        qInfo() << "connectedWithWireless over USB, deviceKey:" << deviceKey << "ssid:" << ssid;
        sent = reg->sendSetConnWifi(deviceKey, ssid, bssid, psk, isEncrypted);
    } else {
        // Not on USB: the camera is looked for on the network.
        const int r = reg->beginScanDeviceResult();
        qInfo() << "connectedWithWireless by network scan, deviceKey:" << deviceKey << "scan:" << r;
        sent = r == 0 || r == -2;
    }
    reg->updateDeviceConfiguringNetInfo(deviceKey, info);
    if (sent)
        reg->updateDeviceIsInConfigWireless(deviceKey, true);
    return sent;
}

WirelessConnectValidationResult NetConfigManage::canConnectWirelessWithoutPwd(const QString& deviceKey) const
{
    WirelessConnectValidationResult v;
    const auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record)
        return v;
    const auto device = netDeviceOfRecord(*record);
    if (isLinkUsable(*record, device)) {
        v.ok = true;
        v.type = 0;
        v.linkUsable = true;
        v.deviceIndex = device->index();
        return v;
    }
    const ConfiguringNetInfo info = record->configuringNetInfo();
    const QString host = options_.hostWifiName();
    const QString ssid = host.isEmpty() ? info.currentSsid : host;
    SsidConfigInfo saved;
    if (ssid.isEmpty() || !info.getSsidConfig(ssid, saved) || !saved.isSaved || saved.psk.isEmpty()) {
        v.type = 8;
        return v;
    }
    v.ok = true;
    v.type = 0;
    v.ssid = ssid;
    v.psk = saved.psk;
    v.isEncrypted = saved.isEncrypted;
    v.isSaved = true;
    v.deviceIndex = device ? device->index() : 0;
    return v;
}

bool NetConfigManage::connectedWirelessWithoutPwd(const QString& deviceKey)
{
    VideoDeviceManage* reg = registry();
    if (reg->hasWirelessConnectionTimedOut(deviceKey)) {
        qInfo() << "connectedWirelessWithoutPwd after connection deadline, deviceKey:" << deviceKey;
        return false;
    }
    const WirelessConnectValidationResult v = canConnectWirelessWithoutPwd(deviceKey);
    if (!v.ok) {
        qInfo() << "connectedWirelessWithoutPwd not valid, deviceKey:" << deviceKey << "type:" << v.type;
        reg->connectedWithWirelessResult(false, deviceKey, true, 0, false, v.type);
        return false;
    }
    if (v.linkUsable) {
        reg->connectedWithWirelessResult(true, deviceKey, true, v.deviceIndex, false, 0);
        return true;
    }
    return connectedWithWireless(deviceKey, v.ssid, QString(), v.psk, v.isEncrypted, v.isSaved);
}

bool NetConfigManage::onConfiguringConnStaChanged(const std::shared_ptr<VnNetDevice>& device, int to)
{
    if (!device)
        return false;
    VideoDeviceManage* reg = registry();
    auto record = reg->findVideoDeviceByProductName(device->deviceName());
    if (!record)
        record = reg->findVideoDeviceByProductName(device->deviceId());
    // An attempt is running: configSta stays 1 after a success, isInConfigWireless does not.
    if (!record || record->configuringNetInfo().configSta != 1 || !record->isInConfigWireless())
        return false;
    const QString key = record->deviceKey();
    switch (to) {
    case NetDeviceState::Verified:
        qInfo() << "onConnStaChanged inConfigWireless verified, deviceKey:" << key;
        reg->connectedWithWirelessResult(true, key, true, device->index(), false, 4);
        break;
    case NetDeviceState::ConnectTimeout:
    case NetDeviceState::VerifyFail:
    case NetDeviceState::VerifyTimeout:
        qInfo() << "onConnStaChanged inConfigWireless failed, deviceKey:" << key << "to:" << to;
        reg->connectedWithWirelessResult(false, key, true, 0, false, 4);
        break;
    default: break;
    }
    return true;
}
