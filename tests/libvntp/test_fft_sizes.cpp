// The transforms at every power-of-two size from 8 to 65536, on each butterfly path (scalar,
// four and eight wide, where the CPU has them), against FFTW in double precision: the complex
// transform both ways and the real-input one. The sizes cover both stage-count parities and
// every kernel the paths pick by size.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include "util/vntp_xcorr.h"
}

namespace {

// Largest error over the largest bin of the reference, over the first bins values.
double max_rel(const std::vector<float> &re, const std::vector<float> &im, const fftw_complex *ref, uint32_t bins)
{
    double peak = 0, err = 0;
    for (uint32_t k = 0; k < bins; k++) {
        peak = std::max(peak, std::hypot(ref[k][0], ref[k][1]));
        err = std::max(err, std::hypot(re[k] - ref[k][0], im[k] - ref[k][1]));
    }
    return err / peak;
}

}  // namespace

TEST(VntpFftSizes, EveryPathWithinSinglePrecisionOfFftwDouble)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int path : {0, 1, 2}) {
        const int used = vntp_xcorr_fft_set_vector(path);
        for (uint32_t n = 8; n <= 65536; n *= 2) {
            // single-precision butterflies: about log2(n) roundings of 6e-8 each
            const double bound = 6e-8 * std::log2(double(n));
            fftw_complex *in = fftw_alloc_complex(n), *out = fftw_alloc_complex(n);
            for (int kind = 0; kind < 3; kind++) {  // forward, inverse, real input
                std::vector<float> re(n), im(n), x(n);
                for (uint32_t i = 0; i < n; i++) {
                    x[i] = re[i] = d(rng);
                    im[i] = kind == 2 ? 0.0f : d(rng);
                    in[i][0] = re[i];
                    in[i][1] = im[i];
                }
                fftw_plan p =
                    fftw_plan_dft_1d(int(n), in, out, kind == 1 ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
                ASSERT_NE(p, nullptr);
                fftw_execute(p);
                fftw_destroy_plan(p);
                uint32_t bins = n;
                if (kind == 1)
                    for (uint32_t k = 0; k < n; k++) {
                        out[k][0] /= n;
                        out[k][1] /= n;
                    }
                if (kind == 2) {
                    bins = n / 2 + 1;
                    std::vector<float> rr(bins + 1, -7.0f), ri(bins + 1, -7.0f);
                    vntp_xcorr_rfft(x.data(), rr.data(), ri.data(), n);
                    EXPECT_EQ(rr[bins], -7.0f) << "n=" << n << " path " << used << ": wrote past bin n/2";
                    EXPECT_EQ(ri[bins], -7.0f) << "n=" << n << " path " << used << ": wrote past bin n/2";
                    re = rr;
                    im = ri;
                } else {
                    vntp_xcorr_fft(re.data(), im.data(), n, kind);
                }
                EXPECT_LT(max_rel(re, im, out, bins), bound) << "n=" << n << " kind=" << kind << " path " << used;
            }
            fftw_free(in);
            fftw_free(out);
        }
    }
    vntp_xcorr_fft_set_vector(2);
}

// Forward then inverse gives the input back, and each path gives the others' bits, at sizes
// where the in-place and out-of-place routes and the small-size kernels meet.
TEST(VntpFftSizes, RoundTripAndPathsAgreeBitForBit)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (uint32_t n : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 2048u, 4096u, 8192u, 65536u}) {
        std::vector<float> re0(n), im0(n);
        for (uint32_t i = 0; i < n; i++) {
            re0[i] = d(rng);
            im0[i] = d(rng);
        }
        std::vector<float> ref_re, ref_im;
        for (int path : {0, 1, 2}) {
            const int used = vntp_xcorr_fft_set_vector(path);
            std::vector<float> re = re0, im = im0;
            vntp_xcorr_fft(re.data(), im.data(), n, 0);
            if (path == 0) {
                ref_re = re;
                ref_im = im;
            } else {
                EXPECT_EQ(re, ref_re) << "n=" << n << " path " << used;
                EXPECT_EQ(im, ref_im) << "n=" << n << " path " << used;
            }
            vntp_xcorr_fft(re.data(), im.data(), n, 1);
            double err = 0;
            for (uint32_t i = 0; i < n; i++)
                err = std::max(err, std::hypot(double(re[i]) - re0[i], double(im[i]) - im0[i]));
            EXPECT_LT(err, 2e-7 * std::log2(double(n)) + 1e-7) << "n=" << n << " path " << used;
        }
    }
    vntp_xcorr_fft_set_vector(2);
}
