/*
 * Makes test audio and moves it between memory, raw files and FFmpeg frames. A test can synthesise
 * a tone, write it as headerless samples, let the ffmpeg program process it and read the result
 * back for comparison. Raw files carry no format, so the sample type, rate and channel count must
 * be agreed between the writer, the ffmpeg arguments and the reader.
 */
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace audiotest {

// Runs the ffmpeg program (the oracle) and reports whether it succeeded.
inline bool runFfmpeg(const std::string& args)
{
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args;
    return std::system(cmd.c_str()) == 0;
}

template <typename T>
inline void writeRaw(const std::string& path, const std::vector<T>& v)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(T)));
}

template <typename T>
inline std::vector<T> readRaw(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Bytes that do not fill a whole T are dropped: 10 bytes read as float give 2 values. A file
    // that cannot be opened gives an empty vector.
    std::vector<T> v(bytes.size() / sizeof(T));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
    return v;
}

// Interleaved stereo test signal: two tones, different per channel, amplitude `amp`.
inline std::vector<float> toneStereo(int rate, int samples, float amp = 0.3f)
{
    std::vector<float> v(size_t(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        v[2 * i] = float(amp * (0.7 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 3000 * t)));
        v[2 * i + 1] = float(amp * (0.6 * std::sin(2 * M_PI * 660 * t + 1.0) + 0.4 * std::sin(2 * M_PI * 5000 * t)));
    }
    return v;
}

// Full scale 1.0 becomes 2147483647 and -1.0 becomes -2147483647. Input must stay within -1 to 1,
// or the result does not fit.
inline std::vector<int32_t> toS32(const std::vector<float>& f)
{
    std::vector<int32_t> v(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        v[i] = int32_t(std::lrint(double(f[i]) * 2147483647.0));
    return v;
}

// A packed audio frame owning a copy of `count` samples per channel from `src`.
inline AVFrame* makeFrame(const void* src, int count, AVSampleFormat fmt, int rate, int channels, int64_t pts = 0)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->sample_rate = rate;
    av_channel_layout_default(&f->ch_layout, channels);
    f->nb_samples = count;
    f->pts = pts;
    f->time_base = AVRational{1, 1000};
    // The format, channel layout and sample count must be set before this call, which sizes the
    // buffer from them. The caller frees the frame with av_frame_free.
    av_frame_get_buffer(f, 0);
    std::memcpy(f->data[0], src, size_t(count) * size_t(channels) * size_t(av_get_bytes_per_sample(fmt)));
    return f;
}

}  // namespace audiotest
