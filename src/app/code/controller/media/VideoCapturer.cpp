/*
 * Runs one USB camera: startWork builds the engine and queues the open, and stopWork queues the
 * close. Engine frames go through a directly connected signal to onVideoFrameComing, which times
 * them, wraps them in a record and delivers it to the video senders. captureMutex_ serialises
 * opening, closing and the preview and screenshot requests, while the status flags and times are
 * shared with the engine's callbacks. A watchdog timer, tied to a generation number, logs an open
 * that yields no frame. init has to precede startWork, which otherwise returns without opening
 * anything.
 */
#include "VideoCapturer.h"

#include "FramePool.h"
#include "MacCameraMonitoring.h"
#include "MacFpsPolicy.h"
#include "PerfMonitor.h"
#include "UsbDeviceMac.h"
#include "VideoCaptureImpl.h"
#include "VnClockTimer.h"
#include "VnFrameGapMonitor.h"
#include "VnThreadName.h"
#include "VnTsanPostedCall.h"
#include "VnUsbDevice.h"

#include <QDebug>
#include <QThread>

namespace vn_shutdown {
// Above zero while an open is running, including its retry, so the shutdown code can tell that a
// device call is still under way.
std::atomic<int32_t> g_inFlightVideoOpens{0};
int inFlightVideoOpenCount()
{
    return g_inFlightVideoOpens.load();
}
}  // namespace vn_shutdown

namespace {

std::mutex g_hooksMutex;
VideoCapturer::DeviceLookup g_deviceLookup;
VideoCapturer::LatencyReport g_latencyReport;

bool lookupDevice(uint32_t camIndex, VnUsbDevice& device)
{
    // The hook is copied under the mutex and called outside it, so it may take its time or install
    // another hook without deadlocking, and its target stays alive during the call.
    VideoCapturer::DeviceLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        lookup = g_deviceLookup;
    }
    return lookup && lookup(camIndex, device);
}

VideoCapturer::LatencyReport latencyReport()
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_latencyReport;
}

constexpr int kWatchdogMs = 1500;
constexpr int kLatencyNodeCapturer = 3;

}  // namespace

void VideoCapturer::setDeviceLookup(DeviceLookup lookup)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_deviceLookup = std::move(lookup);
}

void VideoCapturer::setLatencyReport(LatencyReport report)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_latencyReport = std::move(report);
}

VideoCapturer::VideoCapturer(unsigned camIndex, std::shared_ptr<VideoCaptureInfo> info, QObject* parent,
                             vn::Clock clock)
    : QObject(parent), VnCapturerBase(TaskThread::OwnThread), VnCapturerInfo(std::move(info)), camIndex_(camIndex),
      fpsPolicy_(std::make_unique<MacFpsPolicy>()), clock_(clock)
{
    if (info_)
        uuid_ = info_->uuid;
    gapMonitor_ = std::make_unique<VnFrameGapMonitor>(QStringLiteral("UVC采集 cam=%1").arg(camIndex_));
    gapMonitor_->onWindow = [this](const VnFrameWindowStat& s) { onWindow(s.fps, s.minGapMs, s.recentMaxGapMs); };
    // Direct, so the handler runs inside the engine's frame callback, on the emitting thread,
    // without waiting for this object's event loop.
    connect(this, &VideoCapturer::sigVideoFrameComing, this, &VideoCapturer::onVideoFrameComing, Qt::DirectConnection);
}

VideoCapturer::~VideoCapturer()
{
    vn::ClockTimer* timer = nullptr;
    {
        // The timeout handler holds this mutex while it reads the capturer's members. Once this
        // block is left, a handler has either finished or will see alive as false and leave them
        // alone.
        vn::LockGuard<vn::Mutex> lock(watchdog_->mutex);
        watchdog_->alive = false;
        std::swap(timer, watchdog_->timer);
    }
    // Deleted, and so stopped, on its own thread; at once when that is this thread or one
    // that has ended, whose posted deletions would never run.
    if (timer) {
        const QThread* home = timer->thread();
        if (!home || home == QThread::currentThread() || home->isFinished())
            delete timer;
        else
            timer->deleteLater();
    }
    // Open and close tasks capture this and use capImpl_, so they must be over before the engine
    // is taken down below without captureMutex_.
    waitTasks();
    if (capImpl_) {
        capImpl_->unregisterOccupancyCallback();
        capImpl_->unregisterCaptureStoppedCallback();
        capImpl_->stop();
    }
    // The frame path dereferences gapMonitor_, so it goes after the engine has been stopped.
    gapMonitor_.reset();
    capImpl_.reset();
}

double VideoCapturer::expectedFps() const
{
    return info_ ? double(info_->fps) : 0.0;
}

void VideoCapturer::engineLog(const std::string& text, int32_t code)
{
    qInfo() << "===VideoCapturer log:" << text.c_str() << code;
}

void VideoCapturer::startWork()
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!initialized_) {
        qWarning() << "startWork: not initialized, camIndex:" << camIndex_;
        return;
    }
    const QByteArray name = uuid_.toUtf8();
    capImpl_ = std::make_unique<VideoCaptureImpl>(camIndex_, name.constData(),
                                                  [this](const std::string& t, int32_t c) { engineLog(t, c); });
    VnUsbDevice device;
    if (lookupDevice(camIndex_, device)) {
        // Has to come before the queued open. When the lookup finds no device, the engine keeps
        // its own default.
        capImpl_->enableJitterBuffer_ = device.isVideoBulkTransfer;
        qInfo() << "VideoCapturer: camIndex=" << camIndex_ << " isVideoBulkTransfer=" << device.isVideoBulkTransfer
                << " enableJitterBuffer=" << device.isVideoBulkTransfer;
    }
    capImpl_->registerVideoCallback([this](AVFrame* frame) {
        ++videoFrameCount_;
        emit sigVideoFrameComing(frame);
    });
    capImpl_->registerScreenshotCallback([this](const std::string& path, bool success) {
        emit sigScreenshotSaved(camIndex_, success, QString::fromStdString(path));
    });
    capImpl_->registerLogCallback([this](const std::string& t, int32_t c) { engineLog(t, c); });
    capImpl_->registerOccupancyCallback([this](bool occupied) {
        lastReportedOccupied_ = occupied;
        qWarning() << "[OCCUPY] capture layer reports occupied:" << occupied << "camIndex:" << camIndex_
                   << "working:" << working_.load();
        emit cameraInUse(camIndex_, occupied);
    });
    // Clears captureRunning_ but leaves working_ set: isWorking() turns false at once, while
    // onSyncCloseStream still sees an engine that it has to stop and free.
    capImpl_->registerCaptureStoppedCallback([this] {
        captureRunning_ = false;
        qWarning() << "[OCCUPY] capture thread exited, mark stream not working, camIndex:" << camIndex_;
        qWarning() << "[OCCUPY] capture thread exited, lastReportedOccupied:" << lastReportedOccupied_.load();
    });
    // captureMutex_ is still held here and is not recursive. The open takes it too, so this task
    // must not run inline.
    runTask([this] { onSyncOpenStream(); });
}

void VideoCapturer::onSyncOpenStream()
{
    vnSetThreadName("[AV][video onSyncOpenStream]");
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!capImpl_) {
        qWarning() << "onSyncOpenStream: capImpl_ is null, camIndex:" << camIndex_;
        emit sigStart(false);
        return;
    }
    // A copy, so both open attempts and the steps after them use the same settings.
    const VideoCaptureInfo info = *info_;
    MacFpsPolicy::Plan plan = MacFpsPolicy::prepare(camIndex_, info.device, info.width, info.height, info.fps);
    qInfo().noquote() << QStringLiteral("<USB> Opening stream index=%1, url=%2, resolution=%3x%4, fps=%5")
                             .arg(camIndex_)
                             .arg(info.device)
                             .arg(info.width)
                             .arg(info.height)
                             .arg(plan.openFps);
    ++vn_shutdown::g_inFlightVideoOpens;
    capImpl_->openTimeoutSec_ = info.openTimeoutSec;
    // Rates outside 1 to 240 are passed as 0: 60 stays 60, 300 becomes 0.
    capImpl_->expectedFps_ = (info.fps >= 1 && info.fps <= 240) ? info.fps : 0;
    const QByteArray device = info.device.toUtf8();
    // The raw pointer stays valid because captureMutex_ is held until the function returns, so a
    // close cannot free the engine during the open.
    VideoCaptureImpl* engine = capImpl_.get();
    auto open = [engine, &device, &info](int fps) {
        return engine->open(device.constData(), {info.width, info.height}, fps);
    };
    bool ok = open(plan.openFps);
    if (!ok)
        ok = MacFpsPolicy::retry(camIndex_, ok, plan, open);
    qInfo() << "[OCCUPY][TRACE] open result, camIndex:" << camIndex_ << "opened:" << ok;
    qInfo() << "[OCCUPY][TRACE] open result, isCameraInUse:" << capImpl_->isCameraInUse();
    qInfo() << "[OCCUPY][TRACE] open result, resolution:" << info.width << "x" << info.height << "fps:" << plan.openFps;
    qInfo() << "[OCCUPY][TRACE] open result, device:" << info.device;
    --vn_shutdown::g_inFlightVideoOpens;
    if (ok) {
        qInfo() << "VideoCaptureImpl::open succeeded";
        // Armed before startCapture(). Done afterwards, it could lower firstFrameSeen_ again after
        // the first frame had raised it, and the watchdog would report a missing frame.
        armFirstFrameWatchdog();
        // Zero means no frame since this open, so a restarted camera is not judged by its previous
        // run. Like captureRunning_, it is set before capture starts, so it cannot overwrite what
        // the capture callbacks write.
        lastFrameMs_ = 0;
        captureRunning_ = true;
        capImpl_->startCapture();
        working_ = true;
        PerfMonitor::instance()->reportCaptureAttached(int(camIndex_));
        fpsPolicy_->published(plan.openFps, info.fps);
        MacFpsPolicy::lock(camIndex_, info.device, plan);
        MacCameraMonitoring::lockVideo(systemVideoIndex());
        emit sigStart(true);
        return;
    }
    qCritical() << "VideoCaptureImpl::open failed";
    working_ = false;
    captureRunning_ = false;
    // Disarms any watchdog left from an earlier open, by the generation and by the flag.
    ++watchdogGeneration_;
    firstFrameSeen_ = true;
    const bool inUse = capImpl_->isCameraInUse();
    qWarning() << "[OCCUPY][TRACE] open failed, report inUse:" << inUse << "camIndex:" << camIndex_;
    emit cameraInUse(camIndex_, inUse);
    emit sigStart(false);
}

void VideoCapturer::stopWork()
{
    runTask([this] { onSyncCloseStream(); });
}

void VideoCapturer::onSyncCloseStream()
{
    vnSetThreadName("[AV][video onSyncCloseStream]");
    ++watchdogGeneration_;
    firstFrameSeen_ = true;
    PerfMonitor::instance()->reportCaptureStopped(int(camIndex_));
    MacCameraMonitoring::unlockVideo(systemVideoIndex());
    {
        std::unique_lock<std::mutex> lock(captureMutex_);
        if (working_) {
            // Unregistered before stop(), so an intended stop is not reported as an occupancy
            // change or as a capture thread that exited.
            capImpl_->unregisterOccupancyCallback();
            capImpl_->unregisterCaptureStoppedCallback();
            capImpl_->stop();
            capImpl_.reset();
            working_ = false;
            captureRunning_ = false;
            lock.unlock();
            qInfo() << "[OCCUPY][TRACE] onSyncCloseStream done, camIndex:" << camIndex_;
        } else {
            // Reached after a failed open or a repeated close. An engine whose open failed stays
            // in capImpl_ until startWork replaces it or the destructor frees it.
            lock.unlock();
            qInfo() << "[OCCUPY][TRACE] onSyncCloseStream: not working, skip stop, camIndex:" << camIndex_;
        }
    }
    // Sent even when nothing was running, so a stop request still gets its answer. captureMutex_
    // is free by now, so a directly connected slot may call methods that take it.
    emit sigClose();
}

void VideoCapturer::onVideoFrameComing(AVFrame* frame)
{
    const int64_t now = clock_.nowMs();
    // Seen before the frame time is published: whoever reads a frame time also sees the
    // watchdog's flag set.
    const bool first = !firstFrameSeen_.exchange(true);
    lastFrameMs_ = now;
    if (first) {
        const int64_t opened = openTimeMs_.load();
        // Opened at 5000 and now 5320 gives 320; -1 means no open time was recorded.
        qInfo() << "[OCCUPY][TRACE] app first frame, camIndex:" << camIndex_
                << "sinceOpenMs:" << (opened > 0 ? now - opened : -1);
    }
    gapMonitor_->onFrame();
    auto f = vn_capturer::makeRecord(camIndex_, vn::Frame::VIDEO, frame);
    // A disabled camera's frames are still delivered, carrying the flag for the receivers to act
    // on.
    f->enabled = isVideoEnabled();
    f->fromPool = true;
    vn::FramePointer record = f;
    // Fetched once per frame, outside the delivery, so a newly installed hook takes effect from a
    // following frame.
    const LatencyReport report = latencyReport();
    videoSenders_.deliver(record, [&] {
        if (report)
            report(kLatencyNodeCapturer, record->pts);
    });
}

void VideoCapturer::onWindow(double fps, double minGapMs, double recentMaxGapMs)
{
    vn_capturer::reportWindow(*gapMonitor_, int(camIndex_), info_ ? info_->fps : 0, fps, minGapMs, recentMaxGapMs);
    fpsPolicy_->verifyOnce(camIndex_, fps);
}

void VideoCapturer::armFirstFrameWatchdog()
{
    // Raised before firstFrameSeen_ is lowered; the other way round, an old timer could match its
    // generation, find the flag down and warn wrongly. Example: an open gets 1, the close makes it
    // 2 and the next open 3, so the timer of 1 sees 3 and stays quiet.
    const int generation = ++watchdogGeneration_;
    firstFrameSeen_ = false;
    openTimeMs_ = clock_.nowMs();
    // The timer lives in the capturer's thread, whichever thread arms it.
    QMetaObject::invokeMethod(this, vn::tsanPosted([this, generation] { startWatchdogTimer(generation); }),
                              Qt::QueuedConnection);
}

void VideoCapturer::startWatchdogTimer(int generation)
{
    auto* timer = new vn::ClockTimer(clock_);
    timer->setSingleShot(true);
    // The handler holds its own share of this state, so the mutex it locks outlives the capturer.
    const std::shared_ptr<Watchdog> watchdog = watchdog_;
    connect(timer, &vn::ClockTimer::timeout, timer, [this, timer, watchdog, generation] {
        vn::LockGuard<vn::Mutex> lock(watchdog->mutex);
        // A later open may already have put its own timer in the slot, which must then stay.
        if (watchdog->timer == timer)
            watchdog->timer = nullptr;
        timer->deleteLater();
        // alive is tested first because the other two are members of the capturer, which may be
        // gone. The mutex is held to the end, so the destructor cannot pass its first block while
        // they are read.
        if (!watchdog->alive || watchdogGeneration_.load() != generation || firstFrameSeen_.load())
            return;
        qWarning() << "[OCCUPY][WATCHDOG] open succeeded but no frame in 1500ms, camIndex:" << camIndex_;
        qWarning() << "[OCCUPY][WATCHDOG] lastReportedOccupied:" << lastReportedOccupied_.load();
        qWarning() << "[OCCUPY][WATCHDOG] working:" << working_.load();
    });
    vn::ClockTimer* previous = nullptr;
    {
        vn::LockGuard<vn::Mutex> lock(watchdog->mutex);
        // Not yet started or shared, so this timer can be deleted directly.
        if (!watchdog->alive) {
            delete timer;
            return;
        }
        // The slot holds one timer at a time; the one it displaces is deleted outside the lock.
        std::swap(previous, watchdog->timer);
        watchdog->timer = timer;
    }
    if (previous)
        previous->deleteLater();
    // Stopped on its own thread when that thread ends first: the capturer may go after it,
    // on another thread, and a running timer cannot be stopped from there.
    connect(QThread::currentThread(), &QThread::finished, timer, &vn::ClockTimer::stop, Qt::DirectConnection);
    timer->start(kWatchdogMs);
}

bool VideoCapturer::isWorking() const
{
    // working_ says the open succeeded and was not closed; captureRunning_ says the capture thread
    // has not reported its exit. Both are needed.
    return working_ && captureRunning_;
}

bool VideoCapturer::isOpened() const
{
    return capImpl_ && capImpl_->isOpened();
}

bool VideoCapturer::isCameraInUse() const
{
    return capImpl_ && capImpl_->isCameraInUse();
}

int64_t VideoCapturer::msSinceLastFrame() const
{
    const int64_t last = lastFrameMs_.load();
    // -1 stands for no frame since the last successful open, which callers must tell apart from a
    // small age.
    return last <= 0 ? -1 : clock_.nowMs() - last;
}

bool VideoCapturer::isStreamStalled(int64_t thresholdMs) const
{
    if (!isWorking())
        return false;
    const int64_t now = clock_.nowMs();
    const int64_t last = lastFrameMs_.load();
    // With a threshold of 2000 and a last frame at 10000, 12000 is not yet a stall but 12001 is.
    // Before the first frame, the wait counts from the open time instead.
    if (last > 0)
        return now - last > thresholdMs;
    const int64_t opened = openTimeMs_.load();
    return opened > 0 && now - opened > thresholdMs;
}

void VideoCapturer::resetVideoCapFrameCnt()
{
    qInfo() << "resetVideoCapFrameCnt";
    videoFrameCount_ = 0;
    if (capImpl_)
        capImpl_->resetVideoCapFrameCnt();
}

void VideoCapturer::printVideoCapFrameCnt()
{
    qInfo() << "Video capture frame cnt:" << videoFrameCount_.load();
    // Printing also starts a new count, so successive calls show the frames since the previous
    // one.
    videoFrameCount_ = 0;
    if (capImpl_)
        capImpl_->printVideoCapFrameCnt();
}

void VideoCapturer::registerRawPreviewCallback()
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (!capImpl_)
        return;
    // The callback belongs to the current engine. A close frees that engine and startWork does not
    // register this callback again, so preview has to be registered anew after a restart.
    capImpl_->registerRawPreviewCallback([this](AVFrame* frame) {
        AVFramePtr ref = RawPreviewRenderer::makeFrameRef(frame);
        if (ref)
            emit sigRawPreviewFrame(camIndex_, ref);
    });
}

void VideoCapturer::unregisterRawPreviewCallback()
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (capImpl_)
        capImpl_->unregisterRawPreviewCallback();
}

void VideoCapturer::requestScreenshot(const QString& saveDir, const QString& fileName, const QString& format)
{
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (capImpl_) {
        capImpl_->requestScreenshot(saveDir.toStdString(), fileName.toStdString(), format.toStdString());
        return;
    }
    qWarning() << "Cannot take screenshot: capImpl_ is null";
    // Answers with a failure, so the requester is not left waiting for a result.
    emit sigScreenshotSaved(camIndex_, false, QString());
}

int VideoCapturer::systemVideoIndex(int)
{
    VnUsbDevice device;
    // Looked up on each call instead of cached, so the index follows the device currently listed
    // for camIndex_.
    lookupDevice(camIndex_, device);
    return getSystemVideoIndex(device.uvcUniqueId.c_str());
}

void VideoCapturer::lockCamera(int)
{
    MacCameraMonitoring::lockVideo(systemVideoIndex());
}

void VideoCapturer::unlockCamera(int)
{
    MacCameraMonitoring::unlockVideo(systemVideoIndex());
}
