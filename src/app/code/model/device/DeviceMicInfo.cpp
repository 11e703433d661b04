/*
 * Implements the microphone state's copying, setters and JSON output. Copying runs through the
 * same setters as outside changes, so both follow one path for change signals.
 */
#include "DeviceMicInfo.h"

#include "ChangedSetter.h"

// Supplies the class name once for the setters generated below and is undefined again after them.
#define VN_SETTER(Name, field, Type) VN_CHANGED_SETTER(DeviceMicInfo, Name, field, Type)

DeviceMicInfo::DeviceMicInfo(QObject* parent) : QObject(parent) {}

// A QObject cannot be copied, so the base starts fresh without a parent and only the fields are
// taken over. Nothing can be connected to the new object yet, so signals emitted here reach no
// one.
DeviceMicInfo::DeviceMicInfo(const DeviceMicInfo& other) : QObject(nullptr) { *this = other; }

DeviceMicInfo& DeviceMicInfo::operator=(const DeviceMicInfo& other)
{
    if (this == &other) {
        return *this;
    }
    // Fields change one after another, so a slot run directly by an early signal still sees old
    // values in the later fields.
    setDeviceMicType(other.deviceMicType_);
    setDeviceMicGain(other.deviceMicGain_);
    setDeviceMicGainMin(other.deviceMicGainMin_);
    setDeviceMicGainMax(other.deviceMicGainMax_);
    setDeviceVolume(other.deviceVolume_);
    setIsAutoGain(other.isAutoGain_);
    setIsMute(other.isMute_);
    return *this;
}

VN_SETTER(DeviceMicType, deviceMicType, const std::optional<DeviceMicType>&)
VN_SETTER(DeviceMicGain, deviceMicGain, float)
VN_SETTER(DeviceMicGainMin, deviceMicGainMin, float)
VN_SETTER(DeviceMicGainMax, deviceMicGainMax, float)
VN_SETTER(DeviceVolume, deviceVolume, float)
VN_SETTER(IsAutoGain, isAutoGain, bool)
VN_SETTER(IsMute, isMute, bool)

#undef VN_SETTER

QJsonObject DeviceMicInfo::toJson() const
{
    QJsonObject o;
    // An unknown source leaves its key out.
    if (deviceMicType_) {
        o.insert(QStringLiteral("deviceMicType"), int(*deviceMicType_));
    }
    o.insert(QStringLiteral("deviceMicGain"), double(deviceMicGain_));
    o.insert(QStringLiteral("deviceMicGainMin"), double(deviceMicGainMin_));
    o.insert(QStringLiteral("deviceMicGainMax"), double(deviceMicGainMax_));
    o.insert(QStringLiteral("deviceVolume"), double(deviceVolume_));
    o.insert(QStringLiteral("isAutoGain"), isAutoGain_);
    o.insert(QStringLiteral("isMute"), isMute_);
    return o;
}

// Never read back from JSON.
bool DeviceMicInfo::fromJson(const QJsonObject&) { return true; }
