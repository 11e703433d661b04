/*
 * Turns readings taken on each beat into decisions about a lane, using plain arithmetic with no
 * allocation, locking or clock of its own. State lives in structs and counters that the caller
 * owns and passes back in, so calls on one object must not overlap. The lane state machine and the
 * far detector count calls rather than time, which means their thresholds stretch or shrink with
 * the calling rate.
 */
#include "mix/vntp_mcal.h"

#include <stddef.h>
#include <string.h>

/* Stops at INT32_MAX, so a very long run cannot overflow and fall back below its threshold. */
static int32_t inc_sat(int32_t v) { return v < INT32_MAX ? v + 1 : v; }
static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
static int64_t clamp64(int64_t v, int64_t lim) { return v > lim ? lim : (v < -lim ? -lim : v); }

const char *vntp_mcal_state_name(int32_t state)
{
    switch (state) {
    case VNTP_MCAL_JOINING: return "JOINING";
    case VNTP_MCAL_LIVE: return "LIVE";
    case VNTP_MCAL_LAGGING: return "LAGGING";
    case VNTP_MCAL_STALLED: return "STALLED";
    default: return "?";
    }
}

void vntp_mcal_cfg_default(vntp_mcal_cfg_s *cfg)
{
    if (!cfg) return;
    cfg->tolerance_us = 40000;
    cfg->live_beats = 30;
    cfg->lag_beats = 10;
    cfg->stall_us = 500000;
}

void vntp_mcal_sm_init(vntp_mcal_sm_s *sm)
{
    if (sm) memset(sm, 0, sizeof(*sm));
}

/* Clearing both runs makes the next transition earn its full count again, whatever the previous
   state had counted. */
static void enter(vntp_mcal_sm_s *sm, int32_t state)
{
    sm->state = state;
    sm->in_run = 0;
    sm->out_run = 0;
    sm->transitions++;
}

/* Silence is judged first, then missing data, then the error. With the defaults, 30 in-tolerance
   beats in a row lift JOINING or LAGGING to LIVE, and 10 out-of-tolerance beats in a row drop LIVE
   to LAGGING. A call without data leaves both runs as they are. */
int32_t vntp_mcal_sm_step(vntp_mcal_sm_s *sm, const vntp_mcal_cfg_s *cfg, int32_t synced, int32_t has_data,
                          int64_t error_us, int64_t silence_us)
{
    if (!sm) return VNTP_MCAL_STALLED;
    vntp_mcal_cfg_s c;
    vntp_mcal_cfg_default(&c);
    if (cfg) {
        /* A zero field keeps its default, so zero cannot serve as a real threshold. */
        if (cfg->tolerance_us) c.tolerance_us = cfg->tolerance_us;
        if (cfg->live_beats) c.live_beats = cfg->live_beats;
        if (cfg->lag_beats) c.lag_beats = cfg->lag_beats;
        if (cfg->stall_us) c.stall_us = cfg->stall_us;
    }
    if (silence_us >= (int64_t)c.stall_us) {
        if (sm->state != VNTP_MCAL_STALLED) enter(sm, VNTP_MCAL_STALLED);
        return VNTP_MCAL_STALLED;
    }
    if (sm->state == VNTP_MCAL_STALLED) enter(sm, VNTP_MCAL_JOINING);
    if (!has_data) return sm->state;
    if (synced) {
        if (abs64(error_us) > (int64_t)c.tolerance_us) {
            sm->out_run = inc_sat(sm->out_run);
            sm->in_run = 0;
        } else {
            sm->in_run = inc_sat(sm->in_run);
            sm->out_run = 0;
        }
        if (sm->state == VNTP_MCAL_LIVE && (uint32_t)sm->out_run >= c.lag_beats) enter(sm, VNTP_MCAL_LAGGING);
        else if ((sm->state == VNTP_MCAL_JOINING || sm->state == VNTP_MCAL_LAGGING) &&
                 (uint32_t)sm->in_run >= c.live_beats)
            enter(sm, VNTP_MCAL_LIVE);
    } else {
        sm->in_run = 0;
        sm->out_run = 0;
        if (sm->state == VNTP_MCAL_LIVE) enter(sm, VNTP_MCAL_JOINING);
    }
    return sm->state;
}

/* Hysteresis on the size of the offset: below 5000 is near, above 20000 is far, and the band
   between leaves both runs untouched. Thirty far readings set the flag and sixty near ones clear
   it. Disabling clears the runs but keeps the flag and the holdoff. */
int32_t vntp_mcal_far_update(vntp_mcal_far_s *far, int64_t offset_us, int32_t enabled)
{
    if (!far) return 0;
    if (!enabled) {
        far->far_run = 0;
        far->near_run = 0;
        return far->far;
    }
    const int32_t had = far->holdoff;
    if (far->holdoff > 0) far->holdoff--;
    /* After a clear the flag cannot return for 300 enabled updates; far_run keeps growing
       meanwhile, so a lane that stayed far is flagged on the 300th. */
    const int may_set = had == 0 || far->holdoff == 0;
    const int64_t a = abs64(offset_us);
    if (a >= 5000 && a <= 20000) return far->far;
    if (a < 5000) {
        far->far_run = 0;
        far->near_run = inc_sat(far->near_run);
        if (far->near_run >= 60 && far->far) {
            far->far = 0;
            far->holdoff = 300;
        }
    } else {
        far->near_run = 0;
        far->far_run = inc_sat(far->far_run);
        if (far->far_run >= 30 && !far->far && may_set) {
            far->far = 1;
            far->entries++;
        }
    }
    return far->far;
}

/* Moves by at most 2000 a call and keeps the result within the limit. From 0, a measured 5000
   gives 2000 either way; 800 gives 400 with halve set and 800 without. */
static int64_t acou(int64_t current, int64_t measured, int64_t limit, int halve)
{
    const int64_t lim = abs64(limit);
    if (abs64(measured) <= 1000) {
        if (measured == 0) return clamp64(current, lim);
        if (halve) measured /= 2;
    }
    return clamp64(current + clamp64(measured, 2000), lim);
}

int64_t vntp_mcal_acou_step(int64_t current, int64_t measured, int64_t limit)
{
    return acou(current, measured, limit, 1);
}

int64_t vntp_mcal_acou_apply(int64_t current, int64_t measured, int64_t limit)
{
    return acou(current, measured, limit, 0);
}

int32_t vntp_mcal_acou_confirm(int32_t *cands, int32_t *count, int32_t candidate, int32_t tolerance)
{
    if (!cands || !count) return 0;
    if (*count < 0) *count = 0;
    if (*count < 3) {
        cands[(*count)++] = candidate;
        if (*count < 3) return 0;
    } else {
        cands[0] = cands[1];
        cands[1] = cands[2];
        cands[2] = candidate;
    }
    int32_t lo = cands[0], hi = cands[0];
    for (int i = 1; i < 3; ++i) {
        if (cands[i] < lo) lo = cands[i];
        if (cands[i] > hi) hi = cands[i];
    }
    const int64_t tol = abs64(tolerance);
    return (int64_t)hi - lo <= tol;
}

/* Follows a falling level at once but rises by at most 0.7 % a call: a floor of 100 with a level
   of 500 becomes 100.7. A floor of zero takes the level directly. */
double vntp_mcal_nf_track(double floor, double level)
{
    if (!(level > 0.0)) level = 0.0;
    if (floor <= 0.0) return level;
    const double risen = floor * 1.007;
    return level < risen ? level : risen;
}

int32_t vntp_mcal_snr_ok(double floor, double level) { return floor > 0.0 && level >= 4.0 * floor; }

int64_t vntp_mcal_slew(int64_t current, int64_t target, int64_t elapsed_ms, int64_t rate_per_s)
{
    if (elapsed_ms == 0) return target;
    if (rate_per_s == 0) return current;
    const int64_t prod = rate_per_s * elapsed_ms;
    /* Rounds up so that a slow rate still moves: 5 per second over 20 ms is 0.1, which becomes a
       step of 1. */
    const int64_t step = prod / 1000 + (prod % 1000 > 0 ? 1 : 0);
    if (target > current) return target - current > step ? current + step : target;
    if (target < current) return current - target > step ? current - step : target;
    return current;
}

int32_t vntp_mcal_setpoint_ms(const int32_t *delays_ms, const int32_t *states, int32_t count,
                              int32_t floor_ms)
{
    if (!delays_ms || !states || count <= 0) return floor_ms;
    int32_t best = floor_ms;
    for (int32_t i = 0; i < count; ++i)
        if (states[i] == VNTP_MCAL_LIVE && delays_ms[i] > best) best = delays_ms[i];
    return best;
}

void vntp_mcal_span_add(int64_t value, int64_t *min, int64_t *max, int32_t *seeded)
{
    if (value == 0 || !min || !max || !seeded) return;
    if (!*seeded) {
        *min = value;
        *max = value;
        *seeded = 1;
        return;
    }
    if (value < *min) *min = value;
    if (value > *max) *max = value;
}

/* With position 1000, window 200 and threshold 500, a reference of 1100 gives 1, 1400 gives 0 and
   1600 gives 2. */
int32_t vntp_mcal_jump_verdict(uint64_t position, uint64_t reference, uint64_t threshold, uint64_t window)
{
    if ((int64_t)position < 0) return 2;
    if (reference < position + window) return 1;
    return reference - position > threshold ? 2 : 0;
}

int64_t vntp_mcal_to_group_mono(int64_t time, int64_t lane_base, int64_t group_base)
{
    return time == 0 ? 0 : time + group_base - lane_base;
}
