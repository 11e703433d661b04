// The two-lane coherence canceller: delay found from the lanes' envelopes, and a second
// lane that repeats the reference removed from the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include "mix/vntp_mcoh.h"
#include "vntp/vntp_mix.h"
}

namespace {

// Speech-like test signal: noise whose loudness changes every 40 ms, so the envelope
// has structure to correlate.
struct Source {
    uint32_t seed = 12345;
    int64_t n = 0;
    // Replaced by the first call to next(), because n is 0 then and a new loudness is drawn.
    double gain = 0.3;

    // The gain lies between 0.05 and 0.45 and u between -0.5 and 0.5, so samples stay within about
    // 14745 and cannot overflow int16_t. A fixed seed gives each Source the same sequence.
    int16_t next()
    {
        if (n++ % 1920 == 0) {
            seed = seed * 1664525u + 1013904223u;
            gain = 0.05 + 0.4 * double(seed >> 8) / double(1u << 24);
        }
        seed = seed * 1664525u + 1013904223u;
        const double u = double(seed >> 8) / double(1u << 24) - 0.5;
        return int16_t(std::lround(u * 2.0 * gain * 32767.0));
    }
};

// Runs blocks of a reference and a second lane that repeats it `delay` samples later.
struct Pair {
    Source src;
    // Holds every reference sample since the start, so a delay may reach back over any number of
    // blocks.
    std::vector<int16_t> history;
    int delay;
    explicit Pair(int d) : delay(d) {}

    void block(int16_t* ref, int16_t* second, bool silentSecond = false)
    {
        for (int i = 0; i < 480; ++i) {
            ref[i] = src.next();
            history.push_back(ref[i]);
            // The newest sample is at size() - 1, so j is the one delay samples before it. With a
            // delay of 300 the first 300 values are negative and yield silence; the next yields
            // history[0].
            const int64_t j = int64_t(history.size()) - 1 - delay;
            second[i] = (silentSecond || j < 0) ? 0 : history[size_t(j)];
        }
    }
};

// Summed in double: 480 full-scale squares come to about 5 x 10^11, beyond 32 bits.
double energy(const int16_t* s, int n)
{
    double e = 0;
    for (int i = 0; i < n; ++i) e += double(s[i]) * s[i];
    return e;
}

}  // namespace

// The canceller accepts 48 kHz and blocks of 480 samples. A refused call must not count as a
// block, and the statistics call must accept a null handle.
TEST(McohCanceller, WrongBlockSizeChangesNothing)
{
    vntp_mcoh_s* c = vntp_mcoh_create(48000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(vntp_mcoh_create(44100), nullptr);
    int16_t a[481] = {}, b[481] = {}, oa[481], ob[481];
    EXPECT_EQ(vntp_mcoh_process(c, a, b, oa, ob, 481), -1);
    EXPECT_EQ(vntp_mcoh_process(c, nullptr, b, oa, ob, 480), -1);
    vntp_mcoh_stats_s st;
    vntp_mcoh_get_stats(c, &st);
    EXPECT_EQ(st.blocks, 0u);
    vntp_mcoh_get_stats(nullptr, &st);
    EXPECT_EQ(st.blocks, 0u);
    vntp_mcoh_destroy(c);
}

TEST(McohCanceller, SilentSecondLaneNeverMovesTheDelay)
{
    vntp_mcoh_s* c = vntp_mcoh_create(48000);
    Pair pair(300);
    int16_t ref[480], sec[480], oref[480], osec[480];
    for (int b = 0; b < 400; ++b) {
        pair.block(ref, sec, true);
        ASSERT_EQ(vntp_mcoh_process(c, ref, sec, oref, osec, 480), 0);
    }
    // 5760 samples, or 120 ms, is the delay a new canceller starts with. Four seconds without a
    // second signal to correlate must leave it there.
    EXPECT_EQ(vntp_mcoh_applied_delay(c), 5760);
    vntp_mcoh_destroy(c);
}

TEST(McohCanceller, FindsTheLagAndCancelsADelayedCopy)
{
    struct Case {
        int lag;
        int delay;
    };
    // The second lane is given 5760 - lag; a lag of 5760 or more gives 0; a change
    // below 480 samples leaves the delay to the filter.
    for (const Case& k : {Case{240, 5760}, Case{1200, 4560}, Case{6000, 0}}) {
        vntp_mcoh_s* c = vntp_mcoh_create(48000);
        Pair pair(k.lag);
        int16_t ref[480], sec[480], oref[480], osec[480];
        double in = 0, out = 0;
        for (int b = 0; b < 1200; ++b) {
            pair.block(ref, sec);
            ASSERT_EQ(vntp_mcoh_process(c, ref, sec, oref, osec, 480), 0);
            // Measures only the last second of twelve, after the delay has been found and the
            // filter has had time to adapt.
            if (b >= 1100) {
                in += energy(sec, 480);
                out += energy(osec, 480);
            }
        }
        EXPECT_EQ(vntp_mcoh_applied_delay(c), k.delay) << "lag " << k.lag;
        vntp_mcoh_stats_s st;
        vntp_mcoh_get_stats(c, &st);
        EXPECT_GT(st.cancel_db_q8, 0) << "lag " << k.lag;
        // Half the energy is a reduction of 3 dB.
        EXPECT_LT(out, in * 0.5) << "lag " << k.lag << ": the copy is mostly removed";
        if (k.lag == 240) {
            // The reference comes out 5760 samples (120 ms) late.
            const std::vector<int16_t>& h = pair.history;
            // The newest reference block starts 480 samples before the end of the history, and the
            // output block 5760 before that. The comparison is exact: the reference is delayed but
            // not altered.
            EXPECT_EQ(std::memcmp(oref, &h[h.size() - 480 - 5760], sizeof oref), 0);
        }
        vntp_mcoh_destroy(c);
    }
}

// The canceller is created with the mixer when coherence is on in sum mode, and is left out when
// duck is set as well. Whether it runs is decided block by block from the current mode.
TEST(McohCanceller, MixerRunsItOnlyForTwoLanesInSumMode)
{
    vntp_mcam_mix_cfg_s cfg;
    vntp_mcam_mix_cfg_default(&cfg);
    cfg.mode = VNTP_MIX_SUM;
    cfg.coherence = 1;
    vntp_mcam_mixer_t* m = vntp_mcam_mixer_create(1, 48000, &cfg);
    vntp_mcam_mix_stats_s st{};
    vntp_mcam_mix_get_stats_sized(m, &st, sizeof st);
    EXPECT_EQ(st.coh_exists, 1);

    Pair pair(240);
    std::vector<int16_t> ref(480), sec(480), out(480);
    vntp_pcm_lane_s items[2] = {};
    items[0].lane = 0;
    items[1].lane = 1;
    items[0].pcm = ref.data();
    items[1].pcm = sec.data();
    items[0].samples = items[1].samples = 480;
    vntp_pcm_info_s info{};
    info.lanes = 2;
    info.items = items;
    pair.block(ref.data(), sec.data());
    ASSERT_EQ(vntp_mcam_mix_block(m, &info, out.data(), 480, nullptr), 0);
    // The reference lane comes through the canceller 120 ms late: silence at first.
    EXPECT_EQ(energy(out.data(), 480), 0.0);

    vntp_mcam_mixer_set_mode(m, VNTP_MIX_SELECT);
    // The same input block is mixed again, so only the mode can account for the difference.
    ASSERT_EQ(vntp_mcam_mix_block(m, &info, out.data(), 480, nullptr), 0);
    EXPECT_GT(energy(out.data(), 480), 0.0) << "other modes bypass it";
    vntp_mcam_mixer_destroy(m);

    cfg.duck = 1;
    m = vntp_mcam_mixer_create(1, 48000, &cfg);
    vntp_mcam_mix_get_stats_sized(m, &st, sizeof st);
    EXPECT_EQ(st.coh_exists, 0) << "not beside a ducker";
    vntp_mcam_mixer_destroy(m);
}

// A real cosine of five cycles splits evenly between bin 5 and its mirror, 1024 - 5 = 1019, giving
// 512 in each. The forward transform is therefore unscaled, and the inverse must divide by 1024 to
// restore the input.
TEST(McohFft, RoundTripAndASingleTone)
{
    std::vector<float> re(1024), im(1024, 0.0f);
    for (int i = 0; i < 1024; ++i) re[size_t(i)] = float(std::cos(2 * M_PI * 5 * i / 1024.0));
    std::vector<float> orig = re;
    vntp_mcoh_fft(re.data(), im.data(), 0);
    EXPECT_NEAR(re[5], 512.0f, 1e-2);
    EXPECT_NEAR(re[1019], 512.0f, 1e-2);
    EXPECT_NEAR(re[6], 0.0f, 1e-2);
    vntp_mcoh_fft(re.data(), im.data(), 1);
    for (int i = 0; i < 1024; ++i) ASSERT_NEAR(re[size_t(i)], orig[size_t(i)], 1e-4);
}

// Random complex input against a direct transform in double, both ways.
TEST(McohFft, MatchesADirectTransform)
{
    uint32_t seed = 77;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(double(seed >> 8) / double(1u << 24) - 0.5);
    };
    for (int inverse = 0; inverse <= 1; ++inverse) {
        std::vector<float> re(1024), im(1024);
        for (int i = 0; i < 1024; ++i) {
            re[size_t(i)] = next();
            im[size_t(i)] = next();
        }
        std::vector<double> dr(1024), di(1024);
        const double sign = inverse ? 1.0 : -1.0;
        for (int k = 0; k < 1024; ++k)
            for (int n = 0; n < 1024; ++n) {
                // Reducing k x n modulo 1024 as an integer keeps the angle within one turn, so
                // large products cost no precision in the sine and cosine.
                const double a = sign * 2.0 * M_PI * double((int64_t(k) * n) % 1024) / 1024.0;
                dr[size_t(k)] += re[size_t(n)] * std::cos(a) - im[size_t(n)] * std::sin(a);
                di[size_t(k)] += re[size_t(n)] * std::sin(a) + im[size_t(n)] * std::cos(a);
            }
        // Works in place, so the direct transform has to be finished before this call overwrites
        // its input.
        vntp_mcoh_fft(re.data(), im.data(), inverse);
        const double scale = inverse ? 1.0 / 1024.0 : 1.0;
        double worst = 0, peak = 0;
        for (int k = 0; k < 1024; ++k) {
            peak = std::max(peak, std::hypot(dr[size_t(k)], di[size_t(k)]) * scale);
            worst = std::max(worst,
                             std::hypot(re[size_t(k)] - dr[size_t(k)] * scale, im[size_t(k)] - di[size_t(k)] * scale));
        }
        // The error is relative to the largest bin, so the limit holds for both directions despite
        // their different scales.
        EXPECT_LT(worst / peak, 1e-5) << "inverse " << inverse;
    }
}
