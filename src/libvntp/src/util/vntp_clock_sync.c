/*
 * Turns four-timestamp exchanges into a clock offset and round-trip time, then judges, limits and
 * smooths the corrections made from them. The exchange with the shortest round trip is preferred,
 * and the remaining plain functions compare ages and residuals with fixed limits. Two helpers keep
 * state in structs the caller owns: a sliding-window minimum and a drift-rate estimate. Both need
 * their init call first; the rate is learned by the update call and paid out in whole microseconds
 * by the feed call.
 */
#include "util/vntp_clock_sync.h"
#include "vntp/vntp.h"

#include <string.h>

static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

/* Round trip is the local elapsed time minus the remote hold time; the offset (remote minus local)
   is the mean of the two one-way differences, so it is exact when both directions take equally
   long. For t0..t3 = 1000, 5100, 5200, 1300 the round trip is 300 - 100 = 200 and the offset (4100
   + 3900) / 2 = 4000. */
vntp_status_e vntp_cs_eval(const vntp_cs_sample_s *s, int64_t *offset, int64_t *rtt)
{
    if (!s) return VNTP_ERR_INVALID;
    int64_t d = s->t2 - s->t1;
    int64_t r = (s->t3 - s->t0) - d;
    if (d < 0 || r < 0) return VNTP_ERR_INVALID;
    if (offset) *offset = ((s->t1 - s->t0) + (s->t2 - s->t3)) / 2;
    if (rtt) *rtt = r;
    return VNTP_OK;
}

vntp_status_e vntp_cs_pick_best(const vntp_cs_sample_s *samples, uint32_t n, int64_t *offset, int64_t *rtt)
{
    if (!samples || n == 0 || !offset || !rtt) return VNTP_ERR_INVALID;
    int found = 0;
    int64_t bo = 0, br = 0;
    for (uint32_t i = 0; i < n; i++) {
        int64_t o, r;
        if (vntp_cs_eval(&samples[i], &o, &r) != 0) continue;
        /* Strictly less, so the earliest of equal round trips wins. */
        if (!found || r < br) {
            bo = o;
            br = r;
            found = 1;
        }
    }
    if (!found) return VNTP_ERR_INVALID;
    *offset = bo;
    *rtt = br;
    return VNTP_OK;
}

int vntp_cs_should_adopt(int64_t cur_rtt, int64_t new_rtt, int force)
{
    if (new_rtt < 0) return 0;
    return force != 0 || cur_rtt < 0 || new_rtt < cur_rtt;
}

/* The rate is 16.16 fixed point in ppm and its fraction is dropped; 0 selects 200 ppm. Whole
   seconds and the remainder are multiplied apart to keep the products small: 2.5 s at 200 ppm
   gives 2 * 200 + 100 = 500 us. */
uint64_t vntp_cs_drift_us(int64_t max_ppm_q16, int64_t age_us)
{
    if (age_us < 0) return 0;
    uint64_t p = (uint64_t)abs64(max_ppm_q16) >> 16;
    if (max_ppm_q16 == 0) p = 13107200u >> 16;
    uint64_t age = (uint64_t)age_us;
    return (age / 1000000u) * p + ((age % 1000000u) * p) / 1000000u;
}

/* 0 is the best grade and 2 the worst. At the default 200 ppm, grade 0 lasts about 50 s and grade
   1 about 150 s. */
int vntp_cs_grade(int have, int64_t max_ppm_q16, int64_t age_us)
{
    if (!have) return 2;
    if (age_us < 0) return 0;
    uint64_t d = vntp_cs_drift_us(max_ppm_q16, age_us);
    if (d <= 10000) return 0;
    if (d <= 30000) return 1;
    return 2;
}

int64_t vntp_cs_slew(int64_t cur, int64_t target, int64_t max_step)
{
    if (max_step <= 0) return cur;
    if (target >= cur - max_step && target <= cur + max_step) return target;
    return target > cur ? cur + max_step : cur - max_step;
}

int64_t vntp_cs_backoff_us(uint32_t attempt)
{
    static const int64_t table[] = { 0, 1000000, 2000000, 4000000, 8000000, 16000000 };
    return attempt <= 5 ? table[attempt] : 30000000;
}

int vntp_cs_trust_ok(int have, int64_t residual) { return !have || abs64(residual) <= 30000; }
int vntp_cs_synced_ok(int have, int64_t residual) { return !have || abs64(residual) <= 100000; }
int vntp_cs_should_restep(int64_t residual) { return abs64(residual) > 100000; }

/* A step ignores the target and cancels the whole residual; otherwise only a quarter is taken off,
   so repeated calls converge gradually. */
int64_t vntp_cs_apply_residual(int64_t target, int64_t residual, int step)
{
    if (step) return -residual;
    return target - residual / 4;
}

void vntp_cs_minwin_init(vntp_cs_minwin_s *mw, int64_t window_us)
{
    if (!mw) return;
    mw->head = 0;
    mw->tail = 0;
    mw->window_us = window_us <= 0 ? 3000000 : window_us;
}

#define MW_AT(mw, i) ((i) % VNTP_CS_MINWIN_CAP)

int64_t vntp_cs_minwin_push(vntp_cs_minwin_s *mw, int64_t t_us, int64_t value)
{
    if (!mw) return value;
    while (mw->tail != mw->head && mw->values[MW_AT(mw, mw->tail - 1)] >= value) mw->tail--;
    /* A full queue gives up its head, the oldest entry, before the new one takes the slot. */
    if (mw->tail - mw->head >= VNTP_CS_MINWIN_CAP) mw->head++;
    mw->values[MW_AT(mw, mw->tail)] = value;
    mw->times[MW_AT(mw, mw->tail)] = t_us;
    mw->tail++;
    while (mw->tail - mw->head > 1 && t_us - mw->times[MW_AT(mw, mw->head)] > mw->window_us) mw->head++;
    return mw->values[MW_AT(mw, mw->head)];
}

/* Adding one delta to every live entry keeps their order, so the head is still the minimum. */
void vntp_cs_minwin_shift(vntp_cs_minwin_s *mw, int64_t delta)
{
    if (!mw) return;
    for (uint32_t i = mw->head; i != mw->tail; i++) mw->values[MW_AT(mw, i)] += delta;
}

void vntp_cs_rate_init(vntp_cs_rate_s *r)
{
    if (r) memset(r, 0, sizeof *r);
}

void vntp_cs_rate_update(vntp_cs_rate_s *r, int64_t offset_delta_us, uint64_t now_us)
{
    if (!r) return;
    if (r->have) {
        uint64_t dt = now_us - r->last_us;
        /* The unsigned subtraction wraps for short gaps, so one compare accepts just 0.5 s to 30
           s; a clock that went backwards wraps to a huge gap and is refused too. */
        if (dt > 0 && dt - 500000u <= 29500000u) {
            /* deltas beyond +-9.2e9 us would overflow; the rate clamps long before that */
            int64_t d = offset_delta_us;
            if (d > 9000000000LL) d = 9000000000LL;
            if (d < -9000000000LL) d = -9000000000LL;
            /* Adds 1/40 of the measured rate: 100 us over 1 s is 100000 ppb and moves the estimate
               by 2500. The cast keeps the division signed for negative deltas. */
            r->rate_ppb += (d * 1000000000LL / (int64_t)dt) / 40;
            if (r->rate_ppb > 500000) r->rate_ppb = 500000;
            if (r->rate_ppb < -500000) r->rate_ppb = -500000;
        }
    }
    r->last_us = now_us;
    r->have = 1;
}

int64_t vntp_cs_rate_feed(vntp_cs_rate_s *r, int64_t from_us, int64_t to_us)
{
    if (!r || to_us <= from_us || r->rate_ppb == 0) return 0;
    /* ppb times microseconds counts billionths of a microsecond; the part below 1 us is carried
       over. At 2500 ppb, feeds of 100000 us return 0, 0, 0, then 1. */
    int64_t acc = r->rate_ppb * (to_us - from_us) + r->frac;
    r->frac = acc % 1000000000LL;
    return acc / 1000000000LL;
}
