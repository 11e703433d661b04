/*
 * Writes values that cameras report into the device registry, tidying the raw ones on the way.
 * Microphone updates edit the stored record in place through editMicInfo, while power and identity
 * updates look the device up and then write a single field or record. The gain updater uses the
 * limits that the range updater stores, so a volume can be derived from a gain only once a range
 * has been set.
 */
#include "DeviceControlManage.h"
#include "FirmwareConfig.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// Microphone, power and identity updaters. Except for the custom name and the
// power-on mode, a key the registry does not hold ends the call without effect.

#define VN_MIC_UPDATER(Member, Param, setter, value)                            \
    void DeviceControlManage::Member(const QString& deviceKey, Param)           \
    {                                                                           \
        editMicInfo(deviceKey, [&](DeviceMicInfo& mic) { mic.setter(value); }); \
    }

// The last argument is pasted into the generated body, so it has to match the parameter name given
// in the second one.
VN_MIC_UPDATER(setDeviceMicTypeConfig, const DeviceMicType& type, setDeviceMicType, type)
VN_MIC_UPDATER(setDeviceMicIsAutoGainConfig, bool isAutoGain, setIsAutoGain, isAutoGain)
VN_MIC_UPDATER(setDeviceMicIsMuteConfig, bool isMute, setIsMute, isMute)
#undef VN_MIC_UPDATER

void DeviceControlManage::setDeviceMicGainConfig(const QString& deviceKey, float gain, float volume)
{
    editMicInfo(deviceKey, [&](DeviceMicInfo& mic) {
        const float min = mic.deviceMicGainMin();
        const float max = mic.deviceMicGainMax();
        // Undoes a negative gain that arrived as an unsigned byte: with a maximum of 30, a
        // reported 250 becomes -6. A value above 127 that the microphone's own maximum allows is
        // left as it is.
        const float folded = gain > 127.0f && gain > max ? gain - 256.0f : gain;
        // Rounds to one decimal place: 12.34 becomes 12.3.
        const float realGain = std::round(folded * 10.0f) / 10.0f;
        qInfo() << "gain:" << gain << "| realGain:" << realGain;
        mic.setDeviceMicGain(realGain);
        float newVolume = volume;
        // A volume of 0 is taken as not supplied and worked out from the gain's place in its
        // range: -10 to 30 with a gain of 10 gives 0.5. The range test prevents a division by zero
        // before any limits are known.
        if (volume == 0.0f && max - min > 0.0f)
            newVolume = std::clamp((std::clamp(realGain, min, max) - min) / (max - min), 0.0f, 1.0f);
        qInfo() << "setDeviceMicGainConfig, volume:" << volume << "| newVolume:" << newVolume;
        mic.setDeviceVolume(newVolume);
    });
}

void DeviceControlManage::setDeviceMicGainRangeConfig(const QString& deviceKey, float gainMin, float gainMax)
{
    // Stores the limits alone; a gain or volume already in the record is not worked out again.
    editMicInfo(deviceKey, [&](DeviceMicInfo& mic) {
        qInfo() << "setDeviceMicGainRangeConfig, gainMin:" << gainMin << "| gainMax:" << gainMax;
        mic.setDeviceMicGainMin(gainMin);
        mic.setDeviceMicGainMax(gainMax);
    });
}

// Rounds the level up to the next ten: 41 becomes 50, 40 stays 40, 0 stays 0, and anything from 91
// up becomes 100.
void DeviceControlManage::setBatteryLevelConfig(QString deviceKey, unsigned int level)
{
    auto device = findDevice(deviceKey);
    if (!device)
        return;
    // Compared before adding, so that a level near the top of the range cannot wrap.
    const unsigned int rounded = level >= 91 ? 100 : (level + 9) / 10 * 10;
    registry()->updateDeviceBatteryLevel(device->deviceKey(), quint8(rounded));
}

void DeviceControlManage::setChargeStatusConfig(QString deviceKey, bool isCharging)
{
    if (auto device = findDevice(deviceKey))
        registry()->updateDeviceIsCharging(device->deviceKey(), isCharging);
}

void DeviceControlManage::setUsbInsertStatusConfig(QString deviceKey, bool isUsbInserted)
{
    if (auto device = findDevice(deviceKey))
        registry()->updateDeviceIsUsbInserted(device->deviceKey(), isUsbInserted);
}

void DeviceControlManage::setSnConfig(const QString& deviceKey, const QString& sn, const SnType& type)
{
    auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (type == SnType::Package) {
        registry()->updateDeviceSn(device->deviceKey(), sn, type);
    } else if (type == SnType::Device) {
        QString cleaned = sn;
        // Removes NUL characters at any position, not just at the end. A serial made up of nothing
        // else is then empty and gets the twelve-zero placeholder.
        cleaned.remove(QChar(0));
        if (cleaned.isEmpty())
            cleaned = QStringLiteral("000000000000");
        registry()->updateDeviceSn(device->deviceKey(), cleaned, type);
    }
}

void DeviceControlManage::setDeviceMajorVerConfig(const QString& deviceKey, const QString& majorVer)
{
    auto device = findDevice(deviceKey);
    if (!device)
        return;
    // Starts from the stored record, or a default one, so the other firmware fields survive the
    // write.
    FirmwareConfig firmware = device->firmwareConfig().value_or(FirmwareConfig());
    firmware.setMajorVer(majorVer);
    registry()->updateDeviceFirewareConfig(device->deviceKey(), firmware);
}

void DeviceControlManage::setCustomDeviceNameConfig(const QString& deviceKey, const QString& name)
{
    registry()->updateCustomDeviceName(deviceKey, name);
}

void DeviceControlManage::handleDeviceAliasReceived(const QString& deviceKey, const QString& alias)
{
    // An alias coming from the camera is taken as the sign that it can be renamed, so the flag is
    // set along with the name.
    registry()->updateSupportRename(deviceKey, true);
    registry()->updateCustomDeviceName(deviceKey, alias);
}

void DeviceControlManage::setPowerOnDefaultPosModeConfig(const QString& deviceKey, DefaultPosMode mode)
{
    // Announces the mode without storing it; listeners are the ones to keep it.
    emit sigPowerOnDefaultPosModeChanged(deviceKey, mode);
}
