// Loss-based estimator on feedback timelines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include "cc/vntp_cc_types.h"
#include "cc/vntp_loss_bwe.h"
}

namespace {

using Results = std::vector<vntp_pkt_result_s>;

// Drives the loss-based estimator with synthetic packet feedback and checks its observations,
// bounds, states and hold times. One running sequence number and send clock are shared by all
// batches of a fixture, so successive batches form a single timeline and order matters. A test
// builds a batch, feeds it with a delay-based estimate, then reads either the result calls or the
// estimator's fields directly.
struct Timeline {
    std::unique_ptr<vntp_loss_bwe_s> b{new vntp_loss_bwe_s};
    int64_t seq = 0, send = 1000000;
    Timeline() { vntp_loss_bwe_init(b.get()); }
    // One feedback of `n` packets of `size` bytes sent `gap` µs apart; `lost(i)` marks losses.
    template <class F> Results batch(int n, int64_t gap, int64_t size, F lost)
    {
        Results r;
        // The clock also advances after the last packet, so the next batch starts one gap later:
        // 24 packets at 10 ms span 230 ms, and 3 more bring the span to 260 ms.
        for (int i = 0; i < n; i++, seq++, send += gap) {
            vntp_pkt_result_s x{};
            x.seq = seq;
            x.send_us = send;
            x.size = size;
            x.received = lost(i) ? 0 : 1;
            // Received packets get a constant 20 ms transit, so loss is the only signal that
            // varies; a lost packet carries receive time 0.
            x.recv_us = x.received ? send + 20000 : 0;
            x.cluster_id = -1;
            r.push_back(x);
        }
        return r;
    }
    void feed(const Results &r, int64_t delay_bps = 10000000, int alr = 0)
    {
        vntp_loss_bwe_update(b.get(), r.data(), r.size(), delay_bps, alr);
    }
    int32_t state() const
    {
        int32_t s = -1;
        vntp_loss_bwe_result(b.get(), &s);
        return s;
    }
};

TEST(LossBwe, FeedbackUnder250MillisecondsMakesNoObservation)
{
    Timeline t;
    t.feed(t.batch(24, 10000, 1000, [](int) { return false; }));  // 230 ms of send time
    EXPECT_EQ(t.b->observations_made, 0);
    EXPECT_EQ(t.b->partial_packets, 24);
    t.feed(t.batch(3, 10000, 1000, [](int) { return false; }));  // now 260 ms
    ASSERT_EQ(t.b->observations_made, 1);
    // The 24 packets left partial by the first feed are carried into this observation, giving 24 +
    // 3.
    EXPECT_EQ(t.b->obs[0].packets, 27);
    EXPECT_EQ(t.b->obs[0].bytes, 27000);
    EXPECT_EQ(t.b->partial_packets, 0);
    EXPECT_FALSE(vntp_loss_bwe_is_ready(t.b.get()));
    int32_t st = 0;
    EXPECT_EQ(vntp_loss_bwe_result(t.b.get(), &st), 10000000);  // the delay-based estimate until ready
    EXPECT_EQ(st, VNTP_LOSS_DELAY_BASED);
}

TEST(LossBwe, FifteenPercentLossBoundsAtOneMegabit)
{
    Timeline t;
    // Each batch spans 390 ms, past the 250 ms an observation needs. The index restarts per batch,
    // so 6 of 40 packets are lost, exactly 0.15.
    for (int k = 0; k < 6; k++) t.feed(t.batch(40, 10000, 1000, [](int i) { return i % 20 < 3; }));
    EXPECT_NEAR(vntp_loss_bwe_avg_loss(t.b.get()), 0.15, 1e-12);
    EXPECT_EQ(vntp_loss_bwe_instant_upper_bound(t.b.get()), 1000000);
    EXPECT_NEAR(vntp_loss_bwe_avg_packet_loss(t.b.get()), 0.15, 1e-12);
    ASSERT_TRUE(vntp_loss_bwe_is_ready(t.b.get()));
    int32_t st = 0;
    EXPECT_LE(vntp_loss_bwe_result(t.b.get(), &st), 1000000);
    EXPECT_EQ(st, VNTP_LOSS_DECREASING);
}

TEST(LossBwe, WithoutLossTheBoundIsTheMaximum)
{
    Timeline t;
    vntp_loss_bwe_set_min_max(t.b.get(), VNTP_RATE_UNSET, 50000000);
    for (int k = 0; k < 6; k++) t.feed(t.batch(40, 10000, 1000, [](int) { return false; }));
    EXPECT_EQ(vntp_loss_bwe_avg_loss(t.b.get()), 0.0);
    EXPECT_EQ(vntp_loss_bwe_instant_upper_bound(t.b.get()), 50000000);
    int32_t st = 0;
    EXPECT_EQ(vntp_loss_bwe_result(t.b.get(), &st), 10000000);  // follows the delay-based estimate
    EXPECT_EQ(st, VNTP_LOSS_DELAY_BASED);
}

TEST(LossBwe, AckedRateAboveTheMaximumDoesNotLiftTheEstimate)
{
    Timeline t;
    vntp_loss_bwe_set_min_max(t.b.get(), 100000, 2000000);
    vntp_loss_bwe_set_acked(t.b.get(), 9000000);
    // Acked rate and delay-based estimate are both 9 Mbit/s, so neither of them explains a result
    // at or below 2 Mbit/s.
    for (int k = 0; k < 6; k++) t.feed(t.batch(40, 10000, 1000, [](int i) { return i % 10 == 0; }), 9000000);
    ASSERT_TRUE(vntp_loss_bwe_is_ready(t.b.get()));
    int32_t st = 0;
    int64_t est = vntp_loss_bwe_result(t.b.get(), &st);
    EXPECT_LE(est, 2000000);
    EXPECT_GE(est, 100000);
}

TEST(LossBwe, LostThenReceivedLeavesTheLostMap)
{
    Timeline t;
    // Five packets span only 40 ms, so the observation stays open and the loss is still in the
    // partial map when the same sequence number is reported again as received.
    Results r = t.batch(5, 10000, 1000, [](int i) { return i == 2; });
    t.feed(r);
    EXPECT_EQ(t.b->lost_count, 1);
    r[2].received = 1;
    t.feed({r[2]});
    EXPECT_EQ(t.b->lost_count, 0);
}

TEST(LossBwe, The2049thLostPacketIsNotCounted)
{
    Timeline t;
    testing::internal::CaptureStderr();
    t.feed(t.batch(2049, 100, 500, [](int) { return true; }));  // 204.8 ms: still partial
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.b->lost_count, 2048);
    EXPECT_NE(err.find("loss_bwe: partial lost map 溢出 (>2048)，本周期超出丢包未计入"), std::string::npos) << err;
    // The clock already stands 204.9 ms after the first packet; another 100 ms takes the next
    // packet past 250 ms and closes the observation.
    t.send += 100000;
    t.feed(t.batch(1, 100000, 500, [](int) { return false; }));
    ASSERT_EQ(t.b->observations_made, 1);
    EXPECT_EQ(t.b->obs[0].lost, 2048);
    // The packet that found the map full still counts as a packet, so 2049 + 1, while lost packets
    // and lost bytes stop at 2048.
    EXPECT_EQ(t.b->obs[0].packets, 2050);
    EXPECT_EQ(t.b->obs[0].lost_bytes, 2048 * 500);
}

TEST(LossBwe, EntriesIntoDecreaseDoubleTheHold)
{
    Timeline t;
    vntp_loss_bwe_set_acked(t.b.get(), 3000000);
    std::vector<int64_t> holds;
    int32_t prev = t.state();
    // alternate heavy-loss and clean stretches; each new entry into the decreasing state holds longer
    for (int phase = 0; phase < 16; phase++) {
        bool lossy = phase % 2 == 0;
        // A batch covers 300 ms, so clean stretches grow from 20 batches (6 s) to 132 (39.6 s),
        // leaving more time to recover as the holds lengthen.
        for (int k = 0; k < (lossy ? 3 : 12 + phase * 8); k++) {
            t.feed(t.batch(100, 3000, 1200, [&](int i) { return lossy && i % 4 == 0; }));
            int32_t st = t.b->state;
            // Only the change into the decreasing state is recorded; later batches in that state
            // would show a partly elapsed hold.
            if (st == VNTP_LOSS_DECREASING && prev != VNTP_LOSS_DECREASING)
                holds.push_back(t.b->hold_until_us - t.b->last_send_us);
            prev = st;
        }
    }
    // Without enough entries the loop below would pass having checked little or nothing.
    ASSERT_GE(holds.size(), 4u);
    int64_t want = 300000;
    for (auto h : holds) {
        EXPECT_EQ(h, want);
        want = std::min<int64_t>(want * 2, 60000000);
    }
}

TEST(LossBwe, HoldIsCappedAtSixtySecondsAndResetWhenFree)
{
    Timeline t;
    vntp_loss_bwe_set_bandwidth(t.b.get(), 2000000);
    // Doubling 40 s would give 80 s, so a single entry is enough to reach the cap. The state is
    // set to increasing so that the coming loss counts as a new entry.
    t.b->hold_duration_us = 40000000;
    t.b->state = VNTP_LOSS_INCREASING;
    for (int k = 0; k < 4; k++) t.feed(t.batch(100, 3000, 1200, [](int i) { return i % 3 == 0; }));
    ASSERT_EQ(t.b->state, VNTP_LOSS_DECREASING);
    EXPECT_EQ(t.b->hold_duration_us, 60000000);
    // a delay-based estimate below the loss-based one frees it and resets the hold
    t.feed(t.batch(100, 3000, 1200, [](int) { return false; }), 100000);
    EXPECT_EQ(t.b->state, VNTP_LOSS_DELAY_BASED);
    EXPECT_EQ(t.b->hold_duration_us, 300000);
}

}  // namespace
