// The USB camera capturer over the simulated capture inputs: open and close tasks,
// frames to a sender, signals on failure, stall test, first-frame watchdog, the
// in-flight open count.

#include "FramePool.h"
#include "VideoCapturer.h"
#include "VnCaptureInput.h"
#include "VnClock.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"
#include "VnTsanPostedCall.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/time.h>
}

#include <atomic>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

using vn::os::capture::SimCaptureInputBackend;
using vn::os::capture::SimScriptedSource;
using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Signals emitted on pool threads, recorded under a lock.
template <typename... Args> class Recorder {
public:
    template <typename Obj, typename Sig> Recorder(Obj* obj, Sig sig)
    {
        connection_ = QObject::connect(
            obj, sig, obj,
            [this](Args... a) {
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.push_back(std::make_tuple(a...));
            },
            Qt::DirectConnection);
    }
    ~Recorder() { QObject::disconnect(connection_); }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(calls_.size());
    }
    std::tuple<Args...> at(int i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.at(size_t(i));
    }

private:
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<std::tuple<Args...>> calls_;
};

// A sink that keeps what it is given.
class Collector final : public vn::StreamSender<vn::FramePointer> {
public:
    void push(const vn::FramePointer& f) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(f);
    }
    vn::FramePointer front() const override { return at(0); }
    vn::FramePointer back() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.empty() ? nullptr : frames_.back();
    }
    bool empty() const override { return size() == 0; }
    size_t size() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    vn::FramePointer at(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return i < frames_.size() ? frames_[i] : nullptr;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<vn::FramePointer> frames_;
};

class VideoCapturerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_FATAL);
        backend_ = std::make_shared<SimCaptureInputBackend>();
        previous_ = vn::os::capture::setCaptureInputBackend(backend_);
        backend_->addCamera("cam-gen");
        source_ = std::make_shared<SimScriptedSource>(32, 16);
        backend_->addScriptedCamera("cam-script", source_);
    }
    void TearDown() override
    {
        if (capturer_) {
            Recorder<> closed(capturer_.get(), &VideoCapturer::sigClose);
            capturer_->stopWork();
            EXPECT_TRUE(waitUntil([&] { return closed.count() > 0; }, 5000));
            capturer_.reset();
        }
        recorders_.clear();
        vn::os::capture::setCaptureInputBackend(previous_);
    }

    VideoCapturer& make(const QString& device, int w, int h, int fps, vn::Clock clock = vn::Clock::wall())
    {
        auto info = std::make_shared<VideoCaptureInfo>();
        info->device = device;
        info->width = w;
        info->height = h;
        info->fps = fps;
        info->uuid = "uuid-1";
        capturer_ = std::make_unique<VideoCapturer>(kCam, info, nullptr, clock);
        return *capturer_;
    }

    // A recorder that lives until the end of the test, after the capturer: a connection let go
    // while the capturer's threads still emit would be freed by Qt on one of them.
    template <typename... Args, typename Sig> Recorder<Args...>& record(VideoCapturer& c, Sig sig)
    {
        auto r = std::make_shared<Recorder<Args...>>(&c, sig);
        recorders_.push_back(r);
        return *r;
    }

    // Starts and waits for the open task's verdict.
    bool start(VideoCapturer& c)
    {
        Recorder<bool>& started = record<bool>(c, &VideoCapturer::sigStart);
        c.startWork();
        if (!waitUntil([&] { return started.count() > 0; }, 10000))
            return false;
        return std::get<0>(started.at(0));
    }

    static constexpr unsigned kCam = 5;
    std::shared_ptr<SimCaptureInputBackend> backend_;
    std::shared_ptr<vn::os::capture::CaptureInputBackend> previous_;
    std::shared_ptr<SimScriptedSource> source_;
    std::unique_ptr<VideoCapturer> capturer_;
    std::vector<std::shared_ptr<void>> recorders_;
};

TEST_F(VideoCapturerTest, DeliversPoolFramesToSenders)
{
    LogCapture log;
    VideoCapturer& c = make("cam-gen", 160, 90, 30);
    auto sink = std::make_shared<Collector>();
    c.insertVideoSender(sink);
    c.insertVideoSender(sink);  // one entry per sender
    ASSERT_TRUE(start(c));
    EXPECT_TRUE(c.isWorking());
    EXPECT_TRUE(log.contains("VideoCaptureImpl::open succeeded"));
    ASSERT_TRUE(waitUntil([&] { return sink->size() >= 3; }));
    const vn::FramePointer f = sink->at(0);
    EXPECT_EQ(f->index, kCam);
    EXPECT_EQ(f->kind, vn::Frame::VIDEO);
    EXPECT_TRUE(f->fromPool);
    EXPECT_TRUE(f->enabled);
    EXPECT_EQ(f->frame->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(f->frame->width, 160);
    EXPECT_EQ(f->frame->height, 90);
    EXPECT_EQ(f->pts, f->frame->pts);
    EXPECT_LE(std::abs(av_gettime() / 1000 - f->pts), 3000);
    EXPECT_GE(c.msSinceLastFrame(), 0);
    EXPECT_EQ(log.count("[OCCUPY][TRACE] app first frame, camIndex: 5"), 1);

    // Frames the sinks hold come back to the pool when they let go.
    c.setVideoEnabled(false);
    sink->clear();
    ASSERT_TRUE(waitUntil([&] { return sink->size() >= 1; }));
    EXPECT_FALSE(sink->at(0)->enabled);
    c.removeVideoSender(sink);
    sink->clear();
    ASSERT_TRUE(waitUntil([&] { return FramePoolManager::instance()->inUseCount(kCam) <= 1; }));
}

TEST_F(VideoCapturerTest, FailedOpenReportsInUseBeforeStart)
{
    LogCapture log;
    VideoCapturer& c = make("no-such-camera", 160, 90, 30);
    std::vector<QString> order;
    QObject::connect(
        &c, &VideoCapturer::cameraInUse, &c,
        [&](uint index, bool inUse) { order.push_back(QStringLiteral("inUse %1 %2").arg(index).arg(inUse)); },
        Qt::DirectConnection);
    QObject::connect(
        &c, &VideoCapturer::sigStart, &c, [&](bool ok) { order.push_back(QStringLiteral("start %1").arg(ok)); },
        Qt::DirectConnection);
    EXPECT_FALSE(start(c));
    EXPECT_EQ(order, (std::vector<QString>{"inUse 5 0", "start 0"}));
    EXPECT_TRUE(log.contains("VideoCaptureImpl::open failed"));
    EXPECT_FALSE(c.isWorking());
    EXPECT_FALSE(c.isCameraInUse());
    EXPECT_FALSE(c.isStreamStalled(0));

    Recorder<> closed(&c, &VideoCapturer::sigClose);
    c.stopWork();
    ASSERT_TRUE(waitUntil([&] { return closed.count() > 0; }, 5000));
    EXPECT_TRUE(log.contains("onSyncCloseStream: not working, skip stop, camIndex: 5"));
}

TEST_F(VideoCapturerTest, StallTestIsStrictAtTheThreshold)
{
    vn::ManualClock clock(1000000);
    VideoCapturer& c = make("cam-script", 32, 16, 30, clock);
    ASSERT_TRUE(start(c));
    EXPECT_EQ(c.msSinceLastFrame(), -1);
    // Before the first frame the time since the open counts.
    clock.advance(3000);
    EXPECT_FALSE(c.isStreamStalled(3000));
    clock.advance(1);
    EXPECT_TRUE(c.isStreamStalled(3000));

    auto sink = std::make_shared<Collector>();
    c.insertVideoSender(sink);
    source_->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return sink->size() == 1; }));
    EXPECT_EQ(c.msSinceLastFrame(), 0);
    clock.advance(3000);
    EXPECT_FALSE(c.isStreamStalled(3000));
    clock.advance(1);
    EXPECT_TRUE(c.isStreamStalled(3000));
    EXPECT_EQ(c.msSinceLastFrame(), 3001);
}

TEST_F(VideoCapturerTest, WatchdogWarnsOnlyWithoutAFrameIn1500ms)
{
    for (bool withFrame : {true, false}) {
        SCOPED_TRACE(withFrame);
        LogCapture log;
        vn::ManualClock clock(5000);
        VideoCapturer& c = make("cam-script", 32, 16, 30, clock);
        ASSERT_TRUE(start(c));
        QCoreApplication::processEvents();  // the timer is made in the capturer's thread
        if (withFrame) {
            source_->pushFrames(1);
            ASSERT_TRUE(waitUntil([&] { return c.msSinceLastFrame() >= 0; }));
        }
        clock.advance(1499);
        EXPECT_FALSE(log.contains("[OCCUPY][WATCHDOG]"));
        clock.advance(1);
        EXPECT_EQ(log.contains("[OCCUPY][WATCHDOG] open succeeded but no frame in 1500ms, camIndex: 5"), !withFrame);
        Recorder<> closed(&c, &VideoCapturer::sigClose);
        c.stopWork();
        ASSERT_TRUE(waitUntil([&] { return closed.count() > 0; }, 5000));
        capturer_.reset();
    }
}

// A capturer stopped before its first-frame watchdog ran out, and let go on another thread
// (the last holder of it there): its watchdog is stopped on the thread it runs on.
TEST_F(VideoCapturerTest, StoppedAndLetGoOnAnotherThreadStopsItsWatchdogOnItsOwn)
{
    LogCapture log;
    VideoCapturer& c = make("cam-script", 32, 16, 30);
    ASSERT_TRUE(start(c));
    QCoreApplication::processEvents();  // the watchdog is made in the capturer's thread
    Recorder<> closed(&c, &VideoCapturer::sigClose);
    c.stopWork();
    ASSERT_TRUE(waitUntil([&] { return closed.count() > 0; }, 5000));
    std::unique_ptr<VideoCapturer> last = std::move(capturer_);
    std::thread([&] { last.reset(); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains("Timers cannot be stopped from another thread"));
    EXPECT_FALSE(log.contains("[OCCUPY][WATCHDOG]"));
}

// A capturer on a thread that ends while its first-frame watchdog runs, let go afterwards
// on another thread (the program's end): the watchdog was stopped on its own thread.
TEST_F(VideoCapturerTest, LetGoAfterItsThreadEndedItsWatchdogWasStoppedThere)
{
    LogCapture log;
    VideoCapturer& c = make("cam-script", 32, 16, 30);
    QThread home;
    // Started, with its event loop's wake-up made, before anything is posted to it.
    std::atomic<bool> running{false};
    QObject::connect(&home, &QThread::started, [&running] { running.store(true); });
    home.start();
    ASSERT_TRUE(waitUntil([&] { return running.load(); }));
    c.moveToThread(&home);
    ASSERT_TRUE(start(c));
    // The watchdog is made on its thread by a call queued before the verdict.
    std::atomic<bool> armed{false};
    QMetaObject::invokeMethod(&c, vn::tsanPosted([&armed] { armed.store(true); }), Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return armed.load(); }));
    Recorder<>& closed = record<>(c, &VideoCapturer::sigClose);
    c.stopWork();
    ASSERT_TRUE(waitUntil([&] { return closed.count() > 0; }, 5000));
    home.quit();
    ASSERT_TRUE(home.wait(10000));
    capturer_.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains("Timers cannot be stopped from another thread"));
    EXPECT_FALSE(log.contains("[OCCUPY][WATCHDOG]"));
}

TEST_F(VideoCapturerTest, CountsOpensInFlight)
{
    source_->setBlocking(true);  // the open's first read waits for data
    VideoCapturer& c = make("cam-script", 32, 16, 30);
    Recorder<bool>& started = record<bool>(c, &VideoCapturer::sigStart);
    EXPECT_EQ(vn_shutdown::inFlightVideoOpenCount(), 0);
    c.startWork();
    ASSERT_TRUE(waitUntil([&] { return source_->readWaiting(); }));
    EXPECT_EQ(vn_shutdown::inFlightVideoOpenCount(), 1);
    source_->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return started.count() > 0; }, 10000));
    EXPECT_TRUE(std::get<0>(started.at(0)));
    EXPECT_EQ(vn_shutdown::inFlightVideoOpenCount(), 0);
}

TEST_F(VideoCapturerTest, ScreenshotWithoutEngineFails)
{
    VideoCapturer& c = make("cam-gen", 160, 90, 30);
    QSignalSpy saved(&c, &VideoCapturer::sigScreenshotSaved);
    c.requestScreenshot("/nonexistent", "x", "png");
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.at(0).at(1).toBool());
    capturer_.reset();
}

}  // namespace
