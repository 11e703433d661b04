#pragma once

// What the handheld remote reaches outside itself: the registry, device control, the
// UVC parameters, the preview of the controlled camera, presets, the audio and
// recording view models and the tips of the signal hub.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlTypes.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AvDeviceInfo;

class RemoteServices {
public:
    virtual ~RemoteServices() = default;

    virtual std::optional<VideoDeviceInfo> controlledDevice() const = 0;
    virtual QList<VideoDeviceInfo> allConfiguredDevices() const = 0;
    virtual QList<VideoDeviceInfo> devicesInDisplayOrder() const = 0;
    virtual void setControlledDevice(const QString& deviceKey, quint32 deviceIndex) = 0;

    // The picture of the camera's first preview item, or null without an item.
    virtual std::shared_ptr<AvDeviceInfo> previewAvDeviceInfo(quint32 cameraIndex) const = 0;
    // The camera has a preview item whose device zoom is on, available and not lens-switch only.
    virtual bool previewDeviceZoomUsable(quint32 cameraIndex) const = 0;

    virtual void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) = 0;
    virtual void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) = 0;
    virtual void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float step) = 0;
    virtual void sendSetMotorDefaultPos(const QString& deviceKey) = 0;
    // Asks the user to confirm a factory reset of the camera; the reset follows the answer.
    virtual void confirmFactoryReset(const QString& deviceKey) = 0;
    virtual bool hasCapability(DeviceType type, DeviceCapability cap) const = 0;
    virtual void applyVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey) = 0;
    virtual void setMotorPos(const QString& deviceKey, const QString& presetPosKey) = 0;
    virtual void announceAppliedPreset(const QString& deviceKey, const QString& presetPosKey) = 0;
    virtual void showTips(const QString& tipsKey) = 0;

    virtual bool masterMute() const = 0;
    virtual void changeMasterMute(bool mute) = 0;
    virtual bool recording() const = 0;
    virtual void setRecording(bool on) = 0;
};
