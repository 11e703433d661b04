#pragma once

// Simulated capture devices: scripted formats, active format and durations, lock and
// set failures, device-side rounding of a set duration, and a log of the set calls.

#include "VnCapturePlatform.h"

#include <deque>
#include <mutex>

namespace vn::os::capture {

class SimCaptureDevice final : public CaptureDevice {
public:
    explicit SimCaptureDevice(std::string name, std::vector<VideoFormat> formats = {});

    // Script.
    void setFormats(std::vector<VideoFormat> formats);
    void setActiveFormatIndex(int index);  // -1: none
    void setActiveDurations(FrameDuration min, FrameDuration max);
    void failLock(std::string error);      // next lock attempts fail with this text ("" = none given)
    void failNextSets(int count, SetError error);
    // The device stores what this returns for a requested duration (default: unchanged).
    void setQuantizer(std::function<FrameDuration(FrameDuration)> q);

    // Observation.
    struct SetCall {
        bool min;  // true: minimum, false: maximum
        FrameDuration duration;
        bool failed;
    };
    std::vector<SetCall> setCalls() const;
    int lockDepth() const;
    int lockCalls() const;

    std::string name() const override;
    std::vector<VideoFormat> formats() const override;
    std::optional<VideoFormat> activeFormat() const override;
    FrameDuration activeMinFrameDuration() const override;
    FrameDuration activeMaxFrameDuration() const override;
    bool lockForConfiguration(std::string* error) override;
    void unlockForConfiguration() override;
    std::optional<SetError> setActiveMinFrameDuration(FrameDuration d) override;
    std::optional<SetError> setActiveMaxFrameDuration(FrameDuration d) override;

private:
    std::optional<SetError> set(bool min, FrameDuration d);

    mutable std::mutex mutex_;
    std::string name_;
    std::vector<VideoFormat> formats_;
    int active_ = -1;
    FrameDuration min_, max_;
    std::optional<std::string> lockError_;
    int failSets_ = 0;
    SetError setError_;
    std::function<FrameDuration(FrameDuration)> quantizer_;
    std::vector<SetCall> calls_;
    int depth_ = 0;
    int lockCalls_ = 0;
};

class SimCaptureBackend final : public CaptureBackend {
public:
    void setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
    void setCameraAuthorization(AuthorizationStatus s);
    void setMicrophoneAuthorization(AuthorizationStatus s);
    // The answer the "user" gives to the next request; the reply is held until
    // answerPendingRequests() when `deferred`.
    void setRequestAnswer(bool granted, bool deferred = false);
    void answerPendingRequests();
    int requestCount() const;

    std::vector<std::shared_ptr<CaptureDevice>> videoDevices() override;
    AuthorizationStatus cameraAuthorization() override;
    AuthorizationStatus microphoneAuthorization() override;
    void requestCameraAccess(std::function<void(bool)> done) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
    AuthorizationStatus camera_ = AuthorizationStatus::Authorized;
    AuthorizationStatus microphone_ = AuthorizationStatus::Authorized;
    bool answer_ = true;
    bool deferred_ = false;
    int requests_ = 0;
    std::deque<std::function<void(bool)>> pending_;
};

}  // namespace vn::os::capture
