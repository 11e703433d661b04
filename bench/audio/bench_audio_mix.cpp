// Resampling and mixing per 10 ms block for 1, 4 and 8 lines: the engine's
// resampler and general mixer beside plain libswresample (default and soxr
// engines) with a naive sum, all on the same input in the same run.
#include "AudioResample.h"
#include "StreamMultipleAudioSyncHandler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kInRate = 44100;
constexpr int kInSamples = 441;   // 10 ms at 44.1 kHz
constexpr int kOutSamples = 480;  // 10 ms at 48 kHz

std::vector<float> input(int line)
{
    std::vector<float> v(kInSamples * 2);
    for (int i = 0; i < kInSamples; ++i) {
        v[2 * i] = 0.2f * float(std::sin(0.03 * (i + 17 * line)));
        v[2 * i + 1] = 0.2f * float(std::cos(0.05 * (i + 11 * line)));
    }
    return v;
}

AVFrame* inputFrame(int line)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = kInRate;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = kInSamples;
    av_frame_get_buffer(f, 0);
    const auto v = input(line);
    std::memcpy(f->data[0], v.data(), v.size() * sizeof(float));
    return f;
}

SwrContext* makeSwr(const char* engine)
{
    SwrContext* s = nullptr;
    AVChannelLayout st = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&s, &st, AV_SAMPLE_FMT_FLT, 48000, &st, AV_SAMPLE_FMT_FLT, kInRate, 0, nullptr);
    if (engine)
        av_opt_set(s, "resampler", engine, 0);
    if (swr_init(s) < 0)
        swr_free(&s);
    return s;
}

// The engine: AudioResample per line, then the general mixer.
void BM_EngineResampleAndMix(benchmark::State& state)
{
    const int lines = int(state.range(0));
    std::vector<std::unique_ptr<AudioResample>> rs;
    std::vector<AVFrame*> in;
    for (int l = 0; l < lines; ++l) {
        rs.push_back(std::make_unique<AudioResample>(PcmParams{AV_SAMPLE_FMT_FLT, kInRate, 3},
                                                     PcmParams{AV_SAMPLE_FMT_FLT, 48000, 3}));
        rs.back()->Initialize();
        in.push_back(inputFrame(l));
    }
    StreamMultipleAudioSyncHandler mixer;  // threads not started: only the mixer function
    std::vector<float> out(kOutSamples * 2 + 64);
    std::vector<float*> inputs(StreamMultipleAudioSyncHandler::kMaxLines, nullptr);
    for (auto _ : state) {
        uint32_t n = kOutSamples;
        for (int l = 0; l < lines; ++l) {
            AVFrame* o = rs[size_t(l)]->Resample(in[size_t(l)]);
            inputs[size_t(l)] = o ? reinterpret_cast<float*>(o->data[0]) : nullptr;
            if (o)
                n = std::min<uint32_t>(n, uint32_t(o->nb_samples));
        }
        benchmark::DoNotOptimize(mixer.generalMixerProc(out.data(), inputs.data(), uint32_t(lines), 2, n));
        benchmark::ClobberMemory();
    }
    for (auto* f : in)
        av_frame_free(&f);
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = lines;
}

// Plain libswresample (engine "swr" or "soxr") into fixed buffers, then a naive sum.
void swrBaseline(benchmark::State& state, const char* engine)
{
    const int lines = int(state.range(0));
    std::vector<SwrContext*> ss;
    std::vector<std::vector<float>> ins, outs;
    for (int l = 0; l < lines; ++l) {
        SwrContext* s = makeSwr(engine);
        if (!s) {
            state.SkipWithError("resampler engine not available");
            return;
        }
        ss.push_back(s);
        ins.push_back(input(l));
        outs.emplace_back(size_t(kOutSamples + 64) * 2);
    }
    std::vector<float> mix(size_t(kOutSamples + 64) * 2);
    for (auto _ : state) {
        int n = kOutSamples + 64;
        for (int l = 0; l < lines; ++l) {
            const uint8_t* src[] = {reinterpret_cast<const uint8_t*>(ins[size_t(l)].data())};
            uint8_t* dst[] = {reinterpret_cast<uint8_t*>(outs[size_t(l)].data())};
            n = std::min(n, swr_convert(ss[size_t(l)], dst, kOutSamples + 64, src, kInSamples));
        }
        std::fill(mix.begin(), mix.end(), 0.f);
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < 2 * n; ++i)
                mix[size_t(i)] += outs[size_t(l)][size_t(i)];
        benchmark::DoNotOptimize(mix.data());
        benchmark::ClobberMemory();
    }
    for (auto* s : ss)
        swr_free(&s);
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = lines;
}

void BM_SwrResampleAndSum(benchmark::State& state) { swrBaseline(state, nullptr); }
void BM_SoxrResampleAndSum(benchmark::State& state) { swrBaseline(state, "soxr"); }

// Mixing alone: the general mixer over 10 ms blocks already at 48 kHz.
void BM_GeneralMixerOnly(benchmark::State& state)
{
    const int lines = int(state.range(0));
    std::vector<std::vector<float>> blocks;
    std::vector<float*> inputs(StreamMultipleAudioSyncHandler::kMaxLines, nullptr);
    for (int l = 0; l < lines; ++l) {
        blocks.emplace_back(kOutSamples * 2, 0.1f * float(l + 1));
        inputs[size_t(l)] = blocks.back().data();
    }
    StreamMultipleAudioSyncHandler mixer;
    std::vector<float> out(kOutSamples * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixer.generalMixerProc(out.data(), inputs.data(), uint32_t(lines), 2, kOutSamples));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_EngineResampleAndMix)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK(BM_SwrResampleAndSum)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK(BM_SoxrResampleAndSum)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK(BM_GeneralMixerOnly)->Arg(1)->Arg(4)->Arg(8);

BENCHMARK_MAIN();
