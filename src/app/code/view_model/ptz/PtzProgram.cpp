#include "PtzProgram.h"

#include "AppConfig.h"
#include "DeviceControlManage.h"
#include "PreviewItem.h"
#include "PreviewVM.h"
#include "VnGlobalSignalSlot.h"

namespace {

DeviceControlManage* control()
{
    return DeviceControlManage::Instance();
}

}  // namespace

PtzProgramPeers::PtzProgramPeers()
{
    connect(control(), &DeviceControlManage::sigObjectTrackReport, this, &PtzPeers::objectTrackReport);
    connect(control(), &DeviceControlManage::sigSetObjectTrackResult, this, &PtzPeers::setObjectTrackResult);
    connect(control(), &DeviceControlManage::sigSetDeviceAliasResult, this, &PtzPeers::setDeviceAliasResult);
    // The preview view model is set up by a later start-up row: it is reached only once
    // the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            previewReady_ = true;
            connect(
                PreviewVM::Instance(), &PreviewVM::sigAreaClipStateChanged, this,
                [this](QString key, PreviewVM::AreaClipState state) { emit areaClipStateChanged(key, int(state)); });
        },
        Qt::QueuedConnection);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigWirelessLinkDegraded, this,
            &PtzPeers::wirelessLinkDegraded);
}

void PtzProgramPeers::sendSetMusicMode(const QString& k, MusicMode m)
{
    control()->sendSetMusicMode(k, m);
}
void PtzProgramPeers::sendSetDenoiseMode(const QString& k, DenoiseMode m)
{
    control()->sendSetDenoiseMode(k, m);
}
void PtzProgramPeers::sendSetImageHdrSwitch(const QString& k, bool on)
{
    control()->sendSetImageHdrSwitch(k, on);
}
void PtzProgramPeers::sendSetLowLightSwitch(const QString& k, bool on)
{
    control()->sendSetLowLightSwitch(k, on);
}
void PtzProgramPeers::sendSetIsPowerOnWhenUsbConnect(const QString& k, bool on)
{
    control()->sendSetIsPowerOnWhenUsbConnect(k, on);
}
void PtzProgramPeers::sendSetAutoShutdownTime(const QString& k, TimeType t)
{
    control()->sendSetAutoShutdownTime(k, t);
}
void PtzProgramPeers::sendSetSingleClickOfPower(const QString& k, SingleClickFunType f)
{
    control()->sendSetSingleClickOfPower(k, f);
}
void PtzProgramPeers::sendSetPrivacyTriggerTime(const QString& k, TimeType t)
{
    control()->sendSetPrivacyTriggerTime(k, t);
}
void PtzProgramPeers::sendSetGestureRecogSta(const QString& k, GestureType g, bool on)
{
    control()->sendSetGestureRecogSta(k, g, on);
}
void PtzProgramPeers::resetCloud(const QString& k)
{
    control()->resetCloud(k);
}
void PtzProgramPeers::restoreEffectParams(const QString& k)
{
    control()->restoreEffectParams(k);
}
void PtzProgramPeers::resetFactory(const QString& k)
{
    control()->resetFactory(k);
}
void PtzProgramPeers::sendSetDeviceMode(const QString& k, DeviceMode m)
{
    control()->sendSetDeviceMode(k, m);
}
void PtzProgramPeers::sendSetObjectTrack(const QString& k, ObjectTrackMode m, quint8 id, float x, float y, float w,
                                         float h, float conf)
{
    control()->sendSetObjectTrack(k, m, id, x, y, w, h, conf);
}
void PtzProgramPeers::sendSetObjectTrackReport(const QString& k, bool enable)
{
    control()->sendSetObjectTrackReport(k, enable);
}
void PtzProgramPeers::sendGetObjectTrack(const QString& k)
{
    control()->sendGetObjectTrack(k);
}
void PtzProgramPeers::sendGetObjectTrackReport(const QString& k)
{
    control()->sendGetObjectTrackReport(k);
}
void PtzProgramPeers::sendSetDeviceAlias(const QString& k, const QString& alias)
{
    control()->sendSetDeviceAlias(k, alias);
}

QList<PtzPeers::PreviewSlot> PtzProgramPeers::previewItems() const
{
    QList<PreviewSlot> list;
    if (!previewReady_)
        return list;
    for (PreviewItem* item : PreviewVM::Instance()->previewItemList())
        list.append(item ? PreviewSlot{item->deviceKey(), item->avDeviceInfoPtr()} : PreviewSlot{});
    return list;
}

int PtzProgramPeers::areaClipState(const QString& deviceKey) const
{
    return previewReady_ ? int(PreviewVM::Instance()->areaClipState(deviceKey)) : 0;
}

bool PtzProgramPeers::objectTrackGuideHidden() const
{
    return AppConfig::Instance()->objectTrackManualGuideHidden();
}
