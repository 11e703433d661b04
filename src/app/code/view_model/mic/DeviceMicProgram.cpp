/*
 * Passes the microphone view model's requests on to the objects that carry them out. Device
 * changes go straight to DeviceControlManage; the microphone look-up and the audio-settings flag
 * go through two std::function hooks kept in one static, which must be installed before those two
 * calls can take effect. The level monitor call is skipped when AvDeviceManager has no instance.
 */
#include "DeviceMicProgram.h"

#include "AvDeviceManager.h"
#include "DeviceControlManage.h"

#include <QLoggingCategory>

namespace {

DeviceMicProgramPeers::ControllerHooks& hooks()
{
    // Built on the first call, so it exists whichever comes first, installing or asking; both
    // hooks start empty.
    static DeviceMicProgramPeers::ControllerHooks h;
    return h;
}

}  // namespace

void DeviceMicProgramPeers::installControllerHooks(ControllerHooks h)
{
    hooks() = std::move(h);
}

void DeviceMicProgramPeers::sendSetMicSwitch(const QString& deviceKey, DeviceMicType type)
{
    DeviceControlManage::Instance()->sendSetMicSwitch(deviceKey, type);
}

void DeviceMicProgramPeers::sendSetMicGain(const QString& deviceKey, float gain)
{
    DeviceControlManage::Instance()->sendSetMicGain(deviceKey, gain);
}

void DeviceMicProgramPeers::sendSetMicVolume(const QString& deviceKey, float volume)
{
    DeviceControlManage::Instance()->sendSetMicVolume(deviceKey, volume);
}

void DeviceMicProgramPeers::sendSetMicIsAgc(const QString& deviceKey, bool on)
{
    DeviceControlManage::Instance()->sendSetMicIsAgc(deviceKey, on);
}

void DeviceMicProgramPeers::toggleMicIsMute(const QString& deviceKey)
{
    DeviceControlManage::Instance()->toggleMicIsMute(deviceKey);
}

quint32 DeviceMicProgramPeers::getMicIndexByDeviceIndex(quint32 deviceIndex)
{
    // With no hook installed the answer is 0, the interface's value for no microphone.
    return hooks().getMicIndexByDeviceIndex ? hooks().getMicIndexByDeviceIndex(deviceIndex) : 0;
}

void DeviceMicProgramPeers::setAudioSetDialogVisible(bool visible)
{
    if (hooks().setAudioSetDialogVisible)
        hooks().setAudioSetDialogVisible(visible);
    else
        qWarning().noquote() << "[AudioLevel] no device view controller for the audio-settings flag:"
                             << (visible ? "true" : "false");
}

void DeviceMicProgramPeers::enableAudioLevelMonitor(bool on)
{
    if (AvDeviceManager* av = AvDeviceManager::instance())
        av->enableAudioLevelMonitor(on);
}
