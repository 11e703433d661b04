#include "VideoDeviceManage.h"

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

void VideoDeviceManage::updateDeviceConfiguringNetInfo(const QString& deviceKey, const ConfiguringNetInfo& info)
{
    std::optional<ConfiguringNetInfo> stored;
    {
        std::lock_guard lock(registryMutex_);
        const bool timedOut = wirelessTimedOutKeys_.count(deviceKey) != 0;
        for (auto& d : devices_) {
            if (d.deviceKey() != deviceKey)
                continue;
            ConfiguringNetInfo copy = info;
            if (timedOut) {
                copy.configSta = 3;
                d.setIsInConfigWireless(false);
            }
            d.setConfiguringNetInfo(copy);
            stored = copy;
            break;
        }
    }
    if (!stored)
        return;
    qInfo() << "Q_EMIT sigDeviceConfiguringNetInfoChanged";
    emit sigDeviceConfiguringNetInfoChanged(deviceKey, *stored);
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
        if (isUpgradeMode()) {
            qInfo() << "refreshControlledVideoDevice skipped in upgrade mode, keep controlledDeviceKey:"
                    << controlledDeviceKey();
        } else {
            qInfo() << "refreshControlledVideoDevice";
            refreshControlledVideoDevice();
        }
        addWirelessDevice(newRecord);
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
