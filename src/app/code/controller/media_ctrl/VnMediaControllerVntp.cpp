// Network cameras over vntp in the media controller: the receiver lane, the audio bus's vntp
// line, the camera's push command with a first-picture guard, the pictures' way into the
// camera's effect stage, and the cleanup.

#include "AudioTypes.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VideoEffectManager.h"
#include "VnAudioMixer.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnNetDevice.h"
#include "VnStreamPusher.h"
#include "VntpInput.h"

#include <QDebug>

namespace {

constexpr quint32 kVntpPushTimeoutMs = 5000;
constexpr quint32 kVntpStopTimeoutMs = 1500;
// At the thread's end the stop commands are queued without waiting for their answers: the
// camera's queue is served by the GUI thread, which is waiting for this thread to end.
constexpr quint32 kVntpExitStopTimeoutMs = 0;

bool validVntpStream(int width, int height, int fps, int bitrate)
{
    return width >= 1 && width <= 1920 && height >= 1 && height <= 1080 && fps >= 1 && fps <= 60 && bitrate > 0;
}

}  // namespace

void VnMediaController::finishVntpStart(quint32 index, bool success)
{
    setSinksAudioEnabled(true, index, true, success);
    // Every request is answered, also one that came while the first was pending.
    const int answers = 1 + vntpWaitingStarts_.take(index);
    for (int i = 0; i < answers; ++i)
        emit startMediaCapturerDone(success, index);
}

void VnMediaController::startVntpInput(quint32 index, const QString& uuid, bool attachVideo)
{
    if (!mixer_ || shuttingDown_) {
        finishVntpStart(index, false);
        return;
    }
    if (!vntpInput_) {
        vntpInput_ = std::make_unique<VntpInput>();
        connect(vntpInput_.get(), &VntpInput::linkStatistics, this, &VnMediaController::vntpLinkStatistics,
                Qt::DirectConnection);
        connect(vntpInput_.get(), &VntpInput::rawPicture, this, &VnMediaController::sigRawPreviewFrame,
                Qt::DirectConnection);
        connect(
            vntpInput_.get(), &VntpInput::firstPicture, this, [this](uint i) { queueVntpFirstPicture(i); },
            Qt::DirectConnection);
    }
    auto& converter = UIToAVConverter::instance();
    VntpReceiver& receiver = vntpInput_->receiver();
    if (receiver.contains(index)) {
        if (attachVideo) {
            const auto [w, h] = converter.getInputResolution(index);
            attachVntpVideo(index, uuid, w, h);
        }
        if (vntpPendingStarts_.contains(index)) {
            vntpWaitingStarts_[index] += 1;  // answered with the running start
            return;
        }
        finishVntpStart(index, vntpInput_->ready(index));
        return;
    }
    const std::shared_ptr<VnNetDevice> device = NetDeviceManager::instance()->getNetDevice(index);
    if (!device && !hooks_.vntpLocalAddress) {
        finishVntpStart(index, false);
        return;
    }
    const auto [width, height] = converter.getInputResolution(index);
    const int fps = converter.getInputFps(index);
    const int bitrate = converter.getInputBitrate(index);
    if (!validVntpStream(width, height, fps, bitrate)) {
        qWarning() << "[VNTP] Invalid stream parameters" << index;
        finishVntpStart(index, false);
        return;
    }
    bool busCreated = false;
    if (receiver.empty()) {
        vntpInput_->setBus(mixer_->createAudioReceiver(VntpInput::kBusIndex, AUDIO_LINE_BUS));
        busCreated = true;
    }
    const QString local = hooks_.vntpLocalAddress ? hooks_.vntpLocalAddress(index) : device->ipFrom();
    const QString camera = hooks_.vntpCameraAddress ? hooks_.vntpCameraAddress(index) : device->ipTo();
    std::string error;
    const std::string url = receiver.add(index, local.toStdString(), camera.toStdString(), error);
    if (url.empty()) {
        qWarning() << "[VNTP] Receiver creation failed" << index << QString::fromStdString(error);
        if (busCreated) {
            vntpInput_->setBus({});
            mixer_->deleteAudioReceiver(VntpInput::kBusIndex);
        }
        finishVntpStart(index, false);
        return;
    }
    vntpDeviceUuids_[index] = uuid;
    vntpPendingStarts_.insert(index);
    receiver.setVolume(index, (hooks_.micVolumePercent ? hooks_.micVolumePercent(index) : 100) / 100.0);
    if (attachVideo)
        attachVntpVideo(index, uuid, width, height);

    const QString pushUrl = QString::fromStdString(url);
    const int r =
        hooks_.startVntpPush
            ? hooks_.startVntpPush(index, pushUrl, quint32(fps), quint32(width), quint32(height), quint32(bitrate),
                                   kVntpPushTimeoutMs)
            : NetDeviceManager::instance()->startVntpPush(index, pushUrl, quint32(fps), quint32(width), quint32(height),
                                                          quint32(bitrate), kVntpPushTimeoutMs);
    if (r < 0) {
        qWarning() << "[VNTP] Device start failed" << index << r;
        vntpPendingStarts_.remove(index);
        cleanupVntpInput(index);
        if (r == -2) {
            if (hooks_.retryVerify)
                hooks_.retryVerify(index);
            else
                NetDeviceManager::instance()->retryVerify(index);
        }
        finishVntpStart(index, false);
        return;
    }
    const quint64 generation = vntpStartGeneration_.value(index, 0) + 1;
    vntpStartGeneration_[index] = generation;
    singleShot(hooks_.vntpFirstPictureMs, [this, index, generation] {
        if (vntpStartGeneration_.value(index, 0) != generation || !vntpPendingStarts_.remove(index))
            return;
        qWarning() << "[VNTP] First picture timed out" << index;
        cleanupVntpInput(index);
        finishVntpStart(index, false);
    });
}

void VnMediaController::queueVntpFirstPicture(quint32 index)
{
    {
        std::lock_guard<std::mutex> lock(vntpFirstMutex_);
        vntpFirstPictures_.push_back(index);
    }
    QMetaObject::invokeMethod(this, "drainVntpFirstPictures", Qt::QueuedConnection);
}

void VnMediaController::drainVntpFirstPictures()
{
    std::vector<quint32> indices;
    {
        std::lock_guard<std::mutex> lock(vntpFirstMutex_);
        indices.swap(vntpFirstPictures_);
    }
    for (const quint32 index : indices)
        onVntpFirstPicture(index);
}

void VnMediaController::onVntpFirstPicture(quint32 index)
{
    if (vntpInput_ && vntpInput_->ready(index) && vntpPendingStarts_.remove(index))
        finishVntpStart(index, true);
}

void VnMediaController::attachVntpVideo(quint32 index, const QString& uuid, int width, int height)
{
    if (!vntpInput_ || !vntpInput_->receiver().contains(index))
        return;
    startVideoEffectManager(index, {width, height}, uuid, true);
    {
        std::lock_guard<std::mutex> lock(effectMapMutex_);
        if (auto it = indexEffectMap_.find(index); it != indexEffectMap_.end() && it->second)
            vntpInput_->setVideo(index, it->second->getVideoSender());
    }
    vntpDeviceUuids_[index] = uuid;
}

void VnMediaController::cleanupVntpInput(quint32 index)
{
    if (!vntpInput_)
        return;
    vntpStartGeneration_[index] = vntpStartGeneration_.value(index, 0) + 1;
    // A start still pending here was stopped before its first picture: it is answered too.
    const bool stoppedWhilePending = vntpPendingStarts_.remove(index);
    VntpReceiver& receiver = vntpInput_->receiver();
    vntpInput_->setVideo(index, {});
    receiver.setMuted(index, true);
    if (hooks_.stopVntpPush)
        hooks_.stopVntpPush(index, kVntpStopTimeoutMs);
    else
        NetDeviceManager::instance()->stopVntpPush(index, kVntpStopTimeoutMs);
    receiver.remove(index);
    vntpInput_->forget(index);
    emit vntpLinkStatistics(index, -1, -1, -1, false);
    stopVideoEffectManager(index);
    vntpDeviceUuids_.remove(index);
    if (receiver.empty() && mixer_) {
        vntpInput_->setBus({});
        mixer_->deleteAudioReceiver(VntpInput::kBusIndex);
    }
    if (stoppedWhilePending)
        finishVntpStart(index, false);
}

void VnMediaController::stopVntpInput(quint32 index, const QString& uuid)
{
    const QString stored = vntpDeviceUuids_.value(index, uuid);
    cleanupVntpInput(index);
    emit stopMediaCapturerDone(true, index, stored);
}

void VnMediaController::stopAllVntpInputs()
{
    if (!vntpInput_)
        return;
    vntpInput_->receiver().stop();
    for (auto it = vntpDeviceUuids_.cbegin(); it != vntpDeviceUuids_.cend(); ++it) {
        if (hooks_.stopVntpPush)
            hooks_.stopVntpPush(it.key(), kVntpExitStopTimeoutMs);
        else
            NetDeviceManager::instance()->stopVntpPush(it.key(), kVntpExitStopTimeoutMs);
    }
    vntpDeviceUuids_.clear();
    vntpPendingStarts_.clear();
    vntpInput_.reset();
}

int32_t VnMediaController::vntpLaneGain(quint32 index) const
{
    return vntpInput_ ? vntpInput_->receiver().laneGain(index) : -1;
}
