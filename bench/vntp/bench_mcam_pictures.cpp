// The group's picture pull at 16 lanes of 48 slots, as the application sizes it: per pull
// the beat scans every lane's ring, feeds the new frames to each lane's decoder and picks one
// picture per lane. The decoder here echoes one picture per frame at once. Reported: the mean
// per pull and, as counters, the 99th percentile and the worst pull (the pump period is 16 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

extern "C" {
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"
}

namespace {

struct Echo {
    const vntp_pic_sink_s *sink = nullptr;
    int token = 0;
    vntp_video_decoder_s record()
    {
        vntp_video_decoder_s d{};
        d.ctx = this;
        d.start = [](void *c, int32_t, int32_t, int32_t, const vntp_pic_sink_s *sink, vntp_session_s *) -> int32_t {
            static_cast<Echo *>(c)->sink = sink;
            return 0;
        };
        d.push = [](void *c, const uint8_t *, uint32_t, uint32_t, int64_t beat, int64_t capture, int32_t,
                    int32_t skip) -> int32_t {
            auto *self = static_cast<Echo *>(c);
            vntp_picture_s p{};
            p.beat = beat;
            p.capture_us = capture;
            p.picture = &self->token;
            p.skip = skip;
            self->sink->on_picture(self->sink->session, &p);
            return 0;
        };
        d.reset = [](void *) {};
        d.release = [](void *, void *) {};
        d.stop = [](void *) {};
        return d;
    }
};

void pushFrame(vntp_mcam_group *g, int lane, int64_t mono, const std::vector<uint8_t> &data, bool key)
{
    vntp_session_s *s = g->lanes[lane]->session;
    vntp_frame_s f{};
    f.pt = 96;
    f.data = data.data();
    f.size = uint32_t(data.size());
    f.capture_us = mono - g->clock_base_us;
    f.keyframe = key;
    s->frame_cb(s->frame_cb_user, &f);
}

void BM_RecvPictures16Lanes(benchmark::State &state)
{
    constexpr int N = 16;
    vntp_mcam_config_s c;
    vntp_mcam_config_default(&c);
    c.frame_slots = 48;
    c.frame_slot_bytes = 4194304;
    c.align_enable = 1;
    vntp_mcam_group *g = vntp_mcam_create(&c);
    std::vector<vntp_session_s *> rx;
    std::vector<Echo> dec(N);
    for (int i = 0; i < N; i++) {
        vntp_config_s rc;
        vntp_config_default(&rc);
        rc.role = 1;
        strcpy(rc.local_ip, "127.0.0.1");
        rc.video_ssrc = 0x61000000u + uint32_t(i);
        rc.audio_ssrc = 0x62000000u + uint32_t(i);
        vntp_session_s *s = vntp_session_create(&rc);
        auto d = dec[size_t(i)].record();
        vntp_set_video_decoder(s, &d);
        vntp_mcam_add(g, s, "lane");
        vntp_session_fence(s);
        rx.push_back(s);
    }
    const std::vector<uint8_t> frame(30000, 0x42);
    // Every ring full: 48 frames at 30 fps up to now.
    int64_t now = vntp_clock_now_us();
    for (int k = 47; k >= 0; k--)
        for (int i = 0; i < N; i++)
            pushFrame(g, i, now - 200000 - k * 33333, frame, true);
    struct Seen {
        uint64_t picks = 0, pictures = 0;
    } seen;
    auto pictures = [](void *u, const vntp_picture_s *p, int32_t n, const vntp_pictures_info_s *) {
        auto *s = static_cast<Seen *>(u);
        s->picks++;
        for (int32_t i = 0; i < n; i++)
            s->pictures += p[i].picture != nullptr;
    };
    std::vector<double> us;
    uint64_t pull = 0;
    for (auto _ : state) {
        // Cameras at 30 fps, pulls every 16 ms: a new frame on every lane every other pull,
        // captured where the beat looks (the present delay behind now).
        if (pull++ % 2 == 0) {
            const int64_t at = vntp_clock_now_us() - 200000;
            for (int i = 0; i < N; i++)
                pushFrame(g, i, at, frame, true);  // the echo needs no references
        }
        auto t0 = std::chrono::steady_clock::now();
        vntp_mcam_recv_pictures(g, pictures, &seen);
        auto t1 = std::chrono::steady_clock::now();
        double d = std::chrono::duration<double>(t1 - t0).count();
        us.push_back(d * 1e6);
        state.SetIterationTime(d);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p99_us"] = us[size_t(double(us.size() - 1) * 0.99)];
        state.counters["worst_us"] = us.back();
    }
    // What the pulls did: one set per pull, a picture on every lane.
    state.counters["picks"] = double(seen.picks);
    state.counters["pictures_per_pick"] = seen.picks ? double(seen.pictures) / double(seen.picks) : 0;
    vntp_mcam_stats_s st;
    vntp_mcam_get_stats_sized(g, &st, sizeof st);
    state.counters["new_frames_lane0"] = double(st.lane[0].frames_new);
    vntp_mcam_destroy(g);
    for (auto *s : rx)
        vntp_session_destroy(s);
}
BENCHMARK(BM_RecvPictures16Lanes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
