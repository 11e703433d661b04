// The hotkey actions' neighbours in the running program: the process-wide singletons.

#include "DeviceControlManage.h"
#include "HotkeyServices.h"
#include "PresetPosManage.h"
#include "PreviewItem.h"
#include "PreviewVM.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"

#include <QDebug>

#include <memory>

namespace {

class ProgramHotkeyServices final : public HotkeyServices {
public:
    std::optional<VideoDeviceInfo> controlledDevice() const override
    {
        return VideoDeviceManage::Instance()->findVideoDeviceByKey(QString());
    }
    QList<VideoDeviceInfo> devicesInDisplayOrder() const override
    {
        return VideoDeviceManage::Instance()->getAllConfiguredDevicesInDisplayOrder();
    }
    void setControlledDevice(const QString& deviceKey, quint32 deviceIndex) override
    {
        VideoDeviceManage::Instance()->chooseControlledDevice({deviceKey, deviceIndex});
    }
    PreviewItem* previewItem(quint32 cameraIndex) const override
    {
        for (PreviewItem* item : PreviewVM::Instance()->previewItemList())
            if (item && item->cameraIndex() == cameraIndex)
                return item;
        return nullptr;
    }
    void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) override
    {
        UvcFilterManage::Instance()->changeUvcParam(deviceKey, key, value, isAuto);
    }
    void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) override
    {
        DeviceControlManage::Instance()->sendSetDeviceMode(deviceKey, mode);
    }
    void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direction, float toPos) override
    {
        DeviceControlManage::Instance()->updateRelativePos(deviceKey, direction, toPos);
    }
    void sendSetMotorDefaultPos(const QString& deviceKey) override
    {
        DeviceControlManage::Instance()->sendSetMotorDefaultPos(deviceKey);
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
        qInfo() << "EMIT sigRemoteAppliedPresetPos, deviceKey:" << deviceKey << "| presetPosKey:" << presetPosKey;
        emit VnGlobalSignalSlot::instance()->sigRemoteAppliedPresetPos(deviceKey, presetPosKey);
    }
};

}  // namespace

std::shared_ptr<HotkeyServices> makeProgramHotkeyServices()
{
    return std::make_shared<ProgramHotkeyServices>();
}
