#pragma once

// The virtual audio device on Linux: a null sink in the user's sound server, named by
// the device's UID, into which the desktop application renders, and a source remapped
// from its monitor that other applications list as a microphone. Acquired means
// published; the flag is kept under "box acquired" in a storage file. The rate is 44100
// or 48000 (a change reloads the sink); gain and mute are the monitor's volume and
// mute, so what is written stays unscaled. A sink of the name that we did not load is
// used as it is and never unloaded.
//
// Never the default: publishing puts back the server's default sink and source when
// they moved to ours. When ours would be the only sink (the server's fallback sink goes
// as soon as another one comes, or there was none), a silent stand-in null sink takes
// the fallback's name and the default. Every module we load carries kPublisherProperty;
// those of a Lifetime::Run publisher also carry kLifetimeProperty = "run" and go with
// unloadRun(): at the end of the run, and at the next start after a crashed one.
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
// What a module of ours is: "device", "microphone" or "stand-in".
inline constexpr char kRoleProperty[] = "vantrel.role";
inline constexpr char kLifetimeProperty[] = "vantrel.lifetime";
// The source other applications record: the sink's monitor, remapped.
inline constexpr char kMicrophoneName[] = "VANTREL_VirtualAudio_next_Microphone";
// Name and description of the stand-in when the server had no fallback sink to copy.
inline constexpr char kStandInName[] = "auto_null";
inline constexpr char kStandInDescription[] = "Dummy Output";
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
    std::string microphone;  // the remapped source, empty when there is none
    float gain = 1.0f;
    bool muted = false;
};

// Persistent: what is loaded stays when the publisher ends (the command). Run: loaded for
// one run of the program, which unloads it at its end.
enum class Lifetime {
    Persistent,
    Run,
};

class VirtualAudioPublisher {
public:
    // storagePath: the file holding "box acquired"; empty: defaultStoragePath().
    explicit VirtualAudioPublisher(QString storagePath = {}, int timeoutMs = 5000,
                                   Lifetime lifetime = Lifetime::Persistent);
    ~VirtualAudioPublisher();
    VirtualAudioPublisher(const VirtualAudioPublisher&) = delete;
    VirtualAudioPublisher& operator=(const VirtualAudioPublisher&) = delete;

    // "$XDG_CONFIG_HOME/vantrel-vaudio/storage.json".
    static QString defaultStoragePath();

    // The stored flag: a boolean, or a number read as non-zero; anything else (or no
    // file) is true.
    bool acquired() const;

    // Loads the sink when acquired and no sink of the UID exists, and the microphone when
    // there is none, keeping the server's defaults; unloads ours when released.
    // Publishing again loads nothing.
    Result publish(std::string* error = nullptr);
    // Unloads every module of ours with the Run lifetime (this run's, or a crashed run's),
    // the stand-in first; *count (when given) tells how many.
    Result unloadRun(int* count = nullptr, std::string* error = nullptr);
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
    struct Defaults;

private:
    bool storeAcquired(bool acquired, std::string* error);
    Result load(int rate, std::string* error);
    Result loadMicrophone(std::string* error);
    // After ours came: the stand-in when no other sink is left, and the defaults back.
    Result keepDefaults(const Defaults& before, std::string* error);
    // Sets the defaults first when `set`; then for a moment puts back every pick of ours.
    Result holdDefaults(const std::string& sink, const std::string& source, bool set, std::string* error);
    // The argument of a module of ours with this role and the given properties.
    std::string properties(const char* role, const std::string& description) const;

    const QString storagePath_;
    const int timeoutMs_;
    const Lifetime lifetime_;
    std::unique_ptr<Pulse> pulse_;
};

}  // namespace vn::vaudio
