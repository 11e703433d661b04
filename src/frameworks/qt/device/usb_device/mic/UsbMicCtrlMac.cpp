#include "UsbMicCtrlMac.h"

#include "UsbCommonUtils.h"

#include <cstdio>
#include <string>

using vn::os::audio::SourceProperty;

namespace {

bool names(const std::vector<SourceProperty>& changed, SourceProperty own)
{
    for (const auto p : changed)
        if (p == own)
            return true;
    return false;
}

}  // namespace

UsbMicCtrlMac::UsbMicCtrlMac(unsigned index, unsigned deviceId, Callback callback)
    : index_(index), deviceId_(deviceId), backend_(vn::os::audio::audioBackend())
{
    {
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        callback_ = std::move(callback);
    }
    startMicChangeMonitoring();
    initialized_ = true;
}

UsbMicCtrlMac::~UsbMicCtrlMac()
{
    {
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        callback_ = nullptr;
    }
    // Removing a listener waits for a call of it that is still running.
    stopMicChangeMonitoring();
}

bool UsbMicCtrlMac::isInitialized()
{
    return initialized_;
}

void UsbMicCtrlMac::startMicChangeMonitoring()
{
    const uint32_t id = deviceId_;
    if (id == 0 || !backend_)
        return;
    vn::LockGuard<vn::Mutex> lock(listenerMutex_);
    if (volumeToken_ == 0)
        volumeToken_ = backend_->addSourceListener(
            id, SourceProperty::VolumeScalar,
            [this](const std::vector<SourceProperty>& changed) { volumeChangeListener(changed, this); });
    if (muteToken_ == 0)
        muteToken_ =
            backend_->addSourceListener(id, SourceProperty::Mute, [this](const std::vector<SourceProperty>& changed) {
                muteChangeListener(changed, this);
            });
}

void UsbMicCtrlMac::stopMicChangeMonitoring()
{
    if (deviceId_ == 0 || !backend_)
        return;
    int volume = 0, mute = 0;
    {
        vn::LockGuard<vn::Mutex> lock(listenerMutex_);
        volume = volumeToken_;
        mute = muteToken_;
        volumeToken_ = 0;
        muteToken_ = 0;
    }
    if (volume)
        backend_->removeSourceListener(volume);
    if (mute)
        backend_->removeSourceListener(mute);
    deviceId_ = 0;
}

int UsbMicCtrlMac::volumeChangeListener(const std::vector<SourceProperty>& changed, void* client)
{
    if (!changed.empty() && names(changed, SourceProperty::VolumeScalar))
        static_cast<UsbMicCtrlMac*>(client)->onStaChanged();
    return 0;
}

int UsbMicCtrlMac::muteChangeListener(const std::vector<SourceProperty>& changed, void* client)
{
    if (!changed.empty() && names(changed, SourceProperty::Mute))
        static_cast<UsbMicCtrlMac*>(client)->onStaChanged();
    return 0;
}

void UsbMicCtrlMac::onStaChanged()
{
    int mute = 0;
    if (getAudioDeviceMute(mute) < 0)
        return;
    float scalar = 0.0f;
    if (getAudioDeviceVolumeScalar(scalar) < 0)
        return;
    float db = 0.0f;
    if (getAudioDeviceVolumeDb(db) < 0)
        return;
    char line[160];
    std::snprintf(line, sizeof(line), "index=%u, volScalar=%f, volDb=%f, mute=%d", index_, static_cast<double>(scalar),
                  static_cast<double>(db), mute);
    UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, line);
    Callback callback;
    {
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        callback = callback_;
    }
    if (callback)
        callback(index_, mute != 0, scalar, db);
}

int UsbMicCtrlMac::getAudioDeviceVolumeRange(float& minDb, float& maxDb, float& stepDb)
{
    vn::LockGuard<vn::Mutex> lock(rangeMutex_);
    if (!rangeCached_) {
        const uint32_t id = deviceId_;
        double lo = 0.0, hi = 0.0;
        if (id == 0 || !backend_ || backend_->getSourceVolumeRangeDb(id, lo, hi) != 0)
            return -1;
        minDb_ = static_cast<float>(lo);
        maxDb_ = static_cast<float>(hi);
        stepDb_ = 1.0f;
        rangeCached_ = true;
    }
    minDb = minDb_;
    maxDb = maxDb_;
    stepDb = stepDb_;
    return 0;
}

namespace {
using vn::os::audio::AudioBackend;

// One value of the source through a backend getter; -1 (out untouched) without a device
// or when the backend fails.
template <typename T> int getSource(AudioBackend* backend, uint32_t id, int (AudioBackend::*get)(uint32_t, T&), T& out)
{
    T value{};
    if (id == 0 || !backend || (backend->*get)(id, value) != 0)
        return -1;
    out = value;
    return 0;
}
template <typename T> int setSource(AudioBackend* backend, uint32_t id, int (AudioBackend::*set)(uint32_t, T), T value)
{
    if (id == 0 || !backend)
        return -1;
    return (backend->*set)(id, value) == 0 ? 0 : -1;
}
}  // namespace

int UsbMicCtrlMac::getAudioDeviceVolumeScalar(float& scalar)
{
    return getSource(backend_.get(), deviceId_, &AudioBackend::getSourceVolumeScalar, scalar);
}

int UsbMicCtrlMac::setAudioDeviceVolumeScalar(float scalar)
{
    return setSource(backend_.get(), deviceId_, &AudioBackend::setSourceVolumeScalar, scalar);
}

int UsbMicCtrlMac::getAudioDeviceVolumeDb(float& db)
{
    return getSource(backend_.get(), deviceId_, &AudioBackend::getSourceVolumeDb, db);
}

int UsbMicCtrlMac::setAudioDeviceVolumeDb(float db)
{
    return setSource(backend_.get(), deviceId_, &AudioBackend::setSourceVolumeDb, db);
}

int UsbMicCtrlMac::getAudioDeviceMute(int& mute)
{
    uint32_t value = 0;
    if (getSource(backend_.get(), deviceId_, &AudioBackend::getSourceMute, value) != 0)
        return -1;
    mute = value != 0 ? 1 : 0;
    return 0;
}

int UsbMicCtrlMac::setAudioDeviceMute(bool mute)
{
    return setSource(backend_.get(), deviceId_, &AudioBackend::setSourceMute, mute ? 1u : 0u);
}
