// Motor, preset, device-mode and gesture commands sent straight to a USB camera's HID
// channel, the direction keys with their debounce and the move block.
#include "UsbHidCtrl.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

namespace {

constexpr quint8 kHidTimeout = 50;
constexpr int kGimbalCameraType = 0x00C0;

// A command to a device's HID control when it has one: asynchronous, without a callback.
template <typename Send, typename... Args>
void sendIfControlled(const std::shared_ptr<UsbHidCtrl>& ctrl, Send send, Args&&... args)
{
    if (ctrl)
        send(ctrl.get(), std::forward<Args>(args)..., false, HidCmdCallback{}, kHidTimeout);
}

}  // namespace

VnHidConfig& VnDeviceViewController::getHidConfigImpl(quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = controlledDeviceIndex_;
    for (VnDeviceViewConfig& record : devicesMap_)
        if (record.deviceIndex == deviceIndex) {
            if (!record.hidConfig)
                record.hidConfig = VnHidConfig();
            return *record.hidConfig;
        }
    // Writers look for the record first: what lands here is thrown away.
    fallbackHidConfig_ = VnHidConfig();
    return fallbackHidConfig_;
}

void VnDeviceViewController::onSetActiveDeviceMode(DeviceMode mode, quint32 deviceIndex)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = getHidCtrlByDeviceIndex(deviceIndex);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendSetDeviceMode(ctrl.get(), mode, false, {}, kHidTimeout);
    const quint32 index = deviceIndex == 0 ? controlledDeviceIndex_ : deviceIndex;
    for (VnDeviceViewConfig& record : devicesMap_)
        if (record.deviceIndex == index) {
            getHidConfigImpl(index).setDeviceMode(mode);
            return;
        }
}

void VnDeviceViewController::onSetDefaultPosMode(DefaultPosMode mode, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorPowerOnDefaultPosMode,
                     mode);
}

void VnDeviceViewController::onSetPresetPosMode(DefaultPosMode mode, quint8 index, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorPresetPosMode, index,
                     mode);
}

void VnDeviceViewController::setPresetPosMode(DefaultPosMode mode, quint8 index, quint32)
{
    onSetPresetPosMode(mode, index, 0);
    lastPresetModeIndex_ = index;
}

void VnDeviceViewController::onSetToPresetPos(quint8 index, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorPresetPos, index);
}

void VnDeviceViewController::onSetToDefaultPos(quint32 deviceIndex)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = getHidCtrlByDeviceIndex(deviceIndex);
    if (!ctrl)
        return;
    if (VnHidCmdHelper::hidCmdSendSetMotorDefaultPos(ctrl.get(), false, {}, kHidTimeout) != -1)
        getDefaultPosMode(deviceIndex);
}

void VnDeviceViewController::getDefaultPosMode(quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendGetMotorPowerOnDefaultPosMode);
}

void VnDeviceViewController::setMotorPos(MotorType motor, float position, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorPos, motor, position);
}

void VnDeviceViewController::onSetRelativePos(MotorType motor, float delta, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorRelativePos, motor,
                     delta);
}

void VnDeviceViewController::setRelativePos(MotorType motor, float delta, quint32)
{
    if (relativePosDebouncer_)
        relativePosDebouncer_->emitSignal([this, motor, delta] { onSetRelativePos(motor, delta, 0); });
}

void VnDeviceViewController::onSetJoystickPos(float first, float second, float third, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorRunning, first, second,
                     third);
}

void VnDeviceViewController::onSetSpeed(MotorType motor, float speed, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetMotorSpeed, motor, speed);
}

void VnDeviceViewController::onSetGestureRecogSta(GestureType gesture, quint8 value, quint32 deviceIndex)
{
    sendIfControlled(getHidCtrlByDeviceIndex(deviceIndex), &VnHidCmdHelper::hidCmdSendSetGestureRecogSta, gesture,
                     value);
}

bool VnDeviceViewController::isEnabledClounPlatform()
{
    const VnDeviceViewConfig record = getDeviceByDeviceIndex(controlledDeviceIndex_);
    if (record.deviceType != kGimbalCameraType && record.deviceSetting.realProductId != kGimbalCameraType)
        return false;
    const quint8 mode = quint8(getHidConfigImpl(controlledDeviceIndex_).getDeviceMode());
    return mode == 1 || mode == 2;
}

void VnDeviceViewController::updateRelativePos(const CloudPlatformDirect& direction, float step)
{
    qDebug() << "------------------------toPos===" << step;
    switch (direction) {
    case Direct_PitchPlus: setRelativePos(MotorType::Pitch, step, 0); break;
    case Direct_PitchMinus: setRelativePos(MotorType::Pitch, -step, 0); break;
    case Direct_YawPlus: setRelativePos(MotorType::Yaw, step, 0); break;
    case Direct_YawMinus: setRelativePos(MotorType::Yaw, -step, 0); break;
    case Direct_Stop:
        setMotorPos(MotorType::Pitch, 0.0f, 0);
        setMotorPos(MotorType::Yaw, 0.0f, 0);
        break;
    default: break;
    }
}

void VnDeviceViewController::onUpdateRelativePos(const CloudPlatformDirect& direction)
{
    if (!isEnabledClounPlatform())
        updateRelativePos(direction, 1.0f);
}

void VnDeviceViewController::onUpdateRelativePosForPresss(const CloudPlatformDirect& direction, float step)
{
    if (!isEnabledClounPlatform())
        updateRelativePos(direction, step);
}

void VnDeviceViewController::onSwitchPresetPos(quint32)
{
    emit sigCycleTogglePresetPos(presetBtnIndex_ >= 3 ? 0 : quint8(presetBtnIndex_ + 1));
}

void VnDeviceViewController::onSwitchPresetPosForHotkey(quint8 id)
{
    if (!isEnabledClounPlatform())
        emit sigCycleTogglePresetPos(id);
}
