// Gimbal moves, focus and metering modes.

#include "Debouncer.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <cmath>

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

void DeviceControlManage::onUpdateRelativePosForPresss(const QString& deviceKey, CloudPlatformDirect direct,
                                                       float toPos, bool isLongPress)
{
    if (isLongPress) {
        updateRelativePos(deviceKey, direct, toPos);
        return;
    }
    relativeMoveDebouncer_->emitSignal(
        [this, deviceKey, direct, toPos] { updateRelativePos(deviceKey, direct, toPos); });
}

void DeviceControlManage::updateRelativePos(const QString& deviceKey, CloudPlatformDirect direct, float toPos)
{
    qDebug().noquote() << "------------------------toPos===" << toPos;
    const auto device = findDevice(deviceKey);
    if (device && isSideMountStabilizePitchOnly(*device) && (direct == Direct_YawPlus || direct == Direct_YawMinus)) {
        qInfo().noquote() << "[DeviceControlManage][Posture] blocked yaw button. deviceKey:" << deviceKey
                          << "| direction:" << int(direct) << "| toPos:" << toPos;
        return;
    }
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
    if (isSideMountStabilizePitchOnly(*device)) {
        yaw = 0;
        if (std::fabs(yawPos) > 0.00001f)
            qInfo().noquote() << "[DeviceControlManage][Posture] cleared yaw joystick input. deviceKey:" << deviceKey
                              << "| yawPos:" << yawPos << "| pitchPos:" << pitchPos << "| rollPos:" << rollPos;
    }
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMotorRunning(deviceKey, yaw, pitchPos, rollPos);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMoveMotorWithOneKey(deviceKey, yaw, pitchPos, rollPos);
}

void DeviceControlManage::sendSetMotorRelativePos(const QString& deviceKey, MotorType motor, float delta)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMotorRelativePos(deviceKey, motor, delta);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMotorRelativePosition(deviceKey, motor, delta);
}

void DeviceControlManage::sendSetMotorPos(const QString& deviceKey, MotorType motor, float pos)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMotorPos(deviceKey, motor, pos);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMotorPosition(deviceKey, motor, pos);
}

void DeviceControlManage::sendGetMotorPos(const QString& deviceKey, const QString& presetPosKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    QList<MotorType> motors{MotorType::Yaw, MotorType::Pitch};
    if (DeviceCapabilityConfig::Instance()->hasCapability(device->deviceType(), CAP_ROLL_AXIS))
        motors.append(MotorType::Roll);
    for (MotorType motor : motors) {
        if (device->connectedType() == USB_CONNECTED && hid_)
            hid_->sendGetMotorPos(deviceKey, presetPosKey, motor);
        else if (device->connectedType() == WIFI_CONNECTED && net_)
            net_->sendGetMotorPos(deviceKey, presetPosKey, motor);
    }
}

void DeviceControlManage::sendSetMotorDefaultPos(const QString& deviceKey)
{
    for (MotorType motor : {MotorType::Pitch, MotorType::Yaw, MotorType::Roll})
        sendSetMotorPos(deviceKey, motor, 0.0f);
}

void DeviceControlManage::sendSetPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMotorPowerOnDefaultPosMode(deviceKey, mode);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMotorPowerOnDefaultPosMode(deviceKey, mode);
}

void DeviceControlManage::sendSetFocusMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && mode != FocusMode::Custom && config->focusMode == mode)
        return;
    if (!pendingFocusKey_.isEmpty() && pendingFocusKey_ != deviceKey) {
        focusModeThrottle_->flush();
        focusModeThrottle_->reset();
    }
    pendingFocusKey_ = deviceKey;
    pendingFocusMode_ = mode;
    pendingFocusSquare_ = square;
    focusModeThrottle_->trigger();
}

void DeviceControlManage::doSendSetFocusMode()
{
    const auto device = findDevice(pendingFocusKey_);
    if (!device)
        return;
    qInfo().noquote() << "[DeviceControlManage] doSendSetFocusMode (throttled):"
                      << "deviceKey:" << pendingFocusKey_ << "mode:" << int(pendingFocusMode_)
                      << "square:" << pendingFocusSquare_.x << pendingFocusSquare_.y << pendingFocusSquare_.w
                      << pendingFocusSquare_.h;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetFocusMode(pendingFocusKey_, pendingFocusMode_, pendingFocusSquare_);
}

void DeviceControlManage::sendSetMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square)
{
    queueMeterMode(deviceKey, mode, square, true);
}

void DeviceControlManage::queueMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square,
                                         bool skipUnchanged)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (skipUnchanged && config && mode != FocusMode::Custom && mode != FocusMode::Spot && config->meterMode == mode)
        return;
    if (!pendingMeterKey_.isEmpty() && pendingMeterKey_ != deviceKey) {
        meterModeThrottle_->flush();
        meterModeThrottle_->reset();
    }
    pendingMeterKey_ = deviceKey;
    pendingMeterMode_ = mode;
    pendingMeterSquare_ = square;
    meterModeThrottle_->trigger();
}

void DeviceControlManage::doSendSetMeterMode()
{
    const auto device = findDevice(pendingMeterKey_);
    if (!device)
        return;
    qInfo().noquote() << "[DeviceControlManage] doSendSetMeterMode (throttled):"
                      << "deviceKey:" << pendingMeterKey_ << "mode:" << int(pendingMeterMode_)
                      << "square:" << pendingMeterSquare_.x << pendingMeterSquare_.y << pendingMeterSquare_.w
                      << pendingMeterSquare_.h;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMeterMode(pendingMeterKey_, pendingMeterMode_, pendingMeterSquare_);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMeterMode(pendingMeterKey_, pendingMeterMode_, pendingMeterSquare_);
}
