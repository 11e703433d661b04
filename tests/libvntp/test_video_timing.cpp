// Frame buffer, delay variation, jitter estimator, timing and the timestamp
// extrapolator, fed frame timelines with explicit times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "recv/vntp_frame_buffer.h"
#include "recv/vntp_jitter.h"
#include "recv/vntp_timing.h"
#include "recv/vntp_tsx.h"
}

namespace {

vntp_fb_frame_s *frame(int64_t id, uint32_t ts, std::vector<int64_t> refs)
{
    auto *f = static_cast<vntp_fb_frame_s *>(calloc(1, sizeof(vntp_fb_frame_s)));
    f->id = id;
    f->ts = ts;
    f->num_refs = int32_t(refs.size());
    for (size_t i = 0; i < refs.size(); i++) f->refs[i] = refs[i];
    f->last_in_unit = 1;
    f->size = 4;
    f->data = static_cast<uint8_t *>(malloc(4));
    return f;
}

struct Fb {
    vntp_fb_s *fb;
    explicit Fb(uint32_t cap = 800) : fb(vntp_fb_create(cap, 8192)) {}
    ~Fb() { vntp_fb_destroy(fb); }
    int insert(int64_t id, uint32_t ts, std::vector<int64_t> refs) { return vntp_fb_insert(fb, frame(id, ts, refs)); }
    // ids of the next unit, extracted; empty when none
    std::vector<int64_t> extract()
    {
        vntp_fb_frame_s *out[8];
        int32_t n = 0;
        std::vector<int64_t> ids;
        if (!vntp_fb_extract_next(fb, out, 8, &n)) return ids;
        for (int32_t i = 0; i < n; i++) {
            ids.push_back(out[i]->id);
            vntp_fb_frame_free(out[i]);
        }
        return ids;
    }
};

using Ids = std::vector<int64_t>;

TEST(FrameBuffer, ChainInOrderAndOutOfOrder)
{
    Fb b;
    int has = 1;
    EXPECT_EQ(vntp_fb_last_continuous_frame_id(b.fb, &has), -1);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(b.insert(30, 3000, {20}), 1);  // before its reference
    EXPECT_EQ(vntp_fb_last_continuous_frame_id(b.fb, &has), -1);
    EXPECT_EQ(b.insert(10, 1000, {}), 1);
    EXPECT_EQ(vntp_fb_last_continuous_frame_id(b.fb, &has), 10);
    EXPECT_EQ(b.insert(20, 2000, {10}), 1);  // makes 30 continuous too
    EXPECT_EQ(vntp_fb_last_continuous_frame_id(b.fb, &has), 30);
    EXPECT_EQ(vntp_fb_num_continuous_tu(b.fb), 3u);
    uint32_t ts = 0;
    ASSERT_TRUE(vntp_fb_peek_next_ts(b.fb, &ts));
    EXPECT_EQ(ts, 1000u);
    EXPECT_EQ(b.extract(), Ids{10});
    EXPECT_EQ(b.extract(), Ids{20});
    EXPECT_EQ(b.extract(), Ids{30});
    EXPECT_EQ(b.extract(), Ids{});
    EXPECT_EQ(vntp_fb_dropped(b.fb), 0u);
}

TEST(FrameBuffer, RefusalRules)
{
    Fb b;
    EXPECT_EQ(b.insert(10, 1000, {}), 1);
    EXPECT_EQ(b.insert(12, 1200, {12}), 0);      // itself
    EXPECT_EQ(b.insert(12, 1200, {13}), 0);      // larger id
    EXPECT_EQ(b.insert(12, 1200, {10, 10}), 0);  // twice
    EXPECT_EQ(b.insert(10, 1000, {}), 0);        // same id
    EXPECT_EQ(b.insert(20, 2000, {10}), 1);
    EXPECT_EQ(b.extract(), Ids{10});
    EXPECT_EQ(b.extract(), Ids{20});
    EXPECT_EQ(b.insert(15, 1500, {10}), 0);  // older than the last decoded
    EXPECT_EQ(b.insert(15, 1500, {}), 0);    // key frame, but not a newer timestamp
    EXPECT_EQ(b.insert(15, 2500, {}), 1);    // key frame with a newer timestamp: cleared and taken
    EXPECT_EQ(b.extract(), Ids{15});
}

TEST(FrameBuffer, FullBufferAndDroppedMissingReference)
{
    Fb b(3);
    EXPECT_EQ(b.insert(1, 100, {}), 1);
    EXPECT_EQ(b.insert(2, 200, {1}), 1);
    EXPECT_EQ(b.insert(3, 300, {2}), 1);
    EXPECT_EQ(b.insert(4, 400, {3}), 0);  // full: delta refused
    EXPECT_EQ(b.insert(5, 500, {}), 1);   // key frame clears
    EXPECT_EQ(vntp_fb_size(b.fb), 1);

    Fb c;
    EXPECT_EQ(c.insert(40, 4000, {35}), 1);  // reference never arrives
    EXPECT_EQ(c.insert(50, 5000, {}), 1);
    EXPECT_EQ(c.extract(), Ids{50});
    EXPECT_EQ(vntp_fb_dropped(c.fb), 1u);
    EXPECT_EQ(vntp_fb_size(c.fb), 0);
}

// The newest continuous key frame behind the next unit: what can let a waiting unit go.
TEST(FrameBuffer, NewerContinuousKeyFrameBehindTheNextUnit)
{
    Fb b;
    uint32_t ts = 0;
    EXPECT_EQ(vntp_fb_newer_continuous_key_ts(b.fb, &ts), 0);  // empty
    EXPECT_EQ(b.insert(10, 1000, {}), 1);
    EXPECT_EQ(vntp_fb_newer_continuous_key_ts(b.fb, &ts), 0);  // the key frame is the next unit itself
    EXPECT_EQ(b.insert(20, 2000, {10}), 1);
    EXPECT_EQ(b.insert(40, 4000, {30}), 1);                    // waits for 30
    EXPECT_EQ(vntp_fb_newer_continuous_key_ts(b.fb, &ts), 0);  // behind: a delta frame only
    EXPECT_EQ(b.insert(50, 5000, {}), 1);
    EXPECT_EQ(b.insert(60, 6000, {}), 1);
    ASSERT_EQ(vntp_fb_newer_continuous_key_ts(b.fb, &ts), 1);
    EXPECT_EQ(ts, 6000u);  // the newest of the two
    EXPECT_EQ(b.extract(), Ids{10});
    EXPECT_EQ(b.extract(), Ids{20});
    EXPECT_EQ(b.extract(), Ids{50});                           // 40 dropped: its reference never came
    EXPECT_EQ(vntp_fb_newer_continuous_key_ts(b.fb, &ts), 0);  // 60 is the next unit now
}

TEST(FrameBuffer, HistoryWindow)
{
    Fb b;
    EXPECT_EQ(b.insert(100, 1000, {}), 1);
    EXPECT_EQ(b.extract(), Ids{100});
    EXPECT_EQ(b.insert(101, 1100, {100}), 1);  // decoded reference
    EXPECT_EQ(b.extract(), Ids{101});
    EXPECT_EQ(b.insert(9000, 9000, {}), 1);
    EXPECT_EQ(b.extract(), Ids{9000});
    // 101 is more than 8191 ids older than the newest decoded id: not decoded any more
    EXPECT_EQ(b.insert(9001, 9100, {101}), 1);
    EXPECT_EQ(b.extract(), Ids{});
    EXPECT_EQ(b.insert(9002, 9200, {9000}), 1);
    EXPECT_EQ(b.extract(), Ids{9002});  // 9001 is passed over and dropped
    EXPECT_EQ(vntp_fb_dropped(b.fb), 1u);
}

// The decoded window at and beside its edge (history of 4: the last id and the three
// before it), a frame id equal to the last handed out, five references (the most a frame
// carries) and an extraction with less room than the unit has frames.
TEST(FrameBuffer, BoundsOfTheHistoryReferencesAndExtraction)
{
    struct Row {
        int64_t ref;
        bool decoded;
    };
    for (const Row &r : {Row{13, true}, Row{10, true}, Row{9, false}, Row{8, false}}) {
        vntp_fb_s *fb = vntp_fb_create(16, 4);
        vntp_fb_frame_s *out[1];
        int32_t n = 0;
        for (int64_t id = 8; id <= 13; id++) {
            ASSERT_EQ(vntp_fb_insert(fb, frame(id, uint32_t(id * 100),
                                               id == 8 ? std::vector<int64_t>{} : std::vector<int64_t>{id - 1})),
                      1);
            ASSERT_TRUE(vntp_fb_extract_next(fb, out, 1, &n));
            vntp_fb_frame_free(out[0]);
        }
        ASSERT_EQ(vntp_fb_insert(fb, frame(14, 1400, {r.ref})), 1);
        EXPECT_EQ(bool(vntp_fb_extract_next(fb, out, 1, &n)), r.decoded) << r.ref;
        if (r.decoded) vntp_fb_frame_free(out[0]);
        vntp_fb_destroy(fb);
    }

    Fb b;
    EXPECT_EQ(b.insert(10, 1000, {}), 1);
    EXPECT_EQ(b.extract(), Ids{10});
    EXPECT_EQ(b.insert(10, 1000, {}), 0);  // the last handed out, same timestamp
    EXPECT_EQ(b.insert(11, 1100, {10}), 1);
    EXPECT_EQ(b.insert(12, 1200, {11, 10}), 1);
    EXPECT_EQ(b.insert(13, 1300, {12, 11, 10}), 1);
    EXPECT_EQ(b.insert(14, 1400, {13, 12, 11, 10}), 1);
    vntp_fb_frame_s *six = frame(16, 1600, {15, 14, 13, 12, 11});
    six->num_refs = VNTP_FB_MAX_REFS + 1;
    EXPECT_EQ(vntp_fb_insert(b.fb, six), 0);
    EXPECT_EQ(b.insert(15, 1500, {14, 13, 12, 11, 10}), 1);  // five: taken
    for (int64_t id = 11; id <= 15; id++) EXPECT_EQ(b.extract(), Ids{id});

    // A unit of three frames (one timestamp) into room for two: the third is freed.
    Fb u;
    for (int64_t id = 1; id <= 3; id++) {
        vntp_fb_frame_s *f = frame(id, 500, id == 1 ? std::vector<int64_t>{} : std::vector<int64_t>{id - 1});
        f->last_in_unit = id == 3;
        ASSERT_EQ(vntp_fb_insert(u.fb, f), 1);
    }
    vntp_fb_frame_s *room[3] = {nullptr, nullptr, nullptr};
    int32_t n = -1;
    ASSERT_TRUE(vntp_fb_extract_next(u.fb, room, 2, &n));
    EXPECT_EQ(n, 2);
    ASSERT_NE(room[0], nullptr);
    ASSERT_NE(room[1], nullptr);
    EXPECT_EQ(room[0]->id, 1);
    EXPECT_EQ(room[1]->id, 2);
    EXPECT_EQ(room[2], nullptr);
    vntp_fb_frame_free(room[0]);
    vntp_fb_frame_free(room[1]);
    EXPECT_EQ(vntp_fb_size(u.fb), 0);
    EXPECT_EQ(vntp_fb_dropped(u.fb), 0u);
}

TEST(DelayVariation, Cases)
{
    vntp_ifdv_s d;
    vntp_ifdv_init(&d);
    int64_t v = -1;
    EXPECT_EQ(vntp_ifdv_calc(&d, 0, 0, &v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(vntp_ifdv_calc(&d, 3000, 40000, &v), 1);
    EXPECT_EQ(v, 6667);
    EXPECT_EQ(vntp_ifdv_calc(&d, 1500, 50000, &v), 0);
    EXPECT_EQ(vntp_ifdv_calc(&d, 6000, 73333, &v), 1);  // still against 3000
    EXPECT_EQ(v, 0);
}

TEST(JitterEstimator, FrameRateScaling)
{
    vntp_jitter_s j;
    vntp_jitter_init(&j);
    const int64_t unscaled = vntp_jitter_get_estimate(&j, 0);
    EXPECT_EQ(unscaled, 1000 + 10000);  // floor 1 ms plus the 10 ms allowance
    vntp_jitter_note_frame(&j, 0);
    vntp_jitter_note_frame(&j, 250000);  // 4 fps
    EXPECT_EQ(vntp_jitter_get_estimate(&j, 250000), 0);
    vntp_jitter_init(&j);
    vntp_jitter_note_frame(&j, 0);
    vntp_jitter_note_frame(&j, 133333);  // 7.5 fps
    EXPECT_EQ(vntp_jitter_get_estimate(&j, 133333), unscaled / 2);
}

TEST(JitterEstimator, NackAllowanceExpires)
{
    vntp_jitter_s j;
    vntp_jitter_init(&j);
    vntp_jitter_update_rtt(&j, 100000);
    const int64_t base = vntp_jitter_get_estimate(&j, 1000000);
    const int64_t t = 5000000;
    vntp_jitter_frame_nacked(&j, t);
    EXPECT_EQ(vntp_jitter_get_estimate(&j, t + 60000000), base + 260000 + 60000);
    EXPECT_EQ(vntp_jitter_last_rtt_add_us(&j), 320000);
    EXPECT_EQ(vntp_jitter_get_estimate(&j, t + 60000001), base);
    EXPECT_EQ(j.nack_count, 0);
    // the cap of the RTT share
    vntp_jitter_set_rtt_add_params(&j, 200000, 0.9);
    vntp_jitter_update_rtt(&j, 300000);  // the maximum follows at once
    vntp_jitter_frame_nacked(&j, t);
    vntp_jitter_get_estimate(&j, t);
    EXPECT_EQ(vntp_jitter_last_rtt_add_us(&j), 200000 + 60000);  // 270000 capped at 200000
}

TEST(JitterEstimator, RttJumpNeedsFiveSamples)
{
    vntp_jitter_s j;
    vntp_jitter_init(&j);
    for (int i = 0; i < 40; i++) vntp_jitter_update_rtt(&j, 100000);
    ASSERT_EQ(j.avg_rtt_us, 100000);
    for (int i = 0; i < 4; i++) {
        vntp_jitter_update_rtt(&j, 300000);
        EXPECT_EQ(j.avg_rtt_us, 100000) << i;
        EXPECT_EQ(vntp_jitter_max_rtt_us(&j), 100000) << i;  // nor the retransmission allowance
    }
    vntp_jitter_update_rtt(&j, 300000);
    EXPECT_EQ(j.avg_rtt_us, 300000);
    EXPECT_EQ(j.rtt_filt_count, 6u);
    EXPECT_EQ(vntp_jitter_max_rtt_us(&j), 300000);
}

// One damaged round trip (3 s) among a link's own samples must not become the maximum the
// retransmission allowance is built on, whatever came before it; a real move still is followed.
TEST(JitterEstimator, OneDamagedRttAmongTheLinksOwnIsHeld)
{
    struct Case {
        const char *what;
        std::vector<int64_t> before;  // after 40 samples of 1 ms
    };
    const Case cases[] = {
        {"a quiet link a few us apart", {1100, 1200, 1300, 1150}},
        {"a busy link, four samples some ms up", {6000, 8000, 7000, 9000}},
        {"right after a jump to 5 ms", {5000, 5000, 5000, 5000, 5000}},
    };
    for (const Case &c : cases) {
        vntp_jitter_s j;
        vntp_jitter_init(&j);
        for (int i = 0; i < 40; i++) vntp_jitter_update_rtt(&j, 1000);
        for (int64_t r : c.before) vntp_jitter_update_rtt(&j, r);
        const int64_t max_before = vntp_jitter_max_rtt_us(&j);
        ASSERT_LT(max_before, 10000) << c.what;
        vntp_jitter_update_rtt(&j, 3000000);
        EXPECT_EQ(vntp_jitter_max_rtt_us(&j), max_before) << c.what;
        vntp_jitter_frame_nacked(&j, 0);
        vntp_jitter_get_estimate(&j, 0);
        EXPECT_EQ(vntp_jitter_last_rtt_add_us(&j), llround(double(max_before) * 2.6) + 60000) << c.what;
        for (int i = 0; i < 4; i++) vntp_jitter_update_rtt(&j, 3000000);
        EXPECT_EQ(vntp_jitter_max_rtt_us(&j), 3000000) << c.what << ": five samples at 3 s are a move";
    }
}

TEST(JitterEstimator, SteadyStreamStaysSmallAndBoundedUnderNoise)
{
    vntp_jitter_s j;
    vntp_jitter_init(&j);
    vntp_ifdv_s d;
    vntp_ifdv_init(&d);
    srand(7);
    int64_t est = 0;
    for (int i = 0; i < 600; i++) {
        int64_t arrival = i * 33333 + (rand() % 20000);  // up to 20 ms of arrival noise
        int64_t v;
        vntp_jitter_note_frame(&j, arrival);
        if (vntp_ifdv_calc(&d, uint32_t(i * 3000), arrival, &v)) vntp_jitter_update(&j, v, 5000);
        est = vntp_jitter_get_estimate(&j, arrival);
    }
    // noise of +-10 ms around the mean: a standard deviation near 5.8 ms, times 2.33 minus 30 is below 1 ms
    EXPECT_GE(est, 11000);
    EXPECT_LE(est, 60000);
}

TEST(Timing, TargetCurrentRenderAndWaits)
{
    vntp_timing_s t;
    vntp_timing_init(&t, 0);
    EXPECT_EQ(vntp_determine_max_wait_us(1000000, 1), 200000);
    EXPECT_EQ(vntp_determine_max_wait_us(500000, 0), 1500000);
    EXPECT_EQ(vntp_determine_max_wait_us(0, 0), 3000000);
    EXPECT_EQ(vntp_determine_max_wait_us(1000000, 0), 3000000);
    EXPECT_EQ(vntp_timing_pick_floor_ms(20, -5, 0), 20);
    EXPECT_EQ(vntp_timing_pick_floor_ms(0, -3, 0), 0);

    vntp_timing_set_playout_delay(&t, 0, 500000);
    EXPECT_EQ(vntp_timing_render_time(&t, 9000, 123), 0);  // low latency
    vntp_timing_set_playout_delay(&t, 0, 500001);
    EXPECT_EQ(vntp_timing_render_time(&t, 9000, 123), 123);  // no fit yet: now
    vntp_timing_on_complete_frame(&t, 9000, 1000000, 1, 0);
    vntp_timing_set_jitter_delay(&t, 40000);
    EXPECT_EQ(t.current_us, 40000);
    EXPECT_EQ(vntp_timing_render_time(&t, 9000, 0), 1000000 + 40000);

    vntp_timing_set_jitter_delay(&t, 90000);  // target 100 ms with the render delay
    t.current_us = 200000;
    vntp_timing_update_current_delay(&t, 1000000, 1000000 - 10000);  // on time
    EXPECT_EQ(t.current_us, 199000);
    t.current_us = 50000;
    vntp_timing_update_current_delay(&t, 1000000, 1000000 + 20000);  // 30 ms late with the render delay
    EXPECT_EQ(t.current_us, 80000);
    vntp_timing_update_current_delay(&t, 1000000, 1000000 + 50000);
    EXPECT_EQ(t.current_us, 100000);
    vntp_timing_set_playout_delay(&t, 120000, 150000);
    EXPECT_EQ(vntp_timing_effective_delay_us(&t), 120000);
}

// The playout floor at and beside 1 ms: the largest of the three, 0 below 1.
TEST(Timing, PlayoutFloorAtAndBesideOneMillisecond)
{
    struct Row {
        int32_t a, b, c, floor;
    };
    for (const Row &r : {Row{1, 0, -2, 1}, Row{0, 1, 0, 1}, Row{-4, 0, 1, 1}, Row{2, 1, 0, 2}, Row{0, 0, 0, 0},
                         Row{-1, -2, -3, 0}, Row{3, 7, 5, 7}, Row{3, 5, 7, 7}})
        EXPECT_EQ(vntp_timing_pick_floor_ms(r.a, r.b, r.c), r.floor) << r.a << " " << r.b << " " << r.c;
}

// Decode times: the first five calls count for nothing; a sample exactly 10 s old still
// counts, one older than that is dropped; at most 512 samples are held.
TEST(Timing, DecodeTimeWarmUpWindowAndCapacity)
{
    vntp_timing_s t;
    vntp_timing_init(&t, 0);
    for (int i = 1; i <= 5; i++) {
        vntp_timing_update_decode_time(&t, 40000, int64_t(i) * 1000);
        EXPECT_EQ(t.decode_count, 0) << i;
        EXPECT_EQ(t.decode_p95_us, 0) << i;
    }
    EXPECT_EQ(t.decode_calls, 5);
    vntp_timing_update_decode_time(&t, 7000, 10000000);  // the sixth: counted, at 10 000 ms
    EXPECT_EQ(t.decode_count, 1);
    EXPECT_EQ(t.decode_p95_us, 7000);
    vntp_timing_update_decode_time(&t, 3000, 20000000);  // the first is exactly 10 s old
    EXPECT_EQ(t.decode_count, 2);
    EXPECT_EQ(t.decode_p95_us, 3000);                    // trunc(1 x 0.95) = index 0 of (3, 7)
    vntp_timing_update_decode_time(&t, 5000, 20001000);  // now it is older
    EXPECT_EQ(t.decode_count, 2);
    EXPECT_EQ(t.decode_p95_us, 3000);                    // (3, 5)
    vntp_timing_update_decode_time(&t, 1000, 40001000);  // both gone, the new one stays
    EXPECT_EQ(t.decode_count, 1);
    EXPECT_EQ(t.decode_p95_us, 1000);
    vntp_timing_update_decode_time(&t, 1000, 60001001);  // everything older than 10 s
    EXPECT_EQ(t.decode_count, 1);

    vntp_timing_s full;
    vntp_timing_init(&full, 0);
    for (int i = 0; i < 5; i++) vntp_timing_update_decode_time(&full, 1000, 0);
    for (int i = 0; i < 600; i++) vntp_timing_update_decode_time(&full, i < 511 ? 1000 : 90000, 1000000 + i);
    // 511 samples of 1 ms, then one of 90 ms; the rest find the ring full.
    EXPECT_EQ(full.decode_count, 512);
    EXPECT_EQ(full.decode_p95_us, 1000);  // index trunc(511 x 0.95) = 485
}

TEST(TimestampExtrapolator, FitsThirtyFramesPerSecond)
{
    vntp_tsx_s x;
    vntp_tsx_init(&x, 5000000);
    vntp_tsx_update(&x, 5000000, 123456);
    int64_t out = 0;
    ASSERT_TRUE(vntp_tsx_extrapolate_local_time(&x, 123456, &out));
    EXPECT_EQ(out, 5000000);  // one update: its own time
    uint32_t ts = 123456;
    int64_t now = 5000000;
    for (int i = 1; i < 400; i++) vntp_tsx_update(&x, now += 33000, ts += 3000);
    EXPECT_NEAR(x.w0, 90.909, 0.05);
    ASSERT_TRUE(vntp_tsx_extrapolate_local_time(&x, ts + 3000, &out));
    EXPECT_NEAR(double(out - now), 33000.0, 1000.0);
}

TEST(TimestampExtrapolator, RestartsAfterSilenceAndJumps)
{
    vntp_tsx_s x;
    vntp_tsx_init(&x, 0);
    uint32_t ts = 1000;
    int64_t now = 0;
    for (int i = 0; i < 10; i++) vntp_tsx_update(&x, now += 33000, ts += 3000);
    vntp_tsx_update(&x, now + 10000000, ts + 3000);  // exactly 10 s: no restart
    EXPECT_EQ(x.first_ts, 4000);
    now += 10000000;
    vntp_tsx_update(&x, now + 10000001, ts + 6000);
    EXPECT_EQ(x.first_ts, int64_t(ts) + 6000);
    EXPECT_EQ(x.count, 1);
    now += 10000001;
    ts += 6000;
    vntp_tsx_update(&x, now + 33000, ts + 900001);  // jump with outlier rejection on
    EXPECT_EQ(x.first_ts, int64_t(ts) + 900001);
    EXPECT_EQ(x.count, 1);

    vntp_tsx_config_s cfg;
    vntp_tsx_config_default(&cfg);
    cfg.outlier_rejection = 0;
    vntp_tsx_init_cfg(&x, 0, &cfg);
    vntp_tsx_update(&x, 33000, 1000);
    vntp_tsx_update(&x, 66000, 4000);
    vntp_tsx_update(&x, 99000, 4000 + 900001);  // proceeds
    EXPECT_EQ(x.count, 3);
    vntp_tsx_update(&x, 132000, 2000);  // backwards: ignored
    EXPECT_EQ(x.count, 3);
}

TEST(TimestampExtrapolator, OutlierRunAndAlarm)
{
    vntp_tsx_s x;
    vntp_tsx_init(&x, 0);
    uint32_t ts = 0;
    int64_t now = 0;
    for (int i = 0; i < 320; i++) vntp_tsx_update(&x, now += 33000, ts += 3000);
    for (int i = 0; i < 150; i++) {
        vntp_tsx_update(&x, now += 33000, (ts += 3000) + 90000);  // a second late in ticks
        ASSERT_EQ(x.outlier_run, i + 1);
    }
    EXPECT_LT(x.p11, 1e9);
    vntp_tsx_update(&x, now += 33000, (ts += 3000) + 90000);  // the 151st counts
    EXPECT_EQ(x.outlier_run, 0);
    EXPECT_EQ(x.count, 321);

    vntp_tsx_config_s cfg;
    vntp_tsx_config_default(&cfg);
    cfg.outlier_rejection = 0;
    cfg.acc_drift = 6600;
    vntp_tsx_init_cfg(&x, 0, &cfg);
    vntp_tsx_update(&x, 0, 0);
    vntp_tsx_update(&x, 1000000, 90000);
    // residuals of at least +7000 raise acc_pos by 400 each (clamped to 7000, minus the drift)
    for (int i = 0; i < 3; i++) {
        double before = x.acc_pos;
        vntp_tsx_update(&x, 1000000, 90000 + 100000 * uint32_t(i + 1));
        EXPECT_GE(x.acc_pos - before, 399.0);
    }
}

}  // namespace
