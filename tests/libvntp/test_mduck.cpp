// Ducking: gain curve, dominant election with hysteresis, leak detection, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include "util/vntp_mduck.h"
}

namespace {

// Owns the handle and releases it when a test ends, also after a failed ASSERT. It must not be
// copied, or the handle would be destroyed twice.
struct Ducker {
    vntp_mduck_s *d = vntp_mduck_create(48000);
    ~Ducker() { vntp_mduck_destroy(d); }
};

// Uniform noise within plus or minus amp, which must not exceed 32767 for the conversion to fit.
// Different seeds give unrelated lanes.
std::vector<int16_t> noise(size_t n, unsigned seed, double amp)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<int16_t> v(n);
    for (auto &x : v) x = int16_t(std::lround(amp * u(rng)));
    return v;
}

} // namespace

// Zero or 17 lanes, zero or 8193 samples and a null lane list are all refused. The buffer is 8193
// long so that even the largest request names valid memory.
TEST(VntpMduck, CreateAndRefusals)
{
    EXPECT_EQ(vntp_mduck_create(44100), nullptr);
    Ducker k;
    ASSERT_NE(k.d, nullptr);
    std::vector<int16_t> pcm(8193, 0);
    const int16_t *lanes[17];
    for (auto &p : lanes) p = pcm.data();
    int32_t gains[17];
    for (auto &g : gains) g = -5;
    EXPECT_EQ(vntp_mduck_step(k.d, lanes, 17, 480, gains), -1);
    EXPECT_EQ(vntp_mduck_step(k.d, lanes, 2, 0, gains), -1);
    EXPECT_EQ(vntp_mduck_step(k.d, lanes, 2, 8193, gains), -1);
    EXPECT_EQ(vntp_mduck_step(k.d, lanes, 0, 480, gains), -1);
    EXPECT_EQ(vntp_mduck_step(k.d, nullptr, 2, 480, gains), -1);
    // A handle whose tail mark has changed is refused. The mark is put back afterwards because
    // Ducker's destructor still has to release this handle.
    k.d->magic_tail = 0;
    EXPECT_EQ(vntp_mduck_step(k.d, lanes, 2, 480, gains), -1);
    k.d->magic_tail = 0x4B554D64u;
    // Still the fill value, so the refused calls wrote no gains.
    EXPECT_EQ(gains[0], -5);
}

// Gains start at 0 and move a fortieth of the way to their target each step: 0.025 x 32768 = 819
// after one step, then 0.049375 x 32768 = 1618 after two.
TEST(VntpMduck, GainsClimbAlongTheSmoothingCurve)
{
    Ducker k;
    auto a = noise(480, 1, 8000);
    auto b = noise(480, 2, 8000);
    const int16_t *lanes[2] = {a.data(), b.data()};
    int32_t gains[2];
    double g = 0.0;
    for (int step = 1; step <= 12; step++) { // before any analysis: targets are 1
        ASSERT_EQ(vntp_mduck_step(k.d, lanes, 2, 480, gains), 0);
        g = 0.975 * g + 0.025;
        EXPECT_EQ(gains[0], int32_t(g * 32768.0 + 0.5)) << step;
        EXPECT_EQ(gains[1], int32_t(g * 32768.0 + 0.5)) << step;
    }
    // step 13 is the first analysis step; the dominant lane is still below 20 dB, so gains hold
    int32_t before = gains[1];
    ASSERT_EQ(vntp_mduck_step(k.d, lanes, 2, 480, gains), 0);
    EXPECT_EQ(gains[1], before);
    // first step after create
    Ducker k2;
    ASSERT_EQ(vntp_mduck_step(k2.d, lanes, 2, 480, gains), 0);
    EXPECT_EQ(gains[0], 819);
}

TEST(VntpMduck, DelayedCopyIsDuckedIndependentLaneIsNot)
{
    Ducker k;
    const size_t block = 480, steps = 700;
    auto dom = noise(block * steps + 300, 3, 9000);
    auto other = noise(block * steps, 4, 9000);
    int32_t gains[3];
    for (size_t s = 0; s < steps; s++) {
        // Lane 0 reads 300 samples ahead of lane 1 in the same noise, so lane 1 repeats it 300
        // samples later. That is why dom is 300 samples longer than the other buffer.
        const int16_t *lanes[3] = {dom.data() + 300 + s * block, dom.data() + s * block, other.data() + s * block};
        ASSERT_EQ(vntp_mduck_step(k.d, lanes, 3, block, gains), 0);
    }
    vntp_mduck_stats_s st;
    vntp_mduck_get_stats(k.d, &st);
    EXPECT_EQ(st.dominant, 0u);
    EXPECT_EQ(st.leak_q15[0], 32768);
    EXPECT_EQ(st.coh_q15[0], 32768);
    EXPECT_GT(st.leak_q15[1], int32_t(0.9 * 32768)); // copy delayed by 300 samples
    EXPECT_LT(st.leak_q15[2], int32_t(0.15 * 32768));
    EXPECT_NEAR(gains[1], 6538, 20); // 32768 * 10^(-14/20)
    EXPECT_GT(gains[2], 32000);
    EXPECT_NEAR(gains[0], 32768, 5);
    // Decibels here are in units of 1/256. The duck depth of 14 dB is -3584, and the bound of
    // -3328 leaves 1 dB of room.
    EXPECT_LT(st.min_gain_db_q8, -13 * 256);
    EXPECT_EQ(st.lanes, 3u);
    EXPECT_EQ(st.steps, steps);
}

// Lane 0 starts as the dominant. A lane 6 dB louder takes over after about two seconds, and one
// only 4 dB louder never does.
TEST(VntpMduck, DominantNeedsMarginAndHold)
{
    for (double db : {6.0, 4.0}) {
        Ducker k;
        const size_t block = 480, steps = 600;
        auto quiet = noise(block * steps, 5, 4000);
        auto loud = noise(block * steps, 6, 4000 * std::pow(10.0, db / 20.0));
        int32_t gains[2];
        size_t switched_at = 0;
        for (size_t s = 0; s < steps; s++) {
            const int16_t *lanes[2] = {quiet.data() + s * block, loud.data() + s * block};
            ASSERT_EQ(vntp_mduck_step(k.d, lanes, 2, block, gains), 0);
            // Stored as s + 1, so that 0 can mean that no switch happened.
            if (!switched_at && k.d->dominant == 1) switched_at = s + 1;
        }
        if (db == 6.0) {
            EXPECT_GE(switched_at, 200u); // at least 199 steps since create
            EXPECT_LE(switched_at, 215u);
            // Exactly one switch: the quieter lane does not win the place back.
            EXPECT_EQ(k.d->switches, 1u);
        } else {
            EXPECT_EQ(switched_at, 0u);
            EXPECT_EQ(k.d->switches, 0u);
        }
    }
}

TEST(VntpMduck, SilentDominantKeepsGains)
{
    Ducker k;
    std::vector<int16_t> silence(480, 0);
    const int16_t *lanes[2] = {silence.data(), nullptr};
    int32_t gains[2], prev[2] = {0, 0};
    int analysis_steps = 0;
    for (int s = 0; s < 60; s++) {
        ASSERT_EQ(vntp_mduck_step(k.d, lanes, 2, 480, gains), 0);
        // Picks out steps on which an analysis has just run. The total reaches 1920 on the fourth
        // step, so prev already holds real gains when it is compared.
        if (k.d->analysis_count == 0 && k.d->total >= 1920) {
            EXPECT_EQ(gains[0], prev[0]);
            EXPECT_EQ(gains[1], prev[1]);
            analysis_steps++;
        }
        prev[0] = gains[0];
        prev[1] = gains[1];
    }
    EXPECT_GE(analysis_steps, 5);
    EXPECT_EQ(k.d->present[1], 0u);
    // a reset clears the analysis but keeps the gains
    int32_t g = gains[1];
    vntp_mduck_reset(k.d);
    EXPECT_EQ(k.d->total, 0u);
    EXPECT_EQ(int32_t(k.d->gain[1] * 32768.0 + 0.5), g);
}

// The leak figure against the correlation written out: best Pearson coefficient over lags
// -720..720 (step 3) between every second sample of the dominant's last 1920 samples and the
// lane's, lag d pairing D[i] with X[i - d]. Blocks repeat, so every analysis sees the same
// snapshots; full-scale samples are included.
TEST(VntpMduck, LeakIsTheBestWindowCorrelation)
{
    const size_t block = 480;
    auto d0 = noise(block, 21, 32767), x0 = noise(block, 22, 12000);
    // The most negative sample value is included on purpose; its square is the largest a sum has
    // to hold.
    d0[5] = d0[6] = d0[7] = d0[8] = -32768;
    std::vector<int16_t> D(block), X(block);
    for (size_t i = 0; i < block; i++) {
        D[i] = d0[i];
        // Adding block before taking the remainder keeps the index from going negative: i = 0
        // reads d0[443]. The peak is about 0.4 x 32768 + 12000 = 25107, which fits int16_t.
        X[i] = int16_t(std::lround(0.4 * d0[(i + block - 37) % block] + x0[i]));
    }
    std::vector<int16_t> ds(1920), xs(1920);
    for (size_t i = 0; i < 1920; i++) {
        ds[i] = D[i % block];
        xs[i] = X[i % block];
    }
    double R = 0.0;
    // The 37-sample shift is not a multiple of 3, so the lag grid steps past the exact alignment.
    // R is the best of the lags tried, not the peak at the true shift.
    for (int d = -720; d <= 720; d += 3) {
        // These limits keep i - d inside the window. For d = -720, i stops before 1200 and i - d
        // before 1920; for d = 720, i starts at 720. Both ends leave 600 pairs, against 960 at lag
        // 0.
        const int s = d > 0 ? d : 0, e = d >= 0 ? 1920 : 1920 + d;
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        int n = 0;
        for (int i = s; i < e; i += 2) {
            const double x = ds[size_t(i)], y = xs[size_t(i - d)];
            sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
            n++;
        }
        const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
        // A window without variance is skipped to avoid dividing by zero. R starts at 0, so
        // negative correlations are ignored.
        if (vx > 0 && vy > 0) R = std::max(R, (sxy - sx * sy / n) / std::sqrt(vx * vy));
    }
    // Keeps the reference value away from both ends of the scale, so a leak figure stuck at 0 or
    // at full scale could not match it.
    ASSERT_GT(R, 0.2);
    ASSERT_LT(R, 0.9);
    Ducker k;
    int32_t gains[2];
    for (int s = 0; s < 200; s++) {
        const int16_t *lanes[2] = {D.data(), X.data()};
        ASSERT_EQ(vntp_mduck_step(k.d, lanes, 2, block, gains), 0);
    }
    vntp_mduck_stats_s st;
    vntp_mduck_get_stats(k.d, &st);
    // The reference was computed with D as the dominant lane, so the comparison below holds only
    // if lane 0 kept that place.
    ASSERT_EQ(st.dominant, 0u);
    EXPECT_NEAR(st.leak_q15[1], R * 32768.0, 1.0);
}
