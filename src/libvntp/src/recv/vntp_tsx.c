/*
 * Keeps a line between unwrapped timestamps and local milliseconds, and reads local times back off
 * it. An update unwraps the timestamp, restarts the state after long silence or a large jump, and
 * measures the residual against the present line. That residual is screened for outliers and
 * lasting delay shifts before it corrects w0 and w1. Extrapolation inverts the line and changes no
 * state. Initialisation must come first, since updates rely on the configuration and start time it
 * stores.
 */
#include "recv/vntp_tsx.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

void vntp_tsx_config_default(vntp_tsx_config_s *c)
{
    if (!c) return;
    c->reset_after_us = 10000000;
    c->max_ts_jump = 900000;
    c->min_outlier_samples = 300;
    c->max_outliers = 150;
    c->outlier_alpha = 0.999;
    c->outlier_rejection = 1;
    c->outlier_sigmas = 2.0;
    c->alarm_threshold = 60000;
    c->acc_drift = 6600;
    c->acc_max_error = 7000;
    c->reset_p_on_alarm = 0;
}

/* Replaces out-of-range values with the defaults. vntp_tsx_init_cfg copies its configuration as
   given, so run this on a custom one beforehand. */
void vntp_tsx_config_validate(vntp_tsx_config_s *c)
{
    if (!c) return;
    if (c->reset_after_us <= 0) c->reset_after_us = 10000000;
    if (c->max_ts_jump <= 0) c->max_ts_jump = 900000;
    if (c->min_outlier_samples < 0) c->min_outlier_samples = 300;
    if (c->max_outliers <= 0) c->max_outliers = 150;
    /* The negated test also catches NaN, for which each comparison is false. */
    if (!(c->outlier_alpha >= 0.0 && c->outlier_alpha < 1.0)) c->outlier_alpha = 0.999;
    if (c->outlier_rejection && !(c->outlier_sigmas > 0.0)) c->outlier_sigmas = 2.0;
    if (c->alarm_threshold <= 0) c->alarm_threshold = 60000;
    if (c->acc_drift < 0) c->acc_drift = 6600;
    if (c->acc_max_error <= 0) c->acc_max_error = 7000;
}

int vntp_tsx_outlier_rejection_enabled(const vntp_tsx_config_s *c)
{
    return c ? c->outlier_rejection != 0 : 0;
}

static void restart(vntp_tsx_s *t, int64_t now_us)
{
    /* The configuration lies inside the struct being cleared, so it is saved across the memset. */
    vntp_tsx_config_s cfg = t->cfg;
    memset(t, 0, sizeof(*t));
    t->cfg = cfg;
    /* 90 ticks per ms is the nominal 90 kHz rate. The small p00 and huge p11 mean the slope starts
       out trusted while the offset moves quickly. */
    t->w0 = 90.0;
    t->p00 = 1.0;
    t->p11 = 1e10;
    /* A deviation of 3000 ticks, so the default 2.0 sigmas allow 6000 at first. */
    t->res_var = 9000000.0;
    t->start_us = now_us;
    t->prev_update_us = now_us;
}

void vntp_tsx_init(vntp_tsx_s *t, int64_t now_us)
{
    if (!t) return;
    vntp_tsx_config_default(&t->cfg);
    restart(t, now_us);
}

void vntp_tsx_init_cfg(vntp_tsx_s *t, int64_t now_us, const vntp_tsx_config_s *cfg)
{
    if (!t) return;
    if (cfg) t->cfg = *cfg;
    else vntp_tsx_config_default(&t->cfg);
    restart(t, now_us);
}

void vntp_tsx_reset(vntp_tsx_s *t, int64_t now_us)
{
    if (t) restart(t, now_us);
}

/* Signed 32-bit step from last to ts; exactly 2^31 counts forwards only when ts is larger. */
static int64_t ts_step(uint32_t last, uint32_t ts)
{
    /* Unsigned subtraction carries over the wrap: from 0xFFFFFF00 to 0x100 is a step of 512. */
    uint32_t d = ts - last;
    if (d == 0x80000000u) return ts > last ? (int64_t)0x80000000u : -(int64_t)0x80000000u;
    return (int64_t)(int32_t)d;
}

static int64_t round_ms(int64_t us) { return us >= 0 ? (us + 500) / 1000 : -((-us + 500) / 1000); }

/* Makes the offset quick to adapt again while w0 and w1 keep their values; the slope's certainty
   is dropped only if configured. */
static void reset_p(vntp_tsx_s *t)
{
    if (t->cfg.reset_p_on_alarm) {
        t->p00 = 1.0;
        t->p01 = t->p10 = 0.0;
    }
    t->p11 = 1e10;
}

void vntp_tsx_update(vntp_tsx_s *t, int64_t now_us, uint32_t ts)
{
    if (!t) return;
    if (now_us - t->prev_update_us > t->cfg.reset_after_us) restart(t, now_us);
    /* Set before any rejection, so discarded samples also count as activity for the silence check. */
    t->prev_update_us = now_us;

    if (!t->has_last_ts) t->unwrapped = ts;
    else t->unwrapped += ts_step(t->last_ts, ts);
    t->last_ts = ts;
    t->has_last_ts = 1;
    int64_t u = t->unwrapped;

    int rejecting = t->cfg.outlier_rejection != 0;
    /* Compares with the last timestamp that entered the fit. The unwrapped position is put back
       after the restart so that counting goes on from it. */
    if (rejecting && t->has_prev && llabs(u - t->prev_ts) > t->cfg.max_ts_jump) {
        restart(t, now_us);
        t->unwrapped = u;
        t->last_ts = ts;
        t->has_last_ts = 1;
    }

    double tm = (double)round_ms(now_us - t->start_us);
    if (!t->has_first) {
        /* Chosen so that the first residual is exactly zero, whatever tm is. */
        t->w1 = -t->w0 * tm;
        t->first_ts = u;
        t->has_first = 1;
    }
    /* Residual in ticks, negative for a late frame: with w0 90 and w1 0, tick 9000 arriving at 110
       ms gives 9000 - 9900 = -900. */
    double r = (double)(u - t->first_ts) - tm * t->w0 - t->w1;

    if (rejecting) {
        int outlier = 0;
        if (t->count >= t->cfg.min_outlier_samples)
            outlier = fabs(r - t->res_mean) > sqrt(t->res_var) * t->cfg.outlier_sigmas;
        if (outlier) {
            int32_t prev_run = t->outlier_run;
            t->outlier_run++;
            /* With the default of 150, the first 150 outliers in a row are dropped. The 151st is
               taken as a real shift and goes on into the fit. */
            if (prev_run < t->cfg.max_outliers) return;
            reset_p(t);
        } else {
            double a = t->cfg.outlier_alpha;
            t->res_mean = a * t->res_mean + (1.0 - a) * r;
            double v = a * t->res_var + (1.0 - a) * (r - t->res_mean) * (r - t->res_mean);
            /* The floor of 1.0 keeps the outlier bound from shrinking to zero on very regular
               input. */
            t->res_var = v > 1.0 ? v : 1.0;
        }
    }

    t->outlier_run = 0;
    double lim = (double)t->cfg.acc_max_error;
    double e = r > lim ? lim : (r < -lim ? -lim : r);
    /* With the defaults a residual clamped to 7000 adds only 400 after drift, so an alarm needs at
       least 151 such samples. */
    double pos = t->acc_pos + e - t->cfg.acc_drift;
    double neg = t->acc_neg + e + t->cfg.acc_drift;
    t->acc_pos = pos > 0 ? pos : 0;
    t->acc_neg = neg < 0 ? neg : 0;
    if (t->acc_pos > t->cfg.alarm_threshold || t->acc_neg < -(double)t->cfg.alarm_threshold) {
        t->acc_pos = t->acc_neg = 0;
        if (t->count >= 2) reset_p(t);
    }

    /* Without rejection, a reordered timestamp stays out of the fit. */
    if (!rejecting && t->has_prev && u < t->prev_ts) return;

    /* Copies of the old matrix are needed because each new entry is computed from several old
       ones. */
    double p00 = t->p00, p01 = t->p01, p10 = t->p10, p11 = t->p11;
    double k0 = p00 * tm + p01, k1 = p10 * tm + p11;
    double d = tm * k0 + k1 + 1.0;
    k0 /= d;
    k1 /= d;
    t->w0 += k0 * r;
    t->w1 += k1 * r;
    t->p00 = p00 - k0 * tm * p00 - k0 * p10;
    t->p01 = p01 - k0 * tm * p01 - k0 * p11;
    t->p10 = p10 - k1 * tm * p00 - k1 * p10;
    t->p11 = p11 - k1 * tm * p01 - k1 * p11;

    t->prev_ts = u;
    t->has_prev = 1;
    if (t->count < 3000) t->count++;
}

int vntp_tsx_extrapolate_local_time(const vntp_tsx_s *t, uint32_t ts, int64_t *out_us)
{
    if (!t || !out_us) return 0;
    int64_t u = t->has_last_ts ? t->unwrapped + ts_step(t->last_ts, ts) : (int64_t)ts;
    if (!t->has_first) return 0;
    int64_t v;
    /* One fitted sample gives no slope, so the nominal rate is used: 9000 ticks ahead is 100000 µs
       later. */
    if (t->count <= 1) {
        v = (int64_t)((double)(u - t->prev_ts) / 90.0 * 1000.0) + t->prev_update_us;
    } else if (t->w0 < 0.001) {
        /* A slope near zero cannot be divided by. */
        v = t->start_us;
    } else {
        /* Solves the residual equation for tm, rounded to whole milliseconds. */
        v = (int64_t)(((double)(u - t->first_ts) - t->w1) / t->w0 + 0.5) * 1000 + t->start_us;
    }
    /* A negative time counts as failure and leaves *out_us untouched. */
    if (v < 0) return 0;
    *out_us = v;
    return 1;
}
