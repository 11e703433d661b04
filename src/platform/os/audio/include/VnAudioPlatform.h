#pragma once

// Audio devices of the platform: the device list (with the USB identity of USB
// microphones) and a change listener, and the volume and mute of one input device with
// their change listeners. The Linux backend is PulseAudio; tests install a simulated one.
//
// Identity strings. uid names the device; a USB microphone's uid is
// "usb:<VID>:<PID>:<serial>:<source>" (VID and PID four uppercase hex digits, source the
// PulseAudio source name), and its modelUid is "usb:<VID>:<PID>". Any other device has
// its source name as uid and an empty modelUid.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::os::audio {

struct AudioDeviceEntry {
    uint32_t id = 0;            // object id of the device (PulseAudio source index + 1); 0 is none
    std::string name;           // human-readable name
    std::string uid;
    std::string modelUid;
    bool hasInput = false;      // the device records (a monitor of an output does not)
};

// An output device (PulseAudio sink).
struct AudioOutputEntry {
    uint32_t id = 0;   // object id of the device (PulseAudio sink index + 1); 0 is none
    std::string name;  // human-readable name
    std::string uid;   // sink name
};

// What changed about the outputs.
enum class OutputEvent {
    DefaultOutputChanged,  // another device became the default output
    OutputDevicesChanged,  // an output device came or went
};

// A watched property of an input device.
enum class SourceProperty {
    VolumeScalar,  // the volume, 0.0 (silent) to 1.0 (nominal)
    Mute,
};

// Called with the properties of the device that changed (possibly several, possibly
// not the one it was added for); runs on a thread of the backend.
using SourceListener = std::function<void(const std::vector<SourceProperty>& changed)>;

// Sample layout of a playback stream: 16-bit signed or 32-bit float, interleaved.
enum class OutputSampleType {
    Int16,
    Float32,
};

struct AudioOutputFormat {
    OutputSampleType type = OutputSampleType::Float32;
    int channels = 2;
    int rate = 48000;
    int bytesPerFrame() const { return channels * (type == OutputSampleType::Float32 ? 4 : 2); }
};

// Fills `bytes` bytes of interleaved samples at `data` (a whole number of frames); the
// buffer comes uninitialised. Runs on the output's own thread, once per request: it
// must not block for long, allocate or call back into the stream.
using AudioRenderCallback = std::function<void(void* data, size_t bytes)>;

// One playback stream into an output device, made paused. Every call returns 0 on
// success and -1 on failure; any thread but the render callback's.
class AudioOutputStream {
public:
    // Stops the stream; no render call runs any more once it returned.
    virtual ~AudioOutputStream() = default;
    virtual int play() = 0;
    virtual int pause() = 0;
    // Ends the stream; later calls fail. Returns when no render call runs any more.
    virtual int stop() = 0;
    // Linear volume of the stream, 0.0 to 1.0.
    virtual int setVolume(float volume) = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // All devices, in the platform's order.
    virtual std::vector<AudioDeviceEntry> devices() = 0;
    // The listener runs on a thread of the backend whenever the device list changes; it
    // must not call back into the backend. Returns a token (> 0) or 0 on failure.
    virtual int addDevicesListener(std::function<void()> listener) = 0;
    // Returns only when no call of that listener is running any more.
    virtual void removeDevicesListener(int token) = 0;

    // Volume and mute of the input device with object id `id`. Every call returns 0 on
    // success and -1 on failure (unknown device, refused value, no audio server); an
    // output is written only on success. Values are passed on unchanged (no clamping):
    // a value the platform cannot take is refused.
    //
    // The decibel range the device's volume spans.
    virtual int getSourceVolumeRangeDb(uint32_t id, double& minDb, double& maxDb) = 0;
    virtual int getSourceVolumeScalar(uint32_t id, float& scalar) = 0;
    virtual int setSourceVolumeScalar(uint32_t id, float scalar) = 0;
    virtual int getSourceVolumeDb(uint32_t id, float& db) = 0;
    virtual int setSourceVolumeDb(uint32_t id, float db) = 0;
    virtual int getSourceMute(uint32_t id, uint32_t& mute) = 0;
    virtual int setSourceMute(uint32_t id, uint32_t mute) = 0;

    // Watches one property of the device. The listener may call the volume and mute
    // operations above. Returns a token (> 0) or 0 on failure.
    virtual int addSourceListener(uint32_t id, SourceProperty property, SourceListener listener) = 0;
    // Returns only when no call of that listener is running any more (at once when
    // called from inside that listener).
    virtual void removeSourceListener(int token) = 0;

    // Output devices, in the platform's order; none by default.
    virtual std::vector<AudioOutputEntry> outputDevices() { return {}; }
    // The default output; 0 on success, -1 when there is none or no audio server.
    virtual int defaultOutputDevice(AudioOutputEntry& out)
    {
        (void)out;
        return -1;
    }
    // The listener runs on a thread of the backend (it may call the operations above)
    // for every output change. Returns a token (> 0) or 0 on failure.
    virtual int addOutputListener(std::function<void(OutputEvent)> listener)
    {
        (void)listener;
        return 0;
    }
    // Returns only when no call of that listener is running any more (at once when
    // called from inside that listener).
    virtual void removeOutputListener(int token) { (void)token; }

    // A paused playback stream on the output whose uid equals `uid` exactly (the first
    // such in the platform's order); never another device. Null with the reason in
    // *error when there is none or it cannot be opened.
    virtual std::unique_ptr<AudioOutputStream> openOutput(const std::string& uid, const AudioOutputFormat& format,
                                                          AudioRenderCallback render, std::string* error)
    {
        (void)uid;
        (void)format;
        (void)render;
        if (error)
            *error = "no playback on this backend";
        return nullptr;
    }
};

std::shared_ptr<AudioBackend> audioBackend();
std::shared_ptr<AudioBackend> setAudioBackend(std::shared_ptr<AudioBackend> backend);

std::string makeUsbAudioUid(uint16_t vendorId, uint16_t productId, const std::string& serial,
                            const std::string& sourceName);
std::string makeUsbAudioModelUid(uint16_t vendorId, uint16_t productId);
// The source name inside a uid (the uid itself when it is not of the USB form).
std::string sourceNameFromUid(const std::string& uid);

}  // namespace vn::os::audio
