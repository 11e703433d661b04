#pragma once

#include <QString>
#include <QtGlobal>

// What the microphone service calls on the services around it.

// Device control: carries microphone state into the device registry.
class UacDeviceControl {
public:
    virtual ~UacDeviceControl() = default;
    virtual void setDeviceMicIsMuteConfig(const QString& deviceKey, bool mute) = 0;
    virtual void setDeviceMicGainConfig(const QString& deviceKey, float gain, float volume) = 0;
    virtual void setDeviceMicGainRangeConfig(const QString& deviceKey, float minGain, float maxGain) = 0;
};

// Device view controller: the microphone of a USB camera.
class UacMicLookup {
public:
    virtual ~UacMicLookup() = default;
    // The index of the microphone of the USB device with that index; 0 when there is none.
    virtual quint32 getMicIndexByDeviceIndex(quint32 deviceIndex) = 0;
};
