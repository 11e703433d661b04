// The FFmpeg log filter per line beside FFmpeg's default callback with repeat skipping,
// both writing to stderr (run with 2>/dev/null); and the audio queue's fill of 512
// stereo float samples beside AVAudioFifo on the same frames.
#include "VnFFFrameQueue.h"
#include "VnFFmpegLogFilter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace {

std::string lineFor(benchmark::State& state, int64_t i)
{
    // Distinct: the text changes beyond its digits; repeated: only the numbers change.
    if (state.range(0) == 0) {
        return "[h264 @ 0x55d] error while decoding MB " + std::to_string(i) + " " +
               std::string(1, char('a' + i % 26)) + std::string(1, char('a' + (i / 26) % 26)) +
               std::string(1, char('a' + (i / 676) % 26));
    }
    return "[h264 @ 0x55d] error while decoding MB " + std::to_string(i) + " 7, bytestream " + std::to_string(i * 3);
}

void BM_LogFilter(benchmark::State& state)
{
    static VnFFmpegLogFilter* filter = nullptr;
    if (state.thread_index() == 0) {
        filter = new VnFFmpegLogFilter();
    }
    int64_t i = state.thread_index() * 1000000;
    for (auto _ : state) {
        filter->filter(lineFor(state, i++));
    }
    if (state.thread_index() == 0) {
        delete filter;
        filter = nullptr;
    }
}

void BM_FFmpegDefaultLog(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        av_log_set_flags(AV_LOG_SKIP_REPEATED);
        av_log_set_callback(av_log_default_callback);
        av_log_set_level(AV_LOG_ERROR);
    }
    int64_t i = state.thread_index() * 1000000;
    for (auto _ : state) {
        av_log(nullptr, AV_LOG_ERROR, "%s\n", lineFor(state, i++).c_str());
    }
}

AVFrame* stereoFloat(int samples)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLT;
    f->nb_samples = samples;
    f->sample_rate = 48000;
    av_channel_layout_default(&f->ch_layout, 2);
    av_frame_get_buffer(f, 0);
    return f;
}

void BM_QueueFill512(benchmark::State& state)
{
    AVFrame* f = stereoFloat(512);
    std::vector<uint8_t> out(512 * 8);
    VnFFAudioFrameQueue q;
    for (auto _ : state) {
        q.enQueue(f);
        benchmark::DoNotOptimize(q.fillBuffers(out.data(), nullptr, int(out.size())));
    }
    av_frame_free(&f);
}

void BM_AVAudioFifo512(benchmark::State& state)
{
    AVFrame* f = stereoFloat(512);
    std::vector<uint8_t> out(512 * 8);
    AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, 2, 1024);
    void* dst[1] = {out.data()};
    for (auto _ : state) {
        av_audio_fifo_write(fifo, reinterpret_cast<void**>(f->extended_data), 512);
        benchmark::DoNotOptimize(av_audio_fifo_read(fifo, dst, 512));
    }
    av_audio_fifo_free(fifo);
    av_frame_free(&f);
}

}  // namespace

BENCHMARK(BM_LogFilter)->ArgName("repeated")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_FFmpegDefaultLog)->ArgName("repeated")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_QueueFill512);
BENCHMARK(BM_AVAudioFifo512);
BENCHMARK_MAIN();
