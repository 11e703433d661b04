#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

struct AVFrame;

// Delay line on audio frames, keyed on presentation time in 48 kHz ticks. Every
// released frame is stamped later by exactly the delay; after the delay is lowered,
// frames whose delayed time would fall before the last released one are dropped.
// Any thread: handle, setAudioDelay and the destructor are serialised.
class AudioDelayFilter {
public:
    explicit AudioDelayFilter(int32_t delayMs);
    ~AudioDelayFilter();
    AudioDelayFilter(const AudioDelayFilter&) = delete;
    AudioDelayFilter& operator=(const AudioDelayFilter&) = delete;

    // Takes ownership of `frame`; returns the frame to use now (maybe an older one) or null.
    AVFrame* handle(AVFrame* frame);
    bool setAudioDelay(int32_t delayMs);

    int32_t delayMs() const;
    size_t queuedFrames() const;

private:
    mutable std::mutex mutex_;
    int32_t delayMs_;
    int64_t delayPts_;
    std::deque<AVFrame*> frameQueue_;
    int64_t ptsPre_ = 0;
    int64_t durationPre_ = 0;
};

// Joins two packed audio frames of the same parameters into one longer frame.
class AudioMerge {
public:
    AudioMerge();
    ~AudioMerge();
    AudioMerge(const AudioMerge&) = delete;
    AudioMerge& operator=(const AudioMerge&) = delete;

    // A new reference the caller frees, or null when the frames do not match.
    AVFrame* mergeAudioFrames(AVFrame* a, AVFrame* b);

private:
    AVFrame* frame_;
};
