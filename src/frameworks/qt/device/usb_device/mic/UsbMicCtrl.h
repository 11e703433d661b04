#pragma once

// Input volume and mute of one microphone. Every int status is 0 on success and -1 on
// failure; an output is written only on success.
class UsbMicCtrl {
public:
    virtual ~UsbMicCtrl() = default;
    virtual bool isInitialized() = 0;
    virtual int getAudioDeviceVolumeRange(float& minDb, float& maxDb, float& stepDb) = 0;
    virtual int getAudioDeviceVolumeScalar(float& scalar) = 0;
    virtual int setAudioDeviceVolumeScalar(float scalar) = 0;
    virtual int getAudioDeviceVolumeDb(float& db) = 0;
    virtual int setAudioDeviceVolumeDb(float db) = 0;
    virtual int getAudioDeviceMute(int& mute) = 0;
    virtual int setAudioDeviceMute(bool mute) = 0;
};
