#include "util/vntp_xcorr.h"
#include "util/vntp_fft_kernels.h"

#include <math.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define FFT_AVX 1
#endif

/* Twiddles of the stage with half-length h = 2^level: cos and sin of -pi * j / h, j < h.
 * Built once per level on first use, from sin and cos directly (no recurrence). */
#define FFT_LEVELS 16 /* h up to 2^15: transforms up to 65536 points */

static pthread_mutex_t g_twiddle_mu = PTHREAD_MUTEX_INITIALIZER;
static void *_Atomic g_twiddles[FFT_LEVELS]; /* float: cos at [0, h), sin at [h, 2h) */
static void
    *_Atomic g_bitrev[FFT_LEVELS + 1]; /* uint32_t: the count, then the pairs i < rev(i) of n = 2^level */
static void *_Atomic g_rev[FFT_LEVELS + 1]; /* uint32_t: rev(i) for every i of n = 2^level */

/* Makes a new table for (level, arg); NULL when out of memory. */
typedef void *(*table_make_fn)(int level, int arg);

/* The table in *slot, made once under the tables' lock; a failed make is tried again on the
 * next use. */
__attribute__((noinline)) static void *table_build(void *_Atomic *slot, table_make_fn make, int level,
                                                   int arg)
{
    void *t = atomic_load_explicit(slot, memory_order_acquire);
    if (t) return t;
    pthread_mutex_lock(&g_twiddle_mu);
    t = atomic_load_explicit(slot, memory_order_relaxed);
    if (!t) {
        t = make(level, arg);
        if (t) atomic_store_explicit(slot, t, memory_order_release);
    }
    pthread_mutex_unlock(&g_twiddle_mu);
    return t;
}

/* The table when built, without a call. */
static inline void *table(void *_Atomic *slot, table_make_fn make, int level, int arg)
{
    void *t = atomic_load_explicit(slot, memory_order_acquire);
    return t ? t : table_build(slot, make, level, arg);
}

static void *make_bitrev_pairs(int level, int arg)
{
    (void)arg;
    const uint32_t n = 1u << level;
    uint32_t *t = malloc(sizeof(uint32_t) * (n + 1));
    if (!t) return NULL;
    uint32_t m = 0;
    for (uint32_t i = 0, j = 0; i < n; i++) {
        if (i < j) {
            t[1 + 2 * m] = i;
            t[2 + 2 * m] = j;
            m++;
        }
        uint32_t bit = n >> 1;
        while (bit && (j & bit)) {
            j &= ~bit;
            bit >>= 1;
        }
        j |= bit;
    }
    t[0] = m;
    return t;
}

/* The index pairs that the bit-reversal permutation swaps, built once per size. */
static const uint32_t *bitrev_pairs(int level, uint32_t *count)
{
    const uint32_t *t = table(&g_bitrev[level], make_bitrev_pairs, level, 0);
    if (t) *count = t[0];
    return t ? t + 1 : NULL;
}

/* Made under the lock once the pairs are there (bitrev_table builds them first). */
static void *make_rev(int level, int arg)
{
    (void)arg;
    const uint32_t *built = atomic_load_explicit(&g_bitrev[level], memory_order_relaxed);
    const uint32_t n = 1u << level;
    uint32_t *t = malloc(sizeof(uint32_t) * n);
    if (!t) return NULL;
    for (uint32_t i = 0; i < n; i++) t[i] = i;
    const uint32_t npairs = built[0];
    const uint32_t *pairs = built + 1;
    for (uint32_t p = 0; p < npairs; p++) {
        t[pairs[2 * p]] = pairs[2 * p + 1];
        t[pairs[2 * p + 1]] = pairs[2 * p];
    }
    return t;
}

/* The bit-reversal permutation itself, for inputs written straight into transform order. */
static inline const uint32_t *bitrev_table(int level)
{
    const uint32_t *t = atomic_load_explicit(&g_rev[level], memory_order_acquire);
    if (t) return t;
    uint32_t npairs = 0;
    if (!bitrev_pairs(level, &npairs)) return NULL;
    return table(&g_rev[level], make_rev, level, 0);
}

static void *make_twiddles(int level, int arg)
{
    (void)arg;
    const uint32_t h = 1u << level;
    float *t = malloc(2 * sizeof(float) * h);
    if (!t) return NULL;
    for (uint32_t j = 0; j < h; j++) {
        double a = -M_PI * (double)j / (double)h;
        t[j] = (float)cos(a);
        t[h + j] = (float)sin(a);
    }
    return t;
}

static inline const float *twiddles(int level) { return table(&g_twiddles[level], make_twiddles, level, 0); }

/* Butterfly path: 0 scalar, 1 four-wide, 2 eight-wide; -1 until the CPU is asked. Every path does
 * the same float operations per butterfly, so all give the same bits. */
static _Atomic int g_fft_vector = -1;

static int best_path(void)
{
#if defined(FFT_AVX)
    if (__builtin_cpu_supports("avx")) return 2;
#endif
#if defined(__SSE2__)
    return 1;
#else
    return 0;
#endif
}

static int fft_path(void)
{
    int p = atomic_load_explicit(&g_fft_vector, memory_order_relaxed);
    if (p < 0) {
        p = best_path();
        atomic_store_explicit(&g_fft_vector, p, memory_order_relaxed);
    }
    return p;
}

int vntp_xcorr_fft_set_vector(int on)
{
    int best = best_path();
    int p = on <= 0 ? 0 : (on < best ? on : best);
    atomic_store_explicit(&g_fft_vector, p, memory_order_relaxed);
    return p;
}

static void bit_reverse(float *re, float *im, uint32_t n)
{
    for (uint32_t i = 0, j = 0; i < n; i++) {
        if (i < j) vntp_fft_swap(re, im, i, j);
        uint32_t bit = n >> 1;
        while (bit && (j & bit)) {
            j &= ~bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

/* The transform as it was first written: twiddles by recurrence, for sizes past the tables. */
static void fft_recurrence(float *re, float *im, uint32_t n, int inverse)
{
    for (uint32_t len = 2; len <= n; len <<= 1) {
        double theta = (inverse ? 2.0 : -2.0) * M_PI / (double)len;
        double ws = sin(theta), wc = cos(theta);
        uint32_t half = len >> 1;
        for (uint32_t k = 0; k < n; k += len) {
            double wr = 1.0, wi = 0.0;
            for (uint32_t j = k; j < k + half; j++) {
                double xr = re[j + half], xi = im[j + half];
                float tr = (float)(xr * wr - xi * wi);
                float ti = (float)(xr * wi + xi * wr);
                re[j + half] = re[j] - tr;
                im[j + half] = im[j] - ti;
                re[j] = re[j] + tr;
                im[j] = im[j] + ti;
                double nwr = wr * wc - wi * ws;
                wi = wr * ws + wi * wc;
                wr = nwr;
            }
        }
    }
}

/* The first two stages as one pass of four-point transforms (twiddles 1 and -i, or +i). */
static void fft_first_two(float *re, float *im, uint32_t n, int inverse)
{
    if (n == 2) {
        float r0 = re[0], i0 = im[0];
        re[0] = r0 + re[1];
        im[0] = i0 + im[1];
        re[1] = r0 - re[1];
        im[1] = i0 - im[1];
        return;
    }
    const float sg = inverse ? -1.0f : 1.0f;
    for (uint32_t k = 0; k < n; k += 4)
        vntp_fft_four_point(re + k, im + k, re[k], im[k], re[k + 1], im[k + 1], re[k + 2], im[k + 2],
                            re[k + 3], im[k + 3], sg);
}

/* The radix-4 passes' tables: for the pass over the stages of half-lengths h and 2h (h = 2^level),
 * six rows, cos and sin of w, w^2 and w^3 for w = e^(-i pi j / 2h), j < h; the inverse's with the
 * sines negated. Laid out in runs of W = min(h, 8) values of j, the six rows of a run one after
 * the other (R4_AT), so that a vector's twiddles are neighbours. Built once per level and
 * direction, from sin and cos directly. */
#define R4_W(h) ((h) < 8 ? (h) : 8u)
#define R4_AT(h, j, row) (((j) / R4_W(h)) * 6 * R4_W(h) + (row)*R4_W(h) + (j) % R4_W(h))
static void *_Atomic g_r4[2][FFT_LEVELS]; /* float, laid out by R4_AT */

static void *make_r4_twiddles(int level, int inverse)
{
    const uint32_t h = 1u << level;
    const size_t bytes = (6 * sizeof(float) * h + 63) & ~(size_t)63;
    float *t = aligned_alloc(64, bytes);
    if (!t) return NULL;
    for (uint32_t j = 0; j < h; j++)
        for (uint32_t p = 1; p <= 3; p++) {
            double a = M_PI * (double)(p * j) / (double)(2 * h);
            t[R4_AT(h, j, 2 * p - 2)] = (float)cos(a);
            t[R4_AT(h, j, 2 * p - 1)] = (float)(inverse ? sin(a) : -sin(a));
        }
    return t;
}

static inline const float *r4_twiddles(int level, int inverse)
{
    return table(&g_r4[inverse][level], make_r4_twiddles, level, inverse);
}

/* The stages after the first two: with an odd count, one radix-2 stage of half-length 4, then
 * radix-4 passes, each two stages. Every path (scalar, four and eight wide) does the same float
 * operations per butterfly in this order, so all give the same bits. */
static int stages_tables(int levels, int inverse)
{
    if (levels > FFT_LEVELS) return 0;
    int l = 2;
    if ((levels - 2) % 2 == 1) {
        if (!twiddles(2)) return 0;
        l = 3;
    }
    for (; l + 1 < levels; l += 2)
        if (!r4_twiddles(l, inverse)) return 0;
    return 1;
}

/* One radix-4 butterfly on x0 .. x3 at j, j + h, j + 2h, j + 3h of its block, with the table's
 * w^k = ck + i sk: a = w^2 x1, b = w x2, c = w^3 x3; y0 = x0 + a + (b + c), y2 = x0 + a - (b + c),
 * and x0 - a ± (-i)(b - c) into y1 and y3 (forward) or y3 and y1 (inverse, where the +i of the
 * conjugate twiddles swaps them). Written once as a macro over the vector type's operations. */
#define FFT_R4_BFLY(T, ADD, SUB, MUL, x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, c1, s1, c2, s2, c3, s3, p_r, \
                    p_i, q_r, q_i)                                                                         \
    do {                                                                                                   \
        const T ar_ = SUB(MUL(x1r, c2), MUL(x1i, s2)), ai_ = ADD(MUL(x1r, s2), MUL(x1i, c2));              \
        const T br_ = SUB(MUL(x2r, c1), MUL(x2i, s1)), bi_ = ADD(MUL(x2r, s1), MUL(x2i, c1));              \
        const T cr_ = SUB(MUL(x3r, c3), MUL(x3i, s3)), ci_ = ADD(MUL(x3r, s3), MUL(x3i, c3));              \
        const T t0r_ = ADD(x0r, ar_), t0i_ = ADD(x0i, ai_), t1r_ = SUB(x0r, ar_), t1i_ = SUB(x0i, ai_);    \
        const T sr_ = ADD(br_, cr_), si_ = ADD(bi_, ci_), dr_ = SUB(br_, cr_), di_ = SUB(bi_, ci_);        \
        x0r = ADD(t0r_, sr_);                                                                              \
        x0i = ADD(t0i_, si_);                                                                              \
        x2r = SUB(t0r_, sr_);                                                                              \
        x2i = SUB(t0i_, si_);                                                                              \
        p_r = ADD(t1r_, di_);                                                                              \
        p_i = SUB(t1i_, dr_);                                                                              \
        q_r = SUB(t1r_, di_);                                                                              \
        q_i = ADD(t1i_, dr_);                                                                              \
    } while (0)

#define FFT_S_ADD(a, b) ((a) + (b))
#define FFT_S_SUB(a, b) ((a) - (b))
#define FFT_S_MUL(a, b) ((a) * (b))

/* One radix-4 pass of half-length h from re, im into dre, dim (which may be re, im), times s
 * where scaled. */
static void fft_r4_scalar(const float *re, const float *im, float *dre, float *dim, uint32_t n, uint32_t h,
                          const float *t, int inverse, int scaled, float s)
{
    const uint32_t o1 = inverse ? 3 * h : h, o3 = inverse ? h : 3 * h;
    for (uint32_t k = 0; k < n; k += 4 * h)
        for (uint32_t j = k; j < k + h; j++) {
            const float *w = t + R4_AT(h, j - k, 0);
            const uint32_t rs = R4_W(h);
            float x0r = re[j], x0i = im[j], x1r = re[j + h], x1i = im[j + h];
            float x2r = re[j + 2 * h], x2i = im[j + 2 * h], x3r = re[j + 3 * h], x3i = im[j + 3 * h];
            float pr, pi, qr, qi;
            FFT_R4_BFLY(float, FFT_S_ADD, FFT_S_SUB, FFT_S_MUL, x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, w[0],
                        w[rs], w[2 * rs], w[3 * rs], w[4 * rs], w[5 * rs], pr, pi, qr, qi);
            const float f = scaled ? s : 1.0f;
            dre[j] = scaled ? x0r * f : x0r;
            dim[j] = scaled ? x0i * f : x0i;
            dre[j + 2 * h] = scaled ? x2r * f : x2r;
            dim[j + 2 * h] = scaled ? x2i * f : x2i;
            dre[j + o1] = scaled ? pr * f : pr;
            dim[j + o1] = scaled ? pi * f : pi;
            dre[j + o3] = scaled ? qr * f : qr;
            dim[j + o3] = scaled ? qi * f : qi;
        }
}

/* The radix-2 stage of half-length h: (a, b) becomes (a + b·c, a − b·c). */
static void fft_stage_scalar(float *re, float *im, uint32_t n, uint32_t h, const float *wr, const float *wi,
                             float sg)
{
    for (uint32_t k = 0; k < n; k += 2 * h) {
        float *ar = re + k, *ai = im + k, *br = re + k + h, *bi = im + k + h;
        for (uint32_t j = 0; j < h; j++) {
            float cr = wr[j], ci = sg * wi[j];
            float tr = br[j] * cr - bi[j] * ci, ti = br[j] * ci + bi[j] * cr;
            br[j] = ar[j] - tr;
            bi[j] = ai[j] - ti;
            ar[j] = ar[j] + tr;
            ai[j] = ai[j] + ti;
        }
    }
}

#if defined(__SSE2__)
/* The radix-2 stage four wide, h a multiple of four. */
static void fft_stage_sse2(float *re, float *im, uint32_t n, uint32_t h, const float *wr, const float *wi,
                           float sg)
{
    const __m128 flip = _mm_set1_ps(sg);
    for (uint32_t k = 0; k < n; k += 2 * h) {
        float *ar = re + k, *ai = im + k, *br = re + k + h, *bi = im + k + h;
        for (uint32_t j = 0; j < h; j += 4) {
            __m128 cr = _mm_loadu_ps(wr + j), ci = _mm_mul_ps(_mm_loadu_ps(wi + j), flip);
            __m128 xr = _mm_loadu_ps(br + j), xi = _mm_loadu_ps(bi + j);
            __m128 tr = _mm_sub_ps(_mm_mul_ps(xr, cr), _mm_mul_ps(xi, ci));
            __m128 ti = _mm_add_ps(_mm_mul_ps(xr, ci), _mm_mul_ps(xi, cr));
            __m128 yr = _mm_loadu_ps(ar + j), yi = _mm_loadu_ps(ai + j);
            _mm_storeu_ps(br + j, _mm_sub_ps(yr, tr));
            _mm_storeu_ps(bi + j, _mm_sub_ps(yi, ti));
            _mm_storeu_ps(ar + j, _mm_add_ps(yr, tr));
            _mm_storeu_ps(ai + j, _mm_add_ps(yi, ti));
        }
    }
}

/* The radix-4 pass four wide, h a multiple of four. */
static void fft_r4_sse2(const float *re, const float *im, float *dre, float *dim, uint32_t n, uint32_t h,
                        const float *t, int inverse, int scaled, float s)
{
    const uint32_t o1 = inverse ? 3 * h : h, o3 = inverse ? h : 3 * h;
    const __m128 sc = _mm_set1_ps(s);
    for (uint32_t k = 0; k < n; k += 4 * h)
        for (uint32_t j = k; j < k + h; j += 4) {
            const float *w = t + R4_AT(h, j - k, 0);
            const uint32_t rs = R4_W(h);
            __m128 x0r = _mm_loadu_ps(re + j), x0i = _mm_loadu_ps(im + j);
            __m128 x1r = _mm_loadu_ps(re + j + h), x1i = _mm_loadu_ps(im + j + h);
            __m128 x2r = _mm_loadu_ps(re + j + 2 * h), x2i = _mm_loadu_ps(im + j + 2 * h);
            __m128 x3r = _mm_loadu_ps(re + j + 3 * h), x3i = _mm_loadu_ps(im + j + 3 * h);
            __m128 pr, pi, qr, qi;
            FFT_R4_BFLY(__m128, _mm_add_ps, _mm_sub_ps, _mm_mul_ps, x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i,
                        _mm_loadu_ps(w), _mm_loadu_ps(w + rs), _mm_loadu_ps(w + 2 * rs),
                        _mm_loadu_ps(w + 3 * rs), _mm_loadu_ps(w + 4 * rs), _mm_loadu_ps(w + 5 * rs), pr, pi,
                        qr, qi);
            if (scaled) {
                x0r = _mm_mul_ps(x0r, sc);
                x0i = _mm_mul_ps(x0i, sc);
                x2r = _mm_mul_ps(x2r, sc);
                x2i = _mm_mul_ps(x2i, sc);
                pr = _mm_mul_ps(pr, sc);
                pi = _mm_mul_ps(pi, sc);
                qr = _mm_mul_ps(qr, sc);
                qi = _mm_mul_ps(qi, sc);
            }
            _mm_storeu_ps(dre + j, x0r);
            _mm_storeu_ps(dim + j, x0i);
            _mm_storeu_ps(dre + j + 2 * h, x2r);
            _mm_storeu_ps(dim + j + 2 * h, x2i);
            _mm_storeu_ps(dre + j + o1, pr);
            _mm_storeu_ps(dim + j + o1, pi);
            _mm_storeu_ps(dre + j + o3, qr);
            _mm_storeu_ps(dim + j + o3, qi);
        }
}
#endif

#if defined(FFT_AVX)
/* Eight wide. A store, times s where scaled. */
__attribute__((target("avx"), always_inline)) static inline void st_avx(float *p, __m256 v, int scaled,
                                                                        __m256 s)
{
    _mm256_storeu_ps(p, scaled ? _mm256_mul_ps(v, s) : v);
}

/* The table's six rows at w: eight entries each, (far 1) the four of h = 4 in both halves, or
 * (far 2) the one at w in every lane. */
__attribute__((target("avx"), always_inline)) static inline __m256 tw_avx(const float *w, uint32_t far)
{
    return far == 2 ? _mm256_broadcast_ss(w)
           : far    ? _mm256_broadcast_ps((const __m128 *)w)
                    : _mm256_loadu_ps(w);
}

/* w x for w = c + i s. */
#define FFT_CMUL_AVX(xr, xi, c, s, yr, yi)                                  \
    do {                                                                    \
        const __m256 c_ = (c), s_ = (s), xr_ = (xr), xi_ = (xi);            \
        yr = _mm256_sub_ps(_mm256_mul_ps(xr_, c_), _mm256_mul_ps(xi_, s_)); \
        yi = _mm256_add_ps(_mm256_mul_ps(xr_, s_), _mm256_mul_ps(xi_, c_)); \
    } while (0)

/* One radix-4 butterfly group: the operations of FFT_R4_BFLY, in an order that keeps few values
 * live. x1 and x3 come from their pointers (or registers, when given), the results go to y. */
__attribute__((target("avx"), always_inline)) static inline void
r4_reg_avx(__m256 x0r, __m256 x0i, __m256 x1r, __m256 x1i, __m256 x2r, __m256 x2i, __m256 x3r, __m256 x3i,
           const float *w, uint32_t rs, uint32_t far, __m256 *y)
{
    __m256 ar, ai, br, bi, cr, ci;
    FFT_CMUL_AVX(x1r, x1i, tw_avx(w + 2 * rs, far), tw_avx(w + 3 * rs, far), ar, ai);
    const __m256 t0r = _mm256_add_ps(x0r, ar), t0i = _mm256_add_ps(x0i, ai);
    const __m256 t1r = _mm256_sub_ps(x0r, ar), t1i = _mm256_sub_ps(x0i, ai);
    FFT_CMUL_AVX(x2r, x2i, tw_avx(w, far), tw_avx(w + rs, far), br, bi);
    FFT_CMUL_AVX(x3r, x3i, tw_avx(w + 4 * rs, far), tw_avx(w + 5 * rs, far), cr, ci);
    const __m256 sr = _mm256_add_ps(br, cr), si = _mm256_add_ps(bi, ci);
    const __m256 dr = _mm256_sub_ps(br, cr), di = _mm256_sub_ps(bi, ci);
    y[0] = _mm256_add_ps(t0r, sr);
    y[1] = _mm256_add_ps(t0i, si);
    y[4] = _mm256_sub_ps(t0r, sr);
    y[5] = _mm256_sub_ps(t0i, si);
    y[2] = _mm256_add_ps(t1r, di);
    y[3] = _mm256_sub_ps(t1i, dr);
    y[6] = _mm256_sub_ps(t1r, di);
    y[7] = _mm256_add_ps(t1i, dr);
}

/* The stores of a group: y0 .. y3 at the quarters 0, o1, 2h, o3 of p, times s where scaled. */
__attribute__((target("avx"), always_inline)) static inline void
r4_store_avx(float *pr, float *pi, size_t o1, size_t h2, size_t o3, const __m256 *y, int scaled, __m256 sc)
{
    st_avx(pr, y[0], scaled, sc);
    st_avx(pi, y[1], scaled, sc);
    st_avx(pr + h2, y[4], scaled, sc);
    st_avx(pi + h2, y[5], scaled, sc);
    st_avx(pr + o1, y[2], scaled, sc);
    st_avx(pi + o1, y[3], scaled, sc);
    st_avx(pr + o3, y[6], scaled, sc);
    st_avx(pi + o3, y[7], scaled, sc);
}

/* The radix-4 pass of half-length h, a multiple of 8, in place, or (out) from re, im into dre,
 * dim times s; inverse swaps the quarters that y1 and y3 go to. Specialised on both, so that the
 * loop keeps its pointers in registers. */
__attribute__((target("avx"), always_inline)) static inline void
r4_pass_avx(float *re, float *im, float *dre, float *dim, uint32_t n, uint32_t h, const float *t,
            const int inverse, const int out, float s)
{
    const size_t H = h;
    const __m256 sc = _mm256_set1_ps(s);
    for (size_t k = 0; k < n; k += 4 * H) {
        float *a0 = re + k, *a1 = a0 + H, *a2 = a0 + 2 * H, *a3 = a0 + 3 * H;
        float *b0 = im + k, *b1 = b0 + H, *b2 = b0 + 2 * H, *b3 = b0 + 3 * H;
        float *c0 = out ? dre + k : a0, *d0 = out ? dim + k : b0;
        float *c1 = out ? c0 + H : a1, *c2 = out ? c0 + 2 * H : a2, *c3 = out ? c0 + 3 * H : a3;
        float *d1 = out ? d0 + H : b1, *d2 = out ? d0 + 2 * H : b2, *d3 = out ? d0 + 3 * H : b3;
        const float *w = t;
        for (size_t j = 0; j < H; j += 8, w += 48) {
            __m256 y[8];
            r4_reg_avx(_mm256_loadu_ps(a0 + j), _mm256_loadu_ps(b0 + j), _mm256_loadu_ps(a1 + j),
                       _mm256_loadu_ps(b1 + j), _mm256_loadu_ps(a2 + j), _mm256_loadu_ps(b2 + j),
                       _mm256_loadu_ps(a3 + j), _mm256_loadu_ps(b3 + j), w, 8, 0, y);
            st_avx(c0 + j, y[0], out, sc);
            st_avx(d0 + j, y[1], out, sc);
            st_avx(c2 + j, y[4], out, sc);
            st_avx(d2 + j, y[5], out, sc);
            st_avx((inverse ? c3 : c1) + j, y[2], out, sc);
            st_avx((inverse ? d3 : d1) + j, y[3], out, sc);
            st_avx((inverse ? c1 : c3) + j, y[6], out, sc);
            st_avx((inverse ? d1 : d3) + j, y[7], out, sc);
        }
    }
}

/* The radix-4 pass of half-length 4 on two blocks of 16 at a time: their quarters regrouped into
 * registers (the first block's in the low halves) and back. n a multiple of 32. */
__attribute__((target("avx"), always_inline)) static inline void
r4_pass4_avx(const float *re, const float *im, float *dre, float *dim, uint32_t n, const float *t,
             int inverse, int scaled, float s)
{
    const __m256 sc = _mm256_set1_ps(s);
    for (size_t k = 0; k < n; k += 32) {
        __m256 x[8], y[8];
        for (int c = 0; c < 2; c++) {
            const float *a = c ? im + k : re + k;
            const __m256 v0 = _mm256_loadu_ps(a), v1 = _mm256_loadu_ps(a + 8), v2 = _mm256_loadu_ps(a + 16),
                         v3 = _mm256_loadu_ps(a + 24);
            x[c] = _mm256_permute2f128_ps(v0, v2, 0x20);
            x[2 + c] = _mm256_permute2f128_ps(v0, v2, 0x31);
            x[4 + c] = _mm256_permute2f128_ps(v1, v3, 0x20);
            x[6 + c] = _mm256_permute2f128_ps(v1, v3, 0x31);
        }
        r4_reg_avx(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], t, 4, 1, y);
        /* y0, y2 and the pair p (y[2], y[3]) and q (y[6], y[7]) that go to quarters 1 and 3, or 3 and 1 */
        const int q1 = inverse ? 6 : 2, q3 = inverse ? 2 : 6;
        for (int c = 0; c < 2; c++) {
            float *d = c ? dim + k : dre + k;
            __m256 z0 = y[c], z1 = y[q1 + c], z2 = y[4 + c], z3 = y[q3 + c];
            if (scaled) {
                z0 = _mm256_mul_ps(z0, sc);
                z1 = _mm256_mul_ps(z1, sc);
                z2 = _mm256_mul_ps(z2, sc);
                z3 = _mm256_mul_ps(z3, sc);
            }
            _mm256_storeu_ps(d, _mm256_permute2f128_ps(z0, z1, 0x20));
            _mm256_storeu_ps(d + 8, _mm256_permute2f128_ps(z2, z3, 0x20));
            _mm256_storeu_ps(d + 16, _mm256_permute2f128_ps(z0, z1, 0x31));
            _mm256_storeu_ps(d + 24, _mm256_permute2f128_ps(z2, z3, 0x31));
        }
    }
}

/* The radix-2 stage of half-length 4 and the radix-4 pass of half-length 8 on 32 points held in
 * registers: the halves of each pair of registers regrouped for the first and back for the second. */
__attribute__((target("avx"), always_inline)) static inline void
r2_4_reg_avx(__m256 *xr, __m256 *xi, __m256 *yr, __m256 *yi, __m256 cr, __m256 ci)
{
    __m256 pr = _mm256_permute2f128_ps(*xr, *yr, 0x20), qr = _mm256_permute2f128_ps(*xr, *yr, 0x31);
    __m256 pi = _mm256_permute2f128_ps(*xi, *yi, 0x20), qi = _mm256_permute2f128_ps(*xi, *yi, 0x31);
    const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(qr, cr), _mm256_mul_ps(qi, ci));
    const __m256 ti = _mm256_add_ps(_mm256_mul_ps(qr, ci), _mm256_mul_ps(qi, cr));
    qr = _mm256_sub_ps(pr, tr);
    qi = _mm256_sub_ps(pi, ti);
    pr = _mm256_add_ps(pr, tr);
    pi = _mm256_add_ps(pi, ti);
    *xr = _mm256_permute2f128_ps(pr, qr, 0x20);
    *yr = _mm256_permute2f128_ps(pr, qr, 0x31);
    *xi = _mm256_permute2f128_ps(pi, qi, 0x20);
    *yi = _mm256_permute2f128_ps(pi, qi, 0x31);
}

__attribute__((target("avx"), always_inline)) static inline void
r2_r4_pass_avx(const float *re, const float *im, float *dre, float *dim, uint32_t n, const float *w2,
               const float *t, int inverse, int scaled, float s)
{
    const uint32_t h = 8, o1 = inverse ? 24 : 8, o3 = inverse ? 8 : 24;
    const __m256 sc = _mm256_set1_ps(s), flip = _mm256_set1_ps(inverse ? -1.0f : 1.0f);
    const __m256 cr = _mm256_broadcast_ps((const __m128 *)w2),
                 ci = _mm256_mul_ps(_mm256_broadcast_ps((const __m128 *)(w2 + 4)), flip);
    for (uint32_t j = 0; j < n; j += 32) {
        __m256 x0r = _mm256_loadu_ps(re + j), x0i = _mm256_loadu_ps(im + j);
        __m256 x1r = _mm256_loadu_ps(re + j + h), x1i = _mm256_loadu_ps(im + j + h);
        __m256 x2r = _mm256_loadu_ps(re + j + 2 * h), x2i = _mm256_loadu_ps(im + j + 2 * h);
        __m256 x3r = _mm256_loadu_ps(re + j + 3 * h), x3i = _mm256_loadu_ps(im + j + 3 * h);
        r2_4_reg_avx(&x0r, &x0i, &x1r, &x1i, cr, ci);
        r2_4_reg_avx(&x2r, &x2i, &x3r, &x3i, cr, ci);
        __m256 y[8];
        r4_reg_avx(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, t, 8, 0, y);
        r4_store_avx(dre + j, dim + j, o1, 2 * h, o3, y, scaled, sc);
    }
}

/* The passes' entries: in place, or scaled into another array. */
__attribute__((target("avx"))) static void fft_r4_avx(const float *re, const float *im, float *dre,
                                                      float *dim, uint32_t n, uint32_t h, const float *t,
                                                      int inverse, int scaled, float s)
{
    float *r = (float *)re, *i = (float *)im; /* read only where out */
    if (h == 4) {
        if (scaled) r4_pass4_avx(re, im, dre, dim, n, t, inverse, 1, s);
        else r4_pass4_avx(re, im, dre, dim, n, t, inverse, 0, 1.0f);
    } else if (inverse) {
        if (scaled) r4_pass_avx(r, i, dre, dim, n, h, t, 1, 1, s);
        else r4_pass_avx(r, i, r, i, n, h, t, 1, 0, 1.0f);
    } else {
        if (scaled) r4_pass_avx(r, i, dre, dim, n, h, t, 0, 1, s);
        else r4_pass_avx(r, i, r, i, n, h, t, 0, 0, 1.0f);
    }
}

__attribute__((target("avx"))) static void fft_r2_r4_avx(const float *re, const float *im, float *dre,
                                                         float *dim, uint32_t n, const float *w2,
                                                         const float *t, int inverse, int scaled, float s)
{
    if (scaled) r2_r4_pass_avx(re, im, dre, dim, n, w2, t, inverse, 1, s);
    else r2_r4_pass_avx(re, im, dre, dim, n, w2, t, inverse, 0, 1.0f);
}
#endif

static void fft_permuted(float *re, float *im, uint32_t n, int levels, int inverse);
static int fft_stages(float *re, float *im, uint32_t n, int levels, int l0, int inverse, float *dre,
                      float *dim, float s);

/* A per-thread work area of two arrays of n floats in one block, kept for the thread's next call;
 * the second starts a quarter page past the first's end, so that the passes' streams through the
 * two do not fall on the same cache sets where n is a multiple of the page. The block has a page
 * to spare, and each call places the pair (re, im) within it, the first 1.5 KiB past the caller's
 * array in the page: the first and last passes' streams through the caller's arrays and the work
 * area then fall on other cache sets, and their loads and stores not 4 KiB apart. */
#define FFT_SCRATCH_GAP 256    /* floats */
#define FFT_SCRATCH_SLACK 1024 /* floats: a page */
static pthread_key_t g_scratch_key;
static pthread_once_t g_scratch_once = PTHREAD_ONCE_INIT;
static int g_scratch_ok;

typedef struct {
    uint32_t cap;
    float *block;
    float *re, *im; /* in block, placed by scratch() */
} fft_scratch_s;

static void scratch_free(void *p)
{
    fft_scratch_s *s = p;
    if (!s) return;
    free(s->block);
    free(s);
}

static void scratch_key_make(void) { g_scratch_ok = pthread_key_create(&g_scratch_key, scratch_free) == 0; }

/* The pair placed for the caller's array near. */
static fft_scratch_s *scratch_place(fft_scratch_s *s, const void *near)
{
    const uintptr_t want = ((uintptr_t)near + 1536) & 4095, have = (uintptr_t)s->block & 4095;
    const uintptr_t shift = ((want - have) & 4095) & ~(uintptr_t)63; /* bytes, lines kept aligned */
    s->re = s->block + shift / sizeof(float);
    s->im = s->re + s->cap + FFT_SCRATCH_GAP;
    return s;
}

static fft_scratch_s *scratch(uint32_t n, const void *near)
{
    pthread_once(&g_scratch_once, scratch_key_make);
    if (!g_scratch_ok) return NULL;
    fft_scratch_s *s = pthread_getspecific(g_scratch_key);
    if (s && s->cap >= n) return scratch_place(s, near);
    const uint32_t cap = n < 16 ? 16 : n;
    float *block = aligned_alloc(64, sizeof(float) * (2 * (size_t)cap + FFT_SCRATCH_GAP + FFT_SCRATCH_SLACK));
    fft_scratch_s *ns = s ? s : calloc(1, sizeof *ns);
    if (!block || !ns || pthread_setspecific(g_scratch_key, ns) != 0) {
        free(block);
        if (!s) free(ns);
        return NULL;
    }
    free(ns->block);
    ns->block = block;
    ns->cap = cap;
    return scratch_place(ns, near);
}

/* The bit-reversal permutation and the first two stages in one pass, into dst: each
 * four-point transform reads its inputs from their bit-reversed places and writes its outputs
 * in order. The same operations as fft_first_two after the permutation, so the same bits,
 * without the scattered in-place swaps. */
static void fft_first_two_from(float *dre, float *dim, const float *re, const float *im, const float *xy,
                               const uint32_t *rev, uint32_t n, int inverse)
{
    const float sg = inverse ? -1.0f : 1.0f;
    for (uint32_t k = 0; k < n; k += 4) {
        const uint32_t i0 = rev[k], i1 = rev[k + 1], i2 = rev[k + 2], i3 = rev[k + 3];
        if (xy)
            vntp_fft_four_point(dre + k, dim + k, xy[2 * i0], xy[2 * i0 + 1], xy[2 * i1], xy[2 * i1 + 1],
                                xy[2 * i2], xy[2 * i2 + 1], xy[2 * i3], xy[2 * i3 + 1], sg);
        else
            vntp_fft_four_point(dre + k, dim + k, re[i0], im[i0], re[i1], im[i1], re[i2], im[i2], re[i3],
                                im[i3], sg);
    }
}

#if defined(__SSE2__)
/* The same pass four transforms at a time, in source order: the transform that writes
 * positions 4 rev(m) .. 4 rev(m) + 3 (rev over n / 4) reads m, m + n/2, m + n/4 and m + 3n/4, so
 * four consecutive m read four consecutive floats of each quarter, and the four outputs of each
 * transform go out together after a 4x4 transpose. */
/* Four complex values from m on: from the split arrays, or from interleaved pairs in xy. */
static inline void load4_sse2(const float *re, const float *im, const float *xy, uint32_t m, __m128 *r,
                              __m128 *i)
{
    if (xy) {
        __m128 a = _mm_loadu_ps(xy + 2 * m), b = _mm_loadu_ps(xy + 2 * m + 4);
        *r = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        *i = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    } else {
        *r = _mm_loadu_ps(re + m);
        *i = _mm_loadu_ps(im + m);
    }
}

__attribute__((always_inline)) static inline void first_two_sse2(float *dre, float *dim, const float *re,
                                                                 const float *im, const float *xy,
                                                                 const uint32_t *rev4, uint32_t n,
                                                                 int inverse)
{
    const __m128 sg = _mm_set1_ps(inverse ? -1.0f : 1.0f), nsg = _mm_set1_ps(inverse ? 1.0f : -1.0f);
    const uint32_t q = n / 4;
    /* m = ml + t q/4 writes positions 4 rev4(ml) + 16 rev2(t) ..: for the four t of one ml, the
     * same four lines of output, filled while they are in the cache. Where q/4 is 16 .. 256, so
     * that the sixteen streams read are not a page apart. */
    const int split = q >= 64 && q <= 1024;
    const uint32_t e = split ? q / 4 : q, tn = split ? 4 : 1;
    for (uint32_t ml = 0; ml < e; ml += 4)
        for (uint32_t t = 0; t < tn; t++) {
            const uint32_t m = ml + t * e;
            __m128 r0, r1, r2, r3, i0, i1, i2, i3;
            load4_sse2(re, im, xy, m, &r0, &i0);
            load4_sse2(re, im, xy, m + 2 * q, &r1, &i1);
            load4_sse2(re, im, xy, m + q, &r2, &i2);
            load4_sse2(re, im, xy, m + 3 * q, &r3, &i3);
            __m128 ar = _mm_add_ps(r0, r1), ai = _mm_add_ps(i0, i1);
            __m128 br = _mm_sub_ps(r0, r1), bi = _mm_sub_ps(i0, i1);
            __m128 cr = _mm_add_ps(r2, r3), ci = _mm_add_ps(i2, i3);
            __m128 dr = _mm_sub_ps(r2, r3), di = _mm_sub_ps(i2, i3);
            __m128 tr = _mm_mul_ps(sg, di), ti = _mm_mul_ps(nsg, dr);
            __m128 o0 = _mm_add_ps(ar, cr), o1 = _mm_add_ps(br, tr), o2 = _mm_sub_ps(ar, cr),
                   o3 = _mm_sub_ps(br, tr);
            __m128 p0 = _mm_add_ps(ai, ci), p1 = _mm_add_ps(bi, ti), p2 = _mm_sub_ps(ai, ci),
                   p3 = _mm_sub_ps(bi, ti);
            _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
            _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
            const uint32_t k0 = 4 * rev4[m], k1 = 4 * rev4[m + 1], k2 = 4 * rev4[m + 2], k3 = 4 * rev4[m + 3];
            _mm_storeu_ps(dre + k0, o0);
            _mm_storeu_ps(dre + k1, o1);
            _mm_storeu_ps(dre + k2, o2);
            _mm_storeu_ps(dre + k3, o3);
            _mm_storeu_ps(dim + k0, p0);
            _mm_storeu_ps(dim + k1, p1);
            _mm_storeu_ps(dim + k2, p2);
            _mm_storeu_ps(dim + k3, p3);
        }
}

static void fft_first_two_from_sse2(float *dre, float *dim, const float *re, const float *im, const float *xy,
                                    const uint32_t *rev4, uint32_t n, int inverse)
{
    first_two_sse2(dre, dim, re, im, xy, rev4, n, inverse);
}

#if defined(FFT_AVX)
/* The same code in the three-operand encoding, beside the eight-wide passes. */
__attribute__((target("avx"))) static void fft_first_two_from_vex(float *dre, float *dim, const float *re,
                                                                  const float *im, const float *xy,
                                                                  const uint32_t *rev4, uint32_t n,
                                                                  int inverse)
{
    if (xy) first_two_sse2(dre, dim, NULL, NULL, xy, rev4, n, inverse);
    else first_two_sse2(dre, dim, re, im, NULL, rev4, n, inverse);
}

/* v[0 .. 7] as the rows of an 8x8 matrix, transposed. */
__attribute__((target("avx"), always_inline)) static inline void transpose8_avx(__m256 *v)
{
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    v[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    v[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    v[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    v[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    v[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    v[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    v[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    v[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

/* Eight complex values from m on into r, i: from the split arrays in order, or from interleaved
 * pairs in xy, lane l holding m + g_xy_lane[l]. */
static const uint32_t g_xy_lane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
__attribute__((target("avx"), always_inline)) static inline void
load8_avx(const float *re, const float *im, const float *xy, size_t m, __m256 *r, __m256 *i)
{
    if (xy) {
        const __m256 a = _mm256_loadu_ps(xy + 2 * m), b = _mm256_loadu_ps(xy + 2 * m + 8);
        *r = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        *i = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    } else {
        *r = _mm256_loadu_ps(re + m);
        *i = _mm256_loadu_ps(im + m);
    }
}

/* The bit-reversal permutation and the first 2 + b stages (b = 2: up to half-length 4 radix-4,
 * b = 1: the radix-2 stage of half-length 4) in one pass, eight blocks of B = 2^(2 + b) outputs at
 * a time: the block written at B rev(m) (rev over n / B) reads m + rev_B(p) n / B for its p < B,
 * so the eight blocks of m .. m + 7 read eight neighbours of each, one per lane, and each lane's
 * B outputs go out together after 8x8 transposes. The operations of fft_first_two and the stage
 * or pass after it, so the same bits. n / B a multiple of 8. */
__attribute__((target("avx"), always_inline)) static inline void
first_block_avx(float *dre, float *dim, const float *re, const float *im, const float *xy,
                const uint32_t *revb, uint32_t n, const float *t, int b, int inverse)
{
    const uint32_t B = 4u << b, s = n / B;
    const __m256 sg = _mm256_set1_ps(inverse ? -1.0f : 1.0f);
    static const uint32_t rev2[4] = {0, 2, 1, 3};
    for (size_t m = 0; m < s; m += 8) {
        __m256 xr[16], xi[16];
        /* the four-point transforms: block position 4g + u holds input rev_B(4g + u) */
#pragma GCC unroll 4
        for (uint32_t g = 0; g < B / 4; g++) {
            const uint32_t base = b == 2 ? rev2[g] : g, step = B / 4;
            __m256 r0, r1, r2, r3, i0, i1, i2, i3;
            load8_avx(re, im, xy, m + (size_t)(base + step * rev2[0]) * s, &r0, &i0);
            load8_avx(re, im, xy, m + (size_t)(base + step * rev2[1]) * s, &r1, &i1);
            load8_avx(re, im, xy, m + (size_t)(base + step * rev2[2]) * s, &r2, &i2);
            load8_avx(re, im, xy, m + (size_t)(base + step * rev2[3]) * s, &r3, &i3);
            const __m256 ar = _mm256_add_ps(r0, r1), ai = _mm256_add_ps(i0, i1);
            const __m256 br = _mm256_sub_ps(r0, r1), bi = _mm256_sub_ps(i0, i1);
            const __m256 cr = _mm256_add_ps(r2, r3), ci = _mm256_add_ps(i2, i3);
            const __m256 dr = _mm256_sub_ps(r2, r3), di = _mm256_sub_ps(i2, i3);
            /* b + (-i or +i) d: x + (-y) and x - y round alike, so no multiplies by -1 */
            xr[4 * g] = _mm256_add_ps(ar, cr);
            xi[4 * g] = _mm256_add_ps(ai, ci);
            xr[4 * g + 2] = _mm256_sub_ps(ar, cr);
            xi[4 * g + 2] = _mm256_sub_ps(ai, ci);
            xr[4 * g + 1] = inverse ? _mm256_sub_ps(br, di) : _mm256_add_ps(br, di);
            xi[4 * g + 1] = inverse ? _mm256_add_ps(bi, dr) : _mm256_sub_ps(bi, dr);
            xr[4 * g + 3] = inverse ? _mm256_add_ps(br, di) : _mm256_sub_ps(br, di);
            xi[4 * g + 3] = inverse ? _mm256_sub_ps(bi, dr) : _mm256_add_ps(bi, dr);
        }
        if (b == 2) {
            /* the radix-4 pass of half-length 4: butterfly j on positions j, j + 4, j + 8, j + 12 */
            const int q1 = inverse ? 12 : 4, q3 = inverse ? 4 : 12;
#pragma GCC unroll 4
            for (uint32_t j = 0; j < 4; j++) {
                __m256 y[8];
                r4_reg_avx(xr[j], xi[j], xr[j + 4], xi[j + 4], xr[j + 8], xi[j + 8], xr[j + 12], xi[j + 12],
                           t + j, 4, 2, y);
                xr[j] = y[0];
                xi[j] = y[1];
                xr[j + 8] = y[4];
                xi[j + 8] = y[5];
                xr[j + q1] = y[2];
                xi[j + q1] = y[3];
                xr[j + q3] = y[6];
                xi[j + q3] = y[7];
            }
        } else {
            /* the radix-2 stage of half-length 4, as fft_stage_scalar */
#pragma GCC unroll 4
            for (uint32_t j = 0; j < 4; j++) {
                const __m256 cr = _mm256_broadcast_ss(t + j),
                             ci = _mm256_mul_ps(_mm256_broadcast_ss(t + 4 + j), sg);
                const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(xr[j + 4], cr), _mm256_mul_ps(xi[j + 4], ci));
                const __m256 ti = _mm256_add_ps(_mm256_mul_ps(xr[j + 4], ci), _mm256_mul_ps(xi[j + 4], cr));
                xr[j + 4] = _mm256_sub_ps(xr[j], tr);
                xi[j + 4] = _mm256_sub_ps(xi[j], ti);
                xr[j] = _mm256_add_ps(xr[j], tr);
                xi[j] = _mm256_add_ps(xi[j], ti);
            }
        }
#pragma GCC unroll 2
        for (uint32_t h = 0; h < B; h += 8) {
            transpose8_avx(xr + h);
            transpose8_avx(xi + h);
#pragma GCC unroll 8
            for (uint32_t l = 0; l < 8; l++) {
                const size_t k = (size_t)B * revb[m + (xy ? g_xy_lane[l] : l)] + h;
                _mm256_storeu_ps(dre + k, xr[h + l]);
                _mm256_storeu_ps(dim + k, xi[h + l]);
            }
        }
    }
}

__attribute__((target("avx"))) static void fft_first_block_avx(float *dre, float *dim, const float *re,
                                                               const float *im, const float *xy,
                                                               const uint32_t *revb, uint32_t n,
                                                               const float *t, int b, int inverse)
{
    if (xy) {
        if (b == 2) first_block_avx(dre, dim, NULL, NULL, xy, revb, n, t, 2, 0);
        else first_block_avx(dre, dim, NULL, NULL, xy, revb, n, t, 1, 0);
    } else if (b == 2) {
        if (inverse) first_block_avx(dre, dim, re, im, NULL, revb, n, t, 2, 1);
        else first_block_avx(dre, dim, re, im, NULL, revb, n, t, 2, 0);
    } else {
        if (inverse) first_block_avx(dre, dim, re, im, NULL, revb, n, t, 1, 1);
        else first_block_avx(dre, dim, re, im, NULL, revb, n, t, 1, 0);
    }
}
#endif
#endif

/* The transform of n points from re, im (or from interleaved pairs in xy) into the work area,
 * by the fused first pass and the remaining stages. NULL when a table or the area is missing. */
static fft_scratch_s *fft_into_scratch(const float *re, const float *im, const float *xy, uint32_t n,
                                       int levels, int inverse, float *dre, float *dim, int *wrote)
{
    if (levels < 3 || !stages_tables(levels, inverse)) return NULL;
    const uint32_t *rev = bitrev_table(levels);
    fft_scratch_s *w = rev ? scratch(n, xy ? xy : re) : NULL;
    if (!w) return NULL;
#if defined(FFT_AVX)
    /* the first four stages (three for an odd count) in one pass, where n / 16 (n / 8) is at
     * least 8 */
    const int b = levels % 2 ? 1 : 2;
    if (fft_path() == 2 && levels >= 5 + b) {
        const uint32_t *revb = bitrev_table(levels - 2 - b);
        if (revb) {
            fft_first_block_avx(w->re, w->im, re, im, xy, revb, n,
                                b == 2 ? r4_twiddles(2, inverse) : twiddles(2), b, inverse);
            *wrote = fft_stages(w->re, w->im, n, levels, 2 + b, inverse, dre, dim,
                                inverse ? 1.0f / (float)n : 1.0f);
            return w;
        }
    }
#endif
#if defined(__SSE2__)
    const uint32_t *rev4 = levels >= 4 && fft_path() ? bitrev_table(levels - 2) : NULL;
#if defined(FFT_AVX)
    if (rev4 && fft_path() == 2) fft_first_two_from_vex(w->re, w->im, re, im, xy, rev4, n, inverse);
    else
#endif
        if (rev4)
        fft_first_two_from_sse2(w->re, w->im, re, im, xy, rev4, n, inverse);
    else
#endif
        fft_first_two_from(w->re, w->im, re, im, xy, rev, n, inverse);
    *wrote = fft_stages(w->re, w->im, n, levels, 2, inverse, dre, dim, inverse ? 1.0f / (float)n : 1.0f);
    return w;
}

/* The transform through the work area, its last pass writing the result (scaled, for the
 * inverse) back, or a copy where that pass cannot. 0 when a table or the area is missing. */
static int fft_out_of_place(float *re, float *im, uint32_t n, int levels, int inverse)
{
    int wrote = 0;
    fft_scratch_s *w = fft_into_scratch(re, im, NULL, n, levels, inverse, re, im, &wrote);
    if (!w) return 0;
    if (wrote) return 1;
    if (inverse) {
        const float s = 1.0f / (float)n;
        for (uint32_t i = 0; i < n; i++) {
            re[i] = w->re[i] * s;
            im[i] = w->im[i] * s;
        }
    } else {
        memcpy(re, w->re, sizeof(float) * n);
        memcpy(im, w->im, sizeof(float) * n);
    }
    return 1;
}

void vntp_xcorr_fft(float *re, float *im, uint32_t n, int inverse)
{
    if (!re || !im || n < 2 || (n & (n - 1)) != 0) return;
    int levels = 0;
    while ((1u << levels) < n) levels++;
    if (fft_out_of_place(re, im, n, levels, inverse)) return;
    uint32_t npairs = 0;
    const uint32_t *pairs = levels <= FFT_LEVELS ? bitrev_pairs(levels, &npairs) : NULL;
    if (pairs) {
        for (uint32_t p = 0; p < npairs; p++) {
            vntp_fft_swap(re, im, pairs[2 * p], pairs[2 * p + 1]);
        }
    } else {
        bit_reverse(re, im, n);
    }
    fft_permuted(re, im, n, levels, inverse);
}

/* The bins of a real transform of n = 2m points from the m-point transform z of its even
 * samples as real and odd ones as imaginary parts: with e = (z[k] + conj z[m-k]) / 2 and
 * o = (z[k] - conj z[m-k]) / 2i, x[k] = e + w^k o and x[m-k] = conj(e - w^k o), w = e^(-2 pi i / n).
 * z may be the output's own arrays: each pair k, m-k is read before it is written. */
#if defined(FFT_AVX)
/* Eight lanes in reverse order. */
__attribute__((target("avx"), always_inline)) static inline __m256 reverse8(__m256 v)
{
    v = _mm256_permute_ps(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_permute2f128_ps(v, v, 1);
}

/* The pairs k, m-k of real_bins eight at a time, for k from 1 while k + 8 <= m/2 (the two blocks
 * stay apart); the same float operations, so the same bits. Returns the first k not done. */
__attribute__((target("avx"))) static uint32_t real_bins_avx(float *re, float *im, const float *zr,
                                                             const float *zi, uint32_t m, const float *wc,
                                                             const float *ws)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    uint32_t k = 1;
    /* from separate arrays, the last eight pairs below m/2 as one more step, overlapping the
     * previous one: its pairs come out the same again */
    const int tail = zr != re && zi != im && m / 2 >= 9 && (m / 2 - 1) % 8 != 0;
    for (; k + 8 <= m / 2 || (tail && k < m / 2); k += 8) {
        if (k + 8 > m / 2) k = m / 2 - 8;
        const uint32_t j = m - k - 7;
        const __m256 a = _mm256_loadu_ps(zr + k), b = _mm256_loadu_ps(zi + k);
        const __m256 c = reverse8(_mm256_loadu_ps(zr + j)), d = reverse8(_mm256_loadu_ps(zi + j));
        const __m256 er = _mm256_mul_ps(half, _mm256_add_ps(a, c)),
                     ei = _mm256_mul_ps(half, _mm256_sub_ps(b, d));
        const __m256 orr = _mm256_mul_ps(half, _mm256_add_ps(b, d)),
                     oi = _mm256_mul_ps(half, _mm256_sub_ps(c, a));
        const __m256 cr = _mm256_loadu_ps(wc + k), ci = _mm256_loadu_ps(ws + k);
        const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(cr, orr), _mm256_mul_ps(ci, oi));
        const __m256 ti = _mm256_add_ps(_mm256_mul_ps(cr, oi), _mm256_mul_ps(ci, orr));
        _mm256_storeu_ps(re + k, _mm256_add_ps(er, tr));
        _mm256_storeu_ps(im + k, _mm256_add_ps(ei, ti));
        _mm256_storeu_ps(re + j, reverse8(_mm256_sub_ps(er, tr)));
        _mm256_storeu_ps(im + j, reverse8(_mm256_sub_ps(ti, ei)));
    }
    return k;
}
#endif

static void real_bins(float *re, float *im, const float *zr, const float *zi, uint32_t m, const float *wc,
                      const float *ws)
{
    const float r0 = zr[0], i0 = zi[0];
    re[0] = r0 + i0;
    im[0] = 0.0f;
    re[m] = r0 - i0;
    im[m] = 0.0f;
    /* w^(m/2) = -i: x[m/2] = conj z[m/2] */
    const float rh = zr[m / 2], ih = zi[m / 2];
    re[m / 2] = rh;
    im[m / 2] = -ih;
    uint32_t k0 = 1;
#if defined(FFT_AVX)
    if (wc && fft_path() == 2) k0 = real_bins_avx(re, im, zr, zi, m, wc, ws);
#endif
    for (uint32_t k = k0, j = m - k0; k < j; k++, j--) {
        const float a = zr[k], b = zi[k], c = zr[j], d = zi[j];
        const float er = 0.5f * (a + c), ei = 0.5f * (b - d);
        const float orr = 0.5f * (b + d), oi = 0.5f * (c - a);
        float cr, ci;
        if (wc) {
            cr = wc[k];
            ci = ws[k];
        } else {
            const double t = -M_PI * (double)k / (double)m;
            cr = (float)cos(t);
            ci = (float)sin(t);
        }
        const float tr = cr * orr - ci * oi, ti = cr * oi + ci * orr;
        re[k] = er + tr;
        im[k] = ei + ti;
        re[j] = er - tr;
        im[j] = ti - ei;
    }
}

void vntp_xcorr_rfft(const float *x, float *re, float *im, uint32_t n)
{
    if (!x || !re || !im || n < 4 || (n & (n - 1)) != 0) return;
    const uint32_t m = n / 2;
    int levels = 0;
    while ((1u << levels) < m) levels++;
    const float *t = levels < FFT_LEVELS ? twiddles(levels) : NULL;
    int wrote = 0;
    fft_scratch_s *w = fft_into_scratch(NULL, NULL, x, m, levels, 0, NULL, NULL, &wrote);
    if (w) {
        real_bins(re, im, w->re, w->im, m, t, t ? t + m : NULL);
        return;
    }
    for (uint32_t k = 0; k < m; k++) {
        re[k] = x[2 * k];
        im[k] = x[2 * k + 1];
    }
    vntp_xcorr_fft(re, im, m, 0);
    real_bins(re, im, re, im, m, t, t ? t + m : NULL);
}

/* The butterflies and the inverse's scaling, on data already in bit-reversed order. */
static void fft_permuted(float *re, float *im, uint32_t n, int levels, int inverse)
{
    /* every stage's table first, so that a failed one leaves the data as it is */
    if (!stages_tables(levels, inverse)) {
        fft_recurrence(re, im, n, inverse);
    } else {
        fft_first_two(re, im, n, inverse);
        fft_stages(re, im, n, levels, 2, inverse, NULL, NULL, 1.0f);
    }
    if (inverse) {
        float s = 1.0f / (float)n;
        for (uint32_t i = 0; i < n; i++) {
            re[i] *= s;
            im[i] *= s;
        }
    }
}

/* Stages l0 .. l1 - 1 over n points, with every table present; the radix-2 stage first where
 * l0 is 2 and the count is odd. With dre, the last pass writes into dre, dim, times s: 1 when
 * there was a pass to do it. */
static int fft_stage_range(float *re, float *im, uint32_t n, int l0, int l1, int inverse, float *dre,
                           float *dim, float s)
{
    const int path = fft_path();
    int l = l0;
    if (l0 == 2 && (l1 - l0) % 2 == 1) {
        const float *w = twiddles(2);
        l = 3;
#if defined(FFT_AVX)
        if (path == 2 && l1 >= 5 && n % 32 == 0) {
            const int last = dre && l1 == 5;
            fft_r2_r4_avx(re, im, last ? dre : re, last ? dim : im, n, w, r4_twiddles(3, inverse), inverse,
                          last, s);
            if (last) return 1;
            l = 5;
        } else
#endif
#if defined(__SSE2__)
            if (path)
            fft_stage_sse2(re, im, n, 4, w, w + 4, inverse ? -1.0f : 1.0f);
        else
#endif
            fft_stage_scalar(re, im, n, 4, w, w + 4, inverse ? -1.0f : 1.0f);
    }
    int wrote = 0;
    for (; l + 1 < l1; l += 2) {
        const uint32_t h = 1u << l;
        const float *t = r4_twiddles(l, inverse);
        const int last = dre && l + 2 == l1;
        float *ore = last ? dre : re, *oim = last ? dim : im;
        wrote = last;
#if defined(FFT_AVX)
        if (path == 2 && (h >= 8 || n % 32 == 0)) {
            fft_r4_avx(re, im, ore, oim, n, h, t, inverse, last, s);
            continue;
        }
#endif
#if defined(__SSE2__)
        if (path) {
            fft_r4_sse2(re, im, ore, oim, n, h, t, inverse, last, s);
            continue;
        }
#endif
        fft_r4_scalar(re, im, ore, oim, n, h, t, inverse, last, s);
    }
    return wrote;
}

/* A stage of half-length h works inside blocks of 2h points: the stages that fit a block of
 * 2^b points, b at most FFT_BLOCK_LEVELS and with as many stages as a whole transform has (mod 2),
 * run block by block while the block stays in the first-level cache, the rest over the whole
 * array. The same butterflies in another order: the same bits. */
#define FFT_BLOCK_LEVELS 11

/* The stages from l0 on (2, or 3 or 4 after the first pass that did the radix-2 stage of
 * half-length 4 or the radix-4 pass of half-length 4), with every table present. */
static int fft_stages(float *re, float *im, uint32_t n, int levels, int l0, int inverse, float *dre,
                      float *dim, float s)
{
    if (levels <= FFT_BLOCK_LEVELS) return fft_stage_range(re, im, n, l0, levels, inverse, dre, dim, s);
    const int b = FFT_BLOCK_LEVELS - ((FFT_BLOCK_LEVELS ^ levels) & 1);
    const uint32_t block = 1u << b;
    for (uint32_t k = 0; k < n; k += block)
        fft_stage_range(re + k, im + k, block, l0, b, inverse, NULL, NULL, 1.0f);
    return fft_stage_range(re, im, n, b, levels, inverse, dre, dim, s);
}

_Static_assert(VNTP_XCORR_N == 2 * VNTP_XCORR_BLOCK && VNTP_XCORR_N == 1 << 14,
               "blocks pad to twice their length");
#define XCORR_LEVELS 14

/* A block zero-padded to twice its length, written straight into transform order: the even
 * positions j take sample rev(j) (always in the block), the odd ones and every imaginary part are
 * zero. The same values the permutation would have moved there, without its scattered swaps. */
static int load_padded(float *re, float *im, const int16_t *x, const double *win)
{
    const uint32_t *rev = bitrev_table(XCORR_LEVELS);
    if (!rev) return 0;
    for (uint32_t j = 0; j < VNTP_XCORR_N; j += 2) {
        const uint32_t i = rev[j];
        re[j] = win ? (float)(x[i] * win[i]) : (float)x[i];
        re[j + 1] = 0.0f;
    }
    memset(im, 0, sizeof(float) * VNTP_XCORR_N);
    return 1;
}

static void fill_padded(float *re, float *im, const int16_t *x, const double *win)
{
    for (int i = 0; i < VNTP_XCORR_BLOCK; i++) {
        re[i] = win ? (float)(x[i] * win[i]) : (float)x[i];
        im[i] = 0.0f;
    }
    memset(re + VNTP_XCORR_BLOCK, 0, sizeof(float) * (size_t)(VNTP_XCORR_N - VNTP_XCORR_BLOCK));
    memset(im + VNTP_XCORR_BLOCK, 0, sizeof(float) * (size_t)(VNTP_XCORR_N - VNTP_XCORR_BLOCK));
}

/* The forward transform of a padded block. */
static void fft_padded(float *re, float *im, const int16_t *x, const double *win)
{
    if (load_padded(re, im, x, win)) {
        fft_permuted(re, im, VNTP_XCORR_N, XCORR_LEVELS, 0);
    } else {
        fill_padded(re, im, x, win);
        vntp_xcorr_fft(re, im, VNTP_XCORR_N, 0);
    }
}

int vntp_xcorr_phat(vntp_xcorr_work_s *w, const int16_t *x, const int16_t *y, int32_t max_lag, int32_t *lag,
                    int32_t *confidence)
{
    if (max_lag <= 0 || !w || !x || !y || !lag) return 0;
    const int N = VNTP_XCORR_N, B = VNTP_XCORR_BLOCK;
    double ex = 0.0, ey = 0.0;
    for (int i = 0; i < B; i++) {
        float xv = (float)x[i], yv = (float)y[i];
        ex += (double)xv * xv;
        ey += (double)yv * yv;
    }
    if (ex <= 1e6 || ey <= 1e6) return 0;
    fft_padded(w->re_a, w->im_a, x, NULL);
    fft_padded(w->re_b, w->im_b, y, NULL);
    for (int k = 0; k < N; k++) {
        double xr = w->re_a[k], xi = w->im_a[k], yr = w->re_b[k], yi = w->im_b[k];
        double gr = xr * yr + xi * yi;
        double gi = xr * yi - xi * yr;
        double mag = sqrt(gr * gr + gi * gi);
        if (mag > 1e-9) {
            w->re_a[k] = (float)(gr / mag);
            w->im_a[k] = (float)(gi / mag);
        } else {
            w->re_a[k] = 0.0f;
            w->im_a[k] = 0.0f;
        }
    }
    vntp_xcorr_fft(w->re_a, w->im_a, N, 1);
    int32_t limit = max_lag < B ? max_lag : B;
    double best = 0.0, sum = 0.0;
    int32_t best_lag = 0;
    int found = 0;
    for (int k = 0; k < N; k++) {
        double v = w->re_a[k];
        sum += v * v;
        int32_t l = k < B ? k : k - N;
        if ((l < 0 ? -l : l) <= limit && v > best) {
            best = v;
            best_lag = l;
            found = 1;
        }
    }
    if (!found) return 0;
    if (confidence) {
        double rms = sqrt(sum / N);
        double c = rms > 1e-12 ? best / rms * 256.0 : 0.0;
        if (c > 2147483000.0) c = 2147483000.0;
        *confidence = (int32_t)c;
    }
    *lag = best_lag;
    return 1;
}

void vntp_xacc_reset(vntp_xacc_s *acc)
{
    if (acc) memset(acc, 0, sizeof *acc);
}

/* The block's Hann window, computed once. */
static double g_hann[VNTP_XCORR_BLOCK];
static pthread_once_t g_hann_once = PTHREAD_ONCE_INIT;

static void hann_init(void)
{
    for (int i = 0; i < VNTP_XCORR_BLOCK; i++)
        g_hann[i] = 0.5 - 0.5 * cos(2.0 * M_PI * i / (double)VNTP_XCORR_BLOCK);
}

void vntp_xacc_spec(vntp_xcorr_work_s *w, const int16_t *pcm, uint32_t rate_hz, vntp_xspec_s *out)
{
    if (!w || !pcm || !out) return;
    const int N = VNTP_XCORR_N;
    if (rate_hz == 0) rate_hz = 48000;
    pthread_once(&g_hann_once, hann_init);
    fft_padded(w->re_a, w->im_a, pcm, g_hann);
    double b = (double)rate_hz / N;
    int32_t lo = (int32_t)(300.0 / b);
    if (lo < 2) lo = 1;
    int32_t hi = (int32_t)(4000.0 / b);
    if (hi > 8192) hi = 8192;
    if (hi < lo) hi = lo;
    out->energy = 0.0;
    memset(out->re, 0, sizeof out->re);
    memset(out->im, 0, sizeof out->im);
    for (int k = lo; k <= hi; k++) {
        out->re[k] = w->re_a[k];
        out->im[k] = w->im_a[k];
        out->energy += 2.0 * ((double)w->re_a[k] * w->re_a[k] + (double)w->im_a[k] * w->im_a[k]);
    }
    out->lo = lo;
    out->hi = hi;
}

void vntp_xacc_push(vntp_xacc_s *acc, const vntp_xspec_s *a, const vntp_xspec_s *b)
{
    if (!acc || !a || !b) return;
    /* a bin outside either band adds zero */
    const int32_t lo = a->lo > b->lo ? a->lo : b->lo, hi = a->hi < b->hi ? a->hi : b->hi;
    for (int32_t k = lo < 0 ? 0 : lo; k <= hi && k < VNTP_XSPEC_BINS; k++) {
        acc->re[k] += a->re[k] * b->re[k] + a->im[k] * b->im[k];
        acc->im[k] += a->im[k] * b->re[k] - a->re[k] * b->im[k];
    }
    acc->energy_a += a->energy;
    acc->energy_b += b->energy;
    acc->count += 1;
}

static double overlap_w(int32_t m)
{
    double x = 2.0 * M_PI * m / 8192.0;
    return 0.25 * ((8192.0 - m) * (1.0 + 0.5 * cos(x)) + 1955.69594071321 * sin(x));
}

int vntp_xacc_result(const vntp_xacc_s *acc, vntp_xcorr_work_s *w, int32_t max_lag, uint32_t rate_hz,
                     vntp_xacc_peak_s *peak)
{
    (void)rate_hz;
    if (!peak) return 0;
    memset(peak, 0, sizeof *peak);
    if (!acc || !w || max_lag < 2 || max_lag > 4095 || acc->count == 0) return 0;
    double norm = sqrt(acc->energy_a * acc->energy_b);
    if (!(norm > 0.0)) return 0;
    const int N = VNTP_XCORR_N;
    for (int k = 0; k < VNTP_XSPEC_BINS; k++) {
        w->re_a[k] = acc->re[k];
        w->im_a[k] = acc->im[k];
    }
    for (int k = VNTP_XSPEC_BINS; k < N; k++) {
        w->re_a[k] = acc->re[N - k];
        w->im_a[k] = -acc->im[N - k];
    }
    vntp_xcorr_fft(w->re_a, w->im_a, N, 1);
    const int32_t L = max_lag;
    float *curve = w->re_b; /* index j + L + 1 */
    for (int32_t j = -L - 1; j <= L + 1; j++) {
        int32_t m = j < 0 ? -j : j;
        double r = w->re_a[j >= 0 ? j : N + j];
        curve[j + L + 1] = (float)(r * (double)N * (3072.0 / overlap_w(m)) / norm);
    }
#define CURVE(j) ((double)curve[(j) + L + 1])
    double best = 0.0;
    int32_t best_lag = 0;
    for (int32_t j = -L; j <= L; j++)
        if (CURVE(j) > best) {
            best = CURVE(j);
            best_lag = j;
        }
    double side = 0.0;
    for (int32_t j = -L; j <= L; j++) {
        int32_t d = j - best_lag;
        if ((d < 0 ? -d : d) >= 49 && CURVE(j) > side) side = CURVE(j);
    }
    double psr = side > 0.0 ? best / side : 99.0;
    double ym = CURVE(best_lag - 1), y0 = best, yp = CURVE(best_lag + 1);
    double d = ym - 2.0 * y0 + yp;
    double delta = 0.0;
    if (d < 0.0) {
        delta = 0.5 * (ym - yp) / d;
        if (delta < -0.5) delta = -0.5;
        if (delta > 0.5) delta = 0.5;
    }
#undef CURVE
    peak->peak = best;
    peak->psr = psr;
    peak->lag_int = -best_lag;
    peak->lag = -((double)best_lag + delta);
    return best >= 0.3 && psr >= 1.5 && best_lag > -L + 1 && best_lag < L - 1;
}
