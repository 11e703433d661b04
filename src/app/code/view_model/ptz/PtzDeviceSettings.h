#pragma once

#include "DeviceMicInfo.h"
#include "PtzDeviceContext.h"

#include <QString>

#include <optional>

// The plain setting commands of the device pages (one call into the device control each,
// nothing kept) and the gain range of the device microphone's slider. GUI thread only.
class PtzDeviceSettings : private PtzFeature {
public:
    explicit PtzDeviceSettings(const PtzDeviceContext& context);

    void changeMusicMode(QString deviceKey, int mode);
    void changeDenoiseMode(QString deviceKey, int mode);
    void changeIsHdrOpen(QString deviceKey, bool isOpen);
    void changeIsLowLightOpen(QString deviceKey, bool isOpen);
    void changeAutoPowerOffTime(QString deviceKey, int mode);
    void changeIsPowerOnWhenUsbConnect(QString deviceKey, bool isOpen);
    void changeSingleClickOfPower(QString deviceKey, uchar val);
    void changePrivacyTime(QString deviceKey, int mode);
    void changeIsOpenPalmGesture(QString deviceKey, bool isOpen);
    void changeIsOpenYesGesture(QString deviceKey, bool isOpen);
    void resetCloud(QString deviceKey);
    void restoreEffectParams(QString deviceKey);
    void resetFactory(QString key);

    float wirelessGainMin() const { return wirelessGainMin_; }
    float wirelessGainMax() const { return wirelessGainMax_; }
    void setWirelessGainMin(float v);
    void setWirelessGainMax(float v);
    // The controlled device's microphone record gives the range; an absent one leaves it.
    void onDeviceMicInfoChanged(QString deviceKey, std::optional<DeviceMicInfo> info);

private:
    float wirelessGainMin_ = -3.0f;
    float wirelessGainMax_ = 3.0f;
};
