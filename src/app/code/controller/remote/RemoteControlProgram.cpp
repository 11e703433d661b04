// The remote's neighbours in the running program: the process-wide singletons.

#include "AudioVM.h"
#include "AvDeviceInfo.h"
#include "DeviceControlManage.h"
#include "PresetPosManage.h"
#include "PreviewItem.h"
#include "PreviewVM.h"
#include "RecordVM.h"
#include "RemoteControl.h"
#include "RemoteServices.h"
#include "UsbDeviceManager.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"
#include "VnModelManager.h"

#include <QDebug>

namespace {

PreviewItem* firstPreviewItem(quint32 cameraIndex)
{
    for (PreviewItem* item : PreviewVM::Instance()->previewItemList())
        if (item && item->cameraIndex() == cameraIndex)
            return item;
    return nullptr;
}

class ProgramRemoteServices final : public RemoteServices {
public:
    std::optional<VideoDeviceInfo> controlledDevice() const override
    {
        return VideoDeviceManage::Instance()->findVideoDeviceByKey(QString());
    }
    QList<VideoDeviceInfo> allConfiguredDevices() const override
    {
        return VideoDeviceManage::Instance()->getAllConfiguredDevices();
    }
    QList<VideoDeviceInfo> devicesInDisplayOrder() const override
    {
        return VideoDeviceManage::Instance()->getAllConfiguredDevicesInDisplayOrder();
    }
    void setControlledDevice(const QString& deviceKey, quint32 deviceIndex) override
    {
        VideoDeviceManage::Instance()->chooseControlledDevice({deviceKey, deviceIndex});
    }
    std::shared_ptr<AvDeviceInfo> previewAvDeviceInfo(quint32 cameraIndex) const override
    {
        PreviewItem* item = firstPreviewItem(cameraIndex);
        return item ? item->avDeviceInfo() : nullptr;
    }
    bool previewDeviceZoomUsable(quint32 cameraIndex) const override
    {
        PreviewItem* item = firstPreviewItem(cameraIndex);
        return item && item->deviceZoomMode() != 0 && !item->deviceZoomLensSwitchOnly() && item->deviceZoomAvailable();
    }
    void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) override
    {
        UvcFilterManage::Instance()->changeUvcParam(deviceKey, key, value, isAuto);
    }
    void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) override
    {
        DeviceControlManage::Instance()->sendSetDeviceMode(deviceKey, mode);
    }
    void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float step) override
    {
        DeviceControlManage::Instance()->updateRelativePos(deviceKey, direction, step);
    }
    void sendSetMotorDefaultPos(const QString& deviceKey) override
    {
        DeviceControlManage::Instance()->sendSetMotorDefaultPos(deviceKey);
    }
    void confirmFactoryReset(const QString& deviceKey) override
    {
        qInfo() << "remote restore asks to confirm the factory reset of" << deviceKey;
        emit VnGlobalSignalSlot::instance()->sigConfirmFactoryReset(deviceKey);
    }
    bool hasCapability(DeviceType type, DeviceCapability cap) const override
    {
        return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
    }
    void applyVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey) override
    {
        PresetPosManage::Instance()->applyVirtualPresetPos(deviceKey, presetPosKey);
    }
    void setMotorPos(const QString& deviceKey, const QString& presetPosKey) override
    {
        PresetPosManage::Instance()->setMotorPos(deviceKey, presetPosKey);
    }
    void announceAppliedPreset(const QString& deviceKey, const QString& presetPosKey) override
    {
        emit VnGlobalSignalSlot::instance()->sigRemoteAppliedPresetPos(deviceKey, presetPosKey);
    }
    void showTips(const QString& tipsKey) override
    {
        qInfo() << "remote tips" << tipsKey;
        emit VnGlobalSignalSlot::instance()->sigShowRemoteControlTips(tipsKey);
    }
    bool masterMute() const override { return AudioVM::Instance().masterMute(); }
    void changeMasterMute(bool mute) override { AudioVM::Instance().on_MasterMuteChanged(mute); }
    bool recording() const override { return RecordVM::Instance()->recording(); }
    void setRecording(bool on) override { RecordVM::Instance()->setRecording(on); }
};

}  // namespace

namespace {

RemoteControl* makeRemote()
{
    return RemoteControl::makeForProgram(VnModelManager::Instance()).release();
}

constinit vn::Installed<RemoteControl> g_installed{"RemoteControl", &makeRemote};

}  // namespace

RemoteControl* RemoteControl::Instance()
{
    return g_installed.get();
}

vn::Installed<RemoteControl>& RemoteControl::installed()
{
    return g_installed;
}

std::unique_ptr<RemoteControl> RemoteControl::makeForProgram(VnModelManager* models)
{
    auto remote = std::make_unique<RemoteControl>(std::make_shared<ProgramRemoteServices>(), models);
    if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
        QObject::connect(usb, &UsbDeviceManager::remoteEventSig, remote.get(), &RemoteControl::onRemoteEvent);
        QObject::connect(usb, &UsbDeviceManager::remoteLongSig, remote.get(), &RemoteControl::onRemoteLongEvent);
    }
    return remote;
}
