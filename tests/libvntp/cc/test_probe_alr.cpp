// Probe controller, ALR detector and encoder bitrate adjuster.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include "cc/vntp_alr_detector.h"
#include "cc/vntp_bitrate_adjuster.h"
#include "cc/vntp_cc_types.h"
#include "cc/vntp_probe_controller.h"
}

namespace {

// Checks, on times passed in as plain numbers, when the probe controller asks for probe clusters,
// when the ALR detector reports a start time and how the bitrate adjuster corrects an encoder that
// misses its target. A controller is kept together with the array it fills: a probing call returns
// how many clusters it wrote, and targets(n) reads that many rates back. Timeouts are reached by
// passing a later time, without waiting. Calls on one object build on its earlier state, so their
// order inside a test matters.
struct Probe {
    vntp_probe_s p;
    vntp_probe_cluster_cfg_s out[8];
    Probe() { vntp_probe_init(&p); }
    std::vector<int64_t> targets(int32_t n) const
    {
        std::vector<int64_t> v;
        // n has to stay within the 8 entries of out; zero or a negative count gives an empty list.
        for (int32_t i = 0; i < n; i++) v.push_back(out[i].target_bps);
        return v;
    }
};

using V = std::vector<int64_t>;

TEST(ProbeController, ExponentialStartThenFurtherProbing)
{
    Probe x;
    EXPECT_EQ(vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8), 0);  // no start bitrate yet
    int32_t n = vntp_probe_set_bitrates(&x.p, 100000, 300000, 5000000, 1000, x.out, 8);
    // The first two probes aim at 3 x and 6 x the start bitrate of 300000.
    EXPECT_EQ(x.targets(n), (V{900000, 1800000}));
    EXPECT_EQ(x.out[0].id, 1);
    EXPECT_EQ(x.out[1].id, 2);
    EXPECT_EQ(x.out[0].target_duration_us, 15000);
    EXPECT_EQ(x.out[0].min_probe_delta_us, 2000);
    EXPECT_EQ(x.out[0].target_probe_count, 5);
    EXPECT_EQ(x.p.state, VNTP_PROBE_WAITING);
    // This is 0.7 x 1800000, the higher target. The 1300000 reported next lies above it, so one
    // more probe follows at 2 x that estimate.
    EXPECT_EQ(x.p.min_to_probe_further_bps, 1260000);
    n = vntp_probe_set_estimated_bitrate(&x.p, 1300000, VNTP_LIMIT_DELAY, 2000, x.out, 8);
    EXPECT_EQ(x.targets(n), (V{2600000}));
    // Ids run on across calls, so a later cluster cannot be mistaken for an earlier one.
    EXPECT_EQ(x.out[0].id, 3);
}

TEST(ProbeController, CeilingEndsProbing)
{
    Probe x;
    vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8);
    int32_t n = vntp_probe_set_bitrates(&x.p, 100000, 300000, 1000000, 0, x.out, 8);
    // 6 x 300000 would be 1800000, so the second target is cut to the maximum of 1000000. With the
    // ceiling reached there is nothing further to wait for, and the state goes straight to
    // complete.
    EXPECT_EQ(x.targets(n), (V{900000, 1000000}));
    EXPECT_EQ(x.p.state, VNTP_PROBE_COMPLETE);
    // a raised maximum is probed once
    vntp_probe_set_estimated_bitrate(&x.p, 900000, VNTP_LIMIT_DELAY, 1000, x.out, 8);
    n = vntp_probe_set_bitrates(&x.p, 100000, 0, 3000000, 2000, x.out, 8);
    EXPECT_EQ(x.targets(n), (V{3000000}));
}

TEST(ProbeController, LimitingCausesBlockProbes)
{
    for (int32_t cause : {VNTP_LIMIT_LOSS, VNTP_LIMIT_DELAY_RISING, VNTP_LIMIT_RTT}) {
        Probe x;
        // The cause has to be known before the start bitrate arrives, or the two start probes
        // would already be out.
        vntp_probe_set_estimated_bitrate(&x.p, 300000, cause, 0, x.out, 8);
        vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8);
        EXPECT_EQ(vntp_probe_set_bitrates(&x.p, 100000, 300000, 5000000, 0, x.out, 8), 0) << cause;
        EXPECT_EQ(x.p.state, VNTP_PROBE_INIT) << cause;
    }
    // loss-limited but increasing caps a probe at 1.5 x the estimate
    Probe x;
    vntp_probe_set_estimated_bitrate(&x.p, 400000, VNTP_LIMIT_LOSS_INCREASING, 0, x.out, 8);
    vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8);
    int32_t n = vntp_probe_set_bitrates(&x.p, 100000, 300000, 5000000, 0, x.out, 8);
    // Both 900000 and 1800000 come down to the same cap, 1.5 x the 300000 just passed as start
    // bitrate, which has replaced the earlier 400000.
    EXPECT_EQ(x.targets(n), (V{450000, 450000}));
}

TEST(ProbeController, LargeDropAndRecoveryProbe)
{
    Probe x;
    vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8);
    vntp_probe_set_bitrates(&x.p, 100000, 300000, 1000000, 0, x.out, 8);  // -> complete
    vntp_probe_set_estimated_bitrate(&x.p, 1000000, VNTP_LIMIT_DELAY, 10000000, x.out, 8);
    vntp_probe_set_estimated_bitrate(&x.p, 660000, VNTP_LIMIT_DELAY, 11000000, x.out, 8);
    EXPECT_EQ(x.p.before_large_drop_bps, 0);  // 66 % is not a large drop
    // Back to 1000000 first, since a drop is measured from the estimate before it: 600000 straight
    // after 660000 would be a fall to about 91 % and would not count.
    vntp_probe_set_estimated_bitrate(&x.p, 1000000, VNTP_LIMIT_DELAY, 11500000, x.out, 8);
    vntp_probe_set_estimated_bitrate(&x.p, 600000, VNTP_LIMIT_DELAY, 12000000, x.out, 8);
    EXPECT_EQ(x.p.before_large_drop_bps, 1000000);
    EXPECT_EQ(x.p.last_large_drop_us, 12000000);
    vntp_probe_set_rapid_recovery(&x.p, 0);
    EXPECT_EQ(vntp_probe_request_probe(&x.p, 13000000, x.out, 8), 0);  // neither in ALR nor rapid recovery
    vntp_probe_set_alr_start_time(&x.p, 12500000);
    int32_t n = vntp_probe_request_probe(&x.p, 13000000, x.out, 8);
    // The recovery probe aims at 0.85 x the 1000000 held before the drop.
    EXPECT_EQ(x.targets(n), (V{850000}));
    EXPECT_EQ(vntp_probe_request_probe(&x.p, 13100000, x.out, 8), 0);  // one drop probe per 5 s
}

TEST(ProbeController, PeriodicAlrProbing)
{
    Probe x;
    vntp_probe_on_network_availability(&x.p, 1, 0, x.out, 8);
    vntp_probe_set_bitrates(&x.p, 100000, 300000, 5000000, 0, x.out, 8);  // waiting
    EXPECT_EQ(vntp_probe_process(&x.p, 1000001, x.out, 8), 0);
    EXPECT_EQ(x.p.state, VNTP_PROBE_COMPLETE);  // no result within 1 s
    vntp_probe_set_alr_probing(&x.p, 1);
    vntp_probe_set_alr_start_time(&x.p, 2000000);
    EXPECT_EQ(vntp_probe_process(&x.p, 6999999, x.out, 8), 0);
    int32_t n = vntp_probe_process(&x.p, 7000000, x.out, 8);
    // 5 s after the ALR start at 2000000 the probe is due, at 2 x the 300000 estimate; one
    // microsecond earlier it was not.
    EXPECT_EQ(x.targets(n), (V{600000}));
}

TEST(ProbeController, LimitedCause)
{
    struct {
        int32_t delay, rtt, loss, want;
    } cases[] = {
        {1, 1, 0, VNTP_LIMIT_DELAY_RISING},    {2, 0, 3, VNTP_LIMIT_DELAY_RISING}, {0, 1, 0, VNTP_LIMIT_RTT},
        {0, 0, 0, VNTP_LIMIT_LOSS_INCREASING}, {0, 0, 1, VNTP_LIMIT_LOSS},         {0, 0, 2, VNTP_LIMIT_LOSS},
        {0, 0, 3, VNTP_LIMIT_DELAY},
    };
    // The table fixes the precedence: a nonzero delay state wins over the others, then RTT, and
    // the loss state decides last.
    for (auto &c : cases) EXPECT_EQ(vntp_get_bandwidth_limited_cause(c.delay, c.rtt, c.loss), c.want);
}

TEST(AlrDetector, StartsAtBudgetLevelAboveForty)
{
    vntp_alr_s a;
    vntp_alr_init(&a);
    vntp_alr_set_estimated_bitrate(&a, 1000000);
    EXPECT_EQ(a.budget_kbps, 800);
    // Half a second at 800 kbps is 50000 bytes, the scale for the levels below. The budget grows
    // by 100 bytes per ms, so 250 ms give 25000, less the 1000 sent.
    EXPECT_EQ(a.max_budget, 50000);
    vntp_alr_on_bytes_sent(&a, 1000, 1000000);  // first call only takes the time
    EXPECT_EQ(vntp_alr_start_time(&a), VNTP_TIME_NONE);
    vntp_alr_on_bytes_sent(&a, 1000, 1250000);
    EXPECT_EQ(a.budget_left, 24000);  // level 0.48
    EXPECT_EQ(vntp_alr_start_time(&a), 1250000);
    // sending far above the budget ends it below -0.6
    int64_t t = 1250000;
    while (vntp_alr_start_time(&a) != VNTP_TIME_NONE && t < 3000000) vntp_alr_on_bytes_sent(&a, 20000, t += 10000);
    // A step earns 1000 bytes and spends 20000: 24000, 5000, -14000, -33000. The third step passes
    // -0.6 x 50000; the time limit in the loop stops it should ALR never end.
    EXPECT_LT(a.budget_left, -30000);
}

// The start threshold is strict: a level of exactly 0.40 does not begin ALR.
TEST(AlrDetector, BelowFortyPercentIsNotAlr)
{
    vntp_alr_s a;
    vntp_alr_init(&a);
    vntp_alr_set_estimated_bitrate(&a, 1000000);
    vntp_alr_on_bytes_sent(&a, 0, 0);
    vntp_alr_on_bytes_sent(&a, 1000, 210000);  // 21000 - 1000 = 20000: level 0.40
    EXPECT_EQ(vntp_alr_start_time(&a), VNTP_TIME_NONE);
}

struct Badj {
    vntp_badj_s b;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    Badj(float lo, float hi) { EXPECT_EQ(vntp_badj_init(&b, lo, hi), 0); }
    ~Badj() { vntp_badj_destroy(&b); }
    // Frames at 30 fps making `bps` for `seconds`, from `t` (ms).
    int64_t feed(int64_t t, int64_t bps, int seconds)
    {
        // 30 frames of 33 ms last 990 ms, so the real rate is about 1 % above bps; the 3 %
        // tolerances of the caller absorb this and the integer division.
        for (int i = 0; i < 30 * seconds; i++, t += 33) vntp_badj_update(&b, bps / 8 / 30, t);
        return t;
    }
};

TEST(BitrateAdjuster, CompensatesOvershootWithinBounds)
{
    struct {
        int64_t measured;
        uint32_t want;
    } cases[] = {{1200000, 900000}, {400000, 1000000}, {950000, 1000000}};
    for (auto &c : cases) {
        Badj a(0.5f, 1.0f);
        vntp_badj_set_target_bps(&a.b, 1000000);
        a.feed(1000, c.measured, 3);
        uint32_t est = 0;
        ASSERT_TRUE(vntp_badj_estimated_bps(&a.b, 1000 + 89 * 33, &est));
        EXPECT_NEAR(double(est), double(c.measured), c.measured * 0.03) << c.measured;
        // Half of an overshoot is taken off: 1200000 is 200000 too much, giving 1000000 - 100000.
        // Undershoot cannot raise the result, as the upper factor 1.0 holds it at the target.
        EXPECT_NEAR(double(vntp_badj_adjusted_bps(&a.b)), double(c.want), c.want * 0.03) << c.measured;
    }
}

TEST(BitrateAdjuster, SmallTargetChangesKeepTheAdjustment)
{
    Badj a(0.5f, 1.0f);
    vntp_badj_set_target_bps(&a.b, 1000000);
    a.feed(1000, 1200000, 3);
    uint32_t adjusted = vntp_badj_adjusted_bps(&a.b);
    // Makes sure a correction is in force; otherwise the next comparison would show little.
    ASSERT_LT(adjusted, 950000u);
    vntp_badj_set_target_bps(&a.b, 1050000);
    EXPECT_EQ(vntp_badj_adjusted_bps(&a.b), adjusted);
    vntp_badj_set_target_bps(&a.b, 1300000);
    // A 5 % change kept the old correction, while 30 % drops it and starts again from the new
    // target.
    EXPECT_EQ(vntp_badj_adjusted_bps(&a.b), 1300000u);
}

TEST(BitrateAdjuster, RefusesBadBounds)
{
    vntp_badj_s b;
    EXPECT_EQ(vntp_badj_init(&b, 0.0f, 1.0f), -1);
    EXPECT_EQ(vntp_badj_init(&b, 0.8f, 0.5f), -1);
    vntp_badj_set_target_bps(&b, 1000);  // ignored before a successful init
    // b was never set by the test, so a refused init must still leave the target at zero.
    EXPECT_EQ(vntp_badj_target_bps(&b), 0u);
}

}  // namespace
