#pragma once

#include <cstdint>
#include <string>

// One channel of beamformer input, owned by the caller.
struct AudioData {
    float* data = nullptr;  // mono samples
    uint64_t length = 0;    // number of samples
};

// Parameters of one beamformer call; "ms" values are converted with samples_per_ms.
struct Configuration {
    int delay_variance = 5;          // samples, tolerance of the continuity filter
    int do_indiv_channels = 0;       // also accumulate one delayed copy per channel
    int do_xcorr_reference = 1;      // 2: make delays relative to channel 0's first candidate
    int do_optimum_delays = 1;       // run the noise filter and the decoding
    int do_weight_pruning = 1;       // weights below a share become 0
    int weight_pruning_factor = 10;  // divisor of that share
    int do_weight_adaptation = 1;    // adapted weights instead of 1/N
    int do_channels_sum = 1;         // run the delay-and-sum into the output
    int optimum_delays_method = 1;   // 1 N-best Viterbi, 2 continuity filter, other none
    int noise_threshold_method = 1;  // 1 percentile, 2 fixed threshold, other no noise filter
    int do_overlap_models = 0;       // compute the overlap flags after decoding
    int scroll_size = 50;            // ms between analysis frames
    int window_size = 100;           // ms, one analysis window
    int window_samples = 0;          // set by DelaySum::init
    float noise_threshold = 0.1f;    // fixed threshold of method 2
    int delay_margin = 50;           // ms, largest delay searched each way
    int delay_margin_samples = 0;    // set by DelaySum::Set_Show_Parameters
    int nbest_amount = 4;            // candidates kept per channel and frame
    int reference_channel = 0;       // index of the reference channel
    float trans_weight_nbest = 25.0f;
    float trans_weight_multichannel = 25.0f;
    float noise_percent = 10.0f;  // percentile of the adaptive noise threshold
    float best_channel_adapt_ratio = 0.05f;
};

// Verbosity gate for progress texts. Nothing is ever shown: a text at or above the
// threshold only flushes standard output.
class LogInfo {
public:
    int print_this(const char* text, int level);
    int print_this(const std::string& text, int level);
    int print_features(Configuration& config);

    int verbose_ = 1;
};
