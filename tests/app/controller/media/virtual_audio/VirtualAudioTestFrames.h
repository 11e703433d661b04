#pragma once

// Audio frames for the virtual microphone's tests: 1024 stereo samples at 48 kHz.

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

// A packed stereo frame of `format` whose sample i (both channels) is value(i).
template <class T> AvFramePtr makeStereoFrame(AVSampleFormat format, int samples, const std::function<T(int)>& value)
{
    AvFramePtr f(av_frame_alloc());
    f->format = format;
    f->sample_rate = 48000;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, 2);
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    auto* d = reinterpret_cast<T*>(f->data[0]);
    for (int i = 0; i < samples; ++i)
        d[2 * i] = d[2 * i + 1] = value(i);
    return f;
}

inline AvFramePtr floatFrame(const std::function<float(int)>& value, int samples = 1024)
{
    return makeStereoFrame<float>(AV_SAMPLE_FMT_FLT, samples, value);
}

// A 1 kHz sine of amplitude 0.5 from sample `start` on.
inline AvFramePtr toneFrame(int64_t start, int samples = 1024)
{
    return floatFrame([start](int i) { return float(0.5 * std::sin(2 * M_PI * 1000.0 * double(start + i) / 48000.0)); },
                      samples);
}
