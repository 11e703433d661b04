/*
 * Removes from a second lane what can be predicted from a reference lane, using an adaptive filter
 * split into ten frequency-domain partitions. vntp_mcoh_process stores each 10 ms block in rings,
 * lines the lanes up with a delay measured on their envelopes, subtracts the filter's prediction
 * and adapts. Two filters run side by side: the background one learns on every block, and the
 * foreground one makes the output and takes over the background only after it has done clearly
 * better. One object serves one thread at a time; the transform tables are shared and built once.
 */
#include "mix/vntp_mcoh.h"
#include "util/vntp_fft_kernels.h"

#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

/* Has to hold the furthest read, which is the second lane at MAX_DELAY: 15360 + 479 = 15839
   samples back. Raising the delay limit or the block length means checking this size again. */
#define RING 16384
/* The measurement reaches 4799 values back. Its newer-than-newest lags wrap onto the oldest part
   of the ring, well clear of that range. */
#define ENV_RING 8192
/* Each transform covers 480 new samples and 544 older ones; that overlap absorbs the wrap-around
   of circular convolution. */
#define N 1024
#define HOP 480
#define PARTS 10
#define BASE_DELAY 5760
#define MAX_DELAY 15360
/* The reference window ends 3360 samples back and the second lane is nominally read 5760 back, so
   aligned lanes peak 2400 samples into the filter. That is the middle of its 10 * 480 samples and
   leaves room for errors of either sign. */
#define REF_LEAD 3360
#define HISTORY 100
#define ENV_WIN 1000
#define ENV_LAG 800
/* Four windows end to end plus 800 lags on both sides, 5600 values; the last window at the largest
   lag ends exactly there. */
#define R_LIN (4 * ENV_WIN + 2 * ENV_LAG)

typedef struct {
    float re[N];
    float im[N];
} spectrum_t;

struct vntp_mcoh_s {
    float second[RING];
    /* Kept as integers so that the delayed reference leaves without any conversion error. */
    int16_t ref[RING];
    uint32_t w;
    float env_ref[ENV_RING];
    float env_second[ENV_RING];
    uint32_t ew;
    float sum_ref;
    float sum_second;
    int32_t env_count;
    int32_t measure_block;
    /* applied is the delay in use, and it walks towards target in small steps; fdelay holds the
       same goal with a fraction, so that a slow drift can add up. */
    int32_t applied;
    int32_t target;
    int32_t last_measured;
    int32_t last_change;
    int32_t measured;
    float fdelay;
    float slew;
    /* Ring of the last ten reference spectra; partition h pairs with the spectrum h blocks older
       than newest. */
    spectrum_t x[PARTS];
    int32_t newest;
    /* fg produces the audible output and changes only by clearing, promotion or rotation. bg
       adapts on each block and is never heard directly. */
    spectrum_t fg[PARTS];
    spectrum_t bg[PARTS];
    float power[N];
    double acc_fg;
    double acc_bg;
    double acc_in;
    int32_t acc_blocks;
    double hist_in[HISTORY];
    double hist_fg[HISTORY];
    int32_t hist_w;
    int32_t hist_n;
    uint64_t promotions;
    uint64_t resets;
    uint64_t blocks;
    /* scratch, kept here so a block allocates nothing */
    float t_re[N];
    float t_im[N];
    float u_re[N];
    float u_im[N];
    float y_fg[HOP];
    float y_bg[HOP];
    float e_bg[HOP];
    float e_fg[HOP];
    float mu[N];
    double corr[2 * ENV_LAG + 1];
    double sd[ENV_WIN];
    double s_lin[4 * ENV_WIN];
    double r_lin[R_LIN];
    double r_sum[R_LIN + 1];
    double r_sq[R_LIN + 1];
};

/* Twiddles of every stage, made by recursion from cos and sin of 2 pi / stage length:
 * stage len has len / 2 entries at offset len / 2 - 1. Forward (negative angle) and
 * inverse (positive angle) tables. */
static float g_tw_re[2][N - 1];
static float g_tw_im[2][N - 1];
static pthread_once_t g_tw_once = PTHREAD_ONCE_INIT;
static void make_twiddles(void);

static void make_twiddles(void)
{
    for (int inv = 0; inv < 2; ++inv)
        for (uint32_t len = 2; len <= N; len <<= 1) {
            const double ang = 2.0 * M_PI / (double)len * (inv ? 1.0 : -1.0);
            const double wr_step = cos(ang), wi_step = sin(ang);
            double wr = 1.0, wi = 0.0;
            for (uint32_t k = 0; k < len / 2; ++k) {
                g_tw_re[inv][len / 2 - 1 + k] = (float)wr;
                g_tw_im[inv][len / 2 - 1 + k] = (float)wi;
                /* Held in a temporary because the next line still needs the old wr. */
                const double nr = wr * wr_step - wi * wi_step;
                wi = wr * wi_step + wi * wr_step;
                wr = nr;
            }
        }
}

static uint16_t g_bitrev[N];

/* Runs under the same pthread_once as the twiddles, so both tables exist once that call returns.
   The inner loop mirrors the ten index bits: 1 becomes 512 and 6 becomes 384. */
static void make_tables(void)
{
    make_twiddles();
    for (uint32_t i = 0; i < N; ++i) {
        uint32_t r = 0;
        for (uint32_t b = 1, m = N >> 1; b < N; b <<= 1, m >>= 1)
            if (i & b) r |= m;
        g_bitrev[i] = (uint16_t)r;
    }
}

/* The hot loops four and eight wide where the CPU has it: the same float operations on every
 * element (no fused multiply-add), so every width gives the same bits. */
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MCOH_WIDE 1
/* A clone's resolver runs while the library is being relocated, before a sanitizer's runtime
 * is up; instrumented, it crashes the load. Sanitized builds take the default clone only. */
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define MCOH_NO_CLONES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define MCOH_NO_CLONES 1
#endif
#endif
#ifdef MCOH_NO_CLONES
#define WIDE_CLONES
#else
#define WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
/* Asked at run time, because the file may be built for a baseline processor without these
   instructions. */
static int have_avx(void) { return __builtin_cpu_supports("avx"); }

/* One group's butterflies, eight at a time (half a multiple of eight). */
__attribute__((target("avx"))) static void group_avx(float *ar, float *ai, float *br, float *bi,
                                                     const float *twr, const float *twi, uint32_t half)
{
    for (uint32_t k = 0; k < half; k += 8) {
        const __m256 wr = _mm256_loadu_ps(twr + k), wi = _mm256_loadu_ps(twi + k);
        const __m256 xr = _mm256_loadu_ps(br + k), xi = _mm256_loadu_ps(bi + k);
        const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(xr, wr), _mm256_mul_ps(xi, wi));
        const __m256 ti = _mm256_add_ps(_mm256_mul_ps(xr, wi), _mm256_mul_ps(xi, wr));
        const __m256 yr = _mm256_loadu_ps(ar + k), yi = _mm256_loadu_ps(ai + k);
        _mm256_storeu_ps(br + k, _mm256_sub_ps(yr, tr));
        _mm256_storeu_ps(bi + k, _mm256_sub_ps(yi, ti));
        _mm256_storeu_ps(ar + k, _mm256_add_ps(yr, tr));
        _mm256_storeu_ps(ai + k, _mm256_add_ps(yi, ti));
    }
}

/* Four at a time (half a multiple of four). */
static void group_sse(float *ar, float *ai, float *br, float *bi, const float *twr, const float *twi,
                      uint32_t half)
{
    for (uint32_t k = 0; k < half; k += 4) {
        const __m128 wr = _mm_loadu_ps(twr + k), wi = _mm_loadu_ps(twi + k);
        const __m128 xr = _mm_loadu_ps(br + k), xi = _mm_loadu_ps(bi + k);
        const __m128 tr = _mm_sub_ps(_mm_mul_ps(xr, wr), _mm_mul_ps(xi, wi));
        const __m128 ti = _mm_add_ps(_mm_mul_ps(xr, wi), _mm_mul_ps(xi, wr));
        const __m128 yr = _mm_loadu_ps(ar + k), yi = _mm_loadu_ps(ai + k);
        _mm_storeu_ps(br + k, _mm_sub_ps(yr, tr));
        _mm_storeu_ps(bi + k, _mm_sub_ps(yi, ti));
        _mm_storeu_ps(ar + k, _mm_add_ps(yr, tr));
        _mm_storeu_ps(ai + k, _mm_add_ps(yi, ti));
    }
}

/* The foreground's and background's sums over one partition, eight bins at a time. */
__attribute__((target("avx"))) static void filter_part_avx(float *far, float *fai, float *bar, float *bai,
                                                           const float *xr, const float *xi, const float *fr,
                                                           const float *fi, const float *br, const float *bi)
{
    for (uint32_t b = 0; b < N; b += 8) {
        const __m256 vxr = _mm256_loadu_ps(xr + b), vxi = _mm256_loadu_ps(xi + b);
        const __m256 vfr = _mm256_loadu_ps(fr + b), vfi = _mm256_loadu_ps(fi + b);
        const __m256 vbr = _mm256_loadu_ps(br + b), vbi = _mm256_loadu_ps(bi + b);
        _mm256_storeu_ps(far + b,
                         _mm256_add_ps(_mm256_loadu_ps(far + b),
                                       _mm256_sub_ps(_mm256_mul_ps(vfr, vxr), _mm256_mul_ps(vfi, vxi))));
        _mm256_storeu_ps(fai + b,
                         _mm256_add_ps(_mm256_loadu_ps(fai + b),
                                       _mm256_add_ps(_mm256_mul_ps(vfr, vxi), _mm256_mul_ps(vfi, vxr))));
        _mm256_storeu_ps(bar + b,
                         _mm256_add_ps(_mm256_loadu_ps(bar + b),
                                       _mm256_sub_ps(_mm256_mul_ps(vbr, vxr), _mm256_mul_ps(vbi, vxi))));
        _mm256_storeu_ps(bai + b,
                         _mm256_add_ps(_mm256_loadu_ps(bai + b),
                                       _mm256_add_ps(_mm256_mul_ps(vbr, vxi), _mm256_mul_ps(vbi, vxr))));
    }
}

/* The background partition's step, eight bins at a time. */
__attribute__((target("avx"))) static void adapt_part_avx(float *wr, float *wi, const float *xr,
                                                          const float *xi, const float *er, const float *ei,
                                                          const float *mus)
{
    const __m256 leak = _mm256_set1_ps(8191.0f / 8192.0f);
    for (uint32_t b = 0; b < N; b += 8) {
        const __m256 mu = _mm256_loadu_ps(mus + b);
        const __m256 vxr = _mm256_loadu_ps(xr + b), vxi = _mm256_loadu_ps(xi + b);
        const __m256 ver = _mm256_loadu_ps(er + b), vei = _mm256_loadu_ps(ei + b);
        const __m256 gr = _mm256_add_ps(_mm256_mul_ps(vxr, ver), _mm256_mul_ps(vxi, vei));
        const __m256 gi = _mm256_sub_ps(_mm256_mul_ps(vxr, vei), _mm256_mul_ps(vxi, ver));
        _mm256_storeu_ps(wr + b,
                         _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(wr + b), leak), _mm256_mul_ps(mu, gr)));
        _mm256_storeu_ps(wi + b,
                         _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(wi + b), leak), _mm256_mul_ps(mu, gi)));
    }
}
#else
#define WIDE_CLONES
#endif

static void fft_stages(float *re, float *im, int inverse);

/* Transforms N values in place. The tables are prepared here, so a direct caller needs no setup,
   and the inverse includes the 1/N factor. */
void vntp_mcoh_fft(float *re, float *im, int inverse)
{
    pthread_once(&g_tw_once, make_tables);
    for (uint32_t i = 1; i < N; ++i) {
        const uint32_t j = g_bitrev[i];
        /* Swapping only when i is below j handles each pair once; without the test the second
           visit would undo the first. */
        if (i < j) vntp_fft_swap(re, im, i, j);
    }
    fft_stages(re, im, inverse);
}

/* The butterflies, on data already in bit-reversed order. */
static void fft_stages(float *re, float *im, int inverse)
{
    /* the first two stages: twiddles 1 and -i (forward) or +i (inverse) */
    const float sg = inverse ? -1.0f : 1.0f;
    for (uint32_t s0 = 0; s0 < N; s0 += 4) {
        float *r = re + s0, *m = im + s0;
        vntp_fft_four_point(r, m, r[0], m[0], r[1], m[1], r[2], m[2], r[3], m[3], sg);
    }
    const int inv = inverse ? 1 : 0;
#if defined(MCOH_WIDE)
    const int avx = have_avx();
#endif
    for (uint32_t len = 8; len <= N; len <<= 1) {
        const uint32_t half = len / 2;
        const float *twr = &g_tw_re[inv][half - 1];
        const float *twi = &g_tw_im[inv][half - 1];
        for (uint32_t s = 0; s < N; s += len) {
            float *ar = re + s, *ai = im + s, *br = re + s + half, *bi = im + s + half;
#if defined(MCOH_WIDE)
            /* The stage of length 8 has only four butterflies per group, too few for the wide
               version, so it always takes the narrower one. */
            if (avx && half >= 8) {
                group_avx(ar, ai, br, bi, twr, twi, half);
                continue;
            }
            group_sse(ar, ai, br, bi, twr, twi, half);
            continue;
#endif
            for (uint32_t k = 0; k < half; ++k) {
                const float tr = br[k] * twr[k] - bi[k] * twi[k];
                const float ti = br[k] * twi[k] + bi[k] * twr[k];
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
    }
    /* Scaling here makes a forward transform followed by an inverse return the input. */
    if (inverse)
        for (uint32_t i = 0; i < N; ++i) {
            re[i] *= 1.0f / (float)N;
            im[i] *= 1.0f / (float)N;
        }
}

/* Also serves the reset, so the promotion, reset and block counters start again from zero. The
   delays must be set after the memset, since zero is not the neutral delay. */
static void init_values(vntp_mcoh_s *c)
{
    memset(c, 0, sizeof(*c));
    c->applied = BASE_DELAY;
    c->target = BASE_DELAY;
    c->fdelay = (float)BASE_DELAY;
}

vntp_mcoh_s *vntp_mcoh_create(int32_t rate)
{
    /* Delays, block length and envelope spacing are fixed sample counts chosen for 48000 Hz, so
       other rates are refused. Callers must treat NULL as no canceller. */
    if (rate != 48000) return NULL;
    vntp_mcoh_s *c = malloc(sizeof(*c));
    if (!c) return NULL;
    init_values(c);
    return c;
}

void vntp_mcoh_destroy(vntp_mcoh_s *c) { free(c); }

void vntp_mcoh_reset(vntp_mcoh_s *c)
{
    if (c) init_values(c);
}

int32_t vntp_mcoh_applied_delay(const vntp_mcoh_s *c) { return c ? c->applied : 0; }

/* Ring index of the sample `back` samples before the newest one. */
static uint32_t idx(const vntp_mcoh_s *c, uint32_t back) { return (c->w + RING - 1 - back) % RING; }
/* back may be negative (newer than the newest): it wraps, as the ring does. */
static uint32_t eidx(const vntp_mcoh_s *c, int32_t back)
{
    /* The remainder keeps the sign of its operand in C, so a negative result is moved up by one
       ring length. */
    int64_t i = ((int64_t)c->ew - 1 - back) % ENV_RING;
    return (uint32_t)(i < 0 ? i + ENV_RING : i);
}

static int cmp_int(const void *a, const void *b)
{
    /* Comparing instead of subtracting avoids overflow. */
    const int32_t x = *(const int32_t *)a, y = *(const int32_t *)b;
    return (x > y) - (x < y);
}

/* Four running sums, element i into sum i mod 4, added at the end. */
WIDE_CLONES static double window_dot(const double *restrict sd, const double *restrict rw)
{
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t i = 0; i < ENV_WIN; i += 4) {
        acc[0] += sd[i] * rw[i];
        acc[1] += sd[i + 1] * rw[i + 1];
        acc[2] += sd[i + 2] * rw[i + 2];
        acc[3] += sd[i + 3] * rw[i + 3];
    }
    return acc[0] + acc[1] + acc[2] + acc[3];
}

/* Correlates the two envelopes in four separate windows of 1000 values (250 ms) over lags of up to
   800 values (200 ms) either way. A window votes only if it has signal, a good match and a single
   clear peak. At least three votes are needed, and their median decides, so one misled window
   cannot move the delay. */
static void measure_delay(vntp_mcoh_s *c)
{
    /* Linear copies in "back" order: s_lin[j] is the second lane's envelope j values
     * back from the newest; r_lin[j] the reference's j - 800 back (newer values wrap,
     * as the ring does). Prefix sums give each reference window's mean and energy. */
    double *s_lin = c->s_lin, *r_lin = c->r_lin, *r_sum = c->r_sum, *r_sq = c->r_sq;
    for (int32_t j = 0; j < 4 * ENV_WIN; ++j) s_lin[j] = c->env_second[eidx(c, j)];
    r_sum[0] = 0.0;
    r_sq[0] = 0.0;
    for (int32_t j = 0; j < R_LIN; ++j) {
        r_lin[j] = c->env_ref[eidx(c, j - ENV_LAG)];
        r_sum[j + 1] = r_sum[j] + r_lin[j];
        r_sq[j + 1] = r_sq[j] + r_lin[j] * r_lin[j];
    }
    double *corr = c->corr;
    double *sd = c->sd;
    int32_t lags[4];
    int32_t accepted = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const double *sw = s_lin + ENV_WIN * k;
        double ms = 0.0;
        for (int32_t i = 0; i < ENV_WIN; ++i) ms += sw[i];
        ms /= ENV_WIN;
        double ss = 0.0;
        for (int32_t i = 0; i < ENV_WIN; ++i) {
            sd[i] = sw[i] - ms;
            ss += sd[i] * sd[i];
        }
        /* Skips windows that are nearly silent or too even to line up. With 1000 values, the
           second test means a deviation below about 10 % of the mean. */
        if (ms < 0.0001 || ss < 10.0 * ms * ms) continue;
        double best = -2.0;
        int32_t best_lag = 0;
        for (int32_t d = -ENV_LAG; d <= ENV_LAG; ++d) {
            /* the reference window d further back than the second lane's */
            const int32_t at = ENV_WIN * k + d + ENV_LAG;
            const double sum = r_sum[at + ENV_WIN] - r_sum[at];
            /* Energy about the mean, taken from the prefix sums, so each lag costs two differences
               instead of another pass over the window. */
            const double rr = (r_sq[at + ENV_WIN] - r_sq[at]) - sum * sum / ENV_WIN;
            double v = -2.0;
            if (rr > 1e-9) {
                /* the second window has zero mean, so the reference mean drops out */
                v = window_dot(sd, r_lin + at) / sqrt(ss * rr);
            }
            corr[d + ENV_LAG] = v;
            if (v > best) {
                best = v;
                best_lag = d;
            }
        }
        if (best < 0.25) continue;
        /* A second peak more than 240 values (60 ms) away that reaches over 85 % of the best one
           points to a repeating sound, whose true lag cannot be told. */
        int unique = 1;
        for (int32_t d = -ENV_LAG; d <= ENV_LAG && unique; ++d)
            if (abs(d - best_lag) > 240 && corr[d + ENV_LAG] > 0.85 * best) unique = 0;
        /* One envelope value covers 12 samples. */
        if (unique) lags[accepted++] = 12 * best_lag;
    }
    /* Too few votes change nothing: the last delay and any slew stay in force. */
    if (accepted < 3) return;
    qsort(lags, (size_t)accepted, sizeof(int32_t), cmp_int);
    /* A second lane that runs late has to be read less far back. If it is 20 ms late, the best lag
       is 80 values or 960 samples, and the delay becomes 5760 - 960 = 4800. */
    int32_t v = BASE_DELAY - lags[accepted / 2];
    if (v < 0) v = 0;
    if (v > MAX_DELAY) v = MAX_DELAY;
    /* The first measurement is only remembered. One that agrees with its predecessor within 479
       samples stops any slew, and it moves the delay only if that is off by 480 or more, because
       the filter covers smaller errors. A lone jump from 5760 to 7000 is therefore ignored until
       the next measurement confirms it. */
    if (c->measured) {
        const int32_t dv = v - c->last_measured;
        if (abs(dv) <= 479) {
            if (fabsf(c->fdelay - (float)v) >= 480.0f) c->fdelay = (float)v;
            c->slew = 0.0f;
        } else if (abs(dv - c->last_change) <= 479) {
            /* Two similar changes in a row mean a steady drift. Readings of 5760, 6360 and 6960
               set the delay to 6960 and a slew of 600 / 50 = 12 samples per block, since 50 blocks
               pass between measurements. */
            c->fdelay = (float)v;
            c->slew = (float)dv / 50.0f;
        }
        c->last_change = dv;
    }
    c->last_measured = v;
    c->measured = 1;
}

/* Shifts the filters' responses by u samples through a phase turn per bin, so what they have
   learned survives a delay change. Reading the second lane further back moves the matching point
   later in the filter, hence the negative angle for positive u. Each partition turns on its own
   and passes nothing to its neighbour; the small steps used by the caller keep that error low. */
static void rotate(spectrum_t *f, int32_t u)
{
    for (uint32_t b = 0; b < N; ++b) {
        const double a = -2.0 * M_PI * (double)u * (double)b / N;
        const float cr = (float)cos(a), ci = (float)sin(a);
        for (int h = 0; h < PARTS; ++h) {
            const float r = f[h].re[b], i = f[h].im[b];
            f[h].re[b] = r * cr - i * ci;
            f[h].im[b] = r * ci + i * cr;
        }
    }
}

/* Both filters' outputs: the foreground's and the background's sums in one pass over the
 * reference spectra (each sum in the same order as alone), then one inverse transform each. */
static void filter_both(vntp_mcoh_s *c)
{
    float *restrict fr_acc = c->t_re, *restrict fi_acc = c->t_im, *restrict br_acc = c->u_re,
                    *restrict bi_acc = c->u_im;
    memset(fr_acc, 0, sizeof(c->t_re));
    memset(fi_acc, 0, sizeof(c->t_im));
    memset(br_acc, 0, sizeof(c->u_re));
    memset(bi_acc, 0, sizeof(c->u_im));
#if defined(MCOH_WIDE)
    const int avx = have_avx();
#endif
    for (int h = 0; h < PARTS; ++h) {
        const spectrum_t *x = &c->x[(c->newest + h) % PARTS];
        const float *restrict xr = x->re, *restrict xi = x->im;
        const float *restrict fr = c->fg[h].re, *restrict fi = c->fg[h].im;
        const float *restrict br = c->bg[h].re, *restrict bi = c->bg[h].im;
#if defined(MCOH_WIDE)
        if (avx) {
            filter_part_avx(fr_acc, fi_acc, br_acc, bi_acc, xr, xi, fr, fi, br, bi);
            continue;
        }
#endif
        for (uint32_t b = 0; b < N; ++b) {
            fr_acc[b] += fr[b] * xr[b] - fi[b] * xi[b];
            fi_acc[b] += fr[b] * xi[b] + fi[b] * xr[b];
            br_acc[b] += br[b] * xr[b] - bi[b] * xi[b];
            bi_acc[b] += br[b] * xi[b] + bi[b] * xr[b];
        }
    }
    vntp_mcoh_fft(c->t_re, c->t_im, 1);
    /* Only the last 480 outputs are kept, because the first 544 are mixed with the wrap-around of
       the circular convolution. */
    memcpy(c->y_fg, c->t_re + (N - HOP), sizeof(float) * HOP);
    vntp_mcoh_fft(c->u_re, c->u_im, 1);
    memcpy(c->y_bg, c->u_re + (N - HOP), sizeof(float) * HOP);
}

/* One partition of the background filter follows the error spectrum e. */
static void adapt_part(spectrum_t *restrict wgt, const spectrum_t *restrict x, const float *restrict er,
                       const float *restrict ei, const float *restrict mus)
{
#if defined(MCOH_WIDE)
    if (have_avx()) {
        adapt_part_avx(wgt->re, wgt->im, x->re, x->im, er, ei, mus);
        return;
    }
#endif
    for (uint32_t b = 0; b < N; ++b) {
        const float mu = mus[b];
        /* conj(X) * E */
        const float gr = x->re[b] * er[b] + x->im[b] * ei[b];
        const float gi = x->re[b] * ei[b] - x->im[b] * er[b];
        wgt->re[b] = wgt->re[b] * (8191.0f / 8192.0f) + mu * gr;
        wgt->im[b] = wgt->im[b] * (8191.0f / 8192.0f) + mu * gi;
    }
}

/* Accepts exactly one block of 480 samples and returns -1 before changing any state otherwise.
   Both inputs are copied into the rings in step 1 and the outputs are written in step 10, so an
   output buffer may be the same as an input buffer. */
int32_t vntp_mcoh_process(vntp_mcoh_s *c, const int16_t *reference, const int16_t *second,
                          int16_t *out_reference, int16_t *out_second, uint32_t count)
{
    if (!c || !reference || !second || !out_reference || !out_second || count != HOP) return -1;

    /* 1. rings and the 4 kHz envelopes */
    for (uint32_t i = 0; i < HOP; ++i) {
        c->second[c->w] = second[i] / 32768.0f;
        c->ref[c->w] = reference[i];
        c->w = (c->w + 1) % RING;
        c->sum_ref += (float)abs(reference[i]);
        c->sum_second += (float)abs(second[i]);
        if (++c->env_count == 12) {
            /* 393216 is 12 * 32768, which turns the sum into a mean level between 0 and 1. Each
               block yields 40 envelope values. */
            c->env_ref[c->ew] = c->sum_ref / 393216.0f;
            c->env_second[c->ew] = c->sum_second / 393216.0f;
            c->ew = (c->ew + 1) % ENV_RING;
            c->sum_ref = 0.0f;
            c->sum_second = 0.0f;
            c->env_count = 0;
        }
    }

    /* 2. delay measurement every 50th block */
    if (++c->measure_block == 50) {
        c->measure_block = 0;
        measure_delay(c);
    }

    /* 3. delay application */
    if (c->slew != 0.0f) {
        c->fdelay += c->slew;
        if (c->fdelay < 0.0f) c->fdelay = 0.0f;
        if (c->fdelay > (float)MAX_DELAY) c->fdelay = (float)MAX_DELAY;
    }
    c->target = (int32_t)c->fdelay;
    int32_t next = c->applied;
    /* The delay moves by at most 48 samples (1 ms) a block, so going from 5760 to 7000 takes 26
       blocks. */
    if (c->target > next) next = c->target - next > 48 ? next + 48 : c->target;
    else if (c->target < next) next = next - c->target > 48 ? next - 48 : c->target;
    if (next != c->applied) {
        const int32_t u = next - c->applied;
        c->applied = next;
        /* Both filters turn by the step actually taken, not by the distance to the target, or they
           would no longer fit the delay in use. */
        rotate(c->fg, u);
        rotate(c->bg, u);
    }

    /* 4. reference spectrum */
    /* written straight into transform order (sample rev(j) at j) */
    pthread_once(&g_tw_once, make_tables);
    /* Filling in bit-reversed order saves the swap pass, so the stages run directly. Window
       position 0 is the oldest sample, and the last one lies REF_LEAD samples back. The tables
       must exist before this loop reads g_bitrev. */
    for (uint32_t j = 0; j < N; ++j) {
        c->t_re[j] = c->ref[idx(c, REF_LEAD + (N - 1 - g_bitrev[j]))] / 32768.0f;
        c->t_im[j] = 0.0f;
    }
    fft_stages(c->t_re, c->t_im, 0);
    /* Stepping backwards overwrites the oldest spectrum and leaves the others in order of age
       after it. */
    c->newest = (c->newest + PARTS - 1) % PARTS;
    spectrum_t *xs = &c->x[c->newest];
    for (uint32_t b = 0; b < N; ++b) {
        xs->re[b] = c->t_re[b];
        xs->im[b] = c->t_im[b];
        const float p2 = xs->re[b] * xs->re[b] + xs->im[b] * xs->im[b];
        /* Rises at once and decays by at most a tenth a block: 1 followed by 100 gives 100, and
           100 followed by silence gives 90. A sudden loud onset therefore cannot meet a step size
           meant for quiet. */
        const float p = 0.9f * c->power[b] + 0.1f * p2;
        c->power[b] = p > p2 ? p : p2;
    }

    /* 5. filter outputs */
    filter_both(c);

    /* 6. errors */
    double efg = 0.0, ebg = 0.0, ein = 0.0;
    for (uint32_t i = 0; i < HOP; ++i) {
        /* Read at the delay just applied, so it matches the filters as they were rotated above. */
        const float s = c->second[idx(c, (uint32_t)c->applied + (HOP - 1 - i))];
        c->e_fg[i] = s - c->y_fg[i];
        c->e_bg[i] = s - c->y_bg[i];
        efg += (double)c->e_fg[i] * c->e_fg[i];
        ebg += (double)c->e_bg[i] * c->e_bg[i];
        ein += (double)s * s;
    }
    c->acc_fg += efg;
    c->acc_bg += ebg;
    c->acc_in += ein;

    /* 7. foreground / background check every 25 blocks */
    if (++c->acc_blocks == 25) {
        /* Compares error energies over 250 ms. With an input of 100, a foreground error of 110
           does harm, so the filter is cleared and the second lane passes unchanged. With a
           foreground error of 50, a background error below 40 is promoted. The strict comparisons
           make silence change nothing. */
        if (c->acc_fg > 1.05 * c->acc_in) {
            memset(c->fg, 0, sizeof(c->fg));
        } else if (0.8 * c->acc_fg > c->acc_bg) {
            memcpy(c->fg, c->bg, sizeof(c->fg));
            c->promotions++;
        } else if (c->acc_bg > 1.2 * c->acc_fg) {
            /* A background more than 20 % worse than the foreground has gone astray and starts
               again from the better filter. */
            memcpy(c->bg, c->fg, sizeof(c->bg));
        }
        c->acc_fg = c->acc_bg = c->acc_in = 0.0;
        c->acc_blocks = 0;
    }

    /* 8. background adaptation */
    /* the error after N - HOP zeros, in transform order */
    for (uint32_t j = 0; j < N; ++j) {
        /* The zeros match the 544 outputs that were dropped, so only valid error samples drive the
           adaptation. */
        const uint32_t i = g_bitrev[j];
        c->t_re[j] = i >= N - HOP ? c->e_bg[i - (N - HOP)] : 0.0f;
    }
    memset(c->t_im, 0, sizeof(c->t_im));
    fft_stages(c->t_re, c->t_im, 0);
    /* Dividing by the power makes the learning speed independent of loudness. The added 0.001 caps
       the step at 100 when a bin is silent. */
    for (uint32_t b = 0; b < N; ++b) c->mu[b] = 0.1f / (c->power[b] + 0.001f);
    for (int h = 0; h < PARTS; ++h)
        adapt_part(&c->bg[h], &c->x[(c->newest + h) % PARTS], c->t_re, c->t_im, c->mu);

    /* 9. divergence guard */
    double energy = 0.0;
    for (int h = 0; h < PARTS; ++h) {
        float part[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t b = 0; b < N; b += 4)
            for (uint32_t q = 0; q < 4; ++q)
                part[q] += c->bg[h].re[b + q] * c->bg[h].re[b + q] + c->bg[h].im[b + q] * c->bg[h].im[b + q];
        energy += (double)part[0] + part[1] + part[2] + part[3];
    }
    /* Coefficients this large mean the adaptation has run away. Only the background is cleared, so
       the output goes on with the foreground filter. */
    if (energy > 4096.0) {
        memset(c->bg, 0, sizeof(c->bg));
        c->resets++;
    }

    /* 10. outputs */
    for (uint32_t i = 0; i < HOP; ++i) {
        float v = c->e_fg[i] * 32768.0f;
        if (v > 32767.0f) v = 32767.0f;
        if (v < -32768.0f) v = -32768.0f;
        /* The cast needs the clamp above it, since converting a float outside the range of int16_t
           is undefined. */
        out_second[i] = (int16_t)v;
        /* The reference leaves unfiltered but 5760 samples (120 ms) late, which keeps it in step
           with the aligned second lane. */
        out_reference[i] = c->ref[idx(c, BASE_DELAY + (HOP - 1 - i))];
    }

    /* 11. history */
    c->hist_in[c->hist_w] = ein;
    /* Input and error energies share one slot, so the statistics compare the same last 100 blocks,
       about one second. */
    c->hist_fg[c->hist_w] = efg;
    c->hist_w = (c->hist_w + 1) % HISTORY;
    if (c->hist_n < HISTORY) c->hist_n++;
    c->blocks++;
    return 0;
}

void vntp_mcoh_get_stats(const vntp_mcoh_s *c, vntp_mcoh_stats_s *out)
{
    if (!out) return;
    memset(out, 0, sizeof(*out));
    if (!c) return;
    out->blocks = c->blocks;
    out->promotions = c->promotions;
    out->resets = c->resets;
    double in = 0.0, fg = 0.0;
    for (int32_t i = 0; i < c->hist_n; ++i) {
        in += c->hist_in[i];
        fg += c->hist_fg[i];
    }
    /* Positive when the filter removes energy: an error at a quarter of the input is 6.02 dB,
       reported as 1541. With either sum near zero the value stays 0, which keeps the division and
       the logarithm defined. */
    if (in > 1e-12 && fg > 1e-12) out->cancel_db_q8 = (int32_t)(10.0 * log10(in / fg) * 256.0);
    double coef = 0.0;
    for (int h = 0; h < PARTS; ++h)
        for (uint32_t b = 0; b < N; ++b)
            coef += (double)c->fg[h].re[b] * c->fg[h].re[b] + (double)c->fg[h].im[b] * c->fg[h].im[b];
    if (coef > 1e-12) out->coef_db_q8 = (int32_t)(10.0 * log10(coef) * 256.0);
}
