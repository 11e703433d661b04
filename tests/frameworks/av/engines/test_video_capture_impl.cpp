// The USB camera engine through the simulated capture inputs: generated frames, a
// scripted source for timing and faults, checked against FFmpeg's own tools.

#include "EngineTestUtil.h"
#include "FramePool.h"
#include "VideoCaptureImpl.h"
#include "VnCaptureInput.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/time.h>
}

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

using vn::os::capture::SimCaptureInputBackend;
using vn::os::capture::SimScriptedSource;
using vn::test::waitUntil;

namespace {

// Frames handed over by the video callback, in arrival order. The callback appends while the test
// is still polling, so both readers take the lock. The fixture guards its occupancy reports with
// this same mutex.
struct Received {
    std::mutex mutex;
    std::vector<AVFrame*> frames;
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(frames.size());
    }
    // Copies the pointers only, not the pictures. The frames stay with the fixture until TearDown
    // gives them back to the pool.
    std::vector<AVFrame*> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
};

class VideoCaptureImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_FATAL);
        backend_ = std::make_shared<SimCaptureInputBackend>();
        // Keeps the backend that was installed before, so TearDown can put it back for tests that
        // run later in the same process.
        previous_ = vn::os::capture::setCaptureInputBackend(backend_);
        backend_->addCamera("0x1100000abcd1234");
    }
    void TearDown() override
    {
        // The engine is stopped first because the loop below walks the frames without the lock.
        if (engine_)
            engine_->stop();
        for (AVFrame* f : received_.frames)
            FramePoolManager::instance()->returnFrame(kCam, f);
        // The callbacks capture this and touch members declared after engine_, which would be
        // destroyed before it. Resetting here ends the engine while they still exist, and before
        // the simulated backend is swapped out.
        engine_.reset();
        vn::os::capture::setCaptureInputBackend(previous_);
    }

    VideoCaptureImpl& make(uint32_t cam = kCam)
    {
        // std::ref makes the engine write to the fixture's own log and not to a copy. The log is
        // not cleared here, so lines of several engines made in one test add up. An earlier engine
        // is destroyed by this assignment.
        engine_ = std::make_unique<VideoCaptureImpl>(cam, "cam", std::ref(log_));
        // Callbacks are registered before any test opens the camera, so no early frame or report
        // is missed.
        engine_->registerVideoCallback([this](AVFrame* f) {
            std::lock_guard<std::mutex> lock(received_.mutex);
            received_.frames.push_back(f);
        });
        engine_->registerOccupancyCallback([this](bool occupied) {
            std::lock_guard<std::mutex> lock(received_.mutex);
            occupancy_.push_back(occupied);
        });
        engine_->registerCaptureStoppedCallback([this] { ++stopped_; });
        return *engine_;
    }

    // Registers a scripted camera under id, the same string the test then passes to open(). The
    // returned source is shared with the backend, so the test can push frames and faults while the
    // engine reads.
    std::shared_ptr<SimScriptedSource> scripted(const std::string& id, int w = 32, int h = 16)
    {
        auto source = std::make_shared<SimScriptedSource>(w, h);
        backend_->addScriptedCamera(id, source);
        return source;
    }

    std::vector<bool> occupancy()
    {
        std::lock_guard<std::mutex> lock(received_.mutex);
        return occupancy_;
    }

    // This number appears in the expected log lines as camIndex=7, and TearDown returns the frames
    // under it.
    static constexpr uint32_t kCam = 7;
    std::shared_ptr<SimCaptureInputBackend> backend_;
    std::shared_ptr<vn::os::capture::CaptureInputBackend> previous_;
    EngineLog log_;
    std::unique_ptr<VideoCaptureImpl> engine_;
    Received received_;
    std::vector<bool> occupancy_;
    // Atomic because the callback increments it without taking received_.mutex.
    std::atomic<int> stopped_{0};
};

TEST_F(VideoCaptureImplTest, GeneratedFramesMatchFfmpegConversion)
{
    VideoCaptureImpl& e = make();
    ASSERT_TRUE(e.open("0x1100000abcd1234", {64, 48}, 30)) << log_.dump();
    EXPECT_EQ(e.targetFps(), 30);
    e.startCapture();
    ASSERT_TRUE(waitUntil([&] { return received_.count() >= 3; })) << log_.dump();
    // av_gettime() counts microseconds of wall-clock time, so dividing by 1000 gives the
    // milliseconds that the frame's 1/1000 time base uses. The first frame must lie within 3
    // seconds of now.
    const int64_t nowMs = av_gettime() / 1000;
    AVFrame* f = received_.snapshot().front();
    EXPECT_EQ(f->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(f->width, 64);
    EXPECT_EQ(f->height, 48);
    EXPECT_EQ(f->time_base.num, 1);
    EXPECT_EQ(f->time_base.den, 1000);
    EXPECT_LE(std::abs(nowMs - f->pts), 3000);

    const QByteArray raw =
        runTool(VN_FFMPEG_BIN, {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30,format=nv12",
                                "-frames:v", "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    // One 4:2:0 picture of 64x48 has 3072 luma bytes and two chroma planes of 32x24, 768 bytes
    // each: 4608 in all.
    ASSERT_EQ(raw.size(), 64 * 48 * 3 / 2);
    int mismatches = 0;
    // FFmpeg's raw output is packed, with 64 bytes to a row, while the frame's rows may be padded.
    // Each side therefore needs its own stride.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            mismatches += uint8_t(raw[y * 64 + x]) != f->data[0][y * f->linesize[0] + x];
    // The chroma planes follow the luma in the raw bytes: plane 1 starts at 3072 and plane 2 at
    // 3072 + 768 = 3840.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                mismatches +=
                    uint8_t(raw[64 * 48 + (p - 1) * 32 * 24 + y * 32 + x]) != f->data[p][y * f->linesize[p] + x];
    EXPECT_EQ(mismatches, 0);
    e.stop();
    EXPECT_EQ(stopped_.load(), 1);
}

TEST_F(VideoCaptureImplTest, OpenFailuresAndRateChoice)
{
    VideoCaptureImpl& e = make();
    EXPECT_FALSE(e.open(nullptr, {64, 48}, 30));
    // A null device name is turned down without a single log line, unlike the unknown device
    // below.
    EXPECT_EQ(log_.dump(), "");
    EXPECT_FALSE(e.open("0xdead", {64, 48}, 30));
    EXPECT_TRUE(log_.contains("not found capture device"));
    EXPECT_TRUE(log_.contains("[OCCUPY][TRACE] open failed at openVideoDevice, camIndex=7"));
    EXPECT_FALSE(e.isCameraInUse());

    // A second open on the same engine releases what the first one left.
    e.expectedFps_ = 25;
    ASSERT_TRUE(e.open("0x1100000abcd1234", {64, 48}, 60));
    // The stream reports a rate of 0 and the caller asks for 60, yet the expected rate of 25 is
    // the one chosen.
    EXPECT_EQ(e.targetFps(), 25);
    EXPECT_TRUE(log_.contains("[JitterBuffer] targetFps=25 (avg_frame_rate=0.000000, openFps=60, expectedFps=25)"))
        << log_.dump();
    e.stop();
    // The capture was never started here, so stop() has to cope with an open camera that has no
    // thread.
    EXPECT_TRUE(log_.contains("stop enter: camIndex=7 working=0 hasThread=0"));
}

TEST_F(VideoCaptureImplTest, JitterBufferFillsThenDeepensToFive)
{
    auto src = scripted("jit");
    VideoCaptureImpl& e = make();
    // Both settings are made before open(), which is where the target rate is worked out.
    e.enableJitterBuffer_ = true;
    e.expectedFps_ = 50;
    ASSERT_TRUE(e.open("jit", {32, 16}, 50)) << log_.dump();
    e.startCapture();
    src->pushFrames(2);
    // The enqueued count is a running total: 2 here, and 2 + 1 + 3 = 6 in the second round,
    // although three frames have been delivered by then.
    ASSERT_TRUE(waitUntil([&] { return e.enqueuedFrameCount() == 2; }));
    // A negative check: it passes only if nothing arrives during the full 200 ms.
    EXPECT_FALSE(waitUntil([&] { return received_.count() > 0; }, 200));
    src->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return received_.count() == 3; })) << log_.dump();
    EXPECT_TRUE(log_.contains("[JitterBuffer] camIndex=7 filling done, depth=3 bufSize=3"));
    // The buffer must be seen to run empty before more is pushed. Frames arriving earlier could
    // keep it from draining, and then the depth would not grow to 4.
    ASSERT_TRUE(waitUntil([&] { return log_.contains("buffer empty, depth -> 4"); }));
    src->pushFrames(3);
    ASSERT_TRUE(waitUntil([&] { return e.enqueuedFrameCount() == 6; }));
    EXPECT_FALSE(waitUntil([&] { return received_.count() > 3; }, 200));
    // The fourth frame completes the new depth, bringing the total delivered to 3 + 4 = 7. The
    // five pushed after the next underrun make 12.
    src->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return log_.contains("filling done, depth=4"); }));
    ASSERT_TRUE(waitUntil([&] { return log_.contains("buffer empty, depth -> 5"); }));
    src->pushFrames(5);
    ASSERT_TRUE(waitUntil([&] { return received_.count() == 12; }));
    EXPECT_TRUE(log_.contains("filling done, depth=5"));
    // Later underruns leave the depth at 5: single frames pass without refilling.
    EXPECT_FALSE(waitUntil([&] { return log_.contains("depth -> 6"); }, 200));
    src->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return received_.count() == 13; }));
    // Three fillings, at depths 3, 4 and 5. The thirteenth frame got through without a fourth.
    EXPECT_EQ(log_.count("filling done"), 3);
    EXPECT_FALSE(log_.contains("depth -> 6"));
    const std::vector<AVFrame*> got = received_.snapshot();
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_GE(got[i]->pts, got[i - 1]->pts);
}

TEST_F(VideoCaptureImplTest, ScriptedFaults)
{
    struct Case {
        const char* name;
        int error;  // pushed before any frame (0: none)
        int badPackets;
        bool occupied;  // the engine tags the camera as held
        // A part of the log line that this fault must produce. The log is kept across the cases,
        // so each text has to be particular to its case.
        const char* line;
    } cases[] = {
        {"eio", AVERROR(EIO), 0, true, "I/O error. Camera might be unplugged"},
        {"enodev", AVERROR(ENODEV), 0, false, "Device removed"},
        {"eof", AVERROR_EOF, 0, false, "End of file reached"},
        {"bad", 0, 30, false, "Too many consecutive decode errors (30), stopping capture to trigger reopen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = scripted(c.name);
        // Each case waits for a count of exactly 1, so the previous case's notification has to be
        // cleared first.
        stopped_ = 0;
        {
            std::lock_guard<std::mutex> lock(received_.mutex);
            occupancy_.clear();
        }
        VideoCaptureImpl& e = make();
        ASSERT_TRUE(e.open(c.name, {32, 16}, 30)) << log_.dump();
        e.startCapture();
        // The end of the stream is scripted with end(), other errors with pushError(). The "bad"
        // case has error 0 and takes neither branch.
        if (c.error == AVERROR_EOF)
            src->end();
        else if (c.error)
            src->pushError(c.error);
        if (c.badPackets)
            src->pushBadPackets(c.badPackets);
        // Nothing has called stop() yet: the fault alone must end the capture and send the
        // notification.
        ASSERT_TRUE(waitUntil([&] { return stopped_.load() == 1; })) << log_.dump();
        EXPECT_TRUE(log_.contains(c.line)) << log_.dump();
        EXPECT_EQ(e.isCameraInUse(), c.occupied);
        // A refused packet is still a packet: it clears the occupied state.
        const std::vector<bool> reports = c.occupied     ? std::vector<bool>{true}
                                          : c.badPackets ? std::vector<bool>{false}
                                                         : std::vector<bool>{};
        // The lists are compared whole, so a repeated or extra report fails as well. "eio" gives a
        // single true, "enodev" and "eof" give nothing.
        EXPECT_EQ(occupancy(), reports);
        if (c.badPackets) {
            // The 30 refused packets leave only 4 lines, so this failure is not logged for each
            // packet.
            EXPECT_EQ(log_.count("video avcodec_send_packet failed"), 4);
        }
        engine_->stop();
    }
}

TEST_F(VideoCaptureImplTest, FirstPacketClearsOccupancy)
{
    auto src = scripted("occ");
    VideoCaptureImpl& e = make();
    ASSERT_TRUE(e.open("occ", {32, 16}, 30));
    e.startCapture();
    src->pushFrames(1);
    ASSERT_TRUE(waitUntil([&] { return received_.count() == 1; }));
    // The callback gets a false even though the camera was not marked as occupied before, as
    // previouslyOccupied=0 in the log shows.
    EXPECT_EQ(occupancy(), std::vector<bool>{false});
    EXPECT_TRUE(log_.contains("[OCCUPY] first packet received, clear occupied state, camIndex=7 previouslyOccupied=0"));
    EXPECT_FALSE(e.isCameraInUse());
}

TEST_F(VideoCaptureImplTest, StopDuringStalledReadIsFast)
{
    auto src = scripted("stall");
    src->setBlocking(true);
    src->pushFrames(1);  // the open peeks at the stream's first bytes
    VideoCaptureImpl& e = make();
    ASSERT_TRUE(e.open("stall", {32, 16}, 30));
    e.startCapture();
    // Waiting for the frame alone is not enough. Only once the reader is waiting for more data
    // does stop() really meet a stalled read.
    ASSERT_TRUE(waitUntil([&] { return received_.count() == 1 && src->readWaiting(); }));
    const auto t0 = std::chrono::steady_clock::now();
    e.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(log_.contains("AVERROR_EXIT by stopRequested (fast stop), camIndex=7"));
    EXPECT_FALSE(e.isCameraInUse());
    EXPECT_EQ(stopped_.load(), 1);
}

// Asks for a PNG still into `folder` and starts the capture: the path and success the
// callback reported, an empty path when none came.
std::pair<std::string, bool> screenshotOf(VideoCaptureImpl& e, const std::string& folder, const std::string& name)
{
    // Shared with the callback, which the engine keeps after this returns.
    struct Result {
        std::mutex m;
        std::string shot;
        bool ok = false;
    };
    const auto r = std::make_shared<Result>();
    e.registerScreenshotCallback([r](const std::string& path, bool success) {
        std::lock_guard<std::mutex> lock(r->m);
        r->shot = path;
        r->ok = success;
    });
    // Requested before the capture starts, so the request is already pending when the first frame
    // comes.
    e.requestScreenshot(folder, name, "png");
    e.startCapture();
    // The wait looks at the path and not at the success flag, so a failure reported with an empty
    // path lasts until the timeout. The wait's own result is not needed, since the callers check
    // the path.
    waitUntil([&] {
        std::lock_guard<std::mutex> lock(r->m);
        return !r->shot.empty();
    });
    std::lock_guard<std::mutex> lock(r->m);
    return {r->shot, r->ok};
}

TEST_F(VideoCaptureImplTest, ScreenshotDecodesToFrameSize)
{
    QTemporaryDir dir;
    VideoCaptureImpl& e = make();
    ASSERT_TRUE(e.open("0x1100000abcd1234", {96, 64}, 30));
    const auto [shot, ok] = screenshotOf(e, dir.path().toStdString(), "shot");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(shot, dir.path().toStdString() + "/shot.png");
    // ffprobe reads the file independently of the engine. Its csv output is "png,96,64" and a
    // newline, which trimmed() removes.
    const QByteArray probe =
        runTool(VN_FFPROBE_BIN, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=codec_name,width,height", "-of", "csv=p=0", QString::fromStdString(shot)});
    EXPECT_EQ(probe.trimmed(), QByteArray("png,96,64"));
}

// Without a folder the still goes to the user's pictures folder, never to a shared one.
TEST_F(VideoCaptureImplTest, ScreenshotWithoutFolderGoesToPictures)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The default pictures folder is looked up through these variables. The configuration folder
    // is moved too, because a user-dirs.dirs file in the real one could point Pictures elsewhere.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    VideoCaptureImpl& e = make();
    ASSERT_TRUE(e.open("0x1100000abcd1234", {96, 64}, 30));
    const auto [shot, ok] = screenshotOf(e, "", "");
    ASSERT_FALSE(shot.empty());
    qputenv("HOME", oldHome);
    // qgetenv() gives an empty array for an unset variable, so that case is restored by removing
    // the variable, not by setting it to an empty text.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(ok);
    const QFileInfo info(QString::fromStdString(shot));
    EXPECT_EQ(info.absolutePath(), home.path() + "/Pictures");
    EXPECT_TRUE(info.fileName().startsWith("VANTREL-Screenshot-")) << shot;
    EXPECT_TRUE(info.isFile());
}

}  // namespace
