/*
 * Carries camera capture commands to the media controller one at a time and turns the user
 * interface's requests into signals. A capture call only queues a Command; the command thread
 * takes it, emits its signal and holds the next one back until onControllerStartDone or
 * onControllerStopDone clears inFlight_. mutex_ guards the queue, the running set, the uuids and
 * the camera map, and is released before signals are emitted. The audio and preview state has no
 * lock and belongs to the GUI thread. Recording, pushing, virtual devices, monitoring and the
 * level meter share the microphones, which stay open while one of them is on.
 */
#include "AvDeviceManager.h"

#include "VnThreadName.h"

#include <QDebug>

#include <cassert>

namespace {

// Gives up the unique_ptr, so whoever receives the raw pointer has to take over ownership.
AvDeviceManager* makeManager()
{
    return AvDeviceManager::create().release();
}

// constinit guarantees initialization without run-time code, so other static initializers can use
// it whatever their order.
constinit vn::Installed<AvDeviceManager> g_installed{"AvDeviceManager", &makeManager};

}  // namespace

AvDeviceManager* AvDeviceManager::instance()
{
    AvDeviceManager* manager = g_installed.get();
    assert(manager);
    return manager;
}

vn::Installed<AvDeviceManager>& AvDeviceManager::installed()
{
    return g_installed;
}

std::unique_ptr<AvDeviceManager> AvDeviceManager::create()
{
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<AvDeviceManager>(new AvDeviceManager());
}

AvDeviceManager::AvDeviceManager() : renderer_(this)
{
    connectObs();
    bindAudioModel();
    // Started last, because runCommands uses the mutex, the queue and the signals at once.
    thread_ = std::thread([this] { runCommands(); });
}

AvDeviceManager::~AvDeviceManager()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the command thread cannot miss it between testing its condition
        // and going to sleep. Commands still queued are dropped, and the join keeps the members
        // alive until the thread has left them.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void AvDeviceManager::setUpgradeModeProvider(std::function<bool()> provider)
{
    std::lock_guard lock(mutex_);
    upgradeModeProvider_ = std::move(provider);
}

bool AvDeviceManager::upgradeMode() const
{
    // The provider is copied and called without the lock: it is foreign code, and a call from it
    // back into this object would deadlock on the non-recursive mutex.
    std::function<bool()> provider;
    {
        std::lock_guard lock(mutex_);
        provider = upgradeModeProvider_;
    }
    return provider && provider();
}

// True means the caller must return at once. Callers ask before they change a flag or emit, so a
// refused request leaves the state as it was.
bool AvDeviceManager::refusedInUpgrade(const char* operation) const
{
    if (!upgradeMode())
        return false;
    qInfo() << operation << "skip in upgrade mode";
    return true;
}

// --- capture commands ---------------------------------------------------------------

void AvDeviceManager::enqueue(CommandKind kind, quint32 index, const QString& uuid)
{
    {
        std::lock_guard lock(mutex_);
        commands_.push_back({kind, index, uuid});
    }
    wake_.notify_all();
}

void AvDeviceManager::createVideoCapturer(quint32 cameraIndex, const QString& uuid)
{
    // Remembered for forceReopenVideoCapturer, which gets no uuid of its own. An empty uuid does
    // not overwrite an earlier one.
    if (!uuid.isEmpty()) {
        std::lock_guard lock(mutex_);
        uuids_[cameraIndex] = uuid;
    }
    enqueue(CommandKind::Create, cameraIndex, uuid);
}

void AvDeviceManager::releaseVideoCapturer(quint32 cameraIndex, const QString& uuid)
{
    enqueue(CommandKind::Release, cameraIndex, uuid);
}

// Uses the last uuid given to createVideoCapturer; a release does not forget it. After create(2,
// "a") and a release of 2, a reopen of 2 still carries "a". A camera never created with a uuid is
// reopened with an empty one.
void AvDeviceManager::forceReopenVideoCapturer(quint32 cameraIndex)
{
    QString uuid;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = uuids_.find(cameraIndex); it != uuids_.end())
            uuid = it->second;
    }
    qInfo() << "forceReopenVideoCapturer cameraIndex:" << cameraIndex << "uuid:" << uuid;
    enqueue(CommandKind::Reopen, cameraIndex, uuid);
}

// Follows the controller's answers, not the queue: a camera whose create is still waiting is not
// running yet, and during a reopen it is not running between the stop and the new start.
bool AvDeviceManager::isVideoStreamRunning(quint32 index) const
{
    std::lock_guard lock(mutex_);
    return running_.count(index) != 0;
}

int AvDeviceManager::pendingCommands() const
{
    std::lock_guard lock(mutex_);
    // With three commands queued and one of them taken, this is 2 + 1 = 3 until the answer
    // arrives.
    return static_cast<int>(commands_.size()) + (inFlight_ ? 1 : 0);
}

void AvDeviceManager::runCommands()
{
    vnSetThreadName("[AV][cmdHandleThread]");
    std::unique_lock lock(mutex_);
    for (;;) {
        // An unanswered command keeps inFlight_ set and the thread asleep, however many commands
        // wait. Stopping is tested first, so shutdown does not depend on an answer.
        wake_.wait(lock, [this] { return stopping_ || (!inFlight_ && !commands_.empty()); });
        if (stopping_)
            return;
        current_ = commands_.front();
        commands_.pop_front();
        inFlight_ = true;
        // All of this is set before the signal goes out, since the controller may answer on its
        // own thread before the emit returns. A reopen gets two answers, first the stop and then
        // the start.
        awaitingStopOfReopen_ = current_.kind == CommandKind::Reopen;
        ++cmdCnt_;
        const Command cmd = current_;
        // The answers take mutex_ themselves, so a slot that answered directly inside the emit
        // would deadlock if it were still held. The controller must be connected before commands
        // are queued: a signal without a receiver is not answered, and its command would hold up
        // the queue.
        lock.unlock();
        switch (cmd.kind) {
        case CommandKind::Create: emit createVideoCapturerSig(cmd.index, cmd.uuid); break;
        case CommandKind::Release: emit releaseVideoCapturerSig(cmd.index, cmd.uuid); break;
        case CommandKind::Reopen: emit reopenVideoCapturerSig(cmd.index, cmd.uuid); break;
        }
        lock.lock();
    }
}

void AvDeviceManager::onControllerStartDone(bool success, uint index)
{
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        if (success)
            running_.insert(index);
        else
            running_.erase(index);
        // A start finishes a Create, or a Reopen whose stop has come in, and only for the same
        // camera. With a Create for camera 3 in flight, a start answer for camera 2 updates
        // running_ but the queue stays held. A failed start also finishes the command, so one
        // broken camera does not block the others.
        if (inFlight_ && !awaitingStopOfReopen_ && current_.kind != CommandKind::Release && current_.index == index)
            inFlight_ = false;
        count = cmdCnt_;
    }
    qInfo() << "startVideoCapturerDone index,success,cmdCnt_" << index << success << count;
    // The camera's source is in the scene now: its picture is fitted to the canvas.
    if (success)
        QMetaObject::invokeMethod(
            this, [this, index] { applyRenderStateForCam(index); }, Qt::QueuedConnection);
    emit startVideoCapturerDone(success, index);
    // The condition in runCommands depends on inFlight_, so the thread has to be woken to see that
    // it was cleared.
    wake_.notify_all();
}

void AvDeviceManager::onControllerStopDone(bool success, uint index, const QString& uuid)
{
    Q_UNUSED(uuid)
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        // Erased even when the stop failed.
        running_.erase(index);
        // For a Reopen of camera 1, the stop only clears awaitingStopOfReopen_ and the command
        // stays in flight; the start that follows clears inFlight_. A stop that arrives during a
        // Create does not finish it.
        if (inFlight_ && current_.index == index) {
            if (current_.kind == CommandKind::Release)
                inFlight_ = false;
            else if (current_.kind == CommandKind::Reopen)
                awaitingStopOfReopen_ = false;  // the new open answers next
        }
        count = cmdCnt_;
    }
    qInfo() << "stopVideoCapturerDone index,success,cmdCnt_" << index << success << count;
    emit stopVideoCapturerDone(success, index);
    wake_.notify_all();
}

// --- camera records -----------------------------------------------------------------

void AvDeviceManager::AvDeviceInfoAdd(quint32 cameraIndex, const QString& deviceKey)
{
    qInfo().noquote() << QStringLiteral("cameraIndex:%1 deviceKey:%2").arg(cameraIndex).arg(deviceKey);
    std::shared_ptr<AvDeviceInfo> info;
    {
        std::lock_guard lock(mutex_);
        // The device key identifies a camera, the index may change. A known device is taken out
        // under its old index and put back under the new one, so it keeps its record and settings
        // and appears once in the map.
        for (auto it = cameras_.begin(); it != cameras_.end(); ++it) {
            if (it->second->deviceKey() == deviceKey) {
                info = it->second;
                cameras_.erase(it);
                break;
            }
        }
        if (info)
            cameras_[cameraIndex] = info;
    }
    if (info) {
        qInfo() << "index is exsit. update index";
        // The old index has to be saved before it is overwritten. A device that moves from 1 to 4
        // gets alternate index 1, so getAvDeviceInfo(1) still finds it unless another camera now
        // holds 1. The setters run without the lock, so code they trigger can look up cameras.
        if (info->cameraIndex() != cameraIndex)
            info->set_alternateCamIndex(info->cameraIndex());
        info->set_cameraIndex(cameraIndex);
        return;
    }
    info = std::make_shared<AvDeviceInfo>();
    info->set_cameraIndex(cameraIndex);
    info->set_deviceKey(deviceKey);
    // Connected before the record enters the map, so changes made by those who find it there are
    // followed.
    followRenderState(info);
    std::lock_guard lock(mutex_);
    cameras_[cameraIndex] = std::move(info);
}

void AvDeviceManager::followRenderState(const std::shared_ptr<AvDeviceInfo>& info)
{
    // Weak, because the lambda is stored in the record's own connections: a shared pointer would
    // keep the record alive through itself. The camera index is read when the queued call runs, so
    // a renumbered camera is placed under its current index.
    const std::weak_ptr<AvDeviceInfo> weak = info;
    const auto apply = [this, weak] {
        if (const std::shared_ptr<AvDeviceInfo> record = weak.lock())
            applyRenderStateForCam(record->cameraIndex());
    };
    AvDeviceInfo* raw = info.get();
    connect(raw, &AvDeviceInfo::resolutionChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::rotationChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::hFlipChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::vFlipChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::softZoomChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::areaClipChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::virtualPtzEnabledChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::ptzXChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::ptzYChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::ptzWChanged, this, apply, Qt::QueuedConnection);
    connect(raw, &AvDeviceInfo::ptzHChanged, this, apply, Qt::QueuedConnection);
}

std::shared_ptr<AvDeviceInfo> AvDeviceManager::getAvDeviceInfo(const QString& deviceKey) const
{
    std::lock_guard lock(mutex_);
    // The map is ordered by camera index, so a key has to be searched for.
    for (const auto& [index, info] : cameras_) {
        if (info->deviceKey() == deviceKey)
            return info;
    }
    return nullptr;
}

std::shared_ptr<AvDeviceInfo> AvDeviceManager::getAvDeviceInfo(quint32 cameraIndex) const
{
    std::lock_guard lock(mutex_);
    // A camera's current index wins over another's earlier one, and 0 is never matched as an
    // earlier index.
    if (const auto it = cameras_.find(cameraIndex); it != cameras_.end())
        return it->second;
    for (const auto& [index, info] : cameras_) {
        if (info->alternateCamIndex() == cameraIndex && cameraIndex != 0)
            return info;
    }
    return nullptr;
}

// --- raw preview --------------------------------------------------------------------

QVideoSink* AvDeviceManager::rawPreviewVideoSink() const
{
    return renderer_.videoSink();
}

void AvDeviceManager::setRawPreviewVideoSink(QVideoSink* sink)
{
    const bool wasReady = renderer_.isReady();
    if (renderer_.videoSink() == sink)
        return;
    renderer_.setVideoSink(sink);
    const bool ready = renderer_.isReady();
    // The route changes only when readiness does. Replacing one sink by another while the renderer
    // stays ready keeps the camera registered; with camera 2 chosen, becoming ready registers 2
    // and ceasing to be ready unregisters it.
    if (ready != wasReady && rawPreviewCamera_ != kNoCamera)
        setRawPreviewRoute(rawPreviewCamera_, ready);
    emit rawPreviewVideoSinkChanged();
}

void AvDeviceManager::setRawPreviewRoute(quint32 cameraIndex, bool on)
{
    if (on)
        emit registerRawPreviewCallbackSig(cameraIndex);
    else
        emit unregisterRawPreviewCallbackSig(cameraIndex);
}

void AvDeviceManager::switchRawPreviewCamera(quint32 cameraIndex)
{
    if (cameraIndex == rawPreviewCamera_)
        return;
    const quint32 previous = rawPreviewCamera_;
    // Stored even while the renderer is not ready; setRawPreviewVideoSink then registers this
    // camera once it is. From 1 to 2 with a ready renderer, 1 is unregistered before 2 is
    // registered, and kNoCamera only ends the old route.
    rawPreviewCamera_ = cameraIndex;
    if (!renderer_.isReady())
        return;
    if (previous != kNoCamera)
        setRawPreviewRoute(previous, false);
    if (cameraIndex != kNoCamera)
        setRawPreviewRoute(cameraIndex, true);
}

void AvDeviceManager::onRawPreviewFrame(uint cameraIndex, AVFramePtr frame)
{
    // Frames arrive queued, so some of the previous camera can still come in after a switch; they
    // are dropped here.
    if (cameraIndex == rawPreviewCamera_)
        renderer_.renderFrame(frame);
}

// --- AV requests --------------------------------------------------------------------

bool AvDeviceManager::audioUsersActive() const
{
    return monitoring_ || recording_ || pusherCount_ > 0 || virtualDevice_ || audioLevelMonitor_;
}

bool AvDeviceManager::audioPathActive() const
{
    // True once a user has opened the path, even if every microphone was switched off and none was
    // opened.
    return audioInited_;
}

void AvDeviceManager::setMicrophoneList(std::function<std::vector<quint32>()> list)
{
    microphoneList_ = std::move(list);
}

// The audio path is the microphones' captures: opened with the first user, released
// with the last.
void AvDeviceManager::audioInit()
{
    // A further user finds the path up and opens nothing again.
    if (audioInited_)
        return;
    audioInited_ = true;
    openedMics_.clear();
    for (const quint32 mic : microphoneList_ ? microphoneList_() : std::vector<quint32>{}) {
        if (micSwitchedOff(mic)) {
            qInfo() << "audioInit: mic switched off, not opened:" << mic;
            continue;
        }
        // Only microphones really requested are noted, so one skipped as switched off gets no
        // release later.
        openedMics_.push_back(mic);
        emit createAudioCapturerSig(mic);
    }
}

void AvDeviceManager::audioDeinitUnlessUsed()
{
    // Callers clear their own flag first, then ask. With recording and monitoring on, ending the
    // recording leaves monitoring_ true and the microphones open; ending monitoring as well
    // releases them.
    if (audioUsersActive() || !audioInited_)
        return;
    audioInited_ = false;
    // Releases what was opened rather than what microphoneList_ reports now, as the list may have
    // changed in between.
    for (const quint32 mic : openedMics_)
        emit releaseAudioCapturerSig(mic);
    openedMics_.clear();
}

void AvDeviceManager::enableRecording(bool enable, int segmentDurationS)
{
    if (refusedInUpgrade("enableRecording"))
        return;
    qInfo() << ">>>>>>>>>>>>>>>>>>>> enableRecording" << enable << "segmentDurationS" << segmentDurationS;
    recording_ = enable;
    emit enableRecordingSig(enable, segmentDurationS);
    if (enable)
        audioInit();
    else
        audioDeinitUnlessUsed();
}

void AvDeviceManager::enablePusher(const QString& url, bool enable)
{
    if (refusedInUpgrade("enablePusher"))
        return;
    qInfo() << ">>>>>>>>>>>>>>>>>>>> enablePusher" << enable;
    // Counts enable calls, not addresses: after two enables and one disable the count is 1 and the
    // microphones stay open. A surplus disable stops at 0, so it cannot cancel out a later enable.
    if (enable)
        ++pusherCount_;
    else if (pusherCount_ > 0)
        --pusherCount_;
    emit enablePusherSig(url, enable);
    if (enable)
        audioInit();
    else
        audioDeinitUnlessUsed();
}

void AvDeviceManager::enableVirtualDevice(bool enable)
{
    if (refusedInUpgrade("enableVirtualDevice"))
        return;
    qInfo() << "enableVirtualDevice:" << enable;
    virtualDevice_ = enable;
    emit enableVirtualDeviceSig(enable);
    if (enable)
        audioInit();
    else
        audioDeinitUnlessUsed();
}

void AvDeviceManager::enableMonitoring(bool on)
{
    if (refusedInUpgrade("enableMonitoring"))
        return;
    qInfo() << "enableMonitoring:" << on;
    monitoring_ = on;
    emit enableMonitoringSig(on);
    if (on)
        audioInit();
    else
        audioDeinitUnlessUsed();
}

// Has no request signal of its own: the meter only counts as a user of the audio path. A repeated
// value returns early.
void AvDeviceManager::enableAudioLevelMonitor(bool on)
{
    if (refusedInUpgrade("enableAudioLevelMonitor"))
        return;
    if (on == audioLevelMonitor_)
        return;
    qInfo() << "[AudioLevel] enableAudioLevelMonitor:" << on;
    audioLevelMonitor_ = on;
    if (on)
        audioInit();
    else
        audioDeinitUnlessUsed();
}

void AvDeviceManager::captureScreenshot(quint32 cameraIndex, const QString& saveDir, const QString& fileName,
                                        const QString& format)
{
    if (refusedInUpgrade("captureScreenshot"))
        return;
    // An empty format becomes "jpeg" here, whereas captureCanvasScreenshot passes its format on
    // unchanged.
    const QString fmt = format.isEmpty() ? QStringLiteral("jpeg") : format;
    qInfo() << "captureScreenshot cameraIndex:" << cameraIndex << "saveDir:" << saveDir << "fileName:" << fileName
            << "format:" << fmt;
    emit captureScreenshotSig(cameraIndex, saveDir, fileName, fmt);
}

void AvDeviceManager::captureCanvasScreenshot(const QString& saveDir, const QString& fileName, const QString& format)
{
    if (refusedInUpgrade("canvasScreenshot"))
        return;
    qInfo() << "canvasScreenshot saveDir:" << saveDir << "fileName:" << fileName << "format:" << format;
    emit canvasScreenshot(saveDir, fileName, format);
}

// Like the two volume setters below, it is forwarded during an upgrade too and leaves nothing
// stored here.
void AvDeviceManager::setAudioDelay(quint32 micIndex, double seconds)
{
    emit setAudioDelaySig(micIndex, seconds);
}

void AvDeviceManager::setInputVolumePercent(quint32 micIndex, double percent)
{
    emit setInputVolumePercentSig(micIndex, percent);
}

void AvDeviceManager::setOutputVolumePercent(double percent)
{
    emit setOutputVolumePercentSig(percent);
}
