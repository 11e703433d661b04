/*
 * Declares the implementation of PtzPeers through which the PTZ view model sends camera commands
 * and asks questions. A command names its camera by deviceKey, so the class stores no current
 * device of its own. The commands return void, which means a caller cannot learn from the call
 * whether the camera took the value, while the const queries answer directly through their return
 * value. The only field added here is a flag about the preview.
 */
#pragma once

#include "PtzPeers.h"

// The PTZ view model's peers in the running program: the device-control service, the
// preview view model, the saved preferences and the global signal hub.
class PtzProgramPeers final : public PtzPeers {
    Q_OBJECT
public:
    // PtzStartup.cpp lists the PowerOnPosManage entry ahead of this object because the peers
    // connect to that service; keep that order when start-up changes.
    PtzProgramPeers();

    void sendSetMusicMode(const QString& deviceKey, MusicMode mode) override;
    void sendSetDenoiseMode(const QString& deviceKey, DenoiseMode mode) override;
    void sendSetImageHdrSwitch(const QString& deviceKey, bool on) override;
    void sendSetLowLightSwitch(const QString& deviceKey, bool on) override;
    void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on) override;
    void sendSetAutoShutdownTime(const QString& deviceKey, TimeType time) override;
    void sendSetSingleClickOfPower(const QString& deviceKey, SingleClickFunType fun) override;
    // Has the same parameter types as sendSetAutoShutdownTime(), so the compiler does not notice
    // when one is called in place of the other.
    void sendSetPrivacyTriggerTime(const QString& deviceKey, TimeType time) override;
    void sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on) override;
    void resetCloud(const QString& deviceKey) override;
    void restoreEffectParams(const QString& deviceKey) override;
    void resetFactory(const QString& deviceKey) override;
    void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) override;
    // objId has the same 8-bit width as the result of ptz_track::nextTargetId(), where 0 stands
    // for a device without id support.
    void sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w,
                            float h, float conf) override;
    void sendSetObjectTrackReport(const QString& deviceKey, bool enable) override;
    // The answer cannot come back through this call, which returns void; isParamAuto(), in
    // contrast, answers on the spot.
    void sendGetObjectTrack(const QString& deviceKey) override;
    void sendGetObjectTrackReport(const QString& deviceKey) override;
    void sendSetDeviceAlias(const QString& deviceKey, const QString& alias) override;
    void sendSetFocusMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square) override;
    // Metering takes the FocusMode type too, so its parameter list equals that of
    // sendSetFocusMode() and only the method name tells them apart.
    void sendSetMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square) override;
    void sendSetWbFineTune(const QString& deviceKey, int uiVal) override;
    void sendSetLedLight(const QString& deviceKey, LedIndicatorType type, quint8 val) override;
    void sendSetLightRgbColor(const QString& deviceKey, LightColor color) override;
    bool isParamAuto(const QString& deviceKey, FilterParamKey key) const override;
    void sendSetLedLightSwitch(const QString& deviceKey, LedIndicatorType type, bool on) override;
    void sendSetLightMode(const QString& deviceKey, RepairLightMode mode) override;
    void ensureLightColorType(const QString& deviceKey, LightColorType type) override;
    void sendSetLightBrightness(const QString& deviceKey, RepairLightMode mode, quint8 brightness) override;
    // h is 16 bits wide while s and l have 8, so a hue above 255 passes through without being cut.
    void sendSetLightPaletteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) override;
    void sendSetLightBreathingSwitch(const QString& deviceKey, bool on) override;
    void sendSetLightPowerOnEffectSwitch(const QString& deviceKey, bool on) override;
    void sendSaveLightFavoriteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) override;
    // The favourite is identified by its colour and not by a list index, so the caller must supply
    // all three components.
    void sendDeleteLightFavoriteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) override;
    bool useNewPresetRgb() const override;
    bool useDeviceRgbForPresetFavorite() const override;
    void sendSetGimbalMode(const QString& deviceKey, GimbalMode mode) override;
    void sendSetGimbalFollowSpeed(const QString& deviceKey, GimbalFollowSpeed speed) override;
    void sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType) override;
    void sendSetMotorPos(const QString& deviceKey, MotorType motor, float pos) override;
    void sendSetReverseSta(const QString& deviceKey, ReverseType type, quint8 value) override;
    void sendSetUvcVideoDir(const QString& deviceKey, quint8 dir) override;
    void unionRemoteDevice(const QString& deviceKey) override;
    // Takes no preset key, unlike update, apply and delete, which need the key of an existing
    // preset.
    void addPresetPos(const QString& deviceKey, bool virtualPtz) override;
    void updatePresetPos(const QString& deviceKey, const QString& presetPosKey, bool virtualPtz) override;
    void applyPresetPos(const QString& deviceKey, const QString& presetPosKey, bool virtualPtz) override;
    void deletePresetPos(const QString& deviceKey, const QString& presetPosKey) override;
    // Gives a value for all three axes at once, whereas updateRelativePos() takes one direction
    // and a step.
    void updateJoystickPos(const QString& deviceKey, float yawPos, float pitchPos, float rollPos) override;
    void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float step,
                           bool isLongPress) override;
    void setPowerOnPos(const QString& deviceKey) override;
    void clearPowerOnPos(const QString& deviceKey) override;
    QString powerOnScreenshotPath(const QString& deviceKey) const override;
    bool hasPowerOnPos(const QString& deviceKey) const override;
    bool supportsPowerOnPos(const QString& deviceKey) const override;

    // The list is returned by value, so its length and order stay fixed for the caller even if the
    // previews change later.
    QList<PreviewSlot> previewItems() const override;
    int areaClipState(const QString& deviceKey) const override;
    bool objectTrackGuideHidden() const override;

private:
    // Starts false and is not mutable, so const queries such as previewItems() can read it but
    // cannot set it.
    bool previewReady_ = false;
};
