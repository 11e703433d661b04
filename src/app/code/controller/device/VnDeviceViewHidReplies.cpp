// HID replies of the device view: which camera a report comes from, the dispatch by
// command head (old protocol and V2) and the stores into the camera's HID settings.
#include "VnDeviceViewHidReplies.h"

#include "HIDOldCmdHelper.h"
#include "ImageSourceLoader.h"
#include "UsbHidCtrl.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewHid.h"
#include "VnHidCmdHelper.h"
#include "VnHidReply.h"
#include "VnHidReport.h"

#include <QDebug>

namespace {

// Device type whose mode replies dispatchV2 accepts; a mode reply from a camera of another type is
// dropped there.
constexpr int kGimbalCameraType = 0x00C0;
// Eight bytes is the least that makes data[7] readable, the byte that onHidDataRecv and
// dispatchOldProtocol take without a check of their own.
constexpr size_t kMinReport = 8;

// A mode other than Face or Custom, including a value outside the enumeration, becomes Center, so
// the stores receive one of these three ways.
FocusWay focusWayOf(FocusMode mode)
{
    switch (mode) {
    case FocusMode::Face: return FocusWay::Face;
    case FocusMode::Custom: return FocusWay::Custom;
    default: return FocusWay::Center;
    }
}

}  // namespace

// Walks the current USB list and returns the first camera whose vendor, product and serial number
// all match, so two entries equal in all three resolve to the earlier one. 0 means no match;
// onHidDataRecv relies on that and drops the report.
quint32 VnDeviceViewHidReplies::getDeviceIndexFromHidData(quint16 vid, quint16 pid, const QString& sn)
{
    for (const VnUsbDevice& d : view_.services->getVnUsbDevices())
        if (d.vendorId == vid && d.productId == pid && QString::fromStdString(d.serialNumber) == sn)
            return d.index;
    return 0;
}

int VnDeviceViewHidReplies::getDeviceType(quint32 deviceIndex) const
{
    return view_.front.getDeviceByDeviceIndex(deviceIndex).deviceType;
}

// Index 0 stands for the controlled camera here. The stores ask this before they call
// getHidConfigImpl, so a reply from a camera without a record changes nothing.
bool VnDeviceViewHidReplies::hasHidRecord(quint32 deviceIndex) const
{
    return view_.recordOf(deviceIndex == 0 ? view_.controlledDeviceIndex : deviceIndex) != nullptr;
}

// Only status 0x20 is announced as a successful calibration; 0x00 or 0x21, for instance, both give
// false.
void VnDeviceViewHidReplies::onSetWbAdjust(quint32 deviceIndex, quint8 status)
{
    view_.tell(&VnDeviceViewController::sigWBCalibrateOver, FilterParamKey::WhiteBalance, deviceIndex, status == 0x20);
}

// Entry point for each raw report. The order matters: the camera is identified first, then the
// head and size are decoded, then short reports are dropped, and only after that do the
// dispatchers index into the bytes.
void VnDeviceViewHidReplies::onHidDataRecv(quint16 vid, quint16 pid, const QByteArray& data, size_t length,
                                           const QString& sn)
{
    qDebug() << "控制器getHidDataRecv" << vid << pid << sn;
    const quint32 index = getDeviceIndexFromHidData(vid, pid, sn);
    if (index == 0) {
        qWarning() << "无法找到匹配的设备，可能是一个未知设备";
        return;
    }
    // The length given never reaches past the bytes that came.
    const VnHidReply reply = vnHidDecodeReply(data, length);
    if (data.isEmpty() || reply.size < kMinReport)
        return;
    // Tested ahead of the protocol choice and without a return, so the result of a white balance
    // adjustment is announced for cameras of both protocols and the report still goes on to its
    // dispatcher.
    if (reply.is(HIDOldCmdHelper::CMD_SET_WBADJUST_STA_OLD))
        view_.tell(&VnDeviceViewController::sigWBCalibrateOver, FilterParamKey::WhiteBalance, index,
                   quint8(data[7]) == 0x20);
    // The product id decides the protocol, not the bytes of the report, because the same report
    // has to be compared with a different set of command heads in each case.
    if (ImageSourceLoader::checkIsOldHIDProtocol(toDeviceType(pid)))
        dispatchOldProtocol(data, reply, index);
    else
        dispatchV2(data, reply, index);
}

// Replies come in pairs. The answer to a set command stores nothing but asks the camera for the
// state again, and the answer to that get command carries the state in byte 7 and goes to a store.
// The settings therefore hold what the camera reported, not what was requested. A head that
// matches no branch is ignored.
void VnDeviceViewHidReplies::dispatchOldProtocol(const QByteArray& data, const VnHidReply& reply, quint32 index)
{
    using H = HIDOldCmdHelper;
    const quint8 value = quint8(data[7]);
    if (reply.is(H::CMD_GET_WB_LOCK_STA_OLD))
        setLockStaConfig(value, index, FilterParamKey::WhiteBalance);
    else if (reply.is(H::CMD_SET_WB_LOCK_STA_OLD))
        hid_.getDeviceWbLockSta(index);
    else if (reply.is(H::CMD_GET_EV_LOCK_STA_OLD))
        setLockStaConfig(value, index, FilterParamKey::EV);
    else if (reply.is(H::CMD_SET_EV_LOCK_STA_OLD))
        hid_.getDeviceEvLockSta(index);
    else if (reply.is(H::CMD_GET_FOCUS_LOCK_STA_OLD))
        setLockStaConfig(value, index, FilterParamKey::Focus);
    else if (reply.is(H::CMD_SET_FOCUS_LOCK_STA_OLD)) {
        // Of the set replies in this dispatcher, only the focus lock also triggers a sync step;
        // the others just ask for the state again.
        hid_.getDeviceFocusLockSta(index);
        hid_.syncUpdateHid(17, index);
    } else if (reply.is(H::CMD_GET_HORIZONTAL_STA_OLD))
        setReverseStaConfig(ReverseType::Horizontal, value, index);
    else if (reply.is(H::CMD_SET_HORIZONTAL_STA_OLD))
        hid_.getDeviceReverseSta(ReverseType::Horizontal, index);
    else if (reply.is(H::CMD_GET_VERTICAL_STA_OLD))
        setReverseStaConfig(ReverseType::Vertical, value, index);
    else if (reply.is(H::CMD_SET_VERTICAL_STA_OLD))
        hid_.getDeviceReverseSta(ReverseType::Vertical, index);
}

// Follows the same pattern as the old protocol, but the values come from parse functions, where 0
// means the reply was understood. The output variables are used only after that check. Several
// branches return early, which also skips the sync call at their end, so work meant for all
// replies cannot simply be added after the chain.
void VnDeviceViewHidReplies::dispatchV2(const QByteArray& data, const VnHidReply& reply, quint32 index)
{
    using H = VnHidCmdHelper;
    const auto* msg = reinterpret_cast<const quint8*>(data.constData());
    const size_t length = reply.size;
    // The parse functions take the length as one byte.
    const quint16 len = quint8(length);
    const quint32 controlled = view_.controlledDeviceIndex;
    quint8 result = 0;
    if (reply.is(H::CMD_SET_DEVICE_MODE)) {
        qDebug() << "设置设备模式";
        if (H::hidCmdParseSetDeviceMode(msg, len, result) == 0)
            hid_.getDeviceMode(index);
    } else if (reply.is(H::CMD_GET_DEVICE_MODE)) {
        // The type is looked up before parsing, so a mode reply from another type of camera
        // touches neither the settings nor the sync step.
        if (getDeviceType(index) != kGimbalCameraType)
            return;
        qDebug() << "获取设备模式";
        DeviceMode mode{};
        // The record check has to come before getHidConfigImpl below, since this branch writes the
        // setting itself and does not go through one of the guarded stores.
        if (H::hidCmdParseGetDeviceMode(msg, len, mode) != 0 || !hasHidRecord(index))
            return;
        view_.front.getHidConfigImpl(index).setDeviceMode(mode);
        // The mode is stored for whichever camera replied, but announced only for the controlled
        // one, so a reply from a camera in the background does not change the displayed mode.
        if (index == controlled)
            view_.tell(&VnDeviceViewController::sigActiveDeviceModeChanged, mode);
        hid_.syncUpdateHid(16, controlled);
    } else if (reply.is(H::CMD_SET_PRIVACY_TRIGGER_TIME)) {
        qDebug() << "设置隐私时间";
        if (H::hidCmdParseSetPrivacyTriggerTime(msg, len, result) == 0)
            hid_.getPrivacyTime(index);
    } else if (reply.is(H::CMD_GET_PRIVACY_TRIGGER_TIME)) {
        quint32 seconds = 0;
        // Same rule as for the device mode: an unparsed reply or a camera without a record ends
        // here, before the setting is written.
        if (H::hidCmdParseGetPrivacyTriggerTime(msg, len, seconds) != 0 || !hasHidRecord(index))
            return;
        view_.front.getHidConfigImpl(index).setPrivacyTriggerTime(seconds);
        if (index == controlled)
            view_.tell(&VnDeviceViewController::sigActivePrivacyTimeChanged, seconds);
        hid_.syncUpdateHid(7, controlled);
    } else if (reply.is(H::CMD_GET_LIGHT_RGB_COLOR)) {
        quint8 led = 0, red = 0, green = 0, blue = 0;
        if (H::hidCmdParseGetLightRgbColor(msg, len, led, red, green, blue) != 0)
            return;
        // Cool is the starting value, so the signal carries a defined light even if the conversion
        // were to leave the variable as it is. The light is only announced, not stored in the HID
        // settings.
        MorrinLightType light = MorrinLightType::Cool;
        CommonUtils::morrinFromRgbVal(light, red, green, blue);
        view_.tell(&VnDeviceViewController::sigUpdateLightStatus, light);
    } else if (reply.is(H::CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE)) {
        qDebug() << "设置上电位置模式";
        if (H::hidCmdParseSetMotorPowerOnDefaultPosMode(msg, len, result) == 0)
            view_.front.getDefaultPosMode(index);
    } else if (reply.is(H::CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE)) {
        qDebug() << "获取设备默认位置模式";
        DefaultPosMode mode{};
        float yaw = 0, pitch = 0, roll = 0;
        if (H::hidCmdParseGetMotorPowerOnDefaultPosMode(msg, len, mode, yaw, pitch, roll) != 0)
            return;
        // Slot 0 on this signal stands for the power-on position; the preset reply below uses the
        // same signal with the slot number it parsed.
        view_.tell(&VnDeviceViewController::sigUpdatePresetBtn, 0, mode);
        // A camera that reports no default position mode is sent a default position at once. If
        // its control handle cannot be had, the return also skips the sync step below.
        if (mode == DefaultPosMode::None) {
            const auto ctrl = hid_.getHidCtrlByDeviceIndex(index);
            if (!ctrl)
                return;
            H::hidCmdSendSetMotorDefaultPos(ctrl.get(), false, {}, 50);
        }
        hid_.syncUpdateHid(3, controlled);
    } else if (reply.is(H::CMD_SET_MOTOR_PRESET_POS_MODE)) {
        qDebug() << "设置预设位置模式";
        // Parsing this reply yields a result but no slot number, so the slot to read again is the
        // last one that hid_ remembers.
        if (H::hidCmdParseSetMotorPresetPosMode(msg, len, result) == 0)
            hid_.getPresetPosModeForPosIndex(hid_.lastPresetPosIndex(), controlled);
    } else if (reply.is(H::CMD_GET_MOTOR_PRESET_POS_MODE)) {
        qDebug() << "获取设备预设位置模式";
        quint8 slot = 0;
        DefaultPosMode mode{};
        float yaw = 0, pitch = 0, roll = 0;
        if (H::hidCmdParseGetMotorPresetPosMode(msg, len, slot, mode, yaw, pitch, roll) != 0)
            return;
        view_.tell(&VnDeviceViewController::sigUpdatePresetBtn, slot, mode);
        // Slots 1, 2 and 3 map to sync steps 4, 5 and 6. A slot outside that range has already
        // updated its button but must not reach the sync call, where it would select another
        // setting's number: slot 4 would give 7, the privacy time.
        if (slot >= 1 && slot <= 3)
            hid_.syncUpdateHid(3 + slot, controlled);
    } else if (reply.is(H::CMD_SET_FOCUS_MODE)) {
        qDebug() << "设置对焦方式";
        if (H::hidCmdParseSetFocusMode(msg, len, result) == 0)
            hid_.getDeviceFocusWay(index);
    } else if (reply.is(H::CMD_GET_FOCUS_MODE)) {
        qDebug() << "获取对焦方式";
        FocusMode mode{};
        SquareInfo area;
        if (H::hidCmdParseGetFocusMode(msg, len, mode, area) != 0)
            return;
        // The store does nothing for a camera without a record, yet the sync step after it runs in
        // either case.
        setFocusModeConfig(focusWayOf(mode), area, index);
        hid_.syncUpdateHid(11, controlled);
    } else if (reply.is(H::CMD_GET_REVERSE_STA)) {
        ReverseType type{};
        quint8 state = 0;
        // One command head serves all reverse types, with the type taken from the reply. There is
        // no sync call here because setReverseStaConfig makes it, with a number that depends on
        // the type.
        if (H::hidCmdParseGetReverseSta(msg, len, type, state) == 0)
            setReverseStaConfig(type, state, index);
    } else if (reply.is(H::CMD_SET_REVERSE_STA)) {
        qDebug() << "设置翻转方式";
        ReverseType type{};
        if (H::hidCmdParseSetReverseSta(msg, len, type, result) == 0)
            hid_.getDeviceReverseSta(type, index);
    } else if (reply.is(H::CMD_SET_WB_LOCK_STA)) {
        qDebug() << "设置锁定状态——>白平衡";
        if (H::hidCmdParseSetWbLockSta(msg, len, result) == 0)
            hid_.getDeviceWbLockSta(index);
    } else if (reply.is(H::CMD_GET_WB_LOCK_STA)) {
        quint8 state = 0;
        if (H::hidCmdParseGetWbLockSta(msg, len, state) == 0)
            setLockStaConfig(state, index, FilterParamKey::WhiteBalance);
    } else if (reply.is(H::CMD_SET_EV_LOCK_STA)) {
        qDebug() << "设置锁定状态——>曝光";
        if (H::hidCmdParseSetEvLockSta(msg, len, result) == 0)
            hid_.getDeviceEvLockSta(index);
    } else if (reply.is(H::CMD_GET_EV_LOCK_STA)) {
        quint8 state = 0;
        // The parser fills this second value as well, but only the lock state is passed on to the
        // store.
        quint32 extra = 0;
        if (H::hidCmdParseGetEvLockSta(msg, len, state, extra) == 0)
            setLockStaConfig(state, index, FilterParamKey::EV);
    } else if (reply.is(H::CMD_SET_FOCUS_LOCK_STA)) {
        qDebug() << "设置锁定状态——>对焦";
        if (H::hidCmdParseSetFocusLockSta(msg, len, result) == 0) {
            hid_.getDeviceFocusLockSta(index);
            hid_.syncUpdateHid(17, index);
        }
    } else if (reply.is(H::CMD_GET_FOCUS_LOCK_STA)) {
        quint8 state = 0;
        if (H::hidCmdParseGetFocusLockSta(msg, len, state) == 0)
            setLockStaConfig(state, index, FilterParamKey::Focus);
    } else if (reply.is(H::CMD_GET_UVCARGS_STATUS)) {
        qDebug() << "uvc status refresh";
        // Takes the original array and the full size, because the handler checks its own bounds
        // and reads one flag per byte from byte 8. No index is passed: the handler reads the
        // parameters of the controlled camera again.
        onUVCArgsRefresh(data, length);
    } else if (reply.is(H::CMD_SET_GESTURE_RECOG_STA)) {
        qDebug() << "设置手势开关";
        GestureType gesture{};
        if (H::hidCmdParseSetGestureRecogSta(msg, len, gesture, result) == 0)
            hid_.getGestureRecogSta(index);
    } else if (reply.is(H::CMD_GET_GESTURE_RECOG_STA)) {
        qDebug() << "获取设备手势开关";
        GestureType gesture{};
        quint8 state = 0;
        if (H::hidCmdParseGetGestureRecogSta(msg, len, gesture, state) != 0)
            return;
        if (index == controlled)
            view_.tell(&VnDeviceViewController::sigUpdateGestureRecogSta, gesture, state);
        // Gesture replies can arrive for several gestures, but only gesture 2 triggers the sync
        // step; the others just update the display.
        if (gesture == GestureType(2))
            hid_.syncUpdateHid(9, controlled);
    } else if (reply.is(H::CMD_SET_MUSIC_MODE)) {
        qDebug() << "设置音频模式";
        if (H::hidCmdParseSetMusicMode(msg, len, result) == 0)
            hid_.getMusicMode(index);
    } else if (reply.is(H::CMD_GET_MUSIC_MODE)) {
        qDebug() << "获取音频模式";
        MusicMode mode{};
        if (H::hidCmdParseGetMusicMode(msg, len, mode) != 0)
            return;
        setMusicModeConfig(mode, index);
        // Runs after the store, which for a non-zero mode has already triggered step 0. For mode 0
        // the store returns early, so this is then the only step triggered from here.
        hid_.syncUpdateHid(14, index);
    }
}

// ---- stores ----

void VnDeviceViewHidReplies::setLockStaConfig(quint8 value, quint32 deviceIndex, const FilterParamKey& key)
{
    // Without a record the reply is dropped whole: nothing is stored, announced or saved.
    if (!hasHidRecord(deviceIndex))
        return;
    VnHidConfig& hid = view_.front.getHidConfigImpl(deviceIndex);
    const bool on = value != 0;
    // Turns false for a key that has no lock flag, which holds back the announcement. The save
    // request at the end is sent either way.
    bool stored = true;
    if (key == FilterParamKey::EV)
        hid.setIsEvLocked(on);
    else if (key == FilterParamKey::Focus)
        hid.setIsFocusLocked(on);
    else if (key == FilterParamKey::WhiteBalance)
        hid.setIsWbLocked(on);
    else
        stored = false;
    if (stored && deviceIndex == view_.controlledDeviceIndex)
        view_.tell(&VnDeviceViewController::sigGetLockSta, key, on);
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::HidConfig);
}

void VnDeviceViewHidReplies::setReverseStaConfig(const ReverseType& type, quint8 value, quint32 deviceIndex)
{
    if (!hasHidRecord(deviceIndex))
        return;
    VnHidConfig& hid = view_.front.getHidConfigImpl(deviceIndex);
    const bool on = value != 0;
    const ReverseType t = type;
    // Both writes the two flip flags together. ReversePtz matches none of these branches, so its
    // state is not kept in the settings, but it is still announced and gets its own sync step
    // below.
    if (t == ReverseType::Both) {
        hid.setIsHorizontalFliped(on);
        hid.setIsVerticalFliped(on);
    } else if (t == ReverseType::Vertical) {
        hid.setIsVerticalFliped(on);
    } else if (t == ReverseType::Horizontal) {
        hid.setIsHorizontalFliped(on);
    }
    if (deviceIndex == view_.controlledDeviceIndex)
        view_.tell(&VnDeviceViewController::sigGetReverseSta, t, on);
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::HidConfig);
    // Triggered last, once the flags are stored and the save is requested. ReversePtz, Vertical
    // and Horizontal give steps 15, 2 and 1; Both triggers none.
    if (t == ReverseType::ReversePtz)
        hid_.syncUpdateHid(15, deviceIndex);
    else if (t == ReverseType::Vertical)
        hid_.syncUpdateHid(2, deviceIndex);
    else if (t == ReverseType::Horizontal)
        hid_.syncUpdateHid(1, deviceIndex);
}

void VnDeviceViewHidReplies::setFocusModeConfig(const FocusWay& way, const SquareInfo& area, quint32 deviceIndex)
{
    if (!hasHidRecord(deviceIndex))
        return;
    qDebug() << "设备返回的对焦方式" << int(way) << area.x << area.y << area.w << area.h;
    VnHidConfig& hid = view_.front.getHidConfigImpl(deviceIndex);
    // The way and its area are written together, so that the stored rectangle belongs to the
    // stored focus way.
    hid.setFocusWay(way);
    hid.setFocusWaySquareInfo(area);
    if (deviceIndex == view_.controlledDeviceIndex)
        view_.tell(&VnDeviceViewController::sigToogleFocusWay, way, area);
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::HidConfig);
}

void VnDeviceViewHidReplies::setMusicModeConfig(const MusicMode& mode, quint32 deviceIndex)
{
    if (!hasHidRecord(deviceIndex))
        return;
    // Nothing is stored or saved for mode 0. If the request below brings a set reply, dispatchV2
    // reads the mode again and that answer comes back through this method with the new mode.
    if (mode == MusicMode{0}) {
        // A camera that reports no audio mode gets the live mode.
        hid_.setToogleMusicMode(MusicMode::Live, deviceIndex);
        return;
    }
    qDebug() << "设备返回的音频模式" << int(mode);
    VnHidConfig& hid = view_.front.getHidConfigImpl(deviceIndex);
    // Both copies of the mode are set before the signal, since the signal reads the display copy
    // back from the settings.
    hid.setMusicMode(mode);
    hid.setMusicModeForUI(mode);
    if (deviceIndex == view_.controlledDeviceIndex)
        view_.tell(&VnDeviceViewController::sigToogleMusicMode, mode, hid.getMusicModeForUI());
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::HidConfig);
    hid_.syncUpdateHid(0, deviceIndex);
}
