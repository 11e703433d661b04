// One 10 ms audio pull of a 16-lane group with alignment on, mixed with ducking: the lanes'
// intake, ring and tag clock, the aligned readout with its splices, the acoustic spectra and
// the mixer. Reports the mean, the 99th percentile and the worst pull; the pump period is 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include "mcam/vntp_mcam_audio.h"
#include "vntp/vntp_mix.h"
}

namespace {

constexpr uint32_t kWant = 480;
constexpr int kLanes = 16;

// Voiced bursts (a talker with pauses: harmonics of a wandering pitch over a little noise), the
// same source for every lane.
std::vector<int16_t> source(size_t n)
{
    std::vector<int16_t> v(n);
    uint32_t seed = 7;
    double phase = 0, f0 = 140, gain = 0;
    for (size_t i = 0; i < n; i++) {
        if (i % 9600 == 0) {
            seed = seed * 1664525u + 1013904223u;
            gain = (seed >> 28) < 11 ? 0.25 : 0.0;
            f0 = 100.0 + double((seed >> 8) % 120);
        }
        phase += 2.0 * 3.141592653589793 * f0 / 48000.0;
        double x = 0;
        for (int h = 1; h <= 12; h++)
            x += std::sin(phase * h) / h;
        seed = seed * 1664525u + 1013904223u;
        x += 0.05 * (double(seed >> 8) / double(1u << 24) - 0.5);
        v[i] = int16_t(x * gain * 32767 / 2);
    }
    return v;
}

struct Lane {
    const std::vector<int16_t> *src = nullptr;
    int64_t delay = 0;  // samples
    int64_t *pull = nullptr;
    uint64_t seq = 0;

    static int32_t pullFn(void *ctx, int16_t *buf, uint32_t cap, vntp_audio_block_s *blk, vntp_sync_snapshot_s *snap,
                          int32_t *ok)
    {
        auto *l = static_cast<Lane *>(ctx);
        if (cap < kWant)
            return -1;
        const int64_t first = *l->pull * kWant;
        const size_t n = l->src->size();
        for (uint32_t i = 0; i < kWant; i++) {
            int64_t at = first + i - l->delay;
            buf[i] = at < 0 ? 0 : (*l->src)[size_t(at) % n];
        }
        blk->samples = kWant;
        blk->channels = 1;
        blk->rate_hz = 48000;
        blk->rtp_ts = uint32_t(first);
        blk->concealed = 0;
        memset(snap, 0, sizeof *snap);
        snap->seq = ++l->seq;
        snap->cs_ready = 1;
        snap->audio_valid = 1;
        snap->audio_rate_hz = 48000;
        snap->audio_rtp_ts = uint32_t(first);
        snap->audio_target_ms = 60;
        snap->audio_capture_us = 1700000000000000LL + first * 1000000 / 48000;
        *ok = 1;
        return 0;
    }
};

void BM_GroupPullMixed16(benchmark::State &state)
{
    static const std::vector<int16_t> src = source(size_t(48000) * 30);
    auto g = std::make_unique<vntp_mcam_agroup_s>();
    vntp_mcam_agroup_init(g.get());
    g->align_enable = 1;
    int64_t pull = 0;
    std::vector<Lane> fakes(kLanes);
    std::vector<std::unique_ptr<vntp_mcam_alane_s>> lanes;
    std::vector<vntp_mcam_alane_s *> ptrs;
    for (int i = 0; i < kLanes; i++) {
        fakes[i].src = &src;
        fakes[i].delay = (i * 37) % 577;  // up to 12 ms
        fakes[i].pull = &pull;
        vntp_mcam_asrc_s s{};
        s.ctx = &fakes[i];
        s.pull = Lane::pullFn;
        lanes.push_back(std::make_unique<vntp_mcam_alane_s>());
        vntp_mcam_alane_init(lanes.back().get(), &s);
        ptrs.push_back(lanes.back().get());
    }
    vntp_mcam_mix_cfg_s cfg;
    vntp_mcam_mix_cfg_default(&cfg);
    cfg.mode = VNTP_MIX_SUM;  // the mode in which the ducker runs
    cfg.duck = 1;
    vntp_mcam_mixer_t *mixer = vntp_mcam_mixer_create(1, 48000, &cfg);
    std::vector<int32_t> states(kLanes, 1);
    std::vector<int16_t> out(kWant);
    vntp_pcm_info_s info;
    uint32_t print = 2166136261u;  // FNV-1a over every mixed sample: a speed-up must leave it as it is
    auto one = [&] {
        vntp_mcam_audio_pull(g.get(), ptrs.data(), states.data(), kLanes, kWant, pull * 10000, &info);
        int32_t sel = 0;
        vntp_mcam_mix_block(mixer, &info, out.data(), kWant, &sel);
        for (int16_t v : out)
            print = (print ^ uint16_t(v)) * 16777619u;
        pull++;
    };
    for (int i = 0; i < 1500; i++)
        one();  // locked, placed, opened
    std::vector<double> us;
    us.reserve(100000);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        one();
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        benchmark::DoNotOptimize(out[0]);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p99_us"] = us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))];
        state.counters["worst_us"] = us.back();
        for (const vntp_mcam_alane_s *l : ptrs)
            print = (print ^ uint32_t(l->acou_off)) * 16777619u;
        state.counters["output_print"] = double(print);
        fprintf(stderr, "mixed output print %08x\n", print);
        state.counters["locked_lanes"] =
            double(std::count_if(ptrs.begin() + 1, ptrs.end(), [](const vntp_mcam_alane_s *l) { return l->locked; }));
    }
    vntp_mcam_mixer_destroy(mixer);
    for (auto &l : lanes)
        vntp_mcam_alane_free(l.get());
    vntp_mcam_agroup_free(g.get());
}
BENCHMARK(BM_GroupPullMixed16)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
