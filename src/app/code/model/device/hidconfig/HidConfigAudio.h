#pragma once

#include "DeviceMicInfo.h"
#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"

#include <QByteArray>
#include <QString>

#include <memory>

class UsbHidCtrl;

// Audio of the USB cameras: pickup mode, microphone in use, automatic gain, input gain,
// mute and denoise, and their replies. GUI thread only.
class HidConfigAudio : private HidConfigConcern {
public:
    explicit HidConfigAudio(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendGetMusicMode(const QString& deviceKey);
    void sendSetMusicMode(const QString& deviceKey, const MusicMode& mode);
    void sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type);
    void setDenoiseStaConfig(const QString& deviceKey, const DenoiseMode& mode);
    // Microphone index on the HID link (0 built-in, 2 external) and the registry's type.
    static DeviceMicType toDeviceMicType(quint8 hidMicType);
    static quint8 toHidDeviceMicType(const DeviceMicType& type);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       const std::shared_ptr<UsbHidCtrl>& ctrl);
};
