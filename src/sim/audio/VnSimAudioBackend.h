#pragma once

// Simulated audio devices: a scripted device list whose changes call the listeners
// (on the calling thread).

#include "VnAudioPlatform.h"

#include <map>
#include <mutex>

namespace vn::sim {

class SimAudioBackend final : public vn::os::audio::AudioBackend {
public:
    // Adds a device (listeners are told).
    void addDevice(const vn::os::audio::AudioDeviceEntry& device);
    // A USB microphone in the platform's identity form.
    void addUsbMic(uint32_t id, const std::string& name, uint16_t vendorId, uint16_t productId,
                   const std::string& serial, const std::string& sourceName);
    bool removeDevice(uint32_t id);
    int listenerCount() const;

    std::vector<vn::os::audio::AudioDeviceEntry> devices() override;
    int addDevicesListener(std::function<void()> listener) override;
    void removeDevicesListener(int token) override;

private:
    void notify();

    mutable std::mutex mutex_;
    std::vector<vn::os::audio::AudioDeviceEntry> devices_;
    mutable std::mutex listenerMutex_;
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 0;
};

}  // namespace vn::sim
