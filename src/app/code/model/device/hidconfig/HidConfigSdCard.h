#pragma once

#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "SDCardInfo.h"
#include "SettingEnums.h"

#include <QByteArray>
#include <QString>

#include <memory>

class UsbHidCtrl;
class VideoDeviceInfo;

// SD card 0 of the USB cameras: capacity, format, recording parameters, start and stop,
// state, running time, segment duration, supported formats and recording errors, and
// their replies. GUI thread only.
class HidConfigSdCard : private HidConfigConcern {
public:
    explicit HidConfigSdCard(const HidConfigContext& context) : HidConfigConcern(context) {}

    // The reads use the controller given, else the device's.
    void sendGetSdcardInfo(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetSdcardRecordParam(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetSdcardRecordStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetSdcardRecordTime(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetSdRecordSegmentDuration(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetSdcardRecordSupportVideoParam(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetSdcardFormat(const QString& deviceKey);
    void sendSetSdcardRecordParam(const QString& deviceKey, int videoFormat, int videoBitrate, int videoWidth,
                                  int videoHeight, int fps, int audioFormat, int audioBitrate, int audioChannels);
    void sendSetSdcardRecordStatus(const QString& deviceKey, const RecordSta& sta);
    void sendSetSdRecordSegmentDuration(const QString& deviceKey, const TimeType& duration);
    void setSdCardInfoConfig(const QString& deviceKey, const SdInfo& info);
    void setSdCardRecordInfoConfig(const QString& deviceKey, const SdRecordInfo& info);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       const std::shared_ptr<UsbHidCtrl>& ctrl, const VideoDeviceInfo& device);
};
