#include "DeviceControlManage.h"

#include "VideoDeviceManage.h"

DeviceControlManage* DeviceControlManage::Instance()
{
    static DeviceControlManage instance;
    return &instance;
}

DeviceControlManage::DeviceControlManage(VideoDeviceManage* registry, QObject* parent)
    : QObject(parent), registry_(registry)
{}

VideoDeviceManage* DeviceControlManage::registry() const
{
    return registry_ ? registry_ : VideoDeviceManage::Instance();
}

std::optional<VideoDeviceInfo> DeviceControlManage::findDevice(const QString& deviceKey) const
{
    return registry()->findVideoDeviceByKey(deviceKey);
}

DeviceCtrlConfig DeviceControlManage::ctrlConfigOf(const VideoDeviceInfo& device)
{
    return device.deviceCtrlConfig().value_or(DeviceCtrlConfig());
}

void DeviceControlManage::storeCtrlConfig(const VideoDeviceInfo& device, const DeviceCtrlConfig& config)
{
    registry()->updateDeviceCtrlConfig(device.deviceKey(), config);
}

DeviceMicInfo DeviceControlManage::micInfoOf(const VideoDeviceInfo& device)
{
    return device.deviceMicInfo().value_or(DeviceMicInfo());
}

void DeviceControlManage::storeMicInfo(const VideoDeviceInfo& device, const DeviceMicInfo& info)
{
    registry()->updateDeviceMicInfo(device.deviceKey(), info);
}
