// Fixed-point kernels: edge table and randomized comparison with double references.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

extern "C" {
#include "util/vntp_spl.h"
}

TEST(VntpSpl, EdgeTable)
{
    // The result is how far a value can be shifted left before its sign would change: 1 << 30
    // still fits, and -1 can go 31 places. Zero has no such limit and is defined as 0.
    EXPECT_EQ(vntp_spl_norm_w32(0), 0);
    EXPECT_EQ(vntp_spl_norm_w32(1), 30);
    EXPECT_EQ(vntp_spl_norm_w32(-1), 31);
    EXPECT_EQ(vntp_spl_norm_w32(0x40000000), 0);
    EXPECT_EQ(vntp_spl_norm_w32(INT32_MIN), 0);
    EXPECT_EQ(vntp_spl_clz32(0), 32);
    EXPECT_EQ(vntp_spl_get_size_in_bits(0), 0);
    EXPECT_EQ(vntp_spl_get_size_in_bits(5), 3);

    std::vector<int16_t> a = {-5, 3}, b = {-3, 3}, c = {-32768}, d = {1, 7, 7};
    // Returns the signed element of largest magnitude, and the positive one on a tie. That lets
    // -32768 come back unchanged, while the absolute value below has to saturate at 32767.
    EXPECT_EQ(vntp_spl_max_abs_element_w16(a.data(), 2), -5);
    EXPECT_EQ(vntp_spl_max_abs_element_w16(b.data(), 2), 3);
    EXPECT_EQ(vntp_spl_max_abs_element_w16(c.data(), 1), -32768);
    EXPECT_EQ(vntp_spl_max_abs_value_w16(c.data(), 1), 32767);
    // On equal maxima the first index wins; a null vector gives 0.
    EXPECT_EQ(vntp_spl_max_index_w16(d.data(), 3), 1);
    EXPECT_EQ(vntp_spl_max_index_w16(nullptr, 3), 0);
    std::vector<int32_t> w = {INT32_MIN, 5};
    EXPECT_EQ(vntp_spl_max_abs_value_w32(w.data(), 2), 0x7FFFFFFF);

    // Division by zero returns the largest value, and quotients truncate toward zero, so -7 / 2 is
    // -3.
    EXPECT_EQ(vntp_spl_div_w32_w16(7, 0), 0x7FFFFFFF);
    EXPECT_EQ(vntp_spl_div_w32_w16(-7, 2), -3);
    // Negative counts shift right and keep the sign, so going past the width leaves -1. INT32_MIN
    // is tested because that count cannot be negated in 32 bits.
    EXPECT_EQ(vntp_spl_shift_w32(-8, -40), -1);
    EXPECT_EQ(vntp_spl_shift_w32(-8, INT32_MIN), -1);
    EXPECT_EQ(vntp_spl_div_w32_w16(INT32_MIN, -1), 0x7FFFFFFF); // saturates instead of trapping
    EXPECT_EQ(vntp_spl_shift_w32(1, 32), 0);
    EXPECT_EQ(vntp_spl_shift_w32(3, 4), 48);
    EXPECT_EQ(vntp_spl_sqrt_floor(15), 3);
    EXPECT_EQ(vntp_spl_sqrt_floor(16), 4);
    // 46340 squared is 2147395600; 46341 squared would already exceed INT32_MAX.
    EXPECT_EQ(vntp_spl_sqrt_floor(INT32_MAX), 46340);
    EXPECT_EQ(vntp_spl_sqrt_floor(-1), 0);

    int32_t big = 100000;
    int16_t out = 0;
    vntp_spl_vector_bit_shift_w32_to_w16(&out, 1, &big, 0);
    EXPECT_EQ(out, 32767);
    std::vector<int16_t> m(4, 32767);
    // Four times 32767 squared is 4294705156, which does not fit in 32 bits, so the sum saturates.
    // A negative scale returns 0.
    EXPECT_EQ(vntp_spl_dot_product_with_scale(m.data(), m.data(), 4, 0), 2147483647);
    EXPECT_EQ(vntp_spl_dot_product_with_scale(m.data(), m.data(), 4, -1), 0);

    std::vector<int16_t> in(20, 1), o(4), coef = {4096};
    // The last of four outputs reads input index delay + factor * 3. Delay 5 gives 20, one past
    // the end; delay 4 gives 19, the last valid sample.
    EXPECT_EQ(vntp_spl_downsample_fast(in.data(), 20, o.data(), 4, coef.data(), 1, 5, 5), -1); // 5 + 15 == 20
    EXPECT_EQ(vntp_spl_downsample_fast(in.data(), 20, o.data(), 4, coef.data(), 1, 5, 4), 0);

    // Only lag 0 is non-zero, so nothing can be predicted: the filter is 1.0 (4096 in Q12)
    // followed by zeros. Orders 0 and 21 are refused.
    int32_t r[21] = {1000};
    int16_t lpc[21], k[21];
    EXPECT_EQ(vntp_spl_levinson_durbin(r, lpc, k, 0), 0);
    EXPECT_EQ(vntp_spl_levinson_durbin(r, lpc, k, 21), 0);
    ASSERT_EQ(vntp_spl_levinson_durbin(r, lpc, k, 10), 1);
    EXPECT_EQ(lpc[0], 4096);
    for (int i = 1; i <= 10; i++) EXPECT_EQ(lpc[i], 0);
    for (int i = 0; i < 10; i++) EXPECT_EQ(k[i], 0);
}

TEST(VntpSpl, SqrtExactOverRandomRange)
{
    std::mt19937 rng(1);
    for (int i = 0; i < 100000; i++) {
        int32_t x = int32_t(rng() & 0x7FFFFFFF);
        // Held in 64 bits because (s + 1) squared can pass INT32_MAX when x is near the top of the
        // range.
        int64_t s = vntp_spl_sqrt_floor(x);
        ASSERT_LE(s * s, x);
        ASSERT_GT((s + 1) * (s + 1), x);
    }
}

TEST(VntpSpl, FiltersMatchDoubleReference)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> smp(-8000, 8000);
    // The filters read samples before the pointer they are given, up to four here for the five-tap
    // one, so the input starts 8 samples into the buffer.
    const int hist = 8, n = 480;
    std::vector<int16_t> buf(hist + n);
    for (auto &v : buf) v = int16_t(smp(rng));
    std::vector<int16_t> b = {1024, 2048, 1024, -512, 256};
    std::vector<int16_t> out(n);
    vntp_spl_filter_ma_fast_q12(buf.data() + hist, out.data(), b.data(), int(b.size()), n);
    for (int i = 0; i < n; i++) {
        double s = 0;
        for (size_t j = 0; j < b.size(); j++) s += double(b[j]) * buf[hist + i - j];
        // Adding 2048, half of 4096, rounds to nearest, and floor matches an arithmetic right
        // shift for negative sums. The taps' magnitudes add up to 4864, so outputs stay within
        // 9500 and never saturate.
        ASSERT_EQ(out[i], int16_t(std::floor((s + 2048) / 4096.0))) << i;
    }

    // stable all-pole filter 1 / (1 - 0.5 z^-1 + 0.25 z^-2) in Q12
    std::vector<int16_t> a = {4096, -2048, 1024};
    // The zeros in front are the filter's past outputs and match the reference's zero start.
    std::vector<int16_t> y(hist + n, 0);
    vntp_spl_filter_ar_fast_q12(buf.data() + hist, y.data() + hist, a.data(), 3, n);
    double ym1 = 0, ym2 = 0;
    for (int i = 0; i < n; i++) {
        double ref = buf[hist + i] + 0.5 * ym1 - 0.25 * ym2;
        ASSERT_NEAR(y[hist + i], ref, 2.0) << i;
        ym2 = ym1;
        ym1 = y[hist + i]; // feed back the filter's own state as it does
    }

    // decimation by 2 with a 3-tap smoother equals the FIR taken every second sample
    std::vector<int16_t> coef = {1024, 2048, 1024}, dec(100);
    ASSERT_EQ(vntp_spl_downsample_fast(buf.data() + hist, n, dec.data(), 100, coef.data(), 3, 2, 1), 0);
    for (int i = 0; i < 100; i++) {
        int idx = hist + 1 + 2 * i;
        int32_t s = 2048 + 1024 * buf[idx] + 2048 * buf[idx - 1] + 1024 * buf[idx - 2];
        ASSERT_EQ(dec[i], int16_t(std::clamp(s >> 12, -32768, 32767)));
    }
}

TEST(VntpSpl, CorrelationsAndScaling)
{
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> smp(-3000, 3000);
    std::vector<int16_t> x(64), y(96);
    for (auto &v : x) v = int16_t(smp(rng));
    for (auto &v : y) v = int16_t(smp(rng));
    std::vector<int32_t> cc(32);
    vntp_spl_cross_correlation(cc.data(), x.data(), y.data(), 64, 32, 2, 1);
    for (int i = 0; i < 32; i++) {
        int64_t s = 0;
        // Each product is shifted before it is added; shifting the finished sum would give other
        // low bits.
        for (int j = 0; j < 64; j++) s += (x[j] * y[i + j]) >> 2;
        ASSERT_EQ(cc[i], int32_t(s));
    }
    // negative step walks backwards from the given start
    vntp_spl_cross_correlation(cc.data(), x.data(), y.data() + 31, 64, 32, 0, -1);
    // Lag i starts at y[31 - i], so the last lag starts at y[0].
    for (int i = 0; i < 32; i++) {
        int64_t s = 0;
        for (int j = 0; j < 64; j++) s += x[j] * y[31 - i + j];
        ASSERT_EQ(cc[i], int32_t(s));
    }
    std::vector<int16_t> o(64);
    // In Q14 the weights are 1.0 and 0.5; the 8192 added in the check below is the rounding half.
    ASSERT_EQ(vntp_spl_scale_and_add_vectors_with_round(x.data(), 16384, y.data(), 8192, 14, o.data(), 64), 0);
    for (int i = 0; i < 64; i++) ASSERT_EQ(o[i], int16_t((16384 * x[i] + 8192 * y[i] + 8192) >> 14));
    EXPECT_EQ(vntp_spl_scale_and_add_vectors_with_round(x.data(), 1, y.data(), 1, -1, o.data(), 64), -1);
    vntp_spl_affine_transform_vector(o.data(), x.data(), 3, 100, 1, 64);
    for (int i = 0; i < 64; i++) ASSERT_EQ(o[i], int16_t((100 + 3 * x[i]) >> 1));
}

// Double-precision Levinson-Durbin: a[1..p] with the predictor convention a[0] = 1.
static std::vector<double> levinson_ref(const std::vector<double> &r, int p)
{
    std::vector<double> a(p + 1, 0.0), tmp(p + 1);
    a[0] = 1.0;
    double err = r[0];
    for (int i = 1; i <= p; i++) {
        // What the predictor of order i - 1 leaves unexplained at lag i. With r = {1, 0.5, 0.25},
        // step 1 gives a[1] = -0.5, and step 2 finds 0.25 - 0.5 * 0.5 = 0, so a[2] = 0.
        double acc = r[i];
        for (int j = 1; j < i; j++) acc += a[j] * r[i - j];
        double k = -acc / err;
        // The update pairs a[j] with a[i - j], so it must read the old values; in place, the
        // second half would use entries already changed.
        tmp = a;
        for (int j = 1; j < i; j++) a[j] = tmp[j] + k * tmp[i - j];
        a[i] = k;
        err *= (1 - k * k);
    }
    return a;
}

TEST(VntpSpl, LevinsonDurbinMatchesDoubleReference)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int trial = 0; trial < 50; trial++) {
        // autocorrelation of a random AR(2)-coloured signal
        double p1 = 0.9 * std::cos(0.3 + trial * 0.05), p2 = -0.5;
        std::vector<double> s(2000, 0.0);
        for (size_t i = 2; i < s.size(); i++) s[i] = noise(rng) + p1 * s[i - 1] + p2 * s[i - 2];
        const int order = 8;
        std::vector<double> r(order + 1, 0.0);
        for (int l = 0; l <= order; l++)
            for (size_t i = l; i < s.size(); i++) r[l] += s[i] * s[i - l];
        // Scales lag 0, the largest, to 1e9 so that every lag fits in an int32_t.
        double scale = 1e9 / r[0];
        int32_t ri[21] = {};
        std::vector<double> rd(order + 1);
        for (int l = 0; l <= order; l++) {
            ri[l] = int32_t(std::lround(r[l] * scale));
            // The reference works from the rounded integers, so input rounding does not show up as
            // an error of the kernel.
            rd[l] = ri[l];
        }
        int16_t a[21], k[21];
        ASSERT_EQ(vntp_spl_levinson_durbin(ri, a, k, order), 1);
        auto ref = levinson_ref(rd, order);
        EXPECT_EQ(a[0], 4096);
        for (int i = 1; i <= order; i++) EXPECT_NEAR(a[i] / 4096.0, ref[i], 3e-3) << trial << " " << i;
        // The first reflection coefficient is -r[1] / r[0], stored in Q15, unlike the Q12 filter.
        EXPECT_NEAR(k[0] / 32768.0, ref.size() ? -rd[1] / rd[0] : 0.0, 1e-3);
    }
}
