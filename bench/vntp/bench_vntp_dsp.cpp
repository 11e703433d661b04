// libvntp signal-processing hot paths. FFTW's single-precision FFT of the same size and input
// kind (complex, or real) runs beside ours in the same process, timed by the same clock.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include "util/vntp_mduck.h"
#include "util/vntp_wsola.h"
#include "util/vntp_xcorr.h"
}

#if VNTP_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

// Times the library's correlation, WSOLA and ducking routines on synthetic signals made from fixed
// seeds, so repeated runs see the same input. Each benchmark fills its buffers before the timed
// loop and reuses them inside it, which keeps set-up out of the figures. The FFTW pair is built
// only when VNTP_BENCH_FFTW is nonzero. It draws the same random values in the same order as the
// library's own FFT loops, so rows of equal size can be compared directly.
std::vector<int16_t> noise(size_t n, unsigned seed, int amp = 8000)
{
    std::mt19937 rng(seed);
    // Both ends are inclusive, so amp must stay within 32767 for the int16_t cast below to keep
    // the value. The largest amplitude used here is 9500, in the ducking benchmark.
    std::uniform_int_distribution<int> d(-amp, amp);
    std::vector<int16_t> v(n);
    for (auto &x : v) x = int16_t(d(rng));
    return v;
}

std::vector<int16_t> tone(double hz, size_t n)
{
    std::vector<int16_t> v(n);
    // The phase assumes 48 kHz: at 200 Hz one period is 240 samples, so the 2400-sample span used
    // below holds ten whole periods.
    for (size_t i = 0; i < n; i++) v[i] = int16_t(12000.0 * std::sin(2.0 * M_PI * hz * double(i) / 48000.0));
    return v;
}

void BM_Fft(benchmark::State &state)
{
    const uint32_t n = uint32_t(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> re(n), im(n);
    for (uint32_t i = 0; i < n; i++) {
        re[i] = d(rng);
        im[i] = d(rng);
    }
    int dir = 0;
    for (auto _ : state) {
        vntp_xcorr_fft(re.data(), im.data(), n, dir);
        dir ^= 1; // forward then inverse keeps the data bounded
        benchmark::DoNotOptimize(re.data());
    }
    // One item is one transform in either direction, so the rate is transforms per second, not
    // samples per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Fft)->RangeMultiplier(2)->Range(256, 16384);

// The real-input transform, as the correlators use it: n samples to bins 0 .. n/2.
void BM_RealFft(benchmark::State &state)
{
    const uint32_t n = uint32_t(state.range(0));
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // The outputs have one bin more than half the input length: 256 samples need 129 bins.
    std::vector<float> x(n), re(n / 2 + 1), im(n / 2 + 1);
    for (auto &v : x)
        v = d(rng);
    for (auto _ : state) {
        vntp_xcorr_rfft(x.data(), re.data(), im.data(), n);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFft)->RangeMultiplier(2)->Range(256, 16384);

#if VNTP_BENCH_FFTW
// FFTW's single-precision complex transform in place, one thread, FFTW_MEASURE plans made before
// the timing: forward and inverse in turn with the inverse scaled by 1/n, as the loop above does.
void BM_FftwfReference(benchmark::State &state)
{
    const int n = int(state.range(0));
    fftwf_complex *z = fftwf_alloc_complex(size_t(n));
    // FFTW_MEASURE overwrites the array while it tries out algorithms, so both plans must exist
    // before z is filled with data.
    fftwf_plan fwd = fftwf_plan_dft_1d(n, z, z, FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan inv = fftwf_plan_dft_1d(n, z, z, FFTW_BACKWARD, FFTW_MEASURE);
    if (!fwd || !inv) {
        state.SkipWithError("no FFTW plan");
    } else {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 0; i < n; i++) {
            z[i][0] = d(rng);
            z[i][1] = d(rng);
        }
        // FFTW does not normalise: a forward and an inverse transform together multiply the data
        // by n. At n = 256, sixteen unscaled round trips would grow it by 2^128, past the range of
        // a float. The scaling runs inside the timed loop and so counts towards the inverse.
        const float s = 1.0f / float(n);
        int dir = 0;
        for (auto _ : state) {
            if (dir) {
                fftwf_execute(inv);
                for (int i = 0; i < n; i++) {
                    z[i][0] *= s;
                    z[i][1] *= s;
                }
            } else {
                fftwf_execute(fwd);
            }
            dir ^= 1;
            benchmark::DoNotOptimize(z);
        }
        state.SetItemsProcessed(state.iterations());
    }
    // One plan may exist although the other failed, so each is tested on its own.
    if (fwd)
        fftwf_destroy_plan(fwd);
    if (inv)
        fftwf_destroy_plan(inv);
    fftwf_free(z);
}
BENCHMARK(BM_FftwfReference)->RangeMultiplier(2)->Range(256, 16384);

// FFTW's single-precision real-input transform, n samples to n/2 + 1 bins, same plan rules.
void BM_FftwfR2c(benchmark::State &state)
{
    const int n = int(state.range(0));
    float *x = fftwf_alloc_real(size_t(n));
    fftwf_complex *z = fftwf_alloc_complex(size_t(n / 2 + 1));
    fftwf_plan p = fftwf_plan_dft_r2c_1d(n, x, z, FFTW_MEASURE);
    if (!p) {
        state.SkipWithError("no FFTW plan");
    } else {
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        // Filled after planning, which may overwrite x. An out-of-place real-to-complex transform
        // keeps its input by default, so one fill serves all iterations.
        for (int i = 0; i < n; i++)
            x[i] = d(rng);
        for (auto _ : state) {
            fftwf_execute(p);
            benchmark::DoNotOptimize(z);
        }
        state.SetItemsProcessed(state.iterations());
        fftwf_destroy_plan(p);
    }
    fftwf_free(x);
    fftwf_free(z);
}
BENCHMARK(BM_FftwfR2c)->RangeMultiplier(2)->Range(256, 16384);
#endif

void BM_Phat8192(benchmark::State &state)
{
    auto w = std::make_unique<vntp_xcorr_work_s>();
    auto x = noise(8192 + 16, 2);
    // Two windows on the same noise, offset by 5 samples: a[i] is x[i + 8] and b[i + 5] is also
    // x[i + 8], so b repeats a five samples later.
    std::vector<int16_t> a(x.begin() + 8, x.begin() + 8 + 8192), b(x.begin() + 3, x.begin() + 3 + 8192);
    for (auto _ : state) {
        int32_t lag = 0, conf = 0;
        benchmark::DoNotOptimize(vntp_xcorr_phat(w.get(), a.data(), b.data(), 2048, &lag, &conf));
    }
}
BENCHMARK(BM_Phat8192)->Unit(benchmark::kMicrosecond);

void BM_XaccSpectrum(benchmark::State &state)
{
    auto w = std::make_unique<vntp_xcorr_work_s>();
    auto s = std::make_unique<vntp_xspec_s>();
    auto x = noise(8192, 3);
    for (auto _ : state) {
        vntp_xacc_spec(w.get(), x.data(), 48000, s.get());
        benchmark::DoNotOptimize(s->energy);
    }
}
BENCHMARK(BM_XaccSpectrum)->Unit(benchmark::kMicrosecond);

void BM_XaccResult(benchmark::State &state)
{
    auto w = std::make_unique<vntp_xcorr_work_s>();
    auto acc = std::make_unique<vntp_xacc_s>();
    auto sa = std::make_unique<vntp_xspec_s>(), sb = std::make_unique<vntp_xspec_s>();
    auto x = noise(8192 + 8, 4);
    vntp_xacc_reset(acc.get());
    vntp_xacc_spec(w.get(), x.data() + 8, 48000, sa.get());
    vntp_xacc_spec(w.get(), x.data(), 48000, sb.get());
    // The accumulator is reset and given one pair of spectra, taken 8 samples apart in the same
    // noise. This happens once, so the loop times only vntp_xacc_result.
    vntp_xacc_push(acc.get(), sa.get(), sb.get());
    for (auto _ : state) {
        vntp_xacc_peak_s pk;
        benchmark::DoNotOptimize(vntp_xacc_result(acc.get(), w.get(), 3840, 48000, &pk));
    }
}
BENCHMARK(BM_XaccResult)->Unit(benchmark::kMicrosecond);

// One 10 ms block (480 samples at 48 kHz) from a 2400-sample span.
void BM_WsolaBlock(benchmark::State &state)
{
    const bool periodic = state.range(0) == 1;
    const int32_t excess = int32_t(state.range(1));
    auto src = periodic ? tone(200, 2400) : noise(2400, 5);
    std::vector<int16_t> dst(480);
    for (auto _ : state) benchmark::DoNotOptimize(vntp_wsola_block(src.data(), 2400, excess, dst.data(), 480, 0));
    state.SetLabel(std::string(periodic ? "tone" : "noise") + " excess=" + std::to_string(excess));
}
// The first argument picks the signal (1 is the tone, otherwise noise) and the second is the
// excess: three tone cases and one noise case.
BENCHMARK(BM_WsolaBlock)->Args({1, 300})->Args({1, -300})->Args({1, 20})->Args({0, 40})->Unit(benchmark::kMicrosecond);

void BM_WsolaJump(benchmark::State &state)
{
    auto src = noise(2400, 6);
    std::vector<int16_t> dst(480);
    const int32_t excess = int32_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(vntp_wsola_jump(src.data(), 2400, excess, dst.data(), 480));
}
BENCHMARK(BM_WsolaJump)->Arg(600)->Arg(-200)->Unit(benchmark::kMicrosecond);

// Ducking over 16 lanes; every 10th step runs the waveform analysis.
void BM_MduckStep16Lanes(benchmark::State &state)
{
    vntp_mduck_s *d = vntp_mduck_create(48000);
    std::vector<std::vector<int16_t>> pcm;
    std::vector<const int16_t *> lanes;
    // Seed and amplitude differ per lane: lane 0 gets seed 10 and amplitude 2000, lane 15 gets
    // seed 25 and amplitude 9500.
    for (int j = 0; j < 16; j++) pcm.push_back(noise(480, 10 + j, 2000 + 500 * j));
    // lanes only borrows the sample buffers, so pcm must stay alive and unchanged while the loop
    // runs.
    for (auto &p : pcm) lanes.push_back(p.data());
    int32_t gains[16];
    // One handle is stepped throughout, so the reported time averages the plain steps and those
    // with the analysis.
    for (auto _ : state) benchmark::DoNotOptimize(vntp_mduck_step(d, lanes.data(), 16, 480, gains));
    vntp_mduck_destroy(d);
}
BENCHMARK(BM_MduckStep16Lanes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
