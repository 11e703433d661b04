// Multi-camera bandwidth allocation.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include "cc/vntp_mbwa.h"
}

namespace {

// Steps the multi-camera bandwidth allocator on a hand-set clock and checks how it divides, cuts
// and grows the total. Allocator state and output rates persist across steps of one fixture, so
// each result depends on the earlier steps and the time between them. Loss reports steer the total
// or a single lane's ceiling, and the reserve is taken off before lanes share the rest.
vntp_mbwa_lane_in_s lane(int32_t loss = -1, int32_t rate = 0, int32_t min = 0) { return {1, loss, rate, 30, min}; }

struct Alloc {
    vntp_mbwa_s st;
    uint32_t out[8] = {};
    Alloc(int64_t start = 0, int64_t now = 10000000) { vntp_mbwa_init(&st, start, now); }
    int32_t step(std::vector<vntp_mbwa_lane_in_s> lanes, int64_t now, int64_t reserve = 128000, int64_t cap = 0)
    {
        return vntp_mbwa_step(&st, lanes.data(), int32_t(lanes.size()), reserve, cap, now, out);
    }
};

TEST(Mbwa, FreshLanesShareButRiseOneAtATime)
{
    Alloc a;
    // A start value of 0 yields a total of 3000000, so each lane's share is 1436000.
    const uint32_t share = (3000000 - 128000) / 2;
    EXPECT_EQ(a.step({lane(), lane()}, 10000000), 2);
    EXPECT_EQ(a.out[0], share);
    EXPECT_EQ(a.out[1], 200000u);  // its minimum until its turn
    // One microsecond short of 1.2 s after the first lane rose, so the second still waits.
    a.step({lane(), lane()}, 11199999);
    EXPECT_EQ(a.out[1], 200000u);
    EXPECT_EQ(a.step({lane(), lane()}, 11200000), 1);
    EXPECT_EQ(a.out[0], share);
    EXPECT_EQ(a.out[1], share);
}

TEST(Mbwa, TwoLossyTicksCutTheTotalOnce)
{
    Alloc a;
    a.step({lane(0), lane(0)}, 10000000);
    a.step({lane(100), lane(150)}, 10500000);  // first heavy tick: a run of 1
    EXPECT_EQ(a.st.total_bps, 3000000);
    a.step({lane(100), lane(150)}, 11000000);
    EXPECT_EQ(a.st.total_bps, 2550000);
    EXPECT_EQ(a.st.group_decreases, 1);
    // These steps run at 11.5, 12 and 12.5 s; the cut came at 11 s, so 13 s is the first moment
    // another is allowed.
    for (int64_t t = 11500000; t < 13000000; t += 500000) a.step({lane(200), lane(200)}, t);
    EXPECT_EQ(a.st.total_bps, 2550000);  // not again within 2 s
    a.step({lane(200), lane(200)}, 13000000);
    EXPECT_EQ(a.st.total_bps, 2550000 * 85 / 100);
    // never below 300000
    Alloc b(320000);
    b.step({lane(500), lane(500)}, 10000000);
    b.step({lane(500), lane(500)}, 10100000);
    // 85 % of 320000 would be 272000, so the floor decides.
    EXPECT_EQ(b.st.total_bps, 300000);
}

TEST(Mbwa, OneLossyLaneGetsACeiling)
{
    Alloc a;
    a.step({lane(0, 1000000), lane(0, 1000000)}, 10000000);
    // The second lane needs this step, 1.2 s after the first, to get its turn before loss begins.
    a.step({lane(0, 1000000), lane(0, 1000000)}, 11200000);
    a.step({lane(120, 1000000), lane(0, 1000000)}, 11300000);
    a.step({lane(120, 1000000), lane(0, 1000000)}, 11400000);
    // Two heavy ticks on one lane cap that lane at 85 % of its 1000000 rate and leave the total
    // alone.
    EXPECT_EQ(a.st.ceiling_bps[0], 850000);
    EXPECT_EQ(a.out[0], 850000u);
    a.step({lane(0, 1000000), lane(0, 1000000)}, 12700000);
    EXPECT_EQ(a.st.total_bps, 3000000 + 180000);                      // grew 5 %/s over the clean 1.2 s before the loss
    // 3180000 - 128000 - 850000 = 2202000: what the capped lane cannot use goes to the other.
    EXPECT_EQ(a.out[1], uint32_t(a.st.total_bps - 128000 - 850000));  // the rest of the budget
}

TEST(Mbwa, MinimumsHoldWhenTheTotalIsShort)
{
    Alloc a(300000);
    a.step({lane(-1, 0, 400000), lane(-1, 0, 500000)}, 10000000);
    // The minimums add up to 900000, so the lanes together may exceed the 300000 total.
    EXPECT_GE(a.out[0], 400000u);
    EXPECT_GE(a.out[1], 500000u);
}

TEST(Mbwa, BadCountsWriteNothing)
{
    Alloc a;
    vntp_mbwa_lane_in_s lanes[9];
    for (auto &l : lanes) l = lane();
    for (int32_t n : {0, 9}) {
        uint32_t out[9];
        // The fill pattern exposes any write, even of a zero.
        for (auto &o : out) o = 0xDEADBEEF;
        EXPECT_EQ(vntp_mbwa_step(&a.st, lanes, n, 0, 0, 10000000, out), 0);
        for (auto o : out) EXPECT_EQ(o, 0xDEADBEEFu);
    }
    // no valid lane: every rate 0
    vntp_mbwa_lane_in_s off[2] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    // Nonzero seeds show that, unlike with a bad count, the call itself writes the zeros.
    uint32_t out[2] = {7, 7};
    EXPECT_EQ(vntp_mbwa_step(&a.st, off, 2, 0, 0, 10000000, out), 0);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0u);
}

TEST(Mbwa, CleanLanesGrowFivePercentPerSecond)
{
    Alloc a;
    a.st.last_decrease_us = 0;
    a.step({lane(0), lane(0)}, 11000000);  // 1 s after init
    EXPECT_EQ(a.st.total_bps, 3000000 + 150000);
    // Two seconds at 5 % would lift 3150000 to 3465000, so the 3200000 cap sets the result.
    a.step({lane(0), lane(0)}, 16000000, 128000, 3200000);  // 5 s counted as 2, capped
    EXPECT_EQ(a.st.total_bps, 3200000);
}

}  // namespace
