// Packet groups, trendline detector, link capacity and AIMD rate control.
#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include "cc/vntp_aimd.h"
#include "cc/vntp_cc_types.h"
#include "cc/vntp_inter_arrival.h"
#include "cc/vntp_link_capacity.h"
#include "cc/vntp_trendline.h"
}

namespace {

struct Groups {
    vntp_inter_arrival_s st;
    int64_t send_delta = 0, arrival_delta = 0;
    int32_t size_delta = 0;
    Groups() { vntp_inter_arrival_init(&st); }
    bool add(int64_t send, int64_t arrival, int64_t system, int64_t size = 1000)
    {
        return vntp_inter_arrival_compute(&st, send, arrival, system, size, &send_delta, &arrival_delta, &size_delta) !=
               0;
    }
};

TEST(PacketGroups, OneMillisecondApartInFourMillisecondsIsOneGroup)
{
    Groups g;
    // first group 0..4 ms, second opened at 6 ms, third opened at 12 ms completes the second
    for (int t = 0; t <= 4; t++) EXPECT_FALSE(g.add(t * 1000, 20000 + t * 1000, 20000 + t * 1000, 100));
    EXPECT_EQ(g.st.cur.size, 500);
    EXPECT_FALSE(g.add(6000, 26000, 26000, 100));  // no previous group yet
    EXPECT_EQ(g.st.prev.last_send, 4000);
    EXPECT_EQ(g.st.cur.first_send, 6000);
    EXPECT_FALSE(g.add(7000, 27000, 27000, 100));
    ASSERT_TRUE(g.add(12000, 35000, 35000, 100));
    EXPECT_EQ(g.send_delta, 7000 - 4000);
    EXPECT_EQ(g.arrival_delta, 27000 - 24000);
    EXPECT_EQ(g.size_delta, 200 - 500);
}

TEST(PacketGroups, ThreeNegativeArrivalDeltasReset)
{
    Groups g;
    g.add(0, 100000, 100000);      // group A
    g.add(10000, 110000, 110000);  // group B opens
    g.add(11000, 20000, 110000);   // joins B as a burst; B now ends before A
    for (int i = 0; i < 2; i++) {
        EXPECT_FALSE(g.add(30000 + i, 300000, 300000));
        EXPECT_EQ(g.st.prev.first_send, 0) << "groups kept after " << i + 1 << " reordered";
        EXPECT_EQ(g.st.reordered, i + 1);
    }
    EXPECT_FALSE(g.add(30002, 300000, 300000));
    EXPECT_EQ(g.st.prev.last_arrival, VNTP_TIME_NONE);
    EXPECT_EQ(g.st.cur.last_arrival, VNTP_TIME_NONE);
    EXPECT_EQ(g.st.reordered, 0);
}

TEST(PacketGroups, ArrivalClockJumpOfThreeSecondsResets)
{
    Groups g;
    g.add(0, 50000, 50000);
    g.add(10000, 60000, 60000);
    ASSERT_TRUE(g.add(20000, 70000, 70000));
    // group D opens after the arrival clock jumped 3 s while the local clock moved 10 ms
    EXPECT_TRUE(g.add(30000, 3080000, 80000));
    EXPECT_FALSE(g.add(40000, 3090000, 90000));  // D against C: reset
    EXPECT_EQ(g.st.prev.last_arrival, VNTP_TIME_NONE);
    EXPECT_EQ(g.st.cur.last_arrival, VNTP_TIME_NONE);
    // one microsecond less is still an ordinary delta
    Groups h;
    h.add(0, 50000, 50000);
    h.add(10000, 60000, 60000);
    ASSERT_TRUE(h.add(20000, 70000, 70000));
    EXPECT_TRUE(h.add(30000, 3079999, 80000));
    EXPECT_TRUE(h.add(40000, 3089999, 90000));
    EXPECT_EQ(h.arrival_delta, 3079999 - 70000);
}

TEST(Trendline, GrowingQueueIsOveruseOnceTheWindowIsFull)
{
    vntp_trendline_s t;
    vntp_trendline_init(&t);
    // one group per 10 ms of send time, each arriving 1 ms later than the previous
    int first_overuse = -1;
    for (int i = 0; i < 40; i++) {
        vntp_trendline_update(&t, 1000 + int64_t(i) * 11, 11.0, 10.0);
        EXPECT_GE(t.threshold, 6.0);
        EXPECT_LE(t.threshold, 600.0);
        if (i < 19) {
            EXPECT_NE(vntp_trendline_state(&t), VNTP_BW_OVERUSING) << i;
        }
        if (first_overuse < 0 && vntp_trendline_state(&t) == VNTP_BW_OVERUSING) first_overuse = i;
    }
    // the 20th point fills the window; the over-use must then last more than 10 ms (two groups)
    EXPECT_GE(first_overuse, 20);
    EXPECT_LE(first_overuse, 24);
}

TEST(Trendline, ThresholdStaysWithinBoundsAndSkipsOutliers)
{
    vntp_trendline_s t;
    vntp_trendline_init(&t);
    for (int i = 0; i < 25; i++) vntp_trendline_update(&t, int64_t(i) * 10, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(t.threshold, 6.0);  // falls to the floor on a flat delay
    // one enormous modified trend (above threshold + 15) does not move the threshold
    double before = t.threshold;
    vntp_trendline_update(&t, 250, 400.0, 10.0);
    EXPECT_DOUBLE_EQ(t.threshold, before);
    // a long stretch of large trends climbs, never above 600
    for (int i = 0; i < 2000; i++) {
        vntp_trendline_update(&t, 260 + int64_t(i) * 100, 10.0 + (i % 2 ? 150 : 0), 10.0);
        ASSERT_LE(t.threshold, 600.0);
        ASSERT_GE(t.threshold, 6.0);
    }
}

TEST(LinkCapacity, MeanDeviationAndBounds)
{
    vntp_link_capacity_s lc;
    vntp_link_capacity_init(&lc);
    EXPECT_EQ(vntp_link_capacity_upper_bps(&lc), INT64_MAX);
    EXPECT_EQ(vntp_link_capacity_lower_bps(&lc), 0);
    vntp_link_capacity_on_overuse(&lc, 1000400);  // 1000 kbps
    EXPECT_DOUBLE_EQ(lc.estimate_kbps, 1000.0);
    double spread = 3 * std::sqrt(0.4000000059604645 * 1000.0);
    EXPECT_EQ(vntp_link_capacity_upper_bps(&lc), int64_t((1000 + spread) * 1000));
    vntp_link_capacity_on_probe(&lc, 2000000);
    EXPECT_DOUBLE_EQ(lc.estimate_kbps, 1500.0);
    EXPECT_DOUBLE_EQ(lc.deviation, 2.5);  // 0.5*0.4 + 0.5*500²/1500 = 83.5, capped
    vntp_link_capacity_reset(&lc);
    EXPECT_FALSE(vntp_link_capacity_has_estimate(&lc));
}

struct Aimd {
    vntp_aimd_s rc;
    Aimd() { vntp_aimd_init(&rc); }
};

TEST(Aimd, DecreaseIsBetaTimesThroughputLessFiveKilobits)
{
    Aimd a;
    vntp_aimd_set_start_bitrate(&a.rc, 2000000);
    EXPECT_EQ(vntp_aimd_update(&a.rc, 1000000, VNTP_BW_OVERUSING, 1000000), 845000);
    EXPECT_EQ(a.rc.state, VNTP_AIMD_HOLD);
    EXPECT_EQ(a.rc.last_decrease_bps, 2000000 - 845000);
    EXPECT_TRUE(vntp_link_capacity_has_estimate(&a.rc.capacity));
    // a decrease that would land above the current rate keeps it
    EXPECT_EQ(vntp_aimd_update(&a.rc, 2000000, VNTP_BW_OVERUSING, 1100000), 845000);
}

TEST(Aimd, MultiplicativeIncreaseIsEightPercentPerSecond)
{
    Aimd a;
    vntp_aimd_set_start_bitrate(&a.rc, 1000000);
    vntp_aimd_update(&a.rc, 10000000, VNTP_BW_NORMAL, 1000000);  // hold -> increase
    vntp_aimd_set_estimate(&a.rc, 1000000, 10000000);
    EXPECT_EQ(vntp_aimd_update(&a.rc, 11000000, VNTP_BW_NORMAL, 1000000), 1080000);
    // capped by 1.5 x throughput + 10 kbit/s
    vntp_aimd_set_estimate(&a.rc, 1500000, 11000000);
    EXPECT_EQ(vntp_aimd_update(&a.rc, 12000000, VNTP_BW_NORMAL, 1000000), 1510000);
}

TEST(Aimd, AdditiveIncreaseWithCapacityEstimate)
{
    Aimd a;
    vntp_aimd_set_start_bitrate(&a.rc, 1200000);
    vntp_aimd_set_rtt(&a.rc, 100000);
    vntp_aimd_update(&a.rc, 1000000, VNTP_BW_OVERUSING, 1182353);  // round(1182353*0.85)-5000 = 1000000
    ASSERT_EQ(a.rc.current_bps, 1000000);
    vntp_aimd_update(&a.rc, 2000000, VNTP_BW_NORMAL, 1000000);  // hold -> increase, last change now
    EXPECT_EQ(a.rc.current_bps, 1000000);
    EXPECT_EQ(vntp_aimd_update(&a.rc, 3000000, VNTP_BW_NORMAL, 1000000), 1000000 + 20840);
}

TEST(Aimd, FloorBetaAndGainLimits)
{
    Aimd a;
    vntp_aimd_set_start_bitrate(&a.rc, 100000);
    EXPECT_EQ(vntp_aimd_update(&a.rc, 1000000, VNTP_BW_OVERUSING, 3000), 5000);
    vntp_aimd_set_estimate(&a.rc, 10, 2000000);
    EXPECT_EQ(a.rc.current_bps, 5000);
    vntp_aimd_set_beta(&a.rc, 40);
    EXPECT_DOUBLE_EQ(a.rc.beta, 0.50);
    vntp_aimd_set_beta(&a.rc, 120);
    EXPECT_DOUBLE_EQ(a.rc.beta, 0.99);
    vntp_aimd_set_increase_gain(&a.rc, 10);
    EXPECT_EQ(a.rc.increase_gain_pct, 50);
    vntp_aimd_set_increase_gain(&a.rc, 5000);
    EXPECT_EQ(a.rc.increase_gain_pct, 1000);
}

TEST(Aimd, EstimateNeverLeavesMinimumAndMaximum)
{
    Aimd a;
    vntp_aimd_set_min_bitrate(&a.rc, 50000);
    vntp_aimd_set_estimate(&a.rc, 80000000, 0);  // e.g. a probe result above the 30 Mbit/s maximum
    EXPECT_EQ(a.rc.current_bps, 30000000);
    vntp_aimd_set_estimate(&a.rc, 1000, 1000000);
    EXPECT_EQ(a.rc.current_bps, 50000);
}

TEST(Aimd, BlindHalvingWaitsForTheReductionInterval)
{
    Aimd a;
    EXPECT_FALSE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 0));  // not initialised
    vntp_aimd_set_start_bitrate(&a.rc, 1000000);
    vntp_aimd_set_rtt(&a.rc, 50000);
    EXPECT_TRUE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 0));  // no change yet
    vntp_aimd_set_estimate(&a.rc, 500000, 1000000);
    EXPECT_FALSE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 1049999));
    EXPECT_TRUE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 1050000));
    vntp_aimd_set_rtt(&a.rc, 1000);  // clamped up to 10 ms
    EXPECT_FALSE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 1009999));
    vntp_aimd_set_rtt(&a.rc, 900000);  // clamped down to 200 ms
    EXPECT_TRUE(vntp_aimd_initial_time_to_reduce_further(&a.rc, 1200000));
}

// Every detector state from every rate state. Start: 1 Mbit/s, throughput 1 Mbit/s (limit
// 1.51 Mbit/s), no capacity estimate, beta 0.85; the update runs 1 s after the last change.
// Over-use decreases to round(0.85 x 1000000) - 5000 and then holds; under-use holds; normal
// turns hold into increase (last change now, so the first step is the 1 kbit/s minimum) and
// keeps increase (8 % after a second) and decrease (a decrease again).
TEST(Aimd, EveryDetectorStateFromEveryRateState)
{
    struct Row {
        int32_t from, detector, to;
        int64_t rate;
        bool changed;  // last change moved to now
    };
    const Row rows[] = {
        {VNTP_AIMD_HOLD, VNTP_BW_OVERUSING, VNTP_AIMD_HOLD, 845000, true},
        {VNTP_AIMD_HOLD, VNTP_BW_UNDERUSING, VNTP_AIMD_HOLD, 1000000, false},
        {VNTP_AIMD_HOLD, VNTP_BW_NORMAL, VNTP_AIMD_INCREASE, 1001000, true},
        {VNTP_AIMD_INCREASE, VNTP_BW_OVERUSING, VNTP_AIMD_HOLD, 845000, true},
        {VNTP_AIMD_INCREASE, VNTP_BW_UNDERUSING, VNTP_AIMD_HOLD, 1000000, false},
        {VNTP_AIMD_INCREASE, VNTP_BW_NORMAL, VNTP_AIMD_INCREASE, 1080000, true},
        {VNTP_AIMD_DECREASE, VNTP_BW_OVERUSING, VNTP_AIMD_HOLD, 845000, true},
        {VNTP_AIMD_DECREASE, VNTP_BW_UNDERUSING, VNTP_AIMD_HOLD, 1000000, false},
        {VNTP_AIMD_DECREASE, VNTP_BW_NORMAL, VNTP_AIMD_HOLD, 845000, true},
    };
    const int64_t before = 10000000, now = 11000000;
    for (const Row& r : rows) {
        Aimd a;
        vntp_aimd_set_start_bitrate(&a.rc, 1000000);
        vntp_aimd_set_estimate(&a.rc, 1000000, before);
        a.rc.state = r.from;  // a decrease ends in hold: its state is seen only within one update
        EXPECT_EQ(vntp_aimd_update(&a.rc, now, r.detector, 1000000), r.rate) << r.from << "/" << r.detector;
        EXPECT_EQ(a.rc.state, r.to) << r.from << "/" << r.detector;
        EXPECT_EQ(a.rc.last_change_us, r.changed ? now : before) << r.from << "/" << r.detector;
        EXPECT_EQ(a.rc.last_decrease_us == now, r.rate == 845000) << r.from << "/" << r.detector;
    }
}

// Before initialisation only over-use acts; a known throughput initialises the controller
// once more than 5 s have passed since the first one.
TEST(Aimd, InitialisationWindowAndTheStatesBeforeIt)
{
    for (int32_t detector : {VNTP_BW_NORMAL, VNTP_BW_UNDERUSING}) {
        Aimd a;
        EXPECT_EQ(vntp_aimd_update(&a.rc, 1000000, detector, 2000000), 30000000) << detector;
        EXPECT_EQ(a.rc.state, VNTP_AIMD_HOLD) << detector;
        EXPECT_FALSE(vntp_aimd_valid_estimate(&a.rc)) << detector;
    }
    {
        Aimd a;
        EXPECT_EQ(vntp_aimd_update(&a.rc, 1000000, VNTP_BW_OVERUSING, 2000000), 1695000);
        EXPECT_TRUE(vntp_aimd_valid_estimate(&a.rc));
    }
    struct Row {
        int64_t after_first_us;
        bool initialised;
    };
    for (const Row& r : {Row{4999999, false}, Row{5000000, false}, Row{5000001, true}}) {
        Aimd a;
        vntp_aimd_update(&a.rc, 1000000, VNTP_BW_UNDERUSING, 2000000);
        // no throughput: the window neither starts nor ends
        vntp_aimd_update(&a.rc, 1000000 + r.after_first_us, VNTP_BW_UNDERUSING, -1);
        EXPECT_FALSE(vntp_aimd_valid_estimate(&a.rc));
        vntp_aimd_update(&a.rc, 1000000 + r.after_first_us, VNTP_BW_UNDERUSING, 3000000);
        EXPECT_EQ(bool(vntp_aimd_valid_estimate(&a.rc)), r.initialised) << r.after_first_us;
        EXPECT_EQ(a.rc.current_bps, r.initialised ? 3000000 : 30000000) << r.after_first_us;
    }
}

// The increase limit round(1.5 x throughput) + 10000 at and beside the current rate of
// 1 Mbit/s: at or below it the rate stays, above it the step is cut to the limit.
TEST(Aimd, IncreaseLimitAtAndBesideTheCurrentRate)
{
    struct Row {
        int64_t throughput, rate;
    };
    for (const Row& r : {Row{659999, 1000000}, Row{660000, 1000000}, Row{660001, 1000002}}) {
        Aimd a;
        vntp_aimd_set_start_bitrate(&a.rc, 1000000);
        vntp_aimd_set_estimate(&a.rc, 1000000, 10000000);
        a.rc.state = VNTP_AIMD_INCREASE;
        EXPECT_EQ(vntp_aimd_update(&a.rc, 11000000, VNTP_BW_NORMAL, r.throughput), r.rate) << r.throughput;
        EXPECT_EQ(a.rc.last_change_us, 11000000) << r.throughput;
    }
}

// The multiplicative step grows with the time since the last change up to one second.
TEST(Aimd, MultiplicativeStepFollowsTheTimeSinceTheLastChange)
{
    struct Row {
        int64_t since_us, rate;
    };
    for (const Row& r : {Row{500000, 1000000 + std::llround(1e6 * (std::pow(1.08, 0.5) - 1))}, Row{1000000, 1080000},
                         Row{2000000, 1080000}, Row{1000, 1001000}}) {
        Aimd a;
        vntp_aimd_set_start_bitrate(&a.rc, 1000000);
        vntp_aimd_set_estimate(&a.rc, 1000000, 10000000);
        a.rc.state = VNTP_AIMD_INCREASE;
        EXPECT_EQ(vntp_aimd_update(&a.rc, 10000000 + r.since_us, VNTP_BW_NORMAL, 1000000), r.rate) << r.since_us;
    }
}

// Time to reduce further: once the reduction interval clamp(RTT, 10 ms, 200 ms) has passed,
// or before it when the throughput is below half the current rate.
TEST(Aimd, TimeToReduceFurtherAtTheIntervalAndAtHalfTheRate)
{
    Aimd a;
    EXPECT_TRUE(vntp_aimd_time_to_reduce_further(&a.rc, 0, 0));  // no change yet
    vntp_aimd_set_start_bitrate(&a.rc, 1000000);
    vntp_aimd_set_rtt(&a.rc, 50000);
    vntp_aimd_set_estimate(&a.rc, 1000000, 1000000);
    struct Row {
        int64_t now, throughput;
        bool reduce;
    };
    for (const Row& r : {Row{1049999, 500000, false}, Row{1050000, 500000, true}, Row{1050001, 500000, true},
                         Row{1000001, 499999, true}, Row{1000001, 500000, false}, Row{1000001, 500001, false}})
        EXPECT_EQ(bool(vntp_aimd_time_to_reduce_further(&a.rc, r.now, r.throughput)), r.reduce)
            << r.now << " " << r.throughput;
}

TEST(Aimd, NetworkEstimateBoundsTheIncrease)
{
    Aimd a;
    vntp_aimd_set_start_bitrate(&a.rc, 1000000);
    vntp_network_estimate_s ne{VNTP_TIME_NONE, 900000};
    vntp_aimd_set_network_state_estimate(&a.rc, &ne);
    vntp_aimd_update(&a.rc, 1000000, VNTP_BW_NORMAL, 1000000);
    EXPECT_EQ(a.rc.current_bps, 1000000);  // the current rate counts as the upper bound's floor
    vntp_aimd_set_network_state_estimate(&a.rc, nullptr);
    EXPECT_GT(vntp_aimd_update(&a.rc, 2000000, VNTP_BW_NORMAL, 1000000), 1000000);
}

}  // namespace
