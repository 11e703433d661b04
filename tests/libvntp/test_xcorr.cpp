// FFT against NumPy, GCC-PHAT and the accumulating correlator on known delays, clock-sync helpers.
#include <gtest/gtest.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include "util/vntp_clock_sync.h"
#include "util/vntp_xcorr.h"
}

#ifndef VNTP_TEST_PYTHON
// A build can define this to select another interpreter; whichever is used must be able to import
// numpy.
#define VNTP_TEST_PYTHON "/usr/bin/python3"
#endif

namespace {

// Runs NumPy's FFT over the interleaved complex values in a temporary file.
bool numpy_fft(const std::vector<float> &re, const std::vector<float> &im, bool inverse, std::vector<double> &out_re,
               std::vector<double> &out_im)
{
    // This must be a writable array, because mkstemp replaces the XXXXXX in place with the unique
    // name that later steps use.
    char in_path[] = "/tmp/vntp_fft_in_XXXXXX";
    int fd = mkstemp(in_path);
    if (fd < 0) return false;
    // Widening each float to double is exact, so NumPy transforms the same values in complex128
    // and its rounding is negligible next to that of the single-precision code.
    std::vector<double> buf;
    for (size_t i = 0; i < re.size(); i++) {
        buf.push_back(re[i]);
        buf.push_back(im[i]);
    }
    if (write(fd, buf.data(), buf.size() * sizeof(double)) != ssize_t(buf.size() * sizeof(double))) return false;
    close(fd);
    std::string out_path = std::string(in_path) + ".out";
    // np.fromfile reads plain doubles, and the view pairs them up as real and imaginary parts,
    // which is why buf is interleaved. np.fft.ifft divides by n, so the inverse under test has to
    // scale the same way to match.
    std::string cmd = std::string(VNTP_TEST_PYTHON) +
                      " -c \"import numpy as np,sys; d=np.fromfile(sys.argv[1]).view(np.complex128); "
                      "r=(np.fft.ifft(d) if sys.argv[3]=='1' else np.fft.fft(d)); r.astype(np.complex128).tofile(sys.argv[2])\" " +
                      in_path + " " + out_path + " " + (inverse ? "1" : "0");
    int rc = std::system(cmd.c_str());
    unlink(in_path);
    if (rc != 0) return false;
    FILE *f = fopen(out_path.c_str(), "rb");
    if (!f) return false;
    std::vector<double> res(re.size() * 2);
    size_t got = fread(res.data(), sizeof(double), res.size(), f);
    fclose(f);
    unlink(out_path.c_str());
    // A short result counts as a failure, so the caller never compares against values that were
    // not read.
    if (got != res.size()) return false;
    out_re.resize(re.size());
    out_im.resize(re.size());
    for (size_t i = 0; i < re.size(); i++) {
        out_re[i] = res[2 * i];
        out_im[i] = res[2 * i + 1];
    }
    return true;
}

std::vector<int16_t> noise_block(size_t n, unsigned seed, int amp = 8000)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amp, amp);
    std::vector<int16_t> v(n);
    for (auto &x : v) x = int16_t(d(rng));
    return v;
}

// Band-limited noise (moving-average smoothed) that resembles speech energy.
std::vector<int16_t> smooth_noise(size_t n, unsigned seed)
{
    // Eight extra raw samples keep the window inside the buffer: the last output, i = n - 1, reads
    // up to raw[n + 6].
    auto raw = noise_block(n + 8, seed, 12000);
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; i++) {
        int s = 0;
        for (int k = 0; k < 8; k++) s += raw[i + k];
        // Dividing the sum of eight by 4 gives twice their average. The largest result is 8 *
        // 12000 / 4 = 24000, which still fits int16_t.
        v[i] = int16_t(s / 4);
    }
    return v;
}

} // namespace

TEST(VntpFft, MatchesNumpyOnRandomInput)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
    // each butterfly path in turn (the vector one where the CPU has it), on stage counts odd and even
    for (int vector : {0, 1, 2})
        for (uint32_t n : {2u, 4u, 8u, 256u, 1024u, 2048u, 16384u, 131072u}) {
            // The setter returns the path really in use, which may differ from the one requested,
            // so a failure message names what ran.
            SCOPED_TRACE("vector path " + std::to_string(vntp_xcorr_fft_set_vector(vector)));
            for (int inverse = 0; inverse <= 1; inverse++) {
                std::vector<float> re(n), im(n);
                for (uint32_t i = 0; i < n; i++) {
                    re[i] = d(rng);
                    im[i] = d(rng);
                }
                std::vector<double> ref_re, ref_im;
                // The reference has to be computed first, because vntp_xcorr_fft overwrites re and
                // im in place.
                ASSERT_TRUE(numpy_fft(re, im, inverse, ref_re, ref_im)) << "python3 with numpy is required";
                vntp_xcorr_fft(re.data(), im.data(), n, inverse);
                double peak = 0, err = 0;
                for (uint32_t i = 0; i < n; i++) {
                    // The error is measured against the largest bin of the whole spectrum, since a
                    // bin near zero would make a per-bin relative error meaningless.
                    peak = std::max(peak, std::hypot(ref_re[i], ref_im[i]));
                    err = std::max(err, std::hypot(re[i] - ref_re[i], im[i] - ref_im[i]));
                }
                // single-precision butterflies: relative error well below 1e-4 of the largest bin
                EXPECT_LT(err / peak, 1e-4) << "n=" << n << " inverse=" << inverse;
            }
        }
    // The selected path is state that outlives the test, so it is set back to 2 for the tests that
    // follow.
    vntp_xcorr_fft_set_vector(2);
}

// The butterfly paths (scalar, four and eight wide) do the same float operations: the same bits.
TEST(VntpFft, PathsGiveTheSameBits)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-30000.0f, 30000.0f);
    for (uint32_t n : {8u, 16u, 32u, 1024u, 16384u, 32768u})
        for (int inverse = 0; inverse <= 1; inverse++) {
            std::vector<float> re0(n), im0(n);
            for (uint32_t i = 0; i < n; i++) {
                re0[i] = d(rng);
                im0[i] = d(rng);
            }
            std::vector<float> ref_re, ref_im;
            // Path 0 must come first: its pass fills the reference that the other two are compared
            // with.
            for (int path : {0, 1, 2}) {
                const int used = vntp_xcorr_fft_set_vector(path);
                std::vector<float> re = re0, im = im0;
                vntp_xcorr_fft(re.data(), im.data(), n, inverse);
                if (path == 0) {
                    ref_re = re;
                    ref_im = im;
                    continue;
                }
                // memcmp is stricter than a float comparison: it tells 0.0 from -0.0 and accepts
                // equal NaN patterns. The factor 4 is the size of a float in bytes.
                EXPECT_EQ(memcmp(re.data(), ref_re.data(), n * 4), 0) << "n=" << n << " path " << used;
                EXPECT_EQ(memcmp(im.data(), ref_im.data(), n * 4), 0) << "n=" << n << " path " << used;
            }
        }
    // the real-input transform too, at sizes below, at and past eight pairs of bins per step, with
    // an odd and an even count of stages in its half-size transform
    for (uint32_t n : {16u, 64u, 512u, 1024u, 8192u, 16384u}) {
        std::vector<float> x(n);
        for (auto &v : x) v = d(rng);
        std::vector<float> ref_re, ref_im;
        for (int path : {0, 1, 2}) {
            const int used = vntp_xcorr_fft_set_vector(path);
            // A real input has a spectrum with mirrored conjugate halves, so bins 0 to n / 2
            // describe it completely.
            std::vector<float> re(n / 2 + 1), im(n / 2 + 1);
            vntp_xcorr_rfft(x.data(), re.data(), im.data(), n);
            if (path == 0) {
                ref_re = re;
                ref_im = im;
                continue;
            }
            EXPECT_EQ(memcmp(re.data(), ref_re.data(), re.size() * 4), 0) << "real n=" << n << " path " << used;
            EXPECT_EQ(memcmp(im.data(), ref_im.data(), im.size() * 4), 0) << "real n=" << n << " path " << used;
        }
    }
    vntp_xcorr_fft_set_vector(2);
}

// Each size from 256 to 16384, complex both ways and real input forward, against FFTW in double
// precision: the largest error over the largest bin stays within what single-precision
// butterflies give (about log2(n) roundings of 6e-8 each).
TEST(VntpFft, WithinSinglePrecisionOfFftwDouble)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (uint32_t n = 256; n <= 16384; n *= 2) {
        // For n = 256 this is 8 * 6e-8 = 4.8e-7, and for n = 16384 it is 14 * 6e-8 = 8.4e-7.
        const double bound = 6e-8 * std::log2(double(n));
        fftw_complex *in = fftw_alloc_complex(n), *out = fftw_alloc_complex(n);
        // The reference is taken from out by capture, so the plan must have run, and any scaling
        // been applied, before this is called.
        auto max_rel = [&](const std::vector<float> &re, const std::vector<float> &im, uint32_t bins) {
            double peak = 0, err = 0;
            for (uint32_t k = 0; k < bins; k++) {
                peak = std::max(peak, std::hypot(out[k][0], out[k][1]));
                err = std::max(err, std::hypot(re[k] - out[k][0], im[k] - out[k][1]));
            }
            return err / peak;
        };
        for (int kind = 0; kind < 3; kind++) {  // forward, inverse, real input
            std::vector<float> re(n), im(n), x(n);
            for (uint32_t i = 0; i < n; i++) {
                x[i] = re[i] = d(rng);
                im[i] = kind == 2 ? 0.0f : d(rng);
                in[i][0] = re[i];
                in[i][1] = im[i];
            }
            // The input is already filled in when the plan is made. That works only because
            // FFTW_ESTIMATE leaves the arrays alone; FFTW_MEASURE would overwrite them while
            // planning.
            fftw_plan p = fftw_plan_dft_1d(int(n), in, out, kind == 1 ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
            ASSERT_NE(p, nullptr);
            fftw_execute(p);
            fftw_destroy_plan(p);
            uint32_t bins = n;
            // FFTW's backward transform is unscaled, while the inverse under test divides by n, so
            // the reference is scaled here before comparing.
            if (kind == 1)
                for (uint32_t k = 0; k < n; k++) {
                    out[k][0] /= n;
                    out[k][1] /= n;
                }
            if (kind == 2) {
                bins = n / 2 + 1;
                // The marker value fills all n entries although only n / 2 + 1 are due to be
                // written, so re[bins] must still hold -7 afterwards.
                std::fill(re.begin(), re.end(), -7.0f);
                std::fill(im.begin(), im.end(), -7.0f);
                vntp_xcorr_rfft(x.data(), re.data(), im.data(), n);
                EXPECT_EQ(re[bins], -7.0f) << "n=" << n << ": wrote past bin n/2";
            } else {
                // Only kinds 0 and 1 get here, so kind doubles as the inverse flag.
                vntp_xcorr_fft(re.data(), im.data(), n, kind);
            }
            const double e = max_rel(re, im, bins);
            EXPECT_LT(e, bound) << "n=" << n << " kind=" << kind;
            char v[32];
            snprintf(v, sizeof v, "%.3g", e);
            // Size and kind are part of the key because a repeated key would replace the earlier
            // value in the test report.
            RecordProperty("rel_err_" + std::to_string(n) + "_" + std::to_string(kind), v);
        }
        fftw_free(in);
        fftw_free(out);
    }
}

// The real-input transform's small sizes, where it takes its plain path, against the definition.
TEST(VntpFft, RealInputSmallSizesMatchTheDefinition)
{
    for (uint32_t n : {4u, 8u, 16u, 32u}) {
        std::vector<float> x(n), re(n / 2 + 1), im(n / 2 + 1);
        // The values run from -5 to 5 in a fixed pattern: i = 0 gives -5, i = 1 gives 2, i = 2
        // gives 14 % 11 - 5 = -2. The cast to int comes before the subtraction, which would wrap
        // around in unsigned arithmetic.
        for (uint32_t i = 0; i < n; i++) x[i] = float(int(i * 7 % 11) - 5);
        vntp_xcorr_rfft(x.data(), re.data(), im.data(), n);
        for (uint32_t k = 0; k <= n / 2; k++) {
            double sr = 0, si = 0;
            for (uint32_t t = 0; t < n; t++) {
                // The product starts with a double, so k * t / n is never an integer division.
                sr += x[t] * std::cos(-2.0 * M_PI * k * t / n);
                si += x[t] * std::sin(-2.0 * M_PI * k * t / n);
            }
            EXPECT_NEAR(re[k], sr, 1e-4) << "n=" << n << " k=" << k;
            EXPECT_NEAR(im[k], si, 1e-4) << "n=" << n << " k=" << k;
        }
    }
}

TEST(VntpFft, RoundTripAndIgnoresBadSizes)
{
    std::vector<float> re = {1, 2, 3, 4, 5, 6, 7, 8}, im(8, 0.0f), keep = re;
    vntp_xcorr_fft(re.data(), im.data(), 8, 0);
    // Bin 0 of the forward transform is the plain sum, 1 + 2 + ... + 8 = 36, so the forward
    // direction is unscaled and the 1 / n belongs to the inverse.
    EXPECT_FLOAT_EQ(re[0], 36.0f);
    vntp_xcorr_fft(re.data(), im.data(), 8, 1);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(re[i], keep[i], 1e-5);
    vntp_xcorr_fft(re.data(), im.data(), 6, 0); // not a power of two: untouched
    for (int i = 0; i < 8; i++) EXPECT_NEAR(re[i], keep[i], 1e-5);
}

TEST(VntpXcorr, PhatFindsKnownLag)
{
    // make_unique value-initialises the struct, so it starts zeroed; it is then reused for every
    // delay without being cleared in between.
    auto work = std::make_unique<vntp_xcorr_work_s>();
    auto base = noise_block(8192 + 64, 21);
    for (int delay : {0, 5, -7, 300}) {
        // y[i] = x[i - delay]: the second block lags the first by delay samples
        const int pad = std::abs(delay);
        // Padding on both sides keeps the shifted copy in range for either sign. For delay -7, pad
        // is 7 and y starts at 14 and ends at 14 + 8192, exactly the end of src.
        auto src = noise_block(8192 + 2 * pad, 22 + unsigned(pad));
        std::vector<int16_t> x(src.begin() + pad, src.begin() + pad + 8192);
        std::vector<int16_t> y(src.begin() + pad - delay, src.begin() + pad - delay + 8192);
        // 999 matches none of the delays, so a call that left lag unwritten would fail the check.
        int32_t lag = 999, conf = 0;
        ASSERT_EQ(vntp_xcorr_phat(work.get(), x.data(), y.data(), 2048, &lag, &conf), 1);
        EXPECT_EQ(lag, delay);
        EXPECT_GT(conf, 256 * 10);
    }
    // A constant block carries no delay information: the call returns 0, leaves lag at 77 and
    // accepts a null confidence pointer.
    std::vector<int16_t> quiet(8192, 3);
    int32_t lag = 77;
    EXPECT_EQ(vntp_xcorr_phat(work.get(), quiet.data(), base.data(), 2048, &lag, nullptr), 0);
    EXPECT_EQ(lag, 77);
    EXPECT_EQ(vntp_xcorr_phat(work.get(), base.data(), base.data(), 0, &lag, nullptr), 0);
}

TEST(VntpXcorr, AccumulatorFindsKnownLagWithSubsampleRefinement)
{
    auto work = std::make_unique<vntp_xcorr_work_s>();
    auto acc = std::make_unique<vntp_xacc_s>();
    auto sa = std::make_unique<vntp_xspec_s>();
    auto sb = std::make_unique<vntp_xspec_s>();
    for (int delay : {0, 5, -12, 144}) {
        // Without the reset, blocks pushed for the previous delay would still count towards this
        // one.
        vntp_xacc_reset(acc.get());
        for (int blk = 0; blk < 3; blk++) {
            // Three different noise blocks share the same delay, so their contributions agree at
            // that lag. The margin of 200 on each side covers the largest shift, 144.
            auto src = smooth_noise(8192 + 400, 100 + blk);
            std::vector<int16_t> a(src.begin() + 200, src.begin() + 200 + 8192);
            std::vector<int16_t> b(src.begin() + 200 - delay, src.begin() + 200 - delay + 8192);
            vntp_xacc_spec(work.get(), a.data(), 48000, sa.get());
            // This spectrum is made with rate 0 and must still line up with the one made at 48000.
            vntp_xacc_spec(work.get(), b.data(), 0, sb.get());
            vntp_xacc_push(acc.get(), sa.get(), sb.get());
        }
        // 300 Hz .. 4 kHz band at 48 kHz: bins 102..1365
        EXPECT_EQ(sa->re[101], 0.0f);
        EXPECT_NE(sa->re[102], 0.0f);
        EXPECT_NE(sa->re[1365], 0.0f);
        EXPECT_EQ(sa->re[1366], 0.0f);
        vntp_xacc_peak_s pk;
        ASSERT_EQ(vntp_xacc_result(acc.get(), work.get(), 3840, 48000, &pk), 1) << delay;
        EXPECT_EQ(pk.lag_int, delay);
        EXPECT_NEAR(pk.lag, delay, 0.5);
        EXPECT_GT(pk.peak, 0.3);
        EXPECT_GT(pk.psr, 1.5);
    }
    vntp_xacc_peak_s pk;
    // The accumulator still holds three blocks, so these two refusals come from the lag limits
    // 4096 and 1 and not from missing data. pk is not initialised here; the check on lag_int
    // relies on the call writing 0 even when it refuses.
    EXPECT_EQ(vntp_xacc_result(acc.get(), work.get(), 4096, 48000, &pk), 0);
    EXPECT_EQ(pk.lag_int, 0);
    EXPECT_EQ(vntp_xacc_result(acc.get(), work.get(), 1, 48000, &pk), 0);
    vntp_xacc_reset(acc.get());
    EXPECT_EQ(vntp_xacc_result(acc.get(), work.get(), 100, 48000, &pk), 0);
}

// The band spectrum is the full transform of the windowed, zero-padded block, bin for bin.
TEST(VntpXcorr, BandSpectrumIsTheTransformOfThePaddedBlock)
{
    auto work = std::make_unique<vntp_xcorr_work_s>();
    auto sp = std::make_unique<vntp_xspec_s>();
    auto blk = smooth_noise(8192, 31);
    // The extreme values sit where the window is smallest: its weight is 0 at the first sample and
    // about 1.5e-7 at the last.
    blk[0] = -32768;
    blk[8191] = 32767;
    vntp_xacc_spec(work.get(), blk.data(), 48000, sp.get());
    std::vector<float> re(16384, 0.0f), im(16384, 0.0f);
    // The window divides by 8192, not 8191, and the product is formed in double before it is
    // narrowed to float. Both matter, because the bins are compared for exact equality below.
    for (int i = 0; i < 8192; i++) re[i] = float(blk[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / 8192.0)));
    vntp_xcorr_fft(re.data(), im.data(), 16384, 0);
    double energy = 0;
    for (int k = 0; k < 8193; k++) {
        const bool band = k >= 102 && k <= 1365;  // 300 Hz .. 4 kHz
        ASSERT_EQ(sp->re[k], band ? re[k] : 0.0f) << k;
        ASSERT_EQ(sp->im[k], band ? im[k] : 0.0f) << k;
        // Each band bin has a mirrored conjugate in the upper half of the spectrum, hence the
        // factor 2. Bins 0 and 8192 have no such partner, but they lie outside the band.
        if (band) energy += 2.0 * (double(re[k]) * re[k] + double(im[k]) * im[k]);
    }
    // Exact equality of doubles also depends on the order of summation, so the library has to add
    // the bins in an order that rounds the same way.
    EXPECT_EQ(sp->energy, energy);
}

TEST(VntpXcorr, EdgePeakIsReportedButNotTrusted)
{
    auto work = std::make_unique<vntp_xcorr_work_s>();
    auto acc = std::make_unique<vntp_xacc_s>();
    auto sa = std::make_unique<vntp_xspec_s>();
    auto sb = std::make_unique<vntp_xspec_s>();
    vntp_xacc_reset(acc.get());
    const int delay = 99, max_lag = 100;
    auto src = smooth_noise(8192 + 400, 7);
    std::vector<int16_t> a(src.begin() + 200, src.begin() + 200 + 8192);
    std::vector<int16_t> b(src.begin() + 200 - delay, src.begin() + 200 - delay + 8192);
    vntp_xacc_spec(work.get(), a.data(), 48000, sa.get());
    vntp_xacc_spec(work.get(), b.data(), 48000, sb.get());
    vntp_xacc_push(acc.get(), sa.get(), sb.get());
    vntp_xacc_peak_s pk;
    // The peak at 99 lies right beside the limit of 100. The result is 0 although lag_int is
    // filled in, so a caller has to test the return value before using the lag.
    EXPECT_EQ(vntp_xacc_result(acc.get(), work.get(), max_lag, 48000, &pk), 0);
    EXPECT_EQ(pk.lag_int, delay);
}

TEST(VntpClockSync, RecoversOffsetFromExchanges)
{
    // remote clock = local + 1 234 567 us; asymmetric random path delays
    const int64_t offset = 1234567;
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> path(500, 20000);
    std::vector<vntp_cs_sample_s> samples;
    int64_t t = 1000000;
    for (int i = 0; i < 30; i++) {
        int up = path(rng), down = path(rng);
        // Every other exchange has a round trip of at least 500 + 500 = 1000, so this one, at 500,
        // is the clear minimum. Its two delays are equal, so the offset comes out exact; in
        // general it is wrong by (up - down) / 2.
        if (i == 17) up = down = 250; // the quietest exchange
        vntp_cs_sample_s s;
        s.t0 = t;
        s.t1 = t + up + offset;
        // The 100 us between t1 and t2 must not count as path delay: t3 - t0 is 600 here, less 100
        // gives the expected 500.
        s.t2 = s.t1 + 100;
        s.t3 = s.t2 - offset + down;
        samples.push_back(s);
        t += 100000;
    }
    int64_t off = 0, rtt = 0;
    ASSERT_EQ(vntp_cs_pick_best(samples.data(), uint32_t(samples.size()), &off, &rtt), 0);
    EXPECT_EQ(rtt, 500);
    EXPECT_EQ(off, offset);
    vntp_cs_sample_s bad = {0, 10, 5, 20};
    EXPECT_EQ(vntp_cs_eval(&bad, &off, &rtt), -1); // t2 < t1
    // The outer interval is 10 - 0 = 10 and the inner one 30 - 10 = 20, which leaves -10.
    vntp_cs_sample_s neg = {0, 10, 30, 10};
    EXPECT_EQ(vntp_cs_eval(&neg, &off, &rtt), -1); // negative round trip
    EXPECT_EQ(vntp_cs_pick_best(&bad, 1, &off, &rtt), -1);
}

TEST(VntpClockSync, RateEstimatorConvergesToDrift)
{
    // the remote clock runs 40 ppm fast: +40 us offset per second
    vntp_cs_rate_s r;
    vntp_cs_rate_init(&r);
    const int64_t drift_ppb = 40000;
    uint64_t now = 0;
    for (int i = 0; i < 400; i++) {
        // This closes the loop: the rate already learned is taken off the true 40 us per second.
        // At rate 0 the residual is 40, at 39000 ppb it is 1, and at 40000 it is 0, where the
        // estimate settles.
        int64_t delta = i == 0 ? 0 : 40 - r.rate_ppb / 1000; // residual left after the applied correction
        vntp_cs_rate_update(&r, delta, now);
        now += 1000000;
    }
    EXPECT_NEAR(double(r.rate_ppb), double(drift_ppb), 1000.0);
    // feeding 10 s of elapsed time yields about 400 us of correction, fractions carried
    int64_t total = 0;
    // At 40000 ppb a 10 ms step is worth only 0.4 us. If the fraction were dropped each time, all
    // 1000 steps would add up to 0 instead of about 400.
    for (int i = 0; i < 1000; i++) total += vntp_cs_rate_feed(&r, i * 10000, (i + 1) * 10000);
    EXPECT_NEAR(double(total), r.rate_ppb * 10.0 / 1000.0, 1.0);

    vntp_cs_rate_s q;
    vntp_cs_rate_init(&q);
    vntp_cs_rate_update(&q, 0, 0);
    // Gaps of 499999 us and of 30000001 us are both ignored for the rate, but the time still moves
    // on: the last update is measured over 1000000 us from the ignored one. It sees 1000 us per
    // second, or 1000000 ppb, and takes 1 / 40 of that, 25000.
    vntp_cs_rate_update(&q, 1000, 499999);
    EXPECT_EQ(q.rate_ppb, 0);
    vntp_cs_rate_update(&q, 1000, 499999 + 30000001);
    EXPECT_EQ(q.rate_ppb, 0);
    vntp_cs_rate_update(&q, 1000, 499999 + 30000001 + 1000000);
    EXPECT_EQ(q.rate_ppb, 1000LL * 1000000000 / 1000000 / 40);
}

TEST(VntpClockSync, HelperTable)
{
    EXPECT_EQ(vntp_cs_grade(1, 0, 60000000), 1);
    EXPECT_EQ(vntp_cs_grade(1, 0, 200000000), 2);
    EXPECT_EQ(vntp_cs_grade(0, 0, 0), 2);
    EXPECT_EQ(vntp_cs_grade(1, 0, 1000000), 0);
    // With a first argument of 0 the result matches 200 ppm: 60 s * 200 / 1000000 = 12000 us. The
    // next line passes 50 ppm with 16 fraction bits, and 1.5 s gives 75 us.
    EXPECT_EQ(vntp_cs_drift_us(0, 60000000), 12000u);
    EXPECT_EQ(vntp_cs_drift_us(int64_t(50) << 16, 1500000), 75u);
    EXPECT_EQ(vntp_cs_backoff_us(0), 0);
    EXPECT_EQ(vntp_cs_backoff_us(5), 16000000);
    // Doubling 16 s would give 32 s, so the limit of 30 s applies from here on, and the largest
    // count must give it too.
    EXPECT_EQ(vntp_cs_backoff_us(6), 30000000);
    EXPECT_EQ(vntp_cs_backoff_us(0xFFFFFFFFu), 30000000);
    // The value moves towards the target by at most the third argument, lands on a target that is
    // nearer than that, and stays put when the step is 0.
    EXPECT_EQ(vntp_cs_slew(0, 10, 3), 3);
    EXPECT_EQ(vntp_cs_slew(0, -2, 3), -2);
    EXPECT_EQ(vntp_cs_slew(5, 100, 0), 5);
    EXPECT_EQ(vntp_cs_slew(0, -10, 3), -3);
    EXPECT_EQ(vntp_cs_apply_residual(1000, -7, 0), 1001);
    EXPECT_EQ(vntp_cs_apply_residual(1000, -7, 1), 7);
    // The limit is exclusive and applies to the magnitude: 100001 triggers a new step, while
    // -100000 does not and still counts as synced below.
    EXPECT_TRUE(vntp_cs_should_restep(100001));
    EXPECT_FALSE(vntp_cs_should_restep(-100000));
    EXPECT_TRUE(vntp_cs_trust_ok(0, 1 << 30));
    EXPECT_FALSE(vntp_cs_trust_ok(1, 30001));
    EXPECT_TRUE(vntp_cs_synced_ok(1, -100000));
    EXPECT_TRUE(vntp_cs_should_adopt(-1, 5, 0));
    EXPECT_FALSE(vntp_cs_should_adopt(3, 5, 0));
    EXPECT_TRUE(vntp_cs_should_adopt(3, 5, 1));
    EXPECT_FALSE(vntp_cs_should_adopt(3, -1, 1));
}

TEST(VntpClockSync, SlidingMinimum)
{
    auto mw = std::make_unique<vntp_cs_minwin_s>();
    vntp_cs_minwin_init(mw.get(), 0);
    // A window of 0 selects the default of 3 s.
    EXPECT_EQ(mw->window_us, 3000000);
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 0, 50), 50);
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 1000, 70), 50);
    // The 70 goes as well, since a newer and smaller value means it can never be the minimum
    // again.
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 2000, 50), 50);
    EXPECT_EQ(mw->tail - mw->head, 1u); // equal values keep only the newest
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 4000000, 90), 90); // the old minimum left the window
    // The shift applies to stored values: the 90 becomes 80, which the new 100 does not beat.
    vntp_cs_minwin_shift(mw.get(), -10);
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 4000001, 100), 80);

    vntp_cs_minwin_init(mw.get(), 1000000000);
    // Rising values never displace one another and the window is far too long for any to expire,
    // so 512 entries stay queued and the next push has to make room.
    for (int i = 0; i < 512; i++) vntp_cs_minwin_push(mw.get(), i, i);
    EXPECT_EQ(vntp_cs_minwin_push(mw.get(), 600, 1000), 1); // the oldest (0) was dropped
    // Without a window the pushed value itself comes back.
    EXPECT_EQ(vntp_cs_minwin_push(nullptr, 0, 42), 42);
}
