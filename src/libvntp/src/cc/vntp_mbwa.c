/*
 * Each step turns the lanes' loss reports into stored state, then into one rate per lane. Loss
 * moves the shared total or one lane's ceiling, and a cut holds back further cuts and growth for 2
 * s. The total less the reserve is then split among the valid lanes; lower rates apply at once,
 * while raises go to one lane at a time. Runs, ceilings and allocations are stored by array
 * position, so a lane must keep its index between steps.
 */
#include "cc/vntp_mbwa.h"

#include <string.h>

#define HEAVY_PERMILLE 100
#define CLEAN_PERMILLE 21
#define DECREASE_GAP_US 2000000
#define INCREASE_GAP_US 1200000
#define MIN_TOTAL 300000
#define DEFAULT_LANE_MIN 200000

/* The decrease and increase times stay 0, so with a clock already past 2 s neither gap delays the
   first step. */
void vntp_mbwa_init(vntp_mbwa_s *st, int64_t start_bps, int64_t now_us)
{
    if (!st) return;
    memset(st, 0, sizeof *st);
    st->total_bps = start_bps > 0 ? start_bps : 3000000;
    st->last_step_us = now_us;
}

static int64_t lane_min(const vntp_mbwa_lane_in_s *l)
{
    return l->min_bps > 0 ? l->min_bps : DEFAULT_LANE_MIN;
}

int32_t vntp_mbwa_step(vntp_mbwa_s *st, const vntp_mbwa_lane_in_s *lanes, int32_t count, int64_t reserve,
                       int64_t cap, int64_t now, uint32_t *out)
{
    if (!st || !lanes || !out || count < 1 || count > VNTP_MBWA_MAX_LANES) return 0;
    /* An unset clock or one that went back gives 0, which rules out growth in this step. */
    int64_t dt = (now > 0 && st->last_step_us > 0) ? now - st->last_step_us : 0;
    if (dt < 1) dt = 0;
    st->last_step_us = now;

    int heavy[VNTP_MBWA_MAX_LANES] = {0};
    int valid_count = 0, heavy_count = 0, first_heavy = -1, all_clean = 1;
    for (int32_t i = 0; i < count; i++) {
        const vntp_mbwa_lane_in_s *l = &lanes[i];
        if (!l->valid) {
            st->heavy_run[i] = 0;
            st->ceiling_bps[i] = 0;
            continue;
        }
        valid_count++;
        /* Without a new report the run is kept, but the lane can't count as heavy and nothing
           grows. */
        if (l->loss_permille < 0) {
            all_clean = 0;
            continue;
        }
        /* Loss of 21 to 99 permille leaves the run alone, so reports of 120, 50 and 110 make a run
           of 2 and mark the lane heavy. */
        if (l->loss_permille >= HEAVY_PERMILLE) st->heavy_run[i]++;
        else if (l->loss_permille <= 20) st->heavy_run[i] = 0;
        heavy[i] = st->heavy_run[i] >= 2;
        if (heavy[i]) {
            heavy_count++;
            if (first_heavy < 0) first_heavy = i;
        }
        if (l->loss_permille >= CLEAN_PERMILLE) all_clean = 0;
    }
    if (valid_count == 0) {
        for (int32_t i = 0; i < count; i++) out[i] = 0;
        return 0;
    }

    int64_t since = now - st->last_decrease_us;
    if (heavy_count >= 2 && since >= DECREASE_GAP_US) {
        int64_t t = st->total_bps * 85 / 100;
        st->total_bps = t > MIN_TOTAL ? t : MIN_TOTAL;
        st->last_decrease_us = now;
        st->group_decreases++;
        st->group_decreases_again = st->group_decreases;
        for (int32_t i = 0; i < count; i++) st->heavy_run[i] = 0;
    } else if (heavy_count == 1 && since >= DECREASE_GAP_US) {
        int i = first_heavy;
        /* Cuts the ceiling in force, else the measured rate, else the last allocation: 1000000
           received gives a ceiling of 850000. The total is untouched, so other lanes can take up
           the difference. */
        int64_t base = st->ceiling_bps[i] > 0  ? st->ceiling_bps[i]
                       : lanes[i].rate_bps > 0 ? lanes[i].rate_bps
                                               : st->alloc_bps[i];
        st->ceiling_bps[i] = base * 85 / 100;
        st->last_decrease_us = now;
        st->lane_decreases++;
        st->heavy_run[i] = 0;
    } else if (heavy_count == 0 && dt > 0 && all_clean && since >= DECREASE_GAP_US) {
        int64_t span = dt < 2000000 ? dt : 2000000;
        /* 5 % of the total per second, over at most 2 s: 100 ms at 3000000 adds 15000. */
        int64_t grow = span * st->total_bps * 5 / 100000000;
        st->total_bps += grow > 1 ? grow : 1;
        for (int32_t i = 0; i < count; i++)
            if (st->ceiling_bps[i] > 0) st->ceiling_bps[i] = st->ceiling_bps[i] * 100 / 85;
    }
    if (cap >= 1 && st->total_bps > cap) st->total_bps = cap;
    if (st->total_bps < MIN_TOTAL) st->total_bps = MIN_TOTAL;

    int64_t floor_bps = 0;
    for (int32_t i = 0; i < count; i++)
        if (lanes[i].valid) floor_bps += lane_min(&lanes[i]);
    int64_t budget = st->total_bps - (reserve > 0 ? reserve : 0);
    if (budget < floor_bps) budget = floor_bps;

    int64_t limit[VNTP_MBWA_MAX_LANES], share[VNTP_MBWA_MAX_LANES];
    int open[VNTP_MBWA_MAX_LANES];
    int open_count = 0;
    for (int32_t i = 0; i < count; i++) {
        limit[i] = st->ceiling_bps[i] > 0 ? st->ceiling_bps[i] : budget;
        share[i] = 0;
        open[i] = lanes[i].valid != 0;
        open_count += open[i];
    }
    /* Lanes limited to the equal share or less are settled at their limit, and the rest is split
       again. With a budget of 3000000, three lanes and one ceiling of 500000, the first share is
       1000000; the limited lane gets 500000 and the other two 1250000 each. */
    for (int32_t round = 0; round < count && open_count > 0; round++) {
        int64_t s = budget / open_count;
        int closed = 0;
        for (int32_t i = 0; i < count; i++) {
            if (!open[i] || limit[i] > s) continue;
            share[i] = limit[i];
            budget -= limit[i];
            open[i] = 0;
            closed++;
        }
        open_count -= closed;
        if (!closed) break;
    }
    if (open_count > 0) {
        int64_t s = budget / open_count;
        for (int32_t i = 0; i < count; i++)
            if (open[i]) share[i] = s;
    }

    int increase_lane = -1;
    if (now - st->last_increase_us >= INCREASE_GAP_US) {
        for (int32_t k = 0; k < count; k++) {
            /* The search starts after the lane raised last, so one lane can't take every raise. */
            int32_t i = (st->rotation + k) % count;
            if (lanes[i].valid && st->alloc_bps[i] < share[i]) {
                increase_lane = i;
                break;
            }
        }
    }
    int32_t changed = 0;
    for (int32_t i = 0; i < count; i++) {
        int64_t next = 0;
        if (lanes[i].valid) {
            next = (share[i] < st->alloc_bps[i] || i == increase_lane) ? share[i] : st->alloc_bps[i];
            /* The minimum wins over a lower share, and also gives a new lane its first rate while
               it waits for a raise. */
            if (next < lane_min(&lanes[i])) next = lane_min(&lanes[i]);
        }
        if (next != st->alloc_bps[i]) changed++;
        st->alloc_bps[i] = next;
        out[i] = next > (int64_t)UINT32_MAX ? UINT32_MAX : (uint32_t)next;
    }
    if (increase_lane >= 0) {
        st->last_increase_us = now;
        st->rotation = (increase_lane + 1) % count;
    }
    return changed;
}
