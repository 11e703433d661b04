#pragma once

#include "DeviceControlTypes.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"

#include <QList>
#include <QObject>
#include <QString>

class AvDeviceInfo;

// What the PTZ view model needs beyond the registry: the device controls, the preview
// items and their geometry, the saved guide preference and the notices of those
// services. Lives on the GUI thread. An empty key stands for the controlled device.
class PtzPeers : public QObject {
    Q_OBJECT
public:
    // One item of the preview list; a missing item has an empty key and no info.
    struct PreviewSlot {
        QString deviceKey;
        AvDeviceInfo* info = nullptr;
    };

    virtual void sendSetMusicMode(const QString& deviceKey, MusicMode mode) = 0;
    virtual void sendSetDenoiseMode(const QString& deviceKey, DenoiseMode mode) = 0;
    virtual void sendSetImageHdrSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSetLowLightSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on) = 0;
    virtual void sendSetAutoShutdownTime(const QString& deviceKey, TimeType time) = 0;
    virtual void sendSetSingleClickOfPower(const QString& deviceKey, SingleClickFunType fun) = 0;
    virtual void sendSetPrivacyTriggerTime(const QString& deviceKey, TimeType time) = 0;
    virtual void sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on) = 0;
    virtual void resetCloud(const QString& deviceKey) = 0;
    virtual void restoreEffectParams(const QString& deviceKey) = 0;
    virtual void resetFactory(const QString& deviceKey) = 0;
    virtual void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) = 0;
    virtual void sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y,
                                    float w, float h, float conf) = 0;
    virtual void sendSetObjectTrackReport(const QString& deviceKey, bool enable) = 0;
    virtual void sendGetObjectTrack(const QString& deviceKey) = 0;
    virtual void sendGetObjectTrackReport(const QString& deviceKey) = 0;
    virtual void sendSetDeviceAlias(const QString& deviceKey, const QString& alias) = 0;
    virtual void sendSetFocusMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square) = 0;
    virtual void sendSetMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square) = 0;
    virtual void sendSetWbFineTune(const QString& deviceKey, int uiVal) = 0;
    virtual void sendSetLedLight(const QString& deviceKey, LedIndicatorType type, quint8 val) = 0;
    // The LED indicator's preset colour (the HID light channel 0).
    virtual void sendSetLightRgbColor(const QString& deviceKey, LightColor color) = 0;
    // The fill light: switches (LedIndicatorType 4 the ambient light, 255 the main one),
    // modes, colours and favourites of light channel 0.
    virtual void sendSetLedLightSwitch(const QString& deviceKey, LedIndicatorType type, bool on) = 0;
    virtual void sendSetLightMode(const QString& deviceKey, RepairLightMode mode) = 0;
    // Sends the colour type only when the device's stored one differs.
    virtual void ensureLightColorType(const QString& deviceKey, LightColorType type) = 0;
    virtual void sendSetLightBrightness(const QString& deviceKey, RepairLightMode mode, quint8 brightness) = 0;
    virtual void sendSetLightPaletteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) = 0;
    virtual void sendSetLightBreathingSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSetLightPowerOnEffectSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSaveLightFavoriteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) = 0;
    virtual void sendDeleteLightFavoriteColor(const QString& deviceKey, quint16 h, quint8 s, quint8 l) = 0;
    // The developer flags "orvellxUseNewPresetRgb" and "orvellxUseDeviceRgbForPresetFavorite".
    virtual bool useNewPresetRgb() const = 0;
    virtual bool useDeviceRgbForPresetFavorite() const = 0;
    // Gimbal, motors and mounting.
    virtual void sendSetGimbalMode(const QString& deviceKey, GimbalMode mode) = 0;
    virtual void sendSetGimbalFollowSpeed(const QString& deviceKey, GimbalFollowSpeed speed) = 0;
    virtual void sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType) = 0;
    virtual void sendSetMotorPos(const QString& deviceKey, MotorType motor, float pos) = 0;
    virtual void sendSetReverseSta(const QString& deviceKey, ReverseType type, quint8 value) = 0;
    virtual void sendSetUvcVideoDir(const QString& deviceKey, quint8 dir) = 0;
    virtual void unionRemoteDevice(const QString& deviceKey) = 0;
    // Presets: motor presets or, on cameras without motors, stored view windows.
    virtual void addPresetPos(const QString& deviceKey, bool virtualPtz) = 0;
    virtual void updatePresetPos(const QString& deviceKey, const QString& presetPosKey, bool virtualPtz) = 0;
    virtual void applyPresetPos(const QString& deviceKey, const QString& presetPosKey, bool virtualPtz) = 0;
    virtual void deletePresetPos(const QString& deviceKey, const QString& presetPosKey) = 0;
    // The motor moves the device control handles on its own signals.
    virtual void updateJoystickPos(const QString& deviceKey, float yawPos, float pitchPos, float rollPos) = 0;
    virtual void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float step,
                                   bool isLongPress) = 0;
    virtual void setPowerOnPos(const QString& deviceKey) = 0;
    virtual void clearPowerOnPos(const QString& deviceKey) = 0;
    virtual QString powerOnScreenshotPath(const QString& deviceKey) const = 0;
    virtual bool hasPowerOnPos(const QString& deviceKey) const = 0;
    virtual bool supportsPowerOnPos(const QString& deviceKey) const = 0;
    // Whether an image parameter is automatic; one not loaded for the device counts as automatic.
    virtual bool isParamAuto(const QString& deviceKey, FilterParamKey key) const = 0;

    // The preview items in list order.
    virtual QList<PreviewSlot> previewItems() const = 0;
    // 0 off, 1 selecting, 2 active.
    virtual int areaClipState(const QString& deviceKey) const = 0;
    // The saved preference that hides the tracking guide.
    virtual bool objectTrackGuideHidden() const = 0;

signals:
    void objectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                           float conf);
    void setObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    void setDeviceAliasResult(QString deviceKey, bool success);
    // Delivered queued by the view model.
    void areaClipStateChanged(QString deviceKey, int state);
    void wirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);
    void uvcParamChanged(QString deviceKey, FilterParamKey key);
    void uvcParamsMapLoaded(QString deviceKey);
    void electricSupplyStaChanged(QString deviceKey, bool insufficient);
    void powerOnPosChanged(QString deviceKey);
    void gimbalProtectChanged(QString deviceKey, bool isProtect);
    void remoteAppliedPresetPos(QString deviceKey, QString presetPosKey);
};
