#pragma once

#include "AudioInOut.h"
#include "BeamformerTypes.h"

#include <memory>
#include <utility>
#include <vector>

// Delay estimation of one beamformer call (phase-weighted cross-correlation with N-best
// peaks) and the filtering and decoding of its candidates. Tables are [channel][frame][k].
class TDOA {
public:
    TDOA(AudioInOut* io, Configuration* config);

    void init(int numChannels, float startOffset);

    // Estimation of one frame from one window per channel read at that channel's position.
    std::vector<int> xcorrelation_FFTReal_full(long frame, const std::vector<std::vector<float>>& windows);
    // Candidate search over xcorr[0 .. 2 margin]; returns the sum of the scanned values.
    float find_nbest_maximums(int* delays, float* values, int count, float* xcorr, int margin, int unused);
    // The same estimation for one pair with an explicit window length and half transform size.
    void xcorrelation_FFTReal(int* delays, float* values, int count, float* chan, float* ref, int margin, int window,
                              int half);
    void compute_channels_xcorr(long frame, float** windows);
    std::vector<int> get_bestChDelays(int frame);
    void print_delays(int) {}

    // Filtering and decoding, once per call after the last frame.
    void Optimum_delays_filtering();
    float determine_noise_threshold();
    void noise_filter(float threshold);
    void Optimum_delays_acoustic_modelling();
    void Nbest_IndivCh_decoding();
    void segment_Nbestdelays_2best();
    void segment_Nbestdelays();
    std::vector<double> compute_xcorr_prob(int frame, int channel);
    std::vector<std::vector<double>> compute_trans_prob(int frame, int channel);
    void segment_Nbestdelays_multichannel(int base, int count, int first);
    std::vector<std::vector<int>> create_delays_positions_block(int base, int count, int first, int frame);
    std::vector<double> compute_xcorr_prob_multichannel(int frame, std::vector<std::vector<int>> states);
    std::vector<std::vector<double>> compute_trans_prob_multichannel(int frame, std::vector<std::vector<int>> states);
    void Global_delays_decoding();
    void continuity_filter();
    // Per-frame overlap flags; only logged by the caller.
    std::vector<int> Compute_overlap_models();
    void Optimum_delays_write_out();

    // Channel groups (first, size) of the joint decoding for a channel count.
    static std::vector<std::pair<int, int>> multichannel_groups(int numChannels);

    Configuration* config_ = nullptr;
    LogInfo info_;
    int num_channels_ = 0;
    int num_frames_ = 0;
    int fft_half_size_ = 0;
    float start_offset_ = 0.0f;
    std::vector<std::vector<std::vector<int>>> nbest_delays_;
    std::vector<std::vector<std::vector<float>>> nbest_values_;
    std::vector<std::vector<int>> best_index_;
    std::vector<std::vector<int>> second_index_;
    std::vector<std::vector<int>> filter_marks_;
    std::vector<std::vector<std::vector<int>>> chosen_delays_;
    std::vector<std::vector<std::vector<float>>> chosen_values_;

private:
    // Transform buffers reused from frame to frame; a copy starts with its own.
    struct Scratch;
    struct ScratchSlot {
        ScratchSlot();
        ScratchSlot(const ScratchSlot&);
        ScratchSlot& operator=(const ScratchSlot&);
        ScratchSlot(ScratchSlot&&) noexcept;
        ScratchSlot& operator=(ScratchSlot&&) noexcept;
        ~ScratchSlot();
        std::unique_ptr<Scratch> ptr;
    };
    Scratch& scratch();
    ScratchSlot scratch_;

    void viterbi(int numStates, int frames, const std::vector<std::vector<double>>& emissions,
                 const std::vector<std::vector<std::vector<double>>>& transitions, double weight,
                 std::vector<int>& best, std::vector<int>& start) const;
};
