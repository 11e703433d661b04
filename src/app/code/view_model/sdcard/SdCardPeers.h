#pragma once

#include "HidDeviceParams.h"
#include "SDCardInfo.h"
#include "SettingEnums.h"

#include <QList>
#include <QObject>
#include <QString>

// The device controls and reports the SD-card recording view model uses. An empty key
// stands for the controlled device. GUI thread; the program's implementation forwards
// the USB and network support-parameter reports and the recording notices.
class SdCardPeers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void sendGetSdcardRecordSupportVideoParam(const QString& deviceKey) = 0;
    virtual void sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info) = 0;
    virtual void sendSetSdRecordSegmentDuration(const QString& deviceKey, TimeType duration) = 0;
    virtual void toggleSdRecordSta(const QString& deviceKey) = 0;
    virtual void sendGetSdcardInfo(const QString& deviceKey) = 0;
    virtual void setSdRecordStaConfig(const QString& deviceKey, RecordSta sta) = 0;

signals:
    void sdRecordSupportVideoParamChanged(QString deviceKey, QList<SupportVideoParam> list);
    void showSdCardRecordAbnormalInfo(QString deviceKey, SdRecordErrType err);
};
