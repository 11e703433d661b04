/*
 * Runs MediaCapturer against a real RIST stream on the loopback address: a RistSender feeds a free
 * local port, and the capturer hands decoded video and audio frames to Counter sinks. The tests
 * then judge it by the counters, the recorded signals and the captured log. Network progress takes
 * real time and is bounded by waitUntil, while link health and the reconnect delay follow a
 * ManualClock that moves only when a test advances it. Sinks and recorders are attached before
 * startWork so that no early frame or signal is missed.
 */
#include "FramePool.h"
#include "MediaCapturer.h"
#include "RistStreamStats.h"
#include "RistTestUtil.h"
#include "VnClock.h"
#include "VnFFmpegHelper.h"
#include "VnSignalRecorder.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/frame.h>
}

using vn::test::SignalRecorder;
using vn::test::waitUntil;

namespace {

// Counts what reaches it and keeps nothing, so pool frames go back at once.
class Counter final : public vn::StreamSender<vn::FramePointer> {
public:
    // Checks are tallied in counters instead of asserted here, so one wrong frame does not flood
    // the output; the tests read the totals afterwards.
    void push(const vn::FramePointer& f) override
    {
        ++count;
        // Senders are expected to be called on the application's thread; the loopback test
        // requires this count to stay zero.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
        const AVFrame* a = f->frame;
        if (f->kind == vn::Frame::VIDEO) {
            // Video must arrive as planar YUV 4:2:0 at the size the sender encodes, and in a pool
            // buffer, which the in-use check at teardown depends on.
            if (a->format != AV_PIX_FMT_YUV420P || a->width != kCaptureTestWidth || a->height != kCaptureTestHeight ||
                !f->fromPool)
                ++bad;
        } else if (a->format != AV_SAMPLE_FMT_S32 || a->sample_rate != 48000 || a->ch_layout.nb_channels != 2 ||
                   f->levelLeft < 0) {
            ++bad;
        }
    }
    vn::FramePointer front() const override { return nullptr; }
    vn::FramePointer back() const override { return nullptr; }
    bool empty() const override { return true; }
    size_t size() const override { return 0; }
    std::atomic<int> count{0};
    std::atomic<int> bad{0};
    std::atomic<int> offThread{0};
};

// The @ before the address makes the capturer the listening side, so it can be open before any
// sender exists and a later sender can connect to the same port.
std::shared_ptr<MediaCaptureInfo> info(int port)
{
    auto i = std::make_shared<MediaCaptureInfo>();
    i->url = QStringLiteral("rist://@127.0.0.1:%1").arg(port);
    i->width = kCaptureTestWidth;
    i->height = kCaptureTestHeight;
    i->ristBufferMs = 500;
    return i;
}

}  // namespace

TEST(VnLinkHealth, RatioTable)
{
    // With 30 fps over 5 s, 150 frames are expected. 120 frames and 3 corrupt give (30 + 3) / 150
    // = 0.22. A surplus does not offset corruption: 180 frames and 6 corrupt give 6 / 150 = 0.04.
    // The result is capped at 1, and an unknown rate of 0 fps yields 0.
    struct Case {
        int fps;
        double window;
        uint64_t frames, corrupt;
        double ratio;
    };
    for (const Case c : {Case{30, 5.0, 120, 3, 0.22}, Case{30, 5.0, 120, 0, 0.2}, Case{30, 5.0, 0, 200, 1.0},
                         Case{30, 5.0, 180, 6, 0.04}, Case{0, 5.0, 0, 5, 0.0}}) {
        EXPECT_NEAR(VnLinkHealth::ratio(c.fps, c.window, c.frames, c.corrupt), c.ratio, 1e-9) << c.frames;
    }
    EXPECT_FALSE(VnLinkHealth::ratio(30, 5.0, 120, 0) < VnLinkHealth::kDegraded);  // exactly 0.2 is degraded
}

TEST(MediaCapturer, StartWithoutInfoOnlyWarns)
{
    vn::test::LogCapture log;
    MediaCapturer c(5, nullptr);
    QSignalSpy started(&c, &MediaCapturer::sigStart);
    c.startWork();
    EXPECT_EQ(log.count("MediaCapturer: start failed, not initialized", QtWarningMsg), 1);
    // Gives a queued sigStart the chance to arrive, so that the zero below means it was not sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    QSignalSpy shot(&c, &MediaCapturer::sigScreenshotSaved);
    // A request without a stream is still answered, with false as the second argument, and before
    // the call returns: no events are processed in between.
    c.requestScreenshot({}, {}, {});
    ASSERT_EQ(shot.count(), 1);
    EXPECT_FALSE(shot.at(0).at(1).toBool());
    EXPECT_FALSE(c.hasAudioStream());
}

TEST(MediaCapturer, LoopbackStreamReachesSendersWithStatsAndLinkHealth)
{
    const int port = freeUdpPortPair();
    vn::test::LogCapture log;
    // The callback is global to the process, so the test clears it again at its end.
    VnFFmpegHelper::registerRistStatsCb(RistStreamStats::consumer());
    vn::ManualClock clock(1000);
    MediaCapturer::Timing timing;
    timing.clock = vn::Clock(clock);
    auto c = std::make_unique<MediaCapturer>(5, info(port), nullptr, timing);
    auto video = std::make_shared<Counter>();
    auto audio = std::make_shared<Counter>();
    c->insertVideoSender(video);
    c->insertAudioSender(audio);
    SignalRecorder started(c.get(), &MediaCapturer::sigStart);
    SignalRecorder degraded(c.get(), &MediaCapturer::sigWirelessLinkDegraded);
    SignalRecorder statsUpdated(RistStreamStats::Instance(), &RistStreamStats::statsUpdated);
    RistSender sender(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    c->startWork();
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }, 20000));
    ASSERT_TRUE(started.at(0).at(0).toBool()) << log.messages().join("\n").toStdString();
    EXPECT_TRUE(log.contains("MediaCapturer::open succeeded"));
    EXPECT_TRUE(c->hasAudioStream());
    // Both sinks need enough frames for the format and thread checks below to mean something; zero
    // bad frames out of none would pass too.
    ASSERT_TRUE(waitUntil([&] { return video->count >= 30 && audio->count >= 20; }, 20000));
    EXPECT_EQ(video->bad, 0);
    EXPECT_EQ(audio->bad, 0);
    EXPECT_EQ(video->offThread + audio->offThread, 0);

    // Statistics of the real flow, attributed to this camera.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& args : statsUpdated.calls())
                if (args.at(1).toLongLong() == 5)
                    return true;
            return false;
        },
        10000));
    EXPECT_TRUE(log.contains("[RIST-STATS] cam=5 flow="));

    // Link health on the manual clock: the first sample sets the baseline, the next one
    // finds 5 s of the clock with far fewer than 150 frames.
    clock.advance(5000);
    const int before = video->count;
    // Ten further frames prove that the stream is alive, so the ratio measured next comes from a
    // low count and not from a dead link.
    ASSERT_TRUE(waitUntil([&] { return video->count >= before + 10; }, 10000));
    clock.advance(5000);
    // Asserted without waiting: the health check and its signal have to happen within advance().
    ASSERT_EQ(degraded.count(), 1);
    EXPECT_GT(degraded.at(0).at(1).toDouble(), 0.2);
    EXPECT_TRUE(log.contains("[LINK-HEALTH] degraded: device 5 ratio:"));

    // Destroyed while frames are queued toward it: every pool frame comes back. Events
    // are not processed here, so the engine's frames pile up in the queue.
    const uint64_t queuedFrom = c->videoFrameCount();
    // Sleeping instead of using waitUntil keeps the event loop still; the loop gives up after
    // about 10 s (2000 x 5 ms).
    for (int i = 0; i < 2000 && c->videoFrameCount() < queuedFrom + 5; ++i)
        QThread::msleep(5);
    ASSERT_GE(c->videoFrameCount(), queuedFrom + 5);
    EXPECT_GT(FramePoolManager::instance()->inUseCount(5), 0);
    c.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(FramePoolManager::instance()->inUseCount(5), 0);
    VnFFmpegHelper::registerRistStatsCb(nullptr);
}

TEST(MediaCapturer, WatchdogClosesAndReconnectsWhenTheSenderReturns)
{
    const int port = freeUdpPortPair();
    vn::test::LogCapture log;
    vn::ManualClock clock(1000);
    MediaCapturer::Timing timing;
    timing.clock = vn::Clock(clock);
    // A read gives up after 0.4 s, so the lost sender is noticed quickly in real time.
    timing.readTimeoutUs = 400000;
    MediaCapturer c(6, info(port), nullptr, timing);
    auto video = std::make_shared<Counter>();
    c.insertVideoSender(video);
    SignalRecorder started(&c, &MediaCapturer::sigStart);
    SignalRecorder closed(&c, &MediaCapturer::sigClose);
    SignalRecorder timeout(&c, &MediaCapturer::sigRistTimeout);
    auto sender = std::make_unique<RistSender>(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    c.startWork();
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return video->count >= 10; }, 20000));
    // Destroying the sender silences the stream, which is what the watchdog has to detect.
    sender.reset();
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 20000)) << log.messages().join("\n").toStdString();
    EXPECT_GE(timeout.count(), 1);
    EXPECT_EQ(timeout.at(0).at(0).toUInt(), 6u);
    EXPECT_TRUE(log.contains("[RIST-WATCHDOG] Restarting RIST stream, device= 6"));
    EXPECT_FALSE(c.isWorking());
    // The close is done; the reconnect follows the 2 s delay and waits for the camera.
    QCoreApplication::processEvents();
    clock.advance(2000);
    EXPECT_TRUE(log.contains("[RIST-WATCHDOG] Reconnecting RIST, device= 6"));
    // The sender returns only after the reconnect has begun, so the second start shows that the
    // capturer waits for a late camera.
    sender = std::make_unique<RistSender>(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    ASSERT_TRUE(waitUntil([&] { return started.count() == 2; }, 20000));
    EXPECT_TRUE(started.at(1).at(0).toBool());
    const int before = video->count;
    EXPECT_TRUE(waitUntil([&] { return video->count >= before + 30; }, 20000));
    c.stopWork();
    // Closing completes asynchronously; the first of the two signals came from the watchdog.
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 2; }, 20000));
}
