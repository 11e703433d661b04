#include "SdCardProgram.h"

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "NetConfigManage.h"

SdCardProgramPeers::SdCardProgramPeers()
{
    connect(HidConfigManage::Instance(), &HidConfigManage::sigSdRecordSupportVideoParamChanged, this,
            &SdCardPeers::sdRecordSupportVideoParamChanged);
    connect(NetConfigManage::Instance(), &NetConfigManage::sigSdRecordSupportVideoParamChanged, this,
            &SdCardPeers::sdRecordSupportVideoParamChanged);
    connect(DeviceControlManage::Instance(), &DeviceControlManage::sigShowSdCardRecordAbnormalInfo, this,
            &SdCardPeers::showSdCardRecordAbnormalInfo);
}

void SdCardProgramPeers::sendGetSdcardRecordSupportVideoParam(const QString& deviceKey)
{
    DeviceControlManage::Instance()->sendGetSdcardRecordSupportVideoParam(deviceKey);
}

void SdCardProgramPeers::sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info)
{
    DeviceControlManage::Instance()->sendSetSdcardRecordParam(deviceKey, info);
}

void SdCardProgramPeers::sendSetSdRecordSegmentDuration(const QString& deviceKey, TimeType duration)
{
    DeviceControlManage::Instance()->sendSetSdRecordSegmentDuration(deviceKey, duration);
}

void SdCardProgramPeers::toggleSdRecordSta(const QString& deviceKey)
{
    DeviceControlManage::Instance()->toggleSdRecordSta(deviceKey);
}

void SdCardProgramPeers::sendGetSdcardInfo(const QString& deviceKey)
{
    DeviceControlManage::Instance()->sendGetSdcardInfo(deviceKey);
}

void SdCardProgramPeers::setSdRecordStaConfig(const QString& deviceKey, RecordSta sta)
{
    DeviceControlManage::Instance()->setSdRecordStaConfig(deviceKey, sta);
}
