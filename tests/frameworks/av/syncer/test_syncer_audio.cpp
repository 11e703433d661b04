#include "OutputTestUtil.h"
#include "VnClock.h"
#include "VnSyncer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

using namespace outtest;

namespace {

constexpr int64_t kT0 = 100000;      // first video frame, dropped by the start drop
constexpr int64_t kV0 = kT0 + 1000;  // first kept video frame

// Interleaved S32 stereo at 48 kHz with a 440 Hz tone.
AVFrame* s32Frame(int64_t ptsMs, int samples = 1024, int64_t phase = 0)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S32;
    f->sample_rate = 48000;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = samples;
    av_frame_get_buffer(f, 0);
    auto* d = reinterpret_cast<int32_t*>(f->data[0]);
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(2.0 * M_PI * 440.0 * (phase + i) / 48000.0));
        d[2 * i] = v;
        d[2 * i + 1] = v;
    }
    f->pts = ptsMs;
    return f;
}

AVFrame* msVideo(int64_t ptsMs, int index = 0)
{
    AVFrame* f = makeVideoFrame(320, 240, index, ptsMs);
    f->time_base = AVRational{1, 1000};
    return f;
}

// One syncer writing `path`, past its start drop, with video kept from kV0.
struct Rig {
    TempDir dir;
    LogSink log;
    vn::ManualClock clock;
    VnSyncer s;
    std::string path;
    std::mutex mutex;
    std::vector<int> events;

    explicit Rig(unsigned flags, int segmentSeconds = 0, bool anchor = false) : s(false, flags, "")
    {
        path = dir.file(segmentSeconds ? "seg-20260101-000000.mp4" : "a.mp4");
        s.setClock(vn::Clock(&clock));
        s.setRecAnchorVideo(anchor);
        s.setEventCallback([this](std::string, PusherEvent_E e, const PusherErrInfo_T&) {
            std::lock_guard lock(mutex);
            events.push_back(e);
        });
    }
    bool start()
    {
        auto p = params(320, 240);
        PusherErrInfo_T err;
        if (!s.addSender(path, &p, err, segmentSeconds_))
            return false;
        if (!log.waitFor("========Thread [videoSendThread] startded!") ||
            !log.waitFor("========Thread [audioSendThread] startded!"))
            return false;
        // The audio thread empties its FIFO after that line: audio pushed before then is dropped.
        if (!vnWait([&] { return s.audioSendIdleForTest(); }))
            return false;
        video(kT0);
        video(kV0);
        return true;
    }
    void video(int64_t pts, int index = 0)
    {
        s.pushVideoFrame(1, msVideo(pts, index));
        vnWait([&] { return s.counters().queuedVideoFrames == 0; });
    }
    int count(int id)
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(events.begin(), events.end(), id));
    }
    int segmentSeconds_ = 0;
};

std::unique_ptr<Rig> rig(unsigned flags, int segmentSeconds = 0, bool anchor = false)
{
    auto r = std::make_unique<Rig>(flags, segmentSeconds, anchor);
    r->segmentSeconds_ = segmentSeconds;
    return r;
}

int64_t probeAudioSamples(const std::string& path)
{
    // Decoded sample count of the first audio stream.
    const std::string out = run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -i '" + path +
                                "' -map 0:a:0 -f s16le -ac 1 -ar 48000 - 2>/dev/null | wc -c");
    return std::atoll(out.c_str()) / 2;
}

}  // namespace

// Order, duplicate and start rules of the intake, with pts relative to the first kept
// video frame (1024-sample frames last 21 ms).
TEST(VnSyncerAudioIntake, OrderTable)
{
    struct Case {
        const char* name;
        std::vector<int64_t> pts;
        int64_t accepted, dropBack, dupHits, dupMisses, fwdDrop, inDup;
    };
    const Case cases[] = {
        {"before video start", {-50, -1}, 0, 0, 0, 0, 0, 0},
        {"duplicate", {0, 21, 21}, 2, 1, 1, 0, 0, 1},
        {"genuine late", {0, 21, 42, 30}, 3, 1, 0, 1, 0, 0},
        {"early twice then accepted", {0, 21, 72, 93, 114}, 3, 0, 0, 0, 2, 0},
        {"early re-arrives", {0, 21, 72, 42, 72}, 4, 0, 0, 0, 1, 0},
        {"jump of 121 accepted", {0, 21, 163}, 3, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rig(4);
        ASSERT_TRUE(r->start());
        for (int64_t p : c.pts)
            r->s.pushAudioFrame(s32Frame(kV0 + p));
        const auto k = r->s.audioCounters();
        EXPECT_EQ(k.recv, c.accepted);
        EXPECT_EQ(k.dropBackCnt, c.dropBack);
        EXPECT_EQ(k.dupHits, c.dupHits);
        EXPECT_EQ(k.dupMisses, c.dupMisses);
        EXPECT_EQ(k.fwdDropCnt, c.fwdDrop);
        EXPECT_EQ(k.inDup, c.inDup);
        EXPECT_EQ(r->log.count("[DUPRING] genuine late frame killed"), static_cast<int>(c.dupMisses));
        if (std::string(c.name) == "early re-arrives") {
            EXPECT_EQ(r->log.count("[FWD-CONFIRM] dropped-early pts=" + std::to_string(kV0 + 72)), 1);
        }
        r->s.removeSender(r->path);
        EXPECT_EQ(r->count(PUSHER_EVENT_AUDIO_FIRST_RECV), 1);
        EXPECT_EQ(r->count(PUSHER_EVENT_AUDIO_FIRST_ACCEPTED), c.accepted > 0 ? 1 : 0);
    }
}

TEST(VnSyncerAudioIntake, PtsZeroIsDroppedAndNotFirst)
{
    auto r = rig(4);
    ASSERT_TRUE(r->start());
    r->s.pushAudioFrame(s32Frame(0));
    r->s.pushAudioFrame(nullptr);
    EXPECT_EQ(r->log.count("pushAudioFrame pts = 0"), 1);
    EXPECT_EQ(r->count(PUSHER_EVENT_AUDIO_FIRST_RECV), 0);
    EXPECT_EQ(r->s.audioCounters().recv, 0);
    r->s.removeSender(r->path);
}

// The producer keeps pushing while another thread stops the syncer, whose ledger reads the
// intake counts: every frame is counted, before and after the stop (ThreadSanitizer checks
// the two threads' access).
TEST(VnSyncerAudioIntake, IntakeCountsWhileAnotherThreadStops)
{
    auto r = rig(8, 2);
    r->path = r->dir.file("missing/seg-20260101-000000.mp4");
    ASSERT_TRUE(r->start());
    std::atomic<int> pushed{0};
    std::atomic<bool> stopped{false};
    std::thread producer([&] {
        // Each pts twice: every second frame is a duplicate; every fourth has 512 samples.
        for (int i = 0; !stopped || i < 200; ++i) {
            r->s.pushAudioFrame(s32Frame(kV0 + 1 + (i / 2) * 21, i % 4 == 3 ? 512 : 1024));
            ++pushed;
        }
    });
    ASSERT_TRUE(vnWait([&] { return pushed.load() >= 50; }));
    r->s.stop();
    stopped = true;
    producer.join();
    const int n = pushed;
    const auto k = r->s.audioCounters();
    EXPECT_EQ(k.inDup, n / 2);
    EXPECT_EQ(k.inOdd, n / 4);
    EXPECT_EQ(r->log.count("[LEDGER_FINAL]"), 1);
}

// Shared origin with no encoder (the first segment's folder does not exist): the send
// thread waits, so the FIFO holds exactly what the intake wrote.
TEST(VnSyncerAudioIntake, SharedOriginHeadAndFullFifo)
{
    struct Head {
        int64_t skew, silenceMs, rebased;
    };
    for (const Head h : {Head{0, 0, 0}, Head{400, 400, 400}, Head{2000, 1500, 1500}}) {
        auto r = rig(8, 2);
        r->path = r->dir.file("missing/seg-20260101-000000.mp4");
        ASSERT_TRUE(r->start());
        r->s.pushAudioFrame(s32Frame(kV0 + h.skew));
        const auto k = r->s.audioCounters();
        EXPECT_EQ(k.silenceSamples, h.silenceMs * 48);
        EXPECT_EQ(k.fifoSize, h.silenceMs * 48 + 1024);
        EXPECT_EQ(kV0 + h.skew - k.ptsBegin, h.rebased);
        r->s.stop();
    }
    // Full: one 1024 frame pops exactly 1024; a 4096 frame pops as many as it needs.
    auto r = rig(8, 2);
    r->path = r->dir.file("missing/seg-20260101-000000.mp4");
    ASSERT_TRUE(r->start());
    ASSERT_TRUE(r->s.fillAudioFifoForTest(1024000 - 512));
    r->s.pushAudioFrame(s32Frame(kV0));
    auto k = r->s.audioCounters();
    EXPECT_EQ(r->log.count("========Audio dropped frame!0"), 1);
    EXPECT_EQ(k.dropCnt, 1);
    EXPECT_EQ(k.writeNbSamples, 1024);
    EXPECT_EQ(k.fifoSize, 1024000 - 512);
    r->s.pushAudioFrame(s32Frame(kV0 + 21, 4096));
    k = r->s.audioCounters();
    EXPECT_EQ(k.dropCnt, 5);
    EXPECT_EQ(k.writeNbSamples, 5 * 1024);
    EXPECT_LE(k.fifoSize, 1024000);
    r->s.stop();
}

// The FIFO's buffer starts at a few frames, grows with what it holds and never passes
// the room of 1,024,000 samples, however full the FIFO gets.
TEST(VnSyncerAudioIntake, FifoBufferGrowsWithUseUpToItsRoom)
{
    auto r = rig(8, 2);
    r->path = r->dir.file("missing/seg-20260101-000000.mp4");
    ASSERT_TRUE(r->start());
    const int first = r->s.audioFifoAllocatedForTest();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 16 * 1024);
    ASSERT_TRUE(r->s.fillAudioFifoForTest(100000));
    EXPECT_GE(r->s.audioFifoAllocatedForTest(), 100000);
    EXPECT_LT(r->s.audioFifoAllocatedForTest(), 1024000);
    ASSERT_TRUE(r->s.fillAudioFifoForTest(1024000 - 512 - 100000));
    EXPECT_EQ(r->s.audioFifoAllocatedForTest(), 1024000);
    for (int i = 0; i < 4; ++i)
        r->s.pushAudioFrame(s32Frame(kV0 + 85 * i, 4096));
    EXPECT_EQ(r->s.audioFifoAllocatedForTest(), 1024000);
    EXPECT_LE(r->s.audioCounters().fifoSize, 1024000);
    EXPECT_GT(r->s.audioCounters().dropCnt, 0);
    r->s.stop();
}

// Holes between frames (rebased ms after frames at 0 and 21, whose end is 42).
TEST(VnSyncerAudioGaps, HoleTable)
{
    struct Case {
        const char* name;
        int64_t holeMs;
        bool xrun;
        int64_t midGap, xrunFill, capLeak;
    };
    const Case cases[] = {
        {"10 is no hole", 10, false, 0, 0, 0},
        {"149 waits", 149, false, 0, 0, 0},
        {"150 filled", 150, false, 150, 0, 0},
        {"2000 capped then refilled", 2000, false, 2000, 0, 500},
        {"xrun 3000 capped then refilled", 3000, true, 1500, 1500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rig(4);
        ASSERT_TRUE(r->start());
        r->s.pushAudioFrame(s32Frame(kV0));
        r->s.pushAudioFrame(s32Frame(kV0 + 21));
        if (c.xrun)
            r->s.notifyXrun();
        r->s.pushAudioFrame(s32Frame(kV0 + 42 + c.holeMs));
        r->s.pushAudioFrame(s32Frame(kV0 + 42 + c.holeMs + 21));
        const auto k = r->s.audioCounters();
        EXPECT_EQ(k.recv, 4);
        EXPECT_NEAR(static_cast<double>(k.fillMidGap), static_cast<double>(c.midGap), 1.0);
        EXPECT_EQ(k.fillXrun, c.xrunFill);
        EXPECT_EQ(k.capLeak, c.capLeak);
        EXPECT_EQ(r->log.count("CAP_UNDERFILL"), c.capLeak > 0 ? 1 : 0);
        // Silence plus the four frames reach the pts of the last one.
        EXPECT_NEAR(static_cast<double>(k.writeEndMs), static_cast<double>(c.holeMs >= 150 ? 42 + c.holeMs + 42 : 85),
                    2.0);
        r->s.removeSender(r->path);
    }
}

// A steady 30 ms head hole (video-anchored baseline) is filled once, at the 50th frame.
TEST(VnSyncerAudioGaps, SteadyHoleRectifiedAtFiftiethFrame)
{
    auto r = rig(4, 0, true);
    ASSERT_TRUE(r->start());
    for (int i = 0; i < 50; ++i) {
        r->s.pushAudioFrame(s32Frame(kV0 + 30 + (i * 1024 + 24) / 48, 1024, i * 1024));
        if (i == 48) {
            EXPECT_EQ(r->s.audioCounters().rectifyCnt, 0);
        }
    }
    const auto k = r->s.audioCounters();
    EXPECT_EQ(k.rectifyCnt, 1);
    EXPECT_NEAR(static_cast<double>(k.rectifyMs), 30.0, 1.0);
    EXPECT_EQ(r->log.count("WOBBLE_RECTIFY steady gap="), 1);
    EXPECT_EQ(r->log.count("frames, fill once to reconcile"), 1);
    EXPECT_EQ(k.fillMidGap, 0);
    r->s.removeSender(r->path);
}

// No audio while video runs: the check thread fills at most 1000 ms per 1.5 s of
// silence on the injected clock, and stops once audio has caught up with video.
TEST(VnSyncerAudioGaps, CheckThreadFillsAndSkipsWhenVideoStalls)
{
    auto r = rig(6);
    ASSERT_TRUE(r->start());
    r->s.pushAudioFrame(s32Frame(kV0));
    for (int i = 1; i <= 3; ++i)
        r->video(kV0 + i * 1000, i);
    r->clock.advance(1499);
    EXPECT_EQ(r->s.audioCounters().fillTimeout, 0);
    r->clock.advance(1);
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().fillTimeout == 1000; }));
    r->clock.advance(1000);
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().fillTimeout == 2000; }));
    r->clock.advance(1000);
    // 3000 of video, 21 + 2000 written: the rest, 979, below the 1000 cap.
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().fillTimeout == 2979; }));
    r->clock.advance(1500);
    ASSERT_TRUE(r->log.waitFor("Timeout fill skipped (video also stalled): aBehindV=0ms"));
    EXPECT_EQ(r->s.audioCounters().fillTimeout, 2979);
    EXPECT_EQ(r->log.count("Audio addSender too late"), 0);
    r->s.removeSender(r->path);
}

// Recorded file: AAC present, the input's samples, increasing pts, audio starting with
// the video within one AAC frame.
TEST(VnSyncerAudioSend, RecordedFileCarriesTheAudio)
{
    auto r = rig(6);
    ASSERT_TRUE(r->start());
    const int frames = 141;  // about 3 s
    for (int i = 0; i < frames; ++i) {
        const int64_t ms = (int64_t(i) * 1024) / 48;
        r->s.pushAudioFrame(s32Frame(kV0 + 1 + ms, 1024, int64_t(i) * 1024));
        if (i % 2 == 0)
            r->video(kV0 + 1 + ms + 10, i);
    }
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().sent >= frames; }));
    r->s.removeSender(r->path);
    EXPECT_NE(probeStreams(r->path).find("aac"), std::string::npos);
    const auto a = probePacketTimes(r->path, "a", "pts_time");
    const auto v = probePacketTimes(r->path, "v", "pts_time");
    ASSERT_GE(a.size(), static_cast<size_t>(frames));
    ASSERT_FALSE(v.empty());
    for (size_t i = 1; i < a.size(); ++i)
        EXPECT_GT(a[i], a[i - 1]) << i;
    EXPECT_LE(std::abs(a[0] - v[0]), 1024.0 / 48000.0 + 0.001);
    const int64_t samples = probeAudioSamples(r->path);
    EXPECT_NEAR(static_cast<double>(samples), frames * 1024.0, 2048.0);
    EXPECT_TRUE(decodesCleanly(r->path));
}

// The span of a stream of the file as ffprobe reads its packets, in ms: from the first one
// presented at 0 or later (the audio's priming is not played) to the end of the last one.
int64_t probeSpanMs(const std::string& path, const char* stream)
{
    double first = -1;
    double end = -1;
    for (const auto& line :
         splitLines(run(std::string(VN_FFPROBE_BIN) + " -v error -select_streams " + stream +
                        " -show_entries packet=pts_time,duration_time -of csv=p=0 '" + path + "' 2>/dev/null"))) {
        const double pts = std::atof(line.c_str());
        const size_t comma = line.find(',');
        const double dur = comma == std::string::npos ? 0 : std::atof(line.c_str() + comma + 1);
        if (first < 0 || std::max(pts, 0.0) < first)
            first = std::max(pts, 0.0);
        end = std::max(end, pts + dur);
    }
    return first < 0 ? -1 : std::llround((end - first) * 1000);
}

// The summary's durations are the file's, also when the pictures come at a third of the
// output's rate (10 a second onto 30) and the sound for 3 s.
TEST(VnSyncerAudioSend, SummaryGivesTheDurationsOfTheFile)
{
    auto r = rig(6);
    ASSERT_TRUE(r->start());
    const int frames = 141;
    int64_t lastVideo = kV0;
    for (int i = 0; i < frames; ++i) {
        const int64_t ms = 1 + (int64_t(i) * 1024) / 48;
        r->s.pushAudioFrame(s32Frame(kV0 + ms, 1024, int64_t(i) * 1024));
        if (kV0 + ms >= lastVideo + 100) {
            lastVideo += 100;
            r->video(lastVideo, i);
        }
    }
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().sent >= frames; }));
    r->s.removeSender(r->path);
    r->s.stop();
    const std::string line = r->log.first("===audioDuration:");
    long long audioMs = -1;
    long long videoMs = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("===audioDuration:"),
                          "===audioDuration:%lldms  videoDuration:%lldms", &audioMs, &videoMs),
              2)
        << line;
    const int64_t fileVideo = probeSpanMs(r->path, "v");
    const int64_t fileAudio = probeSpanMs(r->path, "a");
    ASSERT_GT(fileVideo, 2500);
    ASSERT_GT(fileAudio, 2500);
    std::printf("%s; the file: video %lld ms, audio %lld ms\n", line.c_str(), static_cast<long long>(fileVideo),
                static_cast<long long>(fileAudio));
    // Within one picture (33 ms) and one sound frame (21 ms).
    EXPECT_NEAR(double(videoMs), double(fileVideo), 34) << line;
    EXPECT_NEAR(double(audioMs), double(fileAudio), 22) << line;
}

// Stop with 1500 samples waiting: one more frame goes out, to the open segment, and 476
// stay.
TEST(VnSyncerAudioSend, StopDrainsWholeFramesOnly)
{
    auto r = rig(8, 2);
    ASSERT_TRUE(r->start());
    // The video thread opens the first segment for the first kept picture.
    ASSERT_TRUE(vnWait([&] { return r->s.counters().senders == 1; }));
    ASSERT_TRUE(r->s.fillAudioFifoForTest(1500));
    r->s.stopSendThread();
    const auto k = r->s.audioCounters();
    EXPECT_EQ(k.fifoSize, 476);
    EXPECT_EQ(k.writeNbSamples, 1024);
    EXPECT_EQ(k.droppedBeforeAttach, 0);
    r->s.stop();
}

namespace {

// Records `frames` tone frames with video beside them; after frame `holeAt` the audio
// pts jump by `holeMs`. Returns the number of 1024-sample frames the FIFO received.
int64_t recordTone(Rig& r, int frames, int holeAt = -1, int64_t holeMs = 0)
{
    int64_t shift = 0;
    int videoIndex = 0;
    int64_t lastVideo = kV0;
    for (int i = 0; i < frames; ++i) {
        if (i == holeAt)
            shift = holeMs;
        const int64_t ms = 1 + (int64_t(i) * 1024) / 48 + shift;
        r.s.pushAudioFrame(s32Frame(kV0 + ms, 1024, int64_t(i) * 1024));
        while (lastVideo + 33 <= kV0 + ms) {
            lastVideo += 33;
            r.video(lastVideo, ++videoIndex);
        }
    }
    const int64_t total = r.s.audioCounters().fifoWriteSamples / 1024;
    vnWait([&] { return r.s.audioCounters().fifoSize < 1024; });
    return total;
}

std::vector<double> silences(const std::string& path)
{
    std::vector<double> out;
    const std::string text = run(std::string(VN_FFMPEG_BIN) + " -nostdin -i '" + path +
                                 "' -map 0:a:0 -af silencedetect=n=-40dB:d=0.05 -f null - 2>&1");
    const std::string key = "silence_duration: ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        out.push_back(std::atof(text.c_str() + at + key.size()));
    return out;
}

}  // namespace

// The silence written for holes is measured in the file by FFmpeg.
TEST(VnSyncerAudioGaps, FilledHolesAreSilenceInTheFile)
{
    struct Case {
        int64_t holeMs;
        std::vector<double> silenceMs;
    };
    // 2000: 1500 before the next frame, the 500 left before the one after it.
    const Case cases[] = {{150, {150}}, {2000, {1500, 500}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holeMs);
        auto r = rig(6);
        ASSERT_TRUE(r->start());
        const int64_t frames = recordTone(*r, 100, 50, c.holeMs);
        r->s.removeSender(r->path);
        EXPECT_EQ(r->s.audioCounters().sent, frames);
        const auto found = silences(r->path);
        ASSERT_EQ(found.size(), c.silenceMs.size());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i] * 1000, c.silenceMs[i], 25.0) << i;
        EXPECT_EQ(r->log.count("CAP_UNDERFILL"), c.holeMs > 1500 ? 1 : 0);
    }
}

// A lead of 100 ms takes 4800 samples off the counter pts (a frame's first sample): the
// five frames that fall below 0 are dropped and the first one sent starts at
// 5120 - 4800 = 320 samples.
TEST(VnSyncerAudioSend, LeadDropsTheHead)
{
    auto r = rig(6);
    r->s.setAudioLeadMs(100);
    ASSERT_TRUE(r->start());
    recordTone(*r, 60);
    r->s.removeSender(r->path);
    EXPECT_EQ(r->log.count("[VN-ALEAD] seg#0 leadMs=100 dropped=106ms, firstPts=6ms, dropCntTotal=5"), 1);
    EXPECT_EQ(r->log.count("[SEG-A#0] frame#1 pts=320 "), 1);
    EXPECT_TRUE(decodesCleanly(r->path));
}

// Counter mode: the file plays the tone from zero on its own timeline, the first input
// sample at the video's first frame; the AAC priming lies before zero.
TEST(VnSyncerAudioSend, CounterModeFilePlaysFromTheFirstSample)
{
    auto r = rig(6);
    ASSERT_TRUE(r->start());
    recordTone(*r, 60);
    r->s.removeSender(r->path);
    EXPECT_EQ(run(std::string(VN_FFPROBE_BIN) +
                  " -v error -select_streams v -show_entries stream=start_time -of csv=p=0 '" + r->path + "' 2>&1"),
              "0.000000\n");
    const std::vector<float> x = audioFromZero(r->path);
    ASSERT_GE(x.size(), 24000u);
    double peak = 0;
    for (int n = 0; n < 480; ++n)
        peak = std::max(peak, std::abs(double(x[size_t(n)])));
    EXPECT_GT(peak, 0.2) << "the first 10 ms played are silent";
    // s32Frame's tone, from the first input sample on.
    double best = 0;
    const int bestLag = toneLag(x, &best);
    EXPECT_GT(best, 0.99);
    EXPECT_EQ(bestLag, 0) << "the audio is played " << bestLag << " samples late";
}

// Shared origin, pictures for 1.5 s before the first sound: the head silence keeps up with
// them, 300 ms behind. The first sound was captured 600 ms after the first picture and comes
// after the silence has passed that time: its start goes under the silence and the rest
// plays at its own time, so a beep captured at 2 s is heard at 2 s of the file.
TEST(VnSyncerAudioIntake, HeadSilenceThatOutranTheFirstSoundLeavesItsTime)
{
    auto r = rig(14);
    ASSERT_TRUE(r->start());
    int64_t lastVideo = kV0;
    int videoIndex = 0;
    while (lastVideo + 33 <= kV0 + 1500) {
        lastVideo += 33;
        r->video(lastVideo, ++videoIndex);
    }
    const int64_t silenceEnd = lastVideo - kV0 - 300;
    ASSERT_TRUE(vnWait([&] { return r->s.audioCounters().writeEndMs >= silenceEnd; }));
    constexpr int64_t kFirstSound = 600;
    constexpr int64_t kBeepSample = (2000 - kFirstSound) * 48;
    for (int i = 0; i < 90; ++i) {
        const int64_t ms = kFirstSound + (int64_t(i) * 1024) / 48;
        AVFrame* f = s32Frame(kV0 + ms);
        auto* d = reinterpret_cast<int32_t*>(f->data[0]);
        for (int n = 0; n < 1024; ++n) {
            const int64_t k = int64_t(i) * 1024 + n;
            d[2 * n] = d[2 * n + 1] = k >= kBeepSample && k < kBeepSample + 480 ? d[2 * n] : 0;
        }
        r->s.pushAudioFrame(f);
        while (lastVideo + 33 <= kV0 + ms) {
            lastVideo += 33;
            r->video(lastVideo, ++videoIndex);
        }
    }
    vnWait([&] { return r->s.audioCounters().fifoSize < 1024; });
    r->s.removeSender(r->path);
    const std::vector<float> x = audioFromZero(r->path);
    size_t onset = 0;
    while (onset < x.size() && std::abs(x[onset]) < 0.1f)
        ++onset;
    ASSERT_LT(onset, x.size()) << "no beep";
    std::printf("beep captured at 2000 ms heard at %.1f ms\n", onset / 48.0);
    EXPECT_NEAR(onset / 48.0, 2000.0, 1.0);
}

// Video-anchored baseline: the head hole is filled and the verdict comes after 3 s of
// the injected clock; the ledger line comes at the first frame and every 2 s.
TEST(VnSyncerAudioIntake, AnchorVerdictAndLedgerOnTheClock)
{
    auto r = rig(4, 0, true);
    ASSERT_TRUE(r->start());
    r->s.pushAudioFrame(s32Frame(kV0 + 300));
    EXPECT_EQ(r->log.count("[VN-REC-ANCHOR] mode=video vFirstPts=" + std::to_string(kV0)), 1);
    EXPECT_EQ(r->log.count("[LEDGER_SYNC] vElapsed="), 1);
    EXPECT_EQ(r->s.audioCounters().fillMidGap, 300);
    r->clock.advance(1999);
    r->s.pushAudioFrame(s32Frame(kV0 + 321));
    EXPECT_EQ(r->log.count("[LEDGER_SYNC] vElapsed="), 1);
    r->clock.advance(1);
    r->s.pushAudioFrame(s32Frame(kV0 + 343));
    EXPECT_EQ(r->log.count("[LEDGER_SYNC] vElapsed="), 2);
    EXPECT_EQ(r->log.count("head window"), 0);
    r->clock.advance(1000);
    r->s.pushAudioFrame(s32Frame(kV0 + 364));
    EXPECT_EQ(r->log.count("[VN-REC-ANCHOR] head window ok: skewMs=300 headFillMs=300"), 1);
    r->s.removeSender(r->path);
}

// A live push in a scene without an audio source (cameras only): its audio is the check
// thread's silence, 1.5 s after the first picture, when the FLV has begun with the
// pictures long before. A recording starts while it runs and stops before it, as the
// program does, on a syncer of its own. No write of the push fails (a failure ends the
// push and starts a reconnect); what the receiver got has silence with rising dts from
// zero, and the recording has its audio too.
TEST(VnSyncerAudioSend, LivePushWithoutAudioSourceAcrossARecording)
{
    TempDir dir;
    LogSink log;
    vn::ManualClock clock;
    const int port = freePort();
    const std::string got = dir.file("live.flv");
    auto rx = rtmpReceiver(port, got);
    ASSERT_TRUE(rx);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/k";
    const std::string file = dir.file("rec.mp4");
    std::mutex mutex;
    std::vector<int> liveErrors;
    VnSyncer live(false, 6u, "[push]");
    VnSyncer rec(true, 6u, "[rec]");
    live.setClock(vn::Clock(&clock));
    rec.setClock(vn::Clock(&clock));
    live.setEventCallback([&](std::string, PusherEvent_E e, const PusherErrInfo_T&) {
        std::lock_guard lock(mutex);
        if (e == PUSHER_EVENT_AUDIO_ERROR || e == PUSHER_EVENT_VIDEO_ERROR)
            liveErrors.push_back(e);
    });
    const auto started = [&](int syncers) {
        return vnWait([&] {
            return log.count("========Thread [videoSendThread] startded!") == syncers &&
                   log.count("========Thread [audioSendThread] startded!") == syncers;
        });
    };
    const auto push = [](VnSyncer& s, int64_t pts, int index) {
        s.pushVideoFrame(1, msVideo(pts, index));
        vnWait([&] { return s.counters().queuedVideoFrames == 0; });
    };
    int index = 0;
    // Pictures of both outputs up to `end`, then `ms` more on the clock.
    int64_t pts = kV0;
    const auto play = [&](int64_t end, bool recording, int64_t ms) {
        for (; pts < end; pts += 33, ++index) {
            push(live, pts, index);
            if (recording)
                push(rec, pts, index);
        }
        clock.advance(ms);
    };
    auto p = params(320, 240);
    PusherErrInfo_T err;
    ASSERT_TRUE(live.addSender(url, &p, err, 0));
    ASSERT_TRUE(started(1));
    ASSERT_TRUE(vnWait([&] { return live.audioSendIdleForTest(); }));
    push(live, kT0, index++);
    play(kV0 + 1000, false, 0);
    ASSERT_TRUE(rec.addSender(file, &p, err, 3600));
    ASSERT_TRUE(started(2));
    ASSERT_TRUE(vnWait([&] { return rec.audioSendIdleForTest(); }));
    play(kV0 + 3000, true, 1500);
    ASSERT_TRUE(
        vnWait([&] { return live.audioCounters().fillTimeout == 1000 && rec.audioCounters().fillTimeout > 0; }));
    const int64_t recFill = rec.audioCounters().fillTimeout;
    play(kV0 + 4000, true, 1000);
    ASSERT_TRUE(
        vnWait([&] { return live.audioCounters().fillTimeout == 2000 && rec.audioCounters().fillTimeout > recFill; }));
    ASSERT_TRUE(vnWait([&] { return rec.audioCounters().sent >= 1800 * 48 / 1024; }));
    rec.removeSender(file);
    play(kV0 + 5000, false, 1000);
    ASSERT_TRUE(vnWait([&] { return live.audioCounters().sent >= 3000 * 48 / 1024; }));
    // A push's stop drops what still waits in its queue.
    ASSERT_TRUE(vnWait([&] { return live.senderQueuedPacketsForTest(url) == 0; }));
    const int64_t sent = live.audioCounters().sent;
    live.removeSender(url);
    ASSERT_TRUE(rx->wait(20000));

    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(liveErrors.empty()) << liveErrors.size() << " error events, first " << liveErrors.front();
    }
    EXPECT_EQ(log.count("FFmpegError"), 0) << log.first("FFmpegError");
    EXPECT_EQ(log.count("writeErrV=0 writeErrA=0 earlyDropA=1"), 1) << log.first("[MUX-Q] url=rtmp");
    const auto a = probePacketTimes(got, "a", "dts_time");
    const auto v = probePacketTimes(got, "v", "dts_time");
    ASSERT_FALSE(v.empty());
    // The 3 s of silence the syncer sent, less the priming left out and what the encoder's
    // delay still held at the stop.
    EXPECT_GE(static_cast<int64_t>(a.size()) + 3, sent);
    ASSERT_FALSE(a.empty());
    EXPECT_GE(a.front(), v.front());
    for (size_t i = 1; i < a.size(); ++i)
        EXPECT_GT(a[i], a[i - 1]) << i;
    const auto ra = probePacketTimes(file, "a", "dts_time");
    EXPECT_GE(ra.size(), 1800u * 48 / 1024);
    for (size_t i = 1; i < ra.size(); ++i)
        EXPECT_GT(ra[i], ra[i - 1]) << i;
    EXPECT_TRUE(decodesCleanly(file));
}
