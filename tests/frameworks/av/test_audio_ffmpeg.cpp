// The FFmpeg-backed stages against the ffmpeg program on the same input.
#include "AudioFilter.h"
#include "AudioResample.h"
#include "AudioTestUtil.h"
#include "VnAudioGainer.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace audiotest;

namespace {
// Google Test builds a new fixture object for each test, so every test gets its own temporary
// directory and names such as in.s32 and ref.s32 can be reused without clashing. The directory
// goes away with the fixture.
class FfmpegOracle : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
    QTemporaryDir dir_;
};
}  // namespace

TEST_F(FfmpegOracle, IdentityResampleIsBitExact)
{
    const PcmParams s32{AV_SAMPLE_FMT_S32, 48000, AV_CH_LAYOUT_STEREO};
    AudioResample r(s32, s32);
    ASSERT_EQ(r.Initialize(), 0);
    std::mt19937 rng(7);
    for (int block = 0; block < 5; ++block) {
        // Full-range random 32-bit values make the memcmp below strict: a detour through 32-bit
        // float, with its 24-bit mantissa, would lose low bits and fail.
        std::vector<int32_t> in(960 * 2);
        for (auto& s : in)
            s = int32_t(rng());
        AVFrame* f = makeFrame(in.data(), 960, AV_SAMPLE_FMT_S32, 48000, 2, 1000 + block * 20);
        AVFrame* out = r.Resample(f);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->nb_samples, 960);
        EXPECT_EQ(out->pts, 1000 + block * 20);
        EXPECT_EQ(std::memcmp(out->data[0], in.data(), in.size() * 4), 0) << "block " << block;
        av_frame_free(&f);
    }
}

TEST_F(FfmpegOracle, Resample44100To48000MatchesAresample)
{
    const int inRate = 44100, total = 44100;  // 1 s
    const auto signal = toneStereo(inRate, total);
    writeRaw(path("in.f32"), signal);
    ASSERT_TRUE(runFfmpeg("-f f32le -ar 44100 -ac 2 -i " + path("in.f32") + " -af aresample=48000 -f f32le " +
                          path("ref.f32")));
    const auto ref = readRaw<float>(path("ref.f32"));
    ASSERT_GT(ref.size(), 40000u * 2);

    AudioResample r({AV_SAMPLE_FMT_FLT, 44100, AV_CH_LAYOUT_STEREO}, {AV_SAMPLE_FMT_FLT, 48000, AV_CH_LAYOUT_STEREO});
    ASSERT_EQ(r.Initialize(), 0);
    std::vector<float> ours;
    // 100 blocks of 441 frames cover the whole second. The converter carries state from block to
    // block, so all blocks must go through the same object in order.
    for (int pos = 0; pos + 441 <= total; pos += 441) {  // 10 ms blocks
        AVFrame* f = makeFrame(signal.data() + 2 * pos, 441, AV_SAMPLE_FMT_FLT, 44100, 2);
        // A block that yields no output is skipped, not treated as an error. The returned frame is
        // not freed by the callers here, unlike the one popFrame hands out in runGainer.
        if (AVFrame* o = r.Resample(f)) {
            const float* p = reinterpret_cast<const float*>(o->data[0]);
            ours.insert(ours.end(), p, p + 2 * o->nb_samples);
        }
        av_frame_free(&f);
    }
    // Nothing drains the converter after the last block, so our stream may end a little before the
    // reference; only the common prefix is compared.
    const size_t n = std::min(ours.size(), ref.size());
    ASSERT_GT(n, 46000u * 2) << "almost a second of output";
    double maxErr = 0;
    for (size_t i = 0; i < n; ++i)
        maxErr = std::max(maxErr, double(std::fabs(ours[i] - ref[i])));
    EXPECT_LT(maxErr, 1e-4);
}

// Each block gives out what the converter holds: the delay stays at the filter's own and
// does not grow block after block.
TEST_F(FfmpegOracle, ResampleKeepsUpWithItsInput)
{
    for (const int inRate : {44100, 32000, 22050}) {
        // Integer division gives 220 frames for 22050 Hz, slightly under 10 ms. The expected total
        // is computed from the block size, so it stays right: 220 * 1000 * 48000 / 22050 = 478911.
        const int block = inRate / 100, blocks = 1000;  // 10 s of 10 ms blocks
        const auto signal = toneStereo(inRate, block);
        AudioResample r({AV_SAMPLE_FMT_FLT, inRate, AV_CH_LAYOUT_STEREO},
                        {AV_SAMPLE_FMT_FLT, 48000, AV_CH_LAYOUT_STEREO});
        ASSERT_EQ(r.Initialize(), 0);
        long total = 0;
        for (int b = 0; b < blocks; ++b) {
            AVFrame* f = makeFrame(signal.data(), block, AV_SAMPLE_FMT_FLT, inRate, 2);
            if (AVFrame* o = r.Resample(f))
                total += o->nb_samples;
            av_frame_free(&f);
        }
        const long expected = long(block) * blocks * 48000 / inRate;
        // The slack of 64 frames is for the whole run, not per block. Losing or holding back just
        // one frame per block would leave the total 1000 short.
        EXPECT_GT(total, expected - 64) << inRate;
        EXPECT_LE(total, expected) << inRate;
    }
}

TEST_F(FfmpegOracle, ResampleFailureReportsNull)
{
    vn::test::LogCapture log;
    // Only the negative input rate is invalid. Resample is still called after the failed
    // Initialize, and must then log and return null.
    AudioResample bad({AV_SAMPLE_FMT_FLT, -5, 3}, {AV_SAMPLE_FMT_FLT, 48000, 3});
    EXPECT_EQ(bad.Initialize(), -1);
    std::vector<float> in(960 * 2, 0.f);
    AVFrame* f = makeFrame(in.data(), 960, AV_SAMPLE_FMT_FLT, 48000, 2);
    EXPECT_EQ(bad.Resample(f), nullptr);
    EXPECT_TRUE(log.contains("swr_get_out_samples failed"));
    av_frame_free(&f);
}

namespace {
// Feeds whole blocks of 960 stereo frames (1920 values), dropping a shorter remainder, and pops at
// most one frame per push. The input frame is released before the pop, and the popped frame
// belongs to the caller, who frees it.
std::vector<int32_t> runGainer(VnAudioGainer& g, const std::vector<int32_t>& in)
{
    std::vector<int32_t> out;
    for (size_t pos = 0; pos + 960 * 2 <= in.size(); pos += 960 * 2) {
        AVFrame* f = makeFrame(in.data() + pos, 960, AV_SAMPLE_FMT_S32, 48000, 2);
        g.pushFrame(f);
        av_frame_free(&f);
        if (AVFrame* o = g.popFrame()) {
            const int32_t* p = reinterpret_cast<const int32_t*>(o->data[0]);
            out.insert(out.end(), p, p + 2 * o->nb_samples);
            av_frame_free(&o);
        }
    }
    return out;
}

// The subtraction is done in 64 bits because two int32 values can differ by up to 2^32 - 1.
// Neither vector may be shorter than n; callers check the sizes first.
int64_t maxAbsDiff(const std::vector<int32_t>& a, const std::vector<int32_t>& b, size_t n)
{
    int64_t m = 0;
    for (size_t i = 0; i < n; ++i)
        m = std::max<int64_t>(m, std::llabs(int64_t(a[i]) - int64_t(b[i])));
    return m;
}
}  // namespace

TEST_F(FfmpegOracle, GainerMatchesVolumeFilterLinearAndDb)
{
    const auto in = toS32(toneStereo(48000, 960 * 20, 0.25f));
    writeRaw(path("in.s32"), in);
    struct Case {
        VolumeSettingMode mode;
        double volume;
        const char* filter;
    };
    // Both cases ask for the same gain, since 20 * log10(2) is about 6.0206 dB, so one ratio check
    // serves both.
    for (const Case& c : {Case{VOLUME_LINEAR, 2.0, "volume=2.0000"}, Case{VOLUME_DB, 6.0206, "volume=6.0206dB"}}) {
        ASSERT_TRUE(runFfmpeg("-f s32le -ar 48000 -ac 2 -i " + path("in.s32") + " -af " + c.filter +
                              " -f s32le " + path("ref.s32")));
        const auto ref = readRaw<int32_t>(path("ref.s32"));
        VnAudioGainer g;
        g.setInputFormat({AV_SAMPLE_FMT_S32, 48000, AV_CH_LAYOUT_STEREO});
        g.setVolumeSettingMode(c.mode);
        const double before = g.getVolume();
        g.setVolume(c.volume);
        EXPECT_DOUBLE_EQ(g.getVolume(), before) << "a new volume shows only after the next push";
        const auto out = runGainer(g, in);
        EXPECT_DOUBLE_EQ(g.getVolume(), c.volume);
        // Equal sizes mean that every push gave back its full block, so sample i of the output
        // belongs to sample i of the input.
        ASSERT_EQ(out.size(), in.size());
        ASSERT_GE(ref.size(), out.size());
        // 256 steps of a 32-bit sample equal one step of a 24-bit one, which leaves room for
        // rounding differences but not for a wrong gain.
        EXPECT_LE(maxAbsDiff(out, ref, out.size()), 256) << c.filter;
        // And the gain really is about x2.
        EXPECT_NEAR(double(out[200]) / double(in[200]), 2.0, 1e-3);
    }
}

TEST_F(FfmpegOracle, GainerConvertsAnyInputToS32Stereo48k)
{
    VnAudioGainer g;
    g.setInputFormat({AV_SAMPLE_FMT_FLT, 44100, AV_CH_LAYOUT_MONO});
    g.setVolumeSettingMode(VOLUME_LINEAR);
    g.setVolume(1.0);
    std::vector<float> mono(4410, 0.5f);
    AVFrame* f = makeFrame(mono.data(), 4410, AV_SAMPLE_FMT_FLT, 44100, 1);
    g.pushFrame(f);
    av_frame_free(&f);
    AVFrame* o = g.popFrame();
    // Only format, rate and channel count are checked, not the length, because rate conversion may
    // hold some frames back.
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->format, AV_SAMPLE_FMT_S32);
    EXPECT_EQ(o->sample_rate, 48000);
    EXPECT_EQ(o->ch_layout.nb_channels, 2);
    av_frame_free(&o);
}

TEST_F(FfmpegOracle, UnconfiguredGainerPassesFirstFrameThroughDefault)
{
    // Default context: s32 stereo 48 kHz at 0 dB, so the first frame passes unchanged.
    VnAudioGainer g;
    const auto in = toS32(toneStereo(48000, 960, 0.25f));
    const auto out = runGainer(g, in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_LE(maxAbsDiff(out, in, in.size()), 256);
    // No setInputFormat call was made, so the context must have come into being while the frame
    // was pushed.
    EXPECT_TRUE(g.hasContext());
}

TEST_F(FfmpegOracle, DelayFilterMatchesAdelay120)
{
    const auto in = toS32(toneStereo(48000, 960 * 20, 0.25f));
    writeRaw(path("in.s32"), in);
    // The quotes matter in a shell, where a bare | would start a pipe. The filter takes one delay
    // per channel, in milliseconds.
    ASSERT_TRUE(runFfmpeg("-f s32le -ar 48000 -ac 2 -i " + path("in.s32") + " -af 'adelay=120|120' -f s32le " +
                          path("ref.s32")));
    const auto ref = readRaw<int32_t>(path("ref.s32"));
    // The capture has to exist before the filter, because the delay string is logged during
    // construction.
    vn::test::LogCapture log;
    AudioFilter filter(48000, 2, AV_CH_LAYOUT_STEREO, AV_SAMPLE_FMT_S32, 120);
    EXPECT_TRUE(log.contains("120|120"));
    std::vector<int32_t> out;
    for (size_t pos = 0; pos + 960 * 2 <= in.size(); pos += 960 * 2) {
        AVFrame* f = makeFrame(in.data() + pos, 960, AV_SAMPLE_FMT_S32, 48000, 2);
        AVFrame* o = av_frame_alloc();
        // The output frame comes first and is allocated empty by the caller, who frees both frames
        // after each call.
        ASSERT_EQ(filter.process(o, f), 0);
        const int32_t* p = reinterpret_cast<const int32_t*>(o->data[0]);
        out.insert(out.end(), p, p + 2 * o->nb_samples);
        av_frame_free(&o);
        av_frame_free(&f);
    }
    // adelay sizes its output frames itself; the stream is what must match.
    ASSERT_GE(out.size(), in.size() - 5760 * 2);
    const size_t n = std::min(out.size(), ref.size());
    // A pure delay only moves samples, so no rounding tolerance is allowed here.
    EXPECT_EQ(maxAbsDiff(out, ref, n), 0);
    for (size_t i = 0; i < 5760 * 2; ++i)
        ASSERT_EQ(out[i], 0) << "120 ms of silence first";
    // 120 ms at 48 kHz is 5760 frames, or 11520 interleaved values, so output value 11530 must be
    // input value 10.
    EXPECT_EQ(out[5760 * 2 + 10], in[10]);
    // The same delay again does not rebuild.
    EXPECT_EQ(filter.updateDelay(120), 0);
}

TEST_F(FfmpegOracle, DelayFilterRefusesThreeChannels)
{
    // Construction itself reports nothing to the test; the refusal shows in process returning -1,
    // and it must do the same after deinit.
    AudioFilter filter(48000, 3, AV_CH_LAYOUT_SURROUND, AV_SAMPLE_FMT_S32, 120);
    std::vector<int32_t> in(960 * 3, 1);
    AVFrame* f = makeFrame(in.data(), 960, AV_SAMPLE_FMT_S32, 48000, 3);
    AVFrame* o = av_frame_alloc();
    EXPECT_EQ(filter.process(o, f), -1);
    filter.deinit();
    EXPECT_EQ(filter.process(o, f), -1);
    av_frame_free(&o);
    av_frame_free(&f);
}
