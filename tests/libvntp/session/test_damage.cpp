// A simulated camera's send session streams through a damaging proxy on 127.0.0.1 into a
// receive session as the application configures it. Each phase damages the media direction for
// a second, then lets clean traffic through; after each clean window the picture and the sound
// must be back, the retransmission requests bounded and the lip sync where it was before.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../vntp_tools.h"
#include "VnSimVntpSender.h"
#include "damage_proxy.h"

extern "C" {
#include "core/vntp_session.h"
}

using namespace vntp_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeeds = 10;

// The A/V sync holds still while its filtered difference stays within 30 ms either way, so two
// settled states lie up to 60 ms apart; the host reads both streams every 10 ms. One whole step
// of the sync (up to 80 ms) left behind by the damage is more than that.
constexpr double kLipSyncToleranceMs = 60.0 + 10.0, kSettledMs = 5.0;
constexpr int kSettledS = 8;
// Audio asks for at most its packets plus a bank of 50 a second (about 100), video for what it
// lost, a few times each; damage that forges numbers must not add to that.
constexpr uint64_t kNackBoundPerSecond = 300;

// A stand-in AAC decoder: every frame plays as 1024 samples of one level.
vntp_audio_decoder_s levelDecoder()
{
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *, int32_t length, int32_t, int16_t *pcm, int32_t capacity,
                    int32_t *type) -> int32_t {
        if (length <= 0 || capacity < 1024) return -1;
        for (int i = 0; i < 1024; i++) pcm[i] = 1000;
        if (type) *type = 1;
        return 1024;
    };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    dec.packet_duration = [](void *, const uint8_t *, int32_t) -> int32_t { return 1024; };
    return dec;
}

// What the host saw: when each video frame came out and each audio block played, with its RTP
// timestamp on the camera's time line (both streams start together at 0).
struct Host {
    struct Out {
        int64_t at_us;
        uint32_t ts;
    };
    std::mutex mu;
    std::vector<Out> video, audio;  // audio: blocks that were not concealed
    std::atomic<bool> stop{false};
    std::thread th;
    explicit Host(vntp_session_s *rx)
    {
        th = std::thread([this, rx] {
            std::vector<uint8_t> buf(1 << 20);
            std::vector<int16_t> pcm(480);
            auto next = Clock::now();
            while (!stop) {
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
                vntp_frame_s f;
                while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                    if (f.kind != 0) continue;
                    std::lock_guard<std::mutex> g(mu);
                    video.push_back({nowUs(), f.rtp_ts});
                }
                vntp_audio_block_s info{};
                if (vntp_recv_audio_pcm(rx, pcm.data(), 480, &info) == 1 && !info.concealed) {
                    std::lock_guard<std::mutex> g(mu);
                    audio.push_back({nowUs(), info.rtp_ts});
                }
            }
        });
    }
    ~Host()
    {
        stop = true;
        th.join();
    }
    // The first output at or after from_us whose timestamp is not older than ts; -1 when none.
    int64_t firstAtOrAfter(bool vid, uint32_t ts, int64_t from_us)
    {
        std::lock_guard<std::mutex> g(mu);
        for (const Out &o : vid ? video : audio)
            if (o.at_us >= from_us && int32_t(o.ts - ts) >= 0) return o.at_us;
        return -1;
    }
    // Video lateness minus audio lateness against the camera's time line (ms), medians over
    // [from, to); positive: the picture comes later than its sound.
    bool lipSyncMs(int64_t from, int64_t to, double *out)
    {
        std::lock_guard<std::mutex> g(mu);
        auto median = [&](const std::vector<Out> &v, double rate) {
            std::vector<double> d;
            for (const Out &o : v)
                if (o.at_us >= from && o.at_us < to) d.push_back(double(o.at_us) / 1000.0 - double(o.ts) / rate);
            if (d.size() < 5) return std::nan("");
            std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
            return d[d.size() / 2];
        };
        double v = median(video, 90.0), a = median(audio, 48.0);
        if (std::isnan(v) || std::isnan(a)) return false;
        *out = v - a;
        return true;
    }
};

struct PhaseResult {
    int64_t video_back_us = -1, audio_back_us = -1;
    double lip_ms = 0;
    bool lip_ok = false;
};

struct SeedResult {
    std::string error;
    double lip_before_ms = 0;
    PhaseResult phase[kModes];
    uint64_t worst_nacks = 0;
    int worst_nacks_mode = -1;
    vntp_session_counters_s counters{};
};

void runSeed(uint32_t seed, const std::vector<uint8_t> &h264, const std::vector<uint8_t> &aac, SeedResult *r)
{
    vntp_config_s rc;
    vntp_config_default(&rc);
    rc.role = 1;
    strcpy(rc.local_ip, "127.0.0.1");
    rc.jitter_target_ms = 250;  // as the application receives
    vntp_session_s *rx = vntp_session_create(&rc);
    if (!rx) return void(r->error = "no receive session");
    const vntp_audio_decoder_s dec = levelDecoder();
    uint16_t port = 0;
    if (vntp_set_audio_decoder(rx, &dec) != 0 || vntp_session_local_port(rx, &port) != 0 ||
        vntp_session_start(rx) != 0) {
        vntp_session_destroy(rx);
        return void(r->error = "receive session did not start");
    }
    {
        Proxy proxy(port, rc.video_ssrc, rc.audio_ssrc, 0x9E3779B9u * (seed + 1));
        Host host(rx);
        vn::sim::VnSimVntpSender cam(h264, aac);
        if (!cam.start("vntp://127.0.0.1:" + std::to_string(proxy.a_port), 30.0)) {
            r->error = "camera did not start";
        } else {
            // Clean start: the A/V sync closes the gap by steps of an eighth of it, and has
            // settled once the lip sync stays within kSettledMs of one level for kSettledS seconds
            // (longer than its filter takes to call for another step); that is the level before
            // any damage.
            std::this_thread::sleep_for(std::chrono::seconds(4));
            double level = 1e9, last = 1e9;
            int steady = 0;
            const auto settle_end = Clock::now() + std::chrono::seconds(60);
            while (steady < kSettledS && Clock::now() < settle_end) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const int64_t t = nowUs();
                if (!host.lipSyncMs(t - 1000000, t, &last)) continue;
                if (std::abs(last - level) <= kSettledMs) {
                    steady++;
                } else {
                    level = last;
                    steady = 0;
                }
            }
            r->lip_before_ms = last;
            if (steady < kSettledS) r->error = "picture and sound did not settle at the start";
            for (int m = 0; m < kModes && r->error.empty(); m++) {
                // Each seed runs the phases in its own order.
                const int mode = int((uint32_t(m) + seed * 7u) % kModes);
                if (!phaseRuns(mode)) continue;
                proxy.notePhase(mode);
                proxy.crafted_due = true;
                proxy.mode = mode;
                std::this_thread::sleep_for(std::chrono::microseconds(kDamageUs));
                proxy.have_clean_v = proxy.have_clean_a = false;
                proxy.clean_mark = true;
                proxy.mode = -1;
                const int64_t clean = nowUs();
                std::this_thread::sleep_for(std::chrono::microseconds(kCleanUs));
                proxy.clean_mark = false;
                PhaseResult &p = r->phase[mode];
                if (proxy.have_clean_v) {
                    int64_t at = host.firstAtOrAfter(true, proxy.clean_vts, clean);
                    p.video_back_us = at < 0 ? -1 : at - clean;
                }
                if (proxy.have_clean_a) {
                    int64_t at = host.firstAtOrAfter(false, proxy.clean_ats, clean);
                    p.audio_back_us = at < 0 ? -1 : at - clean;
                }
                const int64_t end = nowUs();
                p.lip_ok = host.lipSyncMs(end - 1000000, end, &p.lip_ms);
            }
            cam.stop();
        }
        r->worst_nacks = proxy.worstNacksPerSecond(&r->worst_nacks_mode);
    }
    vntp_session_get_counters(rx, &r->counters);
    vntp_session_destroy(rx);
}

TEST(VntpDamage, PictureSoundRequestsAndLipSyncHoldAfterEveryKindOfDamage)
{
    TempDir dir;
    const std::string aac = dir.file("tone.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a aac -f adts '" + aac + "'",
        &st);
    ASSERT_EQ(st, 0);
    const auto h264 = readFile(fixture("ff_h264.h264")), abytes = readFile(aac);
    ASSERT_FALSE(h264.empty());
    const std::vector<uint32_t> seed_list = seedsToRun(kSeeds);
    const int seeds_run = int(seed_list.size());
    std::vector<SeedResult> results(seed_list.size());
    {
        std::vector<std::thread> seeds;
        for (size_t i = 0; i < seed_list.size(); i++)
            seeds.emplace_back([&, i] { runSeed(seed_list[i], h264, abytes, &results[i]); });
        for (auto &t : seeds) t.join();
    }
    int64_t worst_video = 0, worst_audio = 0;
    double worst_lip = 0;
    uint64_t worst_nacks = 0;
    for (int i = 0; i < seeds_run; i++) {
        const int s = int(seed_list[size_t(i)]);
        const SeedResult &r = results[size_t(i)];
        ASSERT_TRUE(r.error.empty()) << "seed " << s << ": " << r.error;
        worst_nacks = std::max(worst_nacks, r.worst_nacks);
        EXPECT_LE(r.worst_nacks, kNackBoundPerSecond)
            << "seed " << s << ": in a second of "
            << (r.worst_nacks_mode < 0 ? "clean start" : kModeNames[r.worst_nacks_mode]);
        for (int m = 0; m < kModes; m++) {
            if (!phaseRuns(m)) continue;
            const PhaseResult &p = r.phase[m];
            const std::string what = std::string("seed ") + std::to_string(s) + ", " + kModeNames[m];
            EXPECT_GE(p.video_back_us, 0) << what << ": no picture in the clean window";
            EXPECT_LE(p.video_back_us, kBackUs) << what << ": picture back after " << p.video_back_us / 1000 << " ms";
            EXPECT_GE(p.audio_back_us, 0) << what << ": no sound in the clean window";
            EXPECT_LE(p.audio_back_us, kBackUs) << what << ": sound back after " << p.audio_back_us / 1000 << " ms";
            EXPECT_TRUE(p.lip_ok) << what << ": lip sync not measurable";
            const double dl = p.lip_ms - r.lip_before_ms;
            std::printf("seed %d, %s: picture %lld ms, sound %lld ms, lip sync %.0f ms\n", s, kModeNames[m],
                        (long long)(p.video_back_us / 1000), (long long)(p.audio_back_us / 1000), p.lip_ms);
            EXPECT_LE(std::abs(dl), kLipSyncToleranceMs)
                << what << ": lip sync " << p.lip_ms << " ms, before the damage " << r.lip_before_ms << " ms";
            worst_video = std::max(worst_video, p.video_back_us);
            worst_audio = std::max(worst_audio, p.audio_back_us);
            if (p.lip_ok) worst_lip = std::max(worst_lip, std::abs(dl));
        }
        const auto &c = r.counters;
        std::printf(
            "seed %d: lip sync before %.0f ms; drops pt %llu parse %llu depacketize %llu no slot %llu frame %llu;"
            " video resets %llu; implausible audio delays %llu; clock steps held %llu\n",
            s, r.lip_before_ms, (unsigned long long)c.rx_drops[VNTP_RX_DROP_PT],
            (unsigned long long)c.rx_drops[VNTP_RX_DROP_PARSE],
            (unsigned long long)c.rx_drops[VNTP_RX_DROP_DEPACKETIZE],
            (unsigned long long)c.rx_drops[VNTP_RX_DROP_NO_SLOT], (unsigned long long)c.rx_drops[VNTP_RX_DROP_FRAME],
            (unsigned long long)c.rx_video_resets, (unsigned long long)c.av_implausible,
            (unsigned long long)c.cs_steps_held);
    }
    std::printf("worst over %d seeds x %d phases: picture back %lld ms, sound back %lld ms (bound %lld ms); lip sync "
                "moved %.0f ms (tolerance %.0f ms); retransmission requests %llu per second (bound %llu)\n",
                seeds_run, phasesRun(), (long long)(worst_video / 1000), (long long)(worst_audio / 1000),
                (long long)(kBackUs / 1000), worst_lip, kLipSyncToleranceMs, (unsigned long long)worst_nacks,
                (unsigned long long)kNackBoundPerSecond);
}

}  // namespace
