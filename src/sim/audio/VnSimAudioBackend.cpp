#include "VnSimAudioBackend.h"

#include <algorithm>

namespace vn::sim {

void SimAudioBackend::addDevice(const vn::os::audio::AudioDeviceEntry& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        devices_.push_back(device);
    }
    notify();
}

void SimAudioBackend::addUsbMic(uint32_t id, const std::string& name, uint16_t vendorId, uint16_t productId,
                                const std::string& serial, const std::string& sourceName)
{
    vn::os::audio::AudioDeviceEntry entry;
    entry.id = id;
    entry.name = name;
    entry.uid = vn::os::audio::makeUsbAudioUid(vendorId, productId, serial, sourceName);
    entry.modelUid = vn::os::audio::makeUsbAudioModelUid(vendorId, productId);
    entry.hasInput = true;
    addDevice(entry);
}

bool SimAudioBackend::removeDevice(uint32_t id)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
        if (it == devices_.end())
            return false;
        devices_.erase(it);
    }
    notify();
    return true;
}

int SimAudioBackend::listenerCount() const
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    return static_cast<int>(listeners_.size());
}

std::vector<vn::os::audio::AudioDeviceEntry> SimAudioBackend::devices()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

int SimAudioBackend::addDevicesListener(std::function<void()> listener)
{
    if (!listener)
        return 0;
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_[++nextToken_] = std::move(listener);
    return nextToken_;
}

void SimAudioBackend::removeDevicesListener(int token)
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_.erase(token);
}

void SimAudioBackend::notify()
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    for (auto& l : listeners_)
        l.second();
}

}  // namespace vn::sim
