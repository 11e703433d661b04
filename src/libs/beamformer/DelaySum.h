#pragma once

#include "AudioInOut.h"
#include "BeamformerTypes.h"
#include "TDOA.h"

#include <array>
#include <cstdint>
#include <vector>

// Signal side of one beamformer call: frame layout, window reads and the delayed 1/N sum.
// Channels 1 and 2 have their sum delay smoothed by a median over a process-wide history
// (see beamformer_reset_delay_histories). Not for concurrent calls.
class DelaySum {
public:
    static constexpr int kMaxChannels = 128;

    DelaySum(Configuration* config, TDOA* tdoa, AudioInOut* io);

    void Set_Show_Parameters();
    void init();
    long get_start_frame(long frame);
    void get_channels_data(long start);
    void get_channels_data(long start, std::vector<int> delays);
    void computeTDOAValues(long start, int frame);
    void Channels_Sum(int frame);

    // Reference-channel, weighting, scaling and segment operations.
    int find_best_channel_xcorr();
    float delay_detector(int a, int b, long length, long window, int count);
    int find_best_channel_xcorr_adapt();
    int find_best_channel_xcorr_adapt(long start, std::vector<int> delays);
    void compute_local_energy(const std::vector<std::vector<float>>& channels);
    void compute_local_xcorr_values(const std::vector<std::vector<float>>& channels);
    void Compute_Sum_Weights(int frame);
    void Set_Channels_Weights();
    void compute_scalling_factor();
    void SetUEMlimits();
    void compute_skew() {}
    void GetUEMInfo() {}
    void signalQuality() {}
    void computeChannelsDifference() {}

    int num_channels_ = 0;
    int scroll_samples_ = 0;
    int64_t total_samples_ = 0;
    int64_t total_samples2_ = 0;
    int64_t sample_rate_ = 0;
    int samples_per_ms_ = 0;
    std::vector<std::vector<float>> channel_windows_;
    float start_offset_ = 0.0f;
    std::array<int, kMaxChannels> base_delays_{};
    int skew_ = 0;
    std::array<int, kMaxChannels> samples_read_{};
    std::vector<float> channel_weights_;
    std::array<float, kMaxChannels> adapted_values_{};
    std::array<std::array<double, kMaxChannels>, kMaxChannels> xcorr_matrix_{};
    std::array<double, kMaxChannels> channel_energy_{};
    std::vector<float> channel_scale_;
    float scaling_factor_ = 0.0f;
    LogInfo info_;

private:
    Configuration* config_;
    TDOA* tdoa_;
    AudioInOut* io_;
};

// Forgets the smoothing histories of channels 1 and 2; the caller does this when the
// set of lines behind the channel positions changes. They are also forgotten when the
// channel count of a call differs from the previous call's.
void beamformer_reset_delay_histories();
