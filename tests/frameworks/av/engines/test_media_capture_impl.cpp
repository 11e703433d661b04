/*
 * Runs the capture engine against live loopback RIST streams, and once against a file through a
 * custom AVIOContext, and checks the frames, log lines and statistics that come out. A test
 * registers its callbacks, opens the engine, starts the capture, polls until enough has arrived
 * and then stops. The callbacks run off the test thread, so what they share with it is atomic or
 * guarded by a mutex. Video frames come from a shared pool and each video callback gives its frame
 * back. The RIST statistics callback is global, so the tests that set it also clear it.
 */
#include "EngineTestUtil.h"
#include "FramePool.h"
#include "MediaCaptureImpl.h"
#include "RistTestUtil.h"
#include "VnFFmpegHelper.h"
#include "VnNetPtsMapper.h"
#include "VnSimRistPtsSender.h"
#include "VnSimUdpRelay.h"
#include "VnTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/frame.h>
}

using vn::test::waitUntil;

namespace {

// The engine is built with this number and the callbacks return frames to the pool under it, so
// the two have to agree.
constexpr uint32_t kIndex = 7;

// The counters are atomic so that a wait can poll them without a lock; the mutex guards only the
// set of thread ids.
struct Seen {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> video{0};
    std::atomic<int> audio{0};
    std::atomic<int> badVideo{0};
    std::atomic<int> badAudio{0};
    std::atomic<int> errors{0};
};

// The "@" in the address makes the engine the listening side, and the senders connect to it. Width
// and height are the size asked for, which need not be what the stream carries.
MediaCaptureContext context(int port, int width = kCaptureTestWidth, int height = kCaptureTestHeight)
{
    MediaCaptureContext c;
    c.url = "rist://@127.0.0.1:" + std::to_string(port);
    c.width = width;
    c.height = height;
    c.fps = 30;
    c.sampleRate = 48000;
    c.channels = 2;
    return c;
}

// The callbacks keep a reference to `seen`, so it has to outlive the engine; the tests declare it
// first.
void wire(MediaCaptureImpl& engine, Seen& seen)
{
    engine.registerVideoCallback([&seen](AVFrame* f) {
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.threads.insert(std::this_thread::get_id());
        }
        // The check is against the standard test size, not the size a test asked for. A test that
        // opens at 320x240 through this helper therefore cannot use badVideo.
        if (f->format != AV_PIX_FMT_YUV420P || f->width != kCaptureTestWidth || f->height != kCaptureTestHeight ||
            f->time_base.den != 1000)
            ++seen.badVideo;
        // Raised after badVideo, so a test that has seen n pictures also has the verdict on them.
        ++seen.video;
        // This comes last, because the pool may hand the frame out again and `f` must not be
        // touched afterwards.
        FramePoolManager::instance()->returnFrame(kIndex, f);
    });
    engine.registerAudioCallback([&seen](AVFrame* f) {
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.threads.insert(std::this_thread::get_id());
        }
        if (f->format != AV_SAMPLE_FMT_S32 || f->sample_rate != 48000 || f->ch_layout.nb_channels != 2)
            ++seen.badAudio;
        ++seen.audio;
    });
    engine.registerErrorCallback([&seen] { ++seen.errors; });
}

// Opens on a worker thread, as the capturer does.
bool openAsync(MediaCaptureImpl& engine, const MediaCaptureContext& c)
{
    // get() waits for the worker, so the references captured by the lambda stay valid for the
    // whole open.
    auto result = std::async(std::launch::async, [&] { return engine.open(c); });
    return result.get();
}

}  // namespace

TEST(MediaCaptureImpl, RejectsAnUnknownRistOptionAtOnce)
{
    EngineLog log;
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    MediaCaptureContext c = context(freeUdpPortPair());
    // The first option is a known one and only the second is refused. The missing "Opening input:"
    // line shows that the URL is checked before any connection is tried.
    c.url += "?buffer_size=200&secret=abc";
    EXPECT_FALSE(engine.open(c));
    EXPECT_TRUE(log.contains("RIST URL option not supported: \"secret\"")) << log.dump();
    EXPECT_FALSE(log.contains("Opening input:"));
}

TEST(MediaCaptureImpl, EmptyUrlFailsBeforeAnything)
{
    EngineLog log;
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    EXPECT_FALSE(engine.open(MediaCaptureContext{}));
    EXPECT_TRUE(log.contains("Stream URL is empty"));
    EXPECT_FALSE(log.contains("[RIST-FIRST]"));
    // -1 stands for a RIST session that never started.
    EXPECT_EQ(engine.msSinceRistStart(), -1);
}

TEST(MediaCaptureImpl, LoopbackRistDeliversPoolFramesAndAudioOnTheCaptureThread)
{
    const int port = freeUdpPortPair();
    ASSERT_NE(port, 0);
    std::vector<VnFFmpegHelper::RistNetStats> stats;
    std::mutex statsMutex;
    // The callback refers to the two locals above, so it is cleared below once the engine is gone
    // and before they go out of scope.
    VnFFmpegHelper::registerRistStatsCb([&](const VnFFmpegHelper::RistNetStats& s) {
        std::lock_guard<std::mutex> lock(statsMutex);
        stats.push_back(s);
    });
    EngineLog log;
    Seen seen;
    {
        // The sender runs first, so the engine joins in the middle of a group of pictures.
        RistSender sender(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
        MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
        wire(engine, seen);
        // Set before the open, as text in milliseconds. The same 500 is expected back in the
        // first-picture log line and in the statistics.
        engine.setRistBufferSize("500");
        ASSERT_TRUE(openAsync(engine, context(port))) << log.dump();
        EXPECT_TRUE(engine.hasAudioStream());
        EXPECT_EQ(engine.getMediaParams()->width, kCaptureTestWidth);
        EXPECT_EQ(engine.getMediaParams()->sampleFormat, AV_SAMPLE_FMT_S32);
        engine.startCapture();
        // 45 pictures are one and a half seconds at 30 fps, enough to get past the start of the
        // stream.
        EXPECT_TRUE(waitUntil([&] { return seen.video >= 45 && seen.audio >= 20; }, 20000)) << log.dump();
        engine.stop();
    }
    VnFFmpegHelper::registerRistStatsCb(nullptr);
    EXPECT_EQ(seen.badVideo, 0);
    EXPECT_EQ(seen.badAudio, 0);
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        // Pictures and sound must arrive on one and the same thread, and that must not be the
        // thread of the test.
        EXPECT_EQ(seen.threads.size(), 1u);
        EXPECT_EQ(seen.threads.count(std::this_thread::get_id()), 0u);
    }
    // The first-key gate: the first packet was not a key frame, the first picture is one.
    EXPECT_TRUE(log.contains("[RIST-FIRST] firstVideoPkt")) << log.dump();
    EXPECT_EQ(log.count("Received first key frame, start decoding"), 1);
    EXPECT_TRUE(log.contains("pictType=I | bufferMs=500 | setFps=30")) << log.dump();
    EXPECT_FALSE(log.contains("[RIST-CORRUPT]")) << log.dump();
    EXPECT_TRUE(log.contains("[NET-PTS-SYNC] video first frame") || log.contains("[NET-PTS-SYNC] audio first frame"));
    std::lock_guard<std::mutex> lock(statsMutex);
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back().url, "rist://@127.0.0.1:" + std::to_string(port));
    EXPECT_GT(stats.back().receivedPackets, 100u);
    EXPECT_EQ(stats.back().bufMs, 500u);
    EXPECT_NE(stats.back().flowId, 0u);
}

TEST(MediaCaptureImpl, AudioThatStartsAfterTheStreamInfoReadIsResampledFromItsFrames)
{
    // Audio from 10 s on: the stream-info read ends on the pictures' 7 s first, so the
    // audio stream has no rate or format yet (ffprobe's default read says the same).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("late-audio.ts");
    // -itsoffset applies to the input after it, so only the tone is moved to 10 s. The output ends
    // at 13 s, which leaves 3 s of sound: about 140 AAC frames of 1024 samples, far more than the
    // 20 awaited below.
    QStringList args = QStringLiteral("-v error -y -f lavfi -i testsrc2=size=320x240:rate=30 -itsoffset 10 -f lavfi "
                                      "-i sine=frequency=440:sample_rate=48000 -t 13 -map 0:v -map 1:a -c:v libx264 "
                                      "-preset ultrafast -g 30 -bf 0 -c:a aac -ac 2 -f mpegts")
                           .split(' ');
    // The path is added after the split, so a space in it does not break it into two arguments.
    runTool(VN_FFMPEG_BIN, args << file);
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    AVIOContext* io = nullptr;
    ASSERT_GE(avio_open(&io, file.toUtf8().constData(), AVIO_FLAG_READ), 0);
    EngineLog log;
    Seen seen;
    {
        MediaCaptureImpl::Hooks hooks;
        // The test opened this context and closes it itself, after the scope below has destroyed
        // the engine that reads from it.
        hooks.customIo = io;
        MediaCaptureImpl engine(kIndex, "cam", std::ref(log), hooks);
        wire(engine, seen);
        ASSERT_TRUE(openAsync(engine, context(0, 320, 240))) << log.dump();
        EXPECT_TRUE(engine.hasAudioStream());
        EXPECT_TRUE(log.contains("Audio parameters not known yet")) << log.dump();
        engine.startCapture();
        EXPECT_TRUE(waitUntil([&] { return seen.audio >= 20; }, 20000)) << log.dump();
        engine.stop();
    }
    avio_closep(&io);
    EXPECT_EQ(seen.badAudio, 0);
    // The setup has to happen once, on the first decoded audio, and not again for later frames.
    EXPECT_EQ(log.count("Audio resampler set up from the decoded audio: 48000Hz, 2 channels"), 1) << log.dump();
    EXPECT_FALSE(log.contains("swr_init failed"));
}

TEST(MediaCaptureImpl, SmallerStreamThanRequestedFailsTheOpen)
{
    const int port = freeUdpPortPair();
    EngineLog log;
    // Two thirds of 1920x1080 is 1280x720, and of 640x360 it is 426x240. Both sizes are even, as
    // 4:2:0 pictures need.
    const int width = kCaptureTestWidth * 2 / 3, height = kCaptureTestHeight * 2 / 3;
    RistSender sender(VN_FFMPEG_BIN, port, width, height);
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    EXPECT_FALSE(openAsync(engine, context(port)));
    const std::string requested = std::to_string(kCaptureTestWidth) + "x" + std::to_string(kCaptureTestHeight);
    const std::string actual = std::to_string(width) + "x" + std::to_string(height);
    // Both sizes appear in the log, so the open got as far as reading the stream before it failed.
    EXPECT_TRUE(log.contains("[RIST-RESOLUTION] Requested: " + requested + " | Actual: " + actual)) << log.dump();
    EXPECT_TRUE(log.contains("[RIST-RESOLUTION] WARNING: resolution mismatch! Requested " + requested +
                             " but stream is " + actual + ", sws_scale will stretch/crop the output"));
}

TEST(MediaCaptureImpl, SilentSenderRetriesOnceThenCallsTheErrorCallback)
{
    const int port = freeUdpPortPair();
    EngineLog log;
    Seen seen;
    MediaCaptureImpl::Hooks hooks;
    // 400000 us is 0.4 s, so the two timeouts in a row that call the error callback take about 0.8
    // s of silence.
    hooks.readTimeoutUs = 400000;
    // Held by pointer so that reset() can end the sender in mid-test: its destructor kills ffmpeg.
    auto sender = std::make_unique<RistSender>(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log), hooks);
    wire(engine, seen);
    ASSERT_TRUE(openAsync(engine, context(port))) << log.dump();
    engine.startCapture();
    ASSERT_TRUE(waitUntil([&] { return seen.video >= 10; }, 20000));
    sender.reset();
    ASSERT_TRUE(
        waitUntil([&] { return log.contains("[RIST-WATCHDOG] 2 consecutive timeouts, triggering restart"); }, 20000))
        << log.dump();
    EXPECT_TRUE(log.contains("av_read_frame timeout, retrying... (1/2)"));
    EXPECT_EQ(log.codeOf("[RIST-WATCHDOG]"), AVERROR_EXIT);
    EXPECT_GE(seen.errors.load(), 1);
    // The watchdog may fire again while the sender is away, so the number of calls is not fixed.
    // It must not exceed the number of logged lines.
    EXPECT_LE(seen.errors.load(), log.count("[RIST-WATCHDOG]"));
    // The sender comes back: the same engine delivers again.
    const int before = seen.video;
    sender = std::make_unique<RistSender>(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    EXPECT_TRUE(waitUntil([&] { return seen.video >= before + 30; }, 20000)) << log.dump();
    engine.stop();
}

TEST(MediaCaptureImpl, StopEndsABlockedRead)
{
    const int port = freeUdpPortPair();
    EngineLog log;
    Seen seen;
    // A guard far beyond the test's time limit: only stop itself can end the read.
    MediaCaptureImpl::Hooks hooks;
    // One hour in microseconds is 3.6e9, more than a 32-bit int holds, hence the cast before the
    // product.
    hooks.readTimeoutUs = int64_t(3600) * 1000000;
    auto sender = std::make_unique<RistSender>(VN_FFMPEG_BIN, port, kCaptureTestWidth, kCaptureTestHeight);
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log), hooks);
    wire(engine, seen);
    ASSERT_TRUE(openAsync(engine, context(port))) << log.dump();
    engine.startCapture();
    ASSERT_TRUE(waitUntil([&] { return seen.video >= 5; }, 20000));
    sender.reset();
    // Frames stop once the receive buffer has drained and the read blocks.
    int last = seen.video;
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each new picture restarts the clock, so the wait ends only after a full second
            // without one.
            if (seen.video != last) {
                last = seen.video;
                quiet.restart();
            }
            return quiet.elapsed() > 1000;
        },
        20000));
    engine.stop();
    // Without a timeout line the read cannot have ended by its own guard, so it was the stop that
    // ended it.
    EXPECT_FALSE(log.contains("av_read_frame timeout"));
    EXPECT_TRUE(log.contains("[Thread] MediaCaptureImpl captureLoop stopped"));
}

TEST(MediaCaptureImpl, StartWithoutOpenMakesNoThreadAndStopOnlyLogs)
{
    EngineLog log;
    MediaCaptureImpl engine(kIndex, nullptr, std::ref(log));
    engine.startCapture();
    EXPECT_TRUE(log.contains("Not initialized, cannot start capture"));
    // With nothing open, the delay is refused whatever its value.
    EXPECT_FALSE(engine.setAudioDelay(100));
    EXPECT_FALSE(engine.setAudioDelay(-1));
    engine.stop();
    EXPECT_FALSE(log.contains("captureLoop started"));
    EXPECT_TRUE(log.contains("MediaCaptureImpl stopped"));
}

TEST(MediaCaptureImpl, CameraClockInLocalMsGivesTheInverseMode)
{
    const int port = freeUdpPortPair();
    EngineLog log;
    std::mutex mutex;
    std::vector<int64_t> residuals;
    std::atomic<int> stamped{0};
    // Each frame is stamped with the local clock whatever its index, so its timestamp already says
    // when it was captured.
    VnSimRistPtsSender sender({"rist://127.0.0.1:" + std::to_string(port), 320, 240, 30},
                              [](int64_t) { return VnSimRistPtsSender::localClockPts(); });
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    engine.registerVideoCallback([&](AVFrame* f) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Both times come from this machine's clock, so the difference is the delay from
            // capture to delivery.
            residuals.push_back(VnNetPtsMapper::systemNowMs() - f->pts);
        }
        ++stamped;
        FramePoolManager::instance()->returnFrame(kIndex, f);
    });
    ASSERT_TRUE(openAsync(engine, context(port, 320, 240))) << log.dump() << sender.error();
    EXPECT_FALSE(engine.hasAudioStream());
    engine.startCapture();
    ASSERT_TRUE(waitUntil([&] { return stamped >= 20; }, 20000)) << log.dump();
    engine.stop();
    EXPECT_EQ(engine.timestampMode(), VnNetPtsMapper::Inverse);
    EXPECT_TRUE(log.contains("[PTS-INVERSE] session mode=inverse | first video residual=")) << log.dump();
    // This line belongs to the other way of mapping timestamps, which must not run in the same
    // session.
    EXPECT_FALSE(log.contains("[NET-PTS-SYNC]"));
    std::lock_guard<std::mutex> lock(mutex);
    for (const int64_t r : residuals) {
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3000);  // capture to delivery on loopback, buffer included
    }
}

TEST(MediaCaptureImpl, VideoFrameMoreThan500MsBehindTheNewestIsDropped)
{
    const int port = freeUdpPortPair();
    EngineLog log;
    std::mutex mutex;
    std::vector<int64_t> delivered;
    // Once frames flow, frame `late` claims a capture 600 ms older than its predecessors,
    // frame `late` + 10 one 400 ms older.
    std::atomic<int64_t> late{INT64_MAX};
    VnSimRistPtsSender sender({"rist://127.0.0.1:" + std::to_string(port), 320, 240, 30}, [&late](int64_t i) {
        const int64_t now = VnSimRistPtsSender::localClockPts();
        return i == late ? now - 600 : i == late + 10 ? now - 400 : now;
    });
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    engine.registerVideoCallback([&](AVFrame* f) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            delivered.push_back(f->pts);
        }
        FramePoolManager::instance()->returnFrame(kIndex, f);
    });
    ASSERT_TRUE(openAsync(engine, context(port, 320, 240))) << log.dump() << sender.error();
    engine.startCapture();
    // Some pictures have to be through first, so that there is a newest timestamp to be late
    // against.
    ASSERT_TRUE(waitUntil([&] { return engine.videoFrames() >= 10; }, 20000)) << log.dump();
    // Five frames ahead of the sender, so the chosen index has not been sent yet when it is
    // stored.
    const int64_t from = sender.framesSent() + 5;
    late = from;
    ASSERT_TRUE(waitUntil([&] { return engine.videoFrames() >= 10 + 30; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return sender.framesSent() > from + 30; }, 20000));
    const uint64_t sent = uint64_t(sender.framesSent());
    ASSERT_TRUE(waitUntil([&] { return engine.videoFrames() + 40 >= sent; }, 20000));
    engine.stop();
    EXPECT_EQ(log.count("[FIX_OOO_DROP] drop out-of-order video frame"), 1) << log.dump();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(delivered.empty());
    int64_t newest = delivered.front();
    int lateKept = 0;
    for (const int64_t ts : delivered) {
        // At 30 fps the frame before is 33 ms older. The one set back 600 ms is thus about 567 ms
        // behind the newest and is dropped, while the one set back 400 ms is about 367 behind and
        // passes.
        EXPECT_LE(newest - ts, 500);
        // The bound of 300 ms picks out the frame set back by 400 ms, which must be the only one
        // that far behind.
        lateKept += newest - ts > 300;
        newest = std::max(newest, ts);
    }
    EXPECT_EQ(lateKept, 1);
}

TEST(MediaCaptureImpl, LossThroughTheRelayShowsInStatisticsAndCorruptLines)
{
    const int port = freeUdpPortPair();
    // Every 25th datagram to the engine is lost and no retransmission request gets back.
    VnSimUdpRelay relay(uint16_t(port), [](VnSimUdpRelay::Direction d, uint64_t i) {
        VnSimUdpRelay::Action a;
        // The first 200 datagrams pass so that the open can succeed. After that 225, 250, 275 and
        // so on are lost, which is 4 percent.
        a.drop = d == VnSimUdpRelay::Direction::ToSender || (i > 200 && i % 25 == 0);
        return a;
    });
    ASSERT_TRUE(relay.ok());
    std::mutex statsMutex;
    uint64_t lost = 0;
    double quality = 100.0;
    VnFFmpegHelper::registerRistStatsCb([&](const VnFFmpegHelper::RistNetStats& s) {
        std::lock_guard<std::mutex> lock(statsMutex);
        // Keeps the worst values of all reports, so a later report without loss does not hide an
        // earlier one.
        lost = std::max<uint64_t>(lost, s.lostPackets);
        quality = std::min(quality, s.quality);
    });
    EngineLog log;
    Seen seen;
    // The sender aims at the relay's own port, and the relay passes the datagrams on to the port
    // the engine listens on.
    RistSender sender(VN_FFMPEG_BIN, relay.listenPort(), kCaptureTestWidth, kCaptureTestHeight);
    MediaCaptureImpl engine(kIndex, "cam", std::ref(log));
    wire(engine, seen);
    ASSERT_TRUE(openAsync(engine, context(port))) << log.dump();
    engine.startCapture();
    ASSERT_TRUE(waitUntil([&] { return log.contains("[RIST-CORRUPT]"); }, 20000)) << log.dump();
    const int atFirstCorrupt = seen.video;
    // Damage must not stop the stream: another second of pictures has to follow the first corrupt
    // one.
    EXPECT_TRUE(waitUntil([&] { return seen.video >= atFirstCorrupt + 30; }, 20000));
    EXPECT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(statsMutex);
            return lost > 0 && quality < 100.0;
        },
        20000));
    engine.stop();
    VnFFmpegHelper::registerRistStatsCb(nullptr);
    EXPECT_GT(relay.dropped(VnSimUdpRelay::Direction::ToReceiver), 0u);
    // Loss can show up as a damaged picture or already as a damaged packet, so either count is
    // enough.
    EXPECT_GT(engine.corruptVideoFrames() + uint64_t(log.count("[RIST-CORRUPT] pkt")), 0u);
}
