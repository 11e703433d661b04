#pragma once

#include "AudioTypes.h"

extern "C" {
struct SwrContext;
struct AVFrame;
}

// One libswresample converter with a reused, growing output frame.
class AudioResample {
public:
    AudioResample(PcmParams in, PcmParams out);
    virtual ~AudioResample();
    AudioResample(const AudioResample&) = delete;
    AudioResample& operator=(const AudioResample&) = delete;

    int Initialize();
    // The result stays owned by the resampler until the next call.
    AVFrame* Resample(AVFrame* in);
    SwrContext* swrContext() const { return swr_; }

private:
    PcmParams in_;
    PcmParams out_;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    int capacity_ = 0;
};
