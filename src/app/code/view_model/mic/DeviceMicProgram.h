#pragma once

#include "DeviceMicPeers.h"

#include <functional>

// The microphone view model's peers in the running program: the device controls and the
// level monitor directly; the device view controller's microphone look-up and
// audio-settings flag through hooks that its start-up installs.
class DeviceMicProgramPeers final : public DeviceMicPeers {
public:
    struct ControllerHooks {
        std::function<quint32(quint32)> getMicIndexByDeviceIndex;
        std::function<void(bool)> setAudioSetDialogVisible;
    };
    static void installControllerHooks(ControllerHooks hooks);

    void sendSetMicSwitch(const QString& deviceKey, DeviceMicType type) override;
    void sendSetMicGain(const QString& deviceKey, float gain) override;
    void sendSetMicVolume(const QString& deviceKey, float volume) override;
    void sendSetMicIsAgc(const QString& deviceKey, bool on) override;
    void toggleMicIsMute(const QString& deviceKey) override;
    quint32 getMicIndexByDeviceIndex(quint32 deviceIndex) override;
    void setAudioSetDialogVisible(bool visible) override;
    void enableAudioLevelMonitor(bool on) override;
};
