// Sender-report map, A/V sync guard, playout queue, video quality statistics
// and clock offset estimators, fed explicit times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "recv/vntp_av_sync.h"
#include "recv/vntp_clock_offset.h"
#include "recv/vntp_playout.h"
#include "recv/vntp_video_quality.h"
}

namespace {

TEST(AvSyncMap, MapsAroundTheReport)
{
    vntp_av_sync_s *m = vntp_av_sync_create(0x1111, 0x2222);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(vntp_av_sync_map(m, 0x1111, 1000), 0);
    vntp_sr_info_s zero{0x1111, 5000000, 1000, 0};
    vntp_av_sync_on_sr(m, &zero);  // clock rate 0: ignored
    EXPECT_EQ(vntp_av_sync_map(m, 0x1111, 1000), 0);
    vntp_sr_info_s sr{0x1111, 5000000, 4294960000u, 90000};
    vntp_av_sync_on_sr(m, &sr);
    EXPECT_EQ(vntp_av_sync_map(m, 0x1111, 4294960000u + 90000u), 6000000);  // across the 32-bit wrap
    EXPECT_EQ(vntp_av_sync_map(m, 0x1111, 4294960000u - 90000u), 4000000);
    EXPECT_EQ(vntp_av_sync_map(m, 0x3333, 4294960000u), 0);
    vntp_sr_info_s foreign{0x3333, 1, 1, 48000};
    vntp_av_sync_on_sr(m, &foreign);
    EXPECT_EQ(vntp_av_sync_map(m, 0x3333, 1), 0);

    vntp_av_sync_note(m, 0x2222, 7040000);
    EXPECT_EQ(vntp_av_sync_offset_ms(m), 0.0);  // audio only
    vntp_av_sync_note(m, 0x1111, 7000000);
    EXPECT_DOUBLE_EQ(vntp_av_sync_offset_ms(m), 40.0);
    vntp_av_sync_reset_ssrc(m, 0x1111);
    EXPECT_EQ(vntp_av_sync_map(m, 0x1111, 4294960000u), 0);
    EXPECT_EQ(vntp_av_sync_offset_ms(m), 0.0);
    vntp_av_sync_destroy(m);
}

TEST(AvSyncGuard, FourthExcessBlocks)
{
    vntp_avsync_guard_s g;
    vntp_avsync_guard_init(&g);
    EXPECT_TRUE(vntp_avsync_guard_allow(&g, 0));  // no command yet
    vntp_avsync_guard_note_cmd(&g, 500);
    for (int i = 0; i < 10; i++) EXPECT_TRUE(vntp_avsync_guard_allow(&g, 200));  // 300 ms over: never blocks
    EXPECT_TRUE(vntp_avsync_guard_allow(&g, 100));                               // 400 ms over: 1st
    EXPECT_TRUE(vntp_avsync_guard_allow(&g, 100));
    EXPECT_TRUE(vntp_avsync_guard_allow(&g, 100));
    EXPECT_FALSE(vntp_avsync_guard_allow(&g, 100));  // 4th
    EXPECT_EQ(g.block_episodes, 1);
    EXPECT_FALSE(vntp_avsync_guard_allow(&g, 100));  // stays blocked, no command since the block
    EXPECT_EQ(g.blocked_without_cmd, 1);
    EXPECT_EQ(g.block_episodes, 1);
    EXPECT_EQ(vntp_avsync_guard_last_cmd_ms(&g), 500);
    EXPECT_TRUE(vntp_avsync_guard_allow(&g, 480));  // excess gone
    EXPECT_EQ(g.excess_count, 0);
}

// Once a second the sync reads the audio buffer's current delay and its target; it waits while
// the buffer refills, whatever drained it, but not for good.
TEST(AvSyncRefill, WaitsWhileTheAudioBufferRefills)
{
    struct Reading {
        double at_s;
        int32_t cur_ms, target_ms;
        bool waits;
    };
    struct Case {
        const char *what;
        std::vector<Reading> readings;
    };
    const std::vector<Case> cases = {
        // Header damage drained the buffer without any restart (figures from a damage run).
        {"drained by damage",
         {{0, 224, 215, false},
          {1, 59, 215, true},
          {2, 97, 215, true},
          {3, 140, 215, true},
          {4, 184, 215, true},
          {5, 200, 215, false}}},
        {"flushed by a restart", {{0, 84, 230, true}, {1, 130, 230, true}, {2, 176, 230, true}, {3, 205, 230, false}}},
        {"30 ms short is settled, 31 is not", {{0, 190, 220, false}, {1, 189, 220, true}, {2, 190, 220, false}}},
        {"above the target", {{0, 290, 220, false}, {1, 400, 220, false}}},
        // A buffer that never reaches its target: the sync goes on after 10 s, and waits again
        // only after the buffer was full once more.
        {"low for good",
         {{0, 100, 300, true},
          {9.9, 100, 300, true},
          {10, 100, 300, false},
          {11, 100, 300, false},
          {12, 290, 300, false},
          {13, 100, 300, true},
          {22.9, 100, 300, true},
          {23, 100, 300, false}}},
    };
    for (const Case &c : cases) {
        vntp_avsync_refill_s r;
        vntp_avsync_refill_init(&r);
        for (const Reading &x : c.readings)
            EXPECT_EQ(vntp_avsync_refill_wait(&r, x.cur_ms, x.target_ms, 5000000 + int64_t(x.at_s * 1e6)) != 0, x.waits)
                << c.what << " at " << x.at_s << " s: " << x.cur_ms << " ms of " << x.target_ms;
    }
}

struct Playout {
    int64_t now = 1000000;
    std::vector<std::pair<int64_t, std::string>> out;  // (delivery time, payload)
    vntp_playout_s *q;
    explicit Playout(int32_t target_ms)
    {
        q = vntp_playout_create(
            target_ms,
            [](void *u, const vntp_frame_s *f) {
                auto *p = static_cast<Playout *>(u);
                p->out.emplace_back(p->now, std::string(reinterpret_cast<const char *>(f->data), f->size));
            },
            this);
        vntp_playout_set_clock(
            q, [](void *c) { return static_cast<Playout *>(c)->now; }, this);
    }
    ~Playout() { vntp_playout_destroy(q); }
    int submit(uint32_t kind, int64_t sync_us, const std::string &data)
    {
        vntp_frame_s f{};
        f.kind = kind;
        f.data = reinterpret_cast<const uint8_t *>(data.data());
        f.size = uint32_t(data.size());
        f.sync_us = sync_us;
        return vntp_playout_submit(q, &f);
    }
    // Advances to each release time in turn.
    void runUntil(int64_t end)
    {
        for (int64_t t; (t = vntp_playout_next_release_us(q)) != 0 && t <= end;) {
            now = t;
            vntp_playout_drain(q, now);
        }
        now = end;
    }
};

TEST(PlayoutQueue, VideoSpacedByCaptureTimePlusTarget)
{
    EXPECT_EQ(vntp_playout_create(50, nullptr, nullptr), nullptr);
    Playout p(50);
    EXPECT_EQ(p.submit(0, 90000000, "a"), 0);
    p.now += 1000;
    EXPECT_EQ(p.submit(0, 90033000, "b"), 0);
    EXPECT_EQ(p.submit(0, 190000000, "far"), 0);  // far in the future: exactly the target
    p.runUntil(p.now + 1000000);
    ASSERT_EQ(p.out.size(), 3u);
    EXPECT_EQ(p.out[0], std::make_pair(int64_t(1050000), std::string("a")));
    EXPECT_EQ(p.out[1], std::make_pair(int64_t(1051000), std::string("far")));
    EXPECT_EQ(p.out[2], std::make_pair(int64_t(1083000), std::string("b")));
    EXPECT_EQ(p.out[2].first - p.out[0].first, 33000);
}

TEST(PlayoutQueue, AudioSpacingAndBacklogDrop)
{
    Playout p(20);
    int accepted = 0;
    std::vector<int> rc;
    for (int i = 0; i < 20; i++) rc.push_back(p.submit(1, 0, "x"));  // no capture time: now, then spaced
    for (int r : rc) accepted += r == 0;
    // r = now + k * 21333 stays within T + 300 ms = 320000 for k <= 15
    EXPECT_EQ(accepted, 16);
    EXPECT_EQ(rc[16], -1);
    p.runUntil(p.now + 2000000);
    ASSERT_EQ(p.out.size(), 16u);
    for (size_t i = 1; i < p.out.size(); i++) EXPECT_EQ(p.out[i].first - p.out[i - 1].first, 21333);
}

TEST(PlayoutQueue, FullQueueRefusesAndReanchors)
{
    Playout p(100);
    for (int i = 0; i < 1024; i++) ASSERT_EQ(p.submit(0, 5000000 + i, "v"), 0);
    EXPECT_EQ(vntp_playout_count(p.q), 1024);
    EXPECT_EQ(p.submit(0, 5001024, "v"), -1);  // the 1025th
    p.now = 1200000;
    vntp_playout_drain(p.q, p.now);
    EXPECT_EQ(p.out.size(), 1024u);
    // The old anchor would release this at 1.0 s + 0.5 s + 0.1 s; a new anchor at now + 0.1 s.
    EXPECT_EQ(p.submit(0, 5500000, "n"), 0);
    EXPECT_EQ(vntp_playout_next_release_us(p.q), 1300000);
    vntp_playout_reset_media(p.q, 0);
    EXPECT_EQ(vntp_playout_count(p.q), 0);
}

TEST(VideoQuality, FreezeThresholds)
{
    struct Case {
        int64_t gap, next;
        bool freeze;
    } cases[] = {{33, 187, false}, {33, 188, true}, {33, 200, true}, {100, 320, false}, {100, 321, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        vntp_vq_s s;
        vntp_vq_init(&s);
        int64_t t = 1000;
        vntp_vq_on_delivered_frame(&s, t);
        for (int i = 0; i < 30; i++) vntp_vq_on_delivered_frame(&s, t += c.gap);
        vntp_vq_on_delivered_frame(&s, t += c.next);
        EXPECT_EQ(vntp_vq_freeze_count(&s), c.freeze ? 1 : 0);
        EXPECT_EQ(vntp_vq_total_freezes_duration_ms(&s), c.freeze ? c.next : 0);
    }
}

TEST(VideoQuality, EarlyGapsPausesAndMaxWindow)
{
    vntp_vq_s s;
    vntp_vq_init(&s);
    EXPECT_EQ(vntp_vq_interframe_delay_max_ms(&s), -1);
    int64_t t = 0;
    vntp_vq_on_delivered_frame(&s, t);
    for (int i = 0; i < 4; i++) vntp_vq_on_delivered_frame(&s, t += (i == 3 ? 5000 : 10));
    EXPECT_EQ(vntp_vq_freeze_count(&s), 0);  // the first four gaps never freeze
    EXPECT_EQ(vntp_vq_interframe_delay_max_ms(&s), 5000);
    for (int i = 0; i < 30; i++) vntp_vq_on_delivered_frame(&s, t += 33);
    EXPECT_EQ(vntp_vq_interframe_delay_max_ms(&s), 5000);  // 990 ms later: still in the window
    for (int i = 0; i < 10; i++) vntp_vq_on_delivered_frame(&s, t += 33);
    EXPECT_EQ(vntp_vq_interframe_delay_max_ms(&s), 33);  // forgot the long gap after 1 s

    vntp_vq_on_stream_inactive(&s);
    EXPECT_EQ(vntp_vq_interframe_delay_max_ms(&s), -1);
    vntp_vq_on_delivered_frame(&s, t += 3000);
    EXPECT_EQ(vntp_vq_pause_count(&s), 1);
    EXPECT_EQ(vntp_vq_total_pauses_duration_ms(&s), 3000);
    EXPECT_EQ(vntp_vq_freeze_count(&s), 0);
    vntp_vq_on_delivered_frame(&s, t += 33);
    EXPECT_EQ(vntp_vq_freeze_count(&s), 0);  // 3000 ms stayed out of the average
    EXPECT_EQ(vntp_vq_frames_rendered(&s), 47);
    EXPECT_DOUBLE_EQ(vntp_vq_total_inter_frame_delay_sec(&s), t / 1000.0);
}

TEST(ClockOffset, DeliveryEstimator)
{
    vntp_clkoff_s s;
    vntp_clkoff_init(&s);
    EXPECT_EQ(vntp_clkoff_update(&s, 0, 5000, 1000, 8000), -1);
    EXPECT_EQ(vntp_clkoff_update(nullptr, 1, 5000, 1000, 8000), -1);
    EXPECT_EQ(vntp_clkoff_update(&s, 100000, 105000, 1000000, 8000), 4000);
    EXPECT_EQ(vntp_clkoff_offset_us(&s), -1000);
    EXPECT_TRUE(vntp_clkoff_have_rtt(&s));
    EXPECT_EQ(vntp_clkoff_update(&s, 200000, 207000, 1500000, 8000), 2000 + 4000);
    EXPECT_EQ(vntp_clkoff_offset_us(&s), -1000);
    // 20 s later the window holds only the new slot
    EXPECT_EQ(vntp_clkoff_update(&s, 300000, 309000, 21500000, 0), 0);
    EXPECT_EQ(vntp_clkoff_offset_us(&s), -9000);
    EXPECT_FALSE(vntp_clkoff_have_rtt(&s));
}

TEST(ClockOffset, CalibrationEstimator)
{
    vntp_mcal_off_s s;
    vntp_mcal_off_init(&s);
    // unusable input has no effect and cannot be mistaken for a minimum
    EXPECT_EQ(vntp_mcal_off_update(&s, 0, 5000, 1000, 8000), VNTP_MCAL_OFF_NONE);
    EXPECT_EQ(vntp_mcal_off_update(&s, 4000, 0, 1000, 8000), VNTP_MCAL_OFF_NONE);
    EXPECT_FALSE(vntp_mcal_off_ready(&s));
    EXPECT_EQ(vntp_mcal_off_update(&s, 1000, 6000, 1000000, 8000), 5000);
    EXPECT_EQ(vntp_mcal_off_us(&s), -1000);
    EXPECT_EQ(vntp_mcal_off_update(&s, 2000, 7500, 3500000, 60000), 5000);  // slow round trip
    EXPECT_EQ(vntp_mcal_off_us(&s), -1000);
    EXPECT_EQ(vntp_mcal_off_update(&s, 3000, 8000, 5500000, 0), 5000);  // no RTT: window unchanged
    EXPECT_TRUE(vntp_mcal_off_have_rtt(&s));
    EXPECT_EQ(vntp_mcal_off_us(&s), -1000);
    // values leave the window 18 to 20 s after they were taken
    EXPECT_EQ(vntp_mcal_off_update(&s, 4000, 10000, 22000000, 0), 5000);  // 5.5 s value is 16.5 s old
    EXPECT_EQ(vntp_mcal_off_us(&s), 30000 - 5000);                        // only the slow RTT is left
    EXPECT_EQ(vntp_mcal_off_update(&s, 4000, 10000, 26000000, 0), 6000);
    EXPECT_FALSE(vntp_mcal_off_have_rtt(&s));
}

// Audio packets every 20 ms: which capture times may feed the offset estimate.
TEST(ClockOffset, CaptureTimesOffTheirRtpTimelineAreRefused)
{
    struct Case {
        const char *name;
        int64_t cap_step_us;  // added to packet 10 (and on, when lasting)
        uint32_t rtp_step;    // added to packet 10's timestamp (and on, when lasting)
        bool lasting;
        int64_t jitter_us;  // alternating + / - on every capture time
        std::vector<int> refused;
    };
    const Case cases[] = {
        {"clean, 10 ms capture jitter", 0, 0, false, 10000, {}},
        {"one capture time 2^28 s ahead", int64_t(1) << 28 << 20, 0, false, 0, {10}},
        {"one capture time 700 ms late", 700000, 0, false, 0, {10}},
        {"one capture time 40 ms early", -40000, 0, false, 0, {10}},
        {"one timestamp 600 s ahead", 0, 600u * 48000u, false, 0, {10}},
        {"the sender's clock stepped 2 s", 2000000, 0, true, 0, {10, 11}},
        {"the RTP timeline restarted", 0, 0x12345678u, true, 0, {10, 11}},
    };
    for (const Case &c : cases) {
        vntp_capgate_s g{};
        std::vector<int> refused;
        for (int k = 0; k < 40; k++) {
            uint32_t rtp = 0xFFFF0000u + uint32_t(k) * 960u;  // wraps
            int64_t cap = 1700000000000000 + int64_t(k) * 20000 + (k % 2 ? c.jitter_us : -c.jitter_us);
            if (k == 10 || (c.lasting && k > 10)) {
                rtp += c.rtp_step;
                cap += c.cap_step_us;
            }
            if (!vntp_capgate_take(&g, rtp, 48000, cap)) refused.push_back(k);
        }
        EXPECT_EQ(refused, c.refused) << c.name;
        EXPECT_EQ(g.refused, c.refused.size()) << c.name;
    }
    vntp_capgate_s g{};
    EXPECT_EQ(vntp_capgate_take(&g, 0, 48000, 0), 0);  // no capture time
    EXPECT_EQ(vntp_capgate_take(nullptr, 0, 48000, 1), 0);
}

}  // namespace
