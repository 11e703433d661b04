#pragma once

#include "DeviceControlTypes.h"
#include "FillLightConfig.h"
#include "HidDeviceParams.h"
#include "LedIndicatorConfig.h"

#include <QJsonObject>

#include <optional>

// Everything known about the controllable state of one camera. A plain value;
// the registry replaces it as a whole on every change.
struct DeviceCtrlConfig {
    std::optional<DeviceMode> deviceMode;
    std::optional<FocusMode> meterMode;
    std::optional<FocusMode> focusMode;
    std::optional<SquareInfo> focusSquare;  // never serialised
    std::optional<qint32> privacyTime;
    std::optional<bool> isPowerLineAutoMode;  // never serialised
    bool isOpenPalmGesture = false;
    bool isOpenYesGesture = false;
    std::optional<bool> palmGestureAvailable;
    std::optional<bool> yesGestureAvailable;
    std::optional<qint32> rollAxisAngle;
    std::optional<GimbalMode> gimbalMode;
    std::optional<GimbalFollowSpeed> gimbalFollowSpeed;
    std::optional<DevicePostureMode> devicePostureMode;
    bool isGimbalLimitReached = false;
    bool isGimbalProtect = false;
    std::optional<ObjectTrackMode> objectTrackMode;
    std::optional<bool> objectTrackReportEnable;
    bool isAutoRotateWhenUpDown = false;
    bool isReversePTZ = false;
    quint8 devicePlacementOrientation = 0;  // 0 to 3
    bool isHorizontalFlip = false;
    bool isVerticalFlip = false;
    std::optional<MusicMode> musicMode;
    std::optional<DenoiseMode> denoiseMode;
    bool isHdrOpen = false;
    bool isLowLightOpen = false;
    bool isMultiSpectralOpen = false;
    std::optional<qint32> wbFineTune;
    bool isHdmiConnected = false;
    std::optional<HdmiVideoDir> hdmiVideoDir;
    std::optional<UvcVideoDir> uvcVideoDir;
    std::optional<qint32> autoPowerOffTime;
    bool isPowerOnWhenUsbConnect = false;
    quint8 statusLight = 0;
    quint8 batteryLight = 0;
    std::optional<SingleClickFunType> singleClickOfPower;
    std::optional<LedIndicatorConfig> ledIndicatorConfig;
    std::optional<FillLightConfig> fillLightConfig;
    bool isStandby = false;

    QJsonObject toJson() const;
    // Restores only the placement orientation and the reversed-PTZ preference.
    bool fromJson(const QJsonObject& object);
    // 0 sets both availabilities, 2 the palm one, 3 the yes one; others nothing.
    void updateGestureAvailability(GestureType type, std::optional<bool> available);

    bool operator==(const DeviceCtrlConfig&) const = default;
};
