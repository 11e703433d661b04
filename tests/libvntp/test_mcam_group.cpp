// The multi-camera group core: configuration and lane rules, the beat's frame pick, the frame
// ring's hand-out guarantee, the present-delay controller, the pulls' lock and the statistics.
// Frames enter through the lane's own frame callback, as the session's delivery would call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"
}

namespace {

vntp_config_s recvConfig(uint32_t n)
{
    vntp_config_s c;
    vntp_config_default(&c);
    c.role = 1;
    strcpy(c.local_ip, "127.0.0.1");
    c.local_port = 0;
    c.video_ssrc = 0x11110000u + n;
    c.audio_ssrc = 0x22220000u + n;
    return c;
}

struct Sessions {
    std::vector<vntp_session_s *> s;
    explicit Sessions(int n, bool distinct = true)
    {
        for (int i = 0; i < n; i++) {
            vntp_config_s c = distinct ? recvConfig(uint32_t(i)) : recvConfig(0);
            if (!distinct) {
                vntp_config_s d;
                vntp_config_default(&d);
                c.video_ssrc = d.video_ssrc;
                c.audio_ssrc = d.audio_ssrc;
            }
            s.push_back(vntp_session_create(&c));
        }
    }
    ~Sessions()
    {
        for (auto *x : s) vntp_session_destroy(x);
    }
    vntp_session_s *operator[](size_t i) const { return s[i]; }
};

struct Group {
    vntp_mcam_group *g;
    explicit Group(uint32_t slots = 0)
    {
        vntp_mcam_config_s c;
        vntp_mcam_config_default(&c);
        if (slots) c.frame_slots = slots;
        g = vntp_mcam_create(&c);
    }
    ~Group() { vntp_mcam_destroy(g); }
};

// Hands a frame to lane i's intake; capture given on the group's monotonic clock.
void push(vntp_mcam_group *g, int lane, int64_t mono_capture, uint8_t fill, uint32_t size = 64, bool key = false)
{
    vntp_session_s *s = g->lanes[lane]->session;
    vntp_session_fence(s);  // the callback is installed on the session's queue
    ASSERT_NE(s->frame_cb, nullptr);
    std::vector<uint8_t> d(size, fill);
    vntp_frame_s f{};
    f.kind = 0;
    f.pt = 96;
    f.data = d.data();
    f.size = size;
    f.capture_us = mono_capture - g->clock_base_us;  // no clock offset estimated: taken as is
    f.rtp_ts = uint32_t(mono_capture * 9 / 100);     // on the capture clock's time line
    f.keyframe = key ? 1 : 0;
    s->frame_cb(s->frame_cb_user, &f);
}

vntp_mcam_stats_s stats(vntp_mcam_group *g)
{
    vntp_mcam_stats_s st;
    EXPECT_EQ(vntp_mcam_get_stats_sized(g, &st, sizeof st), 0);
    return st;
}

std::string lastError() { return vntp_last_error_message() ? vntp_last_error_message() : ""; }

}  // namespace

TEST(VntpMcamGroup, ConfigurationDefaultsAndCreateSizes)
{
    // The defaults of the configuration table, field by field.
    const uint32_t expect[17] = {68,      200, 1000, 40000,  10,      4, 500000, 524288, 0,
                                 3000000, 0,   0,    200000, 1000000, 0, 0,      0};
    vntp_mcam_config_s c;
    vntp_mcam_config_default(&c);
    uint32_t words[17];
    memcpy(words, &c, sizeof words);
    for (int i = 0; i < 17; i++) EXPECT_EQ(words[i], expect[i]) << "offset " << i * 4;

    // Sized defaults: only min(len, 68) bytes, struct_size = len; below 4 nothing.
    uint8_t raw[80];
    memset(raw, 0xEE, sizeof raw);
    vntp_mcam_config_default_sized(reinterpret_cast<vntp_mcam_config_s *>(raw), 40);
    uint32_t w0, w1;
    memcpy(&w0, raw, 4);
    memcpy(&w1, raw + 36, 4);
    EXPECT_EQ(w0, 40u);
    EXPECT_EQ(w1, 3000000u);
    EXPECT_EQ(raw[40], 0xEE);
    memset(raw, 0xEE, sizeof raw);
    vntp_mcam_config_default_sized(reinterpret_cast<vntp_mcam_config_s *>(raw), 3);
    EXPECT_EQ(raw[0], 0xEE);

    // All zeros but struct_size: every default, the switches literally 0; 100 slots become 64.
    vntp_mcam_config_s z{};
    z.struct_size = 68;
    z.frame_slots = 100;
    vntp_mcam_group *g = vntp_mcam_create(&z);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cfg.present_min_ms, 200u);
    EXPECT_EQ(g->cfg.frame_slot_bytes, 524288u);
    EXPECT_EQ(g->cfg.bwa_interval_us, 1000000u);
    EXPECT_EQ(g->cfg.frame_slots, 64u);
    EXPECT_EQ(g->present_ms, 200);
    vntp_mcam_destroy(g);

    // A 40-byte record: its first 40 bytes, defaults after them (bwa_start_bps at 36 is the last).
    vntp_mcam_config_s c40;
    vntp_mcam_config_default(&c40);
    c40.struct_size = 40;
    c40.lock_tol_us = 12345;
    c40.bwa_start_bps = 777777;
    c40.bwa_lane_min_bps = 999;  // beyond the 40 bytes: not read
    g = vntp_mcam_create_sized(&c40, 40);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cfg.lock_tol_us, 12345u);
    EXPECT_EQ(g->cfg.bwa_start_bps, 777777u);
    EXPECT_EQ(g->cfg.bwa_lane_min_bps, 200000u);
    vntp_mcam_destroy(g);

    // Size disagreements and absent records.
    EXPECT_EQ(vntp_mcam_create_sized(&c40, 68), nullptr);
    EXPECT_EQ(vntp_last_error_status(), -1);
    EXPECT_EQ(lastError(), "vntp_mcam_create_sized: cfg_size=68 != cfg->struct_size=40");
    c40.struct_size = 3;
    EXPECT_EQ(vntp_mcam_create_sized(&c40, 3), nullptr);
    EXPECT_EQ(lastError(), "vntp_mcam_create_sized: cfg_size=3 太小");
    EXPECT_EQ(vntp_mcam_create_sized(nullptr, 5), nullptr);
    EXPECT_EQ(lastError(), "vntp_mcam_create_sized: cfg 为 NULL 但 cfg_size=5");
    c40.struct_size = 0;
    EXPECT_EQ(vntp_mcam_create(&c40), nullptr);
    EXPECT_EQ(lastError(), "vntp_mcam_create: cfg->struct_size=0 非法（0 或 < 4）");
    c40.struct_size = 200;  // a newer caller's larger record: capped at 68
    g = vntp_mcam_create(&c40);
    ASSERT_NE(g, nullptr);
    vntp_mcam_destroy(g);
    g = vntp_mcam_create(nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(vntp_mcam_count(g), 0);
    vntp_mcam_destroy(g);
    EXPECT_EQ(vntp_mcam_count(nullptr), 0);
    vntp_mcam_destroy(nullptr);
}

TEST(VntpMcamGroup, LaneAdmission)
{
    Sessions ss(17);
    Group gr;
    vntp_mcam_group *g = gr.g;
    EXPECT_EQ(vntp_mcam_add(nullptr, ss[0], "a"), -1);
    EXPECT_EQ(vntp_mcam_add(g, nullptr, "a"), -1);
    vntp_config_s sc;
    vntp_config_default(&sc);
    sc.role = 0;
    strcpy(sc.remote_ip, "127.0.0.1");
    sc.remote_port = 9;
    vntp_session_s *sender = vntp_session_create(&sc);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(vntp_mcam_add(g, sender, "tx"), -2);
    vntp_session_destroy(sender);

    for (int i = 0; i < 16; i++) {
        ASSERT_NE(ss[i], nullptr);
        EXPECT_EQ(vntp_mcam_add(g, ss[i], ("cam" + std::to_string(i)).c_str()), i);
    }
    EXPECT_EQ(vntp_mcam_add(g, ss[16], "cam16"), -3);
    EXPECT_EQ(vntp_mcam_count(g), 16);
    ASSERT_EQ(vntp_mcam_remove(g, 15), 0);
    EXPECT_EQ(vntp_mcam_add(g, ss[3], "again"), -1);  // the same session twice
    EXPECT_EQ(vntp_mcam_add(g, ss[16], "cam16"), 15);

    // Two sessions left at the configuration's default SSRCs: the second is refused.
    Sessions dflt(2, false);
    Group g2;
    EXPECT_EQ(vntp_mcam_add(g2.g, dflt[0], "x"), 0);
    EXPECT_EQ(vntp_mcam_add(g2.g, dflt[1], "y"), -1);
    EXPECT_EQ(vntp_mcam_count(g2.g), 1);
}

TEST(VntpMcamGroup, RemovalRenumbersAndSwitchesTheBase)
{
    Sessions ss(4);
    Group gr;
    vntp_mcam_group *g = gr.g;
    const char *keys[4] = {"a", "b", "c", "a-very-long-key-that-is-cut-at-31-characters"};
    for (int i = 0; i < 4; i++) ASSERT_EQ(vntp_mcam_add(g, ss[i], keys[i]), i);
    vntp_mcam_lane_info_s li{};
    li.struct_size = sizeof li;
    ASSERT_EQ(vntp_mcam_get_lane_info(g, 3, &li), 0);
    EXPECT_EQ(std::string(li.key), std::string(keys[3]).substr(0, 31));

    // Removing the base lane: the lane moving to position 0 is the base, one switch counted.
    EXPECT_EQ(vntp_mcam_remove(g, 4), -1);
    EXPECT_EQ(vntp_mcam_remove(nullptr, 0), -1);
    ASSERT_EQ(vntp_mcam_remove(g, 0), 0);
    EXPECT_EQ(vntp_mcam_count(g), 3);
    ASSERT_EQ(vntp_mcam_get_lane_info(g, 0, &li), 0);
    EXPECT_STREQ(li.key, "b");
    EXPECT_EQ(li.lane, 0);
    EXPECT_EQ(li.video_ssrc, 0x11110001u);
    EXPECT_EQ(li.audio_ssrc, 0x22220001u);
    uint16_t port = 0;
    vntp_session_local_port(ss[1], &port);
    EXPECT_EQ(li.local_port, port);
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.base_lane, 0);
    EXPECT_EQ(st.base_switches, 1u);

    // Removing a lane before the base keeps the same lane as base under its new index.
    g->base = 2;  // the lane keyed "a-very..."
    ASSERT_EQ(vntp_mcam_remove(g, 0), 0);
    EXPECT_EQ(g->base, 1);
    EXPECT_EQ(std::string(g->lanes[g->base]->key), std::string(keys[3]).substr(0, 31));
    EXPECT_EQ(stats(g).base_switches, 1u);
    ASSERT_EQ(vntp_mcam_remove(g, 1), 0);  // the base again
    ASSERT_EQ(vntp_mcam_remove(g, 0), 0);  // the last lane: base 0, no switch counted
    EXPECT_EQ(g->base, 0);
    EXPECT_EQ(stats(g).base_switches, 2u);
    EXPECT_EQ(vntp_mcam_count(g), 0);
}

// A camera removed and added again under its key starts from what its lane had settled to: not
// held for acoustic lock when it had been released, open at once, at its acoustic offset. A new
// key starts from nothing, and a kept state is used once.
TEST(VntpMcamGroup, LaneAddedAgainUnderItsKeyKeepsWhatItSettledTo)
{
    Sessions ss(3);
    Group gr;
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "0"), 0);
    ASSERT_EQ(vntp_mcam_add(g, ss[1], "1"), 1);
    // As the silence hold leaves a lane that never locked acoustically.
    g->lanes[1]->audio.released = 1;
    g->lanes[1]->audio.opened = 1;
    g->lanes[1]->audio.acou_off = 1234;
    ASSERT_EQ(vntp_mcam_remove(g, 1), 0);
    const struct {
        const char *key;
        vntp_session_s *session;
        int released, opened;
        int64_t acou_off;
    } cases[] = {
        {"2", ss[2], 0, 0, 0},
        {"1", ss[1], 1, 1, 1234},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(vntp_mcam_add(g, c.session, c.key), 1) << c.key;
        const vntp_mcam_alane_s &a = g->lanes[1]->audio;
        EXPECT_EQ(a.released, c.released) << c.key;
        EXPECT_EQ(a.opened, c.opened) << c.key;
        EXPECT_EQ(a.acou_off, c.acou_off) << c.key;
        // Out again without having settled: nothing is kept for the next one.
        g->lanes[1]->audio.released = 0;
        g->lanes[1]->audio.opened = 0;
        g->lanes[1]->audio.acou_off = 0;
        ASSERT_EQ(vntp_mcam_remove(g, 1), 0);
    }
    ASSERT_EQ(vntp_mcam_add(g, ss[1], "1"), 1);
    EXPECT_EQ(g->lanes[1]->audio.released, 0);
    EXPECT_EQ(g->lanes[1]->audio.opened, 0);
}

TEST(VntpMcamGroup, LaneInfoSizesAndStateNames)
{
    Sessions ss(1);
    Group gr;
    ASSERT_EQ(vntp_mcam_add(gr.g, ss[0], "k"), 0);
    uint8_t raw[64];
    memset(raw, 0xAB, sizeof raw);
    uint32_t size = 55;
    memcpy(raw, &size, 4);
    auto *li = reinterpret_cast<vntp_mcam_lane_info_s *>(raw);
    EXPECT_EQ(vntp_mcam_get_lane_info(gr.g, 0, li), -1);
    EXPECT_EQ(lastError(), "vntp_mcam_get_lane_info: struct_size=55 小于 1.0 尺寸 56");
    size = 64;
    memcpy(raw, &size, 4);
    ASSERT_EQ(vntp_mcam_get_lane_info(gr.g, 0, li), 0);
    for (int i = 56; i < 64; i++) EXPECT_EQ(raw[i], 0xAB) << i;  // 56 bytes written, no more
    EXPECT_EQ(raw[39], 0);
    EXPECT_EQ(raw[46], 0);
    EXPECT_EQ(raw[47], 0);
    EXPECT_EQ(vntp_mcam_get_lane_info(gr.g, 1, li), -1);
    EXPECT_EQ(lastError(), "vntp_mcam_get_lane_info: index=1 越界（共 1 路）");
    EXPECT_EQ(vntp_mcam_get_lane_info(nullptr, 0, li), -1);

    const char *names[] = {"JOINING", "LIVE", "LAGGING", "STALLED"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(vntp_mcam_state_name(i), names[i]);
    EXPECT_STREQ(vntp_mcam_state_name(4), "?");
    EXPECT_STREQ(vntp_mcam_state_name(-1), "?");
}

TEST(VntpMcamGroup, TuningSetters)
{
    Group gr;
    vntp_mcam_group *g = gr.g;
    EXPECT_EQ(vntp_mcam_set_deepen_max_ms(g, 29), -1);
    EXPECT_EQ(vntp_mcam_set_deepen_max_ms(g, 2001), -1);
    EXPECT_EQ(vntp_mcam_set_deepen_max_ms(g, 500), 0);
    EXPECT_EQ(g->deepen_soft_max, 24000);
    EXPECT_EQ(g->deepen_ceiling, 24000);  // raised to the soft maximum
    EXPECT_EQ(vntp_mcam_set_deepen_hard_max_ms(g, 100), 0);
    EXPECT_EQ(g->deepen_hard_max, 24000);  // never below the soft maximum
    EXPECT_EQ(vntp_mcam_set_deepen_hard_max_ms(g, 29), -1);
    EXPECT_EQ(vntp_mcam_set_deepen_hard_max_ms(g, 5001), -1);
    EXPECT_EQ(vntp_mcam_set_deepen_max_ms(g, 100), 0);
    EXPECT_EQ(vntp_mcam_set_deepen_hard_max_ms(g, 200), 0);
    EXPECT_EQ(g->deepen_hard_max, 9600);
    EXPECT_EQ(g->deepen_ceiling, 9600);  // lowered to the hard maximum

    EXPECT_EQ(vntp_mcam_set_align_hold(g, 1, 0), 0);
    EXPECT_EQ(g->hold_pulls, 1000);
    EXPECT_EQ(vntp_mcam_set_align_hold(g, 1, 900000), 0);
    EXPECT_EQ(g->hold_pulls, 60000);
    EXPECT_EQ(vntp_mcam_set_align_hold(g, 0, 2500), 0);
    EXPECT_EQ(g->align_hold, 0);
    EXPECT_EQ(g->hold_pulls, 250);

    EXPECT_EQ(vntp_mcam_set_nq_fall_slew(g, -5), 0);
    EXPECT_EQ(g->fall_slew, 0);
    EXPECT_EQ(vntp_mcam_set_base_absorb(g, 7), 0);
    EXPECT_EQ(g->base_absorb, 1);
    EXPECT_EQ(vntp_mcam_set_elastic_pull(g, 2), 0);
    EXPECT_EQ(g->elastic_pull, 1);
    EXPECT_EQ(vntp_mcam_set_picture_ring_depth(g, 1), -1);
    EXPECT_EQ(vntp_mcam_set_picture_ring_depth(g, 33), -1);
    EXPECT_EQ(vntp_mcam_set_picture_ring_depth(g, 2), 0);
    EXPECT_EQ(vntp_mcam_set_mixer(nullptr, nullptr), -1);
    EXPECT_EQ(lastError(), "vntp_mcam_set_mixer: g 为 NULL");
    for (auto r : {vntp_mcam_set_base_absorb(nullptr, 1), vntp_mcam_set_deepen_max_ms(nullptr, 100),
                   vntp_mcam_set_align_hold(nullptr, 1, 0), vntp_mcam_set_nq_fall_slew(nullptr, 1),
                   vntp_mcam_set_elastic_pull(nullptr, 1), vntp_mcam_set_picture_ring_depth(nullptr, 6)})
        EXPECT_EQ(r, -1);
}

TEST(VntpMcamGroup, BeatTimeRules)
{
    Group gr;
    vntp_mcam_group *g = gr.g;
    vntp_mcam_beat_s b;
    int64_t now = vntp_clock_now_us();
    EXPECT_EQ(vntp_mcam_recv_beat(g, now - 30000001, &b), -1);
    EXPECT_EQ(vntp_mcam_recv_beat(g, vntp_clock_now_us() + 30000100, &b), -1);
    now = vntp_clock_now_us();
    ASSERT_EQ(vntp_mcam_recv_beat(g, now + 30000000, &b), 0);  // the edge is inside
    EXPECT_EQ(b.t_us, now + 30000000);
    ASSERT_EQ(vntp_mcam_recv_beat(g, now + 29000000, &b), 0);  // backwards: the previous time
    EXPECT_EQ(b.t_us, now + 30000000);
    EXPECT_EQ(b.beat, 2);
    EXPECT_EQ(b.lanes, 0);
    EXPECT_EQ(b.items, g->beat_items);
    EXPECT_EQ(vntp_mcam_recv_beat_sized(g, now, &b, 39), -1);
    EXPECT_EQ(lastError(), "vntp_mcam_recv_beat_sized: out_size=39 小于 1.0 尺寸 40");
    EXPECT_EQ(vntp_mcam_recv_beat(g, now, nullptr), -1);

    Group g2;
    now = vntp_clock_now_us();
    ASSERT_EQ(vntp_mcam_recv_beat(g2.g, now, &b), 0);
    ASSERT_EQ(vntp_mcam_recv_beat(g2.g, now + 2000000, &b), 0);  // 2 s: no gap
    ASSERT_EQ(vntp_mcam_recv_beat(g2.g, now + 4000001, &b), 0);  // 2 000 001 µs: a gap
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.beat_time_refused, 2u);
    EXPECT_EQ(st.beat_time_backwards, 1u);
    EXPECT_EQ(st.beats, 2u);
    vntp_mcam_stats_s st2 = stats(g2.g);
    EXPECT_EQ(st2.beat_time_gaps, 1u);
    EXPECT_EQ(st2.beat_time_backwards, 0u);
}

// Closest frame to the target; repeats of the pinned frame; passed-over frames listed in capture
// order, or counted as dropped when there are more than four.
TEST(VntpMcamGroup, BeatPicksClosestFramesAndListsPassedOver)
{
    Sessions ss(1);
    Group gr(16);
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    vntp_mcam_beat_s b;
    const int64_t t0 = vntp_clock_now_us();
    const int64_t target = t0 - 200000;  // present delay 200 ms, no deepen

    // Only frames newer than the target: the oldest of them.
    push(g, 0, target + 200000, 0xA2);
    push(g, 0, target + 50000, 0xA1);
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0, &b), 0);
    const vntp_mcam_beat_lane_s &it = b.items[0];
    ASSERT_NE(it.frame, nullptr);
    EXPECT_EQ(it.frame->data[0], 0xA1);
    EXPECT_EQ(it.offset_us, 50000);
    EXPECT_EQ(it.repeat, 0);
    EXPECT_EQ(it.skipped_count, 0);
    EXPECT_EQ(it.state, VNTP_MCAM_JOINING);  // no clock offset established
    EXPECT_EQ(it.decodable, 1);

    // Nothing closer arrives: the pinned frame again, repeat growing.
    for (int r = 1; r <= 2; r++) {
        ASSERT_EQ(vntp_mcam_recv_beat(g, t0, &b), 0);
        EXPECT_EQ(b.items[0].frame->data[0], 0xA1);
        EXPECT_EQ(b.items[0].repeat, r);
    }

    // Three frames between the last one handed out and the new pick: listed by capture time.
    const int64_t last = target + 50000;
    push(g, 0, last + 30000, 0xB3);
    push(g, 0, last + 10000, 0xB1);
    push(g, 0, last + 20000, 0xB2);
    push(g, 0, last + 35000, 0xC0);
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0 + 85000, &b), 0);  // target last + 35000
    EXPECT_EQ(b.items[0].frame->data[0], 0xC0);
    EXPECT_EQ(b.items[0].offset_us, 0);
    ASSERT_EQ(b.items[0].skipped_count, 3);
    EXPECT_EQ(b.items[0].skipped[0]->data[0], 0xB1);
    EXPECT_EQ(b.items[0].skipped[1]->data[0], 0xB2);
    EXPECT_EQ(b.items[0].skipped[2]->data[0], 0xB3);
    EXPECT_EQ(b.items[0].dropped, 0);
    // The frame at +200000 (0xA2) lies beyond the pick: neither passed over nor handed out yet.

    // Six passed over: none listed, all six counted as dropped.
    const int64_t c0 = last + 35000;
    for (int k = 1; k <= 6; k++) push(g, 0, c0 + k * 1000, uint8_t(0xD0 + k));
    push(g, 0, c0 + 8000, 0xE0);
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0 + 85000 + 8000, &b), 0);
    EXPECT_EQ(b.items[0].frame->data[0], 0xE0);
    EXPECT_EQ(b.items[0].skipped_count, 0);
    EXPECT_EQ(b.items[0].dropped, 6);

    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.lane[0].frames_received, 13u);
    EXPECT_EQ(st.lane[0].frames_new, 3u);
    EXPECT_EQ(st.lane[0].frames_repeated, 2u);
    EXPECT_EQ(st.lane[0].frames_overwritten, 0u);
}

// Capture times move onto the group clock with the lane's estimated clock offset; with the
// offset established, a lane on time turns LIVE on its 30th beat.
TEST(VntpMcamGroup, ClockOffsetMapsCaptureTimesAndLanesGoLive)
{
    Sessions ss(1);
    Group gr(8);
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    vntp_session_s *s = ss[0];
    const int64_t cam_ahead = 250000;  // the camera's clock runs 250 ms ahead of ours
    vntp_mutex_lock(s->snap_lock);
    s->snap.cs_offset_us = cam_ahead;
    s->snap.cs_ready = 1;
    vntp_mutex_unlock(s->snap_lock);

    vntp_mcam_beat_s b;
    const int64_t t0 = vntp_clock_now_us();
    for (int k = 1; k <= 30; k++) {
        const int64_t t = t0 + k * 16000;
        // Captured 200 ms before the beat, stamped on the camera's clock.
        push(g, 0, t - 200000 + cam_ahead + 3000, uint8_t(k));
        ASSERT_EQ(vntp_mcam_recv_beat(g, t, &b), 0);
        EXPECT_EQ(b.items[0].offset_us, 3000) << k;
        EXPECT_EQ(b.items[0].clock_offset_us, cam_ahead);
        EXPECT_EQ(b.items[0].clock_ready, 1);
        EXPECT_EQ(b.items[0].state, k < 30 ? VNTP_MCAM_JOINING : VNTP_MCAM_LIVE) << k;
    }
    EXPECT_EQ(b.live, 1);
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.live_lanes, 1);
    EXPECT_EQ(st.lane[0].transitions, 1);
    EXPECT_EQ(st.lane[0].clock_offset_us, cam_ahead);
    EXPECT_EQ(st.loss_permille[0], s->snap.rx_ratio_permille);
}

// A full ring overwrites its oldest slot, but a frame the current beat handed out stays intact
// (record and bytes) until the next beat, even when intake wraps over it.
TEST(VntpMcamGroup, HandedOutFrameSurvivesIntakeUntilTheNextBeat)
{
    Sessions ss(1);
    Group gr(4);
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    const int64_t t0 = vntp_clock_now_us();
    const int64_t target = t0 - 200000;
    push(g, 0, target, 0x10, 3000);
    vntp_mcam_beat_s b;
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0, &b), 0);
    const vntp_frame_s *held = b.items[0].frame;
    ASSERT_NE(held, nullptr);
    const vntp_frame_s copy = *held;

    // Five newer frames into four slots: the held slot is overwritten, then one unseen frame.
    for (int k = 1; k <= 5; k++) push(g, 0, target + k * 33000, uint8_t(0x20 + k), 5000);
    EXPECT_EQ(held->size, 3000u);
    EXPECT_EQ(held->capture_us, copy.capture_us);
    EXPECT_EQ(held->data, copy.data);
    std::vector<uint8_t> want(3000, 0x10);
    EXPECT_EQ(memcmp(held->data, want.data(), want.size()), 0);

    ASSERT_EQ(vntp_mcam_recv_beat(g, t0 + 5 * 33000, &b), 0);
    ASSERT_NE(b.items[0].frame, nullptr);
    EXPECT_EQ(b.items[0].frame->data[0], 0x25);
    EXPECT_EQ(b.items[0].frame->data[4999], 0x25);
    EXPECT_EQ(b.items[0].dropped, 1);  // frame 0x21 overwritten before any beat saw it
    EXPECT_EQ(b.items[0].skipped_count, 3);
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.lane[0].frames_overwritten, 2u);

    // A frame larger than a slot is counted and dropped.
    Sessions s2(1);
    vntp_mcam_config_s c;
    vntp_mcam_config_default(&c);
    c.frame_slot_bytes = 1000;
    vntp_mcam_group *small = vntp_mcam_create(&c);
    ASSERT_EQ(vntp_mcam_add(small, s2[0], "s"), 0);
    push(small, 0, target, 0x01, 1001);
    push(small, 0, target, 0x02, 1000);
    st = stats(small);
    EXPECT_EQ(st.lane[0].frames_received, 2u);
    EXPECT_EQ(st.lane[0].frames_too_large, 1u);
    ASSERT_EQ(vntp_mcam_recv_beat(small, t0, &b), 0);
    EXPECT_EQ(b.items[0].frame->data[0], 0x02);
    vntp_mcam_destroy(small);
}

// The application's 16 lanes of 48 slots of 4 MiB would be 3 GiB up front: slot buffers come with
// the frames instead, as large as the frames they held (never beyond the slot size).
TEST(VntpMcamGroup, SlotBuffersGrowWithTheFrames)
{
    Sessions ss(16);
    vntp_mcam_config_s c;
    vntp_mcam_config_default(&c);
    c.frame_slots = 48;
    c.frame_slot_bytes = 4194304;
    vntp_mcam_group *g = vntp_mcam_create(&c);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 16; i++) ASSERT_EQ(vntp_mcam_add(g, ss[i], "k"), i);
    auto allocated = [&] {
        uint64_t sum = 0;
        for (int i = 0; i < g->count; i++)
            for (uint32_t k = 0; k < g->lanes[i]->nslots; k++) sum += g->lanes[i]->slots[k]->cap;
        return sum;
    };
    EXPECT_EQ(allocated(), 0u);
    const int64_t t = vntp_clock_now_us();
    push(g, 3, t, 0x01, 30000);
    push(g, 3, t, 0x02, 4194304);
    push(g, 3, t, 0x03, 4194305);  // too large: dropped
    EXPECT_EQ(allocated(), 32768u + 4194304u);
    EXPECT_EQ(stats(g).lane[3].frames_too_large, 1u);
    vntp_mcam_destroy(g);
}

// The audio deepen moves the video target back, at most by what four slots hold at 60 fps.
TEST(VntpMcamGroup, DeepenMovesTheTargetAtMostWhatTheRingHolds)
{
    Sessions ss(1);
    Group gr(4);
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    g->deepen = 14400;  // 300 ms
    const int64_t t0 = vntp_clock_now_us();
    push(g, 0, t0 - 200000 - 66666, 0x01);
    vntp_mcam_beat_s b;
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0, &b), 0);
    EXPECT_EQ(b.items[0].offset_us, 0);
    EXPECT_EQ(stats(g).beats_deepen_capped, 1u);
    vntp_mcam_set_independent(g, 1);  // the deepen no longer counts (and is cleared)
    EXPECT_EQ(g->deepen, 0);
    ASSERT_EQ(vntp_mcam_recv_beat(g, t0, &b), 0);
    EXPECT_EQ(b.items[0].offset_us, -66666);
}

// Audio 100 ms behind the picture with a 40 ms tolerance: the present delay rises by the larger
// of the slew step and 50 ms per 500 ms, never by the whole lateness at once.
TEST(VntpMcamGroup, LateAudioRaisesThePresentDelay)
{
    Sessions ss(1);
    Group gr;
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    vntp_mcam_beat_s b;
    const int64_t t0 = vntp_clock_now_us();
    int expect_present = 200;
    for (int k = 0; k < 3; k++) {
        const int64_t t = t0 + k * 500000;
        g->audio_items[0].tag_us = t - int64_t(g->present_ms) * 1000 - 100000;  // lipsync +100 ms
        ASSERT_EQ(vntp_mcam_recv_beat(g, t, &b), 0);
        if (k > 0) expect_present += 50;
        EXPECT_EQ(g->present_ms, expect_present) << k;
    }
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.present_ms, 300);
    EXPECT_EQ(st.audio_late_events, 2u);
    EXPECT_EQ(st.lipsync_ms, 100);

    // In time again: no lateness, the delay comes down after four low periods (1 ms per period
    // while within 151 ms of the floor).
    g->audio_items[0].tag_us = 0;
    int64_t t = t0 + 1000000;
    for (int k = 1; k <= 4; k++) {
        push(g, 0, t + k * 500000 - int64_t(g->present_ms) * 1000, uint8_t(k));
        ASSERT_EQ(vntp_mcam_recv_beat(g, t + k * 500000, &b), 0);
        EXPECT_EQ(g->present_ms, k < 4 ? 300 : 295) << k;  // step = 500 ms × 10 ms/s = 5 ms
    }
}

// A base lane's fill block carries the group's clock, not its sound's time: 100 ms of apparent
// lipsync from it raises nothing, from its own sound it does.
TEST(VntpMcamGroup, TheBasesFillDoesNotRaiseThePresentDelay)
{
    const struct {
        uint32_t concealed;
        int present;
    } cases[] = {{480, 200}, {0, 300}};
    for (const auto &c : cases) {
        Sessions ss(1);
        Group gr;
        vntp_mcam_group *g = gr.g;
        ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
        vntp_mcam_beat_s b;
        const int64_t t0 = vntp_clock_now_us();
        for (int k = 0; k < 3; k++) {
            const int64_t t = t0 + k * 500000;
            g->audio_items[0].samples = 480;
            g->audio_items[0].concealed = c.concealed;
            g->audio_items[0].tag_us = t - int64_t(g->present_ms) * 1000 - 100000;
            ASSERT_EQ(vntp_mcam_recv_beat(g, t, &b), 0);
        }
        EXPECT_EQ(g->present_ms, c.present) << c.concealed;
    }
}

TEST(VntpMcamGroup, FramesPullHandsSkippedThenPicked)
{
    Sessions ss(1);
    Group gr(16);
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_add(g, ss[0], "k"), 0);
    struct Seen {
        std::vector<std::pair<int, int>> v;  // (first byte, skipped)
        int64_t beat = 0;
        int key = -1;
    } seen;
    auto cb = [](void *u, const vntp_mcam_frame_s *f) {
        auto *s = static_cast<Seen *>(u);
        s->v.push_back({f->frame->data[0], f->skipped});
        s->beat = f->beat;
        if (!f->skipped) s->key = f->key;
    };
    vntp_mcam_frames_info_s info{};
    info.struct_size = 39;
    EXPECT_EQ(vntp_mcam_recv_frames(g, cb, &seen, &info), -1);
    EXPECT_EQ(stats(g).beats, 0u);  // refused before any beat
    EXPECT_EQ(vntp_mcam_recv_frames(g, nullptr, &seen, nullptr), -1);

    const int64_t now = vntp_clock_now_us();
    push(g, 0, now - 400000, 0x01, 64, true);
    info.struct_size = sizeof info;
    ASSERT_EQ(vntp_mcam_recv_frames(g, cb, &seen, &info), 0);
    EXPECT_EQ(seen.v, (std::vector<std::pair<int, int>>{{0x01, 0}}));
    EXPECT_EQ(seen.key, 1);
    EXPECT_EQ(info.beat, 1);
    EXPECT_EQ(info.lanes, 1);
    EXPECT_EQ(info.undecodable_mask, 0u);

    // A repeat is not delivered again.
    seen.v.clear();
    ASSERT_EQ(vntp_mcam_recv_frames(g, cb, &seen, nullptr), 0);
    EXPECT_TRUE(seen.v.empty());

    push(g, 0, now - 300000, 0x03);
    push(g, 0, now - 350000, 0x02);
    push(g, 0, now - 190000, 0x04);
    ASSERT_EQ(vntp_mcam_recv_frames(g, cb, &seen, &info), 0);
    EXPECT_EQ(seen.v, (std::vector<std::pair<int, int>>{{0x02, 1}, {0x03, 1}, {0x04, 0}}));
    EXPECT_EQ(seen.beat, 3);
    EXPECT_EQ(seen.key, 0);
    EXPECT_EQ(info.dropped_mask, 0u);
}

TEST(VntpMcamGroup, SecondPullerIsBusy)
{
    Group gr;
    vntp_mcam_group *g = gr.g;
    ASSERT_EQ(vntp_mcam_test_lock(g), 0);
    int32_t r[3] = {0, 0, 0};
    std::string msg;
    std::thread other([&] {
        vntp_mcam_beat_s b;
        r[0] = vntp_mcam_recv_beat_now(g, &b);
        msg = lastError();
        r[1] = vntp_mcam_recv_frames(
            g, [](void *, const vntp_mcam_frame_s *) {}, nullptr, nullptr);
        r[2] = vntp_mcam_recv_pictures(
            g, [](void *, const vntp_picture_s *, int32_t, const vntp_pictures_info_s *) {}, nullptr);
    });
    other.join();
    EXPECT_EQ(r[0], -7);
    EXPECT_EQ(r[1], -7);
    EXPECT_EQ(r[2], -7);
    EXPECT_NE(msg.find("BUSY"), std::string::npos);
    ASSERT_EQ(vntp_mcam_test_unlock(g), 0);
    vntp_mcam_beat_s b;
    EXPECT_EQ(vntp_mcam_recv_beat_now(g, &b), 0);
    EXPECT_EQ(vntp_mcam_test_lock(nullptr), -1);
    EXPECT_EQ(vntp_mcam_recv_pictures(nullptr, nullptr, nullptr), -1);
}

// The bandwidth share runs from audio pulls as from beats, once per interval between them, and
// not at all for an independent group.
TEST(VntpMcamGroup, AudioPullsRunTheBandwidthShare)
{
    for (int independent = 0; independent < 2; independent++) {
        Sessions ss(2);
        vntp_mcam_config_s c;
        vntp_mcam_config_default(&c);
        c.bwa_enable = 1;
        c.bwa_interval_us = 60000000;
        c.independent = uint32_t(independent);
        vntp_mcam_group *g = vntp_mcam_create(&c);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(vntp_mcam_add(g, ss[0], "a"), 0);
        ASSERT_EQ(vntp_mcam_add(g, ss[1], "b"), 1);
        vntp_pcm_info_s info;
        ASSERT_EQ(vntp_mcam_recv_pcm(g, 480, &info), 0);
        EXPECT_EQ(stats(g).bwa_ticks, independent ? 0u : 1u);
        EXPECT_EQ(g->bwa_last_us != 0, !independent);
        // Within the interval neither a second pull nor a beat runs it again.
        ASSERT_EQ(vntp_mcam_recv_pcm(g, 480, &info), 0);
        vntp_mcam_beat_s b;
        ASSERT_EQ(vntp_mcam_recv_beat_now(g, &b), 0);
        EXPECT_EQ(stats(g).bwa_ticks, independent ? 0u : 1u);
        vntp_mcam_destroy(g);
    }
}

// Read at the record's byte offsets, not through the structure.
template <typename T> T at(const std::vector<uint8_t> &raw, size_t off)
{
    T v;
    memcpy(&v, raw.data() + off, sizeof v);
    return v;
}

TEST(VntpMcamGroup, StatisticsCopySizesAndEmptyGroup)
{
    Group gr;
    vntp_mcam_group *g = gr.g;
    std::vector<uint8_t> full(4608);
    ASSERT_EQ(vntp_mcam_get_stats_sized(g, reinterpret_cast<vntp_mcam_stats_s *>(full.data()), 4608), 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(at<int32_t>(full, 2184 + 4 * i), -1) << i;
    EXPECT_EQ(at<int32_t>(full, 4192), 0);    // base lane
    EXPECT_EQ(at<int32_t>(full, 56), 200);    // present delay
    EXPECT_EQ(at<int32_t>(full, 4416), 300);  // deepen ceiling 14400 samples
    for (size_t i = 120; i < 2168; i++) ASSERT_EQ(full[i], 0) << i;

    std::vector<uint8_t> small(200, 0xAB);
    ASSERT_EQ(vntp_mcam_get_stats_sized(g, reinterpret_cast<vntp_mcam_stats_s *>(small.data()), 100), 0);
    EXPECT_EQ(memcmp(small.data(), full.data(), 100), 0);
    for (size_t i = 100; i < 200; i++) ASSERT_EQ(small[i], 0xAB) << i;

    std::vector<uint8_t> big(5000, 0xAB);
    ASSERT_EQ(vntp_mcam_get_stats_sized(g, reinterpret_cast<vntp_mcam_stats_s *>(big.data()), 5000), 0);
    EXPECT_EQ(memcmp(big.data(), full.data(), 4608), 0);
    for (size_t i = 4608; i < 5000; i++) ASSERT_EQ(big[i], 0) << i;
    EXPECT_EQ(vntp_mcam_get_stats_sized(g, reinterpret_cast<vntp_mcam_stats_s *>(big.data()), 0), -1);
    EXPECT_EQ(vntp_mcam_get_stats_sized(nullptr, reinterpret_cast<vntp_mcam_stats_s *>(big.data()), 10), -1);

    // Spread figures: one entry gives it as max and p95; then the 95th of 1..100 shuffled.
    vntp_mcam_hist_push(g->beat_spread_hist, &g->beat_spread_w, &g->beat_spread_n, 7000);
    vntp_mcam_stats_s st = stats(g);
    EXPECT_EQ(st.beat_spread_max_us, 7000);
    EXPECT_EQ(st.beat_spread_p95_us, 7000);
    EXPECT_EQ(st.beat_spread_entries, 1);
    std::vector<int32_t> vals(200);
    std::iota(vals.begin(), vals.end(), 1);
    std::shuffle(vals.begin(), vals.end(), std::mt19937(5));
    for (int32_t v : vals) vntp_mcam_hist_push(g->audio_spread_hist, &g->audio_spread_w, &g->audio_spread_n, v);
    std::vector<int32_t> kept(vals.end() - 128, vals.end());  // the newest 128
    std::sort(kept.begin(), kept.end());
    st = stats(g);
    EXPECT_EQ(st.audio_spread_entries, 128);
    EXPECT_EQ(st.audio_spread_max_us, kept.back());
    EXPECT_EQ(st.audio_spread_p95_us, kept[128 * 95 / 100]);
}
