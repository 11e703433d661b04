#pragma once

#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// Device mode of the USB cameras with its read-back (once after a set, and while the
// device stands by) and the privacy trigger time. GUI thread only.
class HidConfigDeviceMode : private HidConfigConcern {
public:
    explicit HidConfigDeviceMode(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendSetDeviceMode(const QString& deviceKey, const DeviceMode& mode);
    void sendGetDeviceMode(const QString& deviceKey);
    void sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time);
    void sendGetPrivacyTriggerTime(const QString& deviceKey);
    // One read-back at a time per device.
    void scheduleModeReadback(const QString& deviceKey);
    void pollDeviceModeWhileStandby(const QString& deviceKey);
    // The mode and privacy-time replies; true when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);

    QSet<QString>& readbackKeys() { return modeReadbackKeys_; }
    QSet<QString>& standbyPollKeys() { return standbyModePollKeys_; }

private:
    QSet<QString> standbyModePollKeys_;
    QSet<QString> modeReadbackKeys_;
};
