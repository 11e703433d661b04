// The FFmpeg log filter per line beside FFmpeg's default callback with repeat skipping,
// both writing to stderr (run with 2>/dev/null); and the audio queue's fill of 512
// stereo float samples beside AVAudioFifo on the same frames, as a round trip (queue a
// frame, read it) and as the reading side alone.
#include "VnFFFrameQueue.h"
#include "VnFFmpegLogFilter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

// A message handler doing what FFmpeg's callback does with a line: one write to stderr.
void plainHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QByteArray text = message.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

// plain:0 ends in Qt's default message handler (pattern, local 8-bit text, fprintf);
// plain:1 in the handler above.
void BM_LogFilter(benchmark::State& state)
{
    static VnFFmpegLogFilter* filter = nullptr;
    static QtMessageHandler previous = nullptr;
    if (state.thread_index() == 0) {
        filter = new VnFFmpegLogFilter();
        previous = qInstallMessageHandler(state.range(1) ? plainHandler : nullptr);
    }
    int64_t i = state.thread_index() * 1000000;
    for (auto _ : state) {
        filter->filter(lineFor(state, i++));
    }
    if (state.thread_index() == 0) {
        qInstallMessageHandler(previous);
        delete filter;
        filter = nullptr;
    }
}

// The filter's own work per line, without a message handler: the text it would log.
void BM_LogFilterAdmit(benchmark::State& state)
{
    VnFFmpegLogFilter filter;
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.admit(lineFor(state, i++)));
    }
}

// Qt's default message handler alone on the text the filter logs: its part of plain:0.
void BM_QtDefaultHandler(benchmark::State& state)
{
    const QMessageLogContext context(__FILE__, __LINE__, "BM_QtDefaultHandler", "default");
    int64_t i = 0;
    for (auto _ : state) {
        qt_message_output(QtCriticalMsg, context, QString::fromStdString("FFmpeg log: " + lineFor(state, i++)));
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

// The reading side alone (the render callback's work): a batch of frames is queued
// untimed, then drained 512 samples at a time; the time is for the 64 reads.
constexpr int kBatch = 64;

void BM_QueueDrain512(benchmark::State& state)
{
    AVFrame* f = stereoFloat(512);
    std::vector<uint8_t> out(512 * 8);
    VnFFAudioFrameQueue q;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            q.enQueue(f);
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(q.fillBuffers(out.data(), nullptr, int(out.size())));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    av_frame_free(&f);
}

void BM_AVAudioFifoRead512(benchmark::State& state)
{
    AVFrame* f = stereoFloat(512);
    std::vector<uint8_t> out(512 * 8);
    AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, 2, 512 * kBatch);
    void* dst[1] = {out.data()};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            av_audio_fifo_write(fifo, reinterpret_cast<void**>(f->extended_data), 512);
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(av_audio_fifo_read(fifo, dst, 512));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    av_audio_fifo_free(fifo);
    av_frame_free(&f);
}

}  // namespace

BENCHMARK(BM_LogFilter)
    ->ArgNames({"repeated", "plain"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();
BENCHMARK(BM_LogFilterAdmit)->ArgName("repeated")->Arg(0)->Arg(1);
BENCHMARK(BM_QtDefaultHandler)->ArgName("repeated")->Arg(0);
BENCHMARK(BM_FFmpegDefaultLog)->ArgName("repeated")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_QueueFill512);
BENCHMARK(BM_AVAudioFifo512);
BENCHMARK(BM_QueueDrain512)->UseManualTime();
BENCHMARK(BM_AVAudioFifoRead512)->UseManualTime();
BENCHMARK_MAIN();
