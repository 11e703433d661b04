/*
 * Decides when to send probe clusters and at which bitrates, writing their configurations into the
 * caller's array. Probing starts once the network is available and a start bitrate is known, then
 * waits for estimates that justify going higher, and completes when they do not come or a ceiling
 * is reached. From the completed state, a raised maximum, a recent large drop or a long ALR period
 * can start it again. All probes pass through generate, which applies the limiting cause and moves
 * the state.
 */
#include "cc/vntp_probe_controller.h"

#include <math.h>
#include <string.h>

#include "cc/vntp_cc_types.h"

#define DEFAULT_MAX_BPS 5000000
#define WAIT_RESULT_US 1000000
#define ALR_PERIOD_US 5000000
#define ALR_RECENT_US 3000000
#define DROP_WINDOW_US 5000000

void vntp_probe_init(vntp_probe_s *p)
{
    if (!p) return;
    memset(p, 0, sizeof *p);
    p->limited_cause = VNTP_LIMIT_DELAY;
    p->rapid_recovery = 1;
    p->next_cluster_id = 1;
    p->max_bps = DEFAULT_MAX_BPS;
    p->min_to_probe_further_bps = INT64_MAX;
    p->alr_start_us = p->alr_end_us = VNTP_TIME_NONE;
}

/* Cluster numbering continues across a reset, so new ids do not repeat earlier ones. Network
   availability, the ALR start time and the two probing switches also survive; the zeroed start
   bitrate holds probing back until bitrates are set again. */
void vntp_probe_reset(vntp_probe_s *p, int64_t now)
{
    if (!p) return;
    p->limited_cause = VNTP_LIMIT_DELAY;
    p->state = VNTP_PROBE_INIT;
    p->min_to_probe_further_bps = INT64_MAX;
    p->last_probing_us = now;
    p->start_bps = p->estimated_bps = 0;
    p->max_bps = DEFAULT_MAX_BPS;
    p->alr_end_us = VNTP_TIME_NONE;
    p->last_large_drop_us = now;
    p->before_large_drop_bps = 0;
    p->last_drop_probe_us = now;
}

void vntp_probe_set_alr_probing(vntp_probe_s *p, int on)
{
    if (p) p->alr_probing = on ? 1 : 0;
}

void vntp_probe_set_rapid_recovery(vntp_probe_s *p, int on)
{
    if (p) p->rapid_recovery = on ? 1 : 0;
}

void vntp_probe_set_alr_start_time(vntp_probe_s *p, int64_t t)
{
    if (p) p->alr_start_us = t;
}

void vntp_probe_set_alr_ended_time(vntp_probe_s *p, int64_t t)
{
    if (p) p->alr_end_us = t;
}

static int32_t generate(vntp_probe_s *p, int64_t now, const int64_t *targets, int32_t count, int further,
                        vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!out || n <= 0) return 0;
    int32_t cause = p->limited_cause;
    /* Refusing here leaves the state and timers untouched, so a start blocked in the initial state
       can be tried again by a later call. */
    if (cause == VNTP_LIMIT_LOSS || cause == VNTP_LIMIT_DELAY_RISING || cause == VNTP_LIMIT_RTT) return 0;
    int64_t ceiling = p->max_bps;
    if (cause == VNTP_LIMIT_LOSS_INCREASING) {
        /* While loss still allows an increase, probes stay within 1.5 times the estimate: 2000000
           caps them at 3000000 even if the maximum is 5000000. */
        int64_t c = llround(1.5 * (double)p->estimated_bps);
        if (c < ceiling) ceiling = c;
    }
    int32_t written = 0;
    int all_below = 1;
    for (int32_t i = 0; i < count && written < n; i++) {
        /* A target that reaches the ceiling is sent clamped and ends the chain, since a further
           probe could go no higher. */
        if (targets[i] >= ceiling) all_below = 0;
        vntp_probe_cluster_cfg_s *c = &out[written++];
        c->time_us = now;
        c->target_bps = targets[i] < ceiling ? targets[i] : ceiling;
        c->target_duration_us = 15000;
        c->min_probe_delta_us = 2000;
        c->target_probe_count = 5;
        c->id = p->next_cluster_id++;
    }
    /* This time starts both the one-second wait for results and the spacing of ALR probes. */
    p->last_probing_us = now;
    if (further && all_below) {
        p->state = VNTP_PROBE_WAITING;
        /* The next step needs an estimate above 70 % of the last target. A start bitrate of 300000
           gives targets 900000 and 1800000, hence a threshold of 1260000. */
        p->min_to_probe_further_bps = llround(0.7 * (double)targets[count - 1]);
    } else {
        p->state = VNTP_PROBE_COMPLETE;
        p->min_to_probe_further_bps = INT64_MAX;
    }
    return written;
}

static int32_t exponential(vntp_probe_s *p, int64_t now, vntp_probe_cluster_cfg_s *out, int32_t n)
{
    int64_t t[2] = {llround(3.0 * (double)p->start_bps), llround(6.0 * (double)p->start_bps)};
    return generate(p, now, t, 2, 1, out, n);
}

int32_t vntp_probe_on_network_availability(vntp_probe_s *p, int available, int64_t now,
                                           vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!p) return 0;
    p->network_available = available ? 1 : 0;
    /* Results still awaited are given up when the network goes away. Its return does not restart
       the exponential phase, which runs only from the initial state. */
    if (!available && p->state == VNTP_PROBE_WAITING) {
        p->state = VNTP_PROBE_COMPLETE;
        p->min_to_probe_further_bps = INT64_MAX;
    }
    if (available && p->state == VNTP_PROBE_INIT && p->start_bps > 0) return exponential(p, now, out, n);
    return 0;
}

int32_t vntp_probe_set_bitrates(vntp_probe_s *p, int64_t min_bps, int64_t start_bps, int64_t max_bps,
                                int64_t now, vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!p) return 0;
    /* A positive start bitrate replaces the estimate too; otherwise the minimum serves as the
       start only if none was set before. */
    if (start_bps > 0) {
        p->start_bps = p->estimated_bps = start_bps;
    } else if (p->start_bps == 0) {
        p->start_bps = min_bps;
    }
    int64_t old_max = p->max_bps;
    /* INT64_MAX selects the default maximum instead of leaving probes unbounded. */
    p->max_bps = max_bps == INT64_MAX ? DEFAULT_MAX_BPS : max_bps;
    if (p->state == VNTP_PROBE_INIT) {
        if (p->network_available) return exponential(p, now, out, n);
    } else if (p->state == VNTP_PROBE_COMPLETE) {
        /* A raised maximum is probed directly and once, provided the estimate is still below it.
           While results are awaited, the new limits are only stored. */
        if (p->estimated_bps != 0 && p->estimated_bps < p->max_bps && old_max < p->max_bps) {
            int64_t t = p->max_bps;
            return generate(p, now, &t, 1, 0, out, n);
        }
    }
    return 0;
}

int32_t vntp_probe_set_estimated_bitrate(vntp_probe_s *p, int64_t bps, int32_t cause, int64_t now,
                                         vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!p) return 0;
    /* The cause must be stored first, because generate reads it below. */
    p->limited_cause = cause;
    /* The comparison needs the previous estimate, so it precedes the assignment. Falling from
       3000000 to 1900000 is under the 1980000 limit and is remembered as a large drop. */
    if ((double)bps < 0.66 * (double)p->estimated_bps) {
        p->last_large_drop_us = now;
        p->before_large_drop_bps = p->estimated_bps;
    }
    p->estimated_bps = bps;
    /* With a threshold of 1260000, an estimate of 1300000 leads to a probe at 2600000 and a new
       threshold of 1820000. */
    if (p->state == VNTP_PROBE_WAITING && bps > p->min_to_probe_further_bps) {
        int64_t t = llround(2.0 * (double)bps);
        return generate(p, now, &t, 1, 1, out, n);
    }
    return 0;
}

int32_t vntp_probe_request_probe(vntp_probe_s *p, int64_t now, vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!p || p->state != VNTP_PROBE_COMPLETE) return 0;
    int in_alr = p->alr_start_us != VNTP_TIME_NONE;
    int alr_recent = p->alr_end_us != VNTP_TIME_NONE && now - p->alr_end_us < ALR_RECENT_US;
    if (!in_alr && !alr_recent && !p->rapid_recovery) return 0;
    /* The probe aims at 85 % of the rate before the drop. From 3000000 that is 2550000, tried only
       while the estimate is under 2422500, the drop is less than 5 s old and the previous such
       probe more than 5 s ago. */
    int64_t suggested = llround(0.85 * (double)p->before_large_drop_bps);
    if (p->estimated_bps < llround(0.95 * (double)suggested) &&
        now - p->last_large_drop_us < DROP_WINDOW_US && now - p->last_drop_probe_us > DROP_WINDOW_US) {
        p->last_drop_probe_us = now;
        return generate(p, now, &suggested, 1, 0, out, n);
    }
    return 0;
}

int32_t vntp_probe_process(vntp_probe_s *p, int64_t now, vntp_probe_cluster_cfg_s *out, int32_t n)
{
    if (!p) return 0;
    if (p->state == VNTP_PROBE_WAITING && now - p->last_probing_us > WAIT_RESULT_US) {
        p->state = VNTP_PROBE_COMPLETE;
        p->min_to_probe_further_bps = INT64_MAX;
    }
    if (p->estimated_bps != 0 && p->state == VNTP_PROBE_COMPLETE && p->alr_probing &&
        p->alr_start_us != VNTP_TIME_NONE) {
        /* Both the ALR start and the last probe must be 5 s past: with ALR from 2 s and a probe at
           4 s, the next is due at 9 s. */
        int64_t from = p->alr_start_us > p->last_probing_us ? p->alr_start_us : p->last_probing_us;
        if (now >= from + ALR_PERIOD_US) {
            int64_t t = llround(2.0 * (double)p->estimated_bps);
            return generate(p, now, &t, 1, 1, out, n);
        }
    }
    return 0;
}

int32_t vntp_get_bandwidth_limited_cause(int32_t delay_state, int rtt_limited, int32_t loss_state)
{
    /* The order sets the priority: delay outranks round-trip time, which outranks loss.
       Under-using maps to the same cause as over-using, so generate refuses probes in both states. */
    if (delay_state == 1 || delay_state == 2) return VNTP_LIMIT_DELAY_RISING;
    if (rtt_limited) return VNTP_LIMIT_RTT;
    if (loss_state == 0) return VNTP_LIMIT_LOSS_INCREASING;
    if (loss_state == 1 || loss_state == 2) return VNTP_LIMIT_LOSS;
    return VNTP_LIMIT_DELAY;
}
