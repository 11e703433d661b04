/*
 * Runs the capture engine of one network stream, delivers its video and audio, and restarts it
 * after timeouts. startWork and stopWork queue tasks that open and close the engine; sigStart and
 * sigClose bring the outcome back to this object's thread, which starts and stops the link-health
 * timer. The engine's callbacks post frames to the same thread for delivery. captureMutex_ guards
 * the engine pointer between the tasks and the other callers, and working_ tells whether a stream
 * is open.
 */
#include "MediaCapturer.h"

#include "MediaCaptureImpl.h"
#include "PerfMonitor.h"
#include "RistStreamStats.h"
#include "VnClockTimer.h"
#include "VnFrameGapMonitor.h"
#include "VnThreadName.h"
#include "VnTsanPostedCall.h"

#include <QDebug>

#include <algorithm>
#include <chrono>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr int kLinkHealthMs = 5000;
// Pause between asking a timed-out stream to stop and opening it again.
constexpr int kReconnectMs = 2000;
constexpr int kLatencyNodeQueue = 3;

// Guards the hooks below, which all capturers of the process share.
vn::Mutex g_hooksMutex;
MediaCapturer::NetLagGauge g_lagGauge VN_GUARDED_BY(g_hooksMutex);
std::function<bool()> g_dialogVisible VN_GUARDED_BY(g_hooksMutex);
std::function<void(int, int64_t)> g_latencyReport VN_GUARDED_BY(g_hooksMutex);

// Copies of the hooks, so that none runs under the lock.
MediaCapturer::NetLagGauge lagGauge()
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    return g_lagGauge;
}

std::function<bool()> dialogVisibleQuery()
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    return g_dialogVisible;
}

std::function<void(int, int64_t)> latencyReport()
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    return g_latencyReport;
}

// Uses the system clock rather than a steady one because the result is compared with a frame's
// pts, which must therefore be wall-clock milliseconds of the same epoch.
int64_t wallMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void engineLog(const std::string& text, int code)
{
    qInfo() << "MediaCapturer:"
            << "[Media]" << QString::fromStdString(text) << code;
}

// Names the pool thread for the length of one task. The destructor puts the pool's name back on
// early returns too, so the thread does not carry the task's name into other work.
struct TaskName {
    explicit TaskName(const char* name) { vnSetThreadName(name); }
    ~TaskName() { vnSetThreadName("[Qt][ThreadPool]"); }
};

}  // namespace

// Share of the expected frames that were missing or corrupt, capped at 1. At 30 fps over 5 s, 150
// frames are expected; 120 received with 6 corrupt give (6 + 30) / 150 = 0.24. Surplus frames
// count as no shortfall, and a rate or window of zero gives 0 instead of a division by zero.
double VnLinkHealth::ratio(int fps, double windowSec, uint64_t frames, uint64_t corrupt)
{
    const double expected = fps * windowSec;
    if (expected <= 0)
        return 0.0;
    const double shortfall = double(frames) < expected ? expected - double(frames) : 0.0;
    return std::min(1.0, (double(corrupt) + shortfall) / expected);
}

// Applies to all capturers, running ones included: the video callback fetches the gauge anew for
// each frame.
void MediaCapturer::setNetLagGauge(NetLagGauge gauge)
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    g_lagGauge = std::move(gauge);
}

void MediaCapturer::setAudioSetDialogVisibleQuery(std::function<bool()> query)
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    g_dialogVisible = std::move(query);
}

void MediaCapturer::setLatencyReport(std::function<void(int node, int64_t ptsMs)> report)
{
    vn::LockGuard<vn::Mutex> lock(g_hooksMutex);
    g_latencyReport = std::move(report);
}

MediaCapturer::MediaCapturer(unsigned int index, std::shared_ptr<MediaCaptureInfo> info, QObject* parent)
    : MediaCapturer(index, std::move(info), parent, Timing{})
{}

MediaCapturer::MediaCapturer(unsigned int index, std::shared_ptr<MediaCaptureInfo> info, QObject* parent, Timing timing)
    : QObject(parent), VnCapturerBase(TaskThread::GlobalPool), deviceIndex_(index), info_(std::move(info)),
      timing_(timing)
{
    // Qt can carry these types through queued signals only once they are registered.
    qRegisterMetaType<NetVideoHandOver>();
    qRegisterMetaType<AVFramePtr>();
    // Without parameters the capturer stays uninitialized, and startWork refuses to run until init
    // supplies them.
    initialized_ = info_ != nullptr;
    if (info_)
        uuid_ = info_->uuid;
    gapMonitor_ = std::make_unique<VnFrameGapMonitor>(QStringLiteral("RIST采集 dev=%1").arg(deviceIndex_));
    gapMonitor_->onWindow = [this](const VnFrameWindowStat& s) { onWindow(s.fps, s.minGapMs, s.recentMaxGapMs); };
    linkHealthTimer_ = new vn::ClockTimer(timing_.clock, this);
    connect(linkHealthTimer_, &vn::ClockTimer::timeout, this, &MediaCapturer::onLinkHealthSample);
    // Queued, because both signals are emitted from pool tasks while the handlers drive a timer
    // that belongs to this object's thread. It also keeps the handlers from running inside
    // onSyncOpenStream, which emits with captureMutex_ held.
    connect(this, &MediaCapturer::sigStart, this, &MediaCapturer::onStarted, Qt::QueuedConnection);
    connect(this, &MediaCapturer::sigClose, this, &MediaCapturer::onClosed, Qt::QueuedConnection);
}

MediaCapturer::~MediaCapturer()
{
    // An open or close task still uses the engine and the parameters, so the tasks end before
    // either is released.
    waitTasks();
    // The engine's thread ends before anything it reports into goes away.
    if (captureImpl_) {
        captureImpl_->stop();
        captureImpl_.reset();
    }
    gapMonitor_.reset();
    info_.reset();
}

void MediaCapturer::init(std::shared_ptr<MediaCaptureInfo> info)
{
    info_ = std::move(info);
    initialized_ = info_ != nullptr;
}

std::shared_ptr<MediaCaptureInfo> MediaCapturer::context() const
{
    return copyOf(info_);
}

// Returns before the stream is open; the result arrives later as sigStart. An uninitialized
// capturer only logs, without a signal.
void MediaCapturer::startWork()
{
    if (!initialized_) {
        qWarning() << "MediaCapturer: start failed, not initialized";
        return;
    }
    {
        // Held while the engine is created and wired, and released before the task is queued,
        // since the task takes the same mutex.
        vn::LockGuard<vn::Mutex> lock(captureMutex_);
        MediaCaptureImpl::Hooks hooks;
        hooks.readTimeoutUs = timing_.readTimeoutUs;
        captureImpl_ = std::make_unique<MediaCaptureImpl>(deviceIndex_, uuid_.toUtf8().constData(), &engineLog, hooks);
        captureImpl_->setRistBufferSize(std::to_string(info_->ristBufferMs));
        captureImpl_->registerVideoCallback([this](AVFrame* frame) {
            ++videoFrameCount_;
            const NetLagGauge gauge = lagGauge();
            if (gauge.heartbeat)
                gauge.heartbeat();
            // The lag is the present wall time minus the frame's pts: a frame stamped 10000 ms and
            // seen at 10250 ms feeds 250.
            if (gauge.feed)
                gauge.feed(wallMs() - frame->pts);
            // The preview gets a reference of its own, because the frame itself passes to the
            // record below.
            if (rawPreviewEnabled_) {
                AVFramePtr ref = RawPreviewRenderer::makeFrameRef(frame);
                if (ref)
                    emit sigRawPreviewFrame(deviceIndex_, ref);
            }
            // The record owns the pool frame from here: dropped undelivered, it still goes back.
            auto record = vn_capturer::makeRecord(deviceIndex_, vn::Frame::VIDEO, frame);
            record->fromPool = true;
            // Posted so that the senders run on this object's thread and the engine does not wait
            // for them. The lambda holds the record, which keeps the frame alive until delivery.
            QMetaObject::invokeMethod(this,
                                      vn::tsanPosted([this, h = NetVideoHandOver{record}] { onVideoFrameComing(h); }),
                                      Qt::QueuedConnection);
        });
        captureImpl_->registerAudioCallback([this](AVFrame* frame) {
            ++audioFrameCount_;
            // The clone shares the sample buffers by reference count, so the data stay valid after
            // the callback returns. The deleter given to AVFramePtr frees the clone even if the
            // posted call is dropped; a failed clone loses just this frame.
            AVFrame* clone = av_frame_clone(frame);
            if (clone)
                QMetaObject::invokeMethod(
                    this, vn::tsanPosted([this, f = AVFramePtr(clone, [](AVFrame* a) { av_frame_free(&a); })] {
                        onAudioFrameComing(f);
                    }),
                    Qt::QueuedConnection);
        });
        captureImpl_->registerScreenshotCallback([this](const std::string& path, bool ok) {
            emit sigScreenshotSaved(deviceIndex_, ok, QString::fromUtf8(path.c_str()));
        });
        captureImpl_->registerLogCallback(
            [](const std::string& text, int code) { qInfo() << "[Media]" << QString::fromStdString(text) << code; });
        captureImpl_->registerErrorCallback([this] {
            qWarning() << "[RIST-WATCHDOG] Consecutive timeouts on device" << deviceIndex_ << ", triggering restart";
            emit sigRistTimeout(deviceIndex_);
            // Posted, not called: the restart leads to stopping the engine that is running this
            // callback. The slot is looked up by name, so renaming it would still compile and fail
            // only at run time.
            QMetaObject::invokeMethod(this, "onRistTimeoutRestart", Qt::QueuedConnection);
        });
    }
    runTask([this] { onSyncOpenStream(); });
}

void MediaCapturer::onSyncOpenStream()
{
    TaskName name("[AV][media onSyncOpenStream]");
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (!captureImpl_) {
        qWarning() << "onSyncOpenStream: captureImpl_ is null, deviceIndex:" << deviceIndex_;
        emit sigStart(false);
        return;
    }
    // The opening works on one copy of the parameters from here to the end.
    const MediaCaptureInfo info = *info_;
    MediaCaptureContext ctx;
    ctx.url = info.url.toUtf8().toStdString();
    ctx.width = info.width;
    ctx.height = info.height;
    ctx.fps = info.fps;
    ctx.sampleRate = info.sampleRate;
    ctx.channels = info.channels;
    ctx.audioDelayMs = info.audioDelayMs;
    qInfo().noquote() << QStringLiteral("<WIFI> Opening stream index=%1, url=%2, resolution=%3x%4, fps=%5")
                             .arg(deviceIndex_)
                             .arg(info.url)
                             .arg(info.width)
                             .arg(info.height)
                             .arg(info.fps);
    // Registered before the opening, so the entry exists while open runs. The failure path below
    // removes it again; after a success it stays until the close.
    RistStreamStats::Instance()->registerStream(info.url, deviceIndex_);
    if (captureImpl_->open(ctx)) {
        startOpened(*captureImpl_, *captureImpl_->getMediaParams(), info.volume, info.audioDelayMs, "MediaCapturer",
                    "audioDelayMs");
        // Set before the signal, so a receiver that looks at the state on sigStart finds the
        // stream open.
        working_ = true;
        emit sigStart(true);
        return;
    }
    qCritical() << "MediaCapturer::open failed";
    RistStreamStats::Instance()->unregisterStream(info.url);
    working_ = false;
    emit sigStart(false);
}

void MediaCapturer::stopWork()
{
    runTask([this] { onSyncCloseStream(); });
}

// Touches the engine only when a stream is open, but sends sigClose in either case and outside the
// lock. onClosed needs that signal to stop the health timer and to run a reconnect that is
// waiting.
void MediaCapturer::onSyncCloseStream()
{
    TaskName name("[AV][media onSyncCloseStream]");
    {
        vn::LockGuard<vn::Mutex> lock(captureMutex_);
        if (working_) {
            captureImpl_->stop();
            captureImpl_.reset();
            working_ = false;
            if (info_)
                RistStreamStats::Instance()->unregisterStream(info_->url);
        }
    }
    emit sigClose();
}

void MediaCapturer::onStarted(bool success)
{
    // The first sample after a start then only records the counters; totals from an earlier stream
    // would distort the first window.
    linkHealthBaselineSet_ = false;
    if (success) {
        linkHealthTimer_->start(kLinkHealthMs);
        PerfMonitor::instance()->reportCaptureAttached(int(deviceIndex_));
    } else {
        linkHealthTimer_->stop();
    }
}

void MediaCapturer::onClosed()
{
    linkHealthTimer_->stop();
    PerfMonitor::instance()->reportCaptureStopped(int(deviceIndex_));
    if (reconnectAfterClose_) {
        // Cleared before the restart, so that a later, ordinary close does not reconnect again.
        reconnectAfterClose_ = false;
        reconnect();
    }
}

void MediaCapturer::onRistTimeoutRestart()
{
    // A timeout handled after the stream has closed is ignored, so it does not begin another stop
    // and delay.
    if (!working_)
        return;
    qWarning() << "[RIST-WATCHDOG] Restarting RIST stream, device=" << deviceIndex_;
    stopWork();
    // The delay runs beside the close, which stopWork has only queued. The timer deletes itself
    // when it fires and, as a child of this object, goes with it if that is destroyed earlier.
    auto* timer = new vn::ClockTimer(timing_.clock, this);
    timer->setSingleShot(true);
    connect(timer, &vn::ClockTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        // A close still running when the delay ends reconnects as soon as it is done.
        if (working_)
            reconnectAfterClose_ = true;
        else
            reconnect();
    });
    timer->start(kReconnectMs);
}

void MediaCapturer::reconnect()
{
    // Checked again because the state may have changed during the delay: the stream may have been
    // started by another call, or init may have taken the parameters away.
    if (!initialized_ || working_)
        return;
    qWarning() << "[RIST-WATCHDOG] Reconnecting RIST, device=" << deviceIndex_;
    startWork();
}

void MediaCapturer::onVideoFrameComing(NetVideoHandOver handOver)
{
    if (!handOver.frame)
        return;
    if (gapMonitor_)
        gapMonitor_->onFrame();
    // Read at delivery and not at capture, so switching the video off also marks frames that were
    // already waiting in the event queue.
    handOver.frame->enabled = isVideoEnabled();
    const vn::FramePointer record = std::move(handOver.frame);
    const auto report = latencyReport();
    videoSenders_.deliver(record, [&] {
        if (report)
            report(kLatencyNodeQueue, record->pts);
    });
}

// The gain stage and the copy can each come back null, and the frame is then dropped without a
// message. The posted frame stays alive until the end of this call, which deliverAudio needs for
// its third argument.
void MediaCapturer::onAudioFrameComing(AVFramePtr incoming)
{
    if (!incoming)
        return;
    AVFrame* gained = applyGain(incoming.get());
    if (!gained)
        return;
    AVFrame* copy = takeCopy(gained);
    if (!copy)
        return;
    // The query is fetched when the lambda runs, so a newly set one takes effect at once. An empty
    // query means the dialog is not shown.
    deliverAudio(deviceIndex_, copy, incoming.get(), [] {
        const auto dialogVisible = dialogVisibleQuery();
        return dialogVisible && dialogVisible();
    });
}

void MediaCapturer::onWindow(double fps, double minGapMs, double recentMaxGapMs)
{
    // A target rate of 0 is passed when there are no parameters to take it from.
    vn_capturer::reportWindow(*gapMonitor_, int(deviceIndex_), info_ ? info_->fps : 0, fps, minGapMs, recentMaxGapMs);
}

// Compares the frame and corruption counters with those of the previous sample and signals when
// the ratio reaches VnLinkHealth::kDegraded. Below that it stays silent.
void MediaCapturer::onLinkHealthSample()
{
    if (!working_)
        return;
    uint64_t corrupt = 0;
    {
        // Held only to read the counter. A close task may have released the engine just before,
        // hence the null check.
        vn::LockGuard<vn::Mutex> lock(captureMutex_);
        if (!captureImpl_)
            return;
        corrupt = captureImpl_->corruptVideoFrames();
    }
    const uint64_t frames = videoFrameCount_;
    const int64_t now = timing_.clock.nowMs();
    if (!linkHealthBaselineSet_) {
        lastVideoFrames_ = frames;
        lastCorruptFrames_ = corrupt;
        linkHealthStartMs_ = now;
        linkHealthBaselineSet_ = true;
        return;
    }
    // The measured time is used rather than the nominal 5 s, so a late timer does not look like
    // lost frames: at 30 fps a 6 s window expects 180 frames, not 150.
    const int64_t elapsed = now - linkHealthStartMs_.value_or(now);
    linkHealthStartMs_ = now;
    // A counter reset between two samples counts from zero rather than wrapping.
    const uint64_t frameDelta = frames >= lastVideoFrames_ ? frames - lastVideoFrames_ : frames;
    // With 12 before and 3 now the delta is 3; the unsigned difference 3 - 12 would be a huge
    // number.
    const uint64_t corruptDelta = corrupt >= lastCorruptFrames_ ? corrupt - lastCorruptFrames_ : corrupt;
    // The counters move on before the early returns below, so a sample that is skipped does not
    // add its frames to the next window.
    lastVideoFrames_ = frames;
    lastCorruptFrames_ = corrupt;
    if (!info_ || info_->fps < 1)
        return;
    const double window = double(elapsed) / 1000.0;
    // Two samples with the same clock reading leave no time to measure, and the frame rate below
    // divides by this value.
    if (window <= 0)
        return;
    const double ratio = VnLinkHealth::ratio(info_->fps, window, frameDelta, corruptDelta);
    if (ratio < VnLinkHealth::kDegraded)
        return;
    const double actualFps = double(frameDelta) / window;
    qInfo() << "[LINK-HEALTH] degraded: device" << deviceIndex_ << "ratio:" << ratio << "targetFps:" << info_->fps
            << "actualFps:" << actualFps << "corrupt:" << corruptDelta << "window(s):" << window;
    emit sigWirelessLinkDegraded(deviceIndex_, ratio, actualFps);
}

// The outcome comes through sigScreenshotSaved in both cases: from the engine's callback, or at
// once with false and an empty path when there is no engine.
void MediaCapturer::requestScreenshot(const QString& saveDir, const QString& fileName, const QString& format)
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (captureImpl_) {
        captureImpl_->requestScreenshot(saveDir.toUtf8().toStdString(), fileName.toUtf8().toStdString(),
                                        format.toUtf8().toStdString());
        return;
    }
    qWarning() << "MediaCapturer: Cannot take screenshot, captureImpl_ is null";
    emit sigScreenshotSaved(deviceIndex_, false, QString());
}

void MediaCapturer::registerRawPreviewCallback()
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    // Just a flag that the video callback tests for each frame, so it can be set before the start
    // and stays in force across a reconnect.
    rawPreviewEnabled_ = true;
}

void MediaCapturer::unregisterRawPreviewCallback()
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    rawPreviewEnabled_ = false;
}

void MediaCapturer::setAudioDelay(int ms)
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (captureImpl_)
        captureImpl_->setAudioDelay(ms);
}

void MediaCapturer::setAudioMuted(bool muted)
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (captureImpl_)
        captureImpl_->setAudioMuted(muted);
}

// Answers false while no engine exists, so it says something about the stream only between a start
// and a close.
bool MediaCapturer::hasAudioStream() const
{
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    return captureImpl_ && captureImpl_->hasAudioStream();
}

// Clears the counts here and in the engine. A health sample that next finds a total below its
// baseline counts it from zero.
void MediaCapturer::resetFrameCounters()
{
    videoFrameCount_ = 0;
    audioFrameCount_ = 0;
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (captureImpl_)
        captureImpl_->resetFrameCounters();
}

// Prints and then clears, so each call covers the frames since the previous print or reset.
void MediaCapturer::printFrameCounters()
{
    qInfo() << "MediaCapturer frame counts - Video:" << videoFrameCount_.load()
            << ", Audio:" << audioFrameCount_.load();
    videoFrameCount_ = 0;
    audioFrameCount_ = 0;
    vn::LockGuard<vn::Mutex> lock(captureMutex_);
    if (captureImpl_)
        captureImpl_->printFrameCounters();
}
