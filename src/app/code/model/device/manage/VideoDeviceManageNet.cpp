#include "VideoDeviceManage.h"

#include <QDebug>
#include <QRegularExpression>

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

bool VideoDeviceManage::removeNetDevice(const QString& id, quint32 index)
{
    std::lock_guard lock(netDeviceIndexMutex_);
    const auto it = netDeviceIndexMap_.find(id);
    if (it == netDeviceIndexMap_.end() || it.value() != index)
        return false;
    netDeviceIndexMap_.erase(it);
    return true;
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

std::optional<DeviceType> VideoDeviceManage::wirelessTypeOfModel(const QString& model)
{
    // The vntp model has no row of the model table; the media layer knows it by this name.
    if (model == u"R4721")
        return toDeviceType(0x0117);
    for (quint32 type : {0x00DDu, 0x0117u, 0x0126u}) {
        const QString name = VideoDeviceInfo::generateDeviceName(toDeviceType(type));
        if (!name.isEmpty() && name == model)
            return toDeviceType(type);
    }
    return std::nullopt;
}

QList<RegistryNetCamera> VideoDeviceManage::getFoundNetDevices() const
{
    QList<RegistryNetCamera> out;
    if (!netLink_)
        return out;
    for (const auto& c : netLink_->netDevices()) {
        const auto type = wirelessTypeOfModel(c.deviceModel);
        if (!type || c.serial.isEmpty() || c.deviceId.isEmpty() || findVideoDeviceByProductName(c.deviceId) ||
            findVideoDeviceByKey(generateUniqueSn(0, quint16(*type), c.serial, 0)))
            continue;
        out.append(c);
    }
    return out;
}

bool VideoDeviceManage::addFoundNetDevice(quint32 index)
{
    std::optional<RegistryNetCamera> camera;
    for (const auto& c : getFoundNetDevices())
        if (c.index == index)
            camera = c;
    if (!camera) {
        qInfo() << "addFoundNetDevice: no found camera without a record, index:" << index;
        return false;
    }
    if (foundNetAdds_.contains(index))
        return true;
    const DeviceType type = *wirelessTypeOfModel(camera->deviceModel);
    if (netLink_->deviceState(index).value_or(0) == 6) {
        adoptFoundNetDevice(*camera, type);
        return true;
    }
    // The record is made only once the link is verified, so nothing of an unverified peer is saved.
    qInfo() << "addFoundNetDevice: to connectManually, deviceName:" << camera->deviceId << "| index:" << index;
    foundNetAdds_.insert(index);
    emit sigFoundNetDevicesChanged();
    netLink_->connectManually(index);
    return true;
}

void VideoDeviceManage::adoptFoundNetDevice(const RegistryNetCamera& camera, DeviceType type)
{
    VideoDeviceInfo record;
    const QString key = generateUniqueSn(0, quint16(type), camera.serial, 0);
    record.setDeviceKey(key);
    record.setDeviceSn(camera.serial);
    record.setProductName(camera.deviceId);
    record.setDeviceName(camera.deviceId);
    record.setDeviceType(type);
    record.setProductId(quint16(type));
    record.setDeviceIndex(camera.index);
    record.setConnectedType(WIFI_CONNECTED);
    record.setConnectedSta(CONNECTED_STA_INITIAL);
    record.setIsSaved(true);
    // The user adds the camera verified at this address: its first binding is made here.
    record.setNetLinkAddress(netLink_->linkAddress(camera.index));
    qInfo() << "addFoundNetDevice: add the record, deviceKey:" << key << "| index:" << camera.index;
    addVideoDevice(record);
    // The ordinary arrival of a saved camera from here: index, link state, connection state.
    onNetDeviceAdded(camera.deviceModel, camera.deviceId, camera.index);
    requestSave("addFoundNetDevice", key);
    bindVerifiedNetCamera(camera.index);
    emit sigFoundNetDeviceAddResult(camera.deviceId, true);
}

void VideoDeviceManage::bindSavedNetCameras()
{
    if (!netLink_)
        return;
    for (const auto& d : getAllConfiguredDevices()) {
        if (!isWirelessDevice(d.deviceType()))
            continue;
        if (!d.netLinkId().isEmpty() && !d.netLinkMac().isEmpty())
            netLink_->bindCamera(d.netLinkId(), d.netLinkMac(), d.productName());
        else if (!d.netWifiMac().isEmpty())
            netLink_->bindCamera({}, d.netWifiMac(), d.productName());
        else if (!d.netLinkAddress().isEmpty())
            netLink_->setSavedAddress(d.productName(), d.netLinkAddress());
    }
}

void VideoDeviceManage::learnNetCameraMac(const QString& deviceKey, const QString& mac)
{
    const QString lower = mac.trimmed().toLower();
    static const QRegularExpression kMac(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
    // A station's own address: neither all zero (nothing reported) nor a group address.
    if (!kMac.match(lower).hasMatch() || lower == u"00:00:00:00:00:00" || (lower.left(2).toUInt(nullptr, 16) & 1))
        return;
    bool learnt = false;
    bool bound = false;
    QString name;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (!isWirelessDevice(d.deviceType()) || d.netWifiMac() == lower)
            return;
        d.setNetWifiMac(lower);
        learnt = true;
        bound = !d.netLinkMac().isEmpty();
        name = d.productName();
    });
    if (!learnt)
        return;
    qInfo() << "learnNetCameraMac: deviceKey:" << deviceKey << "| mac:" << lower << "| bound:" << bound;
    if (netLink_ && !bound && !name.isEmpty())
        netLink_->bindCamera({}, lower, name);
    requestSave("learnNetCameraMac", deviceKey);
}

bool VideoDeviceManage::netCameraSpeaksForRecord(quint32 index)
{
    if (!netLink_ || netLink_->deviceState(index).value_or(0) != 6)
        return false;
    std::optional<RegistryNetCamera> camera;
    for (const auto& c : netLink_->netDevices())
        if (c.index == index)
            camera = c;
    if (!camera)
        return false;
    const auto record = findVideoDeviceByProductName(camera->deviceId);
    return record && netCameraSpeaksFor(*record, netLink_->linkAddress(index));
}

bool VideoDeviceManage::netCameraSpeaksFor(const VideoDeviceInfo& record, const QString& linkAddress)
{
    // A bound camera's link was checked against its MAC; an unbound one must be where it was
    // saved, unless its MAC is known: then only the binding to it speaks for the record.
    if (!record.netLinkMac().isEmpty())
        return true;
    return record.netWifiMac().isEmpty() && !record.netLinkAddress().isEmpty() &&
           linkAddress == record.netLinkAddress();
}

void VideoDeviceManage::bindVerifiedNetCamera(quint32 index)
{
    if (!netLink_)
        return;
    std::optional<RegistryNetCamera> camera;
    for (const auto& c : netLink_->netDevices())
        if (c.index == index)
            camera = c;
    if (!camera || camera->serial.isEmpty())
        return;
    const auto record = findVideoDeviceByProductName(camera->deviceId);
    if (!record || !isWirelessDevice(record->deviceType()) || !record->netLinkMac().isEmpty())
        return;
    // With the MAC learnt over USB only a link to that MAC binds the record, wherever it is;
    // without one the first binding is made only where the record was saved (a record with
    // neither is bound only when the user adds the camera again).
    const QString address = netLink_->linkAddress(index);
    const QString known = record->netWifiMac();
    if (known.isEmpty() && (record->netLinkAddress().isEmpty() || address != record->netLinkAddress())) {
        qInfo() << "bindVerifiedNetCamera: linked from" << address << "not where it was saved"
                << record->netLinkAddress() << "- not bound, deviceKey:" << record->deviceKey();
        return;
    }
    const QString mac = netLink_->linkMac(index);
    if (mac.isEmpty()) {
        qInfo() << "bindVerifiedNetCamera: no MAC for the camera's address, deviceKey:" << record->deviceKey();
        return;
    }
    if (!known.isEmpty() && mac.compare(known, Qt::CaseInsensitive) != 0) {
        qInfo() << "bindVerifiedNetCamera: linked to" << mac << "at" << address << "not the camera's MAC" << known
                << "- not bound, deviceKey:" << record->deviceKey();
        return;
    }
    const QString key = record->deviceKey();
    modifyByKey(key, [&](VideoDeviceInfo& d) {
        d.setNetLinkId(camera->serial);
        d.setNetLinkMac(mac);
        // Where it was first verified, for a record that never had an address.
        if (d.netLinkAddress().isEmpty())
            d.setNetLinkAddress(address);
    });
    qInfo() << "bindVerifiedNetCamera: deviceKey:" << key << "| id:" << camera->serial << "| mac:" << mac;
    netLink_->bindCamera(camera->serial, mac, record->productName());
    requestSave("bindVerifiedNetCamera", key);
}

void VideoDeviceManage::onNetDeviceStateChanged(QString deviceName, quint32 index, int from, int to)
{
    Q_UNUSED(from);
    if (to == 6)
        bindVerifiedNetCamera(index);
    if (!foundNetAdds_.contains(index))
        return;
    if (to == 6) {
        foundNetAdds_.remove(index);
        bool adopted = false;
        for (const auto& c : getFoundNetDevices())
            if (c.index == index) {
                adoptFoundNetDevice(c, *wirelessTypeOfModel(c.deviceModel));
                adopted = true;
            }
        emit sigFoundNetDevicesChanged();
        if (!adopted)
            emit sigFoundNetDeviceAddResult(deviceName, false);
    } else if (to == 4 || to == 7 || to == 8) {
        // Connect timeout, verification refused or timed out.
        qInfo() << "addFoundNetDevice: link failed, deviceName:" << deviceName << "| state:" << to;
        foundNetAdds_.remove(index);
        emit sigFoundNetDevicesChanged();
        emit sigFoundNetDeviceAddResult(deviceName, false);
    }
}

std::optional<VideoDeviceInfo> VideoDeviceManage::netDeviceRecordAfterChange(const QString& deviceId,
                                                                             const char* notFound, const char* found)
{
    emit sigFoundNetDevicesChanged();
    auto record = findVideoDeviceByProductName(deviceId);
    if (record)
        qInfo() << found;
    else
        qDebug() << notFound;
    return record;
}

void VideoDeviceManage::onNetDeviceAdded(QString deviceModel, QString deviceId, quint32 index)
{
    // A camera no record holds is logged by the link alone: a network can announce any number.
    const bool held = findVideoDeviceByProductName(deviceId).has_value();
    (held ? qInfo() : qDebug()) << "onNetDeviceAdded.deviceModel && index:" << deviceModel
                                << "| deviceName :" << deviceId << "| index :" << index;
    addOrUpdateNetDevice(deviceId, index);
    const auto record = netDeviceRecordAfterChange(deviceId, "onNetDeviceAdded.not find videoDevice",
                                                   "onNetDeviceAdded. find videoDevice");
    if (!record)
        return;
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
    const bool held = findVideoDeviceByProductName(deviceId).has_value();
    (held ? qInfo() : qDebug()) << "onNetDeviceRemoved.deviceName:" << deviceId << "| index:" << index;
    // The camera's index dies with it (a camera found again gets a new one).
    removeNetDevice(deviceId, index);
    if (foundNetAdds_.remove(index))
        emit sigFoundNetDeviceAddResult(deviceId, false);
    const auto record = netDeviceRecordAfterChange(
        deviceId, "onNetDeviceRemoved.not find videoDevice:", "onNetDeviceRemoved.find videoDevice:");
    if (!record)
        return;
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
