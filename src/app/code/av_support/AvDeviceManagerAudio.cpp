#include "AvDeviceManager.h"

#include <QDebug>

namespace {

std::function<void(AvDeviceManager*)>& audioModelBinder()
{
    static std::function<void(AvDeviceManager*)> binder;
    return binder;
}

}  // namespace

void AvDeviceManager::setAudioModelBinder(std::function<void(AvDeviceManager*)> binder)
{
    audioModelBinder() = std::move(binder);
}

void AvDeviceManager::bindAudioModel()
{
    if (audioModelBinder())
        audioModelBinder()(this);
}

void AvDeviceManager::setMicModeLookup(std::function<std::optional<MicPickupMode>(quint32)> lookup)
{
    micModeLookup_ = std::move(lookup);
}

std::optional<MicPickupMode> AvDeviceManager::getMicMode(quint32 micIndex) const
{
    const std::optional<MicPickupMode> mode = micModeLookup_ ? micModeLookup_(micIndex) : std::nullopt;
    if (!mode)
        qWarning() << "getMicMode: micIndex not found:" << micIndex;
    return mode;
}

void AvDeviceManager::onMicModeChanged(quint32 micIndex, MicPickupMode mode)
{
    qInfo() << "onMicModeChanged micIndex:" << micIndex << "mode:" << int(mode);
    emit setMediaCapturerAudioMutedSig(micIndex, mode == VnMic::MuteMode);
}
