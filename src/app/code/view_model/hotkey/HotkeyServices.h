#pragma once

// What the hotkey actions reach outside the manager: the registry, device control, the
// UVC parameters, the preview items, the model capabilities and the preset manager.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlTypes.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QString>

#include <optional>

class PreviewItem;

class HotkeyServices {
public:
    virtual ~HotkeyServices() = default;

    // A copy of the controlled device's record, or nothing.
    virtual std::optional<VideoDeviceInfo> controlledDevice() const = 0;
    virtual QList<VideoDeviceInfo> devicesInDisplayOrder() const = 0;
    virtual void setControlledDevice(const QString& deviceKey, quint32 deviceIndex) = 0;
    // The first preview item of the camera, or null.
    virtual PreviewItem* previewItem(quint32 cameraIndex) const = 0;
    virtual void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) = 0;
    virtual void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) = 0;
    virtual void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float toPos) = 0;
    virtual void sendSetMotorDefaultPos(const QString& deviceKey) = 0;
    virtual bool hasCapability(DeviceType type, DeviceCapability cap) const = 0;
    virtual void applyVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey) = 0;
    virtual void setMotorPos(const QString& deviceKey, const QString& presetPosKey) = 0;
    virtual void announceAppliedPreset(const QString& deviceKey, const QString& presetPosKey) = 0;
};
