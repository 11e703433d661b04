#pragma once

#include "BeamformerTypes.h"

#include <cstdint>
#include <vector>

// In-memory source and sink of one beamformer call. Does not own the channels; owns
// the output of total_samples_ floats, zero at construction.
class AudioInOut {
public:
    AudioInOut(std::vector<AudioData*>* channels, int sampleRate, int length);
    ~AudioInOut();
    AudioInOut(const AudioInOut&) = delete;
    AudioInOut& operator=(const AudioInOut&) = delete;

    void set_config(Configuration* config);
    // Recounts the channels and sets scroll_samples_ from the configuration.
    void init();

    // Copies up to count samples of a channel from offset; returns how many. A null
    // vector, a null channel, an index out of range or an offset past the end give 0.
    long readChanData(int channel, float* dst, long offset, long count);
    // Copies count samples to output + offset; -1 and nothing written when they do not fit.
    int writeChanData(int offset, float* src, int count);
    float* getResultAudioData() { return output_; }

    LogInfo info_;
    Configuration* config_ = nullptr;
    int64_t total_samples_ = 0;  // bounds every write
    int64_t total_samples2_ = 0;
    int64_t sample_rate_ = 0;
    int samples_per_ms_ = 0;
    int num_channels_ = 0;
    int scroll_samples_ = 0;
    std::vector<AudioData*>* channels_ = nullptr;
    float* output_ = nullptr;
};
