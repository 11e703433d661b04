// Microphones of the media controller: open and release requests, their bus lines, and
// the audio settings (input gain and delay, output volume, monitoring).

#include "AudioCapturer.h"
#include "AvGlobalProperties.h"
#include "MediaCapturer.h"
#include "NetDeviceManager.h"
#include "VnAudioMixer.h"
#include "VnMediaController.h"

#include <QDebug>

#include <cmath>

namespace {
const QString kNoDevice = QStringLiteral("-1");
// The audio page offers delays of 0 to 3 s.
constexpr double kMaxDelaySec = 3.0;
}  // namespace

void VnMediaController::createAudioCapturerSlot(uint micIndex)
{
    if (micIndex < 1) {
        qCritical() << "micIndex < 1, logic error";
        emit startAudioCapturerDone(false, 0);
        return;
    }
    if (isAudioCapturerExist(micIndex)) {
        qInfo().noquote() << QStringLiteral("micIndex %1 exist, do not startAudioCapturer").arg(micIndex);
        emit startAudioCapturerDone(false, micIndex);
        return;
    }
    auto context = std::make_shared<MicContext>();
    const bool permitted = !hooks_.microphonePermission || hooks_.microphonePermission();
    context->path = permitted ? getMacMicEnumUid(micIndex) : kNoDevice;
    if (context->path.isEmpty()) {
        qCritical() << "audio path is empty, do not capture";
        emit startAudioCapturerDone(false, micIndex);
        return;
    }
    if (context->path == kNoDevice) {
        // No access, or no such microphone: an open could only fail after its time-out.
        qCritical() << "no microphone to capture, index:" << micIndex << "permitted:" << permitted;
        emit startAudioCapturerDone(false, micIndex);
        return;
    }
    context->sampleRate = 48000;
    context->channels = 2;
    const double delaySec = hooks_.micDelaySec ? hooks_.micDelaySec(micIndex) : 0.0;
    context->delayMs = static_cast<int32_t>(delaySec * 1000.0);
    context->volume = (hooks_.micVolumePercent ? hooks_.micVolumePercent(micIndex) : 100) / 100.0;
    qInfo() << "createAudioCapturerSlot micIndex:" << micIndex << "volume:" << context->volume
            << "delayMs:" << context->delayMs;
    startAudioCapturer(micIndex, std::make_shared<AudioCapturer>(micIndex, context));
}

void VnMediaController::releaseAudioCapturerSlot(uint micIndex)
{
    if (micIndex < 1) {
        qCritical() << "micIndex < 1, logic error";
        emit stopAudioCapturerDone(false, 0);
        return;
    }
    if (!isAudioCapturerExist(micIndex)) {
        qInfo().noquote() << QStringLiteral("micIndex %1 not exist, do not stopAudioCapturer").arg(micIndex);
        emit stopAudioCapturerDone(false, micIndex);
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseAudioCapturerSlot %1").arg(micIndex);
    stopAudioCapturer(micIndex);
}

QString VnMediaController::getMacMicEnumUid(quint32 micIndex) const
{
    return hooks_.micDeviceUid ? hooks_.micDeviceUid(micIndex) : kNoDevice;
}

bool VnMediaController::isAudioCapturerExist(quint32 index) const
{
    return indexAudioCapMap_.count(index) != 0;
}

bool VnMediaController::isAudioCapturerWorking(quint32 index) const
{
    const auto c = audioCapturer(index);
    return c && c->isWorking();
}

std::shared_ptr<AudioCapturer> VnMediaController::audioCapturer(quint32 index) const
{
    const auto it = indexAudioCapMap_.find(index);
    return it == indexAudioCapMap_.end() ? nullptr : it->second;
}

void VnMediaController::startAudioCapturer(quint32 index, std::shared_ptr<AudioCapturer> capturer)
{
    if (isAudioCapturerExist(index)) {
        qInfo() << "startAudioCapturer index exist";
        emit startAudioCapturerDone(false, index);
        return;
    }
    const quint64 serial = ++nextCapturerSerial_;
    audioCapSerials_[index] = serial;
    connect(
        capturer.get(), &AudioCapturer::sigStart, this, [this, serial](bool ok) { onStartAudioCapturer(serial, ok); },
        Qt::QueuedConnection);
    connect(
        capturer.get(), &AudioCapturer::sigClose, this, [this, serial] { onStopAudioCapturer(serial); },
        Qt::QueuedConnection);
    indexAudioCapMap_.emplace(index, capturer);
    qInfo() << "indexAudioCapMap_ size index" << indexAudioCapMap_.size() << index;
    capturer->startWork();
}

void VnMediaController::stopAudioCapturer(quint32 index)
{
    const auto c = audioCapturer(index);
    if (!c) {
        qInfo() << "stopAudioCapturer itor == indexAudioCapMap_.end() index:" << index;
        if (failedMicStarts_.remove(index))
            emit startAudioCapturerDone(false, index);
        else
            emit stopAudioCapturerDone(false, index);
        return;
    }
    stopPlayAudio(index);
    if (mixer_)
        mixer_->deleteAudioReceiver(index);
    c->stopWork();
}

bool VnMediaController::startPlayAudio(quint32 index)
{
    if (index == 0)
        return false;
    const auto c = audioCapturer(index);
    if (!c || !c->isWorking()) {
        qWarning() << "startPlayAudio: capturer not working, index:" << index;
        return false;
    }
    if (!mixer_) {
        qWarning() << "startPlayAudio: mixer_ is null, mic not connected to audio pipeline, index:" << index;
        return true;
    }
    c->insertAudioSender(mixer_->createAudioReceiver(index, AudioLineType(0)));
    return true;
}

void VnMediaController::stopPlayAudio(quint32 index)
{
    const auto c = index == 0 ? nullptr : audioCapturer(index);
    if (c && mixer_)
        c->removeAudioSender(mixer_->getAudioReceiver(index));
}

quint32 VnMediaController::audioIndexOf(quint64 serial) const
{
    return indexOfSerial(audioCapSerials_, indexAudioCapMap_, serial);
}

void VnMediaController::onStartAudioCapturer(quint64 serial, bool success)
{
    const quint32 index = audioIndexOf(serial);
    if (index == 0) {
        qCritical() << "onStartAudioCapturer index == 0";
        emit startAudioCapturerDone(false, 0);
        return;
    }
    if (success) {
        qInfo() << "onStartAudioCapturer" << index;
        startPlayAudio(index);
        emit startAudioCapturerDone(true, index);
        return;
    }
    failedMicStarts_.insert(index, true);
    qInfo() << "startAudioCapturer failed, go to stopAudioCapturer, index:" << index;
    stopAudioCapturer(index);
}

void VnMediaController::onStopAudioCapturer(quint64 serial)
{
    const quint32 index = audioIndexOf(serial);
    if (index == 0)
        qCritical() << "onStopAudioCapturer index == 0";
    else
        indexAudioCapMap_.erase(index);
    if (failedMicStarts_.remove(index))
        emit startAudioCapturerDone(false, index);
    else
        emit stopAudioCapturerDone(index != 0, index);
}

void VnMediaController::setInputVolumePercent(uint micIndex, double percent)
{
    // Written so that NaN fails too.
    if (!(percent >= 0.0 && percent <= 100.0)) {
        qCritical() << "Input volume percent out of range:" << percent << "for mic:" << micIndex;
        return;
    }
    if (NetDeviceManager::isNetDevice(micIndex)) {
        if (const auto c = mediaCapturer(micIndex))
            c->setVolume(percent / 100.0);
        return;
    }
    if (const auto c = audioCapturer(micIndex))
        c->setVolume(percent / 100.0);
}

void VnMediaController::setAudioDelaySlot(uint micIndex, double delay)
{
    if (!std::isfinite(delay)) {
        qCritical() << "Audio delay out of range:" << delay << "for mic:" << micIndex;
        return;
    }
    const double clamped = std::clamp(delay, 0.0, kMaxDelaySec);
    const int ms = static_cast<int>(clamped * 1000.0);
    if (NetDeviceManager::isNetDevice(micIndex)) {
        if (const auto c = mediaCapturer(micIndex))
            c->setAudioDelay(ms);
        return;
    }
    if (const auto c = audioCapturer(micIndex))
        c->setAudioDelay(ms);
}

void VnMediaController::setOutputVolumePercent(double percent)
{
    if (!(percent >= 0.0 && percent <= 100.0)) {
        qCritical() << "percent out of range:" << percent;
        return;
    }
    outputVolume_ = percent / 100.0;
    if (mixer_)
        mixer_->setOutputVolume(outputVolume_);
    else
        qInfo() << "setOutputVolumePercent: no mixer yet, volume kept:" << outputVolume_;
}

void VnMediaController::enableMonitoring(bool enabled)
{
    qInfo() << "[MONITOR] enableMonitoring:" << (isMonitoringEnabled() ? "true" : "false") << "->" << enabled
            << "| mixer:" << !mixer_.isNull();
    AvGlobalProperties::instance()->set(AvKey::MonitoringEnabled, enabled);
    if (mixer_)
        mixer_->setMute(!enabled);
}

bool VnMediaController::isMonitoringEnabled() const
{
    return AvGlobalProperties::instance()->getBool(AvKey::MonitoringEnabled, false);
}

void VnMediaController::setMediaCapturerAudioMutedSlot(uint deviceIndex, bool muted)
{
    const auto it = indexMediaCapMap_.find(deviceIndex);
    if (it == indexMediaCapMap_.end() || !it->second) {
        qWarning() << "setMediaCapturerAudioMutedSlot: MediaCapturer not found, deviceIndex:" << deviceIndex
                   << "muted:" << (muted ? "true" : "false");
        return;
    }
    it->second->setAudioMuted(muted);
    qInfo() << "setMediaCapturerAudioMutedSlot: deviceIndex:" << deviceIndex << "muted:" << (muted ? "true" : "false");
}
