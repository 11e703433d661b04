/*
 * Turns frame timestamps, arrival times and sizes into the delay a video frame buffer should hold.
 * The delay variation of each in-order frame feeds a two-state Kalman filter, which splits it into
 * a part that grows with frame size and an offset; what the filter can't explain drives a noise
 * estimate. Frame intervals, retransmission requests and round-trip times come in through separate
 * calls, and the estimate combines them when it is read. All state sits in the caller's structs,
 * which must be initialised first and are not locked here. Times are in µs at the interface, while
 * the filter works in ms.
 */
#include "recv/vntp_jitter.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "util/vntp_seq_order.h"

#define JITTER_STARTUP_UPDATES 30
/* Compared with >=, so a request exactly 60 s old still counts. */
#define JITTER_NACK_EXPIRY_US 60000001
#define JITTER_MAX_ESTIMATE_US 10000000
#define JITTER_OPERATING_US 10000
#define RTT_CAP_US 3000000

/* Rounds half away from zero on both sides, 1500 to 2 and -1500 to -2, because plain integer
   division truncates and would skew negative delays. */
static int64_t round_ms(int64_t us) { return us >= 0 ? (us + 500) / 1000 : -((-us + 500) / 1000); }

void vntp_ifdv_init(vntp_ifdv_s *d)
{
    if (d) memset(d, 0, sizeof(*d));
}

int vntp_ifdv_calc(vntp_ifdv_s *d, uint32_t ts, int64_t arrival_us, int64_t *delay_us)
{
    if (!d) return 0;
    if (!d->has_last_ts) {
        d->unwrapped = ts;
    } else {
        /* Unsigned subtraction carries over the 32-bit wrap: 0xFFFFFF00 to 0x00000100 is a step of
           0x200. A step of exactly half the range has no sign of its own, so the numeric order
           decides it. */
        uint32_t step = ts - d->last_ts;
        if (step == 0x80000000u) d->unwrapped += ts > d->last_ts ? (int64_t)step : -(int64_t)step;
        else d->unwrapped += (int32_t)step;
    }
    /* Moves on for late frames too, since unwrapping follows the last frame seen. The prev fields
       below move only for accepted frames, so a late one can't become the reference. */
    d->last_ts = ts;
    d->has_last_ts = 1;
    if (!d->has_prev) {
        d->prev_arrival_us = arrival_us;
        d->prev_ts = d->unwrapped;
        d->has_prev = 1;
        if (delay_us) *delay_us = 0;
        return 1;
    }
    if (d->unwrapped < d->prev_ts || !vntp_ts32_ahead(ts, (uint32_t)d->prev_ts)) return 0;
    int64_t ticks = d->unwrapped - d->prev_ts;
    /* 90 kHz ticks to µs: 3000 ticks are 33333 µs, so a frame arriving 40000 µs after the previous
       one has a variation of 6667. */
    int64_t expected = ticks * 1000000000LL / 90000000LL;
    if (delay_us) *delay_us = (arrival_us - d->prev_arrival_us) - expected;
    d->prev_arrival_us = arrival_us;
    d->prev_ts = d->unwrapped;
    return 1;
}

void vntp_jitter_init(vntp_jitter_s *j)
{
    if (!j) return;
    memset(j, 0, sizeof(*j));
    j->avg_frame_size = 500;
    j->max_frame_size = 500;
    j->var_frame_size = 100;
    j->var_noise = 4.0;
    /* A count of 1 gives the old value a weight of 0, so the first noise sample replaces the mean
       outright. rtt_filt_count does the same for the first round trip. */
    j->alpha_count = 1;
    j->recovery_extra_us = 60000;
    j->rtt_mult = 2.6;
    j->rtt_add_cap_us = 600000;
    j->theta0 = 1.0 / (512000.0 / 8.0);
    j->cov00 = 1e-4;
    j->cov11 = 100;
    j->q00 = 2.5e-10;
    j->q11 = 1e-10;
    j->rtt_filt_count = 1;
}

void vntp_jitter_set_rtt_add_params(vntp_jitter_s *j, int64_t cap_us, double mult)
{
    if (!j) return;
    /* Values of zero or less leave the current setting alone, while the recovery extra below is
       clamped to 0. */
    if (mult > 0) j->rtt_mult = mult;
    if (cap_us > 0) j->rtt_add_cap_us = cap_us;
}

void vntp_jitter_set_recovery_extra_us(vntp_jitter_s *j, int64_t us)
{
    if (j) j->recovery_extra_us = us > 0 ? us : 0;
}

void vntp_jitter_note_frame(vntp_jitter_s *j, int64_t now_us)
{
    if (!j) return;
    if (j->has_last_frame) {
        uint64_t interval = (uint64_t)(now_us - j->last_frame_us);
        if (j->period_count == VNTP_JITTER_PERIODS) {
            uint64_t oldest = j->periods[j->period_index];
            /* Takes the oldest interval out of the mean without summing again: with a mean of 33
               over 30 and an oldest of 62, the mean of the other 29 is 32. The new interval is
               then added as the 30th. */
            j->avg_period_us -= ((double)oldest - j->avg_period_us) / (VNTP_JITTER_PERIODS - 1);
            j->period_count = VNTP_JITTER_PERIODS - 1;
        }
        j->periods[j->period_index] = interval;
        j->period_index = (j->period_index + 1) % VNTP_JITTER_PERIODS;
        j->period_count++;
        j->avg_period_us += ((double)interval - j->avg_period_us) / (double)j->period_count;
    }
    j->last_frame_us = now_us;
    j->has_last_frame = 1;
}

void vntp_jitter_frame_nacked(vntp_jitter_s *j, int64_t now_us)
{
    if (!j) return;
    if (j->nack_count < 3) j->nack_count++;
    j->last_nack_us = now_us;
}

/* Frames per 1000 s from the mean period, capped; 0 when there is none. */
static int64_t fps_milli(const vntp_jitter_s *j)
{
    int64_t p = (int64_t)j->avg_period_us;
    if (j->period_count == 0 || p <= 0) return 0;
    int64_t f = 1000000000LL / p;
    return f > 200000 ? 200000 : f;
}

static void noise_update(vntp_jitter_s *j, double d)
{
    /* The old value's weight rises with the count, 0, 1/2, 2/3 and on to 399/400, so early samples
       settle the mean fast. */
    double alpha = (double)(j->alpha_count - 1) / (double)j->alpha_count;
    j->alpha_count = j->alpha_count + 1 > 400 ? 400 : j->alpha_count + 1;
    int64_t p = (int64_t)j->avg_period_us;
    if (j->period_count > 0 && p >= 1 && p <= 1000000000LL) {
        /* Scales the smoothing to 30 fps so that it spans similar time at other rates: at 60 fps s
           is 0.5, which gives each frame less weight. Below a count of 30, s is blended towards 1.
           The range check on p keeps fps_milli from returning 0 here. */
        double s = 30000.0 / (double)fps_milli(j);
        if (j->alpha_count < 30) s = ((double)j->alpha_count * s + (double)(30 - j->alpha_count)) / 30.0;
        alpha = pow(alpha, s);
    }
    double old_avg = j->avg_noise;
    j->avg_noise = alpha * j->avg_noise + (1 - alpha) * d;
    /* Measured from the mean before this sample. The floor of 1 keeps the thresholds built on this
       variance from closing to nothing. */
    double v = alpha * j->var_noise + (1 - alpha) * (d - old_avg) * (d - old_avg);
    j->var_noise = v > 1.0 ? v : 1.0;
}

static int64_t raw_estimate(vntp_jitter_s *j)
{
    /* Only a deviation above about 13.3 ms lifts this past the 1 ms floor: a variance of 400 gives
       2.33 * 20 - 30 = 16.6 ms. */
    double noise = 2.33 * sqrt(j->var_noise) - 30.0;
    int64_t raw =
        (int64_t)((j->theta0 * (j->max_frame_size - j->avg_frame_size) + (noise > 1.0 ? noise : 1.0)) *
                  1000.0);
    if (raw >= 1000) return raw > JITTER_MAX_ESTIMATE_US ? JITTER_MAX_ESTIMATE_US : raw;
    return j->has_prev_estimate ? j->prev_estimate_us : 1000;
}

void vntp_jitter_update(vntp_jitter_s *j, int64_t delay_us, uint32_t frame_size)
{
    if (!j || frame_size == 0) return;
    double size = (double)frame_size;
    if (j->startup_size_count < 5) {
        j->startup_size_sum += frame_size;
        j->startup_size_count++;
    } else if (j->startup_size_count == 5) {
        /* On the sixth frame the mean of the first five sizes replaces the running average; the
           count of 6 then marks this as done. */
        j->avg_frame_size = (double)j->startup_size_sum / 5.0;
        j->startup_size_count = 6;
    }
    double a = 0.97 * j->avg_frame_size + 0.03 * size;
    /* Unusually large frames, such as key frames, stay out of the mean but still widen the
       variance and raise the maximum, which otherwise decays by 0.01% a frame. */
    if (size < j->avg_frame_size + 2.0 * sqrt(j->var_frame_size)) j->avg_frame_size = a;
    double v = 0.97 * j->var_frame_size + 0.03 * (size - a) * (size - a);
    j->var_frame_size = v > 1.0 ? v : 1.0;
    j->max_frame_size = size > 0.9999 * j->max_frame_size ? size : 0.9999 * j->max_frame_size;
    int64_t prev = j->prev_size;
    j->prev_size = frame_size;
    /* The filter works on size differences, so the first frame can only set the reference. */
    if (!j->has_prev_size) {
        j->has_prev_size = 1;
        return;
    }

    double ds = size - (double)prev;
    /* Limits one delay spike to 3.5 deviations plus half a ms: at the initial variance of 4 that
       is 7.5 ms, so a 50 ms delay enters as 8 after rounding. */
    int64_t lim = (int64_t)((3.5 * sqrt(j->var_noise) + 0.5) * 1000.0);
    int64_t dc = delay_us > lim ? lim : (delay_us < -lim ? -lim : delay_us);
    double dm = (double)round_ms(dc);
    double e = dm - (j->theta0 * ds + j->theta1);
    double sd = sqrt(j->var_noise);

    /* A large residual is still accepted from a very large frame, whose size may explain it.
       Otherwise the filter state is left alone and the noise gets a value cut to 15 deviations. */
    if (fabs(e) < 15.0 * sd || size > j->avg_frame_size + 3.0 * sqrt(j->var_frame_size)) {
        noise_update(j, e);
        /* A frame smaller than the last by a quarter of the maximum or more updates the noise but
           not the slope and offset. */
        if (j->max_frame_size >= 1.0 && ds > -0.25 * j->max_frame_size) {
            j->cov00 += j->q00;
            j->cov11 += j->q11;
            double m0 = j->cov00 * ds + j->cov01;
            double m1 = j->cov10 * ds + j->cov11;
            /* Measurement noise is highest when sizes barely differ, 301 deviations at ds = 0
               against about 111 at a full maximum, because such frames say little about the slope. */
            double sigma = (300.0 * exp(-fabs(ds) / j->max_frame_size) + 1.0) * sqrt(j->var_noise);
            if (sigma < 1.0) sigma = 1.0;
            double d = ds * m0 + m1 + sigma;
            if (fabs(d) >= 1e-9) {
                double k0 = m0 / d, k1 = m1 / d;
                j->theta0 += k0 * e;
                j->theta1 += k1 * e;
                /* Keeps the slope positive, so a larger frame never predicts less delay. */
                if (j->theta0 < 1e-6) j->theta0 = 1e-6;
                /* The old covariance is copied first, as each new entry needs values that the
                   lines before it overwrite. */
                double c00 = j->cov00, c01 = j->cov01, c10 = j->cov10, c11 = j->cov11;
                j->cov00 = (1 - k0 * ds) * c00 - k0 * c10;
                j->cov01 = (1 - k0 * ds) * c01 - k0 * c11;
                j->cov10 = -k1 * ds * c00 + (1 - k1) * c10;
                j->cov11 = -k1 * ds * c01 + (1 - k1) * c11;
            }
        }
    } else {
        noise_update(j, e >= 0 ? 15.0 * sd : -15.0 * sd);
    }

    /* Until 30 updates have passed, filtered_estimate_us stays 0 and readers get the live estimate
       alone. */
    if (j->startup_count < JITTER_STARTUP_UPDATES) {
        j->startup_count++;
        return;
    }
    int64_t est = raw_estimate(j);
    j->prev_estimate_us = est;
    j->has_prev_estimate = 1;
    j->filtered_estimate_us = est;
}

int64_t vntp_jitter_get_estimate(vntp_jitter_s *j, int64_t now_us)
{
    if (!j) return 0;
    int64_t raw = raw_estimate(j);
    j->prev_estimate_us = raw;
    j->has_prev_estimate = 1;
    int64_t est = raw + JITTER_OPERATING_US;
    if (now_us - j->last_nack_us >= JITTER_NACK_EXPIRY_US) j->nack_count = 0;
    if (j->filtered_estimate_us > est) est = j->filtered_estimate_us;
    /* Recorded before the low frame rate scaling below, so base plus allowance can exceed the
       value returned. */
    j->last_base_us = est;
    j->last_rtt_add_us = 0;
    if (j->nack_count > 0) {
        /* The cap covers only the round-trip part: by default a 100 ms maximum gives 260 + 60 =
           320 ms, and the allowance tops out at 660 ms. */
        int64_t rtt_part = llround((double)j->max_rtt_us * j->rtt_mult);
        if (rtt_part > j->rtt_add_cap_us) rtt_part = j->rtt_add_cap_us;
        int64_t add = rtt_part + j->recovery_extra_us;
        j->last_rtt_add_us = add;
        est += add;
    }
    int64_t p = (int64_t)j->avg_period_us;
    if (j->period_count > 0 && p > 0) {
        /* Fades the delay out between 10 and 5 fps: a period of 133333 µs is 7.5 fps and halves
           it, and at slower rates it becomes 0. */
        if (p >= 200001 && p <= 1000000000LL) {
            est = 0;
        } else if (p >= 100001 && p <= 200000) {
            int64_t f = fps_milli(j);
            est = llround((double)est * (double)(f - 5000) / 5000.0);
        }
    }
    return est > 0 ? est : 0;
}

/* Restarts mean and maximum from the n samples alone, leaving the variance as it was. Callers then
   set the filter count to 6, as if five samples had been averaged. n must be at least 1. */
static void short_filter(vntp_jitter_s *j, const int64_t *buf, int32_t n)
{
    int64_t mx = buf[0], sum = 0;
    for (int32_t i = 0; i < n; i++) {
        if (buf[i] > mx) mx = buf[i];
        sum += buf[i];
    }
    j->max_rtt_us = mx;
    j->avg_rtt_us = llround((double)sum / (double)n);
}

void vntp_jitter_update_rtt(vntp_jitter_s *j, int64_t rtt)
{
    if (!j) return;
    /* Zero readings are ignored until a first real round trip has arrived. */
    if (!j->rtt_has_value && rtt == 0) return;
    if (rtt > RTT_CAP_US) rtt = RTT_CAP_US;
    j->rtt_has_value = 1;
    const uint32_t count = j->rtt_filt_count;
    double f = count >= 2 ? (double)(count - 1) / (double)count : 0.0;
    j->rtt_filt_count = count + 1 > 35 ? 35 : count + 1;
    /* Saved so that a suspected jump can be rolled back below. */
    int64_t old_avg = j->avg_rtt_us, old_var = j->var_rtt, old_max = j->max_rtt_us;
    j->avg_rtt_us = llround((double)old_avg * f) + llround((double)rtt * (1.0 - f));
    int64_t delta = round_ms(rtt - j->avg_rtt_us);
    j->var_rtt = (int64_t)((double)old_var * f + (double)(delta * delta) * (1.0 - f));
    if (rtt > j->max_rtt_us) j->max_rtt_us = rtt;

    /* Against the mean it joins, a sample weighing a sixth or more can never stand 2.5 deviations
     * out, so one damaged round trip right after a jump would be taken; with five samples behind
     * it, it is measured from the mean before it. */
    int64_t dev = (count >= 6 ? old_avg : j->avg_rtt_us) - rtt;
    /* The variance is kept in whole ms², so a spread under 1 ms reads as none. */
    const double sd_us = fmax(sqrt((double)j->var_rtt) * 1000.0, 1000.0);
    const int64_t jump_us = (int64_t)(2.5 * sd_us);
    if (llabs(dev) > jump_us) {
        uint32_t positive = dev >= 0;
        /* A jump is a new level its samples agree on: one far from the first held starts over. */
        if (j->jump_count == 0 || positive != j->jump_positive ||
            llabs(rtt - j->jump_buf[0]) > llabs(j->jump_buf[0] - old_avg) / 2 + jump_us) {
            j->jump_count = 0;
            j->jump_positive = positive;
        }
        j->jump_buf[j->jump_count++] = rtt;
        if (j->jump_count < 5) {
            /* Not yet a jump: one damaged round trip must not raise the retransmission allowance. */
            j->avg_rtt_us = old_avg;
            j->var_rtt = old_var;
            j->max_rtt_us = old_max;
            return;
        }
        short_filter(j, j->jump_buf, 5);
        j->rtt_filt_count = 6;
        j->jump_count = 0;
    } else {
        /* One ordinary sample drops the jump samples held so far, so five outliers must come in a
           row. */
        j->jump_count = 0;
    }

    /* The maximum otherwise only rises. When it stays well above the mean for five samples that
       get this far, it is lowered to the largest of them. */
    if (j->max_rtt_us - j->avg_rtt_us > (int64_t)(3.5 * sd_us)) {
        if (j->drift_count < 5) j->drift_buf[j->drift_count++] = rtt;
        if (j->drift_count == 5) {
            short_filter(j, j->drift_buf, 5);
            j->rtt_filt_count = 6;
            j->drift_count = 0;
        }
    } else {
        j->drift_count = 0;
    }
}

/* This and the next value date from the last vntp_jitter_get_estimate call and are 0 before it. */
int64_t vntp_jitter_last_base_us(const vntp_jitter_s *j) { return j ? j->last_base_us : 0; }
int64_t vntp_jitter_last_rtt_add_us(const vntp_jitter_s *j) { return j ? j->last_rtt_add_us : 0; }
int64_t vntp_jitter_max_rtt_us(const vntp_jitter_s *j) { return j ? j->max_rtt_us : 0; }
