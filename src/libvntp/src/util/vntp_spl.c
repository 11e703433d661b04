/*
 * Stateless integer kernels: the caller owns the buffers, and results depend on the arguments
 * alone. The small helpers normalise, shift, divide and saturate; the vector loops scale by a
 * shift and then saturate, clamp or just cut to the output width, which differs by function.
 * Vector sums run in unsigned arithmetic, where wrapping is defined, or in 64 bits. The
 * Levinson-Durbin recursion at the end ties the helpers together: it normalises by leading-zero
 * count, divides by hi/low pairs and carries its coefficients in that split form.
 */
#include "util/vntp_spl.h"
#include "vntp/vntp.h"

#include <stddef.h>

/* Left shift through unsigned arithmetic: keeps the low bits like the hardware does. */
static inline int32_t shl32(int32_t a, int s) { return (int32_t)((uint32_t)a << s); }

/* Takes 64 bits so that wide sums are clipped before they are narrowed. */
static inline int16_t sat16(int64_t v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

/* __builtin_clz is undefined for 0, so that input gets its own answer of 32. */
int32_t vntp_spl_clz32(uint32_t x) { return x ? __builtin_clz(x) : 32; }

/* The left shift that brings a to full scale without touching its sign: 1 gives 30, -1 gives 31. */
int16_t vntp_spl_norm_w32(int32_t a)
{
    if (a == 0) return 0;
    /* Folds a negative value onto its complement, so the leading zeros counted are the redundant
       sign bits. */
    uint32_t v = (uint32_t)(a ^ (a >> 31));
    return (int16_t)(vntp_spl_clz32(v) - 1);
}

int32_t vntp_spl_get_size_in_bits(uint32_t a) { return 32 - vntp_spl_clz32(a); }

int16_t vntp_spl_sat_w32_to_w16(int32_t a) { return sat16(a); }

int32_t vntp_spl_shift_w32(int32_t a, int32_t s)
{
    if (s >= 0) return s < 32 ? shl32(a, s) : 0;
    /* Capping at 31 keeps the shift defined and leaves 0 or -1; testing s first also avoids
       negating INT32_MIN. */
    int r = s <= -31 ? 31 : -s;
    return a >> r;
}

int32_t vntp_spl_div_w32_w16(int32_t num, int16_t den)
{
    if (den == 0) return 0x7FFFFFFF;
    /* the one quotient that does not fit (and traps on x86) */
    if (num == INT32_MIN && den == -1) return 0x7FFFFFFF;
    return num / den;
}

/* Q31 quotient by reciprocal: a 16-bit estimate of 1/den, one Newton step, then a multiply by num.
   The divisor must be normalised (den_hi at least 16384), or the estimate outgrows 16 bits. For
   example, num 0x20000000 over (0x4000, 0) gives 1073741816, just under 2^30: 0.25 / 0.5 = 0.5. */
int32_t vntp_spl_div_w32_hi_low(int32_t num, int16_t den_hi, int16_t den_low)
{
    int16_t approx = den_hi ? (int16_t)(0x1FFFFFFF / den_hi) : (int16_t)-1;
    int32_t tmp = shl32(den_hi * approx, 1) + shl32((den_low * approx) >> 15, 1);
    /* The Newton correction 2 - den * approx, in a scale where the constant is 0x7FFFFFFF. */
    tmp = (int32_t)(0x7FFFFFFF - (uint32_t)tmp);
    int16_t t_hi = (int16_t)(tmp >> 16);
    /* The low half keeps 15 bits so that it fits a signed 16-bit factor; this is why the cross
       products are shifted by 15. */
    int16_t t_low = (int16_t)((tmp - shl32(t_hi, 16)) >> 1);
    tmp = shl32(t_hi * approx + ((t_low * approx) >> 15), 1);
    int16_t inv_hi = (int16_t)(tmp >> 16);
    int16_t inv_low = (int16_t)((tmp - shl32(inv_hi, 16)) >> 1);
    int16_t num_hi = (int16_t)(num >> 16);
    int16_t num_low = (int16_t)((num - shl32(num_hi, 16)) >> 1);
    tmp = num_hi * inv_hi + ((num_hi * inv_low) >> 15) + ((num_low * inv_hi) >> 15);
    return shl32(tmp, 3);
}

/* Digit-by-digit root, one result bit per power of four. For 10, bit 4 leaves v = 6 and root = 4,
   then bit 1 leaves v = 1 and root = 3. */
int32_t vntp_spl_sqrt_floor(int32_t x)
{
    if (x < 0) return 0;
    uint32_t v = (uint32_t)x, root = 0;
    for (uint32_t bit = 1u << 30; bit; bit >>= 2) {
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return (int32_t)root;
}

void vntp_spl_mem_set_w16(int16_t *p, int16_t value, int32_t n)
{
    if (!p) return;
    for (int32_t i = 0; i < n; i++) p[i] = value;
}

void vntp_spl_min_max_w16(const int16_t *v, int32_t n, int16_t *min, int16_t *max)
{
    if (!v || n < 1) return;
    int16_t lo = 32767, hi = -32768;
    for (int32_t i = 0; i < n; i++) {
        if (v[i] < lo) lo = v[i];
        if (v[i] > hi) hi = v[i];
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

/* Returns the element with its sign, not its magnitude; on a tie the positive one wins, so {-5, 5}
   gives 5. */
int16_t vntp_spl_max_abs_element_w16(const int16_t *v, int32_t n)
{
    if (!v || n < 1) return 0;
    int16_t lo, hi;
    vntp_spl_min_max_w16(v, n, &lo, &hi);
    return lo < (int16_t)(-hi) ? lo : hi;
}

int16_t vntp_spl_max_abs_value_w16(const int16_t *v, int32_t n)
{
    if (!v || n < 1) return 0;
    int32_t m = 0;
    for (int32_t i = 0; i < n; i++) {
        /* Widened to 32 bits so that -32768 becomes 32768, which the return clips to 32767. */
        int32_t a = v[i] < 0 ? -v[i] : v[i];
        if (a > m) m = a;
    }
    return (int16_t)(m > 32767 ? 32767 : m);
}

int32_t vntp_spl_max_abs_value_w32(const int32_t *v, int32_t n)
{
    if (!v || n < 1) return 0;
    uint32_t m = 0;
    for (int32_t i = 0; i < n; i++) {
        /* Negating as unsigned gives 2^31 for INT32_MIN instead of overflowing. */
        uint32_t a = v[i] < 0 ? (uint32_t)0 - (uint32_t)v[i] : (uint32_t)v[i];
        if (a > m) m = a;
    }
    return (int32_t)(m > 0x7FFFFFFFu ? 0x7FFFFFFFu : m);
}

int32_t vntp_spl_max_index_w16(const int16_t *v, int32_t n)
{
    if (!v || n < 1) return 0;
    int32_t idx = 0;
    /* The strict comparison keeps the first of equal maxima, and a vector of nothing but -32768
       still yields index 0. */
    int16_t best = -32768;
    for (int32_t i = 0; i < n; i++)
        if (v[i] > best) {
            best = v[i];
            idx = i;
        }
    return idx;
}

int32_t vntp_spl_max_index_w32(const int32_t *v, int32_t n)
{
    if (!v || n < 1) return 0;
    int32_t idx = 0;
    int32_t best = INT32_MIN;
    for (int32_t i = 0; i < n; i++)
        if (v[i] > best) {
            best = v[i];
            idx = i;
        }
    return idx;
}

void vntp_spl_affine_transform_vector(int16_t *out, const int16_t *in, int16_t gain, int32_t add, int16_t shift,
                                      int32_t n)
{
    if (!out || !in || shift < 0) return;
    /* The result is cut to 16 bits without saturation, so the caller must choose gain, add and
       shift to fit. */
    for (int32_t i = 0; i < n; i++) out[i] = (int16_t)((int32_t)((uint32_t)add + (uint32_t)(gain * in[i])) >> shift);
}

int vntp_spl_scale_and_add_vectors_with_round(const int16_t *in1, int16_t gain1, const int16_t *in2, int16_t gain2,
                                              int32_t shift, int16_t *out, int32_t n)
{
    if (!in1 || !in2 || !out || n <= 0 || shift < 0) return VNTP_ERR_INVALID;
    /* Half of the final divisor, for rounding to nearest; it comes out as 0 when shift is 0. */
    int32_t round = (int32_t)((1u << shift) >> 1);
    for (int32_t i = 0; i < n; i++)
        out[i] = (int16_t)((int32_t)((uint32_t)(gain1 * in1[i]) + (uint32_t)(gain2 * in2[i]) + (uint32_t)round) >>
                           shift);
    return 0;
}

void vntp_spl_vector_bit_shift_w16(int16_t *out, int32_t n, const int16_t *in, int16_t shift)
{
    if (!out || !in) return;
    for (int32_t i = 0; i < n; i++)
        out[i] = shift > 0 ? (int16_t)(in[i] >> shift) : (int16_t)shl32(in[i], -shift);
}

void vntp_spl_vector_bit_shift_w32_to_w16(int16_t *out, int32_t n, const int32_t *in, int32_t shift)
{
    if (!out || !in) return;
    for (int32_t i = 0; i < n; i++) {
        /* Multiplying in 64 bits keeps the high bits of a left shift, so the saturation sees the
           true value. */
        int64_t v = shift >= 0 ? (int64_t)(in[i] >> shift) : (int64_t)in[i] * ((int64_t)1 << -shift);
        out[i] = sat16(v);
    }
}

int32_t vntp_spl_dot_product_with_scale(const int16_t *x, const int16_t *y, int32_t n, int32_t shift)
{
    if (!x || !y || n <= 0 || shift < 0) return 0;
    int64_t s = 0;
    /* Each product is shifted before it is added, so the low bits are lost per term, rounding
       toward minus infinity. */
    for (int32_t i = 0; i < n; i++) s += (int64_t)((x[i] * y[i]) >> shift);
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return (int32_t)s;
}

void vntp_spl_cross_correlation(int32_t *out, const int16_t *seq1, const int16_t *seq2, int32_t dim_seq,
                                int32_t dim_cross, int32_t shift, int32_t step)
{
    if (!out || !seq1 || !seq2 || dim_seq <= 0 || dim_cross <= 0 || shift < 0) return;
    for (int32_t i = 0; i < dim_cross; i++) {
        const int16_t *s2 = seq2 + (ptrdiff_t)i * step;
        /* This sum wraps modulo 2^32 where the dot product above clamps; shift has to provide the
           headroom. */
        uint32_t sum = 0;
        for (int32_t j = 0; j < dim_seq; j++) sum += (uint32_t)((seq1[j] * s2[j]) >> shift);
        out[i] = (int32_t)sum;
    }
}

int vntp_spl_downsample_fast(const int16_t *in, int32_t in_len, int16_t *out, int32_t out_len, const int16_t *coef,
                             int32_t coef_len, int32_t factor, int32_t delay)
{
    if (!in || !out || !coef || factor <= 0 || delay < 0 || coef_len <= 0 || out_len <= 0) return VNTP_ERR_INVALID;
    /* Index of the last input sample an output is centred on, in 64 bits so the bound itself
       cannot overflow. With delay 3, factor 2 and 40 outputs it is 81, so in_len must be at least
       82. */
    int64_t last = (int64_t)delay + (int64_t)factor * (out_len - 1);
    if (last >= in_len) return VNTP_ERR_INVALID;
    int32_t o = 0;
    for (int64_t i = delay; i <= last; i += factor) {
        /* Half of 4096, so the Q12 sum rounds to nearest. */
        uint32_t s = 2048;
        for (int32_t j = 0; j < coef_len; j++) s += (uint32_t)(coef[j] * in[i - j]);
        out[o++] = sat16((int32_t)s >> 12);
    }
    return 0;
}

void vntp_spl_filter_ma_fast_q12(const int16_t *in, int16_t *out, const int16_t *b, int32_t b_len, int32_t n)
{
    if (!in || !out || !b || b_len <= 0 || n <= 0) return;
    for (int32_t i = 0; i < n; i++) {
        uint32_t u = 0;
        for (int32_t j = 0; j < b_len; j++) u += (uint32_t)(b[j] * in[i - j]);
        int32_t s = (int32_t)u;
        /* The limits are -32768 * 4096 and 32767 * 4096 + 2047, the widest range that still lands
           in 16 bits after rounding. */
        if (s < -134217728) s = -134217728;
        if (s > 134215679) s = 134215679;
        out[i] = (int16_t)((s + 2048) >> 12);
    }
}

void vntp_spl_filter_ar_fast_q12(const int16_t *in, int16_t *out, const int16_t *a, int32_t a_len, int32_t n)
{
    if (!in || !out || !a || a_len < 2 || n <= 0) return;
    for (int32_t i = 0; i < n; i++) {
        int64_t s = (int64_t)a[0] * in[i];
        /* Feeds back outputs already rounded and clamped, so samples must be computed in ascending
           order. */
        for (int32_t j = 1; j < a_len; j++) s -= (int64_t)a[j] * out[i - j];
        if (s < -134217728) s = -134217728;
        if (s > 134215679) s = 134215679;
        out[i] = (int16_t)((s + 2048) >> 12);
    }
}

/* hi/low split of a 32-bit value */
static inline void split(int32_t v, int16_t *hi, int16_t *low)
{
    *hi = (int16_t)(v >> 16);
    *low = (int16_t)((v - shl32(*hi, 16)) >> 1);
}

/* Turns autocorrelations into predictor coefficients a (Q12) and reflection coefficients k (Q15),
   raising the order one step at a time. With order 1 and r = {1 << 30, 1 << 29}, k[0] is -16384
   and a is {4096, -2048}. On failure a is left unwritten, while k may hold the values reached so
   far. */
int vntp_spl_levinson_durbin(const int32_t *r, int16_t *a, int16_t *k, int32_t order)
{
    if (!r || !a || !k || order < 1 || order > 20) return 0;
    int16_t r_hi[21], r_low[21], a_hi[21], a_low[21], an_hi[21], an_low[21];
    /* One common shift for all lags keeps their ratios and normalises the divisor r[0]. */
    int16_t sh = vntp_spl_norm_w32(r[0]);
    for (int32_t i = 0; i <= order; i++) split(shl32(r[i], sh), &r_hi[i], &r_low[i]);

    /* first reflection coefficient */
    int32_t x = shl32(r[1], sh);
    int32_t ax = x < 0 ? (x == INT32_MIN ? INT32_MAX : -x) : x;
    int32_t K = vntp_spl_div_w32_hi_low(ax, r_hi[0], r_low[0]);
    if (x > 0) K = -K;
    int16_t K_hi, K_low;
    split(K, &K_hi, &K_low);
    k[0] = K_hi;
    /* Coefficients are held in Q27, leaving headroom for magnitudes above 1. */
    split(K >> 4, &a_hi[1], &a_low[1]);

    /* prediction error */
    int32_t t = shl32(((K_hi * K_low) >> 14) + K_hi * K_hi, 1);
    t = t < 0 ? (t == INT32_MIN ? INT32_MAX : -t) : t;
    /* 1 - K^2, the factor by which the prediction error shrinks. */
    t = (int32_t)(0x7FFFFFFF - (uint32_t)t);
    int16_t e_hi, e_low;
    split(t, &e_hi, &e_low);
    int32_t alpha = shl32(r_hi[0] * e_hi + ((r_hi[0] * e_low) >> 15) + ((r_low[0] * e_hi) >> 15), 1);
    /* alpha is kept normalised for the division; alpha_exp remembers the total shift so that it
       can be undone. */
    int16_t alpha_exp = vntp_spl_norm_w32(alpha);
    alpha = shl32(alpha, alpha_exp);
    int16_t al_hi, al_low;
    split(alpha, &al_hi, &al_low);

    for (int32_t i = 2; i <= order; i++) {
        uint32_t s = 0;
        for (int32_t j = 1; j < i; j++) {
            s += (uint32_t)shl32(r_hi[j] * a_hi[i - j], 1) +
                 (uint32_t)shl32(((r_hi[j] * a_low[i - j]) >> 15) + ((r_low[j] * a_hi[i - j]) >> 15), 1);
        }
        /* Brings the Q27 sum up to Q31 and adds r[i], giving the numerator of the next reflection
           coefficient. */
        int32_t sv = (int32_t)(((uint32_t)s << 4) + ((uint32_t)r_hi[i] << 16) + ((uint32_t)r_low[i] << 1));
        int32_t as = sv < 0 ? (sv == INT32_MIN ? INT32_MAX : -sv) : sv;
        K = vntp_spl_div_w32_hi_low(as, al_hi, al_low);
        if (sv > 0) K = -K;
        /* The quotient used the normalised alpha and is too small by 2^alpha_exp. It is shifted
           back if it has the headroom, otherwise saturated, which the magnitude check then
           rejects. */
        int16_t norm = vntp_spl_norm_w32(K);
        if (norm >= alpha_exp || K == 0) K = shl32(K, alpha_exp);
        else K = K > 0 ? INT32_MAX : INT32_MIN;
        split(K, &K_hi, &K_low);
        k[i - 1] = K_hi;
        /* A magnitude this close to 1 means the synthesis filter would be at the edge of
           stability. */
        if ((K_hi < 0 ? -K_hi : K_hi) > 32750) return 0;
        for (int32_t j = 1; j < i; j++) {
            /* a[j] + K * a[i - j]. Results go to the an arrays because the old a[j] is still
               needed when index i - j is updated. */
            int32_t S = a_low[j] + K_hi * a_hi[i - j] + ((K_low * a_hi[i - j]) >> 15) + ((K_hi * a_low[i - j]) >> 15);
            an_hi[j] = (int16_t)(a_hi[j] + (S >> 15));
            an_low[j] = (int16_t)(S & 0x7FFF);
        }
        split(K >> 4, &an_hi[i], &an_low[i]);

        t = shl32(((K_hi * K_low) >> 14) + K_hi * K_hi, 1);
        t = t < 0 ? (t == INT32_MIN ? INT32_MAX : -t) : t;
        t = (int32_t)(0x7FFFFFFF - (uint32_t)t);
        split(t, &e_hi, &e_low);
        alpha = shl32(al_hi * e_hi + ((al_hi * e_low) >> 15) + ((al_low * e_hi) >> 15), 1);
        int16_t n = vntp_spl_norm_w32(alpha);
        alpha = shl32(alpha, n);
        alpha_exp = (int16_t)(alpha_exp + n);
        split(alpha, &al_hi, &al_low);
        for (int32_t j = 1; j <= i; j++) {
            a_hi[j] = an_hi[j];
            a_low[j] = an_low[j];
        }
    }
    a[0] = 4096;
    for (int32_t i = 1; i <= order; i++) {
        /* Q27 to Q28, then rounded down to Q12: 1.0 has a_hi = 2048 and becomes 4096. */
        int32_t v = (int32_t)(((uint32_t)a_hi[i] << 17) + ((uint32_t)a_low[i] << 2) + 32768u);
        a[i] = (int16_t)(v >> 16);
    }
    return 1;
}
