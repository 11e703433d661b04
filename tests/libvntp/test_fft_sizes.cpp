// The transforms at every power-of-two size from 8 to 65536, on each butterfly path (scalar,
// four and eight wide, where the CPU has them), against FFTW in double precision: the complex
// transform both ways and the real-input one. The sizes cover both stage-count parities and
// every kernel the paths pick by size.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include "util/vntp_xcorr.h"
}

namespace {

enum Kind {
    Forward,
    Inverse,
    RealInput
};

// FFTW's transform of (re, im) in double precision: n bins, or n/2 + 1 for real input (re only);
// the inverse scaled by 1/n as ours is.
std::vector<std::complex<double>> reference(Kind kind, const std::vector<float> &re, const std::vector<float> &im)
{
    const int n = int(re.size());
    const size_t count = re.size();
    std::vector<std::complex<double>> in(count), out(count);
    std::vector<double> real(re.begin(), re.end());
    for (int i = 0; i < n; i++) in[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
    auto *fi = reinterpret_cast<fftw_complex *>(in.data()), *fo = reinterpret_cast<fftw_complex *>(out.data());
    fftw_plan p = kind == RealInput
                      ? fftw_plan_dft_r2c_1d(n, real.data(), fo, FFTW_ESTIMATE)
                      : fftw_plan_dft_1d(n, fi, fo, kind == Inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
    if (!p) return {};
    fftw_execute(p);
    fftw_destroy_plan(p);
    if (kind == RealInput) out.resize(size_t(n / 2 + 1));
    if (kind == Inverse)
        for (auto &v : out) v /= double(n);
    return out;
}

// Ours for the same input and kind: the bins as FFTW gives them, and whether anything past bin
// n/2 of the real-input output was touched.
std::vector<std::complex<double>> ours(Kind kind, std::vector<float> re, std::vector<float> im, bool *overran)
{
    const uint32_t n = uint32_t(re.size());
    *overran = false;
    if (kind == RealInput) {
        std::vector<float> zr(n / 2 + 2, -7.0f), zi(n / 2 + 2, -7.0f);
        vntp_xcorr_rfft(re.data(), zr.data(), zi.data(), n);
        *overran = zr.back() != -7.0f || zi.back() != -7.0f;
        re.assign(zr.begin(), zr.end() - 1);
        im.assign(zi.begin(), zi.end() - 1);
    } else {
        vntp_xcorr_fft(re.data(), im.data(), n, kind == Inverse);
    }
    std::vector<std::complex<double>> z(re.size());
    for (size_t k = 0; k < z.size(); k++) z[k] = {re[k], im[k]};
    return z;
}

}  // namespace

TEST(VntpFftSizes, EveryPathWithinSinglePrecisionOfFftwDouble)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int path : {0, 1, 2}) {
        const int used = vntp_xcorr_fft_set_vector(path);
        for (uint32_t n = 8; n <= 65536; n *= 2)
            for (Kind kind : {Forward, Inverse, RealInput}) {
                std::vector<float> re(n), im(n, 0.0f);
                for (auto &v : re) v = d(rng);
                if (kind != RealInput)
                    for (auto &v : im) v = d(rng);
                const auto want = reference(kind, re, im);
                ASSERT_FALSE(want.empty()) << "no FFTW plan for n=" << n;
                bool overran = false;
                const auto got = ours(kind, re, im, &overran);
                EXPECT_FALSE(overran) << "n=" << n << " path " << used << ": wrote past bin n/2";
                ASSERT_EQ(got.size(), want.size());
                double peak = 0, err = 0;
                for (size_t k = 0; k < want.size(); k++) {
                    peak = std::max(peak, std::abs(want[k]));
                    err = std::max(err, std::abs(got[k] - want[k]));
                }
                // single-precision butterflies: about log2(n) roundings of 6e-8 each
                EXPECT_LT(err / peak, 6e-8 * std::log2(double(n))) << "n=" << n << " kind=" << kind << " path " << used;
            }
    }
    vntp_xcorr_fft_set_vector(2);
}

// Each path gives the others' bits, and forward then inverse gives the input back, at the sizes
// where the in-place and out-of-place routes and the small-size kernels meet.
TEST(VntpFftSizes, RoundTripAndPathsAgreeBitForBit)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (uint32_t n : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 2048u, 4096u, 8192u, 65536u}) {
        std::vector<float> x(2 * n);
        for (auto &v : x) v = d(rng);
        std::vector<std::vector<float>> spectra;  // re then im, one pair per path
        for (int path : {0, 1, 2}) {
            const int used = vntp_xcorr_fft_set_vector(path);
            std::vector<float> re(x.begin(), x.begin() + n), im(x.begin() + n, x.end());
            vntp_xcorr_fft(re.data(), im.data(), n, 0);
            spectra.push_back(re);
            spectra.push_back(im);
            vntp_xcorr_fft(re.data(), im.data(), n, 1);
            double err = 0;
            for (uint32_t i = 0; i < n; i++)
                err =
                    std::max(err, std::abs(std::complex<double>(re[i], im[i]) - std::complex<double>(x[i], x[n + i])));
            EXPECT_LT(err, 2e-7 * std::log2(double(n)) + 1e-7) << "round trip n=" << n << " path " << used;
        }
        for (size_t s = 2; s < spectra.size(); s++)
            EXPECT_TRUE(spectra[s] == spectra[s % 2]) << "n=" << n << ": path " << s / 2 << " differs from scalar";
    }
    vntp_xcorr_fft_set_vector(2);
}
