/*
 * Finds the loudest lane of a mix and computes a gain for every lane, lowering those that seem to
 * carry the same sound. Each step stores the block in per-lane rings, updates the levels, may
 * elect another dominant lane, and on every tenth step, once enough samples are in, compares
 * waveforms with it. The waveform match and the likeness of the level curves are two separate
 * signs of leakage, and the stronger one sets the target gain. Gains move slowly towards their
 * targets and are carried from step to step in the state struct.
 */
#include "util/vntp_mduck.h"
#include "vntp/vntp.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#define MAGIC_HEAD 0x6D44554Bu
#define MAGIC_TAIL 0x4B554D64u

/* Sample rings are not allocated here but on a lane's first use in vntp_mduck_step. The gains
   start at 0 from calloc, so the lanes fade in. */
vntp_mduck_s *vntp_mduck_create(uint32_t rate)
{
    if (rate != 48000) return NULL;
    vntp_mduck_s *d = calloc(1, sizeof *d);
    if (!d) return NULL;
    d->magic_head = MAGIC_HEAD;
    d->magic_tail = MAGIC_TAIL;
    d->rate = rate;
    return d;
}

void vntp_mduck_destroy(vntp_mduck_s *d)
{
    if (!d) return;
    for (int j = 0; j < VNTP_MDUCK_LANES; j++) free(d->history[j]);
    free(d);
}

/* Leaves the smoothed gains, the step and switch counters and the lane count alone, so the output
   does not jump after a reset. Rings are zeroed, not freed. */
static void clear_analysis(vntp_mduck_s *d)
{
    d->total = 0;
    d->frame = 0;
    d->warm = 0;
    d->analysis_count = 0;
    d->dominant = 0;
    d->hold = 0;
    d->min_gain_db = 0.0;
    for (int j = 0; j < VNTP_MDUCK_LANES; j++) {
        d->level_avg[j] = 0.0;
        d->leak[j] = 0.0;
        d->has_leak[j] = 0;
        d->coh[j] = 0.0;
        d->gate[j] = 0;
        if (d->history[j]) memset(d->history[j], 0, VNTP_MDUCK_HIST * sizeof(int16_t));
    }
}

void vntp_mduck_reset(vntp_mduck_s *d)
{
    if (d) clear_analysis(d);
}

/* Copies the last count samples of a lane history (oldest first). */
static void snap_last(const vntp_mduck_s *d, const int16_t *h, int16_t *out, uint32_t count)
{
    /* Needs total >= count, or the unsigned subtraction wraps; the step function checks this
       before analysing. */
    for (uint32_t i = 0; i < count; i++) out[i] = h[(d->total - count + i) % VNTP_MDUCK_HIST];
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MDUCK_WIDE 1

/* sum of a[2t] * b[2t] for t < count, sixteen samples a step (the odd ones masked out). */
__attribute__((target("avx2"))) static int64_t dot_even_avx2(const int16_t *a, const int16_t *b, int count)
{
    /* Clearing the odd samples of one factor is enough: madd adds the products of neighbouring
       pairs, and the odd product becomes 0. */
    const __m256i even = _mm256_set1_epi32(0xFFFF);
    __m256i acc = _mm256_setzero_si256();
    int t = 0;
    for (; 2 * t + 16 < 2 * count; t += 8) { /* the last load ends at a[2 * count - 2] */
        const __m256i va = _mm256_loadu_si256((const __m256i *)(const void *)(a + 2 * t));
        const __m256i vb =
            _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(const void *)(b + 2 * t)), even);
        const __m256i p = _mm256_madd_epi16(va, vb); /* one product a lane, |p| <= 2^30 */
        /* Widened to 64 bits before adding, because two products of 2^30 already exceed a signed
           32-bit lane. */
        acc = _mm256_add_epi64(acc, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(p)));
        acc = _mm256_add_epi64(acc, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(p, 1)));
    }
    int64_t lanes[4];
    _mm256_storeu_si256((__m256i *)(void *)lanes, acc);
    int64_t r = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; t < count; t++) r += (int32_t)a[2 * t] * b[2 * t];
    return r;
}
#endif

static int64_t dot_even(const int16_t *a, const int16_t *b, int count)
{
#if defined(MDUCK_WIDE)
    if (__builtin_cpu_supports("avx2")) return dot_even_avx2(a, b, count);
#endif
    int64_t r = 0;
    for (int t = 0; t < count; t++) r += (int32_t)a[2 * t] * b[2 * t];
    return r;
}

/* Sums over every second sample: p[i + 2] = p[i] + v[i] (p[0] = p[1] = 0), so the samples
 * i0, i0 + 2, .., i0 + 2 (k - 1) sum to p[i0 + 2k] - p[i0]. */
static void even_prefix(const int16_t *v, int64_t *p, int64_t *pp)
{
    p[0] = p[1] = pp[0] = pp[1] = 0;
    for (int i = 0; i < VNTP_MDUCK_SNAP; i++) {
        p[i + 2] = p[i] + v[i];
        pp[i + 2] = pp[i] + (int64_t)v[i] * v[i];
    }
}

/* The sums are whole numbers below 2^53: integer sums give exactly the values a running sum
 * in double gives, and the result does not depend on how they are formed. */
static double waveform_leak(const int16_t *D, const int16_t *X)
{
    /* Normalised correlation of the two snapshots over lags of +-720 samples (+-15 ms at 48 kHz),
       returning the highest. Prefix sums give means and energies for each lag without a new pass,
       so only the cross product is computed per lag. */
    int64_t pd[VNTP_MDUCK_SNAP + 2], pdd[VNTP_MDUCK_SNAP + 2], px[VNTP_MDUCK_SNAP + 2],
        pxx[VNTP_MDUCK_SNAP + 2];
    even_prefix(D, pd, pdd);
    even_prefix(X, px, pxx);
    /* Starting at 0 means that opposite-phase matches count as no leak. */
    double R = 0.0;
    for (int d = -720; d <= 720; d += 3) {
        /* D[i] is paired with X[i - d], and s and e keep both indices inside the snapshots. For d
           = 3, i runs over 3, 5, .. 1919, N is 959 and X starts at 0; the prefix index s + 2N =
           1921 is the last slot of the arrays. */
        int s = d > 0 ? d : 0;
        int e = d >= 0 ? VNTP_MDUCK_SNAP : VNTP_MDUCK_SNAP + d;
        if (e - s < 256) continue;
        const int N = (e - s + 1) / 2; /* i = s, s + 2, .. below e */
        const int j = s - d;           /* X's first index */
        const double sx = (double)(pd[s + 2 * N] - pd[s]), sxx = (double)(pdd[s + 2 * N] - pdd[s]);
        const double sy = (double)(px[j + 2 * N] - px[j]), syy = (double)(pxx[j + 2 * N] - pxx[j]);
        const double sxy = (double)dot_even(D + s, X + j, N);
        double vx = sxx - sx * sx / N, vy = syy - sy * sy / N;
        if (vx > 0 && vy > 0) {
            double r = (sxy - sx * sy / N) / sqrt(vx * vy);
            if (r > R) R = r;
        }
    }
    return R;
}

static double envelope_corr(const double *a, const double *b, uint32_t n)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (uint32_t i = 0; i < n; i++) {
        sa += a[i];
        sb += b[i];
        saa += a[i] * a[i];
        sbb += b[i] * b[i];
        sab += a[i] * b[i];
    }
    double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    /* A nearly flat curve has no shape to compare and would make the division unstable. */
    if (va <= 1e-6 || vb <= 1e-6) return 0.0;
    return (sab - sa * sb / n) / sqrt(va * vb);
}

static double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

/* Rounds to nearest; 0.5 gives 16384 and 1.0 gives 32768, one more than int16_t holds. */
static int32_t q15(double g) { return (int32_t)(g * 32768.0 + 0.5); }

vntp_status_e vntp_mduck_step(vntp_mduck_s *d, const int16_t *const *pcm, uint32_t lanes, uint32_t n,
                              int32_t *gains)
{
    if (!d || !pcm || !gains || n == 0 || n > VNTP_MDUCK_HIST || lanes < 1 || lanes > VNTP_MDUCK_LANES)
        return VNTP_ERR_INVALID;
    if (d->magic_head != MAGIC_HEAD || d->magic_tail != MAGIC_TAIL) return VNTP_ERR_INVALID;
    /* Another lane count invalidates the collected history, so the analysis restarts from empty. */
    if (lanes != d->lanes) {
        clear_analysis(d);
        d->lanes = lanes;
    }
    for (uint32_t j = 0; j < lanes; j++) {
        if (!d->history[j]) {
            d->history[j] = calloc(VNTP_MDUCK_HIST, sizeof(int16_t));
            if (!d->history[j]) return VNTP_ERR_INVALID;
        }
    }
    for (uint32_t j = 0; j < lanes; j++) {
        const int16_t *x = pcm[j];
        d->present[j] = x != NULL;
        double E = 0.0;
        for (uint32_t i = 0; i < n; i++) {
            /* A NULL lane is recorded as silence, which keeps all rings aligned on the shared
               sample count. */
            int16_t v = x ? x[i] : 0;
            d->history[j][(d->total + i) % VNTP_MDUCK_HIST] = v;
            E += (double)v * v;
        }
        /* The + 1 keeps the logarithm finite: silence is 0 dB and full scale about 90 dB. */
        double L = 20.0 * log10(sqrt(E / n) + 1.0);
        d->level_hist[j][d->frame % VNTP_MDUCK_LEVELS] = L;
        d->level_avg[j] = 0.99 * d->level_avg[j] + 0.01 * L;
    }
    d->total += n;
    d->frame += 1;
    d->steps += 1;
    d->warm = d->warm + 1 < VNTP_MDUCK_LEVELS ? d->warm + 1 : VNTP_MDUCK_LEVELS;

    /* dominant lane with a 5 dB margin and a minimum hold */
    if (d->dominant >= lanes || d->dominant > 15) d->dominant = 0;
    uint32_t h = d->hold;
    /* Stops short of the 32-bit limit so that a long hold cannot wrap to 0 and block a switch. */
    if (d->hold < 0xFFFFFF00u) d->hold++;
    uint32_t cand = d->dominant;
    for (uint32_t j = 0; j < lanes; j++)
        if (d->level_avg[j] > d->level_avg[cand] + 5.0) cand = j;
    /* h is the hold before this step's increment, so the earliest switch comes on the 200th step
       after the previous one. */
    if (h > 198 && cand != d->dominant) {
        d->switches++;
        d->dominant = cand;
        d->hold = 0;
        /* Leak values and gates were measured against the old dominant lane and mean nothing for
           the new one. */
        memset(d->gate, 0, sizeof d->gate);
        memset(d->leak, 0, sizeof d->leak);
        memset(d->has_leak, 0, sizeof d->has_leak);
    }
    uint32_t dom = d->dominant;

    /* waveform analysis every 10th step */
    if (d->total >= VNTP_MDUCK_SNAP) {
        d->analysis_count++;
        if (d->analysis_count > 9) {
            d->analysis_count = 0;
            /* When the dominant lane averages below 20 dB, this analysis step returns the stored
               gains unchanged and skips the smoothing below. */
            if (!d->history[dom] || d->level_avg[dom] < 20.0) {
                for (uint32_t j = 0; j < lanes; j++) gains[j] = q15(d->gain[j]);
                return VNTP_OK;
            }
            snap_last(d, d->history[dom], d->dom_snap, VNTP_MDUCK_SNAP);
            for (uint32_t j = 0; j < lanes; j++) {
                if (j == dom) continue;
                snap_last(d, d->history[j], d->lane_snap, VNTP_MDUCK_SNAP);
                double R = waveform_leak(d->dom_snap, d->lane_snap);
                /* The first measurement is taken whole; blending it with the initial 0 would hide
                   a leak for many analyses. */
                if (!d->has_leak[j]) {
                    d->leak[j] = R;
                    d->has_leak[j] = 1;
                } else {
                    d->leak[j] = 0.9 * d->leak[j] + 0.1 * R;
                }
            }
        }
    }

    d->min_gain_db = 0.0;
    for (uint32_t j = 0; j < lanes; j++) {
        double target;
        if (j == dom) {
            d->coh[j] = 1.0;
            target = 1.0;
        } else {
            /* The lower threshold of an open gate gives hysteresis: a closed gate opens above a
               leak of about 0.255 and an open one closes at about 0.195. */
            double theta = d->gate[j] ? 0.15 : 0.22;
            double P = clamp01((d->leak[j] - theta) / (0.45 - theta));
            d->gate[j] = P > 0.15;
            /* Both level rings share the same slot order, and correlation does not depend on that
               order, so they need no unrolling. The first warm slots are the filled ones. */
            double R = d->warm >= 20 ? envelope_corr(d->level_hist[dom], d->level_hist[j], d->warm) : 0.0;
            d->coh[j] = R;
            double S = clamp01((R - 0.35) / 0.4);
            double m = P > S ? P : S;
            /* m = 1 means -14 dB, a gain of about 0.2; m = 0.5 means -7 dB, about 0.45. */
            target = pow(10.0, -14.0 * m / 20.0);
        }
        /* Covers 2.5% of the remaining distance per step, so neither a switch nor a new leak value
           makes the gain jump. */
        d->gain[j] = 0.975 * d->gain[j] + 0.025 * target;
        gains[j] = q15(d->gain[j]);
        double db = 20.0 * log10(d->gain[j] + 1e-9);
        if (db < d->min_gain_db) d->min_gain_db = db;
    }
    return VNTP_OK;
}

void vntp_mduck_get_stats(const vntp_mduck_s *d, vntp_mduck_stats_s *out)
{
    if (!d || !out) return;
    memset(out, 0, sizeof *out);
    out->steps = d->steps;
    out->dominant = d->dominant;
    out->switches = d->switches;
    out->lanes = d->lanes;
    for (int j = 0; j < VNTP_MDUCK_LANES; j++) {
        int is_dom = (uint32_t)j == d->dominant;
        /* The dominant lane is reported as 1.0. These conversions truncate, so gain_q15 can be one
           lower than the rounded gain from the step. */
        out->leak_q15[j] = is_dom ? 32768 : (int32_t)(d->leak[j] * 32768.0);
        out->coh_q15[j] = is_dom ? 32768 : (int32_t)(d->coh[j] * 32768.0);
        out->gain_q15[j] = (int32_t)(d->gain[j] * 32768.0);
        out->level_db_q8[j] = (int32_t)(d->level_avg[j] * 256.0);
        out->present[j] = d->present[j];
    }
    out->min_gain_db_q8 = (int32_t)(d->min_gain_db * 256.0);
}
