#pragma once

#include "UsbMicCtrl.h"
#include "VnAudioPlatform.h"
#include "VnMutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Microphone control over the platform's audio layer for one input device. Watches the
// device's volume and mute from construction: every change, whoever made it, is read
// again, logged and handed to the callback on the audio layer's notification thread.
class UsbMicCtrlMac : public UsbMicCtrl {
public:
    using Callback = std::function<void(uint32_t index, bool muted, float volumeScalar, float volumeDb)>;

    // index: the microphone's index (for the log line and the callback); deviceId: the
    // audio layer's object id of the input device, 0 for none (every call then fails).
    UsbMicCtrlMac(unsigned index, unsigned deviceId, Callback callback);
    // Returns only when no listener call runs any more; no callback leaves after that.
    ~UsbMicCtrlMac() override;
    UsbMicCtrlMac(const UsbMicCtrlMac&) = delete;
    UsbMicCtrlMac& operator=(const UsbMicCtrlMac&) = delete;

    bool isInitialized() override;
    // The range is read once; later calls return the cached values.
    int getAudioDeviceVolumeRange(float& minDb, float& maxDb, float& stepDb) override;
    int getAudioDeviceVolumeScalar(float& scalar) override;
    int setAudioDeviceVolumeScalar(float scalar) override;
    int getAudioDeviceVolumeDb(float& db) override;
    int setAudioDeviceVolumeDb(float db) override;
    int getAudioDeviceMute(int& mute) override;
    int setAudioDeviceMute(bool mute) override;

    void startMicChangeMonitoring();
    void stopMicChangeMonitoring();

    // The listeners: each calls onStaChanged once when the list names its own property.
    static int volumeChangeListener(const std::vector<vn::os::audio::SourceProperty>& changed, void* client);
    static int muteChangeListener(const std::vector<vn::os::audio::SourceProperty>& changed, void* client);

private:
    void onStaChanged();

    const uint32_t index_;
    std::atomic<bool> initialized_{false};
    vn::Mutex rangeMutex_;
    bool rangeCached_ VN_GUARDED_BY(rangeMutex_) = false;
    float minDb_ VN_GUARDED_BY(rangeMutex_) = 0.0f;
    float maxDb_ VN_GUARDED_BY(rangeMutex_) = 0.0f;
    float stepDb_ VN_GUARDED_BY(rangeMutex_) = 0.0f;
    std::atomic<uint32_t> deviceId_;
    vn::Mutex callbackMutex_;
    Callback callback_ VN_GUARDED_BY(callbackMutex_);

    std::shared_ptr<vn::os::audio::AudioBackend> backend_;
    vn::Mutex listenerMutex_;
    int volumeToken_ VN_GUARDED_BY(listenerMutex_) = 0;
    int muteToken_ VN_GUARDED_BY(listenerMutex_) = 0;
};
