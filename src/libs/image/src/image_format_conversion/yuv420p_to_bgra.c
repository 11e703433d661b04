/*
 * Turns planar 4:2:0 frames into BGRA two rows at a time, since two luma rows share one chroma
 * row. The entry point checks its input, reduces the matrix and range choice to integer gains once
 * per call, then walks the row pairs. With AVX2 the vector code takes whole blocks of 16 pixels
 * and returns how many it did, and the scalar loop finishes each row from there; otherwise the
 * scalar loop does the whole row. Both paths can meet within one row, so a change to the
 * arithmetic of one must be made in the other.
 */
#include "yuv420p_to_bgra.h"

#include "../simd/image_simd_internal.h"
#include "image_simd.h"

#include <math.h>
#include <stddef.h>

/* Each term is a 16-bit product rounded as pmulhrsw does: (a * b + 2^14) >> 15, with the
 * sample shifted left by 7 and the gain in Q12, which leaves the term in Q4. Vector and
 * scalar paths do the same integer steps, so they give the same bytes. */
typedef struct {
    int y_offset;
    int y_gain;
    /* The green gains are stored positive and subtracted later. The largest gain, u_b for
       limited-range BT.709, is 8652, so all fit the signed 16-bit lanes they are copied into. */
    int u_b, u_g, v_g, v_r;
} coefs;

static int q12(double x)
{
    return (int)lround(x * 4096.0);
}

/* k is filled only when the result is 0; an unknown matrix leaves it untouched. */
static int make_coefs(int matrix, int full_range, coefs *k)
{
    double kr, kb;
    if (matrix == YUV_MATRIX_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (matrix == YUV_MATRIX_BT601) {
        kr = 0.299;
        kb = 0.114;
    } else {
        return -1;
    }
    /* The luma weights sum to 1. Solving the luma sum for green is what brings kb / kg and kr / kg
       into the green gains below. */
    const double kg = 1.0 - kr - kb;
    /* Limited luma has 219 steps and chroma 224, both stretched to 255. y_gain becomes 4769, so Y
       = 235 yields 4080 in Q4, which is 255. */
    const double ys = full_range ? 1.0 : 255.0 / 219.0;
    const double cs = full_range ? 1.0 : 255.0 / 224.0;
    k->y_offset = full_range ? 0 : 16;
    k->y_gain = q12(ys);
    k->u_b = q12(2.0 * (1.0 - kb) * cs);
    k->u_g = q12(2.0 * (1.0 - kb) * kb / kg * cs);
    k->v_g = q12(2.0 * (1.0 - kr) * kr / kg * cs);
    k->v_r = q12(2.0 * (1.0 - kr) * cs);
    return 0;
}

static inline int mulhrs(int a, int b)
{
    return (a * b + 0x4000) >> 15;
}

static inline uint8_t clamp8(int x)
{
    return (uint8_t)(x < 0 ? 0 : x > 255 ? 255 : x);
}

static void pixel(const coefs *k, int Y, int U, int V, uint8_t *d)
{
    /* Full-range BT.601 with Y = 100, U = 128, V = 228: yy is 1600 and the red term 2243, so red
       is (1600 + 2243 + 8) >> 4 = 240; blue stays 100 and green falls to 29. */
    const int yy = mulhrs((Y - k->y_offset) << 7, k->y_gain);
    const int uu = (U - 128) << 7, vv = (V - 128) << 7;
    d[0] = clamp8((yy + mulhrs(uu, k->u_b) + 8) >> 4);
    d[1] = clamp8((yy - (mulhrs(uu, k->u_g) + mulhrs(vv, k->v_g)) + 8) >> 4);
    d[2] = clamp8((yy + mulhrs(vv, k->v_r) + 8) >> 4);
    d[3] = 255;
}

/* Pixels [from, width) of one row. */
static void row_scalar(const coefs *k, const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *d, int from,
                       int width, int mirror)
{
    for (int x = from; x < width; ++x)
        pixel(k, y[x], u[x >> 1], v[x >> 1], d + 4 * (size_t)(mirror ? width - 1 - x : x));
}

#if VN_IMAGE_X86
typedef struct {
    __m256i b, g, r; /* chroma terms with the rounding added, 16 lanes */
} chroma16;

VN_AVX2 static inline __m256i widen_chroma(const uint8_t *c)
{
    /* Loads just the 8 samples that 16 pixels need, then doubles each so that neighbouring pixels
       share it. After the shift the values lie in -16384..16256. */
    __m128i x = _mm_loadl_epi64((const __m128i *)c);
    x = _mm_unpacklo_epi8(x, x);
    return _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(x), _mm256_set1_epi16(128)), 7);
}

VN_AVX2 static inline void px16_avx2(const coefs *k, const uint8_t *y, const chroma16 *c, uint8_t *d, int mirror)
{
    __m256i Y = _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)y));
    Y = _mm256_slli_epi16(_mm256_sub_epi16(Y, _mm256_set1_epi16((short)k->y_offset)), 7);
    const __m256i yy = _mm256_mulhrs_epi16(Y, _mm256_set1_epi16((short)k->y_gain));
    /* Luma and chroma terms each stay below 5000 in magnitude, so these wrapping 16-bit adds
       cannot overflow. */
    const __m256i B = _mm256_srai_epi16(_mm256_add_epi16(yy, c->b), 4);
    const __m256i G = _mm256_srai_epi16(_mm256_add_epi16(yy, c->g), 4);
    const __m256i R = _mm256_srai_epi16(_mm256_add_epi16(yy, c->r), 4);
    /* per 128-bit lane: B0-7 G0-7 and R0-7 A0-7, then interleaved to BGRA */
    const __m256i inter = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3,
                                           11, 4, 12, 5, 13, 6, 14, 7, 15);
    /* The unsigned pack saturates to 0..255, which does the work of clamp8. */
    const __m256i bg = _mm256_shuffle_epi8(_mm256_packus_epi16(B, G), inter);
    const __m256i ra = _mm256_shuffle_epi8(_mm256_packus_epi16(R, _mm256_set1_epi16(255)), inter);
    const __m256i lo = _mm256_unpacklo_epi16(bg, ra); /* pixels 0-3 | 8-11 */
    const __m256i hi = _mm256_unpackhi_epi16(bg, ra); /* pixels 4-7 | 12-15 */
    /* The unpacks work within 128-bit lanes, so the halves are regrouped here into pixels 0-7 and
       8-15. */
    __m256i first = _mm256_permute2x128_si256(lo, hi, 0x20);
    __m256i second = _mm256_permute2x128_si256(lo, hi, 0x31);
    /* Reversing 32-bit units keeps each pixel's BGRA order; the two halves must also change
       places. */
    if (mirror) {
        const __m256i rev = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
        const __m256i t = _mm256_permutevar8x32_epi32(second, rev);
        second = _mm256_permutevar8x32_epi32(first, rev);
        first = t;
    }
    _mm256_storeu_si256((__m256i *)d, first);
    _mm256_storeu_si256((__m256i *)(d + 32), second);
}

/* Two rows sharing one chroma row (y1 may be null); returns the pixels done. */
VN_AVX2 static int rows_avx2(const coefs *k, const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v,
                             uint8_t *d0, uint8_t *d1, int width, int mirror)
{
    const __m256i ub = _mm256_set1_epi16((short)k->u_b), ug = _mm256_set1_epi16((short)k->u_g);
    const __m256i vg = _mm256_set1_epi16((short)k->v_g), vr = _mm256_set1_epi16((short)k->v_r);
    const __m256i round = _mm256_set1_epi16(8);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i U = widen_chroma(u + x / 2), V = widen_chroma(v + x / 2);
        chroma16 c;
        c.b = _mm256_add_epi16(_mm256_mulhrs_epi16(U, ub), round);
        /* Green's rounding and minus signs are folded in here, so px16_avx2 can add all three
           terms alike. */
        c.g = _mm256_sub_epi16(round, _mm256_add_epi16(_mm256_mulhrs_epi16(U, ug), _mm256_mulhrs_epi16(V, vg)));
        c.r = _mm256_add_epi16(_mm256_mulhrs_epi16(V, vr), round);
        /* Mirrored blocks fill the row from its right end: at width 20 the block goes to pixels
           4-19, and row_scalar writes the remaining four to 3-0. */
        const size_t at = 4 * (size_t)(mirror ? width - 16 - x : x);
        px16_avx2(k, y0 + x, &c, d0 + at, mirror);
        if (y1)
            px16_avx2(k, y1 + x, &c, d1 + at, mirror);
    }
    return x;
}
#endif

int yuv420p_to_bgra32(const uint8_t *y, int y_stride, const uint8_t *u, int u_stride, const uint8_t *v, int v_stride,
                      uint8_t *dst, int dst_stride, int width, int height, int matrix, int full_range, int mirror)
{
    coefs k;
    /* make_coefs comes last because it also fills k, which everything below relies on. */
    if (!y || !u || !v || !dst || width < 1 || height < 1 || make_coefs(matrix, full_range, &k) < 0)
        return -1;
    for (int r = 0; r < height; r += 2) {
        const uint8_t *y0 = y + (ptrdiff_t)r * y_stride;
        /* An odd height leaves the last luma row without a partner. It still needs its own chroma
           row: for height 5, row 4 reads chroma row 2. */
        const uint8_t *y1 = r + 1 < height ? y0 + y_stride : NULL;
        const uint8_t *uc = u + (ptrdiff_t)(r / 2) * u_stride;
        const uint8_t *vc = v + (ptrdiff_t)(r / 2) * v_stride;
        uint8_t *d0 = dst + (ptrdiff_t)r * dst_stride;
        uint8_t *d1 = y1 ? d0 + dst_stride : NULL;
        int done = 0;
#if VN_IMAGE_X86
        if (vn_image_simd_level_ >= IMAGE_SIMD_AVX2)
            done = rows_avx2(&k, y0, y1, uc, vc, d0, d1, width, mirror);
#endif
        row_scalar(&k, y0, uc, vc, d0, done, width, mirror);
        if (y1)
            row_scalar(&k, y1, uc, vc, d1, done, width, mirror);
    }
    return 0;
}
