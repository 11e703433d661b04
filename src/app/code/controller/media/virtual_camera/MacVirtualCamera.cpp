/*
 * Turns start and stop requests and a stream of canvas frames into calls on the frame manager.
 * startWork() publishes the canvas size and retries the start on a pool thread; on success
 * streamReady() runs from a queued call, installs a new frame stream and emits sigStarted. Frames
 * from that stream go through consume(), which filters them, sends them and counts the result
 * codes until stopWork() logs and clears the counts. The stream pointer is guarded by a mutex, the
 * counters and flags are atomics, and whether the camera works is asked of the manager, not stored
 * here.
 */
#include "MacVirtualCamera.h"

#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VnTsanPostedCall.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QDebug>
#include <QMetaObject>

#include <cassert>
#include <chrono>
#include <thread>

namespace {

MacVirtualCamera* makeCamera()
{
    return new MacVirtualCamera(MacVirtualCamera::Environment{});
}

// constinit makes the holder ready before any dynamic initialiser runs, so its use does not depend
// on the initialisation order between source files. Only the name and the factory are set here; no
// camera exists yet.
constinit vn::Installed<MacVirtualCamera> g_installed{"MacVirtualCamera", &makeCamera};

}  // namespace

MacVirtualCamera* MacVirtualCamera::Instance()
{
    MacVirtualCamera* camera = g_installed.get();
    assert(camera);
    return camera;
}

vn::Installed<MacVirtualCamera>& MacVirtualCamera::installed()
{
    return g_installed;
}

// Hooks left empty in the environment get their defaults here, so the rest of the class calls them
// without a check. manager_ is initialised from env_ and therefore has to stay declared after it
// in the class.
MacVirtualCamera::MacVirtualCamera(Environment environment, QObject* parent)
    : VnVirtualCameraDevice(parent), env_(std::move(environment)),
      manager_(env_.manager ? env_.manager : &VirtualVideoManager::shared())
{
    if (!env_.pause)
        env_.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!env_.canvasSize)
        env_.canvasSize = [] {
            std::pair<int, int> size = UIToAVConverter::instance().getOutputResolution();
            // The output resolution is swapped for every aspect ratio but landscape: 1920 x 1080
            // becomes 1080 x 1920.
            if (GlobalSettingManage::Instance()->settingInfo().aspectRatio() != AspectRatio_Landscape)
                std::swap(size.first, size.second);
            return size;
        };
    if (!env_.pool)
        env_.pool = QThreadPool::globalInstance();
}

// stopWork() returns early when the manager is not running and otherwise leaves stream_ set, so
// the stream is taken and stopped here in either case. Its callback holds this object, which is
// why it has to be stopped before the members go.
MacVirtualCamera::~MacVirtualCamera()
{
    qDebug() << "~MacVirtualCamera()";
    stopWork();
    std::shared_ptr<vn::FrameStream> stream;
    {
        std::lock_guard<std::mutex> g(streamMutex_);
        stream = std::move(stream_);
    }
    if (stream)
        stream->stop();
}

void MacVirtualCamera::installCameraExtension()
{
    qInfo() << "installCameraExtension: requesting camera extension activation (async, result only in "
               "VNSTUDIO_vcam.log, the vcam link in the log folder)";
    manager_->installCameraExtension();
}

void MacVirtualCamera::uninstallCameraExtension()
{
    qInfo() << "uninstallCameraExtension: requesting camera extension deactivation (async, result only in "
               "VNSTUDIO_vcam.log, the vcam link in the log folder)";
    manager_->uninstallCameraExtension();
}

void MacVirtualCamera::openCameraExtensionSetting()
{
    manager_->openCameraExtensionSetting();
}

bool MacVirtualCamera::checkExtensionInstalled()
{
    return manager_->checkCameraExtensionInstalled();
}

bool MacVirtualCamera::isWorking() const
{
    return manager_->isRunning();
}

void MacVirtualCamera::startWork()
{
    if (manager_->isRunning())
        return;
    // The exchange lets one caller through while a start is under way; a second startWork() during
    // the retries returns here. The job clears the flag once its attempts are over.
    if (starting_.exchange(true))
        return;
    const auto [w, h] = env_.canvasSize();
    // A size with a zero or negative side is not published, but the start goes on with what the
    // manager already has.
    if (w > 0 && h > 0)
        manager_->changeResolution(w, h);
    qInfo() << "virtual camera change resolution" << w << "x" << h;
    // The attempts run on a pool thread because the pauses would block the caller: ten failures at
    // 300 ms each add up to 3 seconds, the last failure being followed by a pause too.
    env_.pool->start([this] {
        for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
            manager_->startCameraExtension();
            // Success is read from the manager's state, not from what the start call returns.
            if (manager_->isRunning()) {
                if (attempt >= 2)
                    qInfo() << "startCameraExtension succeeded on attempt" << attempt;
                break;
            }
            qWarning() << "startCameraExtension attempt" << attempt << "failed, retrying in" << kRetryMs << "ms";
            env_.pause(kRetryMs);
        }
        starting_.store(false);
        // Queued, so that streamReady() and sigStarted run on this object's thread and not on the
        // pool's. isStarting() can therefore be false a little before the signal comes.
        if (manager_->isRunning())
            QMetaObject::invokeMethod(this, vn::tsanPosted([this] { streamReady(); }), Qt::QueuedConnection);
        else
            qCritical() << "startCameraExtension failed after" << kStartAttempts << "attempts";
    });
}

void MacVirtualCamera::streamReady()
{
    auto stream = std::make_shared<vn::FrameStream>();
    stream->start([this](vn::FramePointer&& f) { consume(std::move(f)); });
    std::shared_ptr<vn::FrameStream> previous;
    {
        std::lock_guard<std::mutex> g(streamMutex_);
        // Only the pointer swap happens under the lock; the old stream is stopped after it, so
        // getVideoSender() never waits for a stop.
        previous = std::exchange(stream_, stream);
    }
    if (previous)
        previous->stop();
    qInfo() << "virtual camera stream ready, emitting sigStarted";
    emit sigStarted();
}

void MacVirtualCamera::consume(vn::FramePointer&& frame)
{
    // Counted before the filter, so the received count includes frames that are rejected below.
    const uint64_t n = received_.fetch_add(1);
    if (!frame || !frame->frame || !frame->enabled || frame->kind != vn::Frame::VIDEO)
        return;
    if (n == 0) {
        // These two keep the first frame's size for the session statistics; a later
        // changeResolution() does not update them.
        canvasWidth_.store(frame->frame->width);
        canvasHeight_.store(frame->frame->height);
        manager_->changeResolution(frame->frame->width, frame->frame->height);
        qInfo() << "virtual camera first frame canvas" << frame->frame->width << "x" << frame->frame->height;
    }
    if (manager_->isRunning()) {
        const int code = manager_->sendVideoFrame(frame->frame);
        // The range check keeps an unexpected code from indexing outside the 32 counters; such a
        // result is not counted.
        if (code >= 0 && code <= 31)
            ++results_[size_t(code)];
    } else if (n % kDropWarningEvery == 0) {
        // One warning per 600 frames at most: n = 0 reports frame 1, n = 600 reports frame 601.
        qWarning() << "virtual camera frame" << n + 1 << "dropped: manager not running";
    }
}

void MacVirtualCamera::stopWork()
{
    if (!manager_->isRunning())
        return;
    qInfo().noquote() << QStringLiteral("virtual camera session stats: canvas %1 x %2 | recv %3 | ok %4 noQueue %5 "
                                        "queueFull %6 enqueueFail %7 sinkNotReady %8 scaleFail %9 imageFail %10")
                             .arg(canvasWidth_.load())
                             .arg(canvasHeight_.load())
                             .arg(received_.load())
                             .arg(results_[0].load())
                             .arg(results_[1].load())
                             .arg(results_[3].load())
                             .arg(results_[5].load())
                             .arg(results_[10].load())
                             .arg(results_[20].load())
                             .arg(results_[21].load());
    // Back to zero, the next frame received is again taken as the first and publishes its size.
    received_.store(0);
    for (auto& r : results_)
        r.store(0);
    std::shared_ptr<vn::FrameStream> stream;
    {
        std::lock_guard<std::mutex> g(streamMutex_);
        stream = stream_;
    }
    if (stream)
        stream->stop();
    manager_->stopCameraExtension();
}

vn::FrameSenderPointer MacVirtualCamera::getVideoSender() const
{
    if (!manager_->isRunning())
        return {};
    std::lock_guard<std::mutex> g(streamMutex_);
    // The manager runs before the queued streamReady() has installed a stream, so a caller in that
    // gap gets an empty sender.
    if (!stream_) {
        qDebug() << "video_stream_ is null";
        return {};
    }
    return stream_;
}

void MacVirtualCamera::changeResolution(std::pair<int, int> size)
{
    if (!manager_->isRunning() || size.first <= 0 || size.second <= 0)
        return;
    manager_->changeResolution(size.first, size.second);
    qInfo() << "virtual camera changeResolution" << size.first << "x" << size.second;
}

// Unlike changeResolution(), this also reaches a manager that is not running, so a size can be set
// ahead of a start.
void MacVirtualCamera::publishCanvasResolution(std::pair<int, int> size)
{
    if (size.first <= 0 || size.second <= 0)
        return;
    manager_->changeResolution(size.first, size.second);
}
