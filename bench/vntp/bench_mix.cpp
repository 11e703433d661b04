// The multi-camera mixer's hot paths: the two-lane coherence canceller per 480-sample
// block beside libspeexdsp's echo canceller (480-sample frames, 4800-sample filter) on
// the same lanes, and one 16-lane mixed block with ducking.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <speex/speex_echo.h>
#include <vector>

extern "C" {
#include "mix/vntp_mcoh.h"
#include "vntp/vntp_mix.h"
}

namespace {

// Ten seconds of a reference and a second lane repeating it 1200 samples later.
struct Lanes {
    std::vector<int16_t> ref, second;
    Lanes()
    {
        // The fixed seed gives every run the same samples, so timings and output fingerprints can
        // be compared between builds.
        uint32_t seed = 99;
        double gain = 0.2;
        const size_t n = 480 * 1000;
        ref.resize(n);
        second.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // The level changes every 1920 samples, or four blocks, and stays between 0.05 and
            // 0.35 of full scale. The change at i = 0 replaces the initial 0.2 before it is used.
            if (i % 1920 == 0) {
                seed = seed * 1664525u + 1013904223u;
                gain = 0.05 + 0.3 * double(seed >> 8) / double(1u << 24);
            }
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed become a value in [-1, 1), so with a gain below 0.35 the
            // sample stays within about 11468 and the cast cannot overflow.
            ref[i] = int16_t((double(seed >> 8) / double(1u << 24) - 0.5) * 2 * gain * 32767);
            // The lag of 1200 samples is 2.5 blocks, so an echo never lines up with a block
            // boundary. The first 1200 samples have nothing to repeat and are silent.
            second[i] = i >= 1200 ? ref[i - 1200] : 0;
        }
    }
};

const Lanes& lanes()
{
    // Built on the first call and then shared. Each benchmark calls this before its loop, which
    // keeps the generation out of the timing.
    static const Lanes l;
    return l;
}

void BM_CoherenceCanceller(benchmark::State& state)
{
    const Lanes& l = lanes();
    vntp_mcoh_s* c = vntp_mcoh_create(48000);
    int16_t oref[480], osec[480];
    size_t block = 0;
    for (auto _ : state) {
        // Block 999 starts at 479520 and ends exactly at the 480000 samples held; the next one
        // starts over at 0.
        const size_t at = (block++ % 1000) * 480;
        vntp_mcoh_process(c, &l.ref[at], &l.second[at], oref, osec, 480);
        benchmark::DoNotOptimize(osec[0]);
    }
    vntp_mcoh_destroy(c);
    // FNV-1a over the second lane's output of 2000 blocks: a speed-up must leave it as it is.
    c = vntp_mcoh_create(48000);
    uint32_t print = 2166136261u;
    // The canceller is a fresh one because the timed one has seen a varying number of blocks. 2000
    // blocks run through the lanes twice, so the jump back to the start is covered too.
    for (size_t b = 0; b < 2000; ++b) {
        const size_t at = (b % 1000) * 480;
        vntp_mcoh_process(c, &l.ref[at], &l.second[at], oref, osec, 480);
        for (int16_t v : osec)
            print = (print ^ uint16_t(v)) * 16777619u;
    }
    vntp_mcoh_destroy(c);
    fprintf(stderr, "canceller output print %08x\n", print);
}
BENCHMARK(BM_CoherenceCanceller)->Unit(benchmark::kMicrosecond);

void BM_SpeexEchoCanceller(benchmark::State& state)
{
    const Lanes& l = lanes();
    SpeexEchoState* s = speex_echo_state_init(480, 4800);
    int rate = 48000;
    speex_echo_ctl(s, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    int16_t out[480];
    size_t block = 0;
    for (auto _ : state) {
        const size_t at = (block++ % 1000) * 480;
        // The second lane goes in as the recorded signal and the reference as the played one.
        speex_echo_cancellation(s, &l.second[at], &l.ref[at], out);
        benchmark::DoNotOptimize(out[0]);
    }
    speex_echo_state_destroy(s);
}
BENCHMARK(BM_SpeexEchoCanceller)->Unit(benchmark::kMicrosecond);

void BM_Mix16LanesDucked(benchmark::State& state)
{
    const Lanes& l = lanes();
    vntp_mcam_mix_cfg_s cfg;
    vntp_mcam_mix_cfg_default(&cfg);
    cfg.mode = VNTP_MIX_SUM;
    cfg.duck = 1;
    vntp_mcam_mixer_t* m = vntp_mcam_mixer_create(1, 48000, &cfg);
    vntp_mcam_mixer_set_bus_trim_db10(m, VNTP_MIX_TRIM_AUTO);
    vntp_pcm_lane_s items[16] = {};
    vntp_pcm_info_s info{};
    info.lanes = 16;
    info.items = items;
    int16_t out[480];
    size_t block = 0;
    for (auto _ : state) {
        // Wrapping at 900 leaves room for the lane offsets: lane 15 of block 999 would read up to
        // 480360, past the end.
        const size_t at = (block++ % 900) * 480;
        for (int i = 0; i < 16; ++i) {
            items[i].lane = i;
            items[i].pcm = &l.ref[at + size_t(i) * 24];
            items[i].samples = 480;
        }
        vntp_mcam_mix_block(m, &info, out, 480, nullptr);
        benchmark::DoNotOptimize(out[0]);
    }
    vntp_mcam_mixer_destroy(m);
    // The same over 900 blocks from a fresh mixer, fingerprinted (FNV-1a of the output).
    m = vntp_mcam_mixer_create(1, 48000, &cfg);
    // The trim is set on the mixer, not in cfg, so the fresh mixer needs it again to match the
    // timed one.
    vntp_mcam_mixer_set_bus_trim_db10(m, VNTP_MIX_TRIM_AUTO);
    uint32_t print = 2166136261u;
    for (size_t b = 0; b < 900; ++b) {
        for (int i = 0; i < 16; ++i) {
            items[i].lane = i;
            items[i].pcm = &l.ref[b * 480 + size_t(i) * 24];
            items[i].samples = 480;
        }
        vntp_mcam_mix_block(m, &info, out, 480, nullptr);
        for (int16_t v : out)
            print = (print ^ uint16_t(v)) * 16777619u;
    }
    vntp_mcam_mixer_destroy(m);
    fprintf(stderr, "mix output print %08x\n", print);
}
BENCHMARK(BM_Mix16LanesDucked)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
