// The media graph's virtual camera sink over a fake extension connection; its start
// attempts are paced by an injected pause.

#include "MacVirtualCamera.h"
#include "VcamAppFixture.h"

#include <QSignalSpy>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

class SinkTest : public VcamAppFixture {
protected:
    void SetUp() override
    {
        VcamAppFixture::SetUp();
        MacVirtualCamera::Environment env;
        env.manager = video_.get();
        env.pause = [this](int ms) {
            std::unique_lock<std::mutex> l(m_);
            pauses_.push_back(ms);
            cv_.wait(l, [this] { return pauses_.size() <= allowedPauses_; });
        };
        env.canvasSize = [] { return std::make_pair(64, 36); };
        env.pool = &pool_;
        cam_ = std::make_unique<MacVirtualCamera>(env);
    }
    void TearDown() override
    {
        releasePauses();
        pool_.waitForDone();
        cam_.reset();
        VcamAppFixture::TearDown();
    }
    // Pauses after the first n block until released.
    void allowPauses(size_t n)
    {
        std::lock_guard<std::mutex> g(m_);
        allowedPauses_ = n;
        cv_.notify_all();
    }
    void releasePauses() { allowPauses(SIZE_MAX); }
    std::vector<int> pauses()
    {
        std::lock_guard<std::mutex> g(m_);
        return pauses_;
    }
    // Pushes a canvas frame into the camera's stream.
    void push(int w, int h)
    {
        auto fr = std::make_shared<vn::Frame>();
        fr->kind = vn::Frame::VIDEO;
        fr->frame = graphFrame(w, h, 3);
        cam_->getVideoSender().lock()->push(fr);
    }

    QThreadPool pool_;
    std::mutex m_;
    std::condition_variable cv_;
    size_t allowedPauses_ = SIZE_MAX;
    std::vector<int> pauses_;
    std::unique_ptr<MacVirtualCamera> cam_;
};

}  // namespace

// No extension: ten attempts with 300 ms pauses, the critical line, no sigStarted.
TEST_F(SinkTest, NoExtensionTenAttempts)
{
    conn_->present = false;
    LogCapture log;
    QSignalSpy started(cam_.get(), &MacVirtualCamera::sigStarted);
    cam_->startWork();
    ASSERT_TRUE(log.waitFor(QStringLiteral("startCameraExtension failed after 10 attempts"), 10000));
    EXPECT_EQ(pauses(), std::vector<int>(10, 300));
    EXPECT_EQ(log.count(QStringLiteral("startCameraExtension attempt")), 10);
    EXPECT_EQ(log.count(QStringLiteral("startCameraExtension failed after 10 attempts"), QtCriticalMsg), 1);
    EXPECT_TRUE(waitUntil([&] { return !cam_->isStarting(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(cam_->isWorking());
    EXPECT_TRUE(cam_->getVideoSender().expired());
}

// Found on the third attempt; a second start while starting does nothing.
TEST_F(SinkTest, SecondStartWhileStarting)
{
    conn_->present = false;
    LogCapture log;
    QSignalSpy started(cam_.get(), &MacVirtualCamera::sigStarted);
    allowPauses(1);
    cam_->startWork();
    ASSERT_TRUE(waitUntil([&] { return pauses().size() == 2; }));
    cam_->startWork();  // still starting: returns at once
    EXPECT_TRUE(cam_->isStarting());
    conn_->present = true;
    releasePauses();
    ASSERT_TRUE(started.wait(10000));
    EXPECT_TRUE(log.contains(QStringLiteral("startCameraExtension succeeded on attempt")));
    EXPECT_TRUE(log.contains(QStringLiteral("startCameraExtension succeeded on attempt 3")));
    EXPECT_EQ(pauses().size(), 2u);
    EXPECT_TRUE(cam_->isWorking());
    EXPECT_EQ(conn_->startCount(), 1u);
    EXPECT_FALSE(cam_->getVideoSender().expired());
    EXPECT_TRUE(log.contains(QStringLiteral("virtual camera stream ready, emitting sigStarted")));
    EXPECT_EQ(started.count(), 1);
}

// Frames through the stream: counted by result, the stats line at stop, counters zeroed.
TEST_F(SinkTest, StatsAtStop)
{
    LogCapture log;
    QSignalSpy started(cam_.get(), &MacVirtualCamera::sigStarted);
    cam_->startWork();
    ASSERT_TRUE(started.wait(10000));
    for (int i = 0; i < 3; ++i)
        push(64, 36);
    ASSERT_TRUE(waitUntil([&] { return cam_->receivedCount() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return cam_->resultCount(0) + cam_->resultCount(4) == 3; }));
    EXPECT_EQ(cam_->resultCount(4), 1u);
    EXPECT_EQ(cam_->resultCount(0), 2u);
    cam_->stopWork();
    EXPECT_EQ(log.count(QStringLiteral("virtual camera session stats: canvas 64 x 36 | recv 3 | ok 2 noQueue 0 "
                                       "queueFull 0 enqueueFail 0 sinkNotReady 0 scaleFail 0 imageFail 0")),
              1);
    EXPECT_EQ(cam_->receivedCount(), 0u);
    EXPECT_EQ(cam_->resultCount(0), 0u);
    EXPECT_FALSE(cam_->isWorking());
    // A stop when stopped: no second line.
    cam_->stopWork();
    EXPECT_EQ(log.count(QStringLiteral("virtual camera session stats:")), 1);
}

// Frames while the manager does not run are dropped, one warning per 600.
TEST_F(SinkTest, DropWarningEvery600)
{
    LogCapture log;
    QSignalSpy started(cam_.get(), &MacVirtualCamera::sigStarted);
    cam_->startWork();
    ASSERT_TRUE(started.wait(10000));
    vn::FrameSenderPointer sender = cam_->getVideoSender();
    video_->stopCameraExtension();  // the manager stops under the sink
    auto stream = sender.lock();
    ASSERT_TRUE(stream);
    for (int i = 0; i < 1201; ++i) {
        auto fr = std::make_shared<vn::Frame>();
        fr->kind = vn::Frame::VIDEO;
        fr->frame = graphFrame(2, 2, 1);
        stream->push(fr);
        if (i % 16 == 15) {
            ASSERT_TRUE(waitUntil([&] { return cam_->receivedCount() == uint64_t(i + 1); }));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return cam_->receivedCount() == 1201; }));
    // A frame is counted as received before its warning is written.
    EXPECT_TRUE(waitUntil([&] { return log.count(QStringLiteral("dropped: manager not running")) >= 3; }));
    EXPECT_EQ(log.count(QStringLiteral("dropped: manager not running")), 3);
    EXPECT_EQ(log.count(QStringLiteral("virtual camera frame 1 dropped")), 1);
    EXPECT_EQ(log.count(QStringLiteral("virtual camera frame 601 dropped")), 1);
    EXPECT_EQ(log.count(QStringLiteral("virtual camera frame 1201 dropped")), 1);
    EXPECT_EQ(conn_->enqueuedCount(), 0u);
}
