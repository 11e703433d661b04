/*
 * Converts a camera's control state to JSON and takes a small part of it back. Writing goes
 * through putOpt for the optional fields, so a value that was never learned leaves no key, while
 * plain fields are written on every call. Reading is much narrower than writing: it clears several
 * optional fields and the standby flag, then takes over two settings and leaves the other fields
 * as they were. Gesture availability is updated separately, by gesture type.
 */
#include "DeviceCtrlConfig.h"

#include "JsonRead.h"

namespace {

// Writes the key only when the optional holds a value, so a reader can tell an unknown setting
// from one that is zero or false.
template <typename T>
void putOpt(QJsonObject& o, const char* key, const std::optional<T>& v)
{
    if (v) {
        // Without this branch a bool would go through the integer cast and appear as 1 or 0
        // instead of true or false.
        if constexpr (std::is_same_v<T, bool>) {
            o.insert(QLatin1String(key), *v);
        } else {
            // Scoped enums do not convert to a JSON value by themselves, so they are stored by
            // number: HdmiVideoDir::Rotate90 becomes 2.
            o.insert(QLatin1String(key), static_cast<qint64>(*v));
        }
    }
}

}  // namespace

QJsonObject DeviceCtrlConfig::toJson() const
{
    QJsonObject o;
    putOpt(o, "deviceMode", deviceMode);
    putOpt(o, "meterMode", meterMode);
    putOpt(o, "focusMode", focusMode);
    putOpt(o, "privacyTime", privacyTime);
    o.insert(QStringLiteral("isOpenPalmGesture"), isOpenPalmGesture);
    o.insert(QStringLiteral("isOpenYesGesture"), isOpenYesGesture);
    putOpt(o, "palmGestureAvailable", palmGestureAvailable);
    putOpt(o, "yesGestureAvailable", yesGestureAvailable);
    o.insert(QStringLiteral("isAutoRotateWhenUpDown"), isAutoRotateWhenUpDown);
    o.insert(QStringLiteral("isReversePTZ"), isReversePTZ);
    o.insert(QStringLiteral("devicePlacementOrientation"), int(devicePlacementOrientation));
    o.insert(QStringLiteral("isHorizontalFlip"), isHorizontalFlip);
    o.insert(QStringLiteral("isVerticalFlip"), isVerticalFlip);
    putOpt(o, "musicMode", musicMode);
    putOpt(o, "denoiseMode", denoiseMode);
    o.insert(QStringLiteral("isHdrOpen"), isHdrOpen);
    o.insert(QStringLiteral("isLowLightOpen"), isLowLightOpen);
    o.insert(QStringLiteral("isGimbalLimitReached"), isGimbalLimitReached);
    o.insert(QStringLiteral("isGimbalProtect"), isGimbalProtect);
    putOpt(o, "rollAxisAngle", rollAxisAngle);
    putOpt(o, "gimbalMode", gimbalMode);
    putOpt(o, "gimbalFollowSpeed", gimbalFollowSpeed);
    putOpt(o, "devicePostureMode", devicePostureMode);
    putOpt(o, "objectTrackMode", objectTrackMode);
    putOpt(o, "objectTrackReportEnable", objectTrackReportEnable);
    o.insert(QStringLiteral("isMultiSpectralOpen"), isMultiSpectralOpen);
    putOpt(o, "wbFineTune", wbFineTune);
    o.insert(QStringLiteral("isHdmiConnected"), isHdmiConnected);
    putOpt(o, "hdmiVideoDir", hdmiVideoDir);
    putOpt(o, "uvcVideoDir", uvcVideoDir);
    o.insert(QStringLiteral("isPowerOnWhenUsbConnect"), isPowerOnWhenUsbConnect);
    putOpt(o, "autoPowerOffTime", autoPowerOffTime);
    o.insert(QStringLiteral("statusLight"), int(statusLight));
    o.insert(QStringLiteral("batteryLight"), int(batteryLight));
    putOpt(o, "singleClickOfPower", singleClickOfPower);
    // The nested objects are left out as a whole while their optional is empty.
    if (fillLightConfig) {
        o.insert(QStringLiteral("fillLightConfig"), fillLightConfig->toJson());
    }
    if (ledIndicatorConfig) {
        o.insert(QStringLiteral("ledIndicatorConfig"), ledIndicatorConfig->toJson());
    }
    o.insert(QStringLiteral("isStandby"), isStandby);
    return o;
}

bool DeviceCtrlConfig::fromJson(const QJsonObject& o)
{
    // These fields are emptied whatever the object holds, even though toJson writes all of them
    // but isPowerLineAutoMode.
    isPowerLineAutoMode.reset();
    palmGestureAvailable.reset();
    yesGestureAvailable.reset();
    devicePostureMode.reset();
    isStandby = false;

    const QJsonValue orientation = o.value(QLatin1String("devicePlacementOrientation"));
    // A missing or non-numeric orientation keeps the current value. A number outside 0 to 3 falls
    // back to 0, so 3 is kept and 4 becomes 0.
    if (orientation.isDouble()) {
        const qint32 v = vn::json::toInt32OrZero(orientation);
        devicePlacementOrientation = (v >= 0 && v <= 3) ? static_cast<quint8>(v) : 0;
    }
    vn::json::readBool(o, "isReversePTZ", isReversePTZ);
    return true;
}

// Passing an empty optional puts the availability back to unknown, which also drops its key from
// the next toJson.
void DeviceCtrlConfig::updateGestureAvailability(GestureType type, std::optional<bool> available)
{
    switch (static_cast<int>(type)) {
    case 0:
        palmGestureAvailable = available;
        yesGestureAvailable = available;
        break;
    case 2:
        palmGestureAvailable = available;
        break;
    case 3:
        yesGestureAvailable = available;
        break;
    default:
        break;
    }
}
