/*
 * Feeds timed buffer errors to a drift compensator and checks both its bookkeeping and its effect
 * on a real libswresample converter. An error in milliseconds becomes samples, is multiplied by
 * the gain and limited by a ppm bound, and the result goes to the attached converter. The first
 * feed with a converter attached only starts the evaluation window; later feeds evaluate once the
 * interval has passed. The effect is measured by running the same input through a steered and a
 * plain converter and subtracting their output counts.
 */
#include "SRCDriftCompensator.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Input and output formats are equal, so swresample has no need to resample until a compensation
// is set. The caller owns the context and releases it with swr_free.
SwrContext* identitySwr()
{
    SwrContext* s = nullptr;
    AVChannelLayout st = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&s, &st, AV_SAMPLE_FMT_S32, 48000, &st, AV_SAMPLE_FMT_S32, 48000, 0, nullptr);
    swr_init(s);
    return s;
}

// Output samples of `s` for `n` input samples fed in 960-sample blocks.
int64_t outputFor(SwrContext* s, int n)
{
    // The samples are interleaved stereo, so a block of 960 takes 1920 values. The output has room
    // for 4096 samples per call, well above 960 plus any correction used here. An n that is not a
    // multiple of 960 is rounded up to whole blocks.
    std::vector<int32_t> in(960 * 2, 1000), out(4096 * 2);
    int64_t total = 0;
    for (int done = 0; done < n; done += 960) {
        const uint8_t* src[] = {reinterpret_cast<const uint8_t*>(in.data())};
        uint8_t* dst[] = {reinterpret_cast<uint8_t*>(out.data())};
        total += swr_convert(s, dst, 4096, src, 960);
    }
    return total;
}

// At 48 samples per ms the dead zone of 480 samples is 10 ms. One interval of 2000 ms spans 96000
// samples, and 200 ppm of that is 19.2, so a correction can reach 19 samples. An error of 20 ms is
// 960 samples and asks for 480 at gain 0.5, far over that limit.
SRCDriftConfig dacConfig()
{
    SRCDriftConfig c;
    c.tag = "dac";
    c.mode = 1;
    c.sampleRate = 48000;
    c.evalIntervalMs = 2000;
    c.thresholdSamples = 480;
    c.correctionGain = 0.5;
    c.maxPpm = 200;
    c.emaAlpha = 0.1;
    c.capacity = 7;
    return c;
}

}  // namespace

TEST(DriftCompensator, ClampsTo19SamplesOver96000AndConverterObeys)
{
    vn::test::LogCapture log;
    SwrContext* steered = identitySwr();
    SwrContext* plain = identitySwr();
    swr_set_compensation(plain, 0, 96000);  // same resampling path, no correction
    SRCDriftCompensator comp(dacConfig());
    comp.setSwrContext(steered);
    // The feed at 0 opens the window, and those at 2000, 4000, 6000 and 8000 each evaluate and
    // clamp, which gives the four clamps.
    for (long long t = 0; t <= 8000; t += 2000)
        comp.feedError(20.0, t);
    EXPECT_EQ(comp.clamps(), 4u);
    EXPECT_TRUE(comp.isActive());
    EXPECT_EQ(comp.currentCorrection(), 19);
    // CLAMP is logged at 2000 and, repeated, only once 5000 ms later (8000).
    EXPECT_EQ(log.count("action=CLAMP"), 2);
    EXPECT_TRUE(log.contains("[SRC_DRIFT][dac][BD] level=20.00ms (960smpl)"));
    // The 5 s heartbeat gives the correction in force as a rate: 19 of 96000 samples.
    EXPECT_TRUE(log.contains("[SRC_CORR][dac] t=0ms correction=0.0ppm (0 samples over 96000) max=200ppm"));
    EXPECT_TRUE(log.contains("[SRC_CORR][dac] t=6000ms correction=197.9ppm (19 samples over 96000) max=200ppm"));

    // Twice the compensation distance is fed, so the whole correction is spent and the rest runs
    // at the nominal rate. No audio was converted between the evaluations, so each setting
    // replaced the one before: the difference is 19 samples, not 4 x 19. Comparing with the plain
    // converter cancels the resampler's own delay.
    const int64_t steeredOut = outputFor(steered, 2 * 96000);
    const int64_t plainOut = outputFor(plain, 2 * 96000);
    EXPECT_NEAR(double(steeredOut - plainOut), 19.0, 1.0);

    // Back in the dead zone: 19 halves to 9, which ends the correction at once.
    for (int i = 0; i < 40; ++i)
        comp.feedError(0.0, 8000 + 100 * i);
    comp.feedError(0.0, 10000);
    EXPECT_FALSE(comp.isActive());
    EXPECT_EQ(comp.currentCorrection(), 0);
    EXPECT_TRUE(log.contains("action=DECAY_DONE"));
    swr_free(&steered);
    swr_free(&plain);
}

TEST(DriftCompensator, DecayTable40To20To10ToDone)
{
    SwrContext* s = identitySwr();
    SRCDriftConfig c;
    c.tag = "t";
    c.mode = 0;
    c.evalIntervalMs = 1000;
    c.thresholdSamples = 100;
    c.correctionGain = 0.3;
    c.maxPpm = 5000;
    c.emaAlpha = 1.0;  // no smoothing: the table is about the decay steps
    SRCDriftCompensator comp(c);
    comp.setSwrContext(s);
    // The divisor 48 presumes the default rate of 48000. The level lies above the threshold of
    // 100, and 40 lies below the limit of 240 (5000 ppm of 48000), so this counts as a
    // compensation and not as a clamp.
    const double err = 40.0 / 0.3 / 48.0;  // level 133.3 samples -> wanted 40
    comp.feedError(err, 0);
    comp.feedError(err, 1000);
    ASSERT_EQ(comp.currentCorrection(), 40);
    ASSERT_EQ(comp.compensations(), 1u);
    struct Step {
        long long t;
        int correction;
        bool active;
    };
    // Each evaluation in the dead zone halves the correction. 10 survives, while the next half, 5,
    // ends it; that final step still counts as a decay.
    for (const Step& st : {Step{2000, 20, true}, Step{3000, 10, true}, Step{4000, 0, false}}) {
        comp.feedError(0.0, st.t);
        EXPECT_EQ(comp.currentCorrection(), st.correction) << st.t;
        EXPECT_EQ(comp.isActive(), st.active) << st.t;
    }
    EXPECT_EQ(comp.decays(), 3u);
    // With no correction left to decay, an evaluation in the dead zone counts as a skip.
    comp.feedError(0.0, 5000);
    EXPECT_EQ(comp.skips(), 1u);
    swr_free(&s);
}

TEST(DriftCompensator, ZeroPpmAndNonPositiveGainApplyNothing)
{
    SwrContext* s = identitySwr();
    // The first pair wants 480 samples against a limit of 0; the second wants 0 because its gain
    // is 0. Both still evaluate, and the sum of the two counters leaves open which of them records
    // it.
    for (auto [ppm, gain] : {std::pair{0.0, 0.5}, std::pair{200.0, 0.0}}) {
        SRCDriftConfig c = dacConfig();
        c.maxPpm = ppm;
        c.correctionGain = gain;
        SRCDriftCompensator comp(c);
        comp.setSwrContext(s);
        comp.feedError(20, 0);
        comp.feedError(20, 2000);
        EXPECT_EQ(comp.evaluations(), 1u);
        EXPECT_EQ(comp.currentCorrection(), 0);
        EXPECT_EQ(comp.clamps() + comp.compensations(), 1u);
    }
    swr_free(&s);
}

TEST(DriftCompensator, FeedWithoutConverterIsInert)
{
    SRCDriftCompensator comp(dacConfig());
    // Without a converter these feeds neither smooth the error nor open a window. Had they opened
    // one, the feed at 6000 would already have evaluated.
    comp.feedError(20, 0);
    comp.feedError(20, 5000);
    EXPECT_EQ(comp.evaluations(), 0u);
    EXPECT_DOUBLE_EQ(comp.smoothedError(), 0.0);
    SwrContext* s = identitySwr();
    comp.setSwrContext(s);
    comp.feedError(20, 6000);  // starts the windows
    EXPECT_EQ(comp.evaluations(), 0u);
    comp.feedError(20, 8000);
    EXPECT_EQ(comp.evaluations(), 1u);
    // reset restarts the evaluation at once
    comp.reset();
    // This feed opens a new window, and 9000 is only 900 ms into it, short of the 2000 ms
    // interval.
    comp.feedError(20, 8100);
    comp.feedError(20, 9000);
    EXPECT_EQ(comp.evaluations(), 1u);
    swr_free(&s);
}

TEST(DriftCompensator, ValidationAndHeadroomWarnings)
{
    vn::test::LogCapture log;
    // correctionGain is left at its default, which the log shows as 0.000. Unlike the other bad
    // values it is only reported, not replaced.
    SRCDriftConfig bad;
    bad.tag = "bad";
    bad.sampleRate = 0;
    bad.evalIntervalMs = 0;
    bad.emaAlpha = 1.5;
    bad.maxPpm = -1;
    bad.thresholdSamples = -3;
    SRCDriftCompensator comp(bad);
    EXPECT_EQ(comp.config().sampleRate, 48000);
    EXPECT_EQ(comp.config().evalIntervalMs, 1000);
    EXPECT_DOUBLE_EQ(comp.config().emaAlpha, 0.1);
    EXPECT_DOUBLE_EQ(comp.config().maxPpm, 200.0);
    EXPECT_EQ(comp.config().thresholdSamples, 0);
    for (const char* text : {"[SRC_DRIFT][bad] invalid sampleRate=0, forcing 48000",
                             "[SRC_DRIFT][bad] invalid evalIntervalMs=0, forcing 1000",
                             "[SRC_DRIFT][bad] invalid emaAlpha=1.500 (must be in (0,1]), forcing 0.1",
                             "[SRC_DRIFT][bad] correctionGain=0.000 ≤ 0, compensator in observe-only mode",
                             "[SRC_DRIFT][bad] invalid maxPpm=-1.0, forcing 200",
                             "[SRC_DRIFT][bad] invalid thresholdSamples=-3, forcing 0"})
        EXPECT_TRUE(log.contains(text)) << text;

    // Virtual microphone figures: 1200-sample dead zone over 960 samples of headroom.
    SRCDriftConfig vmac;
    vmac.tag = "vmac";
    vmac.evalIntervalMs = 5000;
    vmac.thresholdSamples = 1200;
    vmac.correctionGain = 0.5;
    vmac.maxPpm = 200;
    vmac.emaAlpha = 0.05;
    vmac.capacity = 8;
    SRCDriftCompensator v(vmac);
    // Headroom is (capacity - target) x frameMs: (8 - 7) x 20 ms is 960 samples. The check works
    // with no converter attached, and the second feed must not repeat the warning.
    v.feedBufferDepth(7, 7, 20.0, 0);
    v.feedBufferDepth(7, 7, 20.0, 20);
    EXPECT_EQ(log.count("[SRC_DRIFT][vmac] HEADROOM WARNING: thresholdSamples=1200 >= headroomSamples=960.0"), 1);
}

TEST(DriftCompensator, NegativeErrorClampsToMinus19AndConverterDropsThem)
{
    SwrContext* steered = identitySwr();
    SwrContext* plain = identitySwr();
    swr_set_compensation(plain, 0, 96000);
    SRCDriftCompensator comp(dacConfig());
    comp.setSwrContext(steered);
    for (long long t = 0; t <= 8000; t += 2000)
        comp.feedError(-20.0, t);  // wanted -480 samples, limit 19.2
    EXPECT_EQ(comp.clamps(), 4u);
    EXPECT_EQ(comp.compensations(), 0u);
    EXPECT_TRUE(comp.isActive());
    // The limit of 19.2 is cut toward zero for both signs, since 20 samples over 96000 would be
    // 208 ppm and break the 200 ppm bound.
    EXPECT_EQ(comp.currentCorrection(), -19);

    const int64_t steeredOut = outputFor(steered, 2 * 96000);
    const int64_t plainOut = outputFor(plain, 2 * 96000);
    EXPECT_NEAR(double(steeredOut - plainOut), -19.0, 1.0);
    swr_free(&steered);
    swr_free(&plain);
}

// A buffer deeper than its target means the stream must produce fewer samples:
// the error is (target - depth) x frameMs, and the converter follows its sign.
TEST(DriftCompensator, BufferDepthErrorSignAndScaleReachTheConverter)
{
    struct Case {
        double depth;
        int target;
        double frameMs;
        double errorMs;  // (target - depth) x frameMs
        int correction;  // 0.3 x error in samples, within 240 (5000 ppm of 48000)
    };
    // Half a frame too deep is -10 ms or -480 samples, and 0.3 of that is -144. One full frame of
    // 21.33 ms is -1024 samples, which would give -307 and is held at -240.
    for (const Case& c : {Case{3.5, 3, 20.0, -10.0, -144}, Case{2.5, 3, 20.0, 10.0, 144},
                          Case{4.0, 3, 21.333333333333332, -21.333333333333332, -240}, Case{3.0, 3, 20.0, 0.0, 0}}) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " target " << c.target);
        SwrContext* steered = identitySwr();
        SwrContext* plain = identitySwr();
        // Both on the resampling path, so a correction of 0 compares like with like.
        swr_set_compensation(steered, 0, 48000);
        swr_set_compensation(plain, 0, 48000);
        SRCDriftConfig cfg;
        cfg.tag = "depth";
        cfg.evalIntervalMs = 1000;
        cfg.thresholdSamples = 100;
        cfg.correctionGain = 0.3;
        cfg.maxPpm = 5000;
        cfg.emaAlpha = 1.0;  // the smoothed error is the last one fed
        SRCDriftCompensator comp(cfg);
        comp.setSwrContext(steered);
        comp.feedBufferDepth(c.depth, c.target, c.frameMs, 0);
        EXPECT_NEAR(comp.smoothedError(), c.errorMs, 1e-9);
        comp.feedBufferDepth(c.depth, c.target, c.frameMs, 1000);
        EXPECT_EQ(comp.currentCorrection(), c.correction);
        EXPECT_EQ(comp.isActive(), c.correction != 0);

        const int64_t steeredOut = outputFor(steered, 2 * 48000);
        const int64_t plainOut = outputFor(plain, 2 * 48000);
        EXPECT_NEAR(double(steeredOut - plainOut), double(c.correction), 1.0);
        // The rate reported is the one the converter applies over its 48000 samples.
        EXPECT_NEAR(comp.correctionPpm(), double(steeredOut - plainOut) * 1e6 / 48000, 1.5e6 / 48000);
        swr_free(&steered);
        swr_free(&plain);
    }
}
