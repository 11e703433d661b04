#pragma once

// Simulated audio devices: a scripted device list whose changes call the listeners
// (on the calling thread), and scripted volumes, ranges and mute per input device with
// failures on demand and change events.

#include "VnAudioPlatform.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vn::sim {

class SimAudioBackend final : public vn::os::audio::AudioBackend {
public:
    // Scripted state of one input device.
    struct Source {
        float scalar = 1.0f;
        float db = 0.0f;
        uint32_t mute = 0;
        double minDb = -60.0;
        double maxDb = 0.0;
    };
    // The volume and mute operations, for failures and counts.
    enum class Op {
        Range,
        GetScalar,
        SetScalar,
        GetDb,
        SetDb,
        GetMute,
        SetMute
    };

    // Makes (or replaces) the volume state of device id; operations on a device
    // without state fail.
    void setSource(uint32_t id, const Source& source);
    Source source(uint32_t id) const;
    // Changes the range silently (no event), as a device may.
    void setRange(uint32_t id, double minDb, double maxDb);
    // The operation fails on device id while set.
    void setFailure(uint32_t id, Op op, bool failing);
    // How often the operation was asked of device id.
    int calls(uint32_t id, Op op) const;

    // Change events, delivered on the calling thread to every listener of the device.
    void emitChange(uint32_t id, const std::vector<vn::os::audio::SourceProperty>& changed);
    // An outside change: the new value, then one event naming the property.
    void changeVolume(uint32_t id, float scalar, float db);
    void changeMute(uint32_t id, uint32_t mute);
    int sourceListenerCount(uint32_t id) const;

    // Adds a device (listeners are told).
    void addDevice(const vn::os::audio::AudioDeviceEntry& device);
    // A USB microphone in the platform's identity form.
    void addUsbMic(uint32_t id, const std::string& name, uint16_t vendorId, uint16_t productId,
                   const std::string& serial, const std::string& sourceName);
    bool removeDevice(uint32_t id);
    int listenerCount() const;

    // Output devices. Adding or removing one tells the output listeners (on the calling
    // thread); removing the default one leaves no default.
    void addOutputDevice(const vn::os::audio::AudioOutputEntry& device);
    bool removeOutputDevice(uint32_t id);
    // Makes the output with this uid the default (false when there is none) and tells
    // the output listeners when it is another one than before.
    bool setDefaultOutput(const std::string& uid);
    int outputListenerCount() const;

    std::vector<vn::os::audio::AudioOutputEntry> outputDevices() override;
    int defaultOutputDevice(vn::os::audio::AudioOutputEntry& out) override;
    int addOutputListener(std::function<void(vn::os::audio::OutputEvent)> listener) override;
    void removeOutputListener(int token) override;

    std::vector<vn::os::audio::AudioDeviceEntry> devices() override;
    int addDevicesListener(std::function<void()> listener) override;
    void removeDevicesListener(int token) override;

    int getSourceVolumeRangeDb(uint32_t id, double& minDb, double& maxDb) override;
    int getSourceVolumeScalar(uint32_t id, float& scalar) override;
    int setSourceVolumeScalar(uint32_t id, float scalar) override;
    int getSourceVolumeDb(uint32_t id, float& db) override;
    int setSourceVolumeDb(uint32_t id, float db) override;
    int getSourceMute(uint32_t id, uint32_t& mute) override;
    int setSourceMute(uint32_t id, uint32_t mute) override;
    int addSourceListener(uint32_t id, vn::os::audio::SourceProperty property,
                          vn::os::audio::SourceListener listener) override;
    void removeSourceListener(int token) override;

private:
    void notify();
    void notifyOutput(vn::os::audio::OutputEvent event);
    // Under sourceMutex_: the state of id when op may run on it (counted either way).
    Source* usable(uint32_t id, Op op);

    struct SourceEntry {
        Source state;
        std::map<Op, bool> failing;
        std::map<Op, int> calls;
    };
    struct Watch {
        uint32_t id;
        vn::os::audio::SourceListener listener;
    };

    mutable std::mutex sourceMutex_;
    std::map<uint32_t, SourceEntry> sources_;
    mutable std::mutex watchMutex_;
    std::condition_variable watchIdle_;
    std::map<int, Watch> watches_;
    std::multimap<int, std::thread::id> running_;  // listener calls under way
    int nextWatchToken_ = 0;

    mutable std::mutex mutex_;
    std::vector<vn::os::audio::AudioDeviceEntry> devices_;
    mutable std::mutex listenerMutex_;
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 0;

    std::vector<vn::os::audio::AudioOutputEntry> outputs_;                            // under mutex_
    std::string defaultOutput_;                                                       // under mutex_
    std::map<int, std::function<void(vn::os::audio::OutputEvent)>> outputListeners_;  // under listenerMutex_
};

}  // namespace vn::sim
