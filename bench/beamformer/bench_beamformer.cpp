// One beamformer call on 7200-sample blocks (100 ms of new audio), and the per-frame
// delay estimation beside the same estimation done with cached FFTW3 plans.
#include "BeamformIt.h"
#include "TDOA.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fftw3.h>
#include <random>
#include <vector>

namespace {

// Builds noise channels with known delays and times three things on them: a whole beamformer call,
// the library's delay estimation for one frame, and a hand-written equivalent on FFTW. The two
// estimation benchmarks take identical windows from delayedChannels, so their times can be set
// side by side; the FFTW one still borrows the library's peak search. Setup stays outside the
// timed loops, except that the AudioInOut object is built anew for each beamformer call. The
// argument of each benchmark is its channel count.
constexpr int kBlock = 7200;
constexpr int kWindow = 4800;
constexpr int kMargin = 2400;
constexpr int kFft = 16384;

// Cuts each channel from one shared noise signal, starting d samples earlier than channel 0, so
// its content arrives d samples later: channel 1 lags by 173, channel 7 by 1211. As d stays below
// 1500, the start lies between 501 and 2000 and the cut stays inside the 4000 spare samples. The
// fixed seed makes runs repeatable.
std::vector<std::vector<float>> delayedChannels(int n, int length)
{
    std::mt19937 rng(5);
    std::normal_distribution<float> dist(0.0f, 0.3f);
    std::vector<float> x(static_cast<size_t>(length + 4000));
    for (float& v : x) {
        v = dist(rng);
    }
    std::vector<std::vector<float>> ch;
    for (int c = 0; c < n; ++c) {
        const int d = (c * 173) % 1500;
        ch.emplace_back(x.begin() + 2000 - d, x.begin() + 2000 - d + length);
        for (float& v : ch.back()) {
            v += 0.05f * dist(rng);
        }
    }
    return ch;
}

void perTenMs(benchmark::State& state)
{
    // 100 ms of new audio per call: seconds per 10 ms of audio.
    state.counters["per_10ms_audio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExecBeamformlt(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto data = delayedChannels(n, kBlock);
    std::vector<AudioData> records;
    for (auto& c : data) {
        records.push_back({c.data(), c.size()});
    }
    // Pointers are taken in a second pass, because a growing records vector could move its
    // elements and leave earlier pointers dangling.
    std::vector<AudioData*> ptrs;
    for (auto& r : records) {
        ptrs.push_back(&r);
    }
    for (auto _ : state) {
        AudioInOut io(&ptrs, 48000, kBlock);
        exec_beamformlt(&io);
        benchmark::DoNotOptimize(io.getResultAudioData()[0]);
    }
    perTenMs(state);
}

void BM_EstimateFrame(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto windows = [&] {
        auto ch = delayedChannels(n, kWindow);
        return ch;
    }();
    Configuration config;
    config.window_samples = kWindow;
    config.delay_margin_samples = kMargin;
    TDOA tdoa(nullptr, &config);
    tdoa.num_frames_ = 1;
    tdoa.init(n, 0.0f);
    for (auto _ : state) {
        tdoa.xcorrelation_FFTReal_full(0, windows);
        benchmark::DoNotOptimize(tdoa.nbest_delays_[static_cast<size_t>(n - 1)][0][0]);
    }
    perTenMs(state);
}

// The same frame estimation (window, transforms, phase weighting, band copy, peak search)
// with FFTW3 single-precision plans made once.
void BM_EstimateFrameFftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto windows = delayedChannels(n, kWindow);
    float* in = fftwf_alloc_real(kFft);
    float* out = fftwf_alloc_real(kFft);
    std::vector<fftwf_complex*> spectra(static_cast<size_t>(n));
    for (auto& s : spectra) {
        s = fftwf_alloc_complex(kFft / 2 + 1);
    }
    fftwf_complex* prod = fftwf_alloc_complex(kFft / 2 + 1);
    fftwf_plan fwd = fftwf_plan_dft_r2c_1d(kFft, in, spectra[0], FFTW_ESTIMATE);
    fftwf_plan inv = fftwf_plan_dft_c2r_1d(kFft, prod, out, FFTW_ESTIMATE);
    Configuration config;
    TDOA search(nullptr, &config);
    std::vector<float> band(2 * kMargin + 1);
    std::vector<int> delays(4);
    std::vector<float> values(4);
    // The window is made once, as the library keeps its own between frames.
    std::vector<float> win(kWindow);
    for (int i = 0; i < kWindow; ++i) {
        win[static_cast<size_t>(i)] = static_cast<float>(0.54 - 0.46 * std::cos(6.283185307 * i / (kWindow - 1)));
    }
    for (auto _ : state) {
        for (int c = 0; c < n; ++c) {
            for (int i = 0; i < kFft; ++i) {
                in[i] = i < kWindow
                            ? windows[static_cast<size_t>(c)][static_cast<size_t>(i)] * win[static_cast<size_t>(i)]
                            : 0.0f;
            }
            // The plan was made for spectra[0] but runs on other arrays, which FFTW allows when
            // alignment matches; fftwf_alloc_complex provides that. All spectra must be ready
            // before the pair loop, which reads channel 0 throughout.
            fftwf_execute_dft_r2c(fwd, in, spectra[static_cast<size_t>(c)]);
        }
        for (int c = 1; c < n; ++c) {
            const fftwf_complex* a = spectra[static_cast<size_t>(c)];
            const fftwf_complex* r = spectra[0];
            for (int k = 0; k <= kFft / 2; ++k) {
                // Multiplies by the conjugate of the reference, then divides by the magnitude so
                // that only phase remains. The kFft factor makes up for FFTW's unscaled inverse,
                // and a zero bin stays zero instead of becoming NaN.
                const float re = a[k][0] * r[k][0] + a[k][1] * r[k][1];
                const float im = a[k][1] * r[k][0] - a[k][0] * r[k][1];
                const float mag = std::sqrt(re * re + im * im);
                prod[k][0] = mag == 0.0f ? 0.0f : re / (kFft * mag);
                prod[k][1] = mag == 0.0f ? 0.0f : im / (kFft * mag);
            }
            // A complex-to-real transform may overwrite its input, so prod is refilled for each
            // channel and the spectra are kept apart from it.
            fftwf_execute_dft_c2r(inv, prod, out);
            for (int j = 0; j <= 2 * kMargin; ++j) {
                // Negative lags sit at the end of the inverse output, and adding kFft before the
                // second modulo folds them there: j = 0 reads index 13983, j = 2401 reads index 0.
                // Channel 1's lag of 173 therefore peaks at j = 2574.
                band[static_cast<size_t>(j)] = out[((j - kMargin - 1) % kFft + kFft) % kFft];
            }
            search.find_nbest_maximums(delays.data(), values.data(), 4, band.data(), kMargin, kWindow);
        }
        benchmark::DoNotOptimize(delays[0]);
    }
    perTenMs(state);
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
    for (auto& s : spectra) {
        fftwf_free(s);
    }
    fftwf_free(prod);
    fftwf_free(in);
    fftwf_free(out);
}

}  // namespace

BENCHMARK(BM_ExecBeamformlt)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateFrame)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateFrameFftw)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
