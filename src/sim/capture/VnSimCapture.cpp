#include "VnSimCapture.h"

namespace vn::os::capture {

SimCaptureDevice::SimCaptureDevice(std::string name, std::vector<VideoFormat> formats)
    : name_(std::move(name)), formats_(std::move(formats))
{
}

void SimCaptureDevice::setFormats(std::vector<VideoFormat> formats)
{
    std::lock_guard l(mutex_);
    formats_ = std::move(formats);
}

void SimCaptureDevice::setActiveFormatIndex(int index)
{
    std::lock_guard l(mutex_);
    active_ = index;
}

void SimCaptureDevice::setActiveDurations(FrameDuration min, FrameDuration max)
{
    std::lock_guard l(mutex_);
    min_ = min;
    max_ = max;
}

void SimCaptureDevice::failLock(std::string error)
{
    std::lock_guard l(mutex_);
    lockError_ = std::move(error);
}

void SimCaptureDevice::failNextSets(int count, SetError error)
{
    std::lock_guard l(mutex_);
    failSets_ = count;
    setError_ = std::move(error);
}

void SimCaptureDevice::setQuantizer(std::function<FrameDuration(FrameDuration)> q)
{
    std::lock_guard l(mutex_);
    quantizer_ = std::move(q);
}

std::vector<SimCaptureDevice::SetCall> SimCaptureDevice::setCalls() const
{
    std::lock_guard l(mutex_);
    return calls_;
}

int SimCaptureDevice::lockDepth() const
{
    std::lock_guard l(mutex_);
    return depth_;
}

int SimCaptureDevice::lockCalls() const
{
    std::lock_guard l(mutex_);
    return lockCalls_;
}

std::string SimCaptureDevice::name() const
{
    std::lock_guard l(mutex_);
    return name_;
}

std::vector<VideoFormat> SimCaptureDevice::formats() const
{
    std::lock_guard l(mutex_);
    return formats_;
}

std::optional<VideoFormat> SimCaptureDevice::activeFormat() const
{
    std::lock_guard l(mutex_);
    if (active_ < 0 || active_ >= static_cast<int>(formats_.size()))
        return std::nullopt;
    return formats_[static_cast<size_t>(active_)];
}

FrameDuration SimCaptureDevice::activeMinFrameDuration() const
{
    std::lock_guard l(mutex_);
    return min_;
}

FrameDuration SimCaptureDevice::activeMaxFrameDuration() const
{
    std::lock_guard l(mutex_);
    return max_;
}

bool SimCaptureDevice::lockForConfiguration(std::string* error)
{
    std::lock_guard l(mutex_);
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

void SimCaptureBackend::setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices)
{
    std::lock_guard l(mutex_);
    devices_ = std::move(devices);
}

void SimCaptureBackend::setCameraAuthorization(AuthorizationStatus s)
{
    std::lock_guard l(mutex_);
    camera_ = s;
}

void SimCaptureBackend::setMicrophoneAuthorization(AuthorizationStatus s)
{
    std::lock_guard l(mutex_);
    microphone_ = s;
}

void SimCaptureBackend::setRequestAnswer(bool granted, bool deferred)
{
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
        pending.swap(pending_);
        answer = answer_;
        camera_ = answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    for (auto& done : pending)
        done(answer);
}

int SimCaptureBackend::requestCount() const
{
    std::lock_guard l(mutex_);
    return requests_;
}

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
        camera_ = answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    if (done)
        done(answer);
}

}  // namespace vn::os::capture
