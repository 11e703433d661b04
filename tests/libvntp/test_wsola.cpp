// WSOLA: block and jump lengths for noise and tones, and a stretch loop that keeps pitch while changing duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

extern "C" {
#include "util/vntp_wsola.h"
}

namespace {

// The phase starts at zero, so at 48 kHz a 200 Hz tone repeats every 48000 / 200 = 240 samples;
// the lengths expected below build on that period.
std::vector<int16_t> tone(double hz, size_t n, double amp = 12000.0)
{
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = int16_t(std::lround(amp * std::sin(2.0 * M_PI * hz * double(i) / 48000.0)));
    return v;
}

std::vector<int16_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-10000, 10000);
    std::vector<int16_t> v(n);
    for (auto &x : v) x = int16_t(d(rng));
    return v;
}

// Dominant frequency by a direct DFT scan in 0.5 Hz steps (independent of the library FFT).
double dominant_hz(const std::vector<int16_t> &x, size_t from, size_t n, double lo, double hi)
{
    // Starting below zero lets the first candidate win even with a power of 0, so silence returns
    // lo. The caller must keep from + n within x.
    double best = -1, best_hz = 0;
    for (double f = lo; f <= hi; f += 0.5) {
        double re = 0, im = 0, w = 2.0 * M_PI * f / 48000.0;
        for (size_t i = 0; i < n; i++) {
            double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
            re += hann * x[from + i] * std::cos(w * double(i));
            im += hann * x[from + i] * std::sin(w * double(i));
        }
        double p = re * re + im * im;
        if (p > best) {
            best = p;
            best_hz = f;
        }
    }
    return best_hz;
}

// Produces 480-sample blocks, asking each block to catch up with the wanted consumption.
std::vector<int16_t> stretch(const std::vector<int16_t> &src, double ratio, size_t blocks, size_t *consumed_out,
                             int *max_step_out)
{
    std::vector<int16_t> out;
    size_t pos = 0;
    int last_dir = 0;
    int max_step = 0;
    std::vector<int16_t> dst(480);
    for (size_t b = 0; b < blocks; b++) {
        // The target counts from the start of the output, so whatever one block fails to consume
        // is asked for again in the next. With ratio 1.25 the first block wants 600 and gets
        // excess 120; if it uses only 480, the second wants 1200 from position 480 and gets excess
        // 240.
        double want = double(b + 1) * 480.0 * ratio;
        int32_t excess = int32_t(std::lround(want - double(pos) - 480.0));
        uint32_t avail = uint32_t(std::min<size_t>(2400, src.size() - pos));
        uint32_t used = vntp_wsola_block(src.data() + pos, avail, excess, dst.data(), 480, last_dir);
        EXPECT_GT(used, 0u);
        // A block that used exactly 480 keeps the earlier direction, so a reversal is still
        // recognised after plain copies.
        if (used > 480) last_dir = 1;
        else if (used < 480) last_dir = -1;
        for (int16_t s : dst) {
            // When s opens a new block, out.back() is the last sample of the block before, so
            // seams between blocks are measured as well as splices inside them.
            if (!out.empty()) max_step = std::max(max_step, std::abs(int(s) - int(out.back())));
            out.push_back(s);
        }
        pos += used;
    }
    *consumed_out = pos;
    *max_step_out = max_step;
    return out;
}

} // namespace

TEST(VntpWsola, RefusalsAndCopy)
{
    auto src = tone(200, 2400);
    std::vector<int16_t> dst(480, 7);
    EXPECT_EQ(vntp_wsola_block(src.data(), 2400, 10, dst.data(), 479, 0), 0u);
    EXPECT_EQ(vntp_wsola_block(src.data(), 400, 10, dst.data(), 480, 0), 0u);
    EXPECT_EQ(vntp_wsola_block(nullptr, 2400, 10, dst.data(), 480, 0), 0u);
    EXPECT_EQ(vntp_wsola_jump(src.data(), 2400, 10, nullptr, 480), 0u);
    EXPECT_EQ(dst[0], 7);
    EXPECT_EQ(vntp_wsola_block(src.data(), 2400, 0, dst.data(), 480, 0), 480u);
    EXPECT_TRUE(std::equal(dst.begin(), dst.end(), src.begin()));
    EXPECT_EQ(vntp_wsola_block(src.data(), 600, 50, dst.data(), 480, 0), 480u); // short: no search, copy
}

TEST(VntpWsola, BlockAndJumpLengths)
{
    std::vector<int16_t> dst(480);
    auto nz = noise(2400, 1);
    EXPECT_EQ(vntp_wsola_block(nz.data(), 2400, 40, dst.data(), 480, 0), 490u); // resample by 40 / 4
    EXPECT_EQ(vntp_wsola_block(nz.data(), 2400, 5, dst.data(), 480, 0), 480u);
    EXPECT_EQ(vntp_wsola_block(nz.data(), 2400, -40, dst.data(), 480, 0), 470u);

    auto t200 = tone(200, 2400); // period 240 samples
    EXPECT_EQ(vntp_wsola_block(t200.data(), 2400, 300, dst.data(), 480, 0), 720u);
    // Here the excess of 100 is less than the 240-sample period, so no period is skipped; the
    // block resamples by 12 instead, 2.5 % of 480.
    EXPECT_EQ(vntp_wsola_block(t200.data(), 2400, 100, dst.data(), 480, -1), 492u); // reversal: whole period needed
    EXPECT_EQ(vntp_wsola_block(t200.data(), 2400, 5, dst.data(), 480, 0), 482u);
    EXPECT_EQ(vntp_wsola_block(t200.data(), 2400, -1, dst.data(), 480, 0), 480u);
    EXPECT_EQ(vntp_wsola_block(t200.data(), 2400, -300, dst.data(), 480, 0), 240u);

    // jump searches lengths 8..34 for m = 10
    uint32_t used = vntp_wsola_jump(nz.data(), 480 + 34, 10, dst.data(), 480);
    EXPECT_GE(used, 488u);
    EXPECT_LE(used, 514u);
    EXPECT_EQ(vntp_wsola_jump(nz.data(), 2400, 7, dst.data(), 480), 480u);
    used = vntp_wsola_jump(t200.data(), 2400, -100, dst.data(), 480);
    EXPECT_GE(used, 480u - 124);
    EXPECT_LE(used, 480u - 76);

    // history repeat: 1000 samples asked for, the whole block comes from history
    auto hist = tone(200, 480 + 2400);
    // The pointer sits 480 samples into hist, which leaves that much to read backwards. The
    // expected output is the last period before the pointer played twice: i = 0 and i = 240 both
    // map to hist[240], i = 239 to hist[479]. The return of 0 means that no new input was
    // consumed.
    EXPECT_EQ(vntp_wsola_jump_hist(hist.data() + 480, 480, 2400, -1000, dst.data(), 480), 0u);
    for (int i = 0; i < 480; i++) ASSERT_EQ(dst[i], hist[480 + (i % 240) - 240]);
}

TEST(VntpWsola, SpliceIsContinuous)
{
    auto t = tone(200, 2400);
    std::vector<int16_t> dst(480);
    ASSERT_EQ(vntp_wsola_block(t.data(), 2400, 300, dst.data(), 480, 0), 720u);
    int max_step = 0;
    for (int i = 1; i < 480; i++) max_step = std::max(max_step, std::abs(dst[i] - dst[i - 1]));
    // the tone's own largest step is 2*pi*200/48000*12000 ~ 314
    EXPECT_LT(max_step, 340);
}

TEST(VntpWsola, ResampleEndpoints)
{
    std::vector<int16_t> src = {0, 1000, 2000, 3000, 4000, 5000, 6000};
    std::vector<int16_t> dst(4);
    // Ends map to ends: four outputs span source positions 0 to 5 in steps of 5 / 3, so dst[1]
    // falls at position 1.667 and reads about 1667.
    wsola_resample(src.data(), 6, dst.data(), 4);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[3], 5000);
    EXPECT_NEAR(dst[1], 1667, 2); // a straight line stays straight
    EXPECT_NEAR(dst[2], 3333, 2);
}

TEST(VntpWsola, ChangesDurationByRatioAndKeepsPitch)
{
    auto src = tone(250, 48000 * 4);
    for (double ratio : {1.25, 0.8, 1.05}) {
        size_t consumed = 0;
        int max_step = 0;
        const size_t blocks = 200; // 2 s of output
        auto out = stretch(src, ratio, blocks, &consumed, &max_step);
        double achieved = double(consumed) / double(out.size());
        EXPECT_NEAR(achieved, ratio, 0.01) << ratio;
        // The first 0.1 s is skipped and one second is scanned. The range 200 to 320 Hz includes
        // 250 * 0.8 = 200 and 250 * 1.25 = 312.5, so a stretch that shifted the pitch would show
        // up as a wrong peak.
        double hz = dominant_hz(out, 4800, 48000, 200, 320);
        // small corrections resample by at most 2.5 %; plain resampling would give 250 * ratio
        EXPECT_NEAR(hz, 250.0, 3.0) << ratio;
        // The tone itself steps by up to 2*pi*250/48000*12000, about 393, and resampling 2.5 %
        // faster raises that to about 403.
        EXPECT_LT(max_step, 420) << ratio;  // no clicks at the splices
    }
}
