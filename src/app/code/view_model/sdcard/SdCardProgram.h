#pragma once

#include "SdCardPeers.h"

// The SD-card view model's peers in the running program: the device controls, and the
// USB and network support-parameter reports.
class SdCardProgramPeers final : public SdCardPeers {
    Q_OBJECT
public:
    SdCardProgramPeers();
    void sendGetSdcardRecordSupportVideoParam(const QString& deviceKey) override;
    void sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info) override;
    void sendSetSdRecordSegmentDuration(const QString& deviceKey, TimeType duration) override;
    void toggleSdRecordSta(const QString& deviceKey) override;
    void sendGetSdcardInfo(const QString& deviceKey) override;
    void setSdRecordStaConfig(const QString& deviceKey, RecordSta sta) override;

private:
    void connectServices();
    bool hidConnected_ = false;
    bool netConnected_ = false;
};
