/*
 * Relays SD-card requests to DeviceControlManage and brings reports back by connecting the
 * managers' signals straight to the base class's signals. Abnormal-recording notices are joined in
 * the constructor, the support-parameter lists of the USB and network managers as soon as those
 * managers exist. Each request calls connectServices before it is sent, so that a report it
 * triggers has a way back to the view model.
 */
#include "SdCardProgram.h"

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "NetConfigManage.h"

SdCardProgramPeers::SdCardProgramPeers()
{
    connect(DeviceControlManage::Instance(), &DeviceControlManage::sigShowSdCardRecordAbnormalInfo, this,
            &SdCardPeers::showSdCardRecordAbnormalInfo);
    // The HID and network configuration services start after the view models: their
    // reports are joined when they exist, at the latest with the first request.
    connectServices();
}

void SdCardProgramPeers::connectServices()
{
    // Without the flag, a second pass would connect the same signal again and one report would
    // arrive twice. A null instance leaves the flag false, so the next request tries again. The
    // network service below has its own flag, because the two may appear at different times.
    if (HidConfigManage* hid = HidConfigManage::Instance(); hid && !hidConnected_) {
        hidConnected_ = true;
        connect(hid, &HidConfigManage::sigSdRecordSupportVideoParamChanged, this,
                &SdCardPeers::sdRecordSupportVideoParamChanged);
    }
    if (NetConfigManage* net = NetConfigManage::Instance(); net && !netConnected_) {
        netConnected_ = true;
        connect(net, &NetConfigManage::sigSdRecordSupportVideoParamChanged, this,
                &SdCardPeers::sdRecordSupportVideoParamChanged);
    }
}

void SdCardProgramPeers::sendGetSdcardRecordSupportVideoParam(const QString& deviceKey)
{
    connectServices();
    DeviceControlManage::Instance()->sendGetSdcardRecordSupportVideoParam(deviceKey);
}

void SdCardProgramPeers::sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info)
{
    connectServices();
    DeviceControlManage::Instance()->sendSetSdcardRecordParam(deviceKey, info);
}

void SdCardProgramPeers::sendSetSdRecordSegmentDuration(const QString& deviceKey, TimeType duration)
{
    connectServices();
    DeviceControlManage::Instance()->sendSetSdRecordSegmentDuration(deviceKey, duration);
}

void SdCardProgramPeers::toggleSdRecordSta(const QString& deviceKey)
{
    connectServices();
    DeviceControlManage::Instance()->toggleSdRecordSta(deviceKey);
}

void SdCardProgramPeers::sendGetSdcardInfo(const QString& deviceKey)
{
    connectServices();
    DeviceControlManage::Instance()->sendGetSdcardInfo(deviceKey);
}

void SdCardProgramPeers::setSdRecordStaConfig(const QString& deviceKey, RecordSta sta)
{
    connectServices();
    DeviceControlManage::Instance()->setSdRecordStaConfig(deviceKey, sta);
}
