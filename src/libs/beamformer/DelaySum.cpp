/*
 * Cuts the channels into windows for delay estimation, then adds the channels, shifted by the
 * delays held in TDOA, into one output block. Set_Show_Parameters copies the sizes from io and
 * must run before init, which sizes the buffers and gives TDOA its frame count. The windows and
 * the per-channel read counts are shared state: each load overwrites the counts, and the energy
 * methods rely on those left by the last one. The smoothing histories outlive the object and carry
 * over between calls.
 */
#include "DelaySum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

size_t z(long v)
{
    return static_cast<size_t>(v);
}

// Process-wide smoothing state of channel positions 1 and 2.
struct DelayHistories {
    std::vector<int> ch1;
    std::vector<int> ch2;
    bool started = false;
    int lastChannelCount = -1;
};

DelayHistories& histories()
{
    static DelayHistories h;
    return h;
}

// Returns the upper median of the last ten delays larger than 5 samples either way. Smaller ones
// are not stored, yet the median still answers for them: with 8, 12 and 40 in the history, a new
// delay of 2 returns 12. Until a large delay arrives the result is 0.
int smoothed(std::vector<int>& history, int d)
{
    if (std::abs(d) > 5) {
        if (history.size() >= 10) {
            history.erase(history.begin());
        }
        history.push_back(d);
    }
    if (history.empty()) {
        return 0;
    }
    std::vector<int> sorted = history;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

}  // namespace

void beamformer_reset_delay_histories()
{
    DelayHistories& h = histories();
    h.ch1.clear();
    h.ch2.clear();
    // No real channel count equals -1, so the next Channels_Sum takes the layout as changed and
    // starts afresh.
    h.lastChannelCount = -1;
}

DelaySum::DelaySum(Configuration* config, TDOA* tdoa, AudioInOut* io) : config_(config), tdoa_(tdoa), io_(io)
{
    base_delays_.fill(0);
    skew_ = 0;
}

void DelaySum::Set_Show_Parameters()
{
    total_samples_ = io_->total_samples_;
    total_samples2_ = io_->total_samples2_;
    sample_rate_ = io_->sample_rate_;
    samples_per_ms_ = io_->samples_per_ms_;
    num_channels_ = io_->num_channels_;
    scroll_samples_ = io_->scroll_samples_;
    config_->delay_margin_samples = static_cast<int>(static_cast<float>(samples_per_ms_ * config_->delay_margin));
}

void DelaySum::init()
{
    const int w = samples_per_ms_ * config_->window_size;
    config_->window_samples = w;
    channel_windows_.assign(z(num_channels_), std::vector<float>(z(std::max(w, 0)), 0.0f));
    channel_weights_.assign(z(num_channels_), 0.0f);
    channel_scale_.assign(z(num_channels_), 1.0f);
    start_offset_ = 0.0f;
    const int s = samples_per_ms_ * config_->scroll_size;
    int frames = 0;
    if (s > 0) {
        // Counts the whole scrolls after the first window: 48000 samples with a window of 4800 and
        // a scroll of 2400 give 43200 / 2400 = 18 frames. A block shorter than a window can go
        // negative, hence the clamp below.
        frames = static_cast<int>(static_cast<float>(total_samples_ - (skew_ + w)) / static_cast<float>(s));
    }
    tdoa_->num_frames_ = std::max(0, frames);
}

long DelaySum::get_start_frame(long frame)
{
    const long start =
        static_cast<long>(static_cast<float>(samples_per_ms_ * frame * config_->scroll_size) + start_offset_);
    // The comparison is strict, so a window ending exactly at the block's end is refused. With
    // 7200 samples, frame 0 ends at 4800 and passes, while frame 1 ends at 7200 and gives -1.
    if (skew_ + config_->window_samples + start < total_samples_) {
        return start;
    }
    return -1;
}

void DelaySum::get_channels_data(long start)
{
    const int w = config_->window_samples;
    for (int c = 0; c < num_channels_; ++c) {
        io_->readChanData(c, channel_windows_[z(c)].data(), start + base_delays_[z(c)], w);
        samples_read_[z(c)] = w;
    }
}

void DelaySum::get_channels_data(long start, std::vector<int> delays)
{
    const int w = config_->window_samples;
    for (int c = 0; c < num_channels_; ++c) {
        auto& win = channel_windows_[z(c)];
        long pos = start + base_delays_[z(c)] + (z(c) < delays.size() ? delays[z(c)] : 0);
        long pad = 0;
        // A position before the block becomes leading silence, which keeps the channels aligned:
        // start 0 with delay -30 puts 30 zeros first and reads from sample 0 behind them.
        if (pos < 0) {
            pad = std::min<long>(-pos, w);
            std::fill(win.begin(), win.begin() + pad, 0.0f);
            pos = 0;
        }
        io_->readChanData(c, win.data() + pad, pos, w - pad);
        samples_read_[z(c)] = w;
    }
}

void DelaySum::computeTDOAValues(long start, int frame)
{
    get_channels_data(start);
    tdoa_->xcorrelation_FFTReal_full(frame, channel_windows_);
}

void DelaySum::Channels_Sum(int frame)
{
    const int n = num_channels_;
    if (tdoa_->num_frames_ < 1 || n < 1 || n > kMaxChannels || frame < 0 || frame >= tdoa_->num_frames_) {
        return;
    }
    DelayHistories& h = histories();
    // With another channel count, positions 1 and 2 may be different channels, so old delays must
    // not enter the medians.
    if (!h.started || h.lastChannelCount != n) {
        h.ch1.clear();
        h.ch2.clear();
        h.started = true;
        h.lastChannelCount = n;
    }
    const long len = 2L * (config_->window_samples + scroll_samples_) + skew_;
    std::vector<float> sum(z(len), 0.0f);
    std::vector<std::vector<float>> buffers(z(n), std::vector<float>(z(len), 0.0f));
    std::vector<long> pads(z(n), 0);
    for (int c = 0; c < n; ++c) {
        int d = tdoa_->chosen_delays_[z(c)][z(frame)][0];
        if (c == 1) {
            d = smoothed(h.ch1, d);
        } else if (c == 2) {
            d = smoothed(h.ch2, d);
        }
        long p = base_delays_[z(c)] + static_cast<long>(start_offset_) + d;
        long pad = 0;
        if (p < 0) {
            pad = std::min(-p, len - 1);
            p = 0;
        }
        pads[z(c)] = pad;
        const long count = std::min(static_cast<long>(total_samples_) - p, len - pad);
        samples_read_[z(c)] =
            count >= 1 ? static_cast<int>(io_->readChanData(c, buffers[z(c)].data() + pad, p, count)) : 0;
    }
    std::vector<float> indiv;
    for (int c = 0; c < n; ++c) {
        const long end = std::min(pads[z(c)] + samples_read_[z(c)], len);
        if (config_->do_indiv_channels) {
            indiv.assign(z(len), 0.0f);
        }
        for (long i = 0; i < end; ++i) {
            // Dividing by the full channel count gives equal weights; channel_weights_ plays no
            // part here. A channel that yielded no samples still counts, so the sum gets quieter.
            const float v = buffers[z(c)][z(i)] / static_cast<float>(n);
            sum[z(i)] += v;
            if (config_->do_indiv_channels) {
                indiv[z(i)] += v;
            }
        }
    }
    const int ref = config_->reference_channel;
    if (ref >= 0 && ref < n) {
        // The reference channel's read count sets the output length. It cannot exceed
        // total_samples_, so the all-or-nothing write fits.
        io_->writeChanData(0, sum.data(), samples_read_[z(ref)]);
    }
}

// Averages the correlation values of two channels over up to 200 windows spread across the block.
// The divisor stays count * 200 even when late windows are skipped, so compare results only
// between pairs measured with the same lengths.
float DelaySum::delay_detector(int a, int b, long length, long window, int count)
{
    if (count < 1 || window < 1) {
        return 0.0f;
    }
    const int half = static_cast<int>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(window)))));
    const int margin = static_cast<int>(config_->delay_margin * window / 1000);
    std::vector<float> x(z(window)), y(z(window));
    std::vector<int> delays(z(count));
    std::vector<float> values(z(count));
    float total = 0.0f;
    for (int i = 1; i <= 200; ++i) {
        const long pos = (length / 202) * i;
        if (half + pos >= length) {
            continue;
        }
        // A read may copy fewer samples than asked; clearing keeps the previous window out of the
        // correlation.
        std::fill(x.begin(), x.end(), 0.0f);
        std::fill(y.begin(), y.end(), 0.0f);
        io_->readChanData(a, x.data(), pos, window);
        io_->readChanData(b, y.data(), pos, window);
        tdoa_->xcorrelation_FFTReal(delays.data(), values.data(), count, y.data(), x.data(), margin,
                                    static_cast<int>(window), half);
        for (float v : values) {
            total += v;
        }
    }
    return total / static_cast<float>(count * 200);
}

int DelaySum::find_best_channel_xcorr()
{
    const int n = std::min(num_channels_, kMaxChannels);
    std::vector<std::vector<float>> m(z(n), std::vector<float>(z(n), 0.0f));
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            m[z(i)][z(j)] = m[z(j)][z(i)] =
                delay_detector(i, j, static_cast<long>(total_samples_), static_cast<long>(sample_rate_), 2);
        }
    }
    int best = 0;
    float bestMean = 0.0f;
    for (int i = 0; i < n; ++i) {
        float mean = 0.0f;
        for (int j = 0; j < n; ++j) {
            mean += m[z(i)][z(j)];
        }
        mean /= static_cast<float>(n);
        // The zero diagonal does not disturb the ranking, as every sum has one such term. Ties
        // keep the lower index, and channel 0 wins when no mean is positive.
        if (mean > bestMean) {
            bestMean = mean;
            best = i;
        }
    }
    return best;
}

int DelaySum::find_best_channel_xcorr_adapt()
{
    return find_best_channel_xcorr_adapt(0, {});
}

// Picks the channel with the highest smoothed energy, or -1 without channels. Each call moves
// adapted_values_, which Compute_Sum_Weights also updates, so calling it twice on one window is
// not neutral.
int DelaySum::find_best_channel_xcorr_adapt(long start, std::vector<int> delays)
{
    if (delays.empty()) {
        get_channels_data(start);
    } else {
        get_channels_data(start, delays);
    }
    const float r = config_->best_channel_adapt_ratio;
    int best = -1;
    float bestValue = -1.0f;
    for (int c = 0; c < std::min(num_channels_, kMaxChannels); ++c) {
        double energy = 0.0;
        for (int i = 0; i < samples_read_[z(c)]; ++i) {
            energy += static_cast<double>(channel_windows_[z(c)][z(i)]) * channel_windows_[z(c)][z(i)];
        }
        if (energy == 0.0) {
            energy = 1.0;
        }
        adapted_values_[z(c)] =
            adapted_values_[z(c)] * (1.0f - r) + static_cast<float>(energy / channel_scale_[z(c)]) * r;
        if (adapted_values_[z(c)] > bestValue) {
            bestValue = adapted_values_[z(c)];
            best = c;
        }
    }
    return best;
}

void DelaySum::compute_local_energy(const std::vector<std::vector<float>>& channels)
{
    for (int c = 0; c < std::min<int>(static_cast<int>(channels.size()), kMaxChannels); ++c) {
        double e = 0.0;
        const int n = std::min<int>(samples_read_[z(c)], static_cast<int>(channels[z(c)].size()));
        for (int i = 0; i < n; ++i) {
            e += static_cast<double>(channels[z(c)][z(i)]) * channels[z(c)][z(i)];
        }
        // A silent channel gets 1, because the correlation step divides by this value.
        channel_energy_[z(c)] = e == 0.0 ? 1.0 : e;
    }
}

void DelaySum::compute_local_xcorr_values(const std::vector<std::vector<float>>& channels)
{
    compute_local_energy(channels);
    const int n = std::min<int>(static_cast<int>(channels.size()), kMaxChannels);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const int len = std::min({samples_read_[z(i)], samples_read_[z(j)], static_cast<int>(channels[z(i)].size()),
                                      static_cast<int>(channels[z(j)].size())});
            double s = 0.0;
            for (int k = 0; k < len; ++k) {
                s += static_cast<double>(channels[z(i)][z(k)]) * channels[z(j)][z(k)];
            }
            // Negative correlations are clamped to 0, so they add nothing to a channel's weight.
            xcorr_matrix_[z(i)][z(j)] = xcorr_matrix_[z(j)][z(i)] =
                std::max(0.0, s / (channel_energy_[z(i)] * channel_energy_[z(j)]));
        }
    }
}

// Turns each channel's summed correlation with the others into its share of the weights. It reads
// xcorr_matrix_, so compute_local_xcorr_values must have run on the same frame's data.
void DelaySum::Compute_Sum_Weights(int frame)
{
    const int n = std::min(num_channels_, kMaxChannels);
    if (n < 1) {
        return;
    }
    const int ref = config_->reference_channel;
    std::vector<double> s(z(n), 0.0);
    double total = 0.0, totalNoRef = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j != i) {
                s[z(i)] += xcorr_matrix_[z(i)][z(j)];
            }
        }
        if (s[z(i)] > 0.0) {
            total += s[z(i)];
            if (i != ref) {
                totalNoRef += s[z(i)];
            }
        }
    }
    if (total == 0.0) {
        total = 1.0;
        std::fill(s.begin(), s.end(), 1.0 / n);
    }
    std::vector<double> weights(z(n), 0.0);
    double wsum = 0.0;
    for (int i = 0; i < n; ++i) {
        // An odd mark freezes the adapted weight for this frame; otherwise 5 percent of the new
        // share is blended in.
        if (tdoa_->filter_marks_[z(i)][z(frame)] % 2 == 0) {
            adapted_values_[z(i)] = static_cast<float>(0.95 * adapted_values_[z(i)] + 0.05 * s[z(i)] / total);
        }
        double w = config_->do_weight_adaptation ? adapted_values_[z(i)] : 1.0 / n;
        // Pruning judges the current correlation, not the adapted weight. With factor 10 and 4
        // channels the limit is 1 / 30, so a channel below about 3.3 percent of the non-reference
        // total gets 0.
        if (config_->do_weight_pruning && n > 1 &&
            s[z(i)] / totalNoRef < 1.0 / (config_->weight_pruning_factor * (n - 1.0))) {
            w = 0.0;
        }
        weights[z(i)] = w;
        wsum += w;
    }
    if (wsum == 0.0) {
        wsum = 1.0;
    }
    for (int i = 0; i < n; ++i) {
        channel_weights_[z(i)] = static_cast<float>(weights[z(i)] / wsum);
    }
}

void DelaySum::Set_Channels_Weights()
{
    for (float& w : channel_weights_) {
        w = 1.0f / static_cast<float>(num_channels_);
    }
}

void DelaySum::compute_scalling_factor()
{
    const long seg = static_cast<long>(sample_rate_) * 10;
    const long first = static_cast<long>(start_offset_);
    const long avail = static_cast<long>(total_samples_) - first;
    if (seg <= 0 || avail <= 0 || num_channels_ < 1) {
        return;
    }
    const long whole = avail / seg;
    // Measures up to ten segments of 10 s: 35 s gives 3 segments about 11.7 s apart, 120 s gives
    // 10 at 12 s. Below 10 s one segment covers everything. The step is never shorter than a
    // segment, so they do not overlap.
    const long count = whole < 2 ? 1 : (whole <= 9 ? whole : 10);
    const long segLen = whole == 0 ? avail : seg;
    const long step = avail / count;
    std::vector<float> buf(z(segLen));
    float total = 0.0f;
    for (int c = 0; c < num_channels_; ++c) {
        std::vector<float> peaks;
        for (long pos = first; pos < static_cast<long>(total_samples_) && static_cast<long>(peaks.size()) < count;
             pos += step) {
            const long got = io_->readChanData(c, buf.data(), pos, segLen);
            float peak = 0.0f;
            for (long i = 0; i < got; ++i) {
                peak = std::max(peak, std::fabs(buf[z(i)]));
            }
            peaks.push_back(peak);
        }
        std::sort(peaks.begin(), peaks.end());
        // With several segments, the median keeps a single loud click from setting the scale.
        channel_scale_[z(c)] = peaks.empty() ? 0.0f : peaks[peaks.size() / 2];
        total += channel_scale_[z(c)];
    }
    scaling_factor_ = total > 0.0f ? static_cast<float>(num_channels_) * 0.3f / total : 0.0f;
}

void DelaySum::SetUEMlimits()
{
    start_offset_ = 0.0f;
    char text[96];
    std::snprintf(text, sizeof text, "Processing frames from %.0f to %ld\n", static_cast<double>(start_offset_),
                  static_cast<long>(total_samples_));
    info_.print_this(text, 1);
}
