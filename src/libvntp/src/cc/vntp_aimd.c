/*
 * Moves a bitrate estimate up or down from the over-use detector's state and the measured
 * throughput. Each update settles on hold, increase or decrease, computes a candidate rate and
 * passes it to clamp_and_store, which applies the bounds. Both directions share the link capacity
 * tracker: decreases feed it, and increases ask it whether to grow additively or multiplicatively.
 * Until the estimate is initialised, only an over-use signal moves it. vntp_aimd_init must run
 * first, because unset times are VNTP_TIME_NONE, not 0.
 */
#include "cc/vntp_aimd.h"

#include <math.h>
#include <string.h>

#include "cc/vntp_cc_types.h"
#include "cc/vntp_trendline.h"

#define INIT_WINDOW_US 5000000

void vntp_aimd_init(vntp_aimd_s *rc)
{
    if (!rc) return;
    memset(rc, 0, sizeof *rc);
    rc->min_bps = 5000;
    rc->max_bps = 30000000;
    rc->current_bps = 30000000;
    rc->latest_throughput_bps = 30000000;
    vntp_link_capacity_init(&rc->capacity);
    rc->state = VNTP_AIMD_HOLD;
    rc->last_change_us = rc->last_decrease_us = rc->first_throughput_us = VNTP_TIME_NONE;
    rc->beta = 0.85;
    rc->increase_gain_pct = 100;
    rc->rtt_us = 200000;
    rc->network_estimate.lower_bps = rc->network_estimate.upper_bps = VNTP_TIME_NONE;
    rc->current_as_min_upper = 1;
}

static int known_bound(int64_t v) { return v != VNTP_TIME_NONE && v != INT64_MAX; }

/* Network-estimate bounds, the maximum and the minimum, applied to a new bitrate. */
static void clamp_and_store(vntp_aimd_s *rc, int64_t next)
{
    const vntp_network_estimate_s *ne = &rc->network_estimate;
    if (!rc->bounded_increase_off && rc->network_estimate_present && known_bound(ne->upper_bps)) {
        int64_t bound = ne->upper_bps;
        /* With the flag set, an upper bound below the current rate stops growth but does not cut:
           current 2,000,000, bound 1,500,000 and next 2,100,000 give 2,000,000. */
        if (rc->current_as_min_upper && rc->current_bps > bound) bound = rc->current_bps;
        if (next > bound) next = bound;
    }
    /* The lower bound only softens decreases. A lower_bps of 1,000,000 with beta 0.85 lifts a
       candidate of 600,000 to 850,000, or just to the current rate if that is less, so a decrease
       cannot turn into an increase. */
    if (rc->network_estimate_present && known_bound(ne->lower_bps) && next < rc->current_bps) {
        int64_t floor_bps = llround((double)ne->lower_bps * rc->beta);
        if (next < floor_bps) next = floor_bps;
        if (next > rc->current_bps) next = rc->current_bps;
    }
    if (next > rc->max_bps) next = rc->max_bps;
    /* The minimum comes last and so wins over every other bound. */
    rc->current_bps = next > rc->min_bps ? next : rc->min_bps;
}

/* Growth in bit/s per second: about one average packet per response time of 2 * RTT + 200 ms. At
   1,000,000 bit/s a 33,333 µs frame has 4167 bytes, hence 4 packets of 1042 bytes, and an RTT of
   200 ms gives 13,893. The floor is 4000. */
static int64_t additive_rate(const vntp_aimd_s *rc)
{
    int64_t frame_bytes = (rc->current_bps * 33333 + 4000000) / 8000000;
    int64_t packets = (frame_bytes + 1199) / 1200;
    if (packets < 1) packets = 1;
    int64_t packet_bytes = llround((double)frame_bytes / (double)packets);
    int64_t rate = packet_bytes * 8000000 / (2 * rc->rtt_us + 200000);
    if (rc->increase_gain_pct != 100) rate = rate * rc->increase_gain_pct / 100;
    return rate < 4000 ? 4000 : rate;
}

static int64_t increase(vntp_aimd_s *rc, int64_t now, int64_t throughput)
{
    if (throughput > vntp_link_capacity_upper_bps(&rc->capacity)) vntp_link_capacity_reset(&rc->capacity);
    /* Growth may not run far ahead of what gets through: a throughput of 1,000,000 caps it at
       1,510,000. A rate already above the cap is left alone, not lowered. */
    int64_t limit = llround(1.5 * (double)throughput) + 10000;
    int64_t next = rc->current_bps;
    if ((rc->in_alr && rc->no_increase_in_alr) || rc->current_bps >= limit) {
        /* The clock moves on although the rate does not, otherwise the blocked time would be paid
           out as one large step later. */
        rc->last_change_us = now;
        return next;
    }
    int64_t step;
    if (vntp_link_capacity_has_estimate(&rc->capacity)) {
        int64_t since = rc->last_change_us == VNTP_TIME_NONE ? 0 : now - rc->last_change_us;
        step = (int64_t)((double)since * 1e-6 * (double)additive_rate(rc));
    } else {
        double factor = 0.08;
        if (rc->last_change_us != VNTP_TIME_NONE) {
            double secs = (double)(now - rc->last_change_us) / 1e6;
            /* At most 8 % per second, with the elapsed time capped at 1 s: 500 ms at 1,000,000
               bit/s adds 39,230. */
            factor = pow(1.08, secs < 1 ? secs : 1) - 1;
        }
        step = llround((double)rc->current_bps * factor);
        /* Keeps low rates and very short intervals from stalling the growth. */
        if (step < 1000) step = 1000;
    }
    next = rc->current_bps + step;
    if (next > limit) next = limit;
    rc->last_change_us = now;
    return next;
}

static int64_t decrease(vntp_aimd_s *rc, int64_t now, int64_t throughput)
{
    /* A throughput of 1,000,000 with beta 0.85 gives 845,000 after the 5000 are taken off. */
    int64_t d = llround((double)throughput * rc->beta);
    if (d > 5000) d -= 5000;
    /* Throughput can exceed the current rate, which would make this no decrease at all; the
       capacity estimate then serves as the base. */
    if (d > rc->current_bps && vntp_link_capacity_has_estimate(&rc->capacity))
        d = llround((double)vntp_link_capacity_estimate_bps(&rc->capacity) * rc->beta);
    /* Has to read initialised before it is set below, so that a first over-use records no decrease
       size. */
    if (rc->initialised && throughput < rc->current_bps)
        rc->last_decrease_bps = d < rc->current_bps ? rc->current_bps - d : 0;
    /* A capacity that the throughput contradicts is reset before the new sample goes in, not
       after. */
    if (throughput < vntp_link_capacity_lower_bps(&rc->capacity)) vntp_link_capacity_reset(&rc->capacity);
    rc->initialised = 1;
    vntp_link_capacity_on_overuse(&rc->capacity, throughput);
    /* Back to hold at once, so the next normal signal starts an increase. */
    rc->state = VNTP_AIMD_HOLD;
    rc->last_change_us = rc->last_decrease_us = now;
    return d < rc->current_bps ? d : rc->current_bps;
}

int64_t vntp_aimd_update(vntp_aimd_s *rc, int64_t now, int32_t detector_state, int64_t throughput)
{
    if (!rc) return 0;
    if (!rc->initialised && throughput >= 0) {
        /* The first throughput only starts the timer; one that comes more than 5 s later is
           adopted as the estimate. */
        if (rc->first_throughput_us == VNTP_TIME_NONE) {
            rc->first_throughput_us = now;
        } else if (now - rc->first_throughput_us > INIT_WINDOW_US) {
            rc->current_bps = rc->latest_throughput_bps = throughput;
            rc->initialised = 1;
        }
    }
    if (throughput < 0) throughput = rc->latest_throughput_bps;
    else rc->latest_throughput_bps = throughput;
    if (!rc->initialised && detector_state != VNTP_BW_OVERUSING) return rc->current_bps;

    if (detector_state == VNTP_BW_OVERUSING) {
        rc->state = VNTP_AIMD_DECREASE;
    } else if (detector_state == VNTP_BW_UNDERUSING) {
        rc->state = VNTP_AIMD_HOLD;
    } else if (rc->state == VNTP_AIMD_HOLD) {
        rc->state = VNTP_AIMD_INCREASE;
        /* Holding time does not count as growth time: the first step is at most 1000 bit/s when
           multiplicative and 0 when additive. */
        rc->last_change_us = now;
    }

    int64_t next = rc->current_bps;
    if (rc->state == VNTP_AIMD_INCREASE) next = increase(rc, now, throughput);
    else if (rc->state == VNTP_AIMD_DECREASE) next = decrease(rc, now, throughput);
    /* Runs in hold as well, so changed limits take effect without a step. */
    clamp_and_store(rc, next);
    return rc->current_bps;
}

void vntp_aimd_set_estimate(vntp_aimd_s *rc, int64_t bps, int64_t now)
{
    if (!rc) return;
    int64_t before = rc->current_bps;
    rc->initialised = 1;
    clamp_and_store(rc, bps);
    rc->last_change_us = now;
    if (rc->current_bps < before) rc->last_decrease_us = now;
}

static int64_t reduction_interval(const vntp_aimd_s *rc)
{
    int64_t rtt = rc->rtt_us;
    return rtt < 10000 ? 10000 : rtt > 200000 ? 200000 : rtt;
}

int vntp_aimd_time_to_reduce_further(const vntp_aimd_s *rc, int64_t now, int64_t throughput)
{
    if (!rc) return 0;
    if (rc->last_change_us == VNTP_TIME_NONE || now - rc->last_change_us >= reduction_interval(rc)) return 1;
    /* Before the interval is over, a further cut is allowed only if throughput is under half the
       estimate, such as 900,000 against 2,000,000. */
    if (rc->initialised) return throughput < llround((double)rc->current_bps / 2);
    return 0;
}

int vntp_aimd_initial_time_to_reduce_further(const vntp_aimd_s *rc, int64_t now)
{
    if (!rc || !rc->initialised) return 0;
    return rc->last_change_us == VNTP_TIME_NONE || now - rc->last_change_us >= reduction_interval(rc);
}

void vntp_aimd_set_rtt(vntp_aimd_s *rc, int64_t rtt_us)
{
    /* Stored unclamped: additive_rate uses it as it is, while reduction_interval limits its own
       copy. */
    if (rc) rc->rtt_us = rtt_us;
}

void vntp_aimd_set_in_alr(vntp_aimd_s *rc, int in_alr)
{
    if (rc) rc->in_alr = in_alr ? 1 : 0;
}

/* Copies the estimate; NULL withdraws the earlier one. */
void vntp_aimd_set_network_state_estimate(vntp_aimd_s *rc, const vntp_network_estimate_s *est)
{
    if (!rc) return;
    rc->network_estimate_present = est != NULL;
    if (est) rc->network_estimate = *est;
    else rc->network_estimate.lower_bps = rc->network_estimate.upper_bps = VNTP_TIME_NONE;
}

void vntp_aimd_set_start_bitrate(vntp_aimd_s *rc, int64_t bps)
{
    if (!rc) return;
    /* Not clamped here; the next update applies the bounds. */
    rc->current_bps = rc->latest_throughput_bps = bps;
    rc->initialised = 1;
}

void vntp_aimd_set_min_bitrate(vntp_aimd_s *rc, int64_t bps)
{
    if (!rc) return;
    rc->min_bps = bps;
    /* Raising the minimum lifts the current rate at once, while lowering it leaves the rate as it
       is. */
    if (rc->current_bps < bps) rc->current_bps = bps;
}

void vntp_aimd_set_beta(vntp_aimd_s *rc, int32_t percent)
{
    if (!rc) return;
    if (percent < 50) percent = 50;
    if (percent > 99) percent = 99;
    rc->beta = percent / 100.0;
}

void vntp_aimd_set_increase_gain(vntp_aimd_s *rc, int32_t percent)
{
    if (!rc) return;
    if (percent < 50) percent = 50;
    if (percent > 1000) percent = 1000;
    /* Scales additive growth only; the multiplicative step ignores it. */
    rc->increase_gain_pct = percent;
}

int vntp_aimd_valid_estimate(const vntp_aimd_s *rc) { return rc && rc->initialised; }
int64_t vntp_aimd_latest_estimate_bps(const vntp_aimd_s *rc) { return rc ? rc->current_bps : 0; }
