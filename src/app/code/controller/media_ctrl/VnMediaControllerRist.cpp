// Network cameras over RIST in the media controller: admission of the requested stream,
// the camera's push, the capturer with its video link into the camera's effect stage and
// its audio line on the bus, the recycling of a capturer whose open failed, the release,
// the audio-only open with a later attach and detach of the video, and the wireless
// slots that orchestration calls for these cameras.

#include "FramePool.h"
#include "MediaCapturer.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VideoEffectManager.h"
#include "VnAudioMixer.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnNetDevice.h"
#include "VnStreamPusher.h"
#include "VntpInput.h"
#include "WirelessTransport.h"

#include <QDebug>
#include <QHostAddress>

#include <algorithm>

namespace {

constexpr int kRistMaxWidth = 1920;
constexpr int kRistMaxHeight = 1080;

// The highest frame rate a RIST stream of this size may have.
int ristMaxFps(int width, int height)
{
    return width == kRistMaxWidth && height == kRistMaxHeight ? 30 : 60;
}

const char* yesNo(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

// --- open and release through the camera slots --------------------------------------

bool VnMediaController::shouldOpenVntp(quint32 index) const
{
    if (vntpDeviceUuids_.contains(index))
        return true;
    if (!NetDeviceManager::isNetDevice(index) || indexMediaCapMap_.count(index))
        return false;
    const bool vntp = WirelessTransport::usesVntp(index);
    qInfo() << "[Wireless] Opening stream" << index << "transport:" << (vntp ? "VNTP" : "RIST");
    return vntp;
}

void VnMediaController::openRistCamera(quint32 index, const QString& uuid, std::pair<int, int> size, int fps)
{
    if (shouldOpenVntp(index)) {
        startVntpInput(index, uuid, true);
        return;
    }
    if (indexMediaCapMap_.count(index)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer cameraIndex %1 exist").arg(index);
        emit startVideoCapturerDone(false, index);
        return;
    }
    const auto [width, height] = size;
    const int bitrate = UIToAVConverter::instance().getInputBitrate(index);
    qInfo().noquote() << QStringLiteral("Rist params: <avindex>=%1,res=%2x%3,fps=%4,bps=%5")
                             .arg(index)
                             .arg(width)
                             .arg(height)
                             .arg(fps)
                             .arg(bitrate);
    if (width > kRistMaxWidth || height > kRistMaxHeight) {
        qCritical().noquote() << QStringLiteral(
                                     "WiFi RIST resolution exceeds limit! Requested: %1x%2, Max supported: %3x%4")
                                     .arg(width)
                                     .arg(height)
                                     .arg(kRistMaxWidth)
                                     .arg(kRistMaxHeight);
        emit startVideoCapturerDone(false, index);
        return;
    }
    const int maxFps = ristMaxFps(width, height);
    if (fps > maxFps) {
        qCritical().noquote()
            << QStringLiteral("WiFi RIST fps exceeds limit! Requested: %1x%2@%3fps, Max fps for this resolution: %4")
                   .arg(width)
                   .arg(height)
                   .arg(fps)
                   .arg(maxFps);
        emit startVideoCapturerDone(false, index);
        return;
    }
    const int r = startRistPush(index, fps, size, bitrate);
    if (r < 0) {
        qCritical() << "startRistPush err:" << r;
        if (r == -6) {
            qCritical() << "startRistPush: device ntp not synced, waiting for ntpSyncedSig, index:" << index;
        } else if (r == -2) {
            qCritical() << "startRistPush: device not verified, triggering re-verify, index:" << index;
            if (hooks_.retryVerify)
                hooks_.retryVerify(index);
            else
                NetDeviceManager::instance()->retryVerify(index);
        }
        emit startVideoCapturerDone(false, index);
        return;
    }
    const QString url = getVideoNetUrl(index);
    if (url.isEmpty()) {
        qCritical() << "RIST URL is empty, do not startMediaGraph";
        emit startVideoCapturerDone(false, index);
        return;
    }
    createMediaCapturerSlot(index, url, uuid);
}

void VnMediaController::releaseRistCamera(quint32 index, const QString& uuid)
{
    if (vntpDeviceUuids_.contains(index)) {
        stopVntpInput(index, uuid);
        return;
    }
    if (!indexMediaCapMap_.count(index)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer cameraIndex %1 not exist").arg(index);
        emit stopVideoCapturerDone(false, index, uuid);
        return;
    }
    stopRistPush(index);
    releaseMediaCapturerSlot(index);
}

QString VnMediaController::getVideoNetUrl(quint32 index) const
{
    const std::shared_ptr<VnNetDevice> device = NetDeviceManager::instance()->getNetDevice(index);
    QString url = hooks_.ristPlayUrl ? hooks_.ristPlayUrl(index) : (device ? device->getRistPlayUrl() : QString());
    // Only the camera itself may feed the port it was told to push to.
    if (!url.isEmpty() && !url.contains(u'?') && device &&
        QHostAddress(device->ipTo()).protocol() == QAbstractSocket::IPv4Protocol)
        url += QStringLiteral("?peer_ip=") + device->ipTo();
    return url;
}

int VnMediaController::startRistPush(quint32 index, int fps, std::pair<int, int> size, int bitrate)
{
    const auto f = quint32(std::max(fps, 0));
    const auto w = quint32(std::max(size.first, 0));
    const auto h = quint32(std::max(size.second, 0));
    const auto b = quint32(std::max(bitrate, 0));
    if (hooks_.startRistPush)
        return hooks_.startRistPush(index, f, w, h, b, hooks_.ristPushTimeoutMs);
    // Blocks this thread until the camera acknowledges (two attempts).
    return NetDeviceManager::instance()->startRistPush(index, f, w, h, b, hooks_.ristPushTimeoutMs);
}

int VnMediaController::stopRistPush(quint32 index)
{
    return hooks_.stopRistPush ? hooks_.stopRistPush(index) : NetDeviceManager::instance()->stopRistPush(index);
}

// --- the graph ----------------------------------------------------------------------

std::shared_ptr<MediaCapturer> VnMediaController::mediaCapturer(quint32 index) const
{
    const auto it = indexMediaCapMap_.find(index);
    return it == indexMediaCapMap_.end() ? nullptr : it->second;
}

bool VnMediaController::isMediaCapturerWorking(quint32 index) const
{
    const auto c = mediaCapturer(index);
    return c && c->isWorking();
}

std::shared_ptr<MediaCaptureInfo> VnMediaController::makeMediaCaptureInfo(quint32 index, const QString& url,
                                                                          const QString& uuid)
{
    auto& converter = UIToAVConverter::instance();
    auto info = std::make_shared<MediaCaptureInfo>();
    info->url = url;
    const std::pair<int, int> size = converter.getInputResolution(index);
    info->width = size.first;
    info->height = size.second;
    info->fps = converter.getInputFps(index);
    info->sampleRate = 48000;
    info->channels = 2;
    const double delaySec = hooks_.micDelaySec ? hooks_.micDelaySec(index) : 0.0;
    info->audioDelayMs = static_cast<int32_t>(delaySec * 1000.0);
    info->ristBufferMs = converter.getInputRistBufferMs(index);
    info->volume = (hooks_.micVolumePercent ? hooks_.micVolumePercent(index) : 100) / 100.0;
    info->uuid = uuid;
    return info;
}

bool VnMediaController::mediaSlotFree(uint deviceIndex, const char* takenText)
{
    if (deviceIndex < 1) {
        qCritical() << "deviceIndex < 1, logic error";
        emit startMediaCapturerDone(false, 0);
        return false;
    }
    if (indexMediaCapMap_.count(deviceIndex)) {
        qInfo().noquote()
            << QStringLiteral("MediaCapturer deviceIndex %1 %2").arg(deviceIndex).arg(QLatin1String(takenText));
        emit startMediaCapturerDone(false, deviceIndex);
        return false;
    }
    return true;
}

void VnMediaController::createMediaCapturerSlot(uint deviceIndex, QString ristUrl, QString uuid)
{
    if (!mediaSlotFree(deviceIndex, "exist, do not start"))
        return;
    qInfo().noquote() << QStringLiteral("createMediaCapturerSlot %1").arg(deviceIndex) << "url:" << ristUrl;
    auto info = makeMediaCaptureInfo(deviceIndex, ristUrl, uuid);
    qInfo() << "createMediaCapturerSlot deviceIndex:" << deviceIndex << "volume:" << info->volume
            << "audioDelayMs:" << info->audioDelayMs << "ristBufferMs:" << info->ristBufferMs;
    startMediaGraph(deviceIndex, info);
}

void VnMediaController::startMediaGraph(quint32 index, std::shared_ptr<MediaCaptureInfo> info)
{
    startVideoEffectManager(index, {info->width, info->height}, info->uuid, false);
    startMediaCapturer(index, info);
    connectMediaGraph(index);
    qInfo().noquote() << QStringLiteral("startMediaGraph %1").arg(index);
}

void VnMediaController::stopMediaGraph(quint32 index)
{
    disconnectMediaGraph(index);
    stopMediaCapturer(index);
    stopVideoEffectManager(index);
}

void VnMediaController::startMediaCapturer(quint32 index, std::shared_ptr<MediaCaptureInfo> info)
{
    if (indexMediaCapMap_.count(index)) {
        qInfo().noquote() << QStringLiteral("indexMediaCapMap_ deviceIndex %1 exist!").arg(index);
        emit startMediaCapturerDone(false, index);
        return;
    }
    MediaCapturer::Timing timing;
    timing.clock = hooks_.mediaCaptureClock;
    timing.readTimeoutUs = hooks_.mediaReadTimeoutUs;
    auto capturer = std::make_shared<MediaCapturer>(index, std::move(info), nullptr, timing);
    indexMediaCapMap_.emplace(index, capturer);
    const quint64 serial = ++nextCapturerSerial_;
    mediaCapSerials_[index] = serial;
    mediaStartAnswered_.erase(index);
    mediaCloseRequested_.erase(index);
    connect(
        capturer.get(), &MediaCapturer::sigStart, this, [this, serial](bool ok) { onStartMediaCapturer(serial, ok); },
        Qt::QueuedConnection);
    connect(
        capturer.get(), &MediaCapturer::sigClose, this, [this, serial] { onStopMediaCapturer(serial); },
        Qt::QueuedConnection);
    connect(capturer.get(), &MediaCapturer::sigScreenshotSaved, this, &VnMediaController::sigScreenshotSaved,
            Qt::QueuedConnection);
    connect(capturer.get(), &MediaCapturer::sigWirelessLinkDegraded, VnGlobalSignalSlot::instance(),
            &VnGlobalSignalSlot::sigWirelessLinkDegraded, Qt::QueuedConnection);
    capturer->startWork();
}

void VnMediaController::stopMediaCapturer(quint32 index)
{
    const auto c = mediaCapturer(index);
    if (!c) {
        qInfo().noquote() << QStringLiteral("indexMediaCapMap_ deviceIndex %1 not exist!").arg(index);
        emit stopMediaCapturerDone(false, index, QString());
        return;
    }
    removeMediaAudioLine(index, *c);
    mediaCloseRequested_.insert(index);
    c->stopWork();
}

bool VnMediaController::connectMediaGraph(quint32 index)
{
    if (index == 0 || !linkStageInput(
                          index, mediaCapturer(index), true,
                          [index] { qCritical() << "connectMediaGraph: MediaCapturer not found, index:" << index; },
                          [index] { qCritical() << "connectMediaGraph: VEM not found, index:" << index; }))
        return false;
    qInfo() << "connectMediaGraph: connected MediaCapturer -> VEM, index:" << index;
    return true;
}

bool VnMediaController::disconnectMediaGraph(quint32 index)
{
    return index != 0 &&
           linkStageInput(
               index, mediaCapturer(index), false, [] { qInfo() << "mediaCapturerIt == indexMediaCapMap_.end()"; },
               [] { qInfo() << "effectIt == indexEffectMap_.end()"; });
}

void VnMediaController::removeMediaAudioLine(quint32 index, MediaCapturer& capturer)
{
    // By the bus's own line rather than by the capturer's stream: a capturer whose input
    // closed (restarting, or its reopen failed) no longer knows it had audio.
    if (!mixer_)
        return;
    const vn::FrameSenderPointer line = mixer_->getAudioReceiver(index);
    if (line.lock()) {
        capturer.removeAudioSender(line);
        mixer_->deleteAudioReceiver(index);
    }
}

void VnMediaController::eraseMediaCapturer(quint32 index)
{
    indexMediaCapMap_.erase(index);
    mediaCapSerials_.erase(index);
    mediaStartAnswered_.erase(index);
    mediaCloseRequested_.erase(index);
}

void VnMediaController::recycleFailedMediaCapturer(quint32 index)
{
    const auto capturer = mediaCapturer(index);
    if (!capturer)
        return;
    stopRistPush(index);
    eraseMediaCapturer(index);
    // Its later reports reach nobody; its own inner connections stay for its close.
    disconnect(capturer.get(), nullptr, this, nullptr);
    disconnect(capturer.get(), nullptr, VnGlobalSignalSlot::instance(), nullptr);
    removeMediaAudioLine(index, *capturer);
    dyingMediaCapturers_.erase(
        std::remove_if(dyingMediaCapturers_.begin(), dyingMediaCapturers_.end(),
                       [](const std::shared_ptr<MediaCapturer>& c) { return !c || !c->isWorking(); }),
        dyingMediaCapturers_.end());
    dyingMediaCapturers_.push_back(capturer);
    capturer->stopWork();
    FramePoolManager::instance()->reset(index);
    qWarning() << "recycleFailedMediaCapturer: dead capturer removed so retry can recreate it, index:" << index
               << "dying:" << dyingMediaCapturers_.size();
}

quint32 VnMediaController::mediaIndexOf(quint64 serial) const
{
    return indexOfSerial(mediaCapSerials_, indexMediaCapMap_, serial);
}

void VnMediaController::onStartMediaCapturer(quint64 serial, bool success)
{
    const quint32 index = mediaIndexOf(serial);
    if (index == 0) {
        qCritical() << "onStartMediaCapturer index == 0";
        emit startMediaCapturerDone(false, 0);
        return;
    }
    const std::shared_ptr<MediaCapturer> capturer = mediaCapturer(index);
    const bool restart = mediaStartAnswered_.count(index) != 0;
    if (success) {
        qInfo().noquote() << QStringLiteral("onStartMediaCapturer succeeded %1").arg(index)
                          << (restart ? "(restarted input)" : "");
        const bool hasAudio = capturer->hasAudioStream();
        qInfo() << "onStartMediaCapturer: index:" << index << "hasAudioStream:" << yesNo(hasAudio)
                << "mixer_:" << yesNo(!mixer_.isNull());
        if (hasAudio) {
            if (mixer_) {
                qInfo() << "onStartMediaCapturer: adding audio to mixer, index:" << index;
                // After a restart of the input the line and its sender are still there: kept.
                capturer->insertAudioSender(mixer_->createAudioReceiver(index, AudioLineType(1)));
            } else {
                qWarning() << "onStartMediaCapturer: mixer_ is null, cannot add audio!";
            }
        }
    } else {
        qInfo() << "onStartMediaCapturer failed" << index;
    }
    if (restart) {
        // The capturer reopened its input by itself: nobody waits for an answer. When the
        // reopen failed the camera is gone; orchestration learns it as for any close.
        if (!success) {
            const QString uuid = capturer->context()->uuid;
            qWarning() << "onStartMediaCapturer: restart of the input failed, camera closed, index:" << index;
            recycleFailedMediaCapturer(index);
            stopVideoEffectManager(index);
            emit stopMediaCapturerDone(true, index, uuid);
        }
        return;
    }
    if (!success)
        recycleFailedMediaCapturer(index);
    else
        mediaStartAnswered_.insert(index);
    if (ready_.load(std::memory_order_acquire)) {
        if (mediaRecorder_->isWorking()) {
            mediaRecorder_->setAudioEnabled(true);
            qInfo() << "Camera switch done (media): resume recorder audio, index:" << index
                    << "success:" << yesNo(success);
        }
        if (streamPusher_->isWorking()) {
            streamPusher_->setAudioEnabled(true);
            qInfo() << "Camera switch done (media): resume pusher audio, index:" << index
                    << "success:" << yesNo(success);
        }
    }
    emit startMediaCapturerDone(success, index);
}

void VnMediaController::onStopMediaCapturer(quint64 serial)
{
    const quint32 index = mediaIndexOf(serial);
    if (index == 0) {
        qCritical() << "onStopMediaCapturer index == 0";
        emit stopMediaCapturerDone(false, 0, QString());
        return;
    }
    if (!mediaCloseRequested_.count(index) && mediaStartAnswered_.count(index)) {
        // Closed by itself to restart a stalled input: the entry, the video link and the
        // audio line stay for the reopen that follows.
        qWarning() << "onStopMediaCapturer: capturer restarts its input, entry kept, index:" << index;
        return;
    }
    const QString uuid = mediaCapturer(index)->context()->uuid;
    eraseMediaCapturer(index);
    FramePoolManager::instance()->reset(index);
    emit stopMediaCapturerDone(true, index, uuid);
}

void VnMediaController::releaseMediaCapturerSlot(uint deviceIndex)
{
    if (deviceIndex < 1) {
        qCritical() << "deviceIndex < 1, logic error";
        emit stopMediaCapturerDone(false, 0, QString());
        return;
    }
    if (!indexMediaCapMap_.count(deviceIndex)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer deviceIndex %1 not exist, do not stop").arg(deviceIndex);
        emit stopMediaCapturerDone(false, deviceIndex, QString());
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseMediaCapturerSlot %1").arg(deviceIndex);
    stopMediaGraph(deviceIndex);
}

// --- audio only, attach and detach --------------------------------------------------

void VnMediaController::createAudioOnlyCapturerSlot(uint deviceIndex, QString uuid)
{
    if (!mediaSlotFree(deviceIndex, "exist"))
        return;
    auto& converter = UIToAVConverter::instance();
    const std::pair<int, int> size = converter.getInputResolution(deviceIndex);
    const int fps = converter.getInputFps(deviceIndex);
    const int bitrate = converter.getInputBitrate(deviceIndex);
    if (size.first > kRistMaxWidth || size.second > kRistMaxHeight) {
        qCritical() << "createAudioOnlyCapturerSlot: resolution exceeds limit!" << size.first << "x" << size.second;
        emit startMediaCapturerDone(false, deviceIndex);
        return;
    }
    if (fps > ristMaxFps(size.first, size.second)) {
        qCritical() << "createAudioOnlyCapturerSlot: fps exceeds limit!" << fps;
        emit startMediaCapturerDone(false, deviceIndex);
        return;
    }
    const int r = startRistPush(deviceIndex, fps, size, bitrate);
    if (r < 0) {
        qCritical() << "createAudioOnlyCapturerSlot: startRistPush err:" << r;
        emit startMediaCapturerDone(false, deviceIndex);
        return;
    }
    const QString url = getVideoNetUrl(deviceIndex);
    if (url.isEmpty()) {
        qCritical() << "createAudioOnlyCapturerSlot: RIST URL empty";
        emit startMediaCapturerDone(false, deviceIndex);
        return;
    }
    qInfo().noquote() << QStringLiteral("createAudioOnlyCapturerSlot %1").arg(deviceIndex) << "url:" << url;
    startAudioOnlyGraph(deviceIndex, makeMediaCaptureInfo(deviceIndex, url, uuid));
}

void VnMediaController::startAudioOnlyGraph(quint32 index, std::shared_ptr<MediaCaptureInfo> info)
{
    startMediaCapturer(index, std::move(info));
    qInfo().noquote() << QStringLiteral("startAudioOnlyGraph %1").arg(index);
}

void VnMediaController::attachVideoSlot(uint deviceIndex, QString uuid, int width, int height)
{
    if (deviceIndex < 1) {
        qCritical() << "attachVideoSlot: deviceIndex < 1";
        return;
    }
    qInfo().noquote() << QStringLiteral("attachVideoSlot %1").arg(deviceIndex) << "uuid:" << uuid << "res:" << width
                      << "x" << height;
    startVideoEffectManager(deviceIndex, {width, height}, uuid, false);
    connectMediaGraph(deviceIndex);
}

void VnMediaController::detachVideoSlot(uint deviceIndex)
{
    if (deviceIndex < 1) {
        qCritical() << "detachVideoSlot: deviceIndex < 1";
        return;
    }
    qInfo().noquote() << QStringLiteral("detachVideoSlot %1").arg(deviceIndex);
    disconnectMediaGraph(deviceIndex);
    stopVideoEffectManager(deviceIndex);
}

// --- wireless slots -----------------------------------------------------------------

void VnMediaController::setWirelessMutedSlot(uint deviceIndex, bool muted)
{
    if (vntpDeviceUuids_.contains(deviceIndex) && vntpInput_) {
        vntpInput_->receiver().setMuted(deviceIndex, muted);
        return;
    }
    setMediaCapturerAudioMutedSlot(deviceIndex, muted);
}

void VnMediaController::createWirelessAudioOnlySlot(uint deviceIndex, QString uuid)
{
    if (shouldOpenVntp(deviceIndex)) {
        startVntpInput(deviceIndex, uuid, false);
        return;
    }
    createAudioOnlyCapturerSlot(deviceIndex, uuid);
}

void VnMediaController::attachWirelessVideoSlot(uint deviceIndex, QString uuid, int width, int height)
{
    if (vntpDeviceUuids_.contains(deviceIndex)) {
        attachVntpVideo(deviceIndex, uuid, width, height);
        return;
    }
    attachVideoSlot(deviceIndex, uuid, width, height);
}

void VnMediaController::detachWirelessVideoSlot(uint deviceIndex)
{
    if (vntpDeviceUuids_.contains(deviceIndex)) {
        if (vntpInput_)
            vntpInput_->setVideo(deviceIndex, {});
        stopVideoEffectManager(deviceIndex);
        return;
    }
    detachVideoSlot(deviceIndex);
}
