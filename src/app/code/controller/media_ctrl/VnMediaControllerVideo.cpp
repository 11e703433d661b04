// USB camera graph of the media controller: open, release and reopen requests, the
// capturer and effect stage of each camera, their reports and the stage geometry.

#include "FramePool.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VideoEffectManager.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"

#include <QDebug>

namespace {
constexpr int64_t kStalledMs = 3000;
const QString kNoDevice = QStringLiteral("-1");
}  // namespace

// --- requests -----------------------------------------------------------------------

void VnMediaController::createVideoCapturerSlot(uint cameraIndex, QString uuid)
{
    if (cameraIndex < 1) {
        qCritical() << "cameraIndex < 1, logic error";
        emit startVideoCapturerDone(false, 0);
        return;
    }
    qInfo().noquote() << QStringLiteral("createVideoCapturerSlot ***%1***").arg(cameraIndex) << "uuid:" << uuid;
    auto& converter = UIToAVConverter::instance();
    const std::pair<int, int> size = converter.getInputResolution(cameraIndex);
    const int fps = converter.getInputFps(cameraIndex);
    if (NetDeviceManager::isNetDevice(cameraIndex)) {
        openRistCamera(cameraIndex, uuid, size, fps);
        return;
    }

    if (const auto it = indexVideoCapMap_.find(cameraIndex); it != indexVideoCapMap_.end()) {
        const std::shared_ptr<VideoCapturer> stale = it->second;
        bool working = isVideoCapturerWorking(cameraIndex);
        if (working && stale->isStreamStalled(kStalledMs)) {
            qWarning() << "[OCCUPY] stream alive but stalled, force reopen, camIndex:" << cameraIndex;
            qWarning() << "[OCCUPY] stream alive but stalled, msSinceLastFrame:" << stale->msSinceLastFrame();
            working = false;
        }
        if (working) {
            qInfo().noquote()
                << QStringLiteral("cameraIndex %1 exist and working, skip startVideoGraph").arg(cameraIndex);
            qWarning() << "[OCCUPY][TRACE] duplicate open hits stream-alive shortcut (no reopen), camIndex:"
                       << cameraIndex;
            emit startVideoCapturerDone(true, cameraIndex);
            return;
        }
        qInfo().noquote()
            << QStringLiteral("cameraIndex %1 exist but not working, cleaning up stale capturer").arg(cameraIndex);
        disconnectVideoGraph(cameraIndex);
        disconnect(stale.get(), nullptr, this, nullptr);
        indexVideoCapMap_.erase(cameraIndex);
        FramePoolManager::instance()->reset(cameraIndex);
    }

    auto info = std::make_shared<VideoCaptureInfo>();
    info->device = getVideoMacSystemUniqueId(cameraIndex);
    qInfo() << "macOS Video Device uvcUniqueId: " << info->device;
    if (info->device.isEmpty()) {
        qCritical() << "Device video path is empty, do not startVideoGraph";
        emit startVideoCapturerDone(false, cameraIndex);
        return;
    }
    if (info->device == kNoDevice) {
        // Known to name no camera: answering at once spares the open's time-out.
        qCritical() << "No USB camera with index" << cameraIndex << ", do not startVideoGraph";
        emit startVideoCapturerDone(false, cameraIndex);
        return;
    }
    info->width = size.first;
    info->height = size.second;
    info->fps = fps;
    info->uuid = uuid;
    info->openTimeoutSec = videoOpenTimeoutSec_;
    qInfo().noquote() << QStringLiteral("USB params: <avindex>=%1,device=%2,res=%3x%4,fps=%5")
                             .arg(cameraIndex)
                             .arg(info->device)
                             .arg(info->width)
                             .arg(info->height)
                             .arg(info->fps);
    startVideoGraph(cameraIndex, info);
}

void VnMediaController::releaseVideoCapturerSlot(uint cameraIndex, QString uuid)
{
    if (reopeningIndices_.remove(cameraIndex)) {
        // An explicit release ends a reopen still waiting for its release.
        reopenUuids_.remove(cameraIndex);
        if (--reopenPendingCount_ <= 0) {
            reopenPendingCount_ = 0;
            disconnect(this, &VnMediaController::stopVideoCapturerDone, this,
                       &VnMediaController::onStopVideoCapturerDone);
        }
        qInfo() << "releaseVideoCapturerSlot cancels the pending reopen of" << cameraIndex;
    }
    releaseVideoCapturer(cameraIndex, uuid);
}

void VnMediaController::releaseVideoCapturer(quint32 cameraIndex, const QString& uuid)
{
    if (cameraIndex < 1) {
        qCritical() << "cameraIndex < 1, logic error";
        emit stopVideoCapturerDone(false, 0, uuid);
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseVideoCapturerSlot %1").arg(cameraIndex);
    if (NetDeviceManager::isNetDevice(cameraIndex)) {
        releaseRistCamera(cameraIndex, uuid);
        return;
    }
    if (indexVideoCapMap_.count(cameraIndex) == 0) {
        qInfo().noquote() << QStringLiteral(
                                 "[VEM-CLEAR] cameraIndex %1 not exist, SKIP stopVideoGraph (frame-clear also skipped)")
                                 .arg(cameraIndex);
        // A stage left by a failed start is still bound to its source: it goes with the release.
        stopVideoEffectManager(cameraIndex);
        emit stopVideoCapturerDone(false, cameraIndex, uuid);
        return;
    }
    setSinksAudioEnabled(false, cameraIndex, false);
    disconnectVideoGraph(cameraIndex);
    stopVideoCapturer(cameraIndex);
    stopVideoEffectManager(cameraIndex);
}

void VnMediaController::reopenVideoCapturerSlot(uint cameraIndex, QString uuid)
{
    // A second reopen of an index already waiting counts once.
    if (!reopeningIndices_.contains(cameraIndex)) {
        ++reopenPendingCount_;
        reopeningIndices_.insert(cameraIndex);
    }
    reopenUuids_[cameraIndex] = uuid;
    qInfo() << "reopenVideoCapturerSlot" << cameraIndex << "uuid:" << uuid;
    connect(this, &VnMediaController::stopVideoCapturerDone, this, &VnMediaController::onStopVideoCapturerDone,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    releaseVideoCapturer(cameraIndex, uuid);
}

void VnMediaController::onStopVideoCapturerDone(bool success, uint index, QString uuid)
{
    if (!reopeningIndices_.contains(index)) {
        qInfo() << "onStopVideoCapturerDone ignored: index" << index << "not in reopeningIndices_"
                << reopeningIndices_.values();
        return;
    }
    reopeningIndices_.remove(index);
    if (reopenPendingCount_-- <= 1) {
        reopenPendingCount_ = std::max(reopenPendingCount_, 0);
        disconnect(this, &VnMediaController::stopVideoCapturerDone, this, &VnMediaController::onStopVideoCapturerDone);
    }
    const QString effectiveUuid = uuid.isEmpty() ? reopenUuids_.value(index) : uuid;
    reopenUuids_.remove(index);
    qInfo() << "onStopVideoCapturerDone, index, success, uuid, effectiveUuid" << index << success << uuid
            << effectiveUuid;
    createVideoCapturerSlot(index, effectiveUuid);
}

void VnMediaController::getVideoOpenStatusSlot(uint cameraIndex)
{
    emit notifyVideoOpenStatus(cameraIndex, isVideoCapturerWorking(cameraIndex));
}

void VnMediaController::getCameraUsageStatusSlot(uint cameraIndex)
{
    const auto c = videoCapturer(cameraIndex);
    emit notifyCameraUsageStatus(cameraIndex, c && c->isCameraInUse());
}

void VnMediaController::getVideoCapturerOpenedSlot(uint cameraIndex)
{
    emit notifyVideoCapturerOpened(cameraIndex, isVideoCapturerOpened(cameraIndex));
}

bool VnMediaController::isVideoCapturerWorking(quint32 index) const
{
    const auto c = videoCapturer(index);
    return c && c->isWorking();
}

bool VnMediaController::isVideoCapturerOpened(quint32 index) const
{
    const auto c = videoCapturer(index);
    return c && c->isOpened();
}

std::shared_ptr<VideoCapturer> VnMediaController::videoCapturer(quint32 index) const
{
    const auto it = indexVideoCapMap_.find(index);
    return it == indexVideoCapMap_.end() ? nullptr : it->second;
}

bool VnMediaController::capturesRegisteredInput(quint32 index) const
{
    const std::shared_ptr<VideoCapturer> capturer = videoCapturer(index);
    if (!capturer)
        return false;
    auto& converter = UIToAVConverter::instance();
    if (!converter.hasInputParams(index))
        return false;
    const std::shared_ptr<VideoCaptureInfo> open = capturer->context();
    return std::make_pair(int(open->width), int(open->height)) == converter.getInputResolution(index) &&
           open->fps == converter.getInputFps(index) && open->device == getVideoMacSystemUniqueId(index);
}

// --- graph --------------------------------------------------------------------------

QString VnMediaController::getVideoMacSystemUniqueId(quint32 index) const
{
    return hooks_.videoDeviceId ? hooks_.videoDeviceId(index) : kNoDevice;
}

void VnMediaController::startVideoGraph(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info)
{
    startVideoEffectManager(index, {info->width, info->height}, info->uuid, false);
    startVideoCapturer(index, info);
    connectVideoGraph(index);
    qInfo() << "startVideoGraph index" << index;
}

void VnMediaController::startVideoEffectManager(quint32 index, std::pair<int, int> size, const QString& uuid,
                                                bool vntpSource)
{
    {
        std::lock_guard<std::mutex> g(effectMapMutex_);
        if (indexEffectMap_.count(index)) {
            qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 exist!").arg(index);
            return;
        }
    }
    qInfo() << "startVideoEffectManager: create VEM cameraIndex:" << index << "uuid:" << uuid << "res:" << size.first
            << "x" << size.second;
    auto stage = std::make_shared<VideoEffectManager>(index, size, uuid, nullptr, vntpSource);
    {
        std::lock_guard<std::mutex> g(effectMapMutex_);
        if (!indexEffectMap_.emplace(index, stage).second) {
            qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 exist (race)!").arg(index);
            return;
        }
    }
    stage->startWork();
}

void VnMediaController::startVideoCapturer(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info)
{
    if (indexVideoCapMap_.count(index)) {
        qInfo().noquote() << QStringLiteral("indexVideoCapMap_ cameraIndex %1 exist!").arg(index);
        emit startVideoCapturerDone(false, index);
        return;
    }
    auto capturer = std::make_shared<VideoCapturer>(index, info, nullptr, hooks_.captureClock);
    indexVideoCapMap_.emplace(index, capturer);
    const quint64 serial = ++nextCapturerSerial_;
    videoCapSerials_[index] = serial;
    connect(
        capturer.get(), &VideoCapturer::sigStart, this, [this, serial](bool ok) { onStarVideoCapturer(serial, ok); },
        Qt::QueuedConnection);
    connect(
        capturer.get(), &VideoCapturer::sigClose, this, [this, serial] { onStopVideoCapturer(serial); },
        Qt::QueuedConnection);
    connect(capturer.get(), &VideoCapturer::cameraInUse, this, &VnMediaController::cameraInUse, Qt::QueuedConnection);
    connect(capturer.get(), &VideoCapturer::sigRawPreviewFrame, this, &VnMediaController::sigRawPreviewFrame,
            Qt::DirectConnection);
    capturer->startWork();
}

bool VnMediaController::linkStageInput(quint32 index, const std::shared_ptr<vn::VideoSourceInterface>& source, bool add,
                                       const std::function<void()>& noSource, const std::function<void()>& noStage)
{
    if (!source) {
        noSource();
        return false;
    }
    std::lock_guard<std::mutex> g(effectMapMutex_);
    const auto it = indexEffectMap_.find(index);
    if (it == indexEffectMap_.end()) {
        noStage();
        return false;
    }
    if (add)
        source->insertVideoSender(it->second->getVideoSender());
    else
        source->removeVideoSender(it->second->getVideoSender());
    return true;
}

bool VnMediaController::linkVideoGraph(quint32 index, bool add, const char* name)
{
    if (index == 0) {
        qWarning().nospace() << name << ": index == 0";
        return false;
    }
    return linkStageInput(
        index, videoCapturer(index), add,
        [=] { qWarning().nospace() << name << ": videoCapturer not found, index: " << index; },
        [=] { qWarning().nospace() << name << ": effectManager not found, index: " << index; });
}

bool VnMediaController::connectVideoGraph(quint32 index)
{
    return linkVideoGraph(index, true, "connectVideoGraph");
}

bool VnMediaController::disconnectVideoGraph(quint32 index)
{
    return linkVideoGraph(index, false, "disconnectVideoGraph");
}

void VnMediaController::stopVideoCapturer(quint32 index)
{
    if (const auto c = videoCapturer(index)) {
        c->stopWork();
        return;
    }
    qInfo().noquote() << QStringLiteral("indexVideoCapMap_ cameraIndex %1 not exist!").arg(index);
    emit stopVideoCapturerDone(false, index, QString());
}

void VnMediaController::stopVideoEffectManager(quint32 index)
{
    std::lock_guard<std::mutex> g(effectMapMutex_);
    const auto it = indexEffectMap_.find(index);
    if (it == indexEffectMap_.end()) {
        qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 not exist!").arg(index);
        return;
    }
    it->second->stopWork();
    indexEffectMap_.erase(it);
}

bool VnMediaController::hasEffectStage(quint32 index)
{
    std::lock_guard<std::mutex> g(effectMapMutex_);
    return indexEffectMap_.count(index) != 0;
}

quint32 VnMediaController::videoIndexOf(quint64 serial) const
{
    return indexOfSerial(videoCapSerials_, indexVideoCapMap_, serial);
}

void VnMediaController::setSinksAudioEnabled(bool enabled, quint32 index, bool afterSwitch, bool success)
{
    if (!ready_.load(std::memory_order_acquire))
        return;
    const char* result = success ? "true" : "false";
    if (mediaRecorder_->isWorking()) {
        mediaRecorder_->setAudioEnabled(enabled);
        if (afterSwitch)
            qInfo() << "Camera switch done: resume recorder audio, index:" << index << "success:" << result;
        else
            qInfo() << "Camera switch: pause recorder audio, cameraIndex:" << index;
    }
    if (streamPusher_->isWorking()) {
        streamPusher_->setAudioEnabled(enabled);
        if (afterSwitch)
            qInfo() << "Camera switch done: resume pusher audio, index:" << index << "success:" << result;
        else
            qInfo() << "Camera switch: pause pusher audio, cameraIndex:" << index;
    }
}

void VnMediaController::onStarVideoCapturer(quint64 serial, bool success)
{
    const quint32 index = videoIndexOf(serial);
    if (index == 0) {
        qCritical() << "index == 0";
        emit startVideoCapturerDone(false, 0);
        return;
    }
    emit startVideoCapturerResp(success, index);
    if (success) {
        qInfo() << "onStarVideoCapturer successed" << index;
    } else {
        qInfo() << "onStarVideoCapturer failed" << index;
        indexVideoCapMap_.erase(index);
    }
    setSinksAudioEnabled(true, index, true, success);
    emit startVideoCapturerDone(success, index);
}

void VnMediaController::onStopVideoCapturer(quint64 serial)
{
    const quint32 index = videoIndexOf(serial);
    if (index == 0) {
        qCritical() << "index == 0";
        emit stopVideoCapturerDone(false, 0, QString());
        return;
    }
    const auto it = indexVideoCapMap_.find(index);
    const QString uuid = it->second->context() ? it->second->context()->uuid : QString();
    indexVideoCapMap_.erase(it);
    if (hooks_.invalidateUvcCtrl)
        hooks_.invalidateUvcCtrl(index);
    FramePoolManager::instance()->reset(index);
    // A release not followed by a reopen would leave the sinks' audio paused for good.
    if (!reopeningIndices_.contains(index))
        setSinksAudioEnabled(true, index, true);
    emit stopVideoCapturerDone(true, index, uuid);
}

// --- raw preview --------------------------------------------------------------------

void VnMediaController::registerRawPreviewCallback(uint cameraIndex)
{
    if (const auto c = videoCapturer(cameraIndex)) {
        connect(c.get(), &VideoCapturer::sigRawPreviewFrame, this, &VnMediaController::sigRawPreviewFrame,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
        c->registerRawPreviewCallback();
        return;
    }
    qWarning() << "Camera not found for registerRawPreviewCallback:" << cameraIndex;
}

void VnMediaController::unregisterRawPreviewCallback(uint cameraIndex)
{
    if (const auto c = videoCapturer(cameraIndex)) {
        c->unregisterRawPreviewCallback();
        return;
    }
    qWarning() << "Camera not found for unregisterRawPreviewCallback:" << cameraIndex;
}

// --- geometry -----------------------------------------------------------------------

template <typename F> auto VnMediaController::withStage(quint32 index, F f, decltype(f(nullptr)) none)
{
    std::lock_guard<std::mutex> g(effectMapMutex_);
    const auto it = indexEffectMap_.find(index);
    return it == indexEffectMap_.end() ? none : f(it->second.get());
}

std::pair<int, int> VnMediaController::getOutputOrigin(uint index)
{
    return withStage(
        index, [](VideoEffectManager* s) { return s->getOutputOrigin(); }, std::pair<int, int>{0, 0});
}

void VnMediaController::setOutputOrigin(uint index, std::pair<int, int> origin)
{
    withStage(
        index,
        [&](VideoEffectManager* s) {
            s->onScalingOriginChanged(origin);
            return 0;
        },
        0);
}

std::pair<int, int> VnMediaController::getInputResolution(uint index)
{
    return withStage(
        index, [](VideoEffectManager* s) { return s->getInputResolution(); }, std::pair<int, int>{0, 0});
}

std::pair<int, int> VnMediaController::getScaledResolution(uint index)
{
    return withStage(
        index, [](VideoEffectManager* s) { return s->getScaledResolution(0.0); }, std::pair<int, int>{0, 0});
}

std::pair<int, int> VnMediaController::getScaledSpace(uint index)
{
    return withStage(
        index, [](VideoEffectManager* s) { return s->getScaledSpace(); }, std::pair<int, int>{0, 0});
}

void VnMediaController::onScalingFactorChanged(double newScale, uint deviceIndex)
{
    withStage(
        deviceIndex,
        [&](VideoEffectManager* s) {
            s->onScalingFactorChanged(deviceIndex, newScale);
            return 0;
        },
        0);
}
