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

int UsbMicCtrlMac::getAudioDeviceVolumeScalar(float& scalar)
{
    const uint32_t id = deviceId_;
    float value = 0.0f;
    if (id == 0 || !backend_ || backend_->getSourceVolumeScalar(id, value) != 0)
        return -1;
    scalar = value;
    return 0;
}

int UsbMicCtrlMac::setAudioDeviceVolumeScalar(float scalar)
{
    const uint32_t id = deviceId_;
    if (id == 0 || !backend_)
        return -1;
    return backend_->setSourceVolumeScalar(id, scalar) == 0 ? 0 : -1;
}

int UsbMicCtrlMac::getAudioDeviceVolumeDb(float& db)
{
    const uint32_t id = deviceId_;
    float value = 0.0f;
    if (id == 0 || !backend_ || backend_->getSourceVolumeDb(id, value) != 0)
        return -1;
    db = value;
    return 0;
}

int UsbMicCtrlMac::setAudioDeviceVolumeDb(float db)
{
    const uint32_t id = deviceId_;
    if (id == 0 || !backend_)
        return -1;
    return backend_->setSourceVolumeDb(id, db) == 0 ? 0 : -1;
}

int UsbMicCtrlMac::getAudioDeviceMute(int& mute)
{
    const uint32_t id = deviceId_;
    uint32_t value = 0;
    if (id == 0 || !backend_ || backend_->getSourceMute(id, value) != 0)
        return -1;
    mute = value != 0 ? 1 : 0;
    return 0;
}

int UsbMicCtrlMac::setAudioDeviceMute(bool mute)
{
    const uint32_t id = deviceId_;
    if (id == 0 || !backend_)
        return -1;
    return backend_->setSourceMute(id, mute ? 1u : 0u) == 0 ? 0 : -1;
}
