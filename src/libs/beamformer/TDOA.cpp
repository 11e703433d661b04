/*
 * Estimates, frame by frame, how many samples each channel lags a reference channel, using
 * phase-transform cross-correlation. The frame count must be set before init, which sizes the
 * per-channel, per-frame tables and picks the FFT length; the estimators then fill those tables.
 * Each estimate windows and transforms both signals, keeps only the phase of their cross-spectrum,
 * transforms back, cuts out a band of lags and picks its highest peaks. The buffers for this sit
 * in one Scratch per object, which each estimate overwrites, so two estimates on the same object
 * must not overlap.
 */
#include "TDOA.h"

#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::vector<float> hamming(int w)
{
    std::vector<float> win(static_cast<size_t>(std::max(w, 0)));
    for (int i = 0; i < w; ++i) {
        // A one-sample window would divide by zero, so it uses 1 and yields the single value 0.08.
        const double den = w > 1 ? static_cast<double>(w - 1) : 1.0;
        win[static_cast<size_t>(i)] = static_cast<float>(0.54 - 0.46 * std::cos(6.283185307 * i / den));
    }
    return win;
}

// Clone resolvers run before ThreadSanitizer's runtime is up and crash it.
#if defined(__SANITIZE_THREAD__)
#define VN_TDOA_CLONES
#else
#define VN_TDOA_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// Phase transform of chan x conj(ref), 1/n included: a bin of zero magnitude stays zero.
VN_TDOA_CLONES void phatProduct(int count, float n, const float* __restrict ar, const float* __restrict ai,
                                const float* __restrict br, const float* __restrict bi, float* __restrict pr,
                                float* __restrict pi)
{
    for (int k = 0; k < count; ++k) {
        // The reference is conjugated, so a channel carrying the reference signal d samples later
        // peaks at lag +d: a positive delay means the channel is behind.
        const float re = ar[k] * br[k] + ai[k] * bi[k];
        const float im = ai[k] * br[k] - ar[k] * bi[k];
        const float mag = std::sqrt(re * re + im * im);
        // Dividing by the magnitude keeps only phase. The inverse FFT is unnormalised and sums n
        // bins, so with 1/n a channel identical to the reference gives 1 at lag 0. An all-zero
        // channel gives an all-zero correlation, hence no peak.
        pr[k] = mag == 0.0f ? 0.0f : re / (n * mag);
        pi[k] = mag == 0.0f ? 0.0f : im / (n * mag);
    }
}

// The reference channel's n best: no delay, the whole weight on the first.
void setReferenceBest(std::vector<int>& delays, std::vector<float>& values, int k)
{
    for (int i = 0; i < k; ++i) {
        delays[static_cast<size_t>(i)] = 0;
        values[static_cast<size_t>(i)] = i == 0 ? 1.0f : 0.0f;
    }
}

}  // namespace

// Transform buffers of one estimation, kept between frames.
struct TDOA::Scratch {
    int n = 0;
    // No real window length is -1, so the first prepare builds the window.
    int window = -1;
    std::vector<float> win;
    std::vector<float> refRe, refIm, chRe, chIm, prRe, prIm;
    std::vector<float> r, band;

    void prepare(int fftSize, int w, int margin)
    {
        if (window != w) {
            win = hamming(w);
            window = w;
        }
        if (n != fftSize) {
            n = fftSize;
            const size_t bins = static_cast<size_t>(n / 2 + 1);
            for (auto* v : {&refRe, &refIm, &chRe, &chIm, &prRe, &prIm}) {
                v->assign(bins, 0.0f);
            }
            r.assign(static_cast<size_t>(n), 0.0f);
        }
        // Resized on each call, since margin can change while the window and FFT length stay the
        // same.
        band.resize(static_cast<size_t>(2 * margin + 1));
    }

    // Windowed, zero-padded forward transform of one signal.
    void spectrum(const RealFft& fft, const float* x, int w, float* re, float* im) const
    {
        fft.forwardSplit(x, win.data(), std::min(w, n), re, im);
    }

    // Phase transform against the reference, its inverse and the lag band -(margin+1) .. margin-1.
    void correlate(const RealFft& fft, int margin)
    {
        phatProduct(n / 2 + 1, static_cast<float>(n), chRe.data(), chIm.data(), refRe.data(), refIm.data(), prRe.data(),
                    prIm.data());
        fft.inverseSplit(prRe.data(), prIm.data(), r.data());
        // Here margin + 1 is at most n, so both copies stay inside r. Negative lags sit at the end
        // of r because the correlation is circular. Lag 0 lands at band index margin + 1: with
        // margin 3 the seven entries are lags -4 to 2, and index 4 is lag 0.
        if (margin >= 0 && margin < n) {
            // Lags -(margin+1) .. -1 from the end of r, then 0 .. margin-1 from its start.
            std::copy(r.end() - (margin + 1), r.end(), band.begin());
            std::copy(r.begin(), r.begin() + margin, band.begin() + (margin + 1));
            return;
        }
        for (int j = 0; j <= 2 * margin; ++j) {
            const int lag = j - margin - 1;
            // The remainder of a negative lag is negative in C++, hence the second wrap: for n =
            // 8, lag -9 gives -1, then 7.
            const int idx = ((lag % n) + n) % n;
            band[static_cast<size_t>(j)] = r[static_cast<size_t>(idx)];
        }
    }
};

TDOA::TDOA(AudioInOut* io, Configuration* config) : config_(config)
{
    (void)io;
}

TDOA::ScratchSlot::ScratchSlot() = default;
// A copy starts without buffers and assignment keeps the target's own, so two TDOA objects never
// share scratch memory. The contents are rebuilt by each estimate, so nothing is lost.
TDOA::ScratchSlot::ScratchSlot(const ScratchSlot&) {}
TDOA::ScratchSlot& TDOA::ScratchSlot::operator=(const ScratchSlot&)
{
    return *this;
}
TDOA::ScratchSlot::ScratchSlot(ScratchSlot&&) noexcept = default;
TDOA::ScratchSlot& TDOA::ScratchSlot::operator=(ScratchSlot&&) noexcept = default;
TDOA::ScratchSlot::~ScratchSlot() = default;

TDOA::Scratch& TDOA::scratch()
{
    if (!scratch_.ptr) {
        scratch_.ptr = std::make_unique<Scratch>();
    }
    return *scratch_.ptr;
}

void TDOA::init(int numChannels, float startOffset)
{
    num_channels_ = std::max(numChannels, 0);
    start_offset_ = startOffset;
    const int k = std::max(config_->nbest_amount, 0);
    const size_t nc = static_cast<size_t>(num_channels_);
    const size_t nf = static_cast<size_t>(std::max(num_frames_, 0));
    std::vector<float> initialValues(static_cast<size_t>(k), 0.0f);
    if (k > 0) {
        initialValues[0] = 1.0f;
    }
    nbest_delays_.assign(nc, std::vector<std::vector<int>>(nf, std::vector<int>(static_cast<size_t>(k), 0)));
    nbest_values_.assign(nc, std::vector<std::vector<float>>(nf, initialValues));
    best_index_.assign(nc, std::vector<int>(nf, 0));
    second_index_.assign(nc, std::vector<int>(nf, 0));
    filter_marks_.assign(nc, std::vector<int>(nf, 0));
    chosen_delays_.assign(nc, std::vector<std::vector<int>>(nf, std::vector<int>(2, 0)));
    chosen_values_.assign(nc, std::vector<std::vector<float>>(nf, std::vector<float>(2, 0.0f)));
    const int w = std::max(config_->window_samples, 1);
    // Rounds the window up to a power of two, so 1000 becomes 1024 and 1024 stays. The estimators
    // transform twice this length; the zero padding keeps lags shorter than the window from
    // wrapping onto each other.
    fft_half_size_ = static_cast<int>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(w)))));
}

std::vector<int> TDOA::xcorrelation_FFTReal_full(long frame, const std::vector<std::vector<float>>& windows)
{
    const int w = config_->window_samples;
    const int margin = config_->delay_margin_samples;
    const int k = config_->nbest_amount;
    const int ref = config_->reference_channel;
    const size_t f = static_cast<size_t>(frame);
    std::vector<int> first(static_cast<size_t>(num_channels_), 0);
    // An invalid frame, reference or n-best count returns zero delays and leaves the tables as
    // they were.
    if (frame < 0 || frame >= num_frames_ || k < 1 || ref < 0 || ref >= num_channels_) {
        return first;
    }

    const RealFft fft(2 * fft_half_size_);
    Scratch& s = scratch();
    s.prepare(fft.size(), w, margin);
    // The reference spectrum is computed once and reused for the whole loop, which writes only the
    // channel and product buffers.
    s.spectrum(fft, windows[static_cast<size_t>(ref)].data(), w, s.refRe.data(), s.refIm.data());

    for (int c = 0; c < num_channels_; ++c) {
        auto& delays = nbest_delays_[static_cast<size_t>(c)][f];
        auto& values = nbest_values_[static_cast<size_t>(c)][f];
        if (c == ref) {
            setReferenceBest(delays, values, k);
        } else {
            s.spectrum(fft, windows[static_cast<size_t>(c)].data(), w, s.chRe.data(), s.chIm.data());
            s.correlate(fft, margin);
            find_nbest_maximums(delays.data(), values.data(), k, s.band.data(), margin, w);
        }
    }

    if (config_->do_xcorr_reference == 2 && num_channels_ > 0) {
        // Taken before the loop, which changes this very entry. Delays become relative to channel
        // 0: best delays of 5 and 8 for channels 0 and 2 turn into 0 and 3. The same shift applies
        // to the lower-ranked candidates.
        const int shift = nbest_delays_[0][f][0];
        std::printf("reference %d Delay %d\n", ref, shift);
        for (auto& ch : nbest_delays_) {
            for (int& d : ch[f]) {
                d -= shift;
            }
        }
    }
    for (int c = 0; c < num_channels_; ++c) {
        first[static_cast<size_t>(c)] = nbest_delays_[static_cast<size_t>(c)][f][0];
    }
    return first;
}

// Fills count slots with the strongest local maxima, highest first, and returns the sum of the
// scanned correlation values. With margin 10, count 3 and peaks at 5 (0.5), 8 (0.4) and 12 (0.3),
// slot 0 gets delay -6, 8 is dropped as too close to 5, slot 1 gets delay 1 and slot 2 repeats
// slot 0.
float TDOA::find_nbest_maximums(int* delays, float* values, int count, float* xcorr, int margin, int)
{
    struct Peak {
        int pos;
        float value;
    };
    std::vector<Peak> peaks;
    float scanned = 0.0f;
    for (int j = 1; j <= 2 * margin - 2; ++j) {
        scanned += xcorr[j];
        // Both comparisons are strict, so a flat top or a constant band yields no peak.
        if (xcorr[j] > xcorr[j - 1] && xcorr[j] > xcorr[j + 1]) {
            peaks.push_back({j, xcorr[j]});
        }
    }
    if (peaks.empty()) {
        // Position margin converts to delay -1, matching the no-peak answer below.
        peaks.push_back({margin, 0.0001f});
    }
    std::vector<int> accepted;
    for (int slot = 0; slot < count;) {
        int best = -1;
        float bestValue = -1.0f;
        for (size_t i = 0; i < peaks.size(); ++i) {
            // On equal values the earlier position wins, which is the lower lag.
            if (peaks[i].value > bestValue) {
                bestValue = peaks[i].value;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) {
            if (slot == 0) {
                // Nothing above -1 at all: the no-peak answer.
                delays[0] = -1;
                values[0] = 0.0001f;
            } else {
                // Once the candidates run out, the remaining slots repeat the best one, so every
                // slot holds a usable delay.
                delays[slot] = delays[0];
                values[slot] = values[0];
            }
            ++slot;
            continue;
        }
        const Peak p = peaks[static_cast<size_t>(best)];
        peaks.erase(peaks.begin() + best);
        bool near = false;
        for (int a : accepted) {
            near = near || std::abs(p.pos - a) <= 4;
        }
        if (slot > 0 && near) {
            // The slot is not advanced, but the peak is already erased, so the loop still ends.
            continue;
        }
        accepted.push_back(p.pos);
        // Undoes the band layout of correlate; the two offsets must change together.
        delays[slot] = p.pos - margin - 1;
        values[slot] = p.value;
        ++slot;
    }
    return scanned;
}

// Single-pair form: half is half the FFT length, and the reference is transformed again on each
// call.
void TDOA::xcorrelation_FFTReal(int* delays, float* values, int count, float* chan, float* ref, int margin, int window,
                                int half)
{
    const RealFft fft(2 * half);
    Scratch& s = scratch();
    s.prepare(fft.size(), window, margin);
    s.spectrum(fft, ref, window, s.refRe.data(), s.refIm.data());
    s.spectrum(fft, chan, window, s.chRe.data(), s.chIm.data());
    s.correlate(fft, margin);
    find_nbest_maximums(delays, values, count, s.band.data(), margin, window);
}

// Fills the same tables as xcorrelation_FFTReal_full but never applies the shift to channel 0.
void TDOA::compute_channels_xcorr(long frame, float** windows)
{
    const int k = config_->nbest_amount;
    const int ref = config_->reference_channel;
    if (frame < 0 || frame >= num_frames_ || k < 1 || ref < 0 || ref >= num_channels_) {
        return;
    }
    const size_t f = static_cast<size_t>(frame);
    for (int c = 0; c < num_channels_; ++c) {
        auto& delays = nbest_delays_[static_cast<size_t>(c)][f];
        auto& values = nbest_values_[static_cast<size_t>(c)][f];
        if (c == ref) {
            setReferenceBest(delays, values, k);
            continue;
        }
        xcorrelation_FFTReal(delays.data(), values.data(), k, windows[c], windows[ref], config_->delay_margin_samples,
                             config_->window_samples, fft_half_size_);
    }
}

// Reads the top candidate as stored, including any shift. The frame is not checked here: it must
// lie within the tables sized by init, with an n-best count of at least 1.
std::vector<int> TDOA::get_bestChDelays(int frame)
{
    std::vector<int> out;
    for (int c = 0; c < num_channels_; ++c) {
        out.push_back(nbest_delays_[static_cast<size_t>(c)][static_cast<size_t>(frame)][0]);
    }
    return out;
}
