#pragma once

// Simulated audio devices: a scripted device list whose changes call the listeners
// (on the calling thread), and scripted volumes, ranges and mute per input device with
// failures on demand and change events.

#include "VnAudioPlatform.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vn::sim {

// A simulated playback stream, pulled on a virtual clock by whoever drives it (a test):
// each pull runs the render callback on the pulling thread.
class SimPlayback {
public:
    SimPlayback(std::string uid, const vn::os::audio::AudioOutputFormat& format,
                vn::os::audio::AudioRenderCallback render);

    // While playing: renders the whole frames that `ms` more of virtual time make due
    // (fractions carry over) and appends them to rendered(). Returns the bytes rendered.
    size_t advance(int64_t ms);
    // While playing: one render request of `bytes` bytes into dst. False otherwise.
    bool renderInto(void* dst, size_t bytes);
    // The bytes advance() rendered so far; they are taken.
    std::vector<uint8_t> takeRendered();

    const std::string& uid() const { return uid_; }
    const vn::os::audio::AudioOutputFormat& format() const { return format_; }
    bool isPlaying() const;
    bool isStopped() const;
    float volume() const;

    // Called by the stream.
    void setPlaying(bool playing);
    void stop();
    void setVolume(float volume);

private:
    const std::string uid_;
    const vn::os::audio::AudioOutputFormat format_;
    vn::os::audio::AudioRenderCallback render_;  // under pullMutex_
    std::mutex pullMutex_;                       // held through a render call
    mutable std::mutex stateMutex_;
    bool playing_ = false;
    bool stopped_ = false;
    float volume_ = 1.0f;
    int64_t dueMicroFrames_ = 0;  // frames x 1000 not yet rendered
    std::vector<uint8_t> rendered_;
};

class SimAudioBackend final : public vn::os::audio::AudioBackend {
public:
    SimAudioBackend() = default;
    ~SimAudioBackend() override;
    SimAudioBackend(const SimAudioBackend&) = delete;
    SimAudioBackend& operator=(const SimAudioBackend&) = delete;

    // The computer's sound server behind the scripted outputs (a scenario's speakers and
    // the virtual audio device are the computer's): its outputs follow the scripted ones,
    // its default stands while no scripted one is the default, playback on an output only
    // it has goes to it, and its output changes reach the output listeners. Set once,
    // before the backend is used.
    void setOutputServer(std::shared_ptr<vn::os::audio::AudioBackend> server);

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
    // Playback on the first output of the uid; the stream made last is the current one.
    std::unique_ptr<vn::os::audio::AudioOutputStream> openOutput(const std::string& uid,
                                                                 const vn::os::audio::AudioOutputFormat& format,
                                                                 vn::os::audio::AudioRenderCallback render,
                                                                 std::string* error) override;
    // The playback opened last, or null; it stays readable after the stream ended.
    std::shared_ptr<SimPlayback> playback() const;
    int playbackCount() const;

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
    // Counts the call, and applies `apply` to the source under its lock unless it fails: 0, or -1.
    template <class F> int onSource(uint32_t id, Op op, F&& apply);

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
    std::shared_ptr<SimPlayback> playback_;                                           // under mutex_
    int playbackCount_ = 0;                                                           // under mutex_
    std::shared_ptr<vn::os::audio::AudioBackend> server_;                             // set once, before use
    int serverToken_ = 0;
};

}  // namespace vn::sim
