// Gimbal moves, focus and metering modes.

#include "Debouncer.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <cmath>

// Decides whether yaw has to stay still for a camera. Posture 4 or 5, one of three gimbal modes
// and the stabilisation capability must all hold. If the config, posture or gimbal mode is not
// known yet, the answer is false and yaw input passes.
bool DeviceControlManage::isSideMountStabilizePitchOnly(const VideoDeviceInfo& info)
{
    const auto& config = info.deviceCtrlConfig();
    if (!config || !config->devicePostureMode || !config->gimbalMode)
        return false;
    const quint8 posture = quint8(*config->devicePostureMode);
    const GimbalMode gimbal = *config->gimbalMode;
    if (posture != 4 && posture != 5)
        return false;
    if (gimbal != GimbalMode::Default && gimbal != GimbalMode::Horizontal && gimbal != GimbalMode::Omnidirectional)
        return false;
    return DeviceCapabilityConfig::Instance()->hasCapability(info.deviceType(), CAP_STABILIZATION);
}

// Held buttons act at once, so a continuous move is not delayed, while single presses pass through
// the debouncer.
void DeviceControlManage::onUpdateRelativePosForPresss(const QString& deviceKey, CloudPlatformDirect direct,
                                                       float toPos, bool isLongPress)
{
    if (isLongPress) {
        updateRelativePos(deviceKey, direct, toPos);
        return;
    }
    // The callback holds copies of the key, direction and distance, since it may run after this
    // call has returned and the deviceKey reference is gone.
    relativeMoveDebouncer_->emitSignal(
        [this, deviceKey, direct, toPos] { updateRelativePos(deviceKey, direct, toPos); });
}

// Turns a button direction into a signed distance on one axis. An unknown key is not stopped here;
// the send method that follows finds no device and does nothing.
void DeviceControlManage::updateRelativePos(const QString& deviceKey, CloudPlatformDirect direct, float toPos)
{
    qDebug().noquote() << "------------------------toPos===" << toPos;
    const auto device = findDevice(deviceKey);
    // Yaw buttons alone are blocked. Pitch and Direct_Stop must still get through, or a
    // side-mounted camera could not be tilted or halted.
    if (device && isSideMountStabilizePitchOnly(*device) && (direct == Direct_YawPlus || direct == Direct_YawMinus)) {
        qInfo().noquote() << "[DeviceControlManage][Posture] blocked yaw button. deviceKey:" << deviceKey
                          << "| direction:" << int(direct) << "| toPos:" << toPos;
        return;
    }
    // toPos is the step size and the case supplies the sign: 5 with Direct_YawMinus becomes a yaw
    // delta of -5. Stop is sent as a joystick position of zero on the three axes.
    switch (direct) {
    case Direct_PitchPlus: sendSetMotorRelativePos(deviceKey, MotorType::Pitch, toPos); break;
    case Direct_PitchMinus: sendSetMotorRelativePos(deviceKey, MotorType::Pitch, -toPos); break;
    case Direct_YawPlus: sendSetMotorRelativePos(deviceKey, MotorType::Yaw, toPos); break;
    case Direct_YawMinus: sendSetMotorRelativePos(deviceKey, MotorType::Yaw, -toPos); break;
    case Direct_Stop: sendSetJoystickPos(deviceKey, 0, 0, 0); break;
    default: break;
    }
}

void DeviceControlManage::sendSetJoystickPos(const QString& deviceKey, float yawPos, float pitchPos, float rollPos)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    float yaw = yawPos;
    // Yaw is zeroed instead of dropping the whole command, so the pitch and roll parts of a
    // diagonal stick movement still reach the camera.
    if (isSideMountStabilizePitchOnly(*device)) {
        yaw = 0;
        // The tolerance affects the log alone and keeps a stick at rest from filling it; yaw has
        // already been cleared whatever its size.
        if (std::fabs(yawPos) > 0.00001f)
            qInfo().noquote() << "[DeviceControlManage][Posture] cleared yaw joystick input. deviceKey:" << deviceKey
                              << "| yawPos:" << yawPos << "| pitchPos:" << pitchPos << "| rollPos:" << rollPos;
    }
    // The two services name this command differently, so it cannot go through the common interface
    // that cameraService returns.
    sendOverLink(
        device->connectedType(),
        [&](DeviceControlHid& hid) { hid.sendSetMotorRunning(deviceKey, yaw, pitchPos, rollPos); },
        [&](DeviceControlNet& net) { net.sendSetMoveMotorWithOneKey(deviceKey, yaw, pitchPos, rollPos); });
}

// Applies no posture rule of its own. The yaw block for buttons sits in updateRelativePos, so a
// direct caller has to check the posture itself if it matters.
void DeviceControlManage::sendSetMotorRelativePos(const QString& deviceKey, MotorType motor, float delta)
{
    if (const auto device = findDevice(deviceKey))
        sendOverLink(
            device->connectedType(),
            [&](DeviceControlHid& hid) { hid.sendSetMotorRelativePos(deviceKey, motor, delta); },
            [&](DeviceControlNet& net) { net.sendSetMotorRelativePosition(deviceKey, motor, delta); });
}

void DeviceControlManage::sendSetMotorPos(const QString& deviceKey, MotorType motor, float pos)
{
    if (const auto device = findDevice(deviceKey))
        sendOverLink(
            device->connectedType(), [&](DeviceControlHid& hid) { hid.sendSetMotorPos(deviceKey, motor, pos); },
            [&](DeviceControlNet& net) { net.sendSetMotorPosition(deviceKey, motor, pos); });
}

void DeviceControlManage::sendGetMotorPos(const QString& deviceKey, const QString& presetPosKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    // One request is sent per axis, each with the same presetPosKey. Roll is asked for only where
    // the model has that axis: a camera without it gets two requests, one with it gets three.
    QList<MotorType> motors{MotorType::Yaw, MotorType::Pitch};
    if (DeviceCapabilityConfig::Instance()->hasCapability(device->deviceType(), CAP_ROLL_AXIS))
        motors.append(MotorType::Roll);
    if (auto* camera = cameraService(device->connectedType()))
        for (MotorType motor : motors)
            camera->sendGetMotorPos(deviceKey, presetPosKey, motor);
}

void DeviceControlManage::sendSetMotorDefaultPos(const QString& deviceKey)
{
    // Zero is sent as three separate commands, in the order pitch, yaw, roll, without looking at
    // the roll capability. resetCloud relies on this for the models that re-centre by motor
    // positions.
    for (MotorType motor : {MotorType::Pitch, MotorType::Yaw, MotorType::Roll})
        sendSetMotorPos(deviceKey, motor, 0.0f);
}

void DeviceControlManage::sendSetPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode)
{
    if (const auto device = findDevice(deviceKey))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetMotorPowerOnDefaultPosMode(deviceKey, mode);
}

// Each PendingArea holds a single request, so a newer one for the same camera replaces the older
// one and the latest area wins when the throttle fires.
void DeviceControlManage::queueArea(PendingArea& pending, const QString& deviceKey, FocusMode mode,
                                    const SquareInfo& square)
{
    // With a change of camera the waiting request must go out before the slot is overwritten,
    // because the sender reads key, mode and square from the slot. The reset then keeps the
    // previous camera's interval from holding back the new one.
    if (!pending.key.isEmpty() && pending.key != deviceKey) {
        pending.throttle->flush();
        pending.throttle->reset();
    }
    pending.key = deviceKey;
    pending.mode = mode;
    pending.square = square;
    // Triggered last, once the slot is complete, as the throttled sender takes its data from there
    // and not from arguments.
    pending.throttle->trigger();
}

// Shared by focus and metering; the member pointer tells which stored mode to compare with. With
// skipUnchanged a request equal to the stored mode is dropped, otherwise a known device is enough.
void DeviceControlManage::queueAreaUnlessStored(PendingArea& pending, const QString& deviceKey, FocusMode mode,
                                                const SquareInfo& square,
                                                std::optional<FocusMode> DeviceCtrlConfig::*stored, bool skipUnchanged)
{
    const bool queue =
        skipUnchanged ? deviceUnlessStored(deviceKey, stored, mode).has_value() : findDevice(deviceKey).has_value();
    if (queue)
        queueArea(pending, deviceKey, mode, square);
}

// Looks the camera up again when the throttle fires, since it may have been removed after the
// request was queued.
std::optional<VideoDeviceInfo> DeviceControlManage::pendingDevice(const char* sender, const PendingArea& pending) const
{
    auto device = findDevice(pending.key);
    if (!device)
        return std::nullopt;
    qInfo().noquote() << QStringLiteral("[DeviceControlManage] %1 (throttled):").arg(QLatin1String(sender))
                      << "deviceKey:" << pending.key << "mode:" << int(pending.mode) << "square:" << pending.square.x
                      << pending.square.y << pending.square.w << pending.square.h;
    return device;
}

void DeviceControlManage::sendSetFocusMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square)
{
    // Custom is exempt from the comparison because the stored mode says nothing about the area: a
    // second Custom request with a different square has an equal mode but must still be sent.
    queueAreaUnlessStored(pendingFocus_, deviceKey, mode, square, &DeviceCtrlConfig::focusMode,
                          mode != FocusMode::Custom);
}

void DeviceControlManage::doSendSetFocusMode()
{
    // Focus goes out over USB only. For a camera on another connection usbHid gives null and the
    // request ends here, after being logged.
    if (const auto device = pendingDevice("doSendSetFocusMode", pendingFocus_))
        if (auto* hid = usbHid(device->connectedType()))
            hid->sendSetFocusMode(pendingFocus_.key, pendingFocus_.mode, pendingFocus_.square);
}

void DeviceControlManage::sendSetMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square)
{
    queueMeterMode(deviceKey, mode, square, true);
}

// Passing skipUnchanged as false forces the command out even if the stored mode is equal. When it
// is true, Custom and Spot are still sent each time, because both depend on the square as well as
// on the mode.
void DeviceControlManage::queueMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square,
                                         bool skipUnchanged)
{
    queueAreaUnlessStored(pendingMeter_, deviceKey, mode, square, &DeviceCtrlConfig::meterMode,
                          skipUnchanged && mode != FocusMode::Custom && mode != FocusMode::Spot);
}

void DeviceControlManage::doSendSetMeterMode()
{
    // Unlike focus, metering is sent over either connection, through the interface that the USB
    // and Wi-Fi services share.
    if (const auto device = pendingDevice("doSendSetMeterMode", pendingMeter_))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetMeterMode(pendingMeter_.key, pendingMeter_.mode, pendingMeter_.square);
}
