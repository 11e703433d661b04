/*
 * Acts as a capture platform from scripted values: a device with formats, frame durations and a
 * configuration lock, and a backend with a device list and permission answers. A duration is
 * accepted only while the device is locked, and each attempt is recorded with whether it failed.
 * Camera requests are answered at once or queued until released, and their callbacks run outside
 * the mutex.
 */
#include "VnSimCapture.h"

#include "VnLockedAccess.h"

namespace vn::os::capture {

SimCaptureDevice::SimCaptureDevice(std::string name, std::vector<VideoFormat> formats)
    : name_(std::move(name)), formats_(std::move(formats))
{}

VN_LOCKED_SETTER(SimCaptureDevice::setFormats, std::vector<VideoFormat>, mutex_, formats_)

VN_LOCKED_SETTER(SimCaptureDevice::setActiveFormatIndex, int, mutex_, active_)

void SimCaptureDevice::setActiveDurations(FrameDuration min, FrameDuration max)
{
    std::lock_guard l(mutex_);
    min_ = min;
    max_ = max;
}

VN_LOCKED_SETTER(SimCaptureDevice::failLock, std::string, mutex_, lockError_)

void SimCaptureDevice::failNextSets(int count, SetError error)
{
    // With count 2, the next two sets made under the configuration lock return error and the third
    // is applied. A set without that lock fails for its own reason and uses up none.
    std::lock_guard l(mutex_);
    failSets_ = count;
    setError_ = std::move(error);
}

VN_LOCKED_SETTER(SimCaptureDevice::setQuantizer, std::function<FrameDuration(FrameDuration)>, mutex_, quantizer_)

VN_LOCKED_GETTER(std::vector<SimCaptureDevice::SetCall> SimCaptureDevice::setCalls, mutex_, calls_)

VN_LOCKED_GETTER(int SimCaptureDevice::lockDepth, mutex_, depth_)

VN_LOCKED_GETTER(int SimCaptureDevice::lockCalls, mutex_, lockCalls_)

VN_LOCKED_GETTER(std::string SimCaptureDevice::name, mutex_, name_)

VN_LOCKED_GETTER(std::vector<VideoFormat> SimCaptureDevice::formats, mutex_, formats_)

std::optional<VideoFormat> SimCaptureDevice::activeFormat() const
{
    std::lock_guard l(mutex_);
    // The range is tested here because formats and index are set separately: with three formats, 2
    // gives the last one, and 3 or -1 gives none.
    if (active_ < 0 || active_ >= static_cast<int>(formats_.size()))
        return std::nullopt;
    return formats_[static_cast<size_t>(active_)];
}

VN_LOCKED_GETTER(FrameDuration SimCaptureDevice::activeMinFrameDuration, mutex_, min_)

VN_LOCKED_GETTER(FrameDuration SimCaptureDevice::activeMaxFrameDuration, mutex_, max_)

bool SimCaptureDevice::lockForConfiguration(std::string* error)
{
    std::lock_guard l(mutex_);
    // Refused attempts are counted too, but only a granted one raises the depth. Locks nest: after
    // two locks and one unlock, sets still work.
    ++lockCalls_;
    if (lockError_) {
        if (error)
            *error = *lockError_;
        return false;
    }
    ++depth_;
    return true;
}

void SimCaptureDevice::unlockForConfiguration()
{
    std::lock_guard l(mutex_);
    // An unmatched unlock leaves the depth at 0, so the next lock still takes effect.
    if (depth_ > 0)
        --depth_;
}

std::optional<SetError> SimCaptureDevice::setActiveMinFrameDuration(FrameDuration d)
{
    return set(true, d);
}

std::optional<SetError> SimCaptureDevice::setActiveMaxFrameDuration(FrameDuration d)
{
    return set(false, d);
}

// The call log keeps the duration as asked for, while the quantizer's result is what gets stored.
// The quantizer runs with mutex_ held, so it must not call this device. The other bound is neither
// checked nor moved.
std::optional<SetError> SimCaptureDevice::set(bool min, FrameDuration d)
{
    std::lock_guard l(mutex_);
    if (depth_ == 0) {
        calls_.push_back({min, d, true});
        return SetError{"NotLocked", "device is not locked for configuration"};
    }
    if (failSets_ > 0) {
        --failSets_;
        calls_.push_back({min, d, true});
        return setError_;
    }
    calls_.push_back({min, d, false});
    (min ? min_ : max_) = quantizer_ ? quantizer_(d) : d;
    return std::nullopt;
}

VN_LOCKED_SETTER(SimCaptureBackend::setDevices, std::vector<std::shared_ptr<CaptureDevice>>, mutex_, devices_)

VN_LOCKED_SETTER(SimCaptureBackend::setCameraAuthorization, AuthorizationStatus, mutex_, camera_)

VN_LOCKED_SETTER(SimCaptureBackend::setMicrophoneAuthorization, AuthorizationStatus, mutex_, microphone_)

void SimCaptureBackend::setRequestAnswer(bool granted, bool deferred)
{
    // Requests already queued stay queued even when deferred turns false; answerPendingRequests()
    // gives them the answer set by then.
    std::lock_guard l(mutex_);
    answer_ = granted;
    deferred_ = deferred;
}

void SimCaptureBackend::answerPendingRequests()
{
    std::deque<std::function<void(bool)>> pending;
    bool answer;
    {
        std::lock_guard l(mutex_);
        // The queue is emptied under the lock, so a callback that asks again while deferred lands
        // in the next round.
        pending.swap(pending_);
        answer = answer_;
        camera_ = answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    for (auto& done : pending)
        done(answer);
}

VN_LOCKED_GETTER(int SimCaptureBackend::requestCount, mutex_, requests_)

std::vector<std::shared_ptr<CaptureDevice>> SimCaptureBackend::videoDevices()
{
    std::lock_guard l(mutex_);
    return devices_;
}

AuthorizationStatus SimCaptureBackend::cameraAuthorization()
{
    std::lock_guard l(mutex_);
    return camera_;
}

AuthorizationStatus SimCaptureBackend::microphoneAuthorization()
{
    std::lock_guard l(mutex_);
    return microphone_;
}

void SimCaptureBackend::requestCameraAccess(std::function<void(bool)> done)
{
    bool answer;
    {
        std::lock_guard l(mutex_);
        ++requests_;
        if (deferred_) {
            pending_.push_back(std::move(done));
            return;
        }
        answer = answer_;
        // The status changes before the callback runs, so the callback can read the new value.
        camera_ = answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    if (done)
        done(answer);
}

}  // namespace vn::os::capture
