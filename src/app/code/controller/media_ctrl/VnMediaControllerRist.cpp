// Network cameras over RIST in the media controller.

#include "VnMediaControllerRist.h"

#include "FramePool.h"
#include "MediaCapturer.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaControllerVntp.h"
#include "VnMediaGraph.h"
#include "VnMediaRecorder.h"
#include "VnNetDevice.h"
#include "VnStreamPusher.h"
#include "WirelessTransport.h"

#include <QDebug>
#include <QHostAddress>

#include <algorithm>

namespace {

// Opens and closes network cameras, sending each index either to the VNTP part or to a RIST
// capturer kept here. For RIST, the camera is first told to push, then a capturer is started on
// the resulting URL and linked to a video stage; its queued replies end in onStarted() and
// onStopped(), which report through the media events. capturers_ holds the live entries, while
// startAnswered_ and closeRequested_ tell a first start from an input restart and a requested
// close from one the capturer made itself. A stage and its link can be added or removed while the
// capturer runs, which is how audio-only cameras gain and lose video.
constexpr int kRistMaxWidth = 1920;
// Both limits are inclusive and are tested separately: 1920x1080 passes, while 1080x1920 is
// refused for its height.
constexpr int kRistMaxHeight = 1080;

// The highest frame rate a RIST stream of this size may have.
int ristMaxFps(int width, int height)
{
    // Just the exact full size is held to 30: 1920x1080 gives 30, 1280x720 gives 60.
    return width == kRistMaxWidth && height == kRistMaxHeight ? 30 : 60;
}

const char* yesNo(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

VnMediaControllerRist::VnMediaControllerRist(VnMediaGraph& graph, const VnMediaController::Hooks& hooks,
                                             VnMediaControllerVntp& vntp, Events events)
    : graph_(graph), hooks_(hooks), vntp_(vntp), events_(std::move(events))
{}

// --- open and release through the camera slots --------------------------------------

bool VnMediaControllerRist::shouldOpenVntp(quint32 index) const
{
    // The order matters. A camera already running over VNTP stays there whatever the transport
    // setting says now, and one with a live RIST capturer is not moved to VNTP, so openCamera()
    // goes on to refuse it as a duplicate.
    if (vntp_.contains(index))
        return true;
    if (!NetDeviceManager::isNetDevice(index) || capturers_.contains(index))
        return false;
    const bool vntp = WirelessTransport::usesVntp(index);
    qInfo() << "[Wireless] Opening stream" << index << "transport:" << (vntp ? "VNTP" : "RIST");
    return vntp;
}

// Refusals made here are answered at once through the camera events. Once create() is reached, the
// answer comes through the media events instead, for a good start only after the capturer has
// replied to onStarted().
void VnMediaControllerRist::openCamera(quint32 index, const QString& uuid, std::pair<int, int> size, int fps)
{
    if (shouldOpenVntp(index)) {
        // The last argument asks for video as well; createWirelessAudioOnly() passes false.
        vntp_.start(index, uuid, true);
        return;
    }
    if (capturers_.contains(index)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer cameraIndex %1 exist").arg(index);
        events_.camera.started(false, index);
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
    // Checked before startPush(), so a size over the limit never reaches the camera. A request for
    // 2560x1440 ends here.
    if (width > kRistMaxWidth || height > kRistMaxHeight) {
        qCritical().noquote() << QStringLiteral(
                                     "WiFi RIST resolution exceeds limit! Requested: %1x%2, Max supported: %3x%4")
                                     .arg(width)
                                     .arg(height)
                                     .arg(kRistMaxWidth)
                                     .arg(kRistMaxHeight);
        events_.camera.started(false, index);
        return;
    }
    const int maxFps = ristMaxFps(width, height);
    // For example 1920x1080 at 60 is refused because the limit for that size is 30, while 1280x720
    // at 60 passes.
    if (fps > maxFps) {
        qCritical().noquote()
            << QStringLiteral("WiFi RIST fps exceeds limit! Requested: %1x%2@%3fps, Max fps for this resolution: %4")
                   .arg(width)
                   .arg(height)
                   .arg(fps)
                   .arg(maxFps);
        events_.camera.started(false, index);
        return;
    }
    const int r = startPush(index, fps, size, bitrate);
    if (r < 0) {
        qCritical() << "startRistPush err:" << r;
        // Every negative result refuses the camera; these two codes differ in what else happens.
        // -6 is just logged, while -2 also starts a new verification, through the hook if one is
        // set.
        if (r == -6) {
            qCritical() << "startRistPush: device ntp not synced, waiting for ntpSyncedSig, index:" << index;
        } else if (r == -2) {
            qCritical() << "startRistPush: device not verified, triggering re-verify, index:" << index;
            if (hooks_.retryVerify)
                hooks_.retryVerify(index);
            else
                NetDeviceManager::instance()->retryVerify(index);
        }
        events_.camera.started(false, index);
        return;
    }
    const QString url = netUrl(index);
    if (url.isEmpty()) {
        qCritical() << "RIST URL is empty, do not startMediaGraph";
        events_.camera.started(false, index);
        return;
    }
    create(index, url, uuid);
}

// An index unknown to both transports is answered at once with a failed stop. For a RIST camera
// the push is ended before the capturer, and the stopped event follows later from onStopped().
void VnMediaControllerRist::releaseCamera(quint32 index, const QString& uuid)
{
    if (vntp_.contains(index)) {
        vntp_.stop(index, uuid);
        return;
    }
    if (!capturers_.contains(index)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer cameraIndex %1 not exist").arg(index);
        events_.camera.stopped(false, index, uuid);
        return;
    }
    stopPush(index);
    release(index);
}

// Returns an empty string when there is neither a hook nor a device, and callers must treat that
// as a failure. The peer suffix needs a known device whose address parses as IPv4, and it is added
// only to a URL without a query, because it begins one itself.
QString VnMediaControllerRist::netUrl(quint32 index) const
{
    const std::shared_ptr<VnNetDevice> device = NetDeviceManager::instance()->getNetDevice(index);
    QString url = hooks_.ristPlayUrl ? hooks_.ristPlayUrl(index) : (device ? device->getRistPlayUrl() : QString());
    // Only the camera itself may feed the port it was told to push to.
    if (!url.isEmpty() && !url.contains(u'?') && device &&
        QHostAddress(device->ipTo()).protocol() == QAbstractSocket::IPv4Protocol)
        url += QStringLiteral("?peer_ip=") + device->ipTo();
    return url;
}

int VnMediaControllerRist::startPush(quint32 index, int fps, std::pair<int, int> size, int bitrate)
{
    // Clamped before the cast: -1 turned straight into quint32 would become 4294967295 and be sent
    // to the camera as a huge value.
    const auto f = quint32(std::max(fps, 0));
    const auto w = quint32(std::max(size.first, 0));
    const auto h = quint32(std::max(size.second, 0));
    const auto b = quint32(std::max(bitrate, 0));
    if (hooks_.startRistPush)
        return hooks_.startRistPush(index, f, w, h, b, hooks_.ristPushTimeoutMs);
    // Blocks this thread until the camera acknowledges (two attempts).
    return NetDeviceManager::instance()->startRistPush(index, f, w, h, b, hooks_.ristPushTimeoutMs);
}

int VnMediaControllerRist::stopPush(quint32 index)
{
    return hooks_.stopRistPush ? hooks_.stopRistPush(index) : NetDeviceManager::instance()->stopRistPush(index);
}

// --- the graph ----------------------------------------------------------------------

std::shared_ptr<MediaCapturer> VnMediaControllerRist::capturer(quint32 index) const
{
    // Null when the index has no entry, so callers check. The returned pointer shares ownership,
    // which keeps the capturer alive for a caller that erases the entry, as recycleFailed() does.
    return capturers_.find(index);
}

bool VnMediaControllerRist::isWorking(quint32 index) const
{
    const auto c = capturer(index);
    return c && c->isWorking();
}

// Gives up the references to live and dying capturers without asking them to stop. The marks in
// the two index sets stay, and startCapturer() removes them when an index is used again.
void VnMediaControllerRist::clear()
{
    capturers_.clear();
    dying_.clear();
}

std::shared_ptr<MediaCaptureInfo> VnMediaControllerRist::makeInfo(quint32 index, const QString& url,
                                                                  const QString& uuid)
{
    auto& converter = UIToAVConverter::instance();
    auto info = std::make_shared<MediaCaptureInfo>();
    info->url = url;
    // Size and rate are read from the converter again, not taken from the caller, so they are the
    // settings at this moment.
    const std::pair<int, int> size = converter.getInputResolution(index);
    info->width = size.first;
    info->height = size.second;
    info->fps = converter.getInputFps(index);
    info->sampleRate = 48000;
    info->channels = 2;
    const double delaySec = hooks_.micDelaySec ? hooks_.micDelaySec(index) : 0.0;
    // Seconds to whole milliseconds, cut toward zero: 0.25 becomes 250, and a missing hook gives
    // 0.
    info->audioDelayMs = static_cast<int32_t>(delaySec * 1000.0);
    info->ristBufferMs = converter.getInputRistBufferMs(index);
    // Percent to a factor: 80 becomes 0.8, and without a hook 100 becomes 1.0. The divisor is a
    // double so that the fraction is kept.
    info->volume = (hooks_.micVolumePercent ? hooks_.micVolumePercent(index) : 100) / 100.0;
    info->uuid = uuid;
    return info;
}

// Sends the failed start event itself, so a caller that gets false just returns and must not
// report again. Index 0 is never a valid slot, as the serial lookup uses it for no entry.
bool VnMediaControllerRist::slotFree(quint32 deviceIndex, const char* takenText)
{
    if (deviceIndex < 1) {
        qCritical() << "deviceIndex < 1, logic error";
        events_.media.started(false, 0);
        return false;
    }
    if (capturers_.contains(deviceIndex)) {
        qInfo().noquote()
            << QStringLiteral("MediaCapturer deviceIndex %1 %2").arg(deviceIndex).arg(QLatin1String(takenText));
        events_.media.started(false, deviceIndex);
        return false;
    }
    return true;
}

void VnMediaControllerRist::create(quint32 deviceIndex, const QString& ristUrl, const QString& uuid)
{
    if (!slotFree(deviceIndex, "exist, do not start"))
        return;
    qInfo().noquote() << QStringLiteral("createMediaCapturerSlot %1").arg(deviceIndex) << "url:" << ristUrl;
    auto info = makeInfo(deviceIndex, ristUrl, uuid);
    qInfo() << "createMediaCapturerSlot deviceIndex:" << deviceIndex << "volume:" << info->volume
            << "audioDelayMs:" << info->audioDelayMs << "ristBufferMs:" << info->ristBufferMs;
    startGraph(deviceIndex, info);
}

void VnMediaControllerRist::startGraph(quint32 index, std::shared_ptr<MediaCaptureInfo> info)
{
    // The stage and the capturer must both exist before connectGraph() can link them, so the link
    // comes last.
    graph_.stages.start(index, {info->width, info->height}, info->uuid, false);
    startCapturer(index, info);
    connectGraph(index);
    qInfo().noquote() << QStringLiteral("startMediaGraph %1").arg(index);
}

// Undone from the link outwards, while both ends are still there to be separated. The capturer's
// entry outlives this call and goes when its close is reported.
void VnMediaControllerRist::stopGraph(quint32 index)
{
    disconnectGraph(index);
    stopCapturer(index);
    graph_.stages.stop(index);
}

void VnMediaControllerRist::startCapturer(quint32 index, std::shared_ptr<MediaCaptureInfo> info)
{
    if (capturers_.contains(index)) {
        qInfo().noquote() << QStringLiteral("indexMediaCapMap_ deviceIndex %1 exist!").arg(index);
        events_.media.started(false, index);
        return;
    }
    MediaCapturer::Timing timing;
    timing.clock = hooks_.mediaCaptureClock;
    timing.readTimeoutUs = hooks_.mediaReadTimeoutUs;
    auto c = std::make_shared<MediaCapturer>(index, std::move(info), nullptr, timing);
    // The replies carry this serial rather than the index. They are queued, so one from an earlier
    // capturer may arrive when the index already belongs to a new one; looked up by serial, it is
    // not taken for the new capturer's reply.
    const quint64 serial = capturers_.add(index, c);
    // Marks left by an earlier capturer would mislead the handlers: an old answered mark would
    // make the first reply look like a restart and no started event would be sent, and an old
    // close mark would turn a restart of the input into a final close.
    startAnswered_.erase(index);
    closeRequested_.erase(index);
    QObject& owner = graph_.owner;
    QObject::connect(
        c.get(), &MediaCapturer::sigStart, &owner, [this, serial](bool ok) { onStarted(serial, ok); },
        Qt::QueuedConnection);
    QObject::connect(
        c.get(), &MediaCapturer::sigClose, &owner, [this, serial] { onStopped(serial); }, Qt::QueuedConnection);
    QObject::connect(
        c.get(), &MediaCapturer::sigScreenshotSaved, &owner,
        [this](uint i, bool ok, const QString& path) { events_.screenshotSaved(i, ok, path); }, Qt::QueuedConnection);
    QObject::connect(c.get(), &MediaCapturer::sigWirelessLinkDegraded, VnGlobalSignalSlot::instance(),
                     &VnGlobalSignalSlot::sigWirelessLinkDegraded, Qt::QueuedConnection);
    // Last, once the replies are connected, so that an early report is not lost.
    c->startWork();
}

void VnMediaControllerRist::stopCapturer(quint32 index)
{
    const auto c = capturer(index);
    if (!c) {
        qInfo().noquote() << QStringLiteral("indexMediaCapMap_ deviceIndex %1 not exist!").arg(index);
        events_.media.stopped(false, index, QString());
        return;
    }
    // Done while the capturer is still at hand, so that it lets go of the sender before the mixer
    // deletes the line.
    removeAudioLine(index, *c);
    // Tells onStopped() that this close was asked for. Without the mark a camera that had already
    // started would be taken for one restarting its input, and its entry would stay for good.
    closeRequested_.insert(index);
    c->stopWork();
}

bool VnMediaControllerRist::connectGraph(quint32 index)
{
    // The two callbacks log which end was missing: the capturer or the stage. Index 0 is refused
    // before the lookup.
    if (index == 0 || !graph_.stages.link(
                          index, capturer(index), true,
                          [index] { qCritical() << "connectMediaGraph: MediaCapturer not found, index:" << index; },
                          [index] { qCritical() << "connectMediaGraph: VEM not found, index:" << index; }))
        return false;
    qInfo() << "connectMediaGraph: connected MediaCapturer -> VEM, index:" << index;
    return true;
}

bool VnMediaControllerRist::disconnectGraph(quint32 index)
{
    // A missing end is logged as information, not as an error: an audio-only camera has no stage,
    // yet stopGraph() passes through here for it too.
    return index != 0 &&
           graph_.stages.link(
               index, capturer(index), false, [] { qInfo() << "mediaCapturerIt == indexMediaCapMap_.end()"; },
               [] { qInfo() << "effectIt == indexEffectMap_.end()"; });
}

void VnMediaControllerRist::removeAudioLine(quint32 index, MediaCapturer& c)
{
    // By the bus's own line rather than by the capturer's stream: a capturer whose input
    // closed (restarting, or its reopen failed) no longer knows it had audio.
    VnAudioMixer* mixer = graph_.mixer.data();
    if (!mixer)
        return;
    // The mixer hands out a weak pointer; when it no longer locks there is no line, and both
    // removals are skipped. That makes a second call for the same index harmless.
    const vn::FrameSenderPointer line = mixer->getAudioReceiver(index);
    if (line.lock()) {
        c.removeAudioSender(line);
        mixer->deleteAudioReceiver(index);
    }
}

void VnMediaControllerRist::erase(quint32 index)
{
    // The entry and its two marks go together, so that no mark outlives its capturer.
    capturers_.erase(index);
    startAnswered_.erase(index);
    closeRequested_.erase(index);
}

// Clears away a capturer whose input could not be opened, so the same index can be tried again at
// once. It sends no event and leaves the video stage alone; onStarted() sees to both as the case
// needs.
void VnMediaControllerRist::recycleFailed(quint32 index)
{
    const auto c = capturer(index);
    if (!c)
        return;
    stopPush(index);
    // Frees the slot while the local pointer still holds the capturer for the steps below.
    erase(index);
    // Its later reports reach nobody; its own inner connections stay for its close.
    QObject::disconnect(c.get(), nullptr, &graph_.owner, nullptr);
    QObject::disconnect(c.get(), nullptr, VnGlobalSignalSlot::instance(), nullptr);
    removeAudioLine(index, *c);
    // Earlier ones that have finished are dropped here, before the new one is added, so the new
    // one is kept even if it has already stopped working. A finished capturer can therefore stay
    // in the list until the next failure or clear().
    dying_.erase(std::remove_if(dying_.begin(), dying_.end(),
                                [](const std::shared_ptr<MediaCapturer>& d) { return !d || !d->isWorking(); }),
                 dying_.end());
    dying_.push_back(c);
    // Called after the capturer is in dying_, which keeps it alive when this method returns and
    // its close is still under way.
    c->stopWork();
    FramePoolManager::instance()->reset(index);
    qWarning() << "recycleFailedMediaCapturer: dead capturer removed so retry can recreate it, index:" << index
               << "dying:" << dying_.size();
}

void VnMediaControllerRist::onStarted(quint64 serial, bool success)
{
    // 0 means that the serial has no entry, for instance because the capturer was already
    // recycled.
    const quint32 index = capturers_.indexOf(serial);
    if (index == 0) {
        qCritical() << "onStartMediaCapturer index == 0";
        events_.media.started(false, 0);
        return;
    }
    const std::shared_ptr<MediaCapturer> c = capturer(index);
    // An earlier successful answer for this entry makes the present one the result of an input
    // restart. A first start that fails leaves no mark, so the next try counts as a first start
    // again.
    const bool restart = startAnswered_.count(index) != 0;
    VnAudioMixer* mixer = graph_.mixer.data();
    if (success) {
        qInfo().noquote() << QStringLiteral("onStartMediaCapturer succeeded %1").arg(index)
                          << (restart ? "(restarted input)" : "");
        const bool hasAudio = c->hasAudioStream();
        qInfo() << "onStartMediaCapturer: index:" << index << "hasAudioStream:" << yesNo(hasAudio)
                << "mixer_:" << yesNo(mixer != nullptr);
        if (hasAudio) {
            if (mixer) {
                qInfo() << "onStartMediaCapturer: adding audio to mixer, index:" << index;
                // After a restart of the input the line and its sender are still there: kept.
                c->insertAudioSender(mixer->createAudioReceiver(index, AudioLineType(1)));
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
            const QString uuid = c->context()->uuid;
            qWarning() << "onStartMediaCapturer: restart of the input failed, camera closed, index:" << index;
            recycleFailed(index);
            // recycleFailed() does not touch the stage, so it is stopped here. The event then
            // reports a successful stop with the uuid, the same form as an ordinary close.
            graph_.stages.stop(index);
            events_.media.stopped(true, index, uuid);
        }
        return;
    }
    if (!success)
        recycleFailed(index);
    else
        startAnswered_.insert(index);
    // Runs after a failed first start as well as a good one: the recorder and the pusher must get
    // their audio back even when the new camera did not open.
    if (graph_.isReady()) {
        if (graph_.recorder->isWorking()) {
            graph_.recorder->setAudioEnabled(true);
            qInfo() << "Camera switch done (media): resume recorder audio, index:" << index
                    << "success:" << yesNo(success);
        }
        if (graph_.pusher->isWorking()) {
            graph_.pusher->setAudioEnabled(true);
            qInfo() << "Camera switch done (media): resume pusher audio, index:" << index
                    << "success:" << yesNo(success);
        }
    }
    // Sent last, when the entry, its mark and the audio line are settled, so a listener that
    // reacts at once finds the final state.
    events_.media.started(success, index);
}

void VnMediaControllerRist::onStopped(quint64 serial)
{
    const quint32 index = capturers_.indexOf(serial);
    if (index == 0) {
        qCritical() << "onStopMediaCapturer index == 0";
        events_.media.stopped(false, 0, QString());
        return;
    }
    // A close is final if it was requested or if the start was never answered with success. A
    // camera that ran and closes unasked falls in here: no event is sent, and the next onStarted()
    // tells whether the reopen worked.
    if (!closeRequested_.count(index) && startAnswered_.count(index)) {
        // Closed by itself to restart a stalled input: the entry, the video link and the
        // audio line stay for the reopen that follows.
        qWarning() << "onStopMediaCapturer: capturer restarts its input, entry kept, index:" << index;
        return;
    }
    // Copied before erase(), which may release the last reference to the capturer and its context.
    const QString uuid = capturer(index)->context()->uuid;
    // The slot is free before the event goes out, so a listener can open the same index again
    // straight away.
    erase(index);
    FramePoolManager::instance()->reset(index);
    events_.media.stopped(true, index, uuid);
}

// Stops the capturer and its stage but not the camera's push; releaseCamera() ends that first. A
// good release is answered by onStopped(), a refused one right here.
void VnMediaControllerRist::release(quint32 deviceIndex)
{
    if (deviceIndex < 1) {
        qCritical() << "deviceIndex < 1, logic error";
        events_.media.stopped(false, 0, QString());
        return;
    }
    if (!capturers_.contains(deviceIndex)) {
        qInfo().noquote() << QStringLiteral("MediaCapturer deviceIndex %1 not exist, do not stop").arg(deviceIndex);
        events_.media.stopped(false, deviceIndex, QString());
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseMediaCapturerSlot %1").arg(deviceIndex);
    stopGraph(deviceIndex);
}

// --- audio only, attach and detach --------------------------------------------------

void VnMediaControllerRist::createAudioOnly(quint32 deviceIndex, const QString& uuid)
{
    if (!slotFree(deviceIndex, "exist"))
        return;
    auto& converter = UIToAVConverter::instance();
    const std::pair<int, int> size = converter.getInputResolution(deviceIndex);
    const int fps = converter.getInputFps(deviceIndex);
    const int bitrate = converter.getInputBitrate(deviceIndex);
    // The same limits as for a camera with video, because the push is requested with the full size
    // and rate in this case too.
    if (size.first > kRistMaxWidth || size.second > kRistMaxHeight) {
        qCritical() << "createAudioOnlyCapturerSlot: resolution exceeds limit!" << size.first << "x" << size.second;
        events_.media.started(false, deviceIndex);
        return;
    }
    if (fps > ristMaxFps(size.first, size.second)) {
        qCritical() << "createAudioOnlyCapturerSlot: fps exceeds limit!" << fps;
        events_.media.started(false, deviceIndex);
        return;
    }
    const int r = startPush(deviceIndex, fps, size, bitrate);
    if (r < 0) {
        qCritical() << "createAudioOnlyCapturerSlot: startRistPush err:" << r;
        events_.media.started(false, deviceIndex);
        return;
    }
    const QString url = netUrl(deviceIndex);
    if (url.isEmpty()) {
        qCritical() << "createAudioOnlyCapturerSlot: RIST URL empty";
        events_.media.started(false, deviceIndex);
        return;
    }
    qInfo().noquote() << QStringLiteral("createAudioOnlyCapturerSlot %1").arg(deviceIndex) << "url:" << url;
    // No stage and no link are made, so the capturer runs with its audio alone until attachVideo()
    // adds them.
    startCapturer(deviceIndex, makeInfo(deviceIndex, url, uuid));
    qInfo().noquote() << QStringLiteral("startAudioOnlyGraph %1").arg(deviceIndex);
}

// Expects a running capturer for the index; without one the stage is started but connectGraph()
// logs an error and links nothing. The size comes from the caller and not from the converter, and
// no event reports the result.
void VnMediaControllerRist::attachVideo(quint32 deviceIndex, const QString& uuid, int width, int height)
{
    if (deviceIndex < 1) {
        qCritical() << "attachVideoSlot: deviceIndex < 1";
        return;
    }
    qInfo().noquote() << QStringLiteral("attachVideoSlot %1").arg(deviceIndex) << "uuid:" << uuid << "res:" << width
                      << "x" << height;
    graph_.stages.start(deviceIndex, {width, height}, uuid, false);
    connectGraph(deviceIndex);
}

void VnMediaControllerRist::detachVideo(quint32 deviceIndex)
{
    if (deviceIndex < 1) {
        qCritical() << "detachVideoSlot: deviceIndex < 1";
        return;
    }
    qInfo().noquote() << QStringLiteral("detachVideoSlot %1").arg(deviceIndex);
    // Unlinked before the stage stops. The capturer is left running, so its audio goes on and
    // attachVideo() can bring the video back.
    disconnectGraph(deviceIndex);
    graph_.stages.stop(deviceIndex);
}

void VnMediaControllerRist::setAudioMuted(quint32 deviceIndex, bool muted)
{
    const std::shared_ptr<MediaCapturer> c = capturers_.find(deviceIndex);
    if (!c) {
        qWarning() << "setMediaCapturerAudioMutedSlot: MediaCapturer not found, deviceIndex:" << deviceIndex
                   << "muted:" << yesNo(muted);
        return;
    }
    c->setAudioMuted(muted);
    qInfo() << "setMediaCapturerAudioMutedSlot: deviceIndex:" << deviceIndex << "muted:" << yesNo(muted);
}

// --- wireless slots -----------------------------------------------------------------

void VnMediaControllerRist::setWirelessMuted(quint32 deviceIndex, bool muted)
{
    // A false result means that VNTP does not have this camera, and the request goes on to the
    // RIST capturer.
    if (vntp_.setMuted(deviceIndex, muted))
        return;
    setAudioMuted(deviceIndex, muted);
}

void VnMediaControllerRist::createWirelessAudioOnly(quint32 deviceIndex, const QString& uuid)
{
    // The transport is chosen here, when the camera opens; the attach and detach calls below
    // follow that choice.
    if (shouldOpenVntp(deviceIndex)) {
        vntp_.start(deviceIndex, uuid, false);
        return;
    }
    createAudioOnly(deviceIndex, uuid);
}

void VnMediaControllerRist::attachWirelessVideo(quint32 deviceIndex, const QString& uuid, int width, int height)
{
    // Asks where the camera is running, not which transport is set: a setting changed after the
    // opening must not send the video to the other side.
    if (vntp_.contains(deviceIndex)) {
        vntp_.attachVideo(deviceIndex, uuid, width, height);
        return;
    }
    attachVideo(deviceIndex, uuid, width, height);
}

void VnMediaControllerRist::detachWirelessVideo(quint32 deviceIndex)
{
    // The same test as for attaching, so the video is taken off on the side that carries it.
    if (vntp_.contains(deviceIndex)) {
        vntp_.detachVideo(deviceIndex);
        return;
    }
    detachVideo(deviceIndex);
}
