#include "FramePool.h"
#include "OutputTestUtil.h"
#include "VnEncoder.h"
#include "VnMuxer.h"
#include "VnSyncer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

using namespace outtest;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<std::tuple<std::string, int, PusherErrInfo_T>> events;
    std::vector<std::pair<std::string, uint64_t>> times;

    void attach(VnSyncer& s)
    {
        s.setEventCallback([this](std::string url, PusherEvent_E e, const PusherErrInfo_T& err) {
            std::lock_guard lock(mutex);
            events.emplace_back(url, e, err);
        });
        s.setTimeCallback([this](std::string url, uint64_t ms) {
            std::lock_guard lock(mutex);
            times.emplace_back(url, ms);
        });
    }
    std::vector<int> eventIds()
    {
        std::lock_guard lock(mutex);
        std::vector<int> out;
        for (auto& e : events)
            out.push_back(std::get<1>(e));
        return out;
    }
    int count(int id, const std::string& url = {})
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (auto& e : events)
            n += (std::get<1>(e) == id && (url.empty() || std::get<0>(e) == url)) ? 1 : 0;
        return n;
    }
};

AVFrame* msFrame(int w, int h, int64_t ptsMs, int index = 0)
{
    AVFrame* f = makeVideoFrame(w, h, index, ptsMs);
    f->time_base = AVRational{1, 1000};
    return f;
}

// Pushes one frame and waits until the send thread has taken it.
void pushPaced(VnSyncer& s, int w, int h, int64_t ptsMs, int index = 0)
{
    s.pushVideoFrame(1, msFrame(w, h, ptsMs, index));
    vnWait([&] { return s.counters().queuedVideoFrames == 0; });
}

VnEncoderParamContext fileParams(int w, int h, int fps = 30)
{
    auto p = params(w, h, fps);
    return p;
}

// Starts a recorder-like syncer on `url` and gets past its start drop with a frame at
// t0, so that the next frame, at t0 + 1000, is the timeline's 0.
bool startPast(VnSyncer& s, const std::string& url, const VnEncoderParamContext& p, int inW, int inH, int64_t t0,
               const LogSink& log)
{
    PusherErrInfo_T err;
    if (!s.addSender(url, &p, err, 0))
        return false;
    // Frames queued before the send thread runs are dropped by it.
    if (!log.waitFor("========Thread [videoSendThread] startded!"))
        return false;
    pushPaced(s, inW, inH, t0);
    return true;
}

uintmax_t sizeOf(const std::string& path)
{
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

std::vector<double> probeVideoTimes(const std::string& path)
{
    std::vector<double> out;
    for (const auto& line : splitLines(run(std::string(VN_FFPROBE_BIN) +
                                           " -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
                                           path + "' 2>/dev/null")))
        out.push_back(std::atof(line.c_str()));
    return out;
}

// Picture k of a run: luma of two flat halves (split on a macroblock edge), flat chroma,
// each value at least 20 away from the other pictures' so that any mix-up shows through
// the encoder's loss. Picture 3, the one scaled, is flat all over: scaling blurs an edge.
uint8_t lumaOf(int k, bool right)
{
    return static_cast<uint8_t>(k == 3 ? 128 : right ? 230 - 20 * k : 30 + 20 * k);
}
uint8_t chromaOf(int k, int plane)
{
    return static_cast<uint8_t>(plane == 1 ? 90 + 20 * k : 170 - 20 * k);
}

void fillPicture(AVFrame* f, int k)
{
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x)
            f->data[0][y * f->linesize[0] + x] = lumaOf(k, x >= f->width / 2);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            std::memset(f->data[p] + y * f->linesize[p], chromaOf(k, p), static_cast<size_t>((f->width + 1) / 2));
}

// Largest distance of an I420 picture of w x h from picture k.
int distanceFrom(const uint8_t* const planes[3], const int strides[3], int w, int h, int k)
{
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::abs(planes[0][y * strides[0] + x] - lumaOf(k, x >= w / 2)));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                worst = std::max(worst, std::abs(planes[p][y * strides[p] + x] - chromaOf(k, p)));
    return worst;
}

// Every picture of the file, decoded by the ffmpeg program to raw I420 at w x h.
std::vector<std::string> decodedPictures(const std::string& path, int w, int h)
{
    const std::string raw = run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -i '" + path +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
    const size_t size = static_cast<size_t>(w) * h * 3 / 2;
    std::vector<std::string> out;
    for (size_t at = 0; at + size <= raw.size(); at += size)
        out.push_back(raw.substr(at, size));
    return out;
}

}  // namespace

TEST(VnSyncerSetup, ConstructorFlagsAndSetters)
{
    LogSink log;
    const std::pair<bool, const char*> flags[] = {{true, "audioCompFlags=0x7"}, {false, "audioCompFlags=0x0"}};
    for (const auto& [comp, text] : flags) {
        VnSyncer s(false, comp, "[t]");
        auto p = fileParams(320, 240);
        ASSERT_TRUE(s.init(&p));
        EXPECT_EQ(log.count(text), 1);
    }
    VnSyncer s(true, 6, "[t]");
    log.clear();
    s.setAudioDropPpm(-5);
    EXPECT_EQ(log.count("[VN-ADROP]"), 0);
    s.setAudioDropPpm(20);
    EXPECT_EQ(log.count("[t][VN-ADROP] audio drop ppm 0.000000 -> 20.000000"), 1);
    s.setAudioLeadMs(0);
    s.setAudioLeadMs(-3);
    EXPECT_EQ(log.count("[VN-ALEAD]"), 0);
    s.setAudioLeadMs(40);
    EXPECT_EQ(log.count("[VN-ALEAD] audio lead ms 0 -> 40"), 1);
    s.setRecAnchorVideo(true);
    s.setRecAnchorVideo(true);
    EXPECT_EQ(log.count("[VN-REC-ANCHOR] request video-anchor 0 -> 1"), 1);
    auto mono = fileParams(320, 240);
    mono.audioChannels = 1;
    ASSERT_TRUE(s.init(&mono));
    EXPECT_EQ(s.outChannelsForTest(), 1);
}

TEST(VnSyncerSetup, DropRateAccumulator)
{
    VnSyncer s(true, 6, "");
    auto p = fileParams(320, 240);
    ASSERT_TRUE(s.init(&p));
    ASSERT_TRUE(s.fillAudioFifoForTest(4096));
    s.setAudioDropPpm(100);
    std::vector<int> trueAt;
    for (int i = 1; i <= 20; ++i)
        if (s.audioDropExtraForNextFrame())
            trueAt.push_back(i);
    EXPECT_EQ(trueAt, (std::vector<int>{10, 20}));
    // Exactly one frame held: the debt grows, the answer stays false.
    VnSyncer t(true, 6, "");
    ASSERT_TRUE(t.init(&p));
    ASSERT_TRUE(t.fillAudioFifoForTest(1024));
    t.setAudioDropPpm(5000);
    EXPECT_FALSE(t.audioDropExtraForNextFrame());
    EXPECT_FALSE(t.audioDropExtraForNextFrame());
    // A rate above one sample per frame: every call true, the debt bounded.
    ASSERT_TRUE(t.fillAudioFifoForTest(4096));
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(t.audioDropExtraForNextFrame());
    EXPECT_LE(t.audioDropAccForTest(), 2.0);
}

TEST(VnSyncerOutputs, AddSenderTable)
{
    TempDir dir;
    LogSink log;
    Recorder rec;
    {
        // 1280x720 target, URL twice, fps 0 refused.
        VnSyncer s(true, 6, "[r]");
        auto p = fileParams(1280, 720);
        PusherErrInfo_T err{PUSHER_ERR_VIDEO_SEND, 9};
        ASSERT_TRUE(s.addSender(dir.file("a.mp4"), &p, err, 0));
        EXPECT_EQ(err.type, PUSHER_ERR_NONE);
        EXPECT_EQ(log.count("[r]Target resolution set to: 1280x720"), 1);
        const int muxers = log.count("VnMuxer()");
        EXPECT_TRUE(s.addSender(dir.file("a.mp4"), &p, err, 0));
        EXPECT_EQ(err.type, PUSHER_ERR_NONE);
        EXPECT_EQ(log.count("VnMuxer()"), muxers);
        EXPECT_EQ(s.getCurrentUrl(), dir.file("a.mp4"));
        s.removeSender(dir.file("a.mp4"));
        EXPECT_FALSE(s.counters().started);
    }
    {
        VnSyncer s(true, 6, "[w0]");
        auto p = fileParams(0, 720);
        PusherErrInfo_T err;
        ASSERT_TRUE(s.addSender(dir.file("b.mp4"), &p, err, 0) || true);
        EXPECT_EQ(log.count("[w0]Target resolution"), 0);
        EXPECT_EQ(s.counters().dstWidth, 0);
        s.removeSender(dir.file("b.mp4"));
    }
    {
        VnSyncer s(true, 6, "[f0]");
        auto p = fileParams(320, 240, 0);
        PusherErrInfo_T err;
        EXPECT_FALSE(s.addSender(dir.file("c.mp4"), &p, err, 0));
        EXPECT_EQ(err.type, PUSHER_ERR_REJECTED);
        EXPECT_EQ(err.code, -1);
    }
    {
        VnSyncer s(false, 6, "[rtmp]");
        auto p = fileParams(320, 240);
        const std::string url = "rtmp://127.0.0.1:" + std::to_string(freePort()) + "/live/secretkey";
        PusherErrInfo_T err;
        EXPECT_FALSE(s.addSender(url, &p, err, 0));
        EXPECT_EQ(err.type, PUSHER_ERR_OUTPUT_CREATE);
        EXPECT_LT(err.code, 0);
        EXPECT_EQ(s.counters().senders, 0u);
        EXPECT_TRUE(s.counters().started);
        s.removeSender(url);
        EXPECT_FALSE(s.counters().started);
        for (const auto& l : log.lines())
            EXPECT_EQ(l.find("secretkey"), std::string::npos) << l;
    }
}

TEST(VnSyncerOutputs, SegmentSetUpStoresNamesOnly)
{
    LogSink log;
    struct Case {
        std::string url;
        std::string basePath;
        std::string ext;
        std::string dirHead;
    };
    const Case cases[] = {
        {"/rec/VANTREL-REC-20261219-120000.mp4", "/rec/VANTREL-REC-20261219-120000", ".mp4", "/rec/VANTREL-REC-"},
        {"/rec/nodot", "/rec/nodot", "", "/rec/nodot"},
        {"123456789012345.mp4", "123456789012345", ".mp4", "123456789012345"},
        {"1234567890123456.mp4", "1234567890123456", ".mp4", "1234567890123456"},
        {"/data/recordings/x.mp4", "/data/recordings/x", ".mp4", "/data/recordings/x"},
        {"/rec/cam-20261219-1200001.mp4", "/rec/cam-20261219-1200001", ".mp4", "/rec/cam-20261219-1200001"},
    };
    for (const auto& c : cases) {
        VnSyncer s(true, 6, "");
        auto p = fileParams(320, 240);
        PusherErrInfo_T err;
        const int muxers = log.count("VnMuxer()");
        ASSERT_TRUE(s.addSender(c.url, &p, err, 900));
        const auto k = s.counters();
        EXPECT_EQ(k.segmentDurationMs, 900000);
        EXPECT_EQ(k.segBaseUrl, c.url);
        EXPECT_EQ(k.segBasePath, c.basePath);
        EXPECT_EQ(k.segExt, c.ext);
        EXPECT_EQ(k.segDirHead, c.dirHead);
        EXPECT_EQ(log.count("VnMuxer()"), muxers);
        s.removeSender(c.url);
    }
}

TEST(VnSyncerIntake, RefusalsStartDropAndEvents)
{
    TempDir dir;
    LogSink log;
    Recorder rec;
    VnSyncer s(true, 6, "[i]");
    rec.attach(s);
    // Wrong time base: refused, no event.
    AVFrame* bad = makeVideoFrame(320, 240, 0, 100);
    bad->time_base = AVRational{1, 90000};
    s.pushVideoFrame(1, bad);
    EXPECT_EQ(log.count("[i]pushVideoFrame frame is error"), 1);
    EXPECT_TRUE(rec.eventIds().empty());
    // Before the first output: event 1, frame discarded.
    s.pushVideoFrame(1, msFrame(320, 240, 4000));
    EXPECT_EQ(rec.eventIds(), (std::vector<int>{1}));
    auto p = fileParams(320, 240);
    PusherErrInfo_T err;
    ASSERT_TRUE(s.addSender(dir.file("i.mp4"), &p, err, 0));
    // Frames queued before the send thread runs are dropped by it.
    ASSERT_TRUE(log.waitFor("========Thread [videoSendThread] startded!"));
    for (int64_t pts = 5000; pts <= 6023; pts += 33)
        pushPaced(s, 320, 240, pts);
    EXPECT_EQ(rec.eventIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(log.count("[i]drop Video Manually pts: "), 31);
    EXPECT_EQ(log.count("drop Video Manually pts: 5990"), 1);
    EXPECT_EQ(log.count("[i]videoPtsFirst_=6023"), 1);
    ASSERT_TRUE(log.waitFor("[i][SEG-V#0] frame#1 encodedPts=0 (0ms)"));
    // A pts that does not advance is rejected.
    s.pushVideoFrame(1, msFrame(320, 240, 6023));
    EXPECT_EQ(log.count("[i]pushVideoFrame pts jump back, curPts:6023, prePts:6023"), 1);
    // A jump within one source opens a rebuild window; a camera switch alone does not.
    s.pushVideoFrame(2, msFrame(320, 240, 6823));
    EXPECT_EQ(log.count("Camera changed from=1 ,to=2"), 1);
    EXPECT_EQ(log.count("REBUILD_FP"), 0);
    s.pushVideoFrame(2, msFrame(320, 240, 7623));
    EXPECT_EQ(log.count("[i][LEDGER_SYNC] REBUILD_FP video pts jump=800ms"), 1);
    s.removeSender(dir.file("i.mp4"));
    s.stop();
    EXPECT_EQ(log.count("VnSyncer::stop 1"), 1);  // the second stop did nothing
}

TEST(VnSyncerIntake, TwelfthFrameDropsTheOldest)
{
    TempDir dir;
    LogSink log;
    VnSyncer s(false, 6, "");
    auto p = fileParams(1920, 1080);
    ASSERT_TRUE(startPast(s, dir.file("q.mp4"), p, 1920, 1080, 1000, log));
    std::vector<AVFrame*> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(msFrame(1920, 1080, 2000 + 33 * i, i));
    // The send thread encodes 1080p frames far slower than these pushes arrive.
    for (AVFrame* f : frames) {
        s.pushVideoFrame(1, f);
        EXPECT_LE(s.counters().queuedVideoFrames, VnSyncer::kVideoQueueBound);
    }
    const auto k = s.counters();
    EXPECT_GT(k.videoDropCnt, 0);
    EXPECT_EQ(log.count("========Video dropped frame!"), k.videoDropCnt);
    s.removeSender(dir.file("q.mp4"));
}

struct TickCase {
    bool compensate;
    std::vector<int64_t> ms;  // after the timeline's 0
    std::vector<int64_t> ticks;
    int64_t dupSkip;
    int64_t splice;
    int64_t comp;
    int64_t compSkip;
};

TEST(VnSyncerVideoSend, FramesOnTheOutputGrid)
{
    const TickCase cases[] = {
        {false, {0, 33, 66}, {0, 1, 2}, 0, 0, 0, 0},
        // Pictures 1 ms apart are the one at 33 ms shown again: they take no slot.
        {false, {0, 33, 34, 35, 36}, {0, 1}, 3, 0, 0, 0},
        // A picture displaced into the next slot (45 into 2) does not push the later ones on:
        // 67, whose slot it took, is dropped, and 100 and on keep their own slots in a live
        // stream too.
        {false, {0, 33, 45, 67, 100, 133, 167}, {0, 1, 2, 3, 4, 5}, 1, 0, 0, 0},
        // Tick 10 to 13: two repeats fill 11 and 12.
        {true,
         {0, 33, 67, 100, 133, 167, 200, 233, 267, 300, 333, 433},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         0,
         0,
         2,
         0},
        // Tick 10 to 14: left empty.
        {true,
         {0, 33, 67, 100, 133, 167, 200, 233, 267, 300, 333, 467},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14},
         0,
         0,
         0,
         3},
        // 40 takes tick 2 from the picture of its own time, 67, which is dropped: 100 and
        // on keep their own ticks.
        {true, {0, 33, 40, 67, 100, 133, 167, 200}, {0, 1, 2, 3, 4, 5, 6}, 1, 0, 0, 0},
        // The canvas repeated 33 (stamped 34 and 35) for two ticks libobs skipped and then
        // showed 67 late: the repeats are dropped and 67 keeps the tick of its own time.
        {true, {0, 33, 34, 35, 67, 100}, {0, 1, 2, 3}, 2, 0, 0, 0},
        // The stream pusher never fills.
        {false,
         {0, 33, 67, 100, 133, 167, 200, 233, 267, 300, 333, 433},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13},
         0,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        LogSink log;
        VnSyncer s(c.compensate, 6, "");
        auto p = fileParams(320, 240);
        const std::string path = dir.file("t.mp4");
        ASSERT_TRUE(startPast(s, path, p, 320, 240, 1000, log));
        for (size_t i = 0; i < c.ms.size(); ++i)
            pushPaced(s, 320, 240, 2000 + c.ms[i], static_cast<int>(i));
        vnWait([&] { return s.counters().sentVideoFrames >= static_cast<int64_t>(c.ticks.size()); });
        const auto k = s.counters();
        s.removeSender(path);
        EXPECT_EQ(k.videoDupPtsSkipCnt, c.dupSkip);
        EXPECT_EQ(k.videoMicroSpliceCnt, c.splice);
        EXPECT_EQ(k.videoCompensateCnt, c.comp);
        EXPECT_EQ(k.videoCompSkipTotal, c.compSkip);
        EXPECT_EQ(log.count("[COMP] encode overload: skip filling gap=3"), c.compSkip ? 1 : 0);
        const auto times = probeVideoTimes(path);
        ASSERT_EQ(times.size(), c.ticks.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(std::llround(times[i] * 30), c.ticks[i] + std::llround(times[0] * 30)) << i;
        EXPECT_TRUE(decodesCleanly(path));
    }
}

// A 30 fps camera whose frames fall on the half tick, stamped in whole ms (33 or 34 apart):
// two neighbours round to one tick now and then. The later goes to the next tick, and so does
// the one after it, still within half a tick and a stamp's rounding of its time: every picture
// is in the file, in order, none in place of another (a flash's first picture on the half
// tick used to be dropped and stood in for by the one before it).
TEST(VnSyncerVideoSend, ACameraOnTheHalfTickKeepsEveryPicture)
{
    constexpr int kW = 320, kH = 240;
    for (const bool compensate : {true, false}) {
        TempDir dir;
        LogSink log;
        VnSyncer s(compensate, 6, "");
        auto p = fileParams(kW, kH);
        const std::string path = dir.file("h.mp4");
        ASSERT_TRUE(startPast(s, path, p, kW, kH, 1000, log));
        const int64_t ms[] = {0, 17, 50, 83, 116, 150, 183, 216, 250, 283};
        for (size_t i = 0; i < std::size(ms); ++i) {
            AVFrame* f = av_frame_alloc();
            f->format = AV_PIX_FMT_YUV420P;
            f->width = kW;
            f->height = kH;
            ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
            fillPicture(f, static_cast<int>(i));
            f->pts = 2000 + ms[i];
            f->time_base = AVRational{1, 1000};
            s.pushVideoFrame(1, f);
            vnWait([&] { return s.counters().queuedVideoFrames == 0; });
        }
        vnWait([&] { return s.counters().sentVideoFrames >= static_cast<int64_t>(std::size(ms)); });
        s.removeSender(path);
        const auto times = probeVideoTimes(path);
        ASSERT_EQ(times.size(), std::size(ms)) << "compensate " << compensate;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(std::llround((times[i] - times[0]) * 30), static_cast<long long>(i)) << i;
        const auto pictures = decodedPictures(path, kW, kH);
        ASSERT_EQ(pictures.size(), std::size(ms));
        for (size_t i = 0; i < pictures.size(); ++i) {
            const auto* y = reinterpret_cast<const uint8_t*>(pictures[i].data());
            const uint8_t* planes[3] = {y, y + kW * kH, y + kW * kH * 5 / 4};
            const int strides[3] = {kW, kW / 2, kW / 2};
            EXPECT_LE(distanceFrom(planes, strides, kW, kH, static_cast<int>(i)), 4)
                << "tick " << i << ", compensate " << compensate;
        }
    }
}

TEST(VnSyncerVideoSend, ScalesSmallerInputAndCopiesFullSize)
{
    TempDir dir;
    LogSink log;
    Recorder rec;
    VnSyncer s(true, 6, "");
    rec.attach(s);
    auto p = fileParams(1920, 1080);
    const std::string path = dir.file("s.mp4");
    ASSERT_TRUE(startPast(s, path, p, 1280, 720, 1000, log));
    // 30 pictures a second, each on its own tick.
    for (int i = 0; i < 60; ++i)
        pushPaced(s, i < 30 ? 1280 : 1920, i < 30 ? 720 : 1080, 2000 + i * 1000 / 30, i % 30);
    s.removeSender(path);
    // Frames still queued when the last output goes are encoded into it.
    EXPECT_EQ(s.counters().sentVideoFrames, 60);
    EXPECT_EQ(log.count("Video scale context created: 1280x720 -> 1920x1080"), 1);
    EXPECT_EQ(log.count("Video scale context created"), 1);
    EXPECT_NE(probeStreams(path).find("width=1920|height=1080"), std::string::npos);
    EXPECT_EQ(probeVideoTimes(path).size(), 60u);
    EXPECT_TRUE(decodesCleanly(path));
    // Time reports every 15 ticks of sent video.
    std::vector<uint64_t> ms;
    {
        std::lock_guard lock(rec.mutex);
        for (auto& [url, v] : rec.times) {
            EXPECT_EQ(url, path);
            ms.push_back(v);
        }
    }
    EXPECT_EQ(ms, (std::vector<uint64_t>{500, 1000, 1500}));
    EXPECT_EQ(log.count("[SEG-V#0] frame#"), 5);
}

// Pooled pictures at the output size reach the encoder as they are, repeats of the last
// one included, while the pool hands that picture's image to no one; the next picture of
// another size is scaled into a buffer of the syncer's own, not into the input's.
TEST(VnSyncerVideoSend, PooledPicturesReachTheEncoderUntouched)
{
    constexpr int kW = 320;
    constexpr int kH = 240;
    auto pool = std::make_shared<FramePool>(kW, kH, AV_PIX_FMT_YUV420P, 3);
    TempDir dir;
    LogSink log;
    VnSyncer s(true, 6, "");
    auto p = fileParams(kW, kH);
    const std::string path = dir.file("p.mp4");
    ASSERT_TRUE(startPast(s, path, p, kW, kH, 1000, log));
    auto push = [&](AVFrame* f, int k, int64_t ms, int64_t sentAfter) {
        fillPicture(f, k);
        f->pts = 2000 + ms;
        f->time_base = AVRational{1, 1000};
        s.pushVideoFrame(1, av_frame_clone(f));
        return vnWait([&] { return s.counters().sentVideoFrames >= sentAfter; });
    };

    AVFrame* f0 = pool->getFrame(kW, kH);
    AVFrame* f1 = pool->getFrame(kW, kH);
    ASSERT_TRUE(f0 && f1);
    const uint8_t* image0 = f0->data[0];
    ASSERT_TRUE(push(f0, 0, 0, 1));
    av_frame_free(&f0);
    // The producer let go of picture 0; the syncer still has it to repeat.
    EXPECT_EQ(pool->inUseCount(), 2);
    AVFrame* f2 = pool->getFrame(kW, kH);
    ASSERT_TRUE(f2);
    EXPECT_NE(f2->data[0], image0);
    fillPicture(f2, 2);
    // Three ticks on: picture 0 is sent twice more before picture 1.
    ASSERT_TRUE(push(f1, 1, 100, 4));
    av_frame_free(&f1);
    ASSERT_TRUE(push(f2, 2, 133, 5));
    // Another size, scaled; picture 2's image, still held here, keeps its pixels.
    AVFrame* small = av_frame_alloc();
    small->format = AV_PIX_FMT_YUV420P;
    small->width = kW / 2;
    small->height = kH / 2;
    ASSERT_EQ(av_frame_get_buffer(small, 0), 0);
    ASSERT_TRUE(push(small, 3, 167, 6));
    av_frame_free(&small);
    EXPECT_EQ(distanceFrom(f2->data, f2->linesize, kW, kH, 2), 0);
    EXPECT_EQ(pool->inUseCount(), 1);
    av_frame_free(&f2);
    s.removeSender(path);
    EXPECT_EQ(pool->inUseCount(), 0);

    const auto pictures = decodedPictures(path, kW, kH);
    const int expected[] = {0, 0, 0, 1, 2, 3};
    ASSERT_EQ(pictures.size(), std::size(expected));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto* y = reinterpret_cast<const uint8_t*>(pictures[i].data());
        const uint8_t* planes[3] = {y, y + kW * kH, y + kW * kH * 5 / 4};
        const int strides[3] = {kW, kW / 2, kW / 2};
        EXPECT_LE(distanceFrom(planes, strides, kW, kH, expected[i]), 4) << "picture " << i;
    }
}

TEST(VnSyncerOutputs, FailedRtmpOutputIsRemovedAndTheLastOneIsFatal)
{
    TempDir dir;
    LogSink log;
    Recorder rec;
    const int port1 = freePort();
    auto rx1 = rtmpReceiver(port1, dir.file("one.flv"));
    ASSERT_TRUE(rx1);
    const int port2 = freePort();
    auto rx2 = rtmpReceiver(port2, dir.file("two.flv"));
    ASSERT_TRUE(rx2);
    const std::string url1 = "rtmp://127.0.0.1:" + std::to_string(port1) + "/live/secretkey";
    const std::string url2 = "rtmp://127.0.0.1:" + std::to_string(port2) + "/live/secretkey";
    VnSyncer s(false, 6, "[push]");
    rec.attach(s);
    auto p = fileParams(320, 240);
    PusherErrInfo_T err;
    ASSERT_TRUE(s.addSender(url1, &p, err, 0));
    ASSERT_TRUE(s.addSender(url2, &p, err, 0));
    int64_t t = 1000;
    int i = 0;
    pushPaced(s, 320, 240, t);
    const auto pushUntil = [&](const std::string& needle) {
        for (int n = 0; n < 3000 && log.count(needle) == 0; ++n, t += 33, ++i)
            pushPaced(s, 320, 240, 1000 + 1000 + 33 * int64_t(i), i);
        return log.count(needle) > 0;
    };
    ASSERT_TRUE(pushUntil("[SEG-V#0] frame#5"));
    rx1->kill(SIGKILL);
    ASSERT_TRUE(pushUntil("[SENDER] output write failed, removed url="));
    EXPECT_EQ(log.count("[push][SENDER] output write failed, removed url=rtmp://127.0.0.1:" + std::to_string(port1) +
                        "/live/****, remaining=1"),
              1);
    EXPECT_GE(rec.count(3, url1), 1);
    EXPECT_EQ(rec.count(3, url2), 0);
    EXPECT_FALSE(s.counters().fatal);
    EXPECT_EQ(s.counters().senders, 1u);
    const auto sizeBefore = sizeOf(dir.file("two.flv"));
    for (int n = 0; n < 3000 && sizeOf(dir.file("two.flv")) <= sizeBefore; ++n, ++i)
        pushPaced(s, 320, 240, 2000 + 33 * int64_t(i), i);
    EXPECT_GT(sizeOf(dir.file("two.flv")), sizeBefore);
    rx2->kill(SIGKILL);
    ASSERT_TRUE(pushUntil("[FATAL] all outputs failed, stopping encode loop"));
    ASSERT_TRUE(log.waitFor("[FATAL] Encode loop terminated due to fatal error"));
    EXPECT_TRUE(s.counters().fatal);
    EXPECT_FALSE(s.addSender(url1, &p, err, 0));
    EXPECT_EQ(err.type, PUSHER_ERR_REJECTED);
    EXPECT_EQ(log.count("addSender rejected, syncer in fatal state"), 1);
    s.interruptAllEncoders();
    s.removeSender(url2);
    s.removeSender(url2);
    EXPECT_FALSE(s.counters().started);
    for (const auto& l : log.lines())
        EXPECT_EQ(l.find("secretkey"), std::string::npos) << l;
}

TEST(VnSyncerRetire, HandMadeJobsEndInOrderWithEvent10)
{
    TempDir dir;
    LogSink log;
    Recorder rec;
    VnSyncer s(true, 6, "[seg]");
    rec.attach(s);
    auto p = fileParams(320, 240);
    std::vector<std::string> urls;
    for (int j = 0; j < 3; ++j) {
        const std::string url = dir.file("seg" + std::to_string(j) + ".mp4");
        auto enc = std::make_shared<VnEncoder>();
        ASSERT_TRUE(enc->init(p, AV_PUSH_FILE, url));
        auto mux = std::make_shared<VnMuxer>();
        ASSERT_TRUE(mux->init(url, *enc));
        ASSERT_EQ(mux->start(), 0);
        enc->attachMuxer(mux);
        for (int i = 0; i < 20; ++i) {
            AVFrame* f = makeVideoFrame(320, 240, i, i);
            ASSERT_EQ(enc->encodeVideo(f), 0);
            av_frame_free(&f);
        }
        urls.push_back(url);
        s.enqueueRetireJob(VnSyncer::SegmentRetireJob{enc, mux, url});
    }
    // A job without a url closes its output and raises nothing.
    s.enqueueRetireJob(VnSyncer::SegmentRetireJob{});
    s.drainRetireQueue();
    EXPECT_EQ(log.count("[seg][SEG-RETIRE] url="), 4);
    std::vector<std::string> closed;
    {
        std::lock_guard lock(rec.mutex);
        for (auto& [url, e, err] : rec.events) {
            EXPECT_EQ(e, 10);
            EXPECT_EQ(err.type, PUSHER_ERR_NONE);
            closed.push_back(url);
        }
    }
    EXPECT_EQ(closed, urls);
    for (const auto& url : urls) {
        EXPECT_EQ(probeVideoTimes(url).size(), 20u) << url;
        EXPECT_TRUE(decodesCleanly(url));
    }
    // The worker starts again for a later job.
    s.enqueueRetireJob(VnSyncer::SegmentRetireJob{nullptr, nullptr, "late"});
    s.drainRetireQueue();
    EXPECT_EQ(rec.count(10, "late"), 1);
}

TEST(VnSyncerRetire, FailedCloseIsReportedWithEvent10)
{
    TempDir dir;
    Recorder rec;
    VnSyncer s(true, 6, "");
    rec.attach(s);
    auto p = fileParams(320, 240);
    const std::string link = dir.file("full.flv");
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    auto enc = std::make_shared<VnEncoder>();
    ASSERT_TRUE(enc->init(p, AV_PUSH_FILE, link));
    auto mux = std::make_shared<VnMuxer>();
    ASSERT_TRUE(mux->init(link, *enc));
    ASSERT_EQ(mux->start(), 0);
    enc->attachMuxer(mux);
    s.enqueueRetireJob(VnSyncer::SegmentRetireJob{enc, mux, link});
    s.drainRetireQueue();
    std::lock_guard lock(rec.mutex);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(std::get<1>(rec.events[0]), 10);
    EXPECT_EQ(std::get<2>(rec.events[0]).type, PUSHER_ERR_VIDEO_SEND);
    EXPECT_EQ(std::get<2>(rec.events[0]).code, AVERROR(ENOSPC));
}

TEST(VnSyncerStop, StartStopCyclesWithFramesFlowing)
{
    TempDir dir;
    LogSink log;
    VnSyncer s(true, 6, "");
    std::atomic<bool> run{true};
    std::thread producer([&] {
        int64_t t = 1000;
        int i = 0;
        while (run) {
            s.pushVideoFrame(1, msFrame(160, 120, t, i++));
            t += 33;
            std::this_thread::yield();
        }
    });
    auto p = fileParams(160, 120);
    for (int cycle = 0; cycle < 4; ++cycle) {
        const std::string url = dir.file("c" + std::to_string(cycle) + ".mp4");
        PusherErrInfo_T err;
        ASSERT_TRUE(s.addSender(url, &p, err, 0));
        const int64_t sent = s.counters().sentVideoFrames;
        ASSERT_TRUE(vnWait([&] { return s.counters().sentVideoFrames > sent + 3; }));
        s.removeSender(url);
        s.stop();
        EXPECT_FALSE(s.counters().started);
        EXPECT_TRUE(decodesCleanly(url));
    }
    run = false;
    producer.join();
    EXPECT_EQ(log.count("VnSyncer::stop 2"), 4);
}
