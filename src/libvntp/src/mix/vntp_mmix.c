/*
 * Turns the measured power of up to 16 lanes into mixing weights and mixes the lanes' samples with
 * them. A step smooths the powers into levels, favours one dominant lane or shares by level, and
 * smooths the resulting weights over time. The apply functions take those weights; the limited one
 * also carries a gain from call to call. The caller owns both state structs and must run their
 * init functions before first use.
 */
#include "mix/vntp_mmix.h"

#include <math.h>
#include <string.h>

#define UNITY_Q30 ((int64_t)1 << 30)
#define LIM_CEIL ((int64_t)32767 << 30)

/* The slot order is the one resolve() copies into params_t, so the two must change together. */
static const int32_t kDefaults[VNTP_MMIX_PARAMS] = {2, 3, 50, 15, 600, 5, 150, 100};

void vntp_mmix_cfg_default(int32_t params[VNTP_MMIX_PARAMS])
{
    if (params) memcpy(params, kDefaults, sizeof(kDefaults));
}

void vntp_mmix_init(vntp_mmix_state_s *st)
{
    if (!st) return;
    memset(st, 0, sizeof(*st));
    st->selected = -1;
    st->candidate = -1;
}

/* Returns the mean square with full scale at 1.0: a block of constant 16384 gives 0.25. */
double vntp_mmix_block_power(const int16_t *samples, uint32_t count)
{
    if (!samples || count == 0) return 0.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double v = samples[i] / 32768.0;
        sum += v * v;
    }
    return sum / count;
}

typedef struct {
    int32_t share_exp, lead_db, hold_in_ms, duck_db, hold_ms, attack_ms, release_ms, smooth_ms;
} params_t;

/* A zero slot or a null array takes the default, so zero itself cannot be requested; switching
   smoothing off takes a smooth_ms of 1. */
static params_t resolve(const int32_t *p)
{
    int32_t v[VNTP_MMIX_PARAMS];
    for (int i = 0; i < VNTP_MMIX_PARAMS; ++i) v[i] = (p && p[i] != 0) ? p[i] : kDefaults[i];
    params_t r = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    if (r.share_exp > 4) r.share_exp = 4;
    if (r.share_exp < 1) r.share_exp = 1;
    if (r.duck_db > 60) r.duck_db = 60;
    if (r.smooth_ms > 2000) r.smooth_ms = 2000;
    return r;
}

static void track(vntp_mmix_state_s *st, const params_t *p, const double *powers, const int32_t *active,
                  uint32_t lanes, uint32_t elapsed_ms)
{
    const double e = (double)elapsed_ms;
    for (uint32_t i = 0; i < lanes; ++i) {
        /* An inactive lane keeps its last level instead of decaying. */
        if (active && !active[i]) continue;
        const double pw = powers[i] > 0.0 ? powers[i] : 0.0;
        if (!st->level_valid[i]) {
            st->level[i] = pw;
            st->level_valid[i] = 1;
            continue;
        }
        if (elapsed_ms == 0) continue;
        const double tau = pw > st->level[i] ? (double)p->attack_ms : (double)p->release_ms;
        /* The step size follows the elapsed time: at 10 ms, the default attack covers 10/15 of a
           rise and the default release 10/160 of a fall. */
        st->level[i] += (pw - st->level[i]) * e / (tau + e);
    }
}

static void begin(vntp_mmix_state_s *st, uint32_t lanes)
{
    /* Weights kept for another lane count would not add up to 32768 over the new lanes, so
       smoothing starts afresh. */
    if (lanes != st->lanes) st->prev_valid = 0;
    st->lanes = lanes;
    st->steps++;
}

static void distribute(const vntp_mmix_state_s *st, const params_t *p, uint32_t lanes, int32_t *w)
{
    double raw[VNTP_MMIX_LANES];
    double sum = 0.0;
    /* Gain of the lanes not selected, before normalising: at 15 dB two lanes get 1 and 0.1778,
       which become 27821 and 4947. */
    const double duck = pow(10.0, -(double)p->duck_db / 20.0);
    for (uint32_t i = 0; i < lanes; ++i) {
        double r;
        if (st->selected >= 0) r = (int32_t)i == st->selected ? 1.0 : duck;
        else r = p->share_exp == 1 ? st->level[i] : pow(st->level[i], (double)p->share_exp);
        if (!(r > 0.0)) r = 0.0;
        raw[i] = r;
        sum += r;
    }
    if (!(sum > 0.0)) {
        for (uint32_t i = 0; i < lanes; ++i) raw[i] = 1.0;
        sum = (double)lanes;
    }
    /* Rounding the running total keeps errors from adding up, and the last lane takes the rest:
       three equal lanes get 10923, 10922 and 10923. */
    double running = 0.0;
    int32_t assigned = 0;
    for (uint32_t i = 0; i + 1 < lanes; ++i) {
        running += raw[i] / sum;
        int32_t v = (int32_t)floor(running * 32768.0 + 0.5) - assigned;
        if (v < 0) v = 0;
        w[i] = v;
        assigned += v;
    }
    const int32_t last = 32768 - assigned;
    w[lanes - 1] = last > 0 ? last : 0;
}

static void smooth_and_store(vntp_mmix_state_s *st, const params_t *p, uint32_t lanes, uint32_t elapsed_ms,
                             int32_t *w)
{
    if (st->prev_valid && p->smooth_ms > 1) {
        if (lanes == 1) {
            w[0] = 32768;
        } else {
            /* Q15 share of the way to the new weight: 10 ms against a smoothing of 100 ms gives
               2978, about 9 percent. The last lane is not smoothed but takes what remains of
               32768. */
            const int64_t k = (int64_t)elapsed_ms * 32768 / ((int64_t)elapsed_ms + p->smooth_ms);
            int64_t others = 0;
            for (uint32_t i = 0; i + 1 < lanes; ++i) {
                int64_t v = st->prev[i] + ((int64_t)w[i] - st->prev[i]) * k / 32768;
                if (v < 0) v = 0;
                w[i] = (int32_t)v;
                others += v;
            }
            const int64_t last = 32768 - others;
            w[lanes - 1] = (int32_t)(last > 0 ? last : 0);
        }
    }
    memcpy(st->prev, w, sizeof(int32_t) * lanes);
    st->prev_valid = 1;
}

/* Checks a step's arguments, resolves the parameters and tracks the lanes' levels; 0, or -1. */
static int step_start(vntp_mmix_state_s *st, const int32_t *params, const double *powers,
                      const int32_t *active, uint32_t lanes, uint32_t elapsed_ms, const int32_t *weights_out,
                      params_t *p)
{
    if (lanes == 0 || lanes > VNTP_MMIX_LANES || !st || !powers || !weights_out) return -1;
    *p = resolve(params);
    begin(st, lanes);
    track(st, p, powers, active, lanes, elapsed_ms);
    return 0;
}

/* Returns the selected lane, or -1 for none. Bad arguments also give -1 and leave state and
   weights untouched. */
int32_t vntp_mmix_step(vntp_mmix_state_s *st, const int32_t *params, const double *powers,
                       const int32_t *active, uint32_t lanes, uint32_t elapsed_ms, int32_t *weights_out)
{
    params_t p;
    if (step_start(st, params, powers, active, lanes, elapsed_ms, weights_out, &p) != 0) return -1;

    double best = -1.0, second = -1.0;
    int32_t loudest = -1;
    for (uint32_t i = 0; i < lanes; ++i) {
        const double l = st->level[i];
        if (l > best) {
            second = best;
            best = l;
            loudest = (int32_t)i;
        } else if (l > second) {
            second = l;
        }
    }
    const double top = best > 0.0 ? best : 0.0;
    const double sec = second > 0.0 ? second : 0.0;
    /* Levels are powers, so a lead of 3 dB means a ratio of about 2. A lone lane with power
       dominates because sec is then 0. */
    const int dominates = top > 0.0 && (sec == 0.0 || top / sec >= pow(10.0, (double)p.lead_db / 10.0));
    if (dominates) {
        if (loudest == st->candidate) {
            st->candidate_ms += elapsed_ms;
        } else {
            st->candidate = loudest;
            st->candidate_ms = elapsed_ms;
        }
        /* The step that starts a candidacy counts too, so with 10 ms steps and a hold-in of 50 ms
           the fifth one selects. Until then an earlier selection stays. */
        if (st->candidate_ms >= (uint32_t)p.hold_in_ms) {
            st->selected = st->candidate;
            st->hold_left_ms = (uint32_t)p.hold_ms;
        }
    } else {
        st->candidate = -1;
        st->candidate_ms = 0;
        /* The selection outlives its lead by the hold time: 600 ms at 10 ms per step ends on the
           60th step in a row without a dominant lane. */
        if (st->hold_left_ms > elapsed_ms) {
            st->hold_left_ms -= elapsed_ms;
        } else {
            st->hold_left_ms = 0;
            st->selected = -1;
        }
    }
    /* After the lane count shrinks, a stale index would match no lane and distribute() would duck
       them all. */
    if (st->selected >= (int32_t)lanes) {
        st->selected = -1;
        st->hold_left_ms = 0;
    }
    distribute(st, &p, lanes, weights_out);
    smooth_and_store(st, &p, lanes, elapsed_ms, weights_out);
    return st->selected;
}

int32_t vntp_mmix_step_share(vntp_mmix_state_s *st, const int32_t *params, const double *powers,
                             const int32_t *active, uint32_t lanes, uint32_t elapsed_ms, int32_t *weights_out)
{
    params_t p;
    if (step_start(st, params, powers, active, lanes, elapsed_ms, weights_out, &p) != 0) return -1;
    /* Cleared before distribute(), which shares by level only while nothing is selected: the
       default exponent of 2 turns levels 0.02 and 0.01 into 26214 and 6554. */
    st->selected = -1;
    st->candidate = -1;
    st->candidate_ms = 0;
    st->hold_left_ms = 0;
    distribute(st, &p, lanes, weights_out);
    smooth_and_store(st, &p, lanes, elapsed_ms, weights_out);
    int32_t loudest = -1;
    double best = 0.0;
    for (uint32_t i = 0; i < lanes; ++i) {
        if (st->level[i] > best) {
            best = st->level[i];
            loudest = (int32_t)i;
        }
    }
    return loudest;
}

void vntp_mmix_lim_init(vntp_mmix_lim_s *lim, int32_t rate, int32_t channels)
{
    if (!lim) return;
    lim->gain = UNITY_Q30;
    /* A fifth of a second in frames: at 48 kHz each frame closes about 1/9600 of the gap to unity. */
    int64_t div = rate == 0 ? 9600 : rate / 5;
    if (div < 1) div = 1;
    lim->release = UNITY_Q30 / div;
    lim->channels = channels == 0 ? 1 : channels;
}

static int16_t saturate(int64_t s, uint32_t *clipped)
{
    /* The bounds are the outermost sums that still truncate into range: 32767 * 32768 + 32767
       gives 32767. */
    if (s > 1073741823) {
        ++*clipped;
        return 32767;
    }
    if (s < -1073774591) {
        ++*clipped;
        return -32768;
    }
    return (int16_t)(s / 32768);
}

static int64_t weighted(const int16_t *const *lane_samples, const int32_t *weights, uint32_t lanes,
                        uint32_t i)
{
    int64_t s = 0;
    for (uint32_t l = 0; l < lanes; ++l)
        if (lane_samples[l]) s += (int64_t)lane_samples[l][i] * weights[l];
    return s;
}

uint32_t vntp_mmix_apply(const int16_t *const *lane_samples, const int32_t *weights, uint32_t lanes,
                         int16_t *out, uint32_t count)
{
    if (lanes == 0 || lanes > VNTP_MMIX_LANES || count == 0 || !lane_samples || !weights || !out) return 0;
    uint32_t clipped = 0;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = saturate(weighted(lane_samples, weights, lanes, i), &clipped);
    return clipped;
}

uint32_t vntp_mmix_apply_lim(const int16_t *const *lane_samples, const int32_t *weights, uint32_t lanes,
                             int16_t *out, uint32_t count, vntp_mmix_lim_s *lim)
{
    if (lanes == 0 || lanes > VNTP_MMIX_LANES || count == 0 || !lane_samples || !weights || !out) return 0;
    /* This fallback returns a count of clipped samples, while the limiter loop counts limited
       frames. */
    if (!lim || lim->channels < 1 || lim->channels > 8 || count % (uint32_t)lim->channels != 0)
        return vntp_mmix_apply(lane_samples, weights, lanes, out, count);
    uint32_t limited = 0;
    if (lanes == 1) {
        lim->gain = UNITY_Q30;
        if (!lane_samples[0]) {
            memset(out, 0, sizeof(int16_t) * count);
            return 0;
        }
        return vntp_mmix_apply(lane_samples, weights, 1, out, count);
    }
    const uint32_t ch = (uint32_t)lim->channels;
    for (uint32_t f = 0; f < count; f += ch) {
        int64_t v[8];
        int64_t peak = 0;
        for (uint32_t c = 0; c < ch; ++c) {
            v[c] = weighted(lane_samples, weights, lanes, f + c) / 32768;
            const int64_t a = v[c] < 0 ? -v[c] : v[c];
            if (a > peak) peak = a;
        }
        if (peak > 0 && lim->gain * peak > LIM_CEIL) {
            ++limited;
            /* The gain drops at once and for all channels of the frame, which keeps their balance.
               Rounding up puts the peak on 32767; for a peak of 40000, rounding down would give
               32766. */
            lim->gain = (LIM_CEIL + peak - 1) / peak;
        }
        for (uint32_t c = 0; c < ch; ++c) out[f + c] = (int16_t)(lim->gain * v[c] / UNITY_Q30);
        if (lim->gain <= UNITY_Q30) {
            lim->gain += (UNITY_Q30 - lim->gain) * lim->release / UNITY_Q30;
            /* The truncated step becomes 0 near unity, at 48 kHz once the gap is 9600 or less, so
               the gain snaps to unity before it can stall. */
            if (lim->gain >= UNITY_Q30 - 16384) lim->gain = UNITY_Q30;
        }
    }
    return limited;
}
