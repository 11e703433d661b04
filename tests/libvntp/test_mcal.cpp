// The lane state machine, far detector and acoustic helpers of the multi-camera group.
#include <gtest/gtest.h>

extern "C" {
#include "mix/vntp_mcal.h"
}

namespace {

// Feeds n identical steps that carry data and report no silence, so a stall can't interfere, and
// returns the state after the last one. The null config selects the defaults. With n = 0 it
// returns -1.
int32_t beats(vntp_mcal_sm_s& sm, int n, int64_t error, int32_t synced = 1)
{
    int32_t s = -1;
    for (int i = 0; i < n; ++i) s = vntp_mcal_sm_step(&sm, nullptr, synced, 1, error, 0);
    return s;
}

}  // namespace

TEST(McalStateMachine, JoinLiveLagStall)
{
    vntp_mcal_sm_s sm;
    vntp_mcal_sm_init(&sm);
    // The run goes on from 1000 to -40000, so neither the sign nor a changed error restarts it,
    // only whether the magnitude is within tolerance.
    EXPECT_EQ(beats(sm, 29, 1000), VNTP_MCAL_JOINING);
    EXPECT_EQ(beats(sm, 1, -40000), VNTP_MCAL_LIVE) << "the 30th in-tolerance beat (|error| = tolerance counts)";

    // 40001 is one past the tolerance. The single good beat that follows has to clear the count:
    // were the nine kept, the first beat at 50000 would be the tenth and the lane would already
    // lag.
    EXPECT_EQ(beats(sm, 9, 40001), VNTP_MCAL_LIVE);
    EXPECT_EQ(beats(sm, 1, 0), VNTP_MCAL_LIVE) << "nine out of tolerance, then one in: still LIVE";
    EXPECT_EQ(beats(sm, 9, 50000), VNTP_MCAL_LIVE);
    EXPECT_EQ(beats(sm, 1, 50000), VNTP_MCAL_LAGGING) << "ten in a row";
    EXPECT_EQ(beats(sm, 3, 0, 0), VNTP_MCAL_LAGGING) << "losing sync leaves LAGGING as it is";
    // The three unsynced beats before this had error 0 but did not count towards recovery;
    // otherwise 3 + 29 would have passed 30 and given LIVE here.
    EXPECT_EQ(beats(sm, 29, 0), VNTP_MCAL_LAGGING);
    EXPECT_EQ(beats(sm, 1, 0), VNTP_MCAL_LIVE) << "back only after a full run";
    EXPECT_EQ(beats(sm, 1, 0, 0), VNTP_MCAL_JOINING) << "losing sync sends LIVE to JOINING";

    // Without data the state holds; silence stalls at the stall time, not a microsecond before.
    EXPECT_EQ(vntp_mcal_sm_step(&sm, nullptr, 1, 0, 0, 499999), VNTP_MCAL_JOINING);
    // Taken while still JOINING, so that two steps spent in STALLED show up as a single
    // transition.
    const uint32_t before = sm.transitions;
    EXPECT_EQ(vntp_mcal_sm_step(&sm, nullptr, 1, 0, 0, 500000), VNTP_MCAL_STALLED);
    EXPECT_EQ(vntp_mcal_sm_step(&sm, nullptr, 1, 0, 0, 900000), VNTP_MCAL_STALLED);
    EXPECT_EQ(sm.transitions, before + 1);
    EXPECT_EQ(vntp_mcal_sm_step(&sm, nullptr, 1, 0, 0, 0), VNTP_MCAL_JOINING) << "STALLED leaves through JOINING";

    // An error of 150 is outside this tolerance of 100 but far inside the default 40000, so 30
    // beats would reach LIVE if the config were ignored.
    vntp_mcal_cfg_s cfg{100, 0, 0, 1000};
    vntp_mcal_sm_init(&sm);
    for (int i = 0; i < 30; ++i) vntp_mcal_sm_step(&sm, &cfg, 1, 1, 150, 0);
    EXPECT_EQ(sm.state, VNTP_MCAL_JOINING) << "the group's own tolerance";
    // Silence decides even when the step carries data and its error is 0.
    EXPECT_EQ(vntp_mcal_sm_step(&sm, &cfg, 1, 1, 0, 1000), VNTP_MCAL_STALLED) << "and its own stall time";
    EXPECT_EQ(vntp_mcal_sm_step(nullptr, nullptr, 1, 1, 0, 0), VNTP_MCAL_STALLED);

    EXPECT_STREQ(vntp_mcal_state_name(2), "LAGGING");
    EXPECT_STREQ(vntp_mcal_state_name(4), "?");
}

TEST(McalFar, SetsOnThirtiethClearsOnSixtiethAndHoldsOff)
{
    vntp_mcal_far_s far{};
    for (int i = 1; i < 30; ++i) ASSERT_EQ(vntp_mcal_far_update(&far, 25000, 1), 0) << i;
    // Values between 5 and 20 ms neither advance nor reset a run.
    EXPECT_EQ(vntp_mcal_far_update(&far, -12000, 1), 0);
    // The magnitude is what counts: 29 updates at 25000 plus this one at -25000 make 30, with the
    // -12000 in between left out.
    EXPECT_EQ(vntp_mcal_far_update(&far, -25000, 1), 1) << "the 30th update above 20 ms";
    EXPECT_EQ(far.entries, 1u);
    for (int i = 1; i < 60; ++i) ASSERT_EQ(vntp_mcal_far_update(&far, 1000, 1), 1) << i;
    EXPECT_EQ(vntp_mcal_far_update(&far, 1000, 1), 0) << "the 60th update below 5 ms";
    // Far again at once: blocked until the 300th update after clearing.
    int updates = 0;
    while (vntp_mcal_far_update(&far, 30000, 1) == 0 && updates < 1000) ++updates;
    // The loop counts only the calls that returned 0, so the call that set the flag is added. By
    // then the run of 30 is long complete and only the hold-off delays it.
    EXPECT_EQ(updates + 1, 300);
    EXPECT_EQ(far.entries, 2u);
    // Disabled: runs reset, the flag kept.
    EXPECT_EQ(vntp_mcal_far_update(&far, 0, 0), 1);
    EXPECT_EQ(far.near_run, 0);
    EXPECT_EQ(vntp_mcal_far_update(nullptr, 0, 1), 0);
}

TEST(McalAcoustic, StepApplyAndConfirm)
{
    struct Step {
        int64_t current, measured, limit, step, apply;
    };
    // The step column halves measurements up to 1000 (500 gives 250, 1 truncates to 0), while
    // larger ones count in full up to 2000. The apply column skips the halving. Both clamp the sum
    // to the limit's magnitude: 79000 + 2000 gives 80000, and a limit of -80000 acts like 80000.
    for (const Step& s :
         {Step{0, 500, 80000, 250, 500}, Step{0, 5000, 80000, 2000, 2000}, Step{79000, 5000, 80000, 80000, 80000},
          Step{0, -1001, 80000, -1001, -1001}, Step{90000, 0, -80000, 80000, 80000}, Step{0, 1, 80000, 0, 1},
          Step{-79500, -3000, 80000, -80000, -80000}}) {
        EXPECT_EQ(vntp_mcal_acou_step(s.current, s.measured, s.limit), s.step) << s.current << " " << s.measured;
        EXPECT_EQ(vntp_mcal_acou_apply(s.current, s.measured, s.limit), s.apply) << s.current << " " << s.measured;
    }

    int32_t cands[3];
    int32_t count = 0;
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 10000, 1000), 0);
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 10400, 1000), 0);
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 10900, 1000), 1);
    // The window slides to the last three candidates, whose spread of 1100 exceeds 1000.
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 11500, 1000), 0) << "10400 10900 11500";
    // The spread is 600, and the negative tolerance is taken by magnitude.
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 11000, -1000), 1) << "10900 11500 11000";
    count = 0;
    vntp_mcal_acou_confirm(cands, &count, 10000, 1000);
    vntp_mcal_acou_confirm(cands, &count, 10400, 1000);
    // Neighbours differ by only 400 and 700, but the first and last are 1100 apart, so closeness
    // to the previous candidate is not enough.
    EXPECT_EQ(vntp_mcal_acou_confirm(cands, &count, 11100, 1000), 0);
    EXPECT_EQ(vntp_mcal_acou_confirm(nullptr, &count, 1, 1), 0);
}

TEST(McalHelpers, FloorSlewSetpointSpanJumpAndTime)
{
    EXPECT_DOUBLE_EQ(vntp_mcal_nf_track(0.0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(vntp_mcal_nf_track(1.0, 0.5), 0.5) << "follows a falling level at once";
    EXPECT_DOUBLE_EQ(vntp_mcal_nf_track(1.0, 5.0), 1.007) << "rises at most 0.7 %";
    EXPECT_DOUBLE_EQ(vntp_mcal_nf_track(1.0, -3.0), 0.0);
    EXPECT_EQ(vntp_mcal_snr_ok(1.0, 4.0), 1);
    EXPECT_EQ(vntp_mcal_snr_ok(1.0, 3.99), 0);
    // A zero floor fails whatever the level is.
    EXPECT_EQ(vntp_mcal_snr_ok(0.0, 10.0), 0);

    // A rate of 0 means no limit, so the target is reached at once.
    EXPECT_EQ(vntp_mcal_slew(0, 100, 0, 5), 100);
    EXPECT_EQ(vntp_mcal_slew(0, 100, 10, 0), 0);
    // The rate is per 1000 units of elapsed time: 10 * 150 / 1000 = 1.5, rounded up.
    EXPECT_EQ(vntp_mcal_slew(0, 100, 10, 150), 2) << "ceil(1.5)";
    EXPECT_EQ(vntp_mcal_slew(100, 0, 10, 1000), 90);
    // The allowance of 10 would overshoot, so the result stops at the target.
    EXPECT_EQ(vntp_mcal_slew(5, 7, 10, 1000), 7);

    const int32_t delays[3] = {40, 90, 70};
    const int32_t states[3] = {VNTP_MCAL_LIVE, VNTP_MCAL_LAGGING, VNTP_MCAL_LIVE};
    // The LAGGING lane's 90 is ignored, leaving the larger of 40 and 70. The last argument is a
    // lower bound, which wins in the next case.
    EXPECT_EQ(vntp_mcal_setpoint_ms(delays, states, 3, 20), 70);
    EXPECT_EQ(vntp_mcal_setpoint_ms(delays, states, 3, 80), 80);
    EXPECT_EQ(vntp_mcal_setpoint_ms(nullptr, states, 3, 20), 20);
    EXPECT_EQ(vntp_mcal_setpoint_ms(delays, states, 0, 20), 20);

    int64_t lo = 0, hi = 0;
    int32_t seeded = 0;
    // A zero is not taken as a sample, so the span stays unseeded.
    vntp_mcal_span_add(0, &lo, &hi, &seeded);
    EXPECT_EQ(seeded, 0);
    vntp_mcal_span_add(50, &lo, &hi, &seeded);
    vntp_mcal_span_add(-20, &lo, &hi, &seeded);
    vntp_mcal_span_add(30, &lo, &hi, &seeded);
    EXPECT_EQ(lo, -20);
    EXPECT_EQ(hi, 50);

    EXPECT_EQ(vntp_mcal_jump_verdict(uint64_t(-5), 0, 10, 10), 2);
    // With 50 and 10 as the last arguments, gaps of 5, 100 and 40 between the first two give 1, 2
    // and 0.
    EXPECT_EQ(vntp_mcal_jump_verdict(100, 105, 50, 10), 1);
    EXPECT_EQ(vntp_mcal_jump_verdict(100, 200, 50, 10), 2);
    EXPECT_EQ(vntp_mcal_jump_verdict(100, 140, 50, 10), 0);

    // A zero time stays 0 instead of becoming 0 - 5 + 9 = 4; other times get the offset subtracted
    // and the base added, as in 100 - 30 + 1000.
    EXPECT_EQ(vntp_mcal_to_group_mono(0, 5, 9), 0);
    EXPECT_EQ(vntp_mcal_to_group_mono(100, 30, 1000), 1070);
}
