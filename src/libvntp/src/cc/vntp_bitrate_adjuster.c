/*
 * Shifts a target bitrate to offset the difference between it and the measured rate of the frames.
 * The caller sets a target, reports each frame to vntp_badj_update and reads back the adjusted
 * rate. Corrections need at least 30 frames and 1 s since the last evaluation. A successful init
 * sets the ready flag; after a failed init or a destroy the other calls do nothing or return 0.
 */
#include "cc/vntp_bitrate_adjuster.h"

#include <math.h>
#include <string.h>

#define WINDOW_MS 1500
#define MIN_FRAMES 30
#define MIN_INTERVAL_MS 1000
#define TOLERANCE 0.1

int32_t vntp_badj_init(vntp_badj_s *b, float min_fraction, float max_fraction)
{
    if (!b) return -1;
    memset(b, 0, sizeof *b);
    /* Written as negated comparisons so that NaN is rejected too. */
    if (!(min_fraction > 0) || !(max_fraction > 0) || max_fraction < min_fraction) return -1;
    if (vntp_rate_stats_init(&b->rate, WINDOW_MS, 8000.0f) != 0) {
        memset(b, 0, sizeof *b);
        return -1;
    }
    b->min_fraction = min_fraction;
    b->max_fraction = max_fraction;
    b->ready = 1;
    return 0;
}

void vntp_badj_destroy(vntp_badj_s *b)
{
    if (!b || !b->ready) return;
    vntp_rate_stats_destroy(&b->rate);
    b->ready = 0;
}

void vntp_badj_reset(vntp_badj_s *b)
{
    if (!b || !b->ready) return;
    b->target_bps = 0;
    b->last_adjusted_target_bps = 0;
    b->last_update_ms = 0;
    vntp_rate_stats_reset(&b->rate);
}

static int within(uint32_t v, uint32_t ref)
{
    /* Zero matches nothing, so the first target after a reset is taken over directly. */
    if (ref == 0) return 0;
    return fabs((double)v - (double)ref) <= TOLERANCE * (double)ref;
}

void vntp_badj_set_target_bps(vntp_badj_s *b, uint32_t bps)
{
    if (!b || !b->ready) return;
    /* Small changes keep the learned correction. The second test catches creeping: 1,000,000 to
       1,080,000 to 1,160,000 passes step by step, but the last is 16 % off the first. */
    if (!within(bps, b->target_bps) || !within(bps, b->last_adjusted_target_bps))
        b->adjusted_bps = b->last_adjusted_target_bps = bps;
    b->target_bps = bps;
}

uint32_t vntp_badj_target_bps(const vntp_badj_s *b) { return b && b->ready ? b->target_bps : 0; }
uint32_t vntp_badj_adjusted_bps(const vntp_badj_s *b) { return b && b->ready ? b->adjusted_bps : 0; }

int32_t vntp_badj_estimated_bps(vntp_badj_s *b, int64_t now_ms, uint32_t *out)
{
    if (!b || !b->ready) return 0;
    int64_t rate;
    if (!vntp_rate_stats_rate(&b->rate, now_ms, &rate)) return 0;
    if (out) *out = rate < 0 ? 0 : rate > UINT32_MAX ? UINT32_MAX : (uint32_t)rate;
    return 1;
}

void vntp_badj_update(vntp_badj_s *b, int64_t frame_bytes, int64_t now_ms)
{
    if (!b || !b->ready) return;
    vntp_rate_stats_update(&b->rate, frame_bytes, now_ms);
    b->frames_since_update++;
    /* The unsigned difference stays right when the 32-bit millisecond count wraps. */
    if (b->frames_since_update < MIN_FRAMES || (uint32_t)now_ms - b->last_update_ms < MIN_INTERVAL_MS) return;
    uint32_t estimate = b->target_bps;
    uint32_t measured;
    if (vntp_badj_estimated_bps(b, now_ms, &measured)) estimate = measured;
    double target = (double)b->target_bps;
    /* Any overshoot is corrected, an undershoot only beyond 10 %. With no measurement the estimate
       equals the target and nothing changes. */
    if (estimate > b->target_bps || target - estimate > TOLERANCE * target) {
        /* For a target of 1,000,000, a measured 1,200,000 gives 900,000 and a measured 800,000
           gives 1,100,000, before the fraction limits. */
        double candidate = target + 0.5 * (target - (double)estimate);
        double lo = (double)(uint32_t)(b->min_fraction * target),
               hi = (double)(uint32_t)(b->max_fraction * target);
        if (candidate < lo) candidate = lo;
        if (candidate > hi) candidate = hi;
        uint32_t next = (uint32_t)candidate;
        if (next != b->adjusted_bps) b->adjusted_bps = next;
    }
    b->last_update_ms = (uint32_t)now_ms;
    b->frames_since_update = 0;
    b->last_adjusted_target_bps = b->target_bps;
}
