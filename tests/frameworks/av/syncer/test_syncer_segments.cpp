#include "OutputTestUtil.h"
#include "VnClock.h"
#include "VnSyncer.h"

#include <gtest/gtest.h>

#include <utility>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

using namespace outtest;

namespace {

constexpr int64_t kT0 = 100000;              // first video frame, dropped by the start drop
constexpr int64_t kV0 = kT0 + 1000;          // first kept video frame: opens the first file
constexpr int64_t kEpochMs = 1797670800000;  // the name clock's start

AVFrame* s32Frame(int64_t ptsMs, int64_t phase)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S32;
    f->sample_rate = 48000;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = 1024;
    av_frame_get_buffer(f, 0);
    auto* d = reinterpret_cast<int32_t*>(f->data[0]);
    for (int i = 0; i < 1024; ++i) {
        const auto v = static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(2.0 * M_PI * 440.0 * (phase + i) / 48000.0));
        d[2 * i] = v;
        d[2 * i + 1] = v;
    }
    f->pts = ptsMs;
    return f;
}

// The local-time stamp of an epoch time, as date(1) prints it.
std::string stampOf(int64_t epochMs)
{
    std::string out = run("date -d @" + std::to_string(epochMs / 1000) + " +%Y%m%d-%H%M%S");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A wall clock the test sets, forward or back.
class SetClock final : public vn::ClockSource {
public:
    explicit SetClock(qint64 ms) : ms_(ms) {}
    qint64 nowMs() const override { return ms_.load(); }
    void set(qint64 ms) { ms_ = ms; }

private:
    std::atomic<qint64> ms_;
};

// Video frame k on the 30 fps grid, in ms.
int64_t frameMs(int k)
{
    return kV0 + int64_t(k) * 100 / 3;
}

struct Event {
    std::string url;
    int id;
    PusherErrInfo_T err;
};

struct Rig {
    TempDir dir;
    LogSink log;
    vn::ManualClock clock;
    SetClock names{kEpochMs};
    VnSyncer s{true, 6, ""};
    std::string url;
    std::mutex mutex;
    std::vector<Event> events;
    int videoIndex = 0;

    Rig()
    {
        url = dir.file("VANTREL-REC-" + stampOf(kEpochMs) + ".mp4");
        s.setClock(vn::Clock(&clock));
        s.setNameClock(vn::Clock(&names));
        s.setEventCallback([this](std::string u, PusherEvent_E e, const PusherErrInfo_T& err) {
            std::lock_guard lock(mutex);
            events.push_back(Event{u, e, err});
        });
    }
    bool start(int segmentSeconds)
    {
        auto p = params(160, 120);
        PusherErrInfo_T err;
        if (!s.addSender(url, &p, err, segmentSeconds))
            return false;
        if (!log.waitFor("========Thread [videoSendThread] startded!") ||
            !log.waitFor("========Thread [audioSendThread] startded!"))
            return false;
        // The audio thread empties its FIFO after that line: audio pushed before then is dropped.
        if (!vnWait([&] { return s.audioSendIdleForTest(); }))
            return false;
        video(kT0);
        return true;
    }
    // A recording from its start with files of `segmentSeconds`: its first file is open
    // before the first picture.
    bool startFromStart(int segmentSeconds)
    {
        s.setRecordFromStart(true);
        auto p = params(160, 120);
        PusherErrInfo_T err;
        return s.addSender(url, &p, err, segmentSeconds) && log.waitFor("[SEGMENT] first encoder created: " + url);
    }
    // Pushes one frame and waits until the send thread has dealt with it.
    void video(int64_t pts)
    {
        const int64_t sent = s.counters().sentVideoFrames;
        const bool counted = pts != kT0;
        AVFrame* f = makeVideoFrame(160, 120, videoIndex++, pts);
        f->time_base = AVRational{1, 1000};
        s.pushVideoFrame(1, f);
        vnWait([&] {
            const auto c = s.counters();
            return c.queuedVideoFrames == 0 && (!counted || c.fatal || c.sentVideoFrames > sent);
        });
    }
    std::vector<Event> eventsOf(int id)
    {
        std::lock_guard lock(mutex);
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.id == id)
                out.push_back(e);
        return out;
    }
};

std::vector<double> packetTimes(const std::string& path, const char* stream)
{
    std::vector<double> out;
    for (const auto& line : splitLines(run(std::string(VN_FFPROBE_BIN) + " -v error -select_streams " + stream +
                                           " -show_entries packet=pts_time -of csv=p=0 '" + path + "' 2>/dev/null")))
        out.push_back(std::atof(line.c_str()));
    return out;
}

int64_t decodedSamples(const std::string& path)
{
    const std::string out = run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -i '" + path +
                                "' -map 0:a:0 -f s16le -ac 1 -ar 48000 - 2>/dev/null | wc -c");
    return std::atoll(out.c_str()) / 2;
}

// FFmpeg's silence finds in the sound: start and length in seconds.
std::vector<std::pair<double, double>> silences(const std::string& path)
{
    std::vector<std::pair<double, double>> out;
    const std::string text = run(std::string(VN_FFMPEG_BIN) + " -nostdin -i '" + path +
                                 "' -map 0:a:0 -af silencedetect=n=-40dB:d=0.05 -f null - 2>&1");
    const std::string start = "silence_start: ", length = "silence_duration: ";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const size_t len = text.find(length, at);
        out.emplace_back(std::atof(text.c_str() + at + start.size()),
                         len == std::string::npos ? -1.0 : std::atof(text.c_str() + len + length.size()));
    }
    return out;
}

bool strictlyIncreasing(const std::vector<double>& v)
{
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] <= v[i - 1])
            return false;
    return true;
}

}  // namespace

// 2 s files: names from the directory head and the name clock, each file opening with
// a key frame at 0 and both streams, the audio drained at the switch, event 10 per
// finished file in order, and every input sample in exactly one file.
TEST(VnSyncerSegments, TwoSecondFiles)
{
    Rig r;
    ASSERT_TRUE(r.start(2));
    int64_t audioIn = 0;
    int audioFrames = 0;
    int64_t filled = 0;
    r.video(kV0);
    ASSERT_TRUE(r.log.waitFor("[SEGMENT] first encoder created: " + r.url));
    // 6.5 s of media: the audio frames in time order with the video between them.
    for (int k = 1; k < 195; ++k) {
        for (;;) {
            const int64_t ms = kV0 + 1 + (int64_t(audioFrames) * 1024) / 48;
            if (ms > frameMs(k))
                break;
            r.s.pushAudioFrame(s32Frame(ms, int64_t(audioFrames) * 1024));
            audioIn += 1024;
            ++audioFrames;
        }
        if (k == 120) {
            // The second switch finds 2500 samples queued.
            ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() == 0 && r.s.audioSendIdleForTest(); }));
            ASSERT_TRUE(r.s.fillAudioFifoForTest(2500));
            filled = 2500;
        }
        if (k % 60 == 0)
            r.names.set(kEpochMs + k / 30 * 1000);
        r.video(frameMs(k));
    }
    ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() < 1024; }));
    const int64_t tail = r.s.audioFifoSize();
    r.s.removeSender(r.url);

    const std::string head = r.dir.file("VANTREL-REC-");
    const std::vector<std::string> files = {r.url, head + stampOf(kEpochMs + 2000) + ".mp4",
                                            head + stampOf(kEpochMs + 4000) + ".mp4",
                                            head + stampOf(kEpochMs + 6000) + ".mp4"};
    int64_t samplesOut = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_TRUE(std::filesystem::exists(files[i]));
        EXPECT_TRUE(decodesCleanly(files[i]));
        const std::string streams = probeStreams(files[i]);
        EXPECT_NE(streams.find("codec_type=video"), std::string::npos);
        EXPECT_NE(streams.find("codec_type=audio"), std::string::npos);
        const auto v = probeVideoPackets(files[i]);
        ASSERT_FALSE(v.empty());
        EXPECT_TRUE(v.front().key);
        EXPECT_EQ(v.front().pts, 0);
        const auto vt = packetTimes(files[i], "v");
        const auto at = packetTimes(files[i], "a");
        EXPECT_TRUE(strictlyIncreasing(vt));
        EXPECT_TRUE(strictlyIncreasing(at));
        ASSERT_FALSE(at.empty());
        EXPECT_LE(at.front(), 1024.0 / 48000 + 1e-6);
        if (i + 1 < files.size()) {
            // 2 s at 30 fps.
            EXPECT_EQ(v.size(), 60u);
            EXPECT_NEAR(at.back() - at.front(), 2.0, 0.05);
        }
        samplesOut += decodedSamples(files[i]);
    }
    // The input and the filled samples, less the tail left at the stop; each file's AAC
    // stream also decodes the encoder's one frame of start delay.
    EXPECT_EQ(samplesOut - 1024 * int64_t(files.size()), audioIn + filled - tail);

    EXPECT_EQ(r.log.count("[SEGMENT] threshold reached elapsedMs=2000 rotating(before encode)"), 3);
    EXPECT_EQ(r.log.count("[SEG-DRAIN#1] frame#2 "), 1);
    const auto lines = r.log.lines();
    // Each switch drains the whole frames the audio thread has not taken yet (as many as it
    // lags behind at the first and third) and keeps the rest for the next file: the second
    // finds the 2500 samples filled in.
    std::vector<std::string> drains;
    for (const std::string& l : lines)
        if (l.find("[SEGMENT] audio drain done ") != std::string::npos)
            drains.push_back(l);
    ASSERT_EQ(drains.size(), 3u);
    EXPECT_NE(drains[0].find(" tailKept=0samples"), std::string::npos) << drains[0];
    EXPECT_NE(drains[1].find(" frames=2 tailKept=452samples"), std::string::npos) << drains[1];
    EXPECT_NE(drains[2].find(" tailKept=452samples"), std::string::npos) << drains[2];
    const auto at = [&](const std::string& needle) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(needle) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_LT(at("[SEG-CLOSE#0]"), at("[SEG-OPEN#1]"));
    const auto closed = r.eventsOf(PUSHER_EVENT_SEGMENT_CLOSED);
    ASSERT_EQ(closed.size(), files.size() - 1);
    for (size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(closed[i].url, files[i]);
        EXPECT_EQ(closed[i].err.type, PUSHER_ERR_NONE);
    }
}

// No picture came for the six ticks before the cut: the file that closes is filled with
// repeats up to the picture that opens the next one, so the files joined have no hole.
TEST(VnSyncerSegments, AHoleBeforeTheCutIsFilledInTheFileItCloses)
{
    Rig r;
    ASSERT_TRUE(r.start(2));
    r.video(kV0);
    ASSERT_TRUE(r.log.waitFor("[SEGMENT] first encoder created: " + r.url));
    r.names.set(kEpochMs + 2000);
    for (int k = 1; k < 90; ++k)
        if (k < 58 || k >= 64)
            r.video(frameMs(k));
    r.s.removeSender(r.url);
    const std::string next = r.dir.file("VANTREL-REC-" + stampOf(kEpochMs + 2000) + ".mp4");
    const auto first = probeVideoPackets(r.url);
    const auto second = probeVideoPackets(next);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.size(), 64u);
    EXPECT_NEAR(packetTimes(r.url, "v").back(), 63.0 / 30, 0.001) << "the first file ends before the cut";
    EXPECT_EQ(second.front().pts, 0);
    EXPECT_TRUE(second.front().key);
    EXPECT_EQ(second.size(), 26u);
}

// A stamp that repeats (the name clock stepped back, or standing still) never reuses
// a name: neither a file of this recording nor one already on disk is overwritten.
TEST(VnSyncerSegments, RepeatedStampNeverOverwrites)
{
    Rig r;
    const std::string head = r.dir.file("VANTREL-REC-");
    const std::string stranger = head + stampOf(kEpochMs) + "-2.mp4";
    {
        std::ofstream(stranger) << "keep";
    }
    ASSERT_TRUE(r.start(1));
    r.video(kV0);
    // Three files of 1 s; the name clock stands at (or is set back to) the first file's second.
    for (int k = 1; k < 90; ++k) {
        r.names.set(k % 30 == 0 ? kEpochMs : kEpochMs + k * 33);
        r.video(frameMs(k));
    }
    r.s.removeSender(r.url);
    EXPECT_EQ(fileText(stranger), "keep");
    for (const std::string& f : {r.url, head + stampOf(kEpochMs) + "-1.mp4", head + stampOf(kEpochMs) + "-3.mp4"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(decodesCleanly(f));
        EXPECT_EQ(probeVideoPackets(f).size(), 30u);
    }
    EXPECT_EQ(r.log.count("[SEGMENT] name in use, renamed: "), 2);
}

// Files that cannot be made: the first (folder missing) ends the send thread with
// event 11 and the fatal state; a later one (folder gone mid-recording) leaves the
// current file to the stop path, complete.
TEST(VnSyncerSegments, OutputCreateFailures)
{
    {
        Rig r;
        r.url = r.dir.file("missing/VANTREL-REC-" + stampOf(kEpochMs) + ".mp4");
        ASSERT_TRUE(r.start(2));
        r.video(kV0);
        ASSERT_TRUE(vnWait([&] { return r.s.counters().fatal; }));
        // The fatal state comes first, the event after it on the send thread.
        ASSERT_TRUE(vnWait([&] { return !r.eventsOf(PUSHER_EVENT_SEGMENT_CREATE_FAILED).empty(); }));
        EXPECT_EQ(r.log.count("[SEGMENT] first output create failed ret="), 1);
        const auto failed = r.eventsOf(PUSHER_EVENT_SEGMENT_CREATE_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].url, r.url);
        EXPECT_EQ(failed[0].err.type, PUSHER_ERR_OUTPUT_CREATE);
        EXPECT_LT(failed[0].err.code, 0);
        auto p = params(160, 120);
        PusherErrInfo_T err;
        EXPECT_FALSE(r.s.addSender(r.dir.file("other.mp4"), &p, err, 2));
        r.s.removeSender(r.url);
    }
    {
        Rig r;
        std::filesystem::create_directory(r.dir.file("rec"));
        r.url = r.dir.file("rec/VANTREL-REC-" + stampOf(kEpochMs) + ".mp4");
        ASSERT_TRUE(r.start(1));
        r.video(kV0);
        ASSERT_TRUE(r.log.waitFor("[SEGMENT] first encoder created: "));
        // The open file moves with its folder; new names in the old folder fail.
        std::filesystem::rename(r.dir.file("rec"), r.dir.file("moved"));
        for (int k = 1; k < 40 && !r.s.counters().fatal; ++k)
            r.video(frameMs(k));
        ASSERT_TRUE(vnWait([&] { return r.s.counters().fatal; }));
        ASSERT_TRUE(vnWait([&] { return !r.eventsOf(PUSHER_EVENT_SEGMENT_CREATE_FAILED).empty(); }));
        const auto failed = r.eventsOf(PUSHER_EVENT_SEGMENT_CREATE_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].url.rfind(r.dir.file("rec/VANTREL-REC-"), 0), 0u);
        EXPECT_EQ(r.log.count("[SEG-CLOSE#"), 0);
        r.s.removeSender(r.url);
        const std::string kept = r.dir.file("moved/VANTREL-REC-" + stampOf(kEpochMs) + ".mp4");
        EXPECT_TRUE(decodesCleanly(kept));
        EXPECT_EQ(probeVideoPackets(kept).size(), 31u);
    }
}

// A recording from its start: its output is open before the first picture (the file gets
// its name with its first fragment), and its sound track runs with the pictures from the
// first one on, silent until the first sound, so that the writer never holds pictures back
// for a sound track that has not begun.
TEST(VnSyncerSegments, RecordingFromItsStartHasItsFileAndSoundFromTheFirstPicture)
{
    Rig r;
    ASSERT_TRUE(r.startFromStart(3600));
    EXPECT_EQ(r.s.counters().senders, 1u);
    EXPECT_FALSE(std::filesystem::exists(r.url));
    ASSERT_TRUE(vnWait([&] { return r.s.audioSendIdleForTest(); }));
    // 1.5 s of pictures before any sound.
    for (int k = 0; k < 45; ++k)
        r.video(frameMs(k));
    const int64_t pictureMs = frameMs(44) - frameMs(0);
    // Silence keeps 0.3 s behind the pictures while no sound has come.
    ASSERT_TRUE(vnWait([&] { return r.s.audioCounters().silenceSamples >= (pictureMs - 300) * 48; }))
        << r.s.audioCounters().silenceSamples;
    // Then 0.5 s of sound with the pictures.
    int audioFrames = 0;
    for (int k = 45; k < 60; ++k) {
        for (;;) {
            const int64_t ms = frameMs(45) + (int64_t(audioFrames) * 1024) / 48;
            if (ms > frameMs(k))
                break;
            r.s.pushAudioFrame(s32Frame(ms, int64_t(audioFrames) * 1024));
            ++audioFrames;
        }
        r.video(frameMs(k));
    }
    ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() < 1024; }));
    r.s.removeSender(r.url);

    EXPECT_TRUE(decodesCleanly(r.url));
    const auto vt = packetTimes(r.url, "v");
    const auto at = packetTimes(r.url, "a");
    ASSERT_EQ(vt.size(), 60u);
    ASSERT_FALSE(at.empty());
    EXPECT_LE(at.front(), 1024.0 / 48000 + 1e-6);
    EXPECT_GE(at.back() + 1024.0 / 48000, vt.back() - 0.05);
    EXPECT_EQ(r.log.count("[VNTP-REC-ORIGIN] "), 1);
}

// A recording from its start whose first picture comes seconds after its capture (a canvas
// that stalled): the sound captured from that picture on came before it and is all kept, so
// the file's sound runs from its start.
TEST(VnSyncerSegments, RecordingFromItsStartKeepsTheSoundThatCameSecondsBeforeItsFirstPicture)
{
    Rig r;
    ASSERT_TRUE(r.startFromStart(3600));
    ASSERT_TRUE(vnWait([&] { return r.s.audioSendIdleForTest(); }));
    // Sound from 0.5 s before the first picture's capture to 3 s after it, all before it.
    int audioFrames = 0;
    const auto soundMs = [&](int n) { return frameMs(0) - 500 + (int64_t(n) * 1024) / 48; };
    const auto soundUntil = [&](int64_t ms) {
        for (; soundMs(audioFrames) + 1024 / 48 <= ms; ++audioFrames)
            r.s.pushAudioFrame(s32Frame(soundMs(audioFrames), int64_t(audioFrames) * 1024));
    };
    soundUntil(frameMs(90));
    // Then pictures; the sound ends at the fourth second's, and a second of pictures follows.
    for (int k = 0; k < 150; ++k) {
        soundUntil(frameMs(std::min(k + 90, 119)));
        r.video(frameMs(k));
    }
    ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() < 1024; }));
    r.s.removeSender(r.url);

    EXPECT_TRUE(decodesCleanly(r.url));
    std::string shown;
    for (const auto& [start, length] : silences(r.url))
        shown += std::to_string(start) + " s for " + std::to_string(length) + " s\n";
    EXPECT_EQ(shown, "") << "the file's sound has silences";
    const auto at = packetTimes(r.url, "a");
    ASSERT_FALSE(at.empty());
    EXPECT_LE(at.front(), 1024.0 / 48000 + 1e-6);
}

// A recording from its start, once its sound has begun: sound that comes late, here a
// second after its pictures (within the stall limit), keeps its time. No silence goes in
// before it, so the file's sound is silent only before the first sound and ends with it.
TEST(VnSyncerSegments, RecordingFromItsStartKeepsTheTimeOfLateSound)
{
    Rig r;
    ASSERT_TRUE(r.startFromStart(3600));
    ASSERT_TRUE(vnWait([&] { return r.s.audioSendIdleForTest(); }));
    // 0.5 s of pictures before any sound, then sound with the pictures.
    for (int k = 0; k < 15; ++k)
        r.video(frameMs(k));
    int audioFrames = 0;
    const auto soundMs = [&](int n) { return frameMs(15) + (int64_t(n) * 1024) / 48; };
    const auto soundUntil = [&](int64_t ms) {
        for (; soundMs(audioFrames) + 1024 / 48 <= ms; ++audioFrames)
            r.s.pushAudioFrame(s32Frame(soundMs(audioFrames), int64_t(audioFrames) * 1024));
    };
    for (int k = 15; k < 30; ++k) {
        soundUntil(frameMs(k));
        r.video(frameMs(k));
    }
    // A second of pictures while the sound of that second is still on its way.
    for (int k = 30; k < 60; ++k)
        r.video(frameMs(k));
    // The check thread looks at the syncer with the sound that far behind; on the test's
    // clock no time has passed, so the sound has not stalled.
    const int64_t passes = r.s.audioCounters().checkPasses;
    ASSERT_TRUE(vnWait([&] { return r.s.audioCounters().checkPasses > passes; }));
    // It comes, and the sound goes on with the pictures.
    soundUntil(frameMs(59));
    for (int k = 60; k < 90; ++k) {
        soundUntil(frameMs(k));
        r.video(frameMs(k));
    }
    const int64_t soundEnd = soundMs(audioFrames);
    // A second of pictures more: all the sound has its pictures.
    for (int k = 90; k < 120; ++k)
        r.video(frameMs(k));
    ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() < 1024; }));
    r.s.removeSender(r.url);

    EXPECT_TRUE(decodesCleanly(r.url));
    const auto found = silences(r.url);
    std::string shown;
    for (const auto& [start, length] : found)
        shown += std::to_string(start) + " s for " + std::to_string(length) + " s\n";
    EXPECT_EQ(found.size(), 1u) << shown;
    ASSERT_FALSE(found.empty());
    EXPECT_NEAR(found[0].first, 0.0, 0.03);
    EXPECT_NEAR(found[0].second * 1000, double(frameMs(15) - frameMs(0)), 30.0);
    const auto at = packetTimes(r.url, "a");
    ASSERT_FALSE(at.empty());
    EXPECT_LE((at.back() * 1000) + 1024.0 / 48, double(soundEnd - frameMs(0)) + 25.0);
}

// A cut on a recording's one time line while its sound arrives 300 ms behind its pictures:
// the next file's sound starts with the sample captured at its first picture, so a beep
// captured a second after the cut is heard a second into that file.
TEST(VnSyncerSegments, CutOnTheOneTimeLineStartsTheSoundAtTheCutSample)
{
    Rig r;
    ASSERT_TRUE(r.startFromStart(2));
    ASSERT_TRUE(vnWait([&] { return r.s.audioSendIdleForTest(); }));
    constexpr int64_t kBeepSample = 3000 * 48;  // captured at kV0 + 3 s, 1 s after the cut
    int audioFrames = 0;
    const auto soundUntil = [&](int64_t ms) {
        for (; kV0 + (int64_t(audioFrames) * 1024) / 48 <= ms; ++audioFrames) {
            AVFrame* f = s32Frame(kV0 + (int64_t(audioFrames) * 1024) / 48, 0);
            auto* d = reinterpret_cast<int32_t*>(f->data[0]);
            for (int i = 0; i < 1024; ++i) {
                const int64_t n = int64_t(audioFrames) * 1024 + i;
                d[2 * i] = d[2 * i + 1] = n >= kBeepSample && n < kBeepSample + 480 ? d[2 * i] : 0;
            }
            r.s.pushAudioFrame(f);
        }
    };
    for (int k = 0; k < 150; ++k) {
        soundUntil(frameMs(k) - 300);
        r.video(frameMs(k));
    }
    soundUntil(frameMs(149));
    for (int k = 150; k < 160; ++k)
        r.video(frameMs(k));
    ASSERT_TRUE(vnWait([&] { return r.s.audioFifoSize() < 1024; }));
    r.s.removeSender(r.url);

    const std::string open = r.log.first("[SEG-OPEN#1]");
    const size_t at = open.find("newFile=");
    ASSERT_NE(at, std::string::npos) << "no second file";
    const std::string second = open.substr(at + 8);
    EXPECT_EQ(r.log.count("[SEGMENT] cut at sample " + std::to_string(2000 * 48) + ","), 1);
    // On the file's own time line, where its pictures start at 0.
    const std::vector<float> x = audioFromZero(second);
    size_t onset = 0;
    while (onset < x.size() && std::abs(x[onset]) < 0.1f)
        ++onset;
    ASSERT_LT(onset, x.size()) << "no beep in " << second;
    std::printf("second file: beep captured 1000 ms after the cut heard at %.1f ms\n", onset / 48.0);
    EXPECT_NEAR(onset / 48.0, 1000.0, 2.0);
}
