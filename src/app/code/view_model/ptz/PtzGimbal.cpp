/*
 * Builds the gimbal option lists from the controlled device's stored settings and turns the user's
 * choices into commands or record changes. Mode, speed, roll, rotation and video direction go out
 * through the peers, while placement and reversed PTZ are written to the device's record in the
 * registry. Leaving the protection is the one operation with state of its own: exitGimbalProtect
 * starts it, and a protection report, a disconnection or the timer ends it through
 * finishGimbalProtectExit.
 */
#include "PtzGimbal.h"

#include "DeviceControlManage.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <optional>

namespace {

struct GimbalRow {
    const char* key;
    int mode;
};
constexpr GimbalRow kGimbalModes[] = {
    {"StabilizationDefault", 2}, {"StabilizationHorizontal", 3}, {"StabilizationViza", 4}, {"StabilizationFree", 1}};
struct SpeedRow {
    const char* name;
    const char* key;
    int value;
};
constexpr SpeedRow kFollowSpeeds[] = {{"high", "High", 3}, {"middle", "Middle", 2}, {"low", "Low", 1}};

}  // namespace

PtzGimbal::PtzGimbal(const PtzDeviceContext& context) : PtzFeature(context), gimbalExitTimer_(context.clock())
{
    // One timeout for each start. The token comparison below ignores a timeout that belongs to an
    // exit already finished, because finishing advances gimbalExitToken_ past the timer's copy.
    gimbalExitTimer_.setSingleShot(true);
    QObject::connect(&gimbalExitTimer_, &vn::ClockTimer::timeout, &gimbalExitTimer_, [this] {
        if (gimbalExitTimerToken_ == gimbalExitToken_)
            finishGimbalProtectExit();
    });
}

void PtzGimbal::emitGimbalSignals()
{
    // Told without comparing old and new values: the getters work their results out from the
    // device on each call, so there is no stored copy to compare.
    context_.tell(&PtzDeviceOptVM::stabilizePitchOnlyChanged);
    context_.tell(&PtzDeviceOptVM::gimbalModeOptionsChanged);
    context_.tell(&PtzDeviceOptVM::gimbalFollowSpeedOptionsChanged);
}

// A field of the controlled device's record as a number; none without a record or value.
template <typename Field> std::optional<int> PtzGimbal::storedValue(Field field) const
{
    const auto device = context_.controlledDeviceInfo();
    const std::optional<DeviceCtrlConfig> config = device ? device->deviceCtrlConfig() : std::nullopt;
    if (!config || !((*config).*field))
        return std::nullopt;
    // The double dereference goes through two optionals, the record and then the field in it, both
    // tested above.
    return int(*((*config).*field));
}

QVariantList PtzGimbal::gimbalModeOptions() const
{
    // An empty optional equals no number, so without a stored mode no row is selected. With a
    // stored 3, only StabilizationHorizontal is.
    const std::optional<int> stored = storedValue(&DeviceCtrlConfig::gimbalMode);
    QVariantList rows;
    for (const GimbalRow& r : kGimbalModes)
        rows.append(QVariantMap{{"key", QString::fromLatin1(r.key)}, {"mode", r.mode}, {"selected", stored == r.mode}});
    return rows;
}

QVariantList PtzGimbal::gimbalFollowSpeedOptions() const
{
    const std::optional<int> stored = storedValue(&DeviceCtrlConfig::gimbalFollowSpeed);
    QVariantList rows;
    for (const SpeedRow& r : kFollowSpeeds)
        rows.append(QVariantMap{{"name", QString::fromLatin1(r.name)},
                                {"key", QString::fromLatin1(r.key)},
                                {"value", r.value},
                                {"selected", stored == r.value}});
    return rows;
}

bool PtzGimbal::stabilizePitchOnly() const
{
    const auto device = context_.controlledDeviceInfo();
    return device && DeviceControlManage::isSideMountStabilizePitchOnly(*device);
}

// Setting the value it already has emits nothing, so starting a second exit while one is pending
// does not signal again.
VN_PTZ_SETTER(PtzGimbal, setGimbalProtectExiting, bool, gimbalProtectExiting_, gimbalProtectExitingChanged)

void PtzGimbal::changeGimbalMode(QString deviceKey, int mode)
{
    // The range matches the modes in kGimbalModes, 1 to 4. It is tested before the cast to quint8,
    // which would turn 257 into a valid-looking 1.
    if (mode < 1 || mode > 4) {
        qWarning() << "[PtzDeviceOptVM] changeGimbalMode: invalid mode" << mode;
        return;
    }
    context_.peers()->sendSetGimbalMode(deviceKey, GimbalMode(quint8(mode)));
}

void PtzGimbal::changeGimbalFollowSpeed(QString deviceKey, int level)
{
    if (level < 1 || level > 3) {
        qWarning() << "[PtzDeviceOptVM] changeGimbalFollowSpeed: invalid level" << level;
        return;
    }
    context_.peers()->sendSetGimbalFollowSpeed(deviceKey, GimbalFollowSpeed(quint8(level)));
}

void PtzGimbal::changeRollAxis(QString deviceKey, int angle)
{
    const auto device = context_.deviceOrControlled(deviceKey);
    // Only a device that was found and stabilises pitch alone is blocked. When none is found, the
    // command still goes out under the given key.
    if (device && DeviceControlManage::isSideMountStabilizePitchOnly(*device)) {
        qInfo().noquote() << "[PtzDeviceOptVM][Posture] blocked roll axis. deviceKey:" << device->deviceKey()
                          << "| angle:" << angle;
        return;
    }
    context_.peers()->sendSetMotorPos(deviceKey, MotorType::Roll, float(angle));
}

void PtzGimbal::exitGimbalProtect(QString deviceKey)
{
    if (deviceKey.isEmpty())
        return;
    // Key, token, flag and timer are set before the command is sent, so a report that comes back
    // at once already finds the exit pending and can end it.
    gimbalExitDeviceKey_ = deviceKey;
    gimbalExitTimerToken_ = ++gimbalExitToken_;
    setGimbalProtectExiting(true);
    gimbalExitTimer_.start(int(kGimbalProtectExitMs));
    context_.peers()->sendSetMotorEnable(deviceKey, true, 0);
}

void PtzGimbal::finishGimbalProtectExit()
{
    // Advancing the token first makes a timeout that is still under way harmless, as its copy no
    // longer matches.
    ++gimbalExitToken_;
    gimbalExitTimer_.stop();
    gimbalExitDeviceKey_.clear();
    setGimbalProtectExiting(false);
}

void PtzGimbal::onGimbalProtectChanged(const QString& deviceKey, bool isProtect)
{
    // The end of protection counts only for the device whose exit is pending; reports of other
    // devices leave the timer running.
    if (!isProtect && gimbalProtectExiting_ && deviceKey == gimbalExitDeviceKey_)
        finishGimbalProtectExit();
}

void PtzGimbal::onDeviceDisconnected(const QString& deviceKey)
{
    // An empty stored key means that no exit is pending, and must not match an empty deviceKey.
    if (!gimbalExitDeviceKey_.isEmpty() && deviceKey == gimbalExitDeviceKey_)
        finishGimbalProtectExit();
}

void PtzGimbal::changeDevicePlacementOrientation(QString deviceKey, int orientation)
{
    // The unsigned cast lets one comparison reject negative values too: -1 becomes a very large
    // number, so only 0 to 3 pass.
    if (static_cast<unsigned>(orientation) > 3) {
        qWarning() << "[PtzDeviceOptVM] changeDevicePlacementOrientation: invalid orientation" << orientation;
        return;
    }
    const auto device = context_.deviceOrControlled(deviceKey);
    if (!device)
        return;
    // Works on a copy of the whole record, so the other settings survive the update. A device
    // without a record starts from a default one.
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig{});
    config.devicePlacementOrientation = quint8(orientation);
    context_.registry()->updateDeviceCtrlConfig(device->deviceKey(), config);
}

void PtzGimbal::changeReversePTZ(QString deviceKey, bool isReverse)
{
    const auto device = context_.deviceOrControlled(deviceKey);
    if (!device)
        return;
    // Copy, change one field and write back, as for the orientation; no command is sent to the
    // device from here.
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig{});
    config.isReversePTZ = isReverse;
    context_.registry()->updateDeviceCtrlConfig(device->deviceKey(), config);
}

void PtzGimbal::changeIsAutoRotateWhenUpDown(QString deviceKey, bool isAuto)
{
    context_.peers()->sendSetReverseSta(deviceKey, ReverseType::ReversePtz, isAuto ? 1 : 0);
}

void PtzGimbal::changeUvcVideoDirection(QString deviceKey, int dir)
{
    // An empty key stands for the controlled device, and nothing is sent when there is none
    // either.
    const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeUvcVideoDirection: no controlled device";
        return;
    }
    context_.peers()->sendSetUvcVideoDir(key, quint8(dir));
}

void PtzGimbal::changeUnionRemote(QString deviceKey)
{
    context_.peers()->unionRemoteDevice(deviceKey);
}
