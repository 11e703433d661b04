/*
 * Fills one output block while consuming more or fewer source samples than it holds, which
 * shortens or lengthens the sound. Positive excess drops samples and negative excess repeats them.
 * Small corrections go through a slight resampling; larger ones jump by a lag at the point where
 * two windows match best and crossfade there. The entry points check lengths, choose the lag and
 * fall back to a plain copy when the source cannot support the change. Their result tells the
 * caller how far to advance the source.
 */
#include "util/vntp_wsola.h"

#include <string.h>

/* Length of the comparison window and of the crossfade: 5 ms at 48 kHz. */
#define WIN 240
#define BLOCK_MIN 480

/* The sums are whole numbers below 2^38, so integer sums in any order are the exact values. */
static double similarity(const int16_t *x, int32_t p, int32_t q)
{
    int64_t r = 0, ep = 0, eq = 0;
    const int16_t *a = x + p, *b = x + q;
    for (int k = 0; k < WIN; k++) {
        const int32_t u = a[k], v = b[k];
        r += u * v;
        ep += u * u;
        eq += v * v;
    }
    /* A silent window has no defined correlation; -2 ranks below real scores but above the -3 the
       searches start from. */
    if (ep == 0 || eq == 0) return -2.0;
    const double dr = (double)r;
    /* Squared correlation with its sign kept, which ranks like the correlation itself without a
       square root. */
    return dr * (dr < 0 ? -dr : dr) / ((double)ep * (double)eq);
}

/* Period search between windows at base and base + T, T = 96..480 step 2. */
static int32_t find_period(const int16_t *base)
{
    /* A squared score, so a lag must correlate above 0.5; otherwise the period stays 0. */
    double best = 0.25;
    int32_t period = 0;
    for (int32_t t = 96; t <= 480; t += 2) {
        double s = similarity(base, 0, t);
        if (s > best) {
            best = s;
            period = t;
        }
    }
    return period;
}

static uint32_t copy_block(const int16_t *src, int16_t *dst, uint32_t dst_len)
{
    memcpy(dst, src, dst_len * sizeof *dst);
    return dst_len;
}

/* Plays src up to s, crossfades to the signal j samples away, then continues there. Needs s + WIN
   within dst_len and s + j not negative. With j = 200 a 960-sample block consumes 1160. */
static uint32_t splice(const int16_t *src, int16_t *dst, uint32_t dst_len, int32_t s, int32_t j)
{
    memcpy(dst, src, (size_t)s * sizeof *dst);
    for (int32_t k = 0; k < WIN; k++)
        dst[s + k] = (int16_t)(((int32_t)src[s + k] * (WIN - k) + (int32_t)src[s + j + k] * k) / WIN);
    for (int32_t i = s + WIN; i < (int32_t)dst_len; i++) dst[i] = src[i + j];
    return (uint32_t)((int32_t)dst_len + j);
}

void wsola_resample(const int16_t *src, uint32_t n_in, int16_t *dst, uint32_t n_out)
{
    if (!src || !dst || n_out < 2 || n_in < 1) return;
    /* Steps of (n_in - 1) / D make the first and last outputs hit src[0] and src[n_in - 1]
       exactly. */
    int64_t D = (int64_t)n_out - 1;
    int64_t a = 0;
    for (uint32_t i = 0; i < n_out; i++, a += (int64_t)n_in - 1) {
        int64_t idx = a / D;
        /* Fraction in Q15: with 488 in and 480 out, output 1 sits at index 1 with t = 547. */
        int64_t t = ((a % D) * 32768) / D;
        int64_t xm1 = idx == 0 ? src[0] : src[idx - 1];
        int64_t x0 = src[idx];
        int64_t x1 = src[idx + 1];
        int64_t x2 = idx + 2 <= (int64_t)n_in ? src[idx + 2] : x1;
        int64_t A = ((2 * xm1 - 5 * x0 + 4 * x1 - x2) * t) / 32768;
        int64_t B = (((3 * (x0 - x1) - xm1 + x2) * t) / 32768 * t) / 32768;
        /* The spline's factor of one half is absorbed by the scale, so Q15 terms give a Q16
           result. */
        int64_t y = (A + (x1 - xm1) + B) * t + x0 * 65536;
        /* Rounds halves away from zero, the same for both signs. */
        int64_t o = y >= 0 ? (y + 32768) >> 16 : -((32768 - y) >> 16);
        dst[i] = (int16_t)(o > 32767 ? 32767 : o < -32768 ? -32768 : o);
    }
}

/* Even steps from first to last; the earliest of equal scores wins, and an empty range returns
   first. */
uint32_t wsola_find(const int16_t *src, int32_t first, int32_t last, int32_t offset)
{
    double best = -3.0;
    int32_t pos = first;
    for (int32_t p = first; p <= last; p += 2) {
        double s = similarity(src, p, p + offset);
        if (s > best) {
            best = s;
            pos = p;
        }
    }
    return (uint32_t)pos;
}

/* The lag j in lo..hi (step 2) whose block at + dir * j is most like the block at `at`; init while
 * none is found. */
static int32_t lag_find(const int16_t *src, int32_t at, int32_t lo, int32_t hi, int32_t dir, int32_t init)
{
    double best = -3.0;
    int32_t lag = init;
    for (int32_t j = lo; j <= hi; j += 2) {
        double v = similarity(src, at, at + dir * j);
        if (v > best) {
            best = v;
            lag = j;
        }
    }
    return lag;
}

static int refused(const int16_t *src, uint32_t src_len, const int16_t *dst, uint32_t dst_len)
{
    return !src || !dst || src_len < dst_len || dst_len < BLOCK_MIN;
}

/* Reads one sample past those it consumes, hence the callers' margins of 25 and 13 for shifts of
   up to 24 and 12. */
static uint32_t resample_by(const int16_t *src, int16_t *dst, uint32_t dst_len, int32_t r)
{
    wsola_resample(src, (uint32_t)((int32_t)dst_len + r), dst, dst_len);
    return (uint32_t)((int32_t)dst_len + r);
}

uint32_t vntp_wsola_block(const int16_t *src, uint32_t src_len, int32_t excess, int16_t *dst, uint32_t dst_len,
                          int32_t last_dir)
{
    if (refused(src, src_len, dst, dst_len)) return 0;
    if (excess == 0) return copy_block(src, dst, dst_len);
    int32_t P = 0;
    int have_period = 0;
    int go_resample_noperiod = 0;
    /* The period search reaches 480 + 240 samples from src. */
    if (src_len >= 720) {
        P = find_period(src);
        have_period = P > 0;
        if (!have_period) go_resample_noperiod = 1;
    } else if (excess < 0 && src_len >= dst_len + 25) {
        go_resample_noperiod = 1;
    }
    if (go_resample_noperiod) {
        int32_t ae = excess < 0 ? -excess : excess;
        int32_t r = 0;
        if (ae >= 8) {
            /* Without a period, a quarter of the excess is corrected per block, at most 24
               samples. */
            r = excess / 4;
            if (r > 24) r = 24;
            if (r < -24) r = -24;
        }
        if (r != 0 && src_len >= dst_len + 25) return resample_by(src, dst, dst_len, r);
    }
    /* threshold: half a period when continuing in the same direction */
    int32_t dir = excess > 0 ? 1 : -1;
    int32_t thr = P;
    /* Reversing direction takes a full period of excess, which stops the stretch from flipping
       back and forth. With P = 200 and last_dir 1, excess 100 cuts a period but -100 does not
       repeat one. */
    if (last_dir == 0 || last_dir == dir) thr = (P + 1) / 2;
    int32_t ae = excess < 0 ? -excess : excess;
    if (!have_period || ae < thr) {
        if (have_period && src_len >= dst_len + 13) {
            int32_t r = 0;
            /* Below the threshold the drift is eased out: excess 5 gives 2, 40 gives 10 and 100
               gives 12. */
            if (excess >= 2) r = excess < 8 ? 2 : (excess / 4 < 12 ? excess / 4 : 12);
            else if (excess <= -2) r = excess > -8 ? -2 : -((ae / 4) < 12 ? ae / 4 : 12);
            if (r != 0) return resample_by(src, dst, dst_len, r);
        }
        return copy_block(src, dst, dst_len);
    }
    if (excess > 0) {
        if (dst_len + (uint32_t)P > src_len) return copy_block(src, dst, dst_len);
        int32_t S = (int32_t)wsola_find(src, 120, (int32_t)dst_len - WIN, P);
        return splice(src, dst, dst_len, S, P);
    }
    /* Repeating reads from S - P, so S starts at P and the block must hold P + WIN. */
    if ((int32_t)dst_len < P + WIN) return copy_block(src, dst, dst_len);
    int32_t S = (int32_t)wsola_find(src, P, (int32_t)dst_len - WIN, -P);
    return splice(src, dst, dst_len, S, -P);
}

/* Aims for the whole excess in one splice, choosing a lag within 24 samples of it rather than a
   single pitch period. */
uint32_t vntp_wsola_jump(const int16_t *src, uint32_t src_len, int32_t excess, int16_t *dst, uint32_t dst_len)
{
    if (refused(src, src_len, dst, dst_len)) return 0;
    int32_t m = excess < 0 ? -excess : excess;
    if (m < 8) return copy_block(src, dst, dst_len);
    int32_t E = (int32_t)dst_len - WIN;
    if (excess > 0) {
        if (src_len < dst_len + 8) return copy_block(src, dst, dst_len);
        int32_t lo = m > 24 ? m - 24 : 8;
        int32_t room = (int32_t)(src_len - dst_len);
        int32_t hi = m + 24 < room ? m + 24 : room;
        if (hi < lo) return copy_block(src, dst, dst_len);
        int32_t J = lag_find(src, E / 2, lo, hi, 1, lo);
        int32_t S = (int32_t)wsola_find(src, 120, E, J);
        return splice(src, dst, dst_len, S, J);
    }
    /* A backward jump cannot exceed E, because the splice starts no later than E and must stay
       inside src. */
    int32_t mp = m < E ? m : E;
    int32_t lo = mp > 24 ? mp - 24 : 8;
    int32_t hi = mp + 24 < E ? mp + 24 : E;
    int32_t J = lag_find(src, E, lo, hi, -1, lo < hi ? lo : hi);
    int32_t S = (int32_t)wsola_find(src, J, E, -J);
    return splice(src, dst, dst_len, S, -J);
}

uint32_t vntp_wsola_jump_hist(const int16_t *src, uint32_t hist_len, uint32_t src_len, int32_t excess, int16_t *dst,
                              uint32_t dst_len)
{
    if (refused(src, src_len, dst, dst_len)) return 0;
    int32_t P = 0;
    /* For a gap longer than one backward jump can fill. The history bounds keep the period search
       and the repeated period inside valid samples; the 64-bit negation covers INT32_MIN. */
    if (excess < 0 && -(int64_t)excess > (int64_t)dst_len - WIN && hist_len >= 480 && hist_len + dst_len >= 720)
        P = find_period(src - hist_len);
    if (P > 0) {
        int32_t ae = -excess;
        /* Whole periods nearest to the gap: P = 200 and 500 missing give 3. A 960-sample block
           then holds 600 repeated samples and consumes 360. */
        int32_t k = (P / 2 + ae) / P;
        if (k >= 2) {
            int64_t kp = (int64_t)k * P;
            int32_t L = kp < (int64_t)dst_len ? (int32_t)kp : (int32_t)dst_len;
            for (int32_t i = 0; i < L; i++) dst[i] = src[(i % P) - P];
            /* Here 0 means dst is full and no new source was used, not a refusal. */
            if (kp >= (int64_t)dst_len) return 0;
            for (int32_t j = 0; L + j < (int32_t)dst_len; j++) {
                if (j < WIN)
                    dst[L + j] = (int16_t)(((int32_t)src[((L + j) % P) - P] * (WIN - j) + (int32_t)src[j] * j) / WIN);
                else
                    dst[L + j] = src[j];
            }
            return dst_len - (uint32_t)L;
        }
    }
    return vntp_wsola_jump(src, src_len, excess, dst, dst_len);
}
