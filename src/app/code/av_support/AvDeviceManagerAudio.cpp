/*
 * Keeps the set of captured microphones in step with plugging, unplugging and pickup-mode changes.
 * The decisions rest on functions injected through setters, each tested before use, so the manager
 * also runs when none is set. openedMics_ records the microphones whose capture has been
 * requested, and the handlers consult it before they emit a create or release signal, so neither
 * is sent twice in a row for one microphone. Opening and closing happen only while audioInited_ is
 * true.
 */
#include "AvDeviceManager.h"

#include <QDebug>

#include <algorithm>

namespace {

// One slot for the whole process, built on the first call, so a binder can be stored before any
// manager exists.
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
    // A lookup that was never set and an index it doesn't know both end as nullopt, with the same
    // warning.
    const std::optional<MicPickupMode> mode = micModeLookup_ ? micModeLookup_(micIndex) : std::nullopt;
    if (!mode)
        qWarning() << "getMicMode: micIndex not found:" << micIndex;
    return mode;
}

void AvDeviceManager::setThirdPartyMicCheck(std::function<bool(quint32)> check)
{
    thirdPartyMic_ = std::move(check);
}

bool AvDeviceManager::micSwitchedOff(quint32 micIndex) const
{
    // The third-party check comes first, so other microphones never reach getMicMode and its
    // warning. An unknown mode is nullopt, which differs from MuteMode, so such a microphone
    // counts as switched on.
    return thirdPartyMic_ && thirdPartyMic_(micIndex) && getMicMode(micIndex) == VnMic::MuteMode;
}

void AvDeviceManager::onMicModeChanged(quint32 micIndex, MicPickupMode mode)
{
    qInfo() << "onMicModeChanged micIndex:" << micIndex << "mode:" << int(mode);
    const bool off = mode == VnMic::MuteMode;
    // Without a check function every microphone takes this route: its capture stays as it is and
    // only the mute flag is signalled, whether or not audio is up.
    if (!thirdPartyMic_ || !thirdPartyMic_(micIndex)) {
        emit setMediaCapturerAudioMutedSig(micIndex, off);
        return;
    }
    // Another maker's microphone: "Audio Off" closes its capture, any other mode opens it
    // while the audio path is up.
    if (!audioInited_)
        return;
    const auto it = std::find(openedMics_.begin(), openedMics_.end(), micIndex);
    // A change between two modes that aren't MuteMode, such as 0 to 1, finds the microphone
    // already listed and does nothing.
    if (off && it != openedMics_.end()) {
        openedMics_.erase(it);
        emit releaseAudioCapturerSig(micIndex);
    } else if (!off && it == openedMics_.end()) {
        // A mode can change for a microphone that is unplugged, so it must be in the current list.
        // With no list function it isn't opened here.
        const std::vector<quint32> present = microphoneList_ ? microphoneList_() : std::vector<quint32>{};
        if (std::find(present.begin(), present.end(), micIndex) == present.end())
            return;
        openedMics_.push_back(micIndex);
        emit createAudioCapturerSig(micIndex);
    }
}

void AvDeviceManager::onMicrophoneAdded(quint32 micIndex)
{
    // Plugged in while the audio path is up: captured like the ones opened with it.
    if (!audioInited_ || micIndex == 0)
        return;
    if (std::find(openedMics_.begin(), openedMics_.end(), micIndex) != openedMics_.end())
        return;
    // It is left out of openedMics_, so a later onMicModeChanged to another mode can still open
    // it.
    if (micSwitchedOff(micIndex)) {
        qInfo() << "onMicrophoneAdded: mic switched off, not opened:" << micIndex;
        return;
    }
    qInfo() << "onMicrophoneAdded: audio path up, opening mic:" << micIndex;
    openedMics_.push_back(micIndex);
    emit createAudioCapturerSig(micIndex);
}

void AvDeviceManager::onMicrophoneRemoved(quint32 micIndex)
{
    const auto it = std::find(openedMics_.begin(), openedMics_.end(), micIndex);
    if (!audioInited_ || it == openedMics_.end())
        return;
    qInfo() << "onMicrophoneRemoved: releasing mic:" << micIndex;
    // Erased before the signal, so a slot that runs directly and re-adds this index isn't turned
    // away as a duplicate.
    openedMics_.erase(it);
    emit releaseAudioCapturerSig(micIndex);
}
