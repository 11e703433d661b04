#pragma once

// The virtual audio device on Linux: a null sink in the user's sound server, named by
// the device's UID, into which the desktop application renders; its monitor source is
// the microphone other applications record. Acquired means published; the flag is
// kept under "box acquired" in a storage file. The rate is 44100 or 48000 (a change
// reloads the sink); gain and mute are the monitor's volume and mute, so what is
// written stays unscaled. A sink of the name that we did not load is used as it is and
// never unloaded; ours stays loaded when the publisher ends.
//
// Synchronous: every call talks to the sound server on the calling thread and gives up
// after the time limit. One thread at a time.

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace vn::vaudio {

inline constexpr char kDeviceUid[] = "VANTREL_VirtualAudio_next_UID";
inline constexpr char kDeviceName[] = "VANTREL Virtual Audio";
inline constexpr char kManufacturer[] = "VANTREL";
inline constexpr char kModelUid[] = "VANTREL_VirtualAudio_next_ModelUID";
inline constexpr char kAcquiredKey[] = "box acquired";
// Property of the sinks we load: tells ours from a sink of the same name.
inline constexpr char kPublisherProperty[] = "vantrel.publisher";
inline constexpr char kPublisherValue[] = "vantrel-vaudio";
inline constexpr int kDefaultRate = 48000;

enum class Result {
    Ok,
    Refused,  // a rate other than 44100 or 48000; a rate change of a sink not ours
    Failed,   // no sound server, or it did not do what was asked in time
};

struct DeviceState {
    bool acquired = true;
    bool present = false;  // a sink of the UID exists
    bool ours = false;     // and we loaded it
    int rate = 0;
    int channels = 0;
    std::string format;  // "float32le"
    std::string monitor;
    float gain = 1.0f;
    bool muted = false;
};

class VirtualAudioPublisher {
public:
    // storagePath: the file holding "box acquired"; empty: defaultStoragePath().
    explicit VirtualAudioPublisher(QString storagePath = {}, int timeoutMs = 5000);
    ~VirtualAudioPublisher();
    VirtualAudioPublisher(const VirtualAudioPublisher&) = delete;
    VirtualAudioPublisher& operator=(const VirtualAudioPublisher&) = delete;

    // "$XDG_CONFIG_HOME/vantrel-vaudio/storage.json".
    static QString defaultStoragePath();

    // The stored flag: a boolean, or a number read as non-zero; anything else (or no
    // file) is true.
    bool acquired() const;

    // Loads the sink when acquired and no sink of the UID exists; unloads ours when
    // released. Publishing again loads nothing.
    Result publish(std::string* error = nullptr);
    // Stores the flag, then publishes (acquire) or unloads ours (release).
    Result setAcquired(bool acquired, std::string* error = nullptr);
    // 44100 or 48000; the same rate changes nothing, another reloads our sink and
    // keeps its gain and mute.
    Result setRate(int rate, std::string* error = nullptr);
    Result setGain(float gain, std::string* error = nullptr);
    Result setScalar(float scalar, std::string* error = nullptr);
    Result setDecibels(float decibels, std::string* error = nullptr);
    Result setMuted(bool muted, std::string* error = nullptr);
    // Nullopt (with the reason) when the sound server cannot be reached.
    std::optional<DeviceState> state(std::string* error = nullptr);

    struct Pulse;

private:
    bool storeAcquired(bool acquired, std::string* error);
    Result load(int rate, std::string* error);

    const QString storagePath_;
    const int timeoutMs_;
    std::unique_ptr<Pulse> pulse_;
};

}  // namespace vn::vaudio
