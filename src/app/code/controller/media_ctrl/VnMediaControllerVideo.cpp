// USB camera graph of the media controller: open, release and reopen requests, the
// capturer and effect stage of each camera and their reports.

#include "VnMediaControllerVideo.h"

#include "FramePool.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VnMediaControllerRist.h"
#include "VnMediaGraph.h"
#include "VnTsanPostedCall.h"

#include <QDebug>

namespace {
// Handed to isStreamStalled() in create(): a capturer that claims to work but is stalled by this
// measure is replaced instead of being answered as already open.
constexpr int64_t kStalledMs = 3000;
// Also what deviceId() returns when no device hook is set, so create() then refuses the camera
// without trying to open it.
const QString kNoDevice = QStringLiteral("-1");

// Runs call on owner's thread. The capturer reports from its task and capture threads; the
// hand-over is a posted call the race detector sees, not a queued signal whose call event
// QtCore makes.
template <typename Call> void postTo(QObject& owner, Call&& call)
{
    // Queued even if the capturer reports from the owner's own thread, so a handler that erases
    // the capturer never runs inside that capturer's signal. Qt drops the call if the owner is
    // destroyed first.
    QMetaObject::invokeMethod(&owner, vn::tsanPosted(std::forward<Call>(call)), Qt::QueuedConnection);
}
}  // namespace

// A start runs from create() through startGraph() to startCapturer(), and its result returns as a
// posted call to onStarted(). A release asks the capturer to stop, and the capturer stays in the
// table until onStopped() removes it. Between the two the index is still occupied.
VnMediaControllerVideo::VnMediaControllerVideo(VnMediaGraph& graph, const VnMediaController::Hooks& hooks,
                                               VnMediaControllerRist& net, Events events)
    : graph_(graph), hooks_(hooks), net_(net), events_(std::move(events))
{}

// --- requests -----------------------------------------------------------------------

void VnMediaControllerVideo::create(quint32 cameraIndex, const QString& uuid)
{
    // The index is unsigned, so this catches exactly 0, the value that onStarted() and onStopped()
    // treat as no camera.
    if (cameraIndex < 1) {
        qCritical() << "cameraIndex < 1, logic error";
        events_.answers.started(false, 0);
        return;
    }
    qInfo().noquote() << QStringLiteral("createVideoCapturerSlot ***%1***").arg(cameraIndex) << "uuid:" << uuid;
    auto& converter = UIToAVConverter::instance();
    const std::pair<int, int> size = converter.getInputResolution(cameraIndex);
    const int fps = converter.getInputFps(cameraIndex);
    // Network cameras leave here, before any USB state is touched. releaseCapturer() makes the
    // same split, so a camera's open and release reach the same side.
    if (NetDeviceManager::isNetDevice(cameraIndex)) {
        net_.openCamera(cameraIndex, uuid, size, fps);
        return;
    }

    // A capturer already held leads to one of two results: if it works and delivers frames, the
    // request is answered as a success without a new open; if it is idle or stalled, it is removed
    // and the open goes on as for a free index.
    if (const std::shared_ptr<VideoCapturer> stale = capturers_.find(cameraIndex)) {
        bool working = isWorking(cameraIndex);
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
            // The capturer keeps the size, rate and device it was opened with.
            // capturesRegisteredInput() tells whether these still match the registered ones.
            events_.answers.started(true, cameraIndex);
            return;
        }
        qInfo().noquote()
            << QStringLiteral("cameraIndex %1 exist but not working, cleaning up stale capturer").arg(cameraIndex);
        // The link is undone first because linkGraph() looks the capturer up in the table.
        // Disconnecting from the owner then cuts all four relays made in startCapturer(), and only
        // after that is the entry erased, which frees the index for the capturer made below.
        linkGraph(cameraIndex, false, "disconnectVideoGraph");
        QObject::disconnect(stale.get(), nullptr, &graph_.owner, nullptr);
        capturers_.erase(cameraIndex);
        FramePoolManager::instance()->reset(cameraIndex);
    }

    auto info = std::make_shared<VideoCaptureInfo>();
    info->device = deviceId(cameraIndex);
    qInfo() << "macOS Video Device uvcUniqueId: " << info->device;
    // An empty id and kNoDevice are both refused before startGraph(), so neither a stage nor a
    // capturer is created for them.
    if (info->device.isEmpty()) {
        qCritical() << "Device video path is empty, do not startVideoGraph";
        events_.answers.started(false, cameraIndex);
        return;
    }
    if (info->device == kNoDevice) {
        // Known to name no camera: answering at once spares the open's time-out.
        qCritical() << "No USB camera with index" << cameraIndex << ", do not startVideoGraph";
        events_.answers.started(false, cameraIndex);
        return;
    }
    info->width = size.first;
    info->height = size.second;
    info->fps = fps;
    info->uuid = uuid;
    info->openTimeoutSec = openTimeoutSec_;
    qInfo().noquote() << QStringLiteral("USB params: <avindex>=%1,device=%2,res=%3x%4,fps=%5")
                             .arg(cameraIndex)
                             .arg(info->device)
                             .arg(info->width)
                             .arg(info->height)
                             .arg(info->fps);
    startGraph(cameraIndex, info);
}

void VnMediaControllerVideo::release(quint32 cameraIndex, const QString& uuid)
{
    // Without this, the answer to the release below would reach onStopDone(), which would open the
    // camera again.
    if (reopeningIndices_.remove(cameraIndex)) {
        // An explicit release ends a reopen still waiting for its release.
        reopenUuids_.remove(cameraIndex);
        // Other cameras may still be waiting: with two reopens pending the count drops to 1 and
        // the release answers stay followed; with one it drops to 0 and following ends.
        if (--reopenPendingCount_ <= 0) {
            reopenPendingCount_ = 0;
            events_.followStopDone(false);
        }
        qInfo() << "releaseVideoCapturerSlot cancels the pending reopen of" << cameraIndex;
    }
    releaseCapturer(cameraIndex, uuid);
}

// Shared by release() and reopen(). A reopen cannot go through release(), which would cancel the
// reopen just registered. The uuid passed in serves only the early answers; a real stop is
// answered with the uuid from the capturer's context.
void VnMediaControllerVideo::releaseCapturer(quint32 cameraIndex, const QString& uuid)
{
    if (cameraIndex < 1) {
        qCritical() << "cameraIndex < 1, logic error";
        events_.answers.stopped(false, 0, uuid);
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseVideoCapturerSlot %1").arg(cameraIndex);
    if (NetDeviceManager::isNetDevice(cameraIndex)) {
        net_.releaseCamera(cameraIndex, uuid);
        return;
    }
    if (!capturers_.contains(cameraIndex)) {
        qInfo().noquote() << QStringLiteral(
                                 "[VEM-CLEAR] cameraIndex %1 not exist, SKIP stopVideoGraph (frame-clear also skipped)")
                                 .arg(cameraIndex);
        // A stage left by a failed start is still bound to its source: it goes with the release.
        graph_.stages.stop(cameraIndex);
        // Although reported as unsuccessful, this answer still carries a pending reopen forward,
        // since onStopDone() creates the camera whatever the success flag says.
        events_.answers.stopped(false, cameraIndex, uuid);
        return;
    }
    // Audio stays off while the camera goes down. onStopped() turns it on again, or onStarted()
    // does when a reopen is waiting.
    graph_.setSinksAudioEnabled(false, cameraIndex, false);
    // Unlinking needs both the capturer and the stage, so it comes before either is stopped. The
    // stage goes last, once nothing is linked into it.
    linkGraph(cameraIndex, false, "disconnectVideoGraph");
    stopCapturer(cameraIndex);
    graph_.stages.stop(cameraIndex);
}

// A reopen is a release whose answer triggers a create: the index waits in reopeningIndices_ until
// onStopDone() sees the answer for it.
void VnMediaControllerVideo::reopen(quint32 cameraIndex, const QString& uuid)
{
    // A second reopen of an index already waiting counts once.
    if (!reopeningIndices_.contains(cameraIndex)) {
        ++reopenPendingCount_;
        reopeningIndices_.insert(cameraIndex);
    }
    // Written on every call, so the uuid of the latest request wins even though the index is
    // counted once.
    reopenUuids_[cameraIndex] = uuid;
    qInfo() << "reopenVideoCapturerSlot" << cameraIndex << "uuid:" << uuid;
    // Must come before the release, which answers at once when no capturer is held; that answer
    // would otherwise be missed and the index would wait on.
    events_.followStopDone(true);
    releaseCapturer(cameraIndex, uuid);
}

void VnMediaControllerVideo::onStopDone(bool success, quint32 index, const QString& uuid)
{
    // Answers are followed for all cameras while any reopen waits, so plain releases of other
    // cameras also arrive here and must not open anything.
    if (!reopeningIndices_.contains(index)) {
        qInfo() << "onStopVideoCapturerDone ignored: index" << index << "not in reopeningIndices_"
                << reopeningIndices_.values();
        return;
    }
    reopeningIndices_.remove(index);
    // Compares the count before the decrement: 2 becomes 1 and following goes on, 1 becomes 0 and
    // following ends. The clamp keeps the count from going negative.
    if (reopenPendingCount_-- <= 1) {
        reopenPendingCount_ = std::max(reopenPendingCount_, 0);
        events_.followStopDone(false);
    }
    // An early answer or a context may carry no uuid; the one stored by reopen() then stands in.
    // It has to be read before the entry is removed.
    const QString effectiveUuid = uuid.isEmpty() ? reopenUuids_.value(index) : uuid;
    reopenUuids_.remove(index);
    qInfo() << "onStopVideoCapturerDone, index, success, uuid, effectiveUuid" << index << success << uuid
            << effectiveUuid;
    create(index, effectiveUuid);
}

bool VnMediaControllerVideo::isWorking(quint32 index) const
{
    // An index without a capturer counts as not working. The local shared pointer keeps the
    // capturer alive during the call; isOpened() and isInUse() do the same.
    const auto c = capturer(index);
    return c && c->isWorking();
}

bool VnMediaControllerVideo::isOpened(quint32 index) const
{
    const auto c = capturer(index);
    return c && c->isOpened();
}

bool VnMediaControllerVideo::isInUse(quint32 index) const
{
    const auto c = capturer(index);
    return c && c->isCameraInUse();
}

std::shared_ptr<VideoCapturer> VnMediaControllerVideo::capturer(quint32 index) const
{
    return capturers_.find(index);
}

// True only if size, rate and device all match. A camera opened at 1920x1080 and 30 fps gives
// false once 1280x720 is registered for it, and also when its index now resolves to another device
// id.
bool VnMediaControllerVideo::capturesRegisteredInput(quint32 index) const
{
    const std::shared_ptr<VideoCapturer> c = capturer(index);
    if (!c)
        return false;
    auto& converter = UIToAVConverter::instance();
    if (!converter.hasInputParams(index))
        return false;
    const std::shared_ptr<VideoCaptureInfo> open = c->context();
    return std::make_pair(int(open->width), int(open->height)) == converter.getInputResolution(index) &&
           open->fps == converter.getInputFps(index) && open->device == deviceId(index);
}

void VnMediaControllerVideo::forEach(const std::function<void(VideoCapturer&)>& f) const
{
    for (const auto& [index, c] : capturers_.all()) {
        if (c)
            f(*c);
    }
}

// Only drops the references: nothing is unlinked, stopWork() is not called and no answer is sent.
void VnMediaControllerVideo::clear()
{
    capturers_.clear();
}

// --- graph --------------------------------------------------------------------------

QString VnMediaControllerVideo::deviceId(quint32 index) const
{
    return hooks_.videoDeviceId ? hooks_.videoDeviceId(index) : kNoDevice;
}

void VnMediaControllerVideo::startGraph(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info)
{
    // The stage and the capturer must both exist before linkGraph() can join them. The result of
    // the start is posted, so on the owner's thread onStarted() runs only after this method has
    // returned, with the link already attempted.
    graph_.stages.start(index, {info->width, info->height}, info->uuid, false);
    startCapturer(index, info);
    linkGraph(index, true, "connectVideoGraph");
    qInfo() << "startVideoGraph index" << index;
}

void VnMediaControllerVideo::startCapturer(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info)
{
    // create() has removed a stale capturer by now, so this guards against adding a second one at
    // an occupied index.
    if (capturers_.contains(index)) {
        qInfo().noquote() << QStringLiteral("indexVideoCapMap_ cameraIndex %1 exist!").arg(index);
        events_.answers.started(false, index);
        return;
    }
    auto c = std::make_shared<VideoCapturer>(index, info, nullptr, hooks_.captureClock);
    // The reports carry this serial instead of the index, because an index can be taken by a new
    // capturer while a report of the previous one is still queued.
    const quint64 serial = capturers_.add(index, c);
    QObject& owner = graph_.owner;
    // The direct connection runs the lambda on the thread that emits, where it only copies its
    // values and posts; the handlers that change the table run on the owner's thread.
    QObject::connect(
        c.get(), &VideoCapturer::sigStart, &owner,
        [this, serial, &owner](bool ok) { postTo(owner, [this, serial, ok] { onStarted(serial, ok); }); },
        Qt::DirectConnection);
    QObject::connect(
        c.get(), &VideoCapturer::sigClose, &owner,
        [this, serial, &owner] { postTo(owner, [this, serial] { onStopped(serial); }); }, Qt::DirectConnection);
    QObject::connect(
        c.get(), &VideoCapturer::cameraInUse, &owner,
        [this, &owner](uint i, bool inUse) { postTo(owner, [this, i, inUse] { events_.cameraInUse(i, inUse); }); },
        Qt::DirectConnection);
    // Relayed for the capturer's whole life: registerRawPreview needs no connection of its own.
    QObject::connect(
        c.get(), &VideoCapturer::sigRawPreviewFrame, &owner,
        [this](uint i, const AVFramePtr& frame) { events_.rawPreviewFrame(i, frame); }, Qt::DirectConnection);
    // Started after all signals are connected, so that even an immediate report is not lost.
    c->startWork();
}

bool VnMediaControllerVideo::linkGraph(quint32 index, bool add, const char* name)
{
    if (index == 0) {
        qWarning().nospace() << name << ": index == 0";
        return false;
    }
    // The two callbacks log which side was missing. During a stop that is no error for the
    // callers, which ignore the result and carry on.
    return graph_.stages.link(
        index, capturer(index), add,
        [=] { qWarning().nospace() << name << ": videoCapturer not found, index: " << index; },
        [=] { qWarning().nospace() << name << ": effectManager not found, index: " << index; });
}

// Only asks for the stop. The table entry, the frame pool and the answer are dealt with in
// onStopped() when the capturer reports its close.
void VnMediaControllerVideo::stopCapturer(quint32 index)
{
    if (const auto c = capturer(index)) {
        c->stopWork();
        return;
    }
    qInfo().noquote() << QStringLiteral("indexVideoCapMap_ cameraIndex %1 not exist!").arg(index);
    events_.answers.stopped(false, index, QString());
}

void VnMediaControllerVideo::onStarted(quint64 serial, bool success)
{
    // The serial is turned back into an index here, on the owner's thread. 0 means that the table
    // no longer holds that capturer, and the report changes no camera.
    const quint32 index = capturers_.indexOf(serial);
    if (index == 0) {
        qCritical() << "index == 0";
        events_.answers.started(false, 0);
        return;
    }
    events_.startResp(success, index);
    if (success) {
        qInfo() << "onStarVideoCapturer successed" << index;
    } else {
        qInfo() << "onStarVideoCapturer failed" << index;
        // Erased before the final answer, so a listener that retries from there finds the index
        // free. The effect stage is left standing; a later release takes the branch for an absent
        // capturer and stops it.
        capturers_.erase(index);
    }
    // Runs for a failed start too, since the release half of a reopen left the audio off and
    // nothing else would turn it on.
    graph_.setSinksAudioEnabled(true, index, true, success);
    events_.answers.started(success, index);
}

void VnMediaControllerVideo::onStopped(quint64 serial)
{
    const quint32 index = capturers_.indexOf(serial);
    if (index == 0) {
        qCritical() << "index == 0";
        events_.answers.stopped(false, 0, QString());
        return;
    }
    // This reference keeps the capturer alive until the method returns, so its destructor does not
    // run in the middle of the clean-up, and its uuid can still be read for the answer.
    const std::shared_ptr<VideoCapturer> c = capturers_.find(index);
    const QString uuid = c->context() ? c->context()->uuid : QString();
    capturers_.erase(index);
    if (hooks_.invalidateUvcCtrl)
        hooks_.invalidateUvcCtrl(index);
    FramePoolManager::instance()->reset(index);
    // A release not followed by a reopen would leave the sinks' audio paused for good.
    if (!reopeningIndices_.contains(index))
        graph_.setSinksAudioEnabled(true, index, true);
    // Sent last because it may lead through onStopDone() straight into create() for the same
    // index; the old entry must be gone and the pool reset by then, or the new capturer would be
    // hit by this clean-up.
    events_.answers.stopped(true, index, uuid);
}

// --- raw preview --------------------------------------------------------------------

void VnMediaControllerVideo::registerRawPreview(quint32 cameraIndex)
{
    // Needs a capturer that is already held; a request made earlier is only logged and not
    // remembered. The frames leave through the relay made in startCapturer(), which is not posted,
    // so rawPreviewFrame runs on the emitting thread.
    if (const auto c = capturer(cameraIndex)) {
        c->registerRawPreviewCallback();
        return;
    }
    qWarning() << "Camera not found for registerRawPreviewCallback:" << cameraIndex;
}

void VnMediaControllerVideo::unregisterRawPreview(quint32 cameraIndex)
{
    if (const auto c = capturer(cameraIndex)) {
        c->unregisterRawPreviewCallback();
        return;
    }
    qWarning() << "Camera not found for unregisterRawPreviewCallback:" << cameraIndex;
}
