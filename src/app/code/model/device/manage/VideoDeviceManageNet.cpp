#include "VideoDeviceManage.h"

#include <QDebug>

void VideoDeviceManage::getNetDeviceList()
{
    if (!netLink_)
        return;
    for (const auto& c : netLink_->netDevices())
        onNetDeviceAdded(c.deviceModel, c.deviceId, c.index);
}

void VideoDeviceManage::addOrUpdateNetDevice(const QString& id, quint32 index)
{
    std::lock_guard lock(netDeviceIndexMutex_);
    netDeviceIndexMap_.insert(id, index);
}

bool VideoDeviceManage::removeNetDevice(const QString& id)
{
    std::lock_guard lock(netDeviceIndexMutex_);
    return netDeviceIndexMap_.remove(id) > 0;
}

bool VideoDeviceManage::containsNetDevice(const QString& id) const
{
    std::lock_guard lock(netDeviceIndexMutex_);
    return netDeviceIndexMap_.contains(id);
}

quint32 VideoDeviceManage::getNetDeviceIndex(const QString& id) const
{
    std::lock_guard lock(netDeviceIndexMutex_);
    return netDeviceIndexMap_.value(id, 0);
}

quint32 VideoDeviceManage::getNetDeviceIndexByProductName(const QString& productName, quint32 fallback)
{
    if (!netLink_ || netLink_->netDevices().isEmpty())
        return fallback;
    std::lock_guard lock(netDeviceIndexMutex_);
    return netDeviceIndexMap_.value(productName, fallback);
}

quint32 VideoDeviceManage::getNetDeviceIndexByKey(const QString& deviceKey) const
{
    auto record = findVideoDeviceByKey(deviceKey);
    return record ? record->deviceIndex() : 0;
}

void VideoDeviceManage::onNetDeviceAdded(QString deviceModel, QString deviceId, quint32 index)
{
    qInfo() << "onNetDeviceAdded.deviceModel && index:" << deviceModel << "| deviceName :" << deviceId
            << "| index :" << index;
    addOrUpdateNetDevice(deviceId, index);
    auto record = findVideoDeviceByProductName(deviceId);
    if (!record) {
        qInfo() << "onNetDeviceAdded.not find videoDevice";
        return;
    }
    qInfo() << "onNetDeviceAdded. find videoDevice";
    const QString key = record->deviceKey();
    bool timedOut = false;
    {
        std::lock_guard lock(registryMutex_);
        timedOut = wirelessTimedOutKeys_.count(key) != 0;
    }
    if (timedOut) {
        qInfo() << "ignore device discovery after connection deadline:" << key;
        return;
    }
    if (record->configuringNetInfo().configSta == 1) {
        if (netLink_ && netLink_->deviceState(index).value_or(0) == 6) {
            qInfo() << "onNetDeviceAdded.isInConfigWireless.Tcp connected";
            connectedWithWirelessResult(true, key, true, index, false, 4);
        } else if (netLink_) {
            // The outcome of the link reaches the network configuration, which reports the result.
            qInfo() << "onNetDeviceAdded.inConfigWireless.to connectManually";
            netLink_->connectManually(index);
        }
        return;
    }
    qInfo() << "onNetDeviceAdded.not inConfigWireless.";
    updateDeviceIsSavedByProductName(deviceId, true);
    if (record->connectedType() == WIFI_CONNECTED) {
        qInfo() << "onNetDeviceAdded, find videoDevice,to update index and isSaved.Current DeviceKey:" << key
                << " | videoDevice index:" << record->deviceIndex() << " | videoDevice NetDevice index:" << index;
        updateDeviceIndexByProductName(deviceId, index);
        qInfo() << "onNetDeviceAdded, find videoDevice,deviceIndex updated";
        if (netConfig_)
            netConfig_->updateConnStaByProductName(deviceId);
        else
            qDebug() << "network config not installed, skip updateConnStaByProductName" << deviceId;
    } else {
        qInfo() << "onNetDeviceAdded.not WIFI_CONNECTED.";
    }
}

void VideoDeviceManage::onNetDeviceRemoved(QString deviceModel, QString deviceId, quint32 index)
{
    Q_UNUSED(deviceModel);
    qInfo() << "onNetDeviceRemoved.deviceName:" << deviceId << "| index:" << index;
    auto record = findVideoDeviceByProductName(deviceId);
    if (!record) {
        qInfo() << "onNetDeviceRemoved.not find videoDevice:";
        return;
    }
    qInfo() << "onNetDeviceRemoved.find videoDevice:";
    updateDeviceIsSavedByProductName(deviceId, false);
    if (record->connectedType() == WIFI_CONNECTED) {
        qInfo() << "onNetDeviceRemoved.find videoDevice.WIFI_CONNECTED to updateDeviceConnectedSta(Init):";
        updateDeviceConnectedSta(record->deviceKey(), CONNECTED_STA_INITIAL);
    } else if (record->connectedType() == USER_DISCONNECTED) {
        qInfo() << "onNetDeviceRemoved.find videoDevice.USER_DISCONNECTED, call finishDisconnect:";
        if (netConfig_)
            netConfig_->finishDisconnect(record->deviceKey());
        else
            qDebug() << "network config not installed, skip finishDisconnect" << record->deviceKey();
    }
}

void VideoDeviceManage::getNetDeviceOnCtrlIndexChange(const std::pair<QString, quint32>&)
{
    qInfo() << "getNetDeviceOnCtlIndexChange.";
}
