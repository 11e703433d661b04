// Three cameras on 127.0.0.1 send one espeak-ng sentence delayed per camera by sox (0, 3 and
// 12 ms) as PCM; the group's mixed pulls take those delays out of the lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../vntp_tools.h"
#include "pcm_decoder.h"

extern "C" {
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"
#include "vntp/vntp.h"
#include "vntp/vntp_mcam.h"
#include "vntp/vntp_mix.h"
}

using namespace vntp_test;

namespace {

std::vector<int16_t> speech(double delay_ms)
{
    TempDir dir;
    std::string wav = dir.file("s.wav"), plain = dir.file("p.raw"), raw = dir.file("s.raw");
    const std::string raw_fmt = " -r 48000 -b 16 -c 1 -e signed-integer -t raw ";
    int st = 0;
    run(std::string(VNTP_ESPEAK) + " -w '" + wav + "' 'Three cameras hear the same voice, each a little later.' && " +
            VNTP_SOX + " '" + wav + "' -D" + raw_fmt + "'" + plain + "'",
        &st);
    EXPECT_EQ(st, 0);
    const size_t len = readFile(plain).size() / 2;
    char args[96];
    snprintf(args, sizeof args, " delay %.4f trim 0 %zus", delay_ms / 1000.0, len);
    run(std::string(VNTP_SOX) + raw_fmt + "'" + plain + "'" + raw_fmt + "'" + raw + "'" + args, &st);
    EXPECT_EQ(st, 0);
    std::vector<uint8_t> b = readFile(raw);
    std::vector<int16_t> v(b.size() / 2);
    memcpy(v.data(), b.data(), v.size() * 2);
    return v;
}

}  // namespace

TEST(VntpMcamAudioLoopback, DelayedSpeechComesOutAligned)
{
    constexpr int N = 3;
    const double delay_ms[N] = {0, 3, 12};
    std::vector<int16_t> pcm[N];
    for (int i = 0; i < N; i++) pcm[i] = speech(delay_ms[i]);
    vntp_session_s *rx[N] = {}, *tx[N] = {};
    vntp_mcam_config_s gc;
    vntp_mcam_config_default(&gc);
    gc.align_enable = 1;
    vntp_mcam_group *g = vntp_mcam_create(&gc);
    ASSERT_NE(g, nullptr);
    vntp_mcam_mixer_t *mixer = vntp_mcam_mixer_create(1, 48000, nullptr);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(vntp_mcam_set_mixer(g, mixer), 0);
    const vntp_audio_decoder_s dec = pcmPassthroughDecoder();
    for (int i = 0; i < N; i++) {
        vntp_config_s rc;
        vntp_config_default(&rc);
        rc.role = 1;
        strcpy(rc.local_ip, "127.0.0.1");
        rc.video_ssrc = 0x61000000u + uint32_t(i);
        rc.audio_ssrc = 0x62000000u + uint32_t(i);
        rx[i] = vntp_session_create(&rc);
        ASSERT_NE(rx[i], nullptr);
        ASSERT_EQ(vntp_set_audio_decoder(rx[i], &dec), 0);
        ASSERT_EQ(vntp_session_start(rx[i]), 0);
        uint16_t port = 0;
        ASSERT_EQ(vntp_session_local_port(rx[i], &port), 0);
        vntp_config_s sc;
        vntp_config_default(&sc);
        sc.role = 0;
        strcpy(sc.remote_ip, "127.0.0.1");
        sc.remote_port = port;
        sc.video_ssrc = rc.video_ssrc;
        sc.audio_ssrc = rc.audio_ssrc;
        tx[i] = vntp_session_create(&sc);
        ASSERT_NE(tx[i], nullptr);
        ASSERT_EQ(vntp_session_start(tx[i]), 0);
        ASSERT_EQ(vntp_mcam_add(g, rx[i], ("mic" + std::to_string(i)).c_str()), i);
    }
    // Packets a session's jitter buffer took in, read under its lock as the pull reads it.
    const auto inBuffer = [](vntp_session_s *s) {
        vntp_mutex_lock(s->nq_lock);
        vntp_nestat_lifetime_s lt;
        vntp_nestat_get_lifetime(&s->nq->stats, &lt);
        vntp_mutex_unlock(s->nq_lock);
        return lt.jitter_buffer_packets_received;
    };
    // Cameras and host pump in one loop, one step every 10 ms. Each step the cameras send 10 ms
    // of PCM each, stamped on their sample clock with one capture time for all, and the mixed
    // pull comes once every camera's block reached its jitter buffer: a pull run ahead of a
    // starved sender would be a late packet, which the buffer rightly conceals.
    std::vector<int16_t> out(480);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t cap0 = vntp_tx_clock_now_us(tx[0]);
    // Until both lanes have three acoustic results (a result takes 50 windows, a second at least)
    // and the silence hold let them go.
    std::vector<std::vector<int16_t>> lane_out(N);
    int held[N] = {};
    for (int64_t p = 0; p < 3000; p++) {
        if (p >= 1000 && g->lanes[1]->audio.results >= 3 && g->lanes[2]->audio.results >= 3 && !held[1] && !held[2])
            break;
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * p));
        for (int i = 0; i < N; i++) {
            const size_t at = size_t(p * 480) % (pcm[i].size() - 480);
            ASSERT_EQ(vntp_send_encoded_frame(tx[i], 1, reinterpret_cast<const uint8_t *>(pcm[i].data() + at), 960,
                                              uint32_t(p * 480), cap0 + p * 10000, 0, 1),
                      0);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < N; i++) {
            while (inBuffer(rx[i]) < uint64_t(p + 1) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GE(inBuffer(rx[i]), uint64_t(p + 1)) << "camera " << i << " block " << p;
        }
        uint32_t sel = 0;
        vntp_pcm_info_s info;
        ASSERT_EQ(vntp_mcam_recv_pcm_mixed_ex(g, 480, out.data(), &sel, &info), 0);
        ASSERT_EQ(info.lanes, N);
        for (int i = 0; i < N; i++) {
            const vntp_pcm_lane_s &it = info.items[i];
            held[i] = it.held;
            if (it.pcm && it.samples == 480) lane_out[i].insert(lane_out[i].end(), it.pcm, it.pcm + 480);
        }
    }
    for (int i = 0; i < N; i++) {
        // Audio alone publishes the session's clock offset.
        vntp_sync_snapshot_s snap{};
        ASSERT_EQ(vntp_get_sync_snapshot(rx[i], &snap, sizeof snap), 0);
        EXPECT_EQ(snap.cs_ready, 1u) << "lane " << i;
    }
    for (int i = 1; i < N; i++) {
        const vntp_mcam_alane_s &a = g->lanes[i]->audio;
        EXPECT_GE(a.results, 3u) << "lane " << i;
        // Let go by the lock, not by the hold running out.
        EXPECT_EQ(held[i], 0) << "lane " << i;
        EXPECT_EQ(a.released, 0) << "lane " << i;
        // The last two seconds of each lane line up with the base's (the delays taken out).
        const size_t tail = std::min<size_t>(lane_out[0].size(), 48000 * 2);
        ASSERT_EQ(std::min<size_t>(lane_out[i].size(), 48000 * 2), tail);
        const int16_t *base = lane_out[0].data() + (lane_out[0].size() - tail);
        const int16_t *lane = lane_out[i].data() + (lane_out[i].size() - tail);
        int best_lag = 0;
        double best = -1;
        for (int lag = -960; lag <= 960; lag += 2) {
            double r = 0, eb = 0, ex = 0;
            for (size_t k = 1000; k + 1000 < tail; k += 2) {
                double u = base[k], v = lane[int64_t(k) + lag];
                r += u * v;
                eb += u * u;
                ex += v * v;
            }
            double c = r / std::sqrt(eb * ex + 1);
            if (c > best) best = c, best_lag = lag;
        }
        EXPECT_LE(std::abs(best_lag), 48) << "lane " << i;
        EXPECT_GT(best, 0.3) << "lane " << i;  // speech, not noise, at the peak
    }
    // The acoustic offsets are not compared with the applied delays here: with the sessions'
    // clock sync ready, each lane's tag clock also carries its session's offset estimate, which
    // on a loaded loopback is off by a few ms per session, and the acoustic offset takes up the
    // rest. The lined-up outputs above are the check; the offsets themselves are checked on
    // exact tag clocks in the group's audio test.
    vntp_mcam_destroy(g);
    vntp_mcam_mixer_destroy(mixer);
    for (int i = 0; i < N; i++) {
        vntp_session_destroy(tx[i]);
        vntp_session_destroy(rx[i]);
    }
}
