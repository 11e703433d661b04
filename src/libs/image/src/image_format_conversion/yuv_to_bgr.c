#include "yuv_to_bgr.h"

#include "../simd/image_simd_internal.h"
#include "image_simd.h"

#include <stddef.h>
#include <stdlib.h>

#define VN_LOG_FILE "yuv_to_bgr"
#include "../image_log.h"

/* 16.16 tables: luma 76309*(Y-16); U to blue 132201, U to green 25675,
 * V to green 53279, V to red 104597, each times (C-128). */
typedef struct {
    int32_t y[256];
    int32_t ub[256];
    int32_t ug[256];
    int32_t vg[256];
    int32_t vr[256];
    uint8_t clip[1024];
} yuv_tables;

#define T1(i) ((i) - 16) * 76309
#define ROW16(f, b) f(b + 0), f(b + 1), f(b + 2), f(b + 3), f(b + 4), f(b + 5), f(b + 6), f(b + 7), \
    f(b + 8), f(b + 9), f(b + 10), f(b + 11), f(b + 12), f(b + 13), f(b + 14), f(b + 15)
#define ALL256(f) ROW16(f, 0), ROW16(f, 16), ROW16(f, 32), ROW16(f, 48), ROW16(f, 64), ROW16(f, 80),     \
    ROW16(f, 96), ROW16(f, 112), ROW16(f, 128), ROW16(f, 144), ROW16(f, 160), ROW16(f, 176),            \
    ROW16(f, 192), ROW16(f, 208), ROW16(f, 224), ROW16(f, 240)
#define TUB(i) ((i) - 128) * 132201
#define TUG(i) ((i) - 128) * 25675
#define TVG(i) ((i) - 128) * 53279
#define TVR(i) ((i) - 128) * 104597
#define Z16 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
#define F16 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255
#define ID(i) (i)

static const yuv_tables tabs = {
    {ALL256(T1)},
    {ALL256(TUB)},
    {ALL256(TUG)},
    {ALL256(TVG)},
    {ALL256(TVR)},
    /* 384 zeros, 0..255, 384 times 255 */
    {Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16,
     Z16, Z16, Z16, Z16, ALL256(ID), F16, F16, F16, F16, F16, F16, F16, F16, F16, F16, F16, F16, F16, F16,
     F16, F16, F16, F16, F16, F16, F16, F16, F16, F16},
};

/* dst receives channel order b_at, g at 1, the other at 2 - b_at */
static inline void put_pixel(uint8_t *d, int y, int u, int v, int b_at)
{
    int32_t yy = tabs.y[y];
    d[b_at] = tabs.clip[384 + ((yy + tabs.ub[u]) >> 16)];
    d[1] = tabs.clip[384 + ((yy - (tabs.ug[u] + tabs.vg[v])) >> 16)];
    d[2 - b_at] = tabs.clip[384 + ((yy + tabs.vr[v]) >> 16)];
}

enum { LAYOUT_NV12, LAYOUT_I420 };

static void row_scalar(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *d, size_t n, int b_at)
{
    for (size_t j = 0; j < n; ++j)
        put_pixel(d + 3 * j, y[j], u[j / 2], v[j / 2], b_at);
}

#if VN_IMAGE_X86
/* The 16.16 sums split as s * 65536 + m with |m| small: (s * 65536 + m) >> 16 == s + (m >> 16),
 * so each channel is s + (madd(pairs, low coefficients) >> 16) and stays exact. */
#define PAIR(a, b) ((int)(((uint32_t)(uint16_t)(b) << 16) | (uint16_t)(a)))
#define KB PAIR(10773, 1129)   /* (Y', U'): Y' * 76309 = Y' * 65536 + Y' * 10773; U' * 132201 = 2 * 65536 + 1129 */
#define KG PAIR(10773, -25675) /* (Y', U') */
#define KGV PAIR(12257, 0)     /* (V', 0): -53279 = -65536 + 12257 */
#define KR PAIR(10773, -26475) /* (Y', V'): 104597 = 2 * 65536 - 26475 */

/* B, G, R of eight pixels as 16-bit lanes, saturated later by the byte pack. */
static inline void chan_sse2(__m128i Y, __m128i U, __m128i V, __m128i *b, __m128i *g, __m128i *r)
{
    const __m128i z = _mm_setzero_si128();
    __m128i yu_l = _mm_unpacklo_epi16(Y, U), yu_h = _mm_unpackhi_epi16(Y, U);
    __m128i yv_l = _mm_unpacklo_epi16(Y, V), yv_h = _mm_unpackhi_epi16(Y, V);
    __m128i v0_l = _mm_unpacklo_epi16(V, z), v0_h = _mm_unpackhi_epi16(V, z);
    __m128i kb = _mm_set1_epi32(KB), kg = _mm_set1_epi32(KG), kgv = _mm_set1_epi32(KGV), kr = _mm_set1_epi32(KR);
    __m128i mb =
        _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(yu_l, kb), 16), _mm_srai_epi32(_mm_madd_epi16(yu_h, kb), 16));
    __m128i mg =
        _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yu_l, kg), _mm_madd_epi16(v0_l, kgv)), 16),
                        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yu_h, kg), _mm_madd_epi16(v0_h, kgv)), 16));
    __m128i mr =
        _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(yv_l, kr), 16), _mm_srai_epi32(_mm_madd_epi16(yv_h, kr), 16));
    *b = _mm_add_epi16(_mm_add_epi16(Y, _mm_add_epi16(U, U)), mb);
    *g = _mm_add_epi16(_mm_sub_epi16(Y, V), mg);
    *r = _mm_add_epi16(_mm_add_epi16(Y, _mm_add_epi16(V, V)), mr);
}

/* Four BGRx pixels to twelve packed bytes in the low part of the register. */
static inline __m128i pack24_sse2(__m128i p)
{
    const __m128i lo3 = _mm_set1_epi64x(0x0000000000FFFFFFLL), hi3 = _mm_set1_epi64x(0x0000FFFFFF000000LL);
    const __m128i lo6 = _mm_set_epi32(0, 0, 0x0000FFFF, -1), hi6 = _mm_set_epi32(0x0000FFFF, -1, 0, 0);
    __m128i q = _mm_or_si128(_mm_and_si128(p, lo3), _mm_and_si128(_mm_srli_epi64(p, 8), hi3));
    return _mm_or_si128(_mm_and_si128(q, lo6), _mm_srli_si128(_mm_and_si128(q, hi6), 2));
}

static inline void store48_sse2(uint8_t *d, __m128i c0, __m128i c1, __m128i c2)
{
    const __m128i z = _mm_setzero_si128();
    __m128i a_lo = _mm_unpacklo_epi8(c0, c1), a_hi = _mm_unpackhi_epi8(c0, c1);
    __m128i b_lo = _mm_unpacklo_epi8(c2, z), b_hi = _mm_unpackhi_epi8(c2, z);
    __m128i g0 = pack24_sse2(_mm_unpacklo_epi16(a_lo, b_lo)), g1 = pack24_sse2(_mm_unpackhi_epi16(a_lo, b_lo));
    __m128i g2 = pack24_sse2(_mm_unpacklo_epi16(a_hi, b_hi)), g3 = pack24_sse2(_mm_unpackhi_epi16(a_hi, b_hi));
    _mm_storeu_si128((__m128i *)d, _mm_or_si128(g0, _mm_slli_si128(g1, 12)));
    _mm_storeu_si128((__m128i *)(d + 16), _mm_or_si128(_mm_srli_si128(g1, 4), _mm_slli_si128(g2, 8)));
    _mm_storeu_si128((__m128i *)(d + 32), _mm_or_si128(_mm_srli_si128(g2, 8), _mm_slli_si128(g3, 4)));
}

static void row_sse2(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *d, size_t n, int b_at)
{
    const __m128i z = _mm_setzero_si128(), k16 = _mm_set1_epi16(16), k128 = _mm_set1_epi16(128);
    size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        __m128i y8 = _mm_loadu_si128((const __m128i *)(y + j));
        __m128i u16 = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(u + j / 2)), z), k128);
        __m128i v16 = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(v + j / 2)), z), k128);
        __m128i b0, g0, r0, b1, g1, r1;
        chan_sse2(_mm_sub_epi16(_mm_unpacklo_epi8(y8, z), k16), _mm_unpacklo_epi16(u16, u16),
                  _mm_unpacklo_epi16(v16, v16), &b0, &g0, &r0);
        chan_sse2(_mm_sub_epi16(_mm_unpackhi_epi8(y8, z), k16), _mm_unpackhi_epi16(u16, u16),
                  _mm_unpackhi_epi16(v16, v16), &b1, &g1, &r1);
        __m128i b = _mm_packus_epi16(b0, b1), g = _mm_packus_epi16(g0, g1), r = _mm_packus_epi16(r0, r1);
        if (b_at == 0)
            store48_sse2(d + 3 * j, b, g, r);
        else
            store48_sse2(d + 3 * j, r, g, b);
    }
    row_scalar(y + j, u + j / 2, v + j / 2, d + 3 * j, n - j, b_at);
}

/* The 48 bytes of one lane's 16 pixels from x (first channel of pixels 0-7, then their second
 * channel), y (the same of pixels 8-15) and z (third channel of pixels 0-15): byte k is channel
 * k % 3 of pixel k / 3. SEL(k, s) is the byte of source s (0 x, 1 y, 2 z) that byte k takes, or
 * none. */
#define SEL_P(k) ((k) / 3)
#define SEL(k, s)                                                                      \
    ((s) == 2                                       ? ((k) % 3 == 2 ? SEL_P(k) : -128) \
     : (k) % 3 == 2 || (SEL_P(k) < 8) != ((s) == 0) ? -128                             \
                                                    : ((k) % 3 == 0 ? SEL_P(k) % 8 : 8 + SEL_P(k) % 8))
#define SEL16(o, s)                                                                                                \
    _mm256_setr_epi8(SEL(o + 0, s), SEL(o + 1, s), SEL(o + 2, s), SEL(o + 3, s), SEL(o + 4, s), SEL(o + 5, s),     \
                     SEL(o + 6, s), SEL(o + 7, s), SEL(o + 8, s), SEL(o + 9, s), SEL(o + 10, s), SEL(o + 11, s),   \
                     SEL(o + 12, s), SEL(o + 13, s), SEL(o + 14, s), SEL(o + 15, s), SEL(o + 0, s), SEL(o + 1, s), \
                     SEL(o + 2, s), SEL(o + 3, s), SEL(o + 4, s), SEL(o + 5, s), SEL(o + 6, s), SEL(o + 7, s),     \
                     SEL(o + 8, s), SEL(o + 9, s), SEL(o + 10, s), SEL(o + 11, s), SEL(o + 12, s), SEL(o + 13, s), \
                     SEL(o + 14, s), SEL(o + 15, s))
#define TAKE(v, o, s) _mm256_shuffle_epi8(v, SEL16(o, s))

/* 32 pixels to 96 packed bytes from the three channels as 16-bit lanes, [0] holding pixels
 * 0-7|16-23 and [1] pixels 8-15|24-31; the byte packs clamp as the table does. The first 16 bytes
 * of a lane need no pixel of 8-15, the last 16 none of 0-7. */
VN_AVX2_INLINE void store96_avx2(uint8_t *d, const __m256i c0[2], const __m256i c1[2], const __m256i c2[2])
{
    const __m256i x = _mm256_packus_epi16(c0[0], c1[0]), y = _mm256_packus_epi16(c0[1], c1[1]);
    const __m256i z = _mm256_packus_epi16(c2[0], c2[1]);
    const __m256i o0 = _mm256_or_si256(TAKE(x, 0, 0), TAKE(z, 0, 2));
    const __m256i o1 = _mm256_or_si256(_mm256_or_si256(TAKE(x, 16, 0), TAKE(y, 16, 1)), TAKE(z, 16, 2));
    const __m256i o2 = _mm256_or_si256(TAKE(y, 32, 1), TAKE(z, 32, 2));
    /* each lane holds the 48 bytes of its 16 pixels */
    _mm256_storeu_si256((__m256i *)d, _mm256_permute2x128_si256(o0, o1, 0x20));
    _mm256_storeu_si256((__m256i *)(d + 32), _mm256_permute2x128_si256(o2, o0, 0x30));
    _mm256_storeu_si256((__m256i *)(d + 64), _mm256_permute2x128_si256(o1, o2, 0x31));
}

/* Each channel of a pixel is (76309 * Y + t) >> 16, t holding the chroma products and the
 * offsets of Y (16) and chroma (128): the same 32-bit sums as the tables give. */
#define OFF_Y (-16 * 76309)
#define OFF_B (OFF_Y - 128 * 132201)
#define OFF_G (OFF_Y + 128 * (25675 + 53279))
#define OFF_R (OFF_Y - 128 * 104597)

/* Chroma terms of 32 pixels from 16 (U, V) byte pairs, lane 0 holding pairs 0-7 and lane 1 pairs
 * 8-15: t[c][h] is channel c of pairs 0-3|8-11 (h = 0) or 4-7|12-15 (h = 1), one 32-bit lane per
 * pair, as luma_avx2 lays out the pixels of the pairs. */
VN_AVX2_INLINE void chroma_terms_avx2(__m256i uv, __m256i t[3][2])
{
    const __m256i z = _mm256_setzero_si256(), lo16 = _mm256_set1_epi32(0xFFFF);
    /* unrolled, so that the terms stay in registers */
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        __m256i p = h ? _mm256_unpackhi_epi8(uv, z) : _mm256_unpacklo_epi8(uv, z); /* (U, V) in 32-bit lanes */
        __m256i p4 = _mm256_slli_epi16(p, 2), p8 = _mm256_slli_epi16(p, 3);
        __m256i u = _mm256_and_si256(p, lo16), v = _mm256_srli_epi32(p, 16);
        /* signed 16-bit factors: 132201 = 8 * 16525 + 1, 104597 = 4 * 26149 + 1, 53279 = 32768 + 20511 */
        t[0][h] = _mm256_add_epi32(_mm256_madd_epi16(p8, _mm256_set1_epi32(PAIR(16525, 0))),
                                   _mm256_add_epi32(u, _mm256_set1_epi32(OFF_B)));
        t[2][h] = _mm256_add_epi32(_mm256_madd_epi16(p4, _mm256_set1_epi32(PAIR(0, 26149))),
                                   _mm256_add_epi32(v, _mm256_set1_epi32(OFF_R)));
        t[1][h] = _mm256_add_epi32(
            _mm256_madd_epi16(p, _mm256_set1_epi32(PAIR(-25675, -32768))),
            _mm256_add_epi32(_mm256_madd_epi16(p, _mm256_set1_epi32(PAIR(0, -20511))), _mm256_set1_epi32(OFF_G)));
    }
}

/* 76309 * Y = 65536 * Y + 10773 * Y: the high half of 10773 * Y + t, plus Y, is the high half
 * of 76309 * Y + t. Of 32 luma bytes, w[0] holds pixels 0-7|16-23 and w[1] pixels 8-15|24-31 as
 * 16-bit lanes, one pixel pair per 32-bit lane; q[2i] is 10773 * Y of the even and q[2i + 1] of
 * the odd pixels of w[i], those in the high halves. */
VN_AVX2_INLINE void luma_avx2(__m256i y8, __m256i w[2], __m256i q[4])
{
    const __m256i z = _mm256_setzero_si256(), ke = _mm256_set1_epi32(PAIR(10773, 0)),
                  ko = _mm256_set1_epi32(PAIR(0, 10773));
    w[0] = _mm256_unpacklo_epi8(y8, z);
    w[1] = _mm256_unpackhi_epi8(y8, z);
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i) {
        q[2 * i] = _mm256_madd_epi16(w[i], ke);
        q[2 * i + 1] = _mm256_madd_epi16(w[i], ko);
    }
}

/* The high halves of the 32-bit sums, even and odd pixels interleaved back into order as 16-bit
 * lanes, out[0] pixels 0-7|16-23 and out[1] pixels 8-15|24-31. Every value lies in -384..639, so
 * 16-bit lanes hold it. */
VN_AVX2_INLINE void channel_avx2(const __m256i w[2], const __m256i q[4], const __m256i t[2], __m256i out[2])
{
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i)
        out[i] = _mm256_add_epi16(_mm256_blend_epi16(_mm256_srli_epi32(_mm256_add_epi32(q[2 * i], t[i]), 16),
                                                     _mm256_add_epi32(q[2 * i + 1], t[i]), 0xAA),
                                  w[i]);
}

VN_AVX2_INLINE void px32_avx2(__m256i y8, __m256i t[3][2], uint8_t *d, int b_at)
{
    __m256i w[2], q[4], b[2], g[2], r[2];
    luma_avx2(y8, w, q);
    channel_avx2(w, q, t[0], b);
    channel_avx2(w, q, t[1], g);
    channel_avx2(w, q, t[2], r);
    if (b_at == 0)
        store96_avx2(d, b, g, r);
    else
        store96_avx2(d, r, g, b);
}

static void row_scalar_pairs(const uint8_t *y, const uint8_t *uv, uint8_t *d, size_t n, int b_at)
{
    for (size_t j = 0; j < n; ++j)
        put_pixel(d + 3 * j, y[j], uv[j / 2 * 2], uv[j / 2 * 2 + 1], b_at);
}

/* One row, or two rows sharing their chroma when y1 is given; chroma as (U, V) pairs in uv, or
 * apart in u and v. Inlined into each caller below, so that the channel order and the layout are
 * constants there. */
VN_AVX2_INLINE void rows_body_avx2(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v,
                                   const uint8_t *uv, uint8_t *d0, uint8_t *d1, size_t n, int b_at)
{
    size_t j = 0;
    for (; j + 32 <= n; j += 32) {
        __m256i pairs;
        if (uv) {
            pairs = _mm256_loadu_si256((const __m256i *)(uv + j));
        } else {
            __m128i cu = _mm_loadu_si128((const __m128i *)(u + j / 2)),
                    cv = _mm_loadu_si128((const __m128i *)(v + j / 2));
            pairs = _mm256_set_m128i(_mm_unpackhi_epi8(cu, cv), _mm_unpacklo_epi8(cu, cv));
        }
        __m256i t[3][2];
        chroma_terms_avx2(pairs, t);
        px32_avx2(_mm256_loadu_si256((const __m256i *)(y0 + j)), t, d0 + 3 * j, b_at);
        if (y1)
            px32_avx2(_mm256_loadu_si256((const __m256i *)(y1 + j)), t, d1 + 3 * j, b_at);
    }
    if (uv) {
        row_scalar_pairs(y0 + j, uv + j, d0 + 3 * j, n - j, b_at);
        if (y1)
            row_scalar_pairs(y1 + j, uv + j, d1 + 3 * j, n - j, b_at);
        return;
    }
    row_scalar(y0 + j, u + j / 2, v + j / 2, d0 + 3 * j, n - j, b_at);
    if (y1)
        row_scalar(y1 + j, u + j / 2, v + j / 2, d1 + 3 * j, n - j, b_at);
}

VN_AVX2 static void rows_avx2(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v,
                              const uint8_t *uv, uint8_t *d0, uint8_t *d1, size_t n, int b_at)
{
    if (uv) {
        if (b_at == 0)
            rows_body_avx2(y0, y1, NULL, NULL, uv, d0, d1, n, 0);
        else
            rows_body_avx2(y0, y1, NULL, NULL, uv, d0, d1, n, 2);
    } else if (b_at == 0) {
        rows_body_avx2(y0, y1, u, v, NULL, d0, d1, n, 0);
    } else {
        rows_body_avx2(y0, y1, u, v, NULL, d0, d1, n, 2);
    }
}

VN_AVX2 static void row_avx2(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *d, size_t n, int b_at)
{
    rows_avx2(y, NULL, u, v, NULL, d, NULL, n, b_at);
}

/* One YUYV row: each 64 bytes split into 32 luma bytes and 16 (U, V) pairs. */
VN_AVX2_INLINE void row_yuyv_body_avx2(const uint8_t *s, uint8_t *d, size_t n, int b_at)
{
    const __m256i even = _mm256_set1_epi16(0x00FF);
    size_t j = 0;
    for (; j + 32 <= n; j += 32) {
        __m256i a = _mm256_loadu_si256((const __m256i *)(s + 2 * j)),
                b = _mm256_loadu_si256((const __m256i *)(s + 2 * j + 32));
        /* the packs work per lane: quarters come out as 0, 2, 1, 3 */
        __m256i y =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_and_si256(a, even), _mm256_and_si256(b, even)), 0xD8);
        __m256i uv =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8);
        __m256i t[3][2];
        chroma_terms_avx2(uv, t);
        px32_avx2(y, t, d + 3 * j, b_at);
    }
    for (; j < n; j += 2) {
        const uint8_t *p = s + 2 * j;
        put_pixel(d + 3 * j, p[0], p[1], p[3], b_at);
        put_pixel(d + 3 * j + 3, p[2], p[1], p[3], b_at);
    }
}

VN_AVX2 static void row_yuyv_avx2(const uint8_t *s, uint8_t *d, size_t n, int b_at)
{
    if (b_at == 0)
        row_yuyv_body_avx2(s, d, n, 0);
    else
        row_yuyv_body_avx2(s, d, n, 2);
}

/* Even and odd bytes of n pairs. */
static void split_pairs_sse2(const uint8_t *s, uint8_t *even, uint8_t *odd, size_t n)
{
    const __m128i m = _mm_set1_epi16(0x00FF);
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        __m128i a = _mm_loadu_si128((const __m128i *)(s + 2 * k)),
                b = _mm_loadu_si128((const __m128i *)(s + 2 * k + 16));
        _mm_storeu_si128((__m128i *)(even + k), _mm_packus_epi16(_mm_and_si128(a, m), _mm_and_si128(b, m)));
        _mm_storeu_si128((__m128i *)(odd + k), _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
    for (; k < n; ++k) {
        even[k] = s[2 * k];
        odd[k] = s[2 * k + 1];
    }
}
#endif

typedef void (*row_fn)(const uint8_t *, const uint8_t *, const uint8_t *, uint8_t *, size_t, int);

static row_fn pick_row(void)
{
#if VN_IMAGE_X86
    if (vn_image_simd_level_ >= IMAGE_SIMD_AVX2)
        return row_avx2;
    if (vn_image_simd_level_ >= IMAGE_SIMD_SSE2)
        return row_sse2;
#endif
    return row_scalar;
}

static void split_pairs(const uint8_t *s, uint8_t *even, uint8_t *odd, size_t n)
{
#if VN_IMAGE_X86
    if (vn_image_simd_level_ >= IMAGE_SIMD_SSE2) {
        split_pairs_sse2(s, even, odd, n);
        return;
    }
#endif
    for (size_t k = 0; k < n; ++k) {
        even[k] = s[2 * k];
        odd[k] = s[2 * k + 1];
    }
}

static int planar_to_24(const char *func, int line, const uint8_t *src, uint8_t *dst, int w, int h, int layout,
                        int b_at)
{
    if (!src || !dst) {
        printf("[%s][%s:%s:%d] null pointer", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    if (w <= 0 || h <= 0)
        return 0;
    if ((w | h) & 1) {
        printf("[%s][%s:%s:%d] img width and height must be even\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    size_t W = (size_t)w, H = (size_t)h;
    const uint8_t *chroma = src + W * H;
    row_fn row = pick_row();
#if VN_IMAGE_X86
    if (row == row_avx2) {
        for (size_t i = 0; i < H / 2; ++i) {
            const uint8_t *y0 = src + 2 * i * W;
            uint8_t *d0 = dst + 2 * i * 3 * W;
            if (layout == LAYOUT_I420)
                rows_avx2(y0, y0 + W, chroma + i * (W / 2), chroma + W * H / 4 + i * (W / 2), NULL, d0, d0 + 3 * W, W,
                          b_at);
            else
                rows_avx2(y0, y0 + W, NULL, NULL, chroma + i * W, d0, d0 + 3 * W, W, b_at);
        }
        return 0;
    }
#endif
    uint8_t *uv = NULL;
    if (layout == LAYOUT_NV12) {
        uv = malloc(W);
        if (!uv)
            row = row_scalar;
    }
    for (size_t i = 0; i < H / 2; ++i) {
        const uint8_t *y0 = src + 2 * i * W, *y1 = y0 + W;
        uint8_t *d0 = dst + 2 * i * 3 * W, *d1 = d0 + 3 * W;
        const uint8_t *u, *v;
        if (layout == LAYOUT_I420) {
            u = chroma + i * (W / 2);
            v = chroma + W * H / 4 + i * (W / 2);
        } else if (uv) {
            split_pairs(chroma + i * W, uv, uv + W / 2, W / 2);
            u = uv;
            v = uv + W / 2;
        } else {
            /* no room for the split rows: one pixel at a time */
            for (size_t j = 0; j < W / 2; ++j) {
                int cu = chroma[i * W + 2 * j], cv = chroma[i * W + 2 * j + 1];
                put_pixel(d0 + 6 * j, y0[2 * j], cu, cv, b_at);
                put_pixel(d0 + 6 * j + 3, y0[2 * j + 1], cu, cv, b_at);
                put_pixel(d1 + 6 * j, y1[2 * j], cu, cv, b_at);
                put_pixel(d1 + 6 * j + 3, y1[2 * j + 1], cu, cv, b_at);
            }
            continue;
        }
        row(y0, u, v, d0, W, b_at);
        row(y1, u, v, d1, W, b_at);
    }
    free(uv);
    return 0;
}

static int yuyv_to_24(const char *func, int line, const uint8_t *src, uint8_t *dst, int w, int h, int b_at)
{
    if (!src || !dst) {
        printf("[%s][%s:%s:%d] null pointer", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    if (w <= 0 || h <= 0)
        return 0;
    if (w & 1) {
        printf("[%s][%s:%s:%d] img width and height must be even\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    size_t W = (size_t)w;
    row_fn row = pick_row();
#if VN_IMAGE_X86
    if (row == row_avx2) {
        for (size_t i = 0; i < (size_t)h; ++i)
            row_yuyv_avx2(src + 2 * W * i, dst + 3 * W * i, W, b_at);
        return 0;
    }
#endif
    /* rows split into Y and chroma, then U and V */
    uint8_t *tmp = row == row_scalar ? NULL : malloc(3 * W);
    if (!tmp) {
        size_t pairs = W / 2 * (size_t)h;
        for (size_t k = 0; k < pairs; ++k) {
            const uint8_t *s = src + 4 * k;
            put_pixel(dst + 6 * k, s[0], s[1], s[3], b_at);
            put_pixel(dst + 6 * k + 3, s[2], s[1], s[3], b_at);
        }
        return 0;
    }
    uint8_t *ty = tmp, *tc = tmp + W, *tu = tmp + 2 * W, *tv = tu + W / 2;
    for (size_t i = 0; i < (size_t)h; ++i) {
        split_pairs(src + 2 * W * i, ty, tc, W);
        split_pairs(tc, tu, tv, W / 2);
        row(ty, tu, tv, dst + 3 * W * i, W, b_at);
    }
    free(tmp);
    return 0;
}

int yuv420sp_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return planar_to_24(__func__, __LINE__, src, dst, width, height, LAYOUT_NV12, 0);
}

int yuv420p_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return planar_to_24(__func__, __LINE__, src, dst, width, height, LAYOUT_I420, 0);
}

int yuyv_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return yuyv_to_24(__func__, __LINE__, src, dst, width, height, 0);
}

int yuv420sp_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return planar_to_24(__func__, __LINE__, src, dst, width, height, LAYOUT_NV12, 2);
}

int yuv420p_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return planar_to_24(__func__, __LINE__, src, dst, width, height, LAYOUT_I420, 2);
}

int yuyv_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height)
{
    return yuyv_to_24(__func__, __LINE__, src, dst, width, height, 2);
}
