/*
 * Turns packet arrival delays into a target playout delay and limits it by configured and
 * buffer-size constraints. Delays are counted in 20 ms histogram buckets whose old content fades
 * with each new entry. The underrun optimiser reads a quantile from its histogram, while the
 * reorder optimiser weighs extra delay against the share of packets that would come too late.
 * vntp_delay_mgr_update runs the underrun step first, because its result is the base delay for the
 * reorder step, then takes the larger of the two and may slow a fall. The vntp_dc_s functions are
 * independent of that state and clamp a target when asked.
 */
#include "neteq/vntp_nq_delay.h"

#include <stdint.h>
#include <string.h>

#define Q30 (1 << 30)
#define BUCKET_MS 20

void vntp_hist_reset(vntp_hist_s *h)
{
    if (!h) return;
    /* Halving before use gives 8193, 4096, 2048 and so on down to 1. These add up to 16384, which
       shifted by 16 is exactly 1.0 in Q30, given at least 14 buckets; the odd start value supplies
       the unit that a plain halving series would lack. */
    int32_t p = 16386;
    for (int32_t i = 0; i < h->num_buckets; i++) {
        p >>= 1;
        h->buckets[i] = p << 16;
    }
    for (int32_t i = h->num_buckets; i < VNTP_HIST_MAX_BUCKETS; i++) h->buckets[i] = 0;
    /* Zero makes the first added sample replace the starting distribution entirely. */
    h->forget_factor = 0;
    h->add_count = 0;
}

void vntp_hist_init(vntp_hist_s *h, int32_t num_buckets, int32_t base_forget_factor,
                    int32_t start_forget_weight)
{
    if (!h) return;
    memset(h, 0, sizeof(*h));
    h->num_buckets =
        num_buckets < 2 ? 1 : (num_buckets > VNTP_HIST_MAX_BUCKETS ? VNTP_HIST_MAX_BUCKETS : num_buckets);
    h->base_forget_factor =
        base_forget_factor < 0 ? 0 : (base_forget_factor > 32767 ? 32767 : base_forget_factor);
    h->start_forget_weight = start_forget_weight < 0 ? 0 : start_forget_weight;
    vntp_hist_reset(h);
}

/* Fades the buckets by the Q15 forget factor and gives the freed share to one bucket, keeping the
   total at 1.0 in Q30. An index outside the histogram is ignored and does not fade anything. */
void vntp_hist_add(vntp_hist_s *h, int32_t index)
{
    if (!h || index < 0 || index >= h->num_buckets) return;
    int64_t sum = 0;
    for (int32_t i = 0; i < h->num_buckets; i++) {
        h->buckets[i] = (int32_t)(((int64_t)h->buckets[i] * h->forget_factor) >> 15);
        sum += h->buckets[i];
    }
    h->buckets[index] += (32768 - h->forget_factor) << 15;
    /* The faded buckets should total the forget factor in Q30, but the shifts truncate. The
       difference is spread from bucket 0 upward, changing a bucket by at most 1/16 of itself, so
       that rounding losses do not build up over many samples. */
    int64_t error = sum - ((int64_t)h->forget_factor << 15);
    for (int32_t i = 0; i < h->num_buckets && error != 0; i++) {
        int64_t corr = h->buckets[i] >> 4;
        if (error > 0) {
            if (corr > error) corr = error;
            h->buckets[i] -= (int32_t)corr;
            error -= corr;
        } else {
            if (corr > -error) corr = -error;
            h->buckets[i] += (int32_t)corr;
            error += corr;
        }
    }
    h->add_count++;
    if (h->start_forget_weight > 0) {
        if (h->forget_factor != h->base_forget_factor) {
            int64_t div = (int64_t)h->add_count + 1;
            /* Rounded-up division makes the factor climb with the sample count. With weight 2 it
               is 0 after the first sample, 10922 after the second and 16384 after the third, until
               it is capped at the base value. Early estimates thus adapt quickly and later ones
               steadily. */
            int64_t c = ((int64_t)h->start_forget_weight * 32768 + div - 1) / div;
            int64_t f = 32768 - c;
            if (f < 0) f = 0;
            if (f > h->base_forget_factor) f = h->base_forget_factor;
            h->forget_factor = (int32_t)f;
        }
    } else {
        /* Closes a quarter of the remaining distance; the + 3 rounds up so the last few steps
           still reach the base value. */
        h->forget_factor += (h->base_forget_factor - h->forget_factor + 3) >> 2;
    }
}

/* Finds the lowest bucket at which the running total reaches p (Q30) by subtracting from the top,
   and falls back to the last bucket if the total never gets there. */
int32_t vntp_hist_quantile(const vntp_hist_s *h, int32_t p)
{
    if (!h) return 0;
    if (h->buckets[0] >= p) return 0;
    int64_t remaining = (int64_t)Q30 - h->buckets[0];
    for (int32_t i = 1; i < h->num_buckets; i++) {
        remaining -= h->buckets[i];
        if (remaining <= (int64_t)Q30 - p) return i;
    }
    return h->num_buckets < 2 ? 0 : h->num_buckets - 1;
}

const int32_t *vntp_hist_buckets(const vntp_hist_s *h) { return h ? h->buckets : NULL; }
int32_t vntp_hist_num_buckets(const vntp_hist_s *h) { return h ? h->num_buckets : 0; }

void vntp_underrun_init(vntp_underrun_s *u, int32_t quantile_q30, int32_t base_forget_factor,
                        int32_t start_forget_weight, int32_t resample_interval_ms)
{
    if (!u) return;
    memset(u, 0, sizeof(*u));
    vntp_hist_init(&u->hist, VNTP_HIST_MAX_BUCKETS, base_forget_factor, start_forget_weight);
    u->quantile = quantile_q30;
    u->resample_interval_ms = resample_interval_ms;
    vntp_underrun_reset(u);
}

void vntp_underrun_reset(vntp_underrun_s *u)
{
    if (!u) return;
    vntp_hist_reset(&u->hist);
    u->resample_start_us = -1;
    u->max_delay_in_interval_ms = 0;
    u->optimal_delay_ms = 0;
    u->has_optimal = 0;
}

void vntp_underrun_update(vntp_underrun_s *u, int32_t delay_ms, int64_t now_us)
{
    if (!u) return;
    int32_t d = delay_ms > 0 ? delay_ms : 0, sample = d;
    if (u->resample_interval_ms > 0) {
        /* The first delay just opens an interval, so no estimate exists until that interval has
           closed. */
        if (u->resample_start_us < 0) {
            u->resample_start_us = now_us;
            u->max_delay_in_interval_ms = d;
            return;
        }
        if ((now_us - u->resample_start_us) / 1000 > u->resample_interval_ms) {
            /* The finished interval's maximum is taken before the current delay overwrites it as
               the start of the next one. One late packet therefore counts once per interval,
               however many prompt ones surround it. */
            sample = u->max_delay_in_interval_ms;
            u->resample_start_us = now_us;
            u->max_delay_in_interval_ms = d;
        } else {
            if (d > u->max_delay_in_interval_ms) u->max_delay_in_interval_ms = d;
            return;
        }
    }
    int32_t bucket = sample / BUCKET_MS;
    /* With 100 buckets, delays of 2000 ms or more add nothing, though the estimate is still
       refreshed below. */
    if (bucket < u->hist.num_buckets) vntp_hist_add(&u->hist, bucket);
    /* The + 1 picks the bucket's upper edge: quantile bucket 3 covers 60 to 79 ms and yields 80. */
    u->optimal_delay_ms = (vntp_hist_quantile(&u->hist, u->quantile) + 1) * BUCKET_MS;
    u->has_optimal = 1;
}

int32_t vntp_underrun_optimal_delay_ms(const vntp_underrun_s *u)
{
    return u && u->has_optimal ? u->optimal_delay_ms : -1;
}

void vntp_reorder_init(vntp_reorder_s *r, int32_t base_forget_factor, int32_t ms_per_loss_percent,
                       int32_t start_forget_weight)
{
    if (!r) return;
    memset(r, 0, sizeof(*r));
    vntp_hist_init(&r->hist, VNTP_HIST_MAX_BUCKETS, base_forget_factor, start_forget_weight);
    r->ms_per_loss_percent = ms_per_loss_percent;
}

void vntp_reorder_reset(vntp_reorder_s *r)
{
    if (!r) return;
    vntp_hist_reset(&r->hist);
    r->optimal_delay_ms = 0;
    r->has_optimal = 0;
}

void vntp_reorder_update(vntp_reorder_s *r, int32_t delay_ms, int32_t reordered, int32_t base_delay_ms)
{
    if (!r) return;
    /* Packets in order count as zero delay, so bucket 0 holds the share that needs no waiting for
       reordering. */
    int32_t bucket = reordered ? (delay_ms > 0 ? delay_ms : 0) / BUCKET_MS : 0;
    if (bucket < r->hist.num_buckets) vntp_hist_add(&r->hist, bucket);
    int64_t loss = Q30, lowest = INT64_MAX;
    int32_t best = 0;
    for (int32_t i = 0; i < r->hist.num_buckets; i++) {
        /* After this subtraction, loss is the Q30 share of packets that would miss a delay
           reaching bucket i. */
        loss -= r->hist.buckets[i];
        int64_t extra = (int64_t)BUCKET_MS * i - base_delay_ms;
        /* Both terms are milliseconds in Q30. At 20 ms per percent with a base of 80, 3 % of
           packets in bucket 6 cost 60 if lost, but just 40 extra ms if awaited, so bucket 6 wins
           and the result is 140 ms. */
        int64_t cost = ((extra > 0 ? extra : 0) << 30) + (int64_t)100 * r->ms_per_loss_percent * loss;
        /* Strict comparison keeps the smaller delay on a tie. */
        if (cost < lowest) {
            lowest = cost;
            best = i;
        }
        /* With no loss left, further buckets could only add delay. */
        if (loss == 0) break;
    }
    r->optimal_delay_ms = BUCKET_MS * best + BUCKET_MS;
    r->has_optimal = 1;
}

int32_t vntp_reorder_optimal_delay_ms(const vntp_reorder_s *r)
{
    return r && r->has_optimal ? r->optimal_delay_ms : -1;
}

void vntp_delay_mgr_init_cfg(vntp_delay_mgr_s *dm, int32_t quantile_q30, int32_t base_forget_factor,
                             int32_t start_forget_weight, int32_t resample_interval_ms, int32_t use_reorder,
                             int32_t reorder_base_forget_factor, int32_t ms_per_loss_percent)
{
    if (!dm) return;
    memset(dm, 0, sizeof(*dm));
    vntp_underrun_init(&dm->underrun, quantile_q30, base_forget_factor, start_forget_weight,
                       resample_interval_ms);
    dm->use_reorder = use_reorder ? 1 : 0;
    vntp_reorder_init(&dm->reorder, reorder_base_forget_factor, ms_per_loss_percent, start_forget_weight);
    vntp_delay_mgr_reset(dm);
}

void vntp_delay_mgr_init(vntp_delay_mgr_s *dm)
{
    /* The first number is 0.95 in Q30, so the underrun target covers 95 % of the recorded interval
       maxima. The forget factors are Q15, and the reorder histogram fades more slowly than the
       underrun one. */
    vntp_delay_mgr_init_cfg(dm, 1020054732, 32210, 2, 500, 1, 32745, 20);
}

void vntp_delay_mgr_reset(vntp_delay_mgr_s *dm)
{
    if (!dm) return;
    vntp_underrun_reset(&dm->underrun);
    if (dm->use_reorder) vntp_reorder_reset(&dm->reorder);
    /* Starting target until delays have been measured; the configured fall slew is kept. */
    dm->target_ms = 80;
    dm->last_update_us = 0;
    dm->slew_remainder = 0;
}

void vntp_delay_mgr_set_fall_slew(vntp_delay_mgr_s *dm, int32_t ms_per_s)
{
    if (!dm) return;
    dm->fall_slew_ms_per_s = ms_per_s > 0 ? ms_per_s : 0;
    dm->last_update_us = 0;
    dm->slew_remainder = 0;
}

void vntp_delay_mgr_update(vntp_delay_mgr_s *dm, int32_t delay_ms, int32_t reordered, int64_t now_us)
{
    if (!dm) return;
    int32_t previous = dm->target_ms;
    /* Late-ordered packets are left to the reorder optimiser, so they do not inflate the underrun
       quantile. */
    if (!(dm->use_reorder && reordered)) vntp_underrun_update(&dm->underrun, delay_ms, now_us);
    int32_t target = vntp_underrun_optimal_delay_ms(&dm->underrun);
    if (target < 0) target = 80;
    if (dm->use_reorder) {
        vntp_reorder_update(&dm->reorder, delay_ms, reordered, target);
        int32_t r = vntp_reorder_optimal_delay_ms(&dm->reorder);
        if (r > target) target = r;
        if (target < 0) target = 0;
    }
    /* A rise applies at once, because waiting would cause underruns; a fall is limited when a slew
       rate is set. */
    if (dm->fall_slew_ms_per_s > 0 && target < previous) {
        int64_t elapsed = 0;
        if (dm->last_update_us != 0) {
            elapsed = now_us - dm->last_update_us;
            if (elapsed < 0) elapsed = 0;
            /* Capping at one second keeps a long pause from permitting a large drop in a single
               update. */
            if (elapsed > 1000000) elapsed = 1000000;
        }
        int64_t acc = elapsed * dm->fall_slew_ms_per_s + dm->slew_remainder;
        /* Carries the fraction of a millisecond over. At 10 ms/s with updates 20 ms apart, each
           adds 200000 and the fifth lowers the target by 1 ms; without the carry it would never
           fall. */
        dm->slew_remainder = (int32_t)(acc % 1000000);
        int64_t allowed = acc / 1000000;
        if (previous - target > allowed) target = previous - (int32_t)allowed;
        else dm->slew_remainder = 0;
    }
    dm->target_ms = target;
    dm->last_update_us = now_us;
}

int32_t vntp_delay_mgr_target_ms(const vntp_delay_mgr_s *dm) { return dm ? dm->target_ms : 80; }

void vntp_dc_init(vntp_dc_s *dc, int32_t max_packets, int32_t base_minimum_delay_ms)
{
    if (!dc) return;
    memset(dc, 0, sizeof(*dc));
    dc->max_packets_in_buffer = max_packets;
    dc->base_minimum_delay_ms = base_minimum_delay_ms;
    dc->effective_minimum_delay_ms = base_minimum_delay_ms;
}

static int32_t upper_bound(const vntp_dc_s *dc, int32_t maximum)
{
    int64_t q = (int64_t)dc->packet_len_ms * dc->max_packets_in_buffer;
    /* Three quarters of the buffer's duration leaves headroom: 20 ms packets and 200 slots give
       3000 ms. Before a packet length is known the product is 0, and 10000 ms is used instead. */
    int64_t q75 = q < 2 ? 10000 : q * 3 / 4;
    int64_t m = maximum > 0 ? maximum : 10000;
    return (int32_t)(m < q75 ? m : q75);
}

int32_t vntp_dc_minimum_delay_upper_bound(const vntp_dc_s *dc)
{
    return dc ? upper_bound(dc, dc->maximum_delay_ms) : 10000;
}

int32_t vntp_dc_clamp(const vntp_dc_s *dc, int32_t delay_ms)
{
    if (!dc) return delay_ms;
    /* The minimum is applied first, so the maximum and then the buffer limit override it when they
       conflict. */
    int64_t d = delay_ms > dc->effective_minimum_delay_ms ? delay_ms : dc->effective_minimum_delay_ms;
    if (dc->maximum_delay_ms > 0 && d > dc->maximum_delay_ms) d = dc->maximum_delay_ms;
    if (dc->packet_len_ms > 0) {
        int64_t cap = (int64_t)dc->packet_len_ms * dc->max_packets_in_buffer * 3 / 4;
        if (d > cap) d = cap;
    }
    return (int32_t)d;
}

int32_t vntp_dc_set_packet_audio_length(vntp_dc_s *dc, int32_t ms)
{
    if (!dc || ms <= 0) return 0;
    dc->packet_len_ms = ms;
    return 1;
}

static int32_t clamp_base(const vntp_dc_s *dc, int32_t bound)
{
    int32_t b = dc->base_minimum_delay_ms > 0 ? dc->base_minimum_delay_ms : 0;
    return b < bound ? b : bound;
}

int32_t vntp_dc_set_minimum_delay(vntp_dc_s *dc, int32_t ms)
{
    /* A refused value returns 0 and leaves the constraints unchanged. */
    if (!dc || ms < 0 || ms > vntp_dc_minimum_delay_upper_bound(dc)) return 0;
    dc->minimum_delay_ms = ms;
    int32_t b = clamp_base(dc, vntp_dc_minimum_delay_upper_bound(dc));
    dc->effective_minimum_delay_ms = ms > b ? ms : b;
    return 1;
}

int32_t vntp_dc_set_maximum_delay(vntp_dc_s *dc, int32_t ms)
{
    /* Zero means no maximum and is accepted whatever the minimum; a nonzero value below the
       minimum is refused. */
    if (!dc || (ms != 0 && ms < dc->minimum_delay_ms)) return 0;
    dc->maximum_delay_ms = ms;
    int32_t b = clamp_base(dc, upper_bound(dc, ms));
    dc->effective_minimum_delay_ms = dc->minimum_delay_ms > b ? dc->minimum_delay_ms : b;
    return 1;
}

int32_t vntp_dc_set_base_minimum_delay(vntp_dc_s *dc, int32_t ms)
{
    if (!dc || ms < 0 || ms > 10000) return 0;
    /* Stored unclamped while the effective value is limited. A base of 500 under a maximum of 300
       acts as 300, and can act as 500 once the maximum is lifted. */
    dc->base_minimum_delay_ms = ms;
    int32_t bound = vntp_dc_minimum_delay_upper_bound(dc);
    int32_t b = ms < bound ? ms : bound;
    dc->effective_minimum_delay_ms = dc->minimum_delay_ms > b ? dc->minimum_delay_ms : b;
    return 1;
}

int32_t vntp_dc_minimum_delay(const vntp_dc_s *dc) { return dc ? dc->minimum_delay_ms : 0; }
int32_t vntp_dc_effective_minimum_delay_ms(const vntp_dc_s *dc)
{
    return dc ? dc->effective_minimum_delay_ms : 0;
}
