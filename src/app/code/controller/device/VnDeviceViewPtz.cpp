// Motor, preset, device-mode and gesture commands sent straight to a USB camera's HID
// channel, the direction keys with their debounce and the move block.
#include "VnDeviceViewPtz.h"

#include "Debouncer.h"
#include "UsbHidCtrl.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

namespace {

constexpr quint8 kHidTimeout = 50;
constexpr int kGimbalCameraType = 0x00C0;

// A command to a device's HID control when it has one: asynchronous, without a callback.
template <typename Send, typename... Args>
void sendIfControlled(VnDeviceViewController& front, quint32 deviceIndex, Send send, Args&&... args)
{
    if (const std::shared_ptr<UsbHidCtrl> ctrl = front.getHidCtrlByDeviceIndex(deviceIndex))
        send(ctrl.get(), std::forward<Args>(args)..., false, HidCmdCallback{}, kHidTimeout);
}

}  // namespace

VnDeviceViewPtz::~VnDeviceViewPtz()
{
    dropDebouncer(relativePosDebouncer_);
}

void VnDeviceViewPtz::initDebouncer()
{
    relativePosDebouncer_ = new Debouncer(200, &view_.front, view_.clock);
}

VnHidConfig& VnDeviceViewPtz::getHidConfigImpl(quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = view_.controlledDeviceIndex;
    for (VnDeviceViewConfig& record : view_.devicesMap)
        if (record.deviceIndex == deviceIndex) {
            if (!record.hidConfig)
                record.hidConfig = VnHidConfig();
            return *record.hidConfig;
        }
    // Writers look for the record first: what lands here is thrown away.
    fallbackHidConfig_ = VnHidConfig();
    return fallbackHidConfig_;
}

void VnDeviceViewPtz::onSetActiveDeviceMode(DeviceMode mode, quint32 deviceIndex)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = view_.front.getHidCtrlByDeviceIndex(deviceIndex);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendSetDeviceMode(ctrl.get(), mode, false, {}, kHidTimeout);
    const quint32 index = deviceIndex == 0 ? view_.controlledDeviceIndex : deviceIndex;
    for (VnDeviceViewConfig& record : view_.devicesMap)
        if (record.deviceIndex == index) {
            getHidConfigImpl(index).setDeviceMode(mode);
            return;
        }
}

void VnDeviceViewPtz::onSetDefaultPosMode(DefaultPosMode mode, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorPowerOnDefaultPosMode, mode);
}

void VnDeviceViewPtz::onSetPresetPosMode(DefaultPosMode mode, quint8 index, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorPresetPosMode, index, mode);
}

void VnDeviceViewPtz::setPresetPosMode(DefaultPosMode mode, quint8 index)
{
    onSetPresetPosMode(mode, index, 0);
    lastPresetModeIndex_ = index;
}

void VnDeviceViewPtz::onSetToPresetPos(quint8 index, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorPresetPos, index);
}

void VnDeviceViewPtz::onSetToDefaultPos(quint32 deviceIndex)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = view_.front.getHidCtrlByDeviceIndex(deviceIndex);
    if (!ctrl)
        return;
    if (VnHidCmdHelper::hidCmdSendSetMotorDefaultPos(ctrl.get(), false, {}, kHidTimeout) != -1)
        getDefaultPosMode(deviceIndex);
}

void VnDeviceViewPtz::getDefaultPosMode(quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendGetMotorPowerOnDefaultPosMode);
}

void VnDeviceViewPtz::setMotorPos(MotorType motor, float position, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorPos, motor, position);
}

void VnDeviceViewPtz::onSetRelativePos(MotorType motor, float delta, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorRelativePos, motor, delta);
}

void VnDeviceViewPtz::setRelativePos(MotorType motor, float delta)
{
    if (relativePosDebouncer_)
        relativePosDebouncer_->emitSignal([this, motor, delta] { onSetRelativePos(motor, delta, 0); });
}

void VnDeviceViewPtz::onSetJoystickPos(float first, float second, float third, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorRunning, first, second, third);
}

void VnDeviceViewPtz::onSetSpeed(MotorType motor, float speed, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetMotorSpeed, motor, speed);
}

void VnDeviceViewPtz::onSetGestureRecogSta(GestureType gesture, quint8 value, quint32 deviceIndex)
{
    sendIfControlled(view_.front, deviceIndex, &VnHidCmdHelper::hidCmdSendSetGestureRecogSta, gesture, value);
}

bool VnDeviceViewPtz::isEnabledClounPlatform()
{
    const VnDeviceViewConfig record = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex);
    if (record.deviceType != kGimbalCameraType && record.deviceSetting.realProductId != kGimbalCameraType)
        return false;
    const quint8 mode = quint8(getHidConfigImpl(view_.controlledDeviceIndex).getDeviceMode());
    return mode == 1 || mode == 2;
}

void VnDeviceViewPtz::updateRelativePos(const CloudPlatformDirect& direction, float step)
{
    qDebug() << "------------------------toPos===" << step;
    switch (direction) {
    case Direct_PitchPlus: setRelativePos(MotorType::Pitch, step); break;
    case Direct_PitchMinus: setRelativePos(MotorType::Pitch, -step); break;
    case Direct_YawPlus: setRelativePos(MotorType::Yaw, step); break;
    case Direct_YawMinus: setRelativePos(MotorType::Yaw, -step); break;
    case Direct_Stop:
        setMotorPos(MotorType::Pitch, 0.0f, 0);
        setMotorPos(MotorType::Yaw, 0.0f, 0);
        break;
    default: break;
    }
}

void VnDeviceViewPtz::onUpdateRelativePos(const CloudPlatformDirect& direction)
{
    if (!isEnabledClounPlatform())
        updateRelativePos(direction, 1.0f);
}

void VnDeviceViewPtz::onUpdateRelativePosForPresss(const CloudPlatformDirect& direction, float step)
{
    if (!isEnabledClounPlatform())
        updateRelativePos(direction, step);
}

void VnDeviceViewPtz::onSwitchPresetPos()
{
    view_.tell(&VnDeviceViewController::sigCycleTogglePresetPos,
               presetBtnIndex_ >= 3 ? 0 : quint8(presetBtnIndex_ + 1));
}

void VnDeviceViewPtz::onSwitchPresetPosForHotkey(quint8 id)
{
    if (!isEnabledClounPlatform())
        view_.tell(&VnDeviceViewController::sigCycleTogglePresetPos, id);
}
