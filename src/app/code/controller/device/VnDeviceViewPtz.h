#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "VnDeviceViewContext.h"
#include "VnHidConfig.h"

#include <QPointer>

class Debouncer;

// Motor, preset, device-mode and gesture commands sent straight to a USB camera's HID
// channel, the direction keys with their debounce and the move block. GUI thread.
class VnDeviceViewPtz : private VnDeviceViewConcern {
public:
    using VnDeviceViewConcern::VnDeviceViewConcern;
    ~VnDeviceViewPtz();

    // The debounce of the relative moves; once, from the controller's constructor.
    void initDebouncer();
    // The record's HID settings (created with defaults when missing); a shared fallback
    // without configuration when no record has that device index.
    VnHidConfig& getHidConfigImpl(quint32 deviceIndex);
    void onSetActiveDeviceMode(DeviceMode mode, quint32 deviceIndex);
    void onSetDefaultPosMode(DefaultPosMode mode, quint32 deviceIndex);
    void onSetPresetPosMode(DefaultPosMode mode, quint8 index, quint32 deviceIndex);
    void setPresetPosMode(DefaultPosMode mode, quint8 index);
    int lastPresetModeIndex() const { return lastPresetModeIndex_; }
    void onSetToPresetPos(quint8 index, quint32 deviceIndex);
    void onSetToDefaultPos(quint32 deviceIndex);
    void getDefaultPosMode(quint32 deviceIndex);
    void setMotorPos(MotorType motor, float position, quint32 deviceIndex);
    void onSetRelativePos(MotorType motor, float delta, quint32 deviceIndex);
    void setRelativePos(MotorType motor, float delta);
    void onSetJoystickPos(float first, float second, float third, quint32 deviceIndex);
    void onSetSpeed(MotorType motor, float speed, quint32 deviceIndex);
    void onSetGestureRecogSta(GestureType gesture, quint8 value, quint32 deviceIndex);
    // True while the controlled gimbal camera tracks or is in privacy: no remote or hotkey moves.
    bool isEnabledClounPlatform();
    void updateRelativePos(const CloudPlatformDirect& direction, float step);
    void onUpdateRelativePos(const CloudPlatformDirect& direction);
    void onUpdateRelativePosForPresss(const CloudPlatformDirect& direction, float step);
    void setPresetBtnIndex(quint8 index) { presetBtnIndex_ = index; }
    void onSwitchPresetPos();
    void onSwitchPresetPosForHotkey(quint8 id);

private:
    quint8 presetBtnIndex_ = 0;
    int lastPresetModeIndex_ = 1;
    VnHidConfig fallbackHidConfig_;
    QPointer<Debouncer> relativePosDebouncer_;
};
