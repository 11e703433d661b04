#pragma once

#include "DeviceMicInfo.h"

#include <QString>
#include <QtGlobal>

// What the microphone view model calls around it: the device controls, the device view
// controller's microphone look-up and audio-settings flag, and the level monitor.
class DeviceMicPeers {
public:
    virtual ~DeviceMicPeers() = default;
    // An empty key stands for the controlled device.
    virtual void sendSetMicSwitch(const QString& deviceKey, DeviceMicType type) = 0;
    virtual void sendSetMicGain(const QString& deviceKey, float gain) = 0;
    virtual void sendSetMicVolume(const QString& deviceKey, float volume) = 0;
    virtual void sendSetMicIsAgc(const QString& deviceKey, bool on) = 0;
    virtual void toggleMicIsMute(const QString& deviceKey) = 0;
    // The microphone of the USB camera with that device index; 0 when there is none.
    virtual quint32 getMicIndexByDeviceIndex(quint32 deviceIndex) = 0;
    virtual void setAudioSetDialogVisible(bool visible) = 0;
    virtual void enableAudioLevelMonitor(bool on) = 0;
};
