#include "VideoDeviceManage.h"

#include <QDebug>

namespace {

QList<QString> ctrlKeys(const std::optional<DeviceCtrlConfig>& config)
{
    return config ? config->toJson().keys() : QList<QString>{};
}

// An edit for modifyByKey: sets the record's field through set when get reads another
// value, and then marks changed.
template <typename T, typename Get, typename Set> auto changeTo(const T& value, Get get, Set set, bool& changed)
{
    return [&value, get, set, &changed](VideoDeviceInfo& d) {
        if ((d.*get)() != value) {
            (d.*set)(value);
            changed = true;
        }
    };
}

}  // namespace

void VideoDeviceManage::updateDeviceIsSavedByDeviceKey(const QString& deviceKey, bool isSaved)
{
    bool changed = false;
    modifyByKey(deviceKey, changeTo(isSaved, &VideoDeviceInfo::isSaved, &VideoDeviceInfo::setIsSaved, changed));
    if (!changed)
        return;
    qInfo() << "EMIT sigDeviceIsSavedChanged,deviceKey && newIsSaved:" << deviceKey << "| newIsSaved:" << isSaved;
    emit sigDeviceIsSavedChanged(deviceKey, isSaved);
}

void VideoDeviceManage::updateDeviceIsSavedByProductName(const QString& productName, bool isSaved)
{
    QString key;
    {
        std::lock_guard lock(registryMutex_);
        for (auto& d : devices_) {
            if (d.productName() == productName) {
                if (d.isSaved() != isSaved) {
                    d.setIsSaved(isSaved);
                    key = d.deviceKey();
                }
                break;
            }
        }
    }
    if (key.isNull())
        return;
    qInfo() << "EMIT sigDeviceIsSavedChanged,deviceKey :" << key << "| newIsSaved:" << isSaved;
    emit sigDeviceIsSavedChanged(key, isSaved);
}

#define VN_CHANGED_UPDATE(Op, Type, getter, setter, Sig, LogText, Label)                                      \
    void VideoDeviceManage::Op(const QString& deviceKey, Type value)                                          \
    {                                                                                                         \
        bool changed = false;                                                                                 \
        modifyByKey(deviceKey, changeTo(value, &VideoDeviceInfo::getter, &VideoDeviceInfo::setter, changed)); \
        if (!changed)                                                                                         \
            return;                                                                                           \
        qInfo() << LogText << deviceKey << Label << value;                                                    \
        emit Sig(deviceKey, value);                                                                           \
    }

VN_CHANGED_UPDATE(updateDeviceIsSameNetAsComputer, bool, isSameNetAsComputer, setIsSameNetAsComputer,
                  sigDeviceIsSameNetAsComputerChanged,
                  "EMIT sigDeviceIsSameNetAsComputerChanged,deviceKey:", "| newIsSame:")
VN_CHANGED_UPDATE(updateDeviceIsUsed, bool, isUsed, setIsUsed, sigDeviceIsUsedChanged,
                  "EMIT sigDeviceIsUsedChanged,deviceKey :", "| isUsed:")
VN_CHANGED_UPDATE(updateDeviceMacAddress, const QString&, macAddress, setMacAddress, sigDeviceMacAddressChanged,
                  "EMIT sigDeviceMacAddressChanged,deviceKey:", "| address:")
VN_CHANGED_UPDATE(updateDeviceIsNeedUpdateFirmware, bool, isNeedUpdateFireware, setIsNeedUpdateFireware,
                  sigIsNeedUpdateFirewareChanged, "EMIT sigIsNeedUpdateFirewareChanged,deviceKey:", "| isNeedUpdate:")
#undef VN_CHANGED_UPDATE

// Members that set one flag when it differs and announce it whenever the device is there.
#define VN_FOUND_UPDATE(Op, getter, setter, Sig, LogText)                   \
    void VideoDeviceManage::Op(const QString& deviceKey, bool isUsed)       \
    {                                                                       \
        const bool found = modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { \
            if (d.getter() != isUsed)                                       \
                d.setter(isUsed);                                           \
        });                                                                 \
        if (!found) {                                                       \
            qWarning() << "Can not find deviceKey = " << deviceKey;         \
            return;                                                         \
        }                                                                   \
        qInfo() << LogText << deviceKey << "| isUsed:" << isUsed;           \
        emit Sig(deviceKey, isUsed);                                        \
    }

VN_FOUND_UPDATE(updateDeviceIsUvcUsed, isUvcUsed, setIsUvcUsed, sigDeviceIsUvcUsedChanged,
                "EMIT sigDeviceIsUvcUsedChanged,deviceKey :")
VN_FOUND_UPDATE(updateDeviceIsRistUsed, isRistUsed, setIsRistUsed, sigDeviceIsRistUsedChanged,
                "EMIT sigDeviceIsRistUsedChanged,deviceKey:")
#undef VN_FOUND_UPDATE

void VideoDeviceManage::updateDeviceConnWifiInfo(const QString& deviceKey,
                                                 const std::optional<WirelessNetworkInfo>& wifiInfo)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setConnWifiInfo(wifiInfo); });
    emit sigConnWifiChanged(deviceKey, wifiInfo);
}

void VideoDeviceManage::updateDevicePullParam(const QString& deviceKey, const QList<PushPullParam>& list)
{
    bool changed = false;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { changed = d.setPushPullParam(list); });
    if (changed)
        emit sigDevicePullParamChanged(deviceKey, list);
}

void VideoDeviceManage::updateDeviceFirewareConfig(const QString& deviceKey,
                                                   const std::optional<FirmwareConfig>& config)
{
    QString oldVer, oldNewest, oldMajor;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (const auto& fw = d.firmwareConfig()) {
            oldVer = fw->firmwareVersion();
            oldNewest = fw->firmwareVer(FirmwareModule(8));
            oldMajor = fw->majorVer();
        }
        d.setFirmwareConfig(config);
    });
    emit sigFirewareConfigChanged(deviceKey, config);
    const QString newVer = config ? config->firmwareVersion() : QString();
    const QString newNewest = config ? config->firmwareVer(FirmwareModule(8)) : QString();
    const QString newMajor = config ? config->majorVer() : QString();
    if (newVer != oldVer)
        emit sigFirewareVersionChanged(deviceKey, newVer);
    if (newNewest != oldNewest)
        emit sigNewestFirewareVerChanged(deviceKey, newNewest);
    if (newMajor != oldMajor)
        emit sigMajorVerChanged(deviceKey, newMajor);
}

void VideoDeviceManage::updateDeviceSn(const QString& deviceKey, const QString& sn, const SnType& type)
{
    QString announced = sn;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (type == SnType::Package) {
            d.setPackageSn(sn);
            announced = d.packageSn();
        } else if (type == SnType::Device) {
            d.setDeviceSn(sn);
        }
    });
    emit sigDeviceSnChanged(deviceKey, announced, type);
}

void VideoDeviceManage::updateDeviceMicInfo(const QString& deviceKey, const std::optional<DeviceMicInfo>& info)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setDeviceMicInfo(info); });
    emit sigDeviceMicInfoChanged(deviceKey, info);
}

void VideoDeviceManage::updateSupportWbFineTune(const QString& deviceKey, bool support)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setSupportWbFineTune(support); });
    emit sigSupportWbFineTuneChanged(deviceKey, support);
}

void VideoDeviceManage::updateDeviceCtrlConfig(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config)
{
    qInfo() << "[VideoDeviceManage][ConfigUpdate] deviceKey=" << deviceKey << "hasConfig=" << config.has_value()
            << "fields=" << ctrlKeys(config);
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setDeviceCtrlConfig(config); });
    emit sigDeviceCtrlConfigChanged(deviceKey, config);
}

void VideoDeviceManage::updateCustomDeviceName(const QString& deviceKey, const QString& name)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setCustomDeviceName(name); });
    emit sigCustomDeviceNameChanged(deviceKey, name);
}

void VideoDeviceManage::updateDevicePresetPosList(const QString& deviceKey, const QList<PresetPosConfig>& list)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setPresetPosList(list); });
    emit sigDevicePresetPosListChanged(deviceKey, list);
}

void VideoDeviceManage::updateDeviceBatteryLevel(const QString& deviceKey, quint8 val)
{
    if (modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setBatteryLevel(val); }))
        emit sigDeviceBatteryLevelChanged(deviceKey, val);
}

void VideoDeviceManage::updateDeviceIsCharging(const QString& deviceKey, bool isCharging)
{
    if (modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setIsCharging(isCharging); }))
        emit sigDeviceIsChargingChanged(deviceKey, isCharging);
}

void VideoDeviceManage::updateDeviceIsUsbInserted(const QString& deviceKey, bool isInserted)
{
    if (!modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setIsUsbInserted(isInserted); }))
        return;
    qInfo() << "EMIT sigDeviceIsUsbInsertedChanged,deviceKey:" << deviceKey << "| newIsUsbInserted:" << isInserted;
    emit sigDeviceIsUsbInsertedChanged(deviceKey, isInserted);
}

void VideoDeviceManage::updateDeviceConnectedType(const QString& deviceKey, const ConnectedType& type, quint32 index,
                                                  bool)
{
    bool changed = false, indexSet = false, inserted = false;
    ConnectedSta sta = CONNECTED_STA_INITIAL;
    QString productName;
    quint32 deviceIndex = 0;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (d.connectedType() == type)
            return;
        changed = true;
        d.setConnectedType(type);
        productName = d.productName();
        inserted = d.isUsbInserted();
        sta = d.connectedSta();
        if (index != 0) {
            d.setDeviceIndex(index);
            indexSet = true;
        }
        deviceIndex = d.deviceIndex();
    });
    if (!changed)
        return;
    qInfo() << "EMIT sigDeviceConnectedTypeChanged,deviceKey:" << deviceKey << "| connectedType:" << int(type)
            << "| deviceConnectedSta:" << int(sta) << "| deviceIndex:" << deviceIndex;
    emit sigDeviceConnectedTypeChanged(deviceKey, type, sta, deviceIndex);
    if (type == 0) {
        updateDeviceConnectedSta(deviceKey, CONNECTED_STA_INITIAL);
    } else if (type == USB_CONNECTED) {
        const bool connected = sta == CONNECTED_STA_CONNECTED;
        if (connected != inserted)
            updateDeviceConnectedSta(deviceKey, inserted ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL);
    } else if (type == WIFI_CONNECTED) {
        if (netConfig_)
            netConfig_->updateConnStaByProductName(productName);
        else
            qDebug() << "network config not installed, skip updateConnStaByProductName" << productName;
    }
    if (indexSet) {
        qInfo() << "EMIT sigDeviceIndexUpdated,deviceKey:" << deviceKey << "| deviceIndex:" << index;
        emit sigDeviceIndexUpdated(deviceKey, index);
    }
}

void VideoDeviceManage::updateDeviceConnectedSta(const QString& deviceKey, const ConnectedSta& sta)
{
    bool changed = false, ctrlChanged = false;
    ConnectedType type = ConnectedType(0);
    quint32 index = 0;
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
        if (d.connectedSta() == sta)
            return;
        changed = true;
        d.setConnectedSta(sta);
        auto cfg = d.deviceCtrlConfig();
        if (sta != CONNECTED_STA_CONNECTED && cfg && (cfg->isGimbalLimitReached || cfg->isGimbalProtect)) {
            cfg->isGimbalLimitReached = false;
            cfg->isGimbalProtect = false;
            d.setDeviceCtrlConfig(cfg);
            ctrlChanged = true;
        }
        type = d.connectedType();
        index = d.deviceIndex();
    });
    if (!changed)
        return;
    if (ctrlChanged) {
        if (auto d = findVideoDeviceByKey(deviceKey))
            emit sigDeviceCtrlConfigChanged(deviceKey, d->deviceCtrlConfig());
    }
    qInfo() << "EMIT sigDeviceConnectedStaChanged,deviceKey:" << deviceKey << "| connectedSta:" << int(sta)
            << "| connectedType:" << int(type) << "| deviceIndex:" << index;
    emit sigDeviceConnectedStaChanged(deviceKey, sta, type, index);
}

void VideoDeviceManage::updateDeviceConnectedStaByProductName(const QString& productName, const ConnectedSta& sta)
{
    QString key;
    ConnectedType type = ConnectedType(0);
    quint32 index = 0;
    {
        std::lock_guard lock(registryMutex_);
        for (auto& d : devices_) {
            if (d.productName() == productName) {
                d.setConnectedSta(sta);
                key = d.deviceKey();
                type = d.connectedType();
                index = d.deviceIndex();
                break;
            }
        }
    }
    if (key.isNull())
        return;
    qInfo() << "EMIT sigDeviceConnectedStaChanged,deviceKey:" << key << "| connectedSta:" << int(sta)
            << "| connectedType:" << int(type) << "| deviceIndex:" << index;
    emit sigDeviceConnectedStaChanged(key, sta, type, index);
}

void VideoDeviceManage::updateDeviceIndexByKey(const QString& deviceKey, quint32 index)
{
    bool changed = false;
    modifyByKey(deviceKey, changeTo(index, &VideoDeviceInfo::deviceIndex, &VideoDeviceInfo::setDeviceIndex, changed));
    if (changed)
        emit sigDeviceIndexUpdated(deviceKey, index);
}

void VideoDeviceManage::updateDeviceIndexByProductName(const QString& productName, quint32 index)
{
    QString key;
    {
        std::lock_guard lock(registryMutex_);
        for (auto& d : devices_) {
            if (d.productName() == productName && d.deviceIndex() != index) {
                d.setDeviceIndex(index);
                key = d.deviceKey();
                break;
            }
        }
    }
    if (!key.isNull())
        emit sigDeviceIndexUpdated(key, index);
}

void VideoDeviceManage::updateDeviceUvcParams(const QString& deviceKey,
                                              const QHash<FilterParamKey, FilterParam>& params)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setUvcParams(params); });
}

void VideoDeviceManage::updateDeviceCurrentFilter(const QString& deviceKey, const FilterKey& filterKey)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setCurrentFilter(filterKey); });
    if (uvcFilter_)
        uvcFilter_->announceCurrentFilterChanged(deviceKey, filterKey);
    else
        qDebug() << "uvc filter not installed, skip sigCurrentFilterChanged" << deviceKey;
}

void VideoDeviceManage::updateDeviceFilter(const QString& deviceKey, const QList<Filter>& filters)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setFilters(filters); });
}

void VideoDeviceManage::updateDeviceGradingFilter(const QString& deviceKey, ColorGrading::Filter filter)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setGradingFilter(filter); });
    saveWiressDeviceListToJson(savedListPath_);
}

void VideoDeviceManage::setReleaseNotesI18n(const QString& deviceKey, const QMap<QString, QString>& notes)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setReleaseNotesI18n(notes); });
}

void VideoDeviceManage::updateDeviceSdCardInfo(const QString& deviceKey, const std::optional<SDCardInfo>& info)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setSdCardInfo(info); });
    emit sigSdCardInfoChanged(deviceKey, info);
}

void VideoDeviceManage::updateDeviceSdCardRecordInfo(const QString& deviceKey,
                                                     const std::optional<SDCardRecordInfo>& info)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setSdCardRecordInfo(info); });
    emit sigSdCardRecordInfoChanged(deviceKey, info);
}

void VideoDeviceManage::updateSupportRename(const QString& deviceKey, bool support)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setSupportRename(support); });
    emit sigSupportRenameChanged(deviceKey, support);
}

void VideoDeviceManage::updateDevicePowerOnPosScreenshotPath(const QString& deviceKey, const QString& path)
{
    modifyByKey(deviceKey, [&](VideoDeviceInfo& d) { d.setPowerOnPosScreenshotPath(path); });
    requestSave("updateDevicePowerOnPosScreenshotPath", deviceKey);
}

ColorGrading::Filter VideoDeviceManage::controlledGradingFilter() const
{
    const QString key = controlledDeviceKey();
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (d.deviceKey() == key)
            return d.gradingFilter();
    return ColorGrading::Filter::Origin;
}
