/*
 * Feeds the beamformer from channel arrays and collects its result in one flat float array, with
 * bounds checks on both sides. Reads are clipped to what a channel holds and report the count,
 * while writes are all or nothing. The configuration has to be attached before init, which derives
 * the scroll length from it. The log methods only format texts and gate them by level.
 */
#include "AudioInOut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int LogInfo::print_this(const char* text, int level)
{
    (void)text;
    if (level >= verbose_) {
        std::fflush(stdout);
        return 1;
    }
    return 0;
}

int LogInfo::print_this(const std::string& text, int level)
{
    return print_this(text.c_str(), level);
}

int LogInfo::print_features(Configuration& c)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "delay_variance %d\ndo_indiv_channels %d\ndo_xcorr_reference %d\ndo_optimum_delays %d\n"
                  "do_weight_pruning %d\nweight_pruning_factor %d\ndo_weight_adaptation %d\ndo_channels_sum %d\n"
                  "optimum_delays_method %d\nnoise_threshold_method %d\ndo_overlap_models %d\nscroll_size %d\n"
                  "window_size %d\nnoise_threshold %f\ndelay_margin %d\nnbest_amount %d\nreference_channel %d\n"
                  "trans_weight_nbest %f\ntrans_weight_multichannel %f\nnoise_percent %f\n"
                  "best_channel_adapt_ratio %f\n",
                  c.delay_variance, c.do_indiv_channels, c.do_xcorr_reference, c.do_optimum_delays, c.do_weight_pruning,
                  c.weight_pruning_factor, c.do_weight_adaptation, c.do_channels_sum, c.optimum_delays_method,
                  c.noise_threshold_method, c.do_overlap_models, c.scroll_size, c.window_size, c.noise_threshold,
                  c.delay_margin, c.nbest_amount, c.reference_channel, c.trans_weight_nbest,
                  c.trans_weight_multichannel, c.noise_percent, c.best_channel_adapt_ratio);
    return print_this(text, 1);
}

AudioInOut::AudioInOut(std::vector<AudioData*>* channels, int sampleRate, int length)
    : total_samples_(std::max(length, 0)), total_samples2_(std::max(length, 0)), sample_rate_(sampleRate),
      samples_per_ms_(sampleRate / 1000), channels_(channels)
{
    num_channels_ = channels ? static_cast<int>(channels->size()) : 0;
    // The extra element keeps the array non-empty when length is zero or negative, and the
    // trailing parentheses zero it.
    output_ = new float[static_cast<size_t>(total_samples_) + 1]();
}

AudioInOut::~AudioInOut()
{
    delete[] output_;
}

void AudioInOut::set_config(Configuration* config)
{
    config_ = config;
}

void AudioInOut::init()
{
    num_channels_ = channels_ ? static_cast<int>(channels_->size()) : 0;
    // Whole samples per millisecond: 48000 Hz and a 50 ms scroll give 48 * 50 = 2400.
    scroll_samples_ = config_ ? samples_per_ms_ * config_->scroll_size : 0;
}

long AudioInOut::readChanData(int channel, float* dst, long offset, long count)
{
    if (!channels_ || channel < 0 || static_cast<size_t>(channel) >= channels_->size()) {
        return 0;
    }
    const AudioData* ch = (*channels_)[static_cast<size_t>(channel)];
    if (!ch || !ch->data || offset < 0 || count <= 0) {
        return 0;
    }
    const uint64_t off = static_cast<uint64_t>(offset);
    if (off >= ch->length) {
        return 0;
    }
    // Subtracting after the range check cannot wrap. With 1000 samples, offset 900 and count 200,
    // 100 are copied and the rest of dst keeps its old contents.
    const uint64_t n = std::min(ch->length - off, static_cast<uint64_t>(count));
    std::memcpy(dst, ch->data + off, n * sizeof(float));
    return static_cast<long>(n);
}

int AudioInOut::writeChanData(int offset, float* src, int count)
{
    // The sum is formed in 64 bits, so a large offset plus count cannot overflow int and slip past
    // the check.
    if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > total_samples_) {
        return -1;
    }
    std::memcpy(output_ + offset, src, static_cast<size_t>(count) * sizeof(float));
    return count;
}
