// The beamforming mixer: block schedule, overlap, fade-in, silence fallback, channel
// limits, switches, slow runs, the real beamformer on delayed lines, and the 80 ms
// earlier stamp in the synchroniser.
#include "AiMixer.h"
#include "AudioInOut.h"
#include "AudioTestUtil.h"
#include "BeamformIt.h"
#include "StreamMultipleAudioSyncHandler.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>

namespace {

constexpr uint32_t kSlots = 16;

// Stereo input of one slot; mono is what the mixer must derive from it.
struct Line {
    std::vector<float> stereo;  // interleaved, all blocks
    std::vector<double> mono;   // (L + R) / 2
};

// Distinct, non-constant left and right per slot.
Line makeLine(uint32_t slot, uint32_t frames, uint32_t seed = 1)
{
    Line l;
    std::mt19937 rng(seed * 977 + slot);
    std::uniform_real_distribution<float> d(-0.4f, 0.4f);
    l.stereo.resize(size_t(frames) * 2);
    l.mono.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        l.stereo[2 * i] = d(rng);
        l.stereo[2 * i + 1] = d(rng);
        l.mono[i] = (double(l.stereo[2 * i]) + double(l.stereo[2 * i + 1])) / 2.0;
    }
    return l;
}

// A beamformer double: records each call's channels and writes channel 0 as the result.
struct Recorder {
    std::vector<std::vector<std::vector<float>>> calls;
    bool writeResult = true;
    vn::ManualClock* clock = nullptr;
    int64_t runMs = 0;

    AiMixer::Beamformer fn()
    {
        return [this](AudioInOut* io) {
            std::vector<std::vector<float>> chans;
            for (AudioData* a : *io->channels_)
                chans.emplace_back(a->data, a->data + a->length);
            calls.push_back(chans);
            if (writeResult)
                io->writeChanData(0, chans[0].data(), int(chans[0].size()));
            if (clock)
                clock->advance(runMs);
        };
    }
};

struct Harness {
    explicit Harness(AiMixer::Beamformer bf = {}, vn::Clock clock = {})
        : mixer(
              [this](float* out, float** in, uint32_t n, uint32_t ch, uint32_t samples) {
                  ++generalCalls;
                  std::fill(out, out + ch * samples, 0.f);
                  for (uint32_t j = 0; j < n; ++j)
                      for (uint32_t i = 0; in[j] && i < ch * samples; ++i)
                          out[i] += in[j][i];
                  return samples;
              },
              std::move(bf), clock)
    {}
    // Block b of every given line (null entries stay null).
    std::vector<float> run(const std::vector<const Line*>& lines, uint32_t b, uint32_t samples)
    {
        std::vector<float*> in(kSlots, nullptr);
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k])
                in[k] = const_cast<float*>(lines[k]->stereo.data()) + size_t(b) * samples * 2;
        std::vector<float> out(size_t(samples) * 2, 99.f);
        EXPECT_EQ(mixer.aiMixerProc(out.data(), in.data(), kSlots, 2, samples), samples);
        return out;
    }
    int generalCalls = 0;
    AiMixer mixer;
};

bool allZero(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.f; });
}

}  // namespace

// Blocks 1-4 silent; block j >= 5 serves the mono of block j - 4 on both channels, the
// first served block ramping up over 480 frames; the second run carries 2400 samples
// of overlap that are cut off again.
TEST(AiMixer, ScheduleOverlapAndFadeIn)
{
    vn::test::LogCapture log;
    Recorder rec;
    Harness h(rec.fn());
    const uint32_t n = 960, blocks = 15;
    Line a = makeLine(0, n * blocks), b = makeLine(1, n * blocks);
    for (uint32_t j = 0; j < blocks; ++j) {
        const std::vector<float> out = h.run({&a, &b}, j, n);
        if (j < 4) {
            EXPECT_TRUE(allZero(out)) << "block " << j + 1;
            continue;
        }
        for (uint32_t i = 0; i < n; ++i) {
            double expect = a.mono[size_t(j - 4) * n + i];
            if (j == 4 && i < 480)
                expect *= double(i) / 480.0;
            ASSERT_NEAR(out[2 * i], expect, 1e-6) << "block " << j + 1 << " frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
    }
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0][0].size(), 4800u) << "first window: no overlap";
    EXPECT_EQ(rec.calls[1][0].size(), 7200u) << "second window: 2400 of overlap";
    for (size_t c = 0; c < 2; ++c) {
        const Line& l = c == 0 ? a : b;
        for (size_t i = 0; i < 7200; ++i)  // tail of blocks 1-5 from 2400, then blocks 6-10
            ASSERT_NEAR(rec.calls[1][c][i], l.mono[i + 2400], 1e-6) << "channel " << c << " sample " << i;
    }
    EXPECT_EQ(log.count("[AI_MIXER] Applied fade-in | samples: 480"), 1);
    EXPECT_EQ(h.generalCalls, 0);
}

struct OverlapCase {
    uint32_t samples;
    size_t first, second;
};

class AiMixerOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(AiMixerOverlap, WindowPlusOverlapStaysWithin12000)
{
    const OverlapCase c = GetParam();
    Recorder rec;
    Harness h(rec.fn());
    Line a = makeLine(0, c.samples * 10), b = makeLine(1, c.samples * 10);
    for (uint32_t j = 0; j < 10; ++j)
        h.run({&a, &b}, j, c.samples);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0][0].size(), c.first);
    EXPECT_EQ(rec.calls[1][0].size(), c.second);
}

INSTANTIATE_TEST_SUITE_P(Windows, AiMixerOverlap,
                         ::testing::Values(OverlapCase{960, 4800, 7200},     // overlap 2400
                                           OverlapCase{2000, 10000, 12000},  // at most 2000
                                           OverlapCase{2400, 12000, 12000},  // none
                                           OverlapCase{300, 1500, 2460}));   // at least 960

// The real beamformer leaves a first window of 4800 samples silent: the channel
// average is served instead, and the log counts the runs.
TEST(AiMixer, SilentBeamformerResultFallsBackToChannelAverage)
{
    vn::test::LogCapture log;
    Harness h;  // exec_beamformlt
    const uint32_t n = 960;
    Line a = makeLine(0, n * 5, 3), b = makeLine(1, n * 5, 3);
    const uint64_t before = AiMixer::runCount();
    std::vector<float> out;
    for (uint32_t j = 0; j < 5; ++j)
        out = h.run({&a, &b}, j, n);
    for (uint32_t i = 0; i < n; ++i) {
        const double expect = (a.mono[i] + b.mono[i]) / 2.0 * (i < 480 ? double(i) / 480.0 : 1.0);
        ASSERT_NEAR(out[2 * i], expect, 1e-6) << i;
    }
    EXPECT_EQ(AiMixer::runCount(), before + 1);
    EXPECT_EQ(log.count(QString("[AI_MIXER] BeamformIt output is zero, fallback to channel average | call: %1 | "
                                "extLength: 4800 | activeCount: 2")
                            .arg(before + 1)),
              1);

    // All-zero inputs stay zero through the fallback.
    Harness z;
    std::vector<float> zeros(size_t(n) * 2 * 5, 0.f);
    Line za{zeros, std::vector<double>(n * 5, 0.0)};
    for (uint32_t j = 0; j < 5; ++j)
        out = z.run({&za, &za}, j, n);
    EXPECT_TRUE(allZero(out));
}

// Fewer than two inputs: the plain sum, and collection starts again.
TEST(AiMixer, SingleInputMixesLikeTheGeneralMixerAndRestartsCollection)
{
    Recorder rec;
    Harness h(rec.fn());
    const uint32_t n = 960;
    Line a = makeLine(0, n * 12), b = makeLine(1, n * 12);
    for (uint32_t j = 0; j < 3; ++j)
        h.run({&a, &b}, j, n);
    const std::vector<float> single = h.run({&a, nullptr}, 3, n);
    EXPECT_EQ(h.generalCalls, 1);
    for (uint32_t i = 0; i < 2 * n; ++i)
        ASSERT_EQ(single[i], a.stereo[size_t(3) * n * 2 + i]);
    for (uint32_t j = 4; j < 8; ++j)
        EXPECT_TRUE(allZero(h.run({&a, &b}, j, n))) << "block " << j;
    EXPECT_TRUE(rec.calls.empty());
    h.run({&a, &b}, 8, n);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_NEAR(rec.calls[0][0][0], a.mono[size_t(4) * n], 1e-6) << "the window starts after the single block";
}

// Nine candidates: the eight lowest slots enter the beamformer.
TEST(AiMixer, AtMostEightChannels)
{
    Recorder rec;
    Harness h(rec.fn());
    const uint32_t n = 960;
    std::vector<Line> lines;
    for (uint32_t k = 0; k < 9; ++k)
        lines.push_back(makeLine(k, n * 5));
    std::vector<const Line*> ptrs;
    for (auto& l : lines)
        ptrs.push_back(&l);
    for (uint32_t j = 0; j < 5; ++j)
        h.run(ptrs, j, n);
    ASSERT_EQ(rec.calls.size(), 1u);
    ASSERT_EQ(rec.calls[0].size(), 8u);
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_NEAR(rec.calls[0][k][100], lines[k].mono[100], 1e-6) << "slot " << k;
}

// A line that joined late has a shorter history: its channel is padded with zeros.
TEST(AiMixer, ShortHistoryIsZeroPadded)
{
    Recorder rec;
    Harness h(rec.fn());
    const uint32_t n = 960;
    Line a = makeLine(0, n * 5), b = makeLine(1, n * 5), c = makeLine(2, n * 5);
    h.run({&a, &b, nullptr}, 0, n);
    h.run({&a, &b, nullptr}, 1, n);
    for (uint32_t j = 2; j < 5; ++j)
        h.run({&a, &b, &c}, j, n);
    ASSERT_EQ(rec.calls.size(), 1u);
    const auto& ch = rec.calls[0][2];
    ASSERT_EQ(ch.size(), 4800u);
    for (size_t i = 0; i < 2880; ++i)
        ASSERT_NEAR(ch[i], c.mono[size_t(2) * n + i], 1e-6);
    for (size_t i = 2880; i < 4800; ++i)
        ASSERT_EQ(ch[i], 0.f);
}

// A switch to the general mixer forgets the collected audio; back on the AI mixer the
// four silent blocks and the fade-in come again.
TEST(AiMixer, SwitchForgetsCollectionAndFadesInAgain)
{
    vn::test::LogCapture log;
    Recorder rec;
    Harness h(rec.fn());
    const uint32_t n = 960;
    Line a = makeLine(0, n * 20), b = makeLine(1, n * 20);
    for (uint32_t j = 0; j < 6; ++j)
        h.run({&a, &b}, j, n);
    ASSERT_EQ(rec.calls.size(), 1u);
    h.mixer.onMixerSwitch(MIXER_GENERAL, true);
    h.mixer.onMixerSwitch(MIXER_AI, true);
    // The pending output of the first run is still served (blocks 7-9).
    for (uint32_t j = 6; j < 9; ++j)
        EXPECT_FALSE(allZero(h.run({&a, &b}, j, n)));
    EXPECT_TRUE(allZero(h.run({&a, &b}, 9, n))) << "fifth block after the switch is the fourth collected";
    const std::vector<float> out = h.run({&a, &b}, 10, n);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1][0].size(), 4800u) << "tails forgotten: no overlap";
    EXPECT_NEAR(rec.calls[1][0][0], a.mono[size_t(6) * n], 1e-6);
    EXPECT_EQ(out[0], 0.f);
    EXPECT_NEAR(out[2 * 240], a.mono[size_t(6) * n + 240] * 0.5, 1e-6);
    EXPECT_EQ(log.count("[AI_MIXER] Applied fade-in | samples: 480"), 2);
}

TEST(AiMixer, SlowRunIsReported)
{
    for (int64_t ms : {150, 100}) {
        vn::test::LogCapture log;
        vn::ManualClock clock(1000);
        Recorder rec;
        rec.clock = &clock;
        rec.runMs = ms;
        Harness h(rec.fn(), clock);
        Line a = makeLine(0, 960 * 5), b = makeLine(1, 960 * 5);
        for (uint32_t j = 0; j < 5; ++j)
            h.run({&a, &b}, j, 960);
        EXPECT_EQ(log.count(QString("[AI_MIXER PERF WARNING] BeamformIt processing time excessive! | duration_ms: %1 | "
                                    "channels: 2 | samples: 4800 | extLength: 4800")
                                .arg(ms)),
                  ms >= 101 ? 1 : 0)
            << ms;
    }
}

// Line pair hearing one source, the second `delay` samples later.
void delayedPair(Line& a, Line& b, uint32_t frames, uint32_t delay, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.f, 0.1f);
    std::vector<float> src(frames + delay);
    for (auto& s : src)
        s = g(rng);
    a.stereo.assign(size_t(frames) * 2, 0.f);
    b.stereo.assign(size_t(frames) * 2, 0.f);
    for (size_t i = 0; i < frames; ++i) {
        a.stereo[2 * i] = a.stereo[2 * i + 1] = src[i + delay];
        b.stereo[2 * i] = b.stereo[2 * i + 1] = src[i];
    }
}

// Normalised correlation of served blocks [from, to) with the input blocks four earlier.
double alignment(const std::vector<float>& out, const Line& a, uint32_t n, uint32_t from, uint32_t to,
                 uint32_t firstInputBlock = 0)
{
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = size_t(from) * n; i < size_t(to) * n; ++i) {
        const double x = a.stereo[2 * (i - size_t(4 + firstInputBlock) * n)];
        const double y = out[i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xy / std::sqrt(xx * yy);
}

// Two lines that hear one source, the second 1 ms (48 samples) later: once the
// beamformer has a full window it aligns them, so the output is the source itself;
// the plain average of the first (too short) window is the comb (a + b) / 2.
TEST(AiMixer, DelayedLinesComeOutAligned)
{
    Harness h;  // exec_beamformlt
    const uint32_t n = 960, blocks = 40;
    Line a, b;
    delayedPair(a, b, n * blocks, 48, 7);
    std::vector<float> out;
    for (uint32_t j = 0; j < blocks; ++j) {
        const std::vector<float> o = h.run({&a, &b}, j, n);
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(o[2 * i]);
    }
    EXPECT_LT(alignment(out, a, n, 5, 9), 0.8) << "first window: channel average";
    EXPECT_GT(alignment(out, a, n, 10, blocks), 0.98);
}

// The beamformer smooths the delays of its channel positions over past runs; when other
// lines come behind the positions, that history is forgotten, so the new pair is
// aligned as soon as a window holds only its audio.
TEST(AiMixer, LineChangeForgetsSmoothedDelays)
{
    Harness h;
    const uint32_t n = 960, blocks = 40;
    Line a1, b1, a2, b2;
    delayedPair(a1, b1, n * blocks, 48, 11);
    delayedPair(a2, b2, n * blocks, 192, 12);
    std::vector<float> out;
    for (uint32_t j = 0; j < blocks; ++j) {
        if (j == 20)
            h.mixer.onMixerSwitch(MIXER_AI, false);  // another line behind slot 1
        const bool second = j >= 20;
        const std::vector<float> o = h.run({second ? &a2 : &a1, second ? &b2 : &b1}, j, n);
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(o[2 * i]);
    }
    ASSERT_GT(alignment(out, a1, n, 10, 24), 0.98);
    // The first run after the change still straddles the old lines (its overlap); the
    // second is aligned. Kept histories would hold the old delay for four more runs.
    EXPECT_GT(alignment(out, a2, n, 29, 34), 0.98);
    EXPECT_GT(alignment(out, a2, n, 34, blocks), 0.98);
}

namespace {

// Pts of the first blocks the synchroniser delivers for a USB and a network line.
std::vector<int64_t> deliveredPts(bool installAi)
{
    vn::ManualClock wall(5000);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wall);
    if (installAi)
        AiMixer::install(h);
    std::mutex m;
    std::vector<int64_t> pts;
    h.setMixerOutCallback([&](AVFrame* f) {
        std::lock_guard<std::mutex> lk(m);
        pts.push_back(f->pts);
        return 0;
    });
    h.addAudioLine(1, AUDIO_LINE_USB);
    h.addAudioLine(2, AUDIO_LINE_NETWORK);
    EXPECT_EQ(h.getActiveMixerType(), MIXER_AI);
    std::vector<float> s(960 * 2, 0.1f);
    for (int k = 0; k < 20; ++k) {
        AVFrame* f = audiotest::makeFrame(s.data(), 960, AV_SAMPLE_FMT_FLT, 48000, 2, 5000 + 20 * k);
        h.addAudioData(1, f);
        av_frame_free(&f);
    }
    h.startMixer();
    EXPECT_TRUE(vn::test::waitUntil([&] {
        std::lock_guard<std::mutex> lk(m);
        return pts.size() >= 3;
    }));
    h.stopMixer();
    std::lock_guard<std::mutex> lk(m);
    return {pts.begin(), pts.begin() + std::min<size_t>(pts.size(), 3)};
}

}  // namespace

// Installed into the synchroniser, the mixer's blocks are stamped 80 ms earlier than
// the general mixer's for the same rows.
TEST(AiMixer, SynchroniserStampsBeamformedBlocks80msEarlier)
{
    const std::vector<int64_t> general = deliveredPts(false);
    const std::vector<int64_t> ai = deliveredPts(true);
    ASSERT_EQ(general.size(), 3u);
    ASSERT_EQ(ai.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ai[i], general[i] - 80) << i;
}
