#pragma once

// The commands of the configuration services that device control routes to. Each
// service installs its side at start-up; until then the commands for it are dropped.

#include "DeviceControlTypes.h"
#include "DeviceMicInfo.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"
#include "VideoDeviceInfo.h"

#include <QString>

// The commands the USB and the network cameras both take, under one name.
class DeviceControlCamera {
public:
    virtual ~DeviceControlCamera() = default;
    virtual void sendSetDeviceMode(const QString& key, DeviceMode mode) = 0;
    virtual void sendSetImageHdrSwitch(const QString& key, bool on) = 0;
    virtual void sendSetPrivacyTriggerTime(const QString& key, TimeType time) = 0;
    virtual void sendSetAutoShutdownTime(const QString& key, TimeType time) = 0;
    virtual void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on) = 0;
    virtual void sendSetMicSwitch(const QString& key, DeviceMicType type) = 0;
    virtual void sendSetMicIsAgc(const QString& key, bool on) = 0;
    virtual void sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on) = 0;
    virtual void sendSetLedLight(const QString& key, LedIndicatorType type, quint8 value) = 0;
    virtual void sendSetSingleClickOfPower(const QString& key, SingleClickKeyType keyType, SingleClickFunType fun) = 0;
    virtual void sendGetDeviceAlias(const QString& key) = 0;
    virtual void sendSetDeviceAlias(const QString& key, const QString& alias) = 0;
    // Gimbal and metering.
    virtual void sendGetMotorPos(const QString& key, const QString& presetPosKey, MotorType motor) = 0;
    virtual void sendSetMotorPowerOnDefaultPosMode(const QString& key, DefaultPosMode mode) = 0;
    virtual void sendSetMeterMode(const QString& key, FocusMode mode, const SquareInfo& area) = 0;
    // SD card.
    virtual void sendSetSdcardFormat(const QString& key) = 0;
    virtual void sendGetSdcardInfo(const QString& key) = 0;
    virtual void sendGetSdcardRecordSupportVideoParam(const QString& key) = 0;
    virtual void sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width, int height,
                                          int fps, int audioFormat, int audioBitrate, int audioChannel) = 0;
    virtual void sendSetSdRecordSegmentDuration(const QString& key, TimeType duration) = 0;
    // Resets.
    virtual void sendResetFactory(const QString& key) = 0;
};

// The HID configuration of the USB cameras: the shared commands and these. The service
// picks the device's channel for the object-track and SD-card queries.
class DeviceControlHid : public DeviceControlCamera {
public:
    virtual void sendSetLowLightSwitch(const QString& key, bool on) = 0;
    virtual void sendSetGimbalMode(const QString& key, GimbalMode mode) = 0;
    virtual void sendSetGimbalFollowSpeed(const QString& key, GimbalFollowSpeed speed) = 0;
    virtual void sendSetMotorEnable(const QString& key, bool enable, quint8 motorType) = 0;
    virtual void sendSetObjectTrack(const QString& key, ObjectTrackMode mode, quint8 objId, float x, float y, float w,
                                    float h, float conf) = 0;
    virtual void sendSetObjectTrackReport(const QString& key, bool enable) = 0;
    virtual void sendGetObjectTrack(const QString& key) = 0;
    virtual void sendGetObjectTrackReport(const QString& key) = 0;
    virtual void sendSetPowerLineMode(const QString& key, bool isAutoMode) = 0;
    virtual void sendSetReverseSta(const QString& key, ReverseType type, quint8 value) = 0;
    virtual void sendSetMusicMode(const QString& key, MusicMode mode) = 0;
    virtual void sendSetDeviceDenoiseSta(const QString& key, bool on) = 0;
    virtual void sendUnionRemoteDevice(const QString& key) = 0;
    virtual void sendSetMultiSpectral(const QString& key, quint8 enable) = 0;
    // Gimbal and focus.
    virtual void sendSetMotorRunning(const QString& key, float yaw, float pitch, float roll) = 0;
    virtual void sendSetMotorRelativePos(const QString& key, MotorType motor, float delta) = 0;
    virtual void sendSetMotorPos(const QString& key, MotorType motor, float pos) = 0;
    virtual void sendSetFocusMode(const QString& key, FocusMode mode, const SquareInfo& area) = 0;
    virtual void sendSetSdcardRecordStatus(const QString& key, RecordSta sta) = 0;
    // Resets.
    virtual void sendGetImageHdrSwitch(const QString& key) = 0;
    virtual void sendResetGimbal(const QString& key) = 0;
};

// The configuration of the network cameras: the shared commands and these. The SD
// support query goes out only when the service knows the camera's link.
class DeviceControlNet : public DeviceControlCamera {
public:
    virtual void sendSetImageFlipSwitch(const QString& key, ReverseType type, quint8 value) = 0;
    virtual void sendSetAudioMode(const QString& key, MusicMode mode) = 0;
    virtual void sendSetMicDecibelsLevel(const QString& key, int dB) = 0;
    virtual void sendSetMicIsMute(const QString& key, bool mute) = 0;
    // Gimbal.
    virtual void sendSetMoveMotorWithOneKey(const QString& key, float yaw, float pitch, float roll) = 0;
    virtual void sendSetMotorRelativePosition(const QString& key, MotorType motor, float delta) = 0;
    virtual void sendSetMotorPosition(const QString& key, MotorType motor, float pos) = 0;
    virtual void sendSetSdcardRecordStart(const QString& key) = 0;
    virtual void sendSetSdcardRecordStop(const QString& key) = 0;
    // Resets.
    virtual void sendResetUvc(const QString& key) = 0;
};

// The microphone of a USB camera.
class DeviceControlUac {
public:
    virtual ~DeviceControlUac() = default;
    virtual void sendSetMicDecibelsLevel(const QString& key, quint32 deviceIndex, float dB) = 0;
    virtual void sendSetMicVolume(const QString& key, quint32 deviceIndex, float volume) = 0;
    virtual void sendSetMicIsMute(const QString& key, quint32 deviceIndex, bool mute) = 0;
};

// The image-parameter manager: reloads after a camera announced a change.
class DeviceControlUvcParams {
public:
    virtual ~DeviceControlUvcParams() = default;
    virtual void loadSingleUvcParamByUsbDevice(const QString& key, quint32 deviceIndex, FilterParamKey paramKey) = 0;
    virtual void loadUvcParamsByUsbAsyncCtrl(const QString& key, ConnectedType type, quint32 deviceIndex) = 0;
    // Every image parameter of a USB camera to its default, then the Sonix commit of that reset.
    virtual void resetUvc(const QString& key) = 0;
    virtual void commitSonixReset(const QString& key) = 0;
};

// The vendor extension unit of a USB camera, by device index: locks, power-line
// frequency and identity. Each call answers synchronously; false when it failed. A
// successful set is announced by the adapter itself before it returns.
class DeviceControlUvcExt {
public:
    virtual ~DeviceControlUvcExt() = default;
    virtual bool isSonixCtrlAvailable(quint32 deviceIndex) = 0;
    virtual bool getAllLockStatus(quint32 deviceIndex, bool& exposureLock, bool& whiteBalanceLock, bool& focusLock) = 0;
    virtual bool getPowerLineFrequency(quint32 deviceIndex, bool& is60Hz) = 0;
    virtual bool getDeviceSn(quint32 deviceIndex, QString& sn) = 0;
    virtual bool getPcbaCode(quint32 deviceIndex, QString& pcba) = 0;
    virtual bool getDeviceVersion(quint32 deviceIndex, QString& version) = 0;
    virtual bool setExposureLock(quint32 deviceIndex, bool lock) = 0;
    virtual bool setWhiteBalanceLock(quint32 deviceIndex, bool lock) = 0;
    virtual bool setFocusLock(quint32 deviceIndex, bool lock) = 0;
    virtual bool setPowerLineFrequency(quint32 deviceIndex, bool is60Hz) = 0;
};
