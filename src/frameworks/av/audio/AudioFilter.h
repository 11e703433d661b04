/*
 * Declares a delay stage that owns one filter graph and swaps it for a new one when the delay
 * changes, with the stream format remembered from construction.
 */
#pragma once

#include <cstdint>
#include <mutex>

extern "C" {
#include <libavutil/samplefmt.h>
struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;
}

// Delays a mono or stereo stream by whole milliseconds:
// abuffer -> adelay -> aformat -> abuffersink. One frame in, one out per process().
class AudioFilter {
public:
    AudioFilter(int sampleRate, int channels, unsigned long long channelLayout, AVSampleFormat fmt, int delayMs);
    ~AudioFilter();
    AudioFilter(const AudioFilter&) = delete;
    AudioFilter& operator=(const AudioFilter&) = delete;

    int init(int sampleRate, int channels, unsigned long long channelLayout, AVSampleFormat fmt, int delayMs);
    void deinit();
    int updateDelay(int delayMs);
    void setDelay(int delayMs);
    int process(AVFrame* out, AVFrame* in);
    int delay() const { return delay_; }

private:
    void freeGraphLocked();

    // Guards the graph and its stage pointers, so a rebuild cannot free them while process() is
    // using them.
    std::mutex mutex_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFilterContext* delayStage_ = nullptr;
    AVFilterContext* formatStage_ = nullptr;
    // Set by the constructor and passed to init() again by updateDelay(); calling init() directly
    // does not change them.
    int sampleRate_ = 0;
    int channels_ = 0;
    unsigned long long channelLayout_ = 0;
    AVSampleFormat sampleFormat_ = AV_SAMPLE_FMT_NONE;
    int delay_ = 0;
};
