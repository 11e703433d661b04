// The multi-camera group on 127.0.0.1: three send sessions, each a camera whose capture clock is
// off by a known amount, feed three receive sessions joined in one group. An echo decoder on its
// own thread turns every fed frame into one picture, so decoder posts race the host's callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../vntp_tools.h"
#include "pcm_decoder.h"

extern "C" {
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"
#include "vntp/vntp_mix.h"
}

using namespace vntp_test;

namespace {

struct Unit {
    size_t pos, size;
    bool key;
};

std::vector<Unit> probeUnits(const std::string &path)
{
    std::string out =
        run(std::string(VNTP_FFPROBE) + " -v error -show_entries packet=pos,size,flags -of csv=p=0 '" + path + "'");
    std::vector<Unit> units;
    for (const auto &l : lines(out)) {
        if (l.empty()) continue;
        std::stringstream ss(l);
        std::string size, pos, flags;
        std::getline(ss, size, ',');
        std::getline(ss, pos, ',');
        std::getline(ss, flags, ',');
        units.push_back({size_t(std::stoull(pos)), size_t(std::stoull(size)), flags.find('K') != std::string::npos});
    }
    return units;
}

// The H.264 fixture, its access units and where its first key frame is (the unit count when none).
struct H264Fixture {
    std::vector<uint8_t> bytes;
    std::vector<Unit> units;
    size_t first_key = 0;
};

H264Fixture loadH264Fixture()
{
    const std::string h264 = fixture("ff_h264.h264");
    H264Fixture fx{readFile(h264), probeUnits(h264), 0};
    while (fx.first_key < fx.units.size() && !fx.units[fx.first_key].key) fx.first_key++;
    return fx;
}

// Which pictures exist and which the host is looking at; shared by every lane's decoder.
struct Ledger {
    std::mutex m;
    std::set<void *> alive, held;
    int made = 0, released = 0, released_while_held = 0, unknown_release = 0;
};

struct Picture {
    int64_t beat, capture;
};

struct EchoDecoder {
    Ledger *ledger = nullptr;
    const vntp_pic_sink_s *sink = nullptr;
    std::mutex m;
    std::condition_variable cv;
    struct Job {
        int64_t beat, capture;
        int32_t skip;
    };
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;
    std::atomic<int> resets{0};

    void loop()
    {
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            cv.wait(lk, [&] { return stopping || !jobs.empty(); });
            if (stopping) return;
            Job j = jobs.front();
            jobs.pop_front();
            lk.unlock();
            auto *p = new Picture{j.beat, j.capture};
            {
                std::lock_guard<std::mutex> g(ledger->m);
                ledger->alive.insert(p);
                ledger->made++;
            }
            vntp_picture_s rec{};
            rec.beat = j.beat;
            rec.capture_us = j.capture;
            rec.picture = p;
            rec.skip = j.skip;
            sink->on_picture(sink->session, &rec);
            lk.lock();
        }
    }

    vntp_video_decoder_s record()
    {
        vntp_video_decoder_s d{};
        d.ctx = this;
        d.start = [](void *c, int32_t, int32_t, int32_t, const vntp_pic_sink_s *sink, vntp_session_s *) -> int32_t {
            auto *self = static_cast<EchoDecoder *>(c);
            self->sink = sink;
            if (!self->worker.joinable()) self->worker = std::thread([self] { self->loop(); });
            return 0;
        };
        d.push = [](void *c, const uint8_t *, uint32_t, uint32_t, int64_t beat, int64_t capture, int32_t,
                    int32_t skip) -> int32_t {
            auto *self = static_cast<EchoDecoder *>(c);
            std::lock_guard<std::mutex> lk(self->m);
            self->jobs.push_back({beat, capture, skip});
            self->cv.notify_one();
            return 0;
        };
        d.reset = [](void *c) { static_cast<EchoDecoder *>(c)->resets++; };
        d.release = [](void *c, void *pic) {
            auto *self = static_cast<EchoDecoder *>(c);
            std::lock_guard<std::mutex> g(self->ledger->m);
            if (!self->ledger->alive.erase(pic)) {
                self->ledger->unknown_release++;  // twice, or never made
                return;
            }
            if (self->ledger->held.count(pic)) self->ledger->released_while_held++;
            self->ledger->released++;
            delete static_cast<Picture *>(pic);
        };
        d.stop = [](void *c) {
            auto *self = static_cast<EchoDecoder *>(c);
            {
                std::lock_guard<std::mutex> lk(self->m);
                self->stopping = true;
                self->cv.notify_all();
            }
            if (self->worker.joinable()) self->worker.join();
        };
        return d;
    }
};

struct Pick {
    int64_t beat;
    int32_t n;
    int present;
    int64_t spread, beat_spread;
};

struct Host {
    Ledger *ledger;
    std::vector<Pick> picks;
    int bad_lane = 0, gone = 0;
};

void onPictures(void *u, const vntp_picture_s *pics, int32_t n, const vntp_pictures_info_s *info)
{
    auto *h = static_cast<Host *>(u);
    Pick p{info->beat, n, 0, info->picture_spread_us, info->beat_spread_us};
    {
        std::lock_guard<std::mutex> g(h->ledger->m);
        for (int32_t i = 0; i < n; i++) {
            if (pics[i].lane != i) h->bad_lane++;
            if (!pics[i].picture) continue;
            if (!h->ledger->alive.count(pics[i].picture)) h->gone++;
            h->ledger->held.insert(pics[i].picture);
            p.present++;
        }
    }
    // The host converts what it was handed; meanwhile the decoders keep posting.
    volatile int64_t sum = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until)
        for (int32_t i = 0; i < n; i++)
            if (pics[i].picture) sum = sum + static_cast<Picture *>(pics[i].picture)->capture;
    {
        std::lock_guard<std::mutex> g(h->ledger->m);
        for (int32_t i = 0; i < n; i++) h->ledger->held.erase(pics[i].picture);
    }
    h->picks.push_back(p);
}

}  // namespace

TEST(VntpMcamLoopback, ThreeCamerasPairPicturesAndStallWhenOneStops)
{
    const H264Fixture fx = loadH264Fixture();
    const auto &vbytes = fx.bytes;
    const auto &units = fx.units;
    const size_t first_key = fx.first_key;
    ASSERT_LT(first_key, units.size());

    constexpr int N = 3;
    // Each camera's capture clock starts this far ahead of ours. The cameras follow the receivers'
    // corrections (their session's capture clock), which step them onto our time line.
    const int64_t clock_off[N] = {0, 150000, 120000};
    Ledger ledger;
    EchoDecoder dec[N];
    vntp_session_s *rx[N] = {}, *tx[N] = {};
    vntp_mcam_config_s gc;
    vntp_mcam_config_default(&gc);
    gc.frame_slots = 48;
    gc.frame_slot_bytes = 4194304;
    gc.align_enable = 1;
    vntp_mcam_group *g = vntp_mcam_create(&gc);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(vntp_mcam_set_picture_ring_depth(g, 3), 0);  // a shallow ring: posts evict soon
    for (int i = 0; i < N; i++) {
        dec[i].ledger = &ledger;
        vntp_config_s rc;
        vntp_config_default(&rc);
        rc.role = 1;
        strcpy(rc.local_ip, "127.0.0.1");
        rc.local_port = 0;
        rc.video_ssrc = 0x51000000u + uint32_t(i);
        rc.audio_ssrc = 0x52000000u + uint32_t(i);
        rx[i] = vntp_session_create(&rc);
        ASSERT_NE(rx[i], nullptr);
        auto d = dec[i].record();
        ASSERT_EQ(vntp_set_video_decoder(rx[i], &d), 0);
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
        sc.encoder_min_bps = 20000000;
        sc.bwe_start_bps = 60000000;
        sc.bwe_max = 100000000;
        tx[i] = vntp_session_create(&sc);
        ASSERT_NE(tx[i], nullptr);
        ASSERT_EQ(vntp_session_start(tx[i]), 0);
        ASSERT_EQ(vntp_mcam_add(g, rx[i], ("cam" + std::to_string(i)).c_str()), i);
    }

    // Cameras: video at 30 fps from the fixture's first key frame on, audio every 1024 samples
    // at 48 kHz, both stamped with the camera's own clock. Camera 0 stops after a while.
    std::atomic<bool> run_senders{true}, stop_cam0{false};
    std::atomic<int64_t> cam0_last_send_us{0};
    std::thread senders([&] {
        const int64_t t0 = vntp_plat_wallclock_us();
        int64_t vi = 0, ai = 0;
        std::vector<uint8_t> audio(180, 0x5A);
        while (run_senders) {
            const int64_t now = vntp_plat_wallclock_us();
            while (t0 + vi * 33333 <= now) {
                const Unit &u = units[first_key + size_t(vi) % (units.size() - first_key)];
                for (int i = 0; i < N; i++) {
                    if (i == 0 && stop_cam0) continue;
                    if (i == 0) cam0_last_send_us = vntp_clock_now_us();
                    vntp_send_encoded_frame(tx[i], 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(vi * 3000),
                                            vntp_tx_clock_now_us(tx[i]) + clock_off[i], 0, u.key);
                }
                vi++;
            }
            while (t0 + ai * 21333 <= now) {
                for (int i = 0; i < N; i++) {
                    if (i == 0 && stop_cam0) continue;
                    vntp_send_encoded_frame(tx[i], 1, audio.data(), uint32_t(audio.size()), uint32_t(ai * 1024),
                                            vntp_tx_clock_now_us(tx[i]) + clock_off[i], 0, 1);
                }
                ai++;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the cameras' own pace
        }
    });

    // The pump: a picture pull every 16 ms, as the application makes them.
    Host host{&ledger, {}, 0, 0};
    int64_t live_since_beat[N] = {0, 0, 0};
    int64_t stalled_at_us = 0;
    int busy = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    int64_t live_checked_pick = -1;
    while (elapsed_ms() < 12000) {
        ASSERT_EQ(vntp_mcam_recv_pictures(g, onPictures, &host), 0);
        for (int i = 0; i < N; i++) {
            if (g->beat_items[i].state == VNTP_MCAM_LIVE && live_since_beat[i] == 0) live_since_beat[i] = g->beats;
        }
        bool all_live =
            std::all_of(std::begin(live_since_beat), std::end(live_since_beat), [](int64_t b) { return b; });
        if (all_live && live_checked_pick < 0) live_checked_pick = int64_t(host.picks.size());
        // Once all are live and a second has passed, camera 0 goes quiet.
        if (all_live && !stop_cam0 && int64_t(host.picks.size()) > live_checked_pick + 60) {
            // A second puller meanwhile gets BUSY at once.
            ASSERT_EQ(vntp_mcam_test_lock(g), 0);
            std::thread([&] { busy = vntp_mcam_recv_pictures(g, onPictures, &host); }).join();
            ASSERT_EQ(vntp_mcam_test_unlock(g), 0);
            stop_cam0 = true;
        }
        if (stop_cam0 && g->beat_items[0].state == VNTP_MCAM_STALLED) {
            stalled_at_us = vntp_clock_now_us();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));  // the pump's period
    }
    run_senders = false;
    senders.join();

    EXPECT_EQ(busy, -7);
    for (int i = 0; i < N; i++) EXPECT_GE(live_since_beat[i], 30) << "lane " << i;
    ASSERT_NE(stalled_at_us, 0) << "lane 0 never stalled";
    // Its last frame cannot have arrived before it was sent: 500 ms at least lie between, and
    // not much more than the receive path's delay and a pump period.
    EXPECT_GE(stalled_at_us - cam0_last_send_us, 500000);
    EXPECT_LE(stalled_at_us - cam0_last_send_us, 1500000);

    // Between everyone going live and camera 0 stopping: one picture per lane in every pick,
    // all from the same moment within 40 ms with every camera's clock stepped onto ours.
    ASSERT_GT(live_checked_pick, 0);
    int complete = 0;
    for (size_t k = size_t(live_checked_pick); k < host.picks.size() && k < size_t(live_checked_pick + 60); k++) {
        const Pick &p = host.picks[k];
        EXPECT_EQ(p.n, N);
        EXPECT_LE(p.beat_spread, 40000) << "pick " << k;
        if (p.present == N) {
            complete++;
            EXPECT_LE(p.spread, 40000) << "pick " << k;
        }
    }
    EXPECT_GE(complete, 50);
    EXPECT_EQ(host.bad_lane, 0);
    EXPECT_EQ(host.gone, 0);

    vntp_mcam_stats_s st;
    ASSERT_EQ(vntp_mcam_get_stats_sized(g, &st, sizeof st), 0);
    EXPECT_EQ(st.lane_count, N);
    EXPECT_GT(st.beat_spread_entries, 0);
    for (int i = 0; i < N; i++) {
        EXPECT_GT(st.lane[i].frames_new, 30u);
        EXPECT_EQ(st.lane[i].clock_ready, 1);
        EXPECT_EQ(st.lane[i].frames_too_large, 0u);
    }

    vntp_mcam_destroy(g);
    for (int i = 0; i < N; i++) {
        vntp_session_destroy(tx[i]);
        vntp_session_destroy(rx[i]);  // stops the decoder
    }
    std::lock_guard<std::mutex> lk(ledger.m);
    EXPECT_GT(ledger.made, 100);
    EXPECT_EQ(ledger.released, ledger.made);
    EXPECT_TRUE(ledger.alive.empty());
    EXPECT_EQ(ledger.released_while_held, 0);
    EXPECT_EQ(ledger.unknown_release, 0);
}

// A camera whose capture clock runs 60 ms behind the clock of its sender reports. Its pictures
// and its sound must land on our time line where they were captured, within one audio frame of
// the camera (1024 samples at 48 kHz), or it is out of step with every other camera and
// microphone. The truth is our own clock at the moment each frame was handed to the camera's
// sender.
TEST(VntpMcamLoopback, CaptureClockApartFromReportClockStaysInStep)
{
    const H264Fixture fx = loadH264Fixture();
    const auto &vbytes = fx.bytes;
    const auto &units = fx.units;
    const size_t first_key = fx.first_key;
    ASSERT_LT(first_key, units.size());
    constexpr int64_t kCaptureBehindUs = 60000;
    constexpr int64_t kAudioFrameUs = 1024 * 1000000 / 48000;

    vntp_mcam_config_s gc;
    vntp_mcam_config_default(&gc);
    gc.frame_slots = 48;
    gc.frame_slot_bytes = 4194304;
    vntp_mcam_group *g = vntp_mcam_create(&gc);
    ASSERT_NE(g, nullptr);
    vntp_mcam_mixer_t *mixer = vntp_mcam_mixer_create(1, 48000, nullptr);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(vntp_mcam_set_mixer(g, mixer), 0);
    const vntp_audio_decoder_s dec = pcmPassthroughDecoder();
    vntp_config_s rc;
    vntp_config_default(&rc);
    rc.role = 1;
    strcpy(rc.local_ip, "127.0.0.1");
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(vntp_set_audio_decoder(rx, &dec), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    vntp_config_s sc;
    vntp_config_default(&sc);
    sc.role = 0;
    strcpy(sc.remote_ip, "127.0.0.1");
    sc.remote_port = port;
    sc.encoder_min_bps = 20000000;
    sc.bwe_start_bps = 60000000;
    sc.bwe_max = 100000000;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    ASSERT_EQ(vntp_mcam_add(g, rx, "cam"), 0);

    // When each audio block (by its RTP timestamp / 480) and each picture (by its capture time)
    // was handed over, on our monotonic clock.
    std::mutex truth_mu;
    std::vector<int64_t> audio_sent_at;
    std::map<int64_t, int64_t> video_sent_at;
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<int16_t> blk(480, 1000);
        for (int64_t b = 0, vi = 0; sending; b++) {
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * b));
            const int64_t local = vntp_clock_now_us();
            const int64_t cap = vntp_tx_clock_now_us(tx) - kCaptureBehindUs;
            {
                std::lock_guard<std::mutex> lk(truth_mu);
                audio_sent_at.push_back(local);
                if (b % 3 == 0) video_sent_at[cap] = local;
            }
            if (b % 3 == 0) {
                const Unit &u = units[first_key + size_t(vi) % (units.size() - first_key)];
                vntp_send_encoded_frame(tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(vi * 3000), cap, 0,
                                        u.key);
                vi++;
            }
            vntp_send_encoded_frame(tx, 1, reinterpret_cast<const uint8_t *>(blk.data()), 960, uint32_t(b * 480), cap,
                                    0, 1);
        }
    });
    // The camera has taken our first clock correction, and audio stamped after it has arrived.
    auto snapshot = [&] {
        vntp_sync_snapshot_s snap{};
        vntp_get_sync_snapshot(rx, &snap, sizeof snap);
        return snap;
    };
    auto until = [](const std::function<bool()> &pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pred();
    };
    ASSERT_TRUE(until([&] { return vntp_clock_is_synced(tx) == 1; }));
    const uint64_t synced_updates = snapshot().video_updates;
    ASSERT_TRUE(until([&] { return snapshot().video_updates >= synced_updates + 50; }));

    // The pump: a mixed pull every 10 ms for 5 s. Each pulled block's tag against when the
    // block was sent.
    std::vector<int16_t> out(480);
    std::vector<int64_t> audio_err;
    const auto p0 = std::chrono::steady_clock::now();
    for (int p = 0; p < 500; p++) {
        std::this_thread::sleep_until(p0 + std::chrono::milliseconds(10 * p));
        vntp_pcm_info_s info;
        ASSERT_EQ(vntp_mcam_recv_pcm_mixed_ex(g, 480, out.data(), nullptr, &info), 0);
        ASSERT_EQ(info.lanes, 1);
        const vntp_sync_snapshot_s snap = snapshot();
        if (!info.items[0].tag_us || !snap.audio_capture_us) continue;
        std::lock_guard<std::mutex> lk(truth_mu);
        const size_t b = snap.audio_rtp_ts / 480;
        ASSERT_LT(b, audio_sent_at.size());
        const int64_t truth = audio_sent_at[b] + int64_t(snap.audio_rtp_ts % 480) * 1000000 / 48000;
        const int64_t err = info.items[0].tag_us - truth;
        audio_err.push_back(err);
    }
    // The pictures the group holds, each with its capture time on our time line.
    std::vector<int64_t> video_err;
    {
        vntp_mcam_lane *l = g->lanes[0];
        vntp_mutex_lock(l->mutex);
        std::lock_guard<std::mutex> lk(truth_mu);
        for (uint32_t k = 0; k < l->nslots; k++) {
            const vntp_mcam_slot *sl = l->slots[k];
            if (!sl->valid || !sl->capture_us) continue;
            // The wire carries the capture time as NTP: it comes back within a microsecond.
            auto it = video_sent_at.lower_bound(sl->frame.capture_us - 2);
            if (it == video_sent_at.end() || it->first > sl->frame.capture_us + 2) continue;
            const int64_t err = sl->capture_us - it->second;
            video_err.push_back(err);
        }
        vntp_mutex_unlock(l->mutex);
    }
    sending = false;
    sender.join();

    // Where each stream lands: the median error, so that NetEq stretching single blocks under
    // load does not count as the clock's doing.
    auto median = [](std::vector<int64_t> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    ASSERT_GT(audio_err.size(), 200u);
    ASSERT_GT(video_err.size(), 20u);
    const int64_t audio_off = median(audio_err), video_off = median(video_err);
    std::cout << "sound " << audio_off << " us, pictures " << video_off << " us from their capture\n";
    EXPECT_LE(std::abs(audio_off), kAudioFrameUs) << "sound " << audio_off / 1000 << " ms off";
    EXPECT_LE(std::abs(video_off), kAudioFrameUs) << "pictures " << video_off / 1000 << " ms off";
    // Lip sync: pictures against sound.
    EXPECT_LE(std::abs(video_off - audio_off), kAudioFrameUs)
        << "pictures " << (video_off - audio_off) / 1000 << " ms from their sound";
    // The report clock's own measure sits beside it, the two clocks' difference plain to see.
    const vntp_sync_snapshot_s snap = snapshot();
    EXPECT_EQ(snap.cs2_ready, 1u);
    EXPECT_NEAR(double(snap.cs2_offset_us - snap.cs_offset_us), double(kCaptureBehindUs), double(kAudioFrameUs));

    vntp_mcam_destroy(g);
    vntp_mcam_mixer_destroy(mixer);
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}
