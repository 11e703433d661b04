#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

void VideoDeviceManage::refreshHostNetwork()
{
    if (hostNetworkRefresh_)
        hostNetworkRefresh_();
    else
        qDebug() << "host network not installed, skip getHostNetwork";
}

void VideoDeviceManage::scanWifiList(const QString& deviceKey)
{
    const auto channel = getUsbHidCtrlByKey(deviceKey);
    if (!channel)
        return;
    qInfo() << "VnHidCmdHelper::hidCmdSendGetWifiList.deviceKey:" << deviceKey;
    VnHidCmdHelper::hidCmdSendGetWifiList(channel.get(), false, {}, 50);
}

bool VideoDeviceManage::sendSetConnWifi(const QString& deviceKey, const QString ssid, const QString, const QString psk,
                                        bool isEncrypted)
{
    qInfo() << "to sendSetConnWifi";
    const auto channel = getUsbHidCtrlByKey(deviceKey);
    if (!channel)
        return false;
    const QByteArray ssidBytes = ssid.toUtf8();
    const QByteArray pskBytes = psk.toUtf8();
    // Wi-Fi limits; the lengths travel as single bytes and must not wrap.
    constexpr qsizetype kMaxSsid = 32;
    constexpr qsizetype kMaxPsk = 64;
    if (ssidBytes.isEmpty() || ssidBytes.size() > kMaxSsid || pskBytes.size() > kMaxPsk) {
        qWarning() << "sendSetConnWifi refused, ssidLen:" << ssidBytes.size() << ",pskLen:" << pskBytes.size();
        return false;
    }
    const quint8 bssid[6] = {};
    const auto ssidLen = quint8(ssidBytes.size());
    const auto pskLen = quint8(pskBytes.size());
    qInfo() << "VnHidCmdHelper::hidCmdSendSetConnWifi,ssid:" << ssid << ",ssidLen:" << int(ssidLen)
            << ",pskLen:" << int(pskLen) << ",isEncrypted:" << isEncrypted;
    const int r = VnHidCmdHelper::hidCmdSendSetConnWifi(
        channel.get(), bssid, ssidLen, pskLen, reinterpret_cast<const quint8*>(ssidBytes.constData()),
        reinterpret_cast<const quint8*>(pskBytes.constData()), false, {}, 50);
    return r != -1;
}

void VideoDeviceManage::updateDeviceIsInConfigWireless(const QString& deviceKey, bool isInConfig)
{
    std::optional<ConfiguringNetInfo> stored;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (d.isInConfigWireless() == isInConfig)
            return;
        qInfo() << "updateDeviceIsInConfigWireless" << isInConfig;
        d.setIsInConfigWireless(isInConfig);
        auto info = d.configuringNetInfo();
        info.configSta = isInConfig ? 1 : 2;
        d.setConfiguringNetInfo(info);
        stored = info;
    });
    if (stored)
        emit sigDeviceConfiguringNetInfoChanged(deviceKey, *stored);
}

void VideoDeviceManage::setWirelessConnectionTimedOut(const QString& deviceKey, bool timedOut)
{
    if (deviceKey.isEmpty())
        return;
    std::optional<ConfiguringNetInfo> stored;
    {
        std::lock_guard lock(registryMutex_);
        if (timedOut) {
            wirelessTimedOutKeys_.insert(deviceKey);
        } else if (wirelessTimedOutKeys_.erase(deviceKey) == 0) {
            return;
        }
        for (auto& d : devices_) {
            if (d.deviceKey() != deviceKey)
                continue;
            d.setIsInConfigWireless(false);
            auto info = d.configuringNetInfo();
            info.configSta = timedOut ? 3 : 0;
            d.setConfiguringNetInfo(info);
            stored = info;
            break;
        }
    }
    if (stored)
        emit sigDeviceConfiguringNetInfoChanged(deviceKey, *stored);
}

bool VideoDeviceManage::hasWirelessConnectionTimedOut(const QString& deviceKey) const
{
    std::lock_guard lock(registryMutex_);
    return wirelessTimedOutKeys_.count(deviceKey) != 0;
}

std::optional<ConfiguringNetInfo>
VideoDeviceManage::storeConfiguringNetInfo(const QString& deviceKey, const std::function<void(ConfiguringNetInfo&)>& fn)
{
    std::lock_guard lock(registryMutex_);
    const bool timedOut = wirelessTimedOutKeys_.count(deviceKey) != 0;
    for (auto& d : devices_) {
        if (d.deviceKey() != deviceKey)
            continue;
        ConfiguringNetInfo info = d.configuringNetInfo();
        fn(info);
        if (timedOut) {
            info.configSta = 3;
            d.setIsInConfigWireless(false);
        }
        d.setConfiguringNetInfo(info);
        return info;
    }
    return std::nullopt;
}

void VideoDeviceManage::updateDeviceConfiguringNetInfo(const QString& deviceKey, const ConfiguringNetInfo& info)
{
    const auto stored = storeConfiguringNetInfo(deviceKey, [&info](ConfiguringNetInfo& c) { c = info; });
    if (!stored)
        return;
    qInfo() << "Q_EMIT sigDeviceConfiguringNetInfoChanged";
    emit sigDeviceConfiguringNetInfoChanged(deviceKey, *stored);
}

bool VideoDeviceManage::modifyDeviceConfiguringNetInfo(const QString& deviceKey,
                                                       const std::function<void(ConfiguringNetInfo&)>& fn)
{
    const auto stored = storeConfiguringNetInfo(deviceKey, fn);
    if (!stored)
        return false;
    emit sigDeviceConfiguringNetInfoChanged(deviceKey, *stored);
    return true;
}

void VideoDeviceManage::resetComputerWiFiIsConfigured()
{
    {
        std::lock_guard lock(registryMutex_);
        for (auto& d : devices_) {
            auto info = d.configuringNetInfo();
            info.clearAllSsidConfig();
            d.setConfiguringNetInfo(info);
        }
    }
    qInfo() << "Q_EMIT sigDeviceConfiguringNetInfoReseted";
    emit sigDeviceConfiguringNetInfoReseted();
}

void VideoDeviceManage::connectedWithWirelessResult(bool isConnected, const QString& deviceKey, bool apply,
                                                    quint32 netDeviceIndex, bool rescanOnFailure, int type)
{
    if (hasWirelessConnectionTimedOut(deviceKey)) {
        qInfo() << "ignore wireless result after connection deadline:" << deviceKey;
        return;
    }
    if (!apply)
        return;
    if (isConnected) {
        // The record becomes a Wi-Fi device in one lock scope, so no concurrent update is lost.
        VideoDeviceInfo oldRecord, newRecord;
        if (!modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
                oldRecord = d;
                d.setDeviceIndex(netDeviceIndex);
                d.setIsSaved(true);
                d.setConnectedType(WIFI_CONNECTED);
                d.setConnectedSta(CONNECTED_STA_CONNECTED);
                d.setIsInConfigWireless(false);
                newRecord = d;
            })) {
            // No record to turn into a Wi-Fi device: not a success.
            qWarning() << "connectedWithWirelessResult, no device for deviceKey:" << deviceKey;
            finishWirelessConnectionFailure(deviceKey, type);
            return;
        }
        emit deviceUpdated(deviceKey, newRecord, oldRecord);
        refreshControlledUnlessUpgrading();
        addWirelessDevice(newRecord);
        qInfo() << "Q_EMIT sigConnectedWifiResult deviceKey:" << deviceKey << "| isConnected: true | type:" << type
                << "| deviceIndex:" << newRecord.deviceIndex();
        emit sigConnectedWifiResult(deviceKey, true, type);
        if (netConfig_)
            netConfig_->sendGetStaNetInfo(deviceKey);
        else
            qDebug() << "network config not installed, skip sendGetStaNetInfo" << deviceKey;
        return;
    }
    qInfo() << "connectedWithWirelessResult,ConnWifiResultType:" << type;
    if (!rescanOnFailure) {
        finishWirelessConnectionFailure(deviceKey, type);
        return;
    }
    const int r = beginScanDeviceResult();
    if (r == -2) {
        qInfo() << "connectedWithWirelessResult to scanNetDevice error.IsScanning";
    } else if (r == -1) {
        qInfo() << "connectedWithWirelessResult to scanNetDevice error.Host None Net";
        connectedWithWirelessResult(false, deviceKey, true, 0, false, 5);
    } else if (r == 0) {
        qInfo() << "connectedWithWirelessResult to scanNetDevice started";
    }
}

void VideoDeviceManage::finishWirelessConnectionFailure(const QString& deviceKey, int type)
{
    refreshHostNetwork();
    updateDeviceIsInConfigWireless(deviceKey, false);
    qInfo() << "Q_EMIT sigConnectedWifiResult deviceKey:" << deviceKey << "| isConnected: false | type:" << type;
    emit sigConnectedWifiResult(deviceKey, false, type);
}

void VideoDeviceManage::handleWirelessConnectionTimeout(const QString& deviceKey)
{
    setWirelessConnectionTimedOut(deviceKey, true);
    finishWirelessConnectionFailure(deviceKey, 4);
}

void VideoDeviceManage::addWirelessDevice(const VideoDeviceInfo& device)
{
    std::unique_lock lock(wirelessDevicesMutex_);
    wirelessDevices_.append(device);
}

void VideoDeviceManage::removeWirelessDevice(const QString& deviceKey)
{
    std::unique_lock lock(wirelessDevicesMutex_);
    auto it = std::find_if(wirelessDevices_.begin(), wirelessDevices_.end(),
                           [&](const VideoDeviceInfo& d) { return d.deviceKey() == deviceKey; });
    if (it != wirelessDevices_.end())
        wirelessDevices_.erase(it);
}

QList<VideoDeviceInfo> VideoDeviceManage::getAllWirelessDevices() const
{
    std::shared_lock lock(wirelessDevicesMutex_);
    return wirelessDevices_;
}
