#pragma once

// Video capture devices of the platform: the device list, each device's formats with
// their frame-rate ranges, the active format and frame durations, and the device's
// configuration lock. Also the camera and microphone permission state. The Linux
// backend is V4L2 (/dev/video*), with permissions always granted; tests install the
// simulated backend.
//
// Threads: every call may come from any thread; a backend guards its own state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vn::os::capture {

// A rational time in seconds (value / timescale); valid when timescale > 0.
struct FrameDuration {
    int64_t value = 0;
    int32_t timescale = 0;

    bool isValid() const { return timescale > 0; }
    double seconds() const { return isValid() ? static_cast<double>(value) / timescale : 0.0; }
    // Nearest representation of `s` seconds with the given timescale.
    static FrameDuration fromSeconds(double s, int32_t timescale);
};
// -1, 0 or 1 as a is shorter than, equal to or longer than b (exact, both valid).
int compare(const FrameDuration& a, const FrameDuration& b);

struct FrameRateRange {
    FrameDuration minFrameDuration;
    FrameDuration maxFrameDuration;
};

struct VideoFormat {
    int width = 0;
    int height = 0;
    uint32_t pixelFormat = 0;  // fourcc
    std::vector<FrameRateRange> ranges;
};

// Why a duration could not be set (the device refused it).
struct SetError {
    std::string name;
    std::string reason;
};

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    virtual std::string name() const = 0;
    // The device node ("/dev/videoN"); empty when the backend has none.
    virtual std::string node() const { return {}; }
    virtual std::vector<VideoFormat> formats() const = 0;
    // The active format, or nullopt when the device reports none.
    virtual std::optional<VideoFormat> activeFormat() const = 0;
    virtual FrameDuration activeMinFrameDuration() const = 0;
    virtual FrameDuration activeMaxFrameDuration() const = 0;
    // Takes the configuration lock (recursive: each call is paired with an unlock).
    // On failure `error` gets the reason.
    virtual bool lockForConfiguration(std::string* error) = 0;
    virtual void unlockForConfiguration() = 0;
    // Only while locked; nullopt on success.
    virtual std::optional<SetError> setActiveMinFrameDuration(FrameDuration d) = 0;
    virtual std::optional<SetError> setActiveMaxFrameDuration(FrameDuration d) = 0;
};

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // The video devices in the platform's order; an entry may be null (a device that
    // went away while the list was made).
    virtual std::vector<std::shared_ptr<CaptureDevice>> videoDevices() = 0;

    virtual AuthorizationStatus cameraAuthorization() = 0;
    virtual AuthorizationStatus microphoneAuthorization() = 0;
    // Asks the user; `done` runs once, on any thread, with the answer.
    virtual void requestCameraAccess(std::function<void(bool)> done) = 0;
};

std::shared_ptr<CaptureBackend> captureBackend();
// Installs a backend (null restores the platform's own); returns the previous one.
std::shared_ptr<CaptureBackend> setCaptureBackend(std::shared_ptr<CaptureBackend> backend);

}  // namespace vn::os::capture
