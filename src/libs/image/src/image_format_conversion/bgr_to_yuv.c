#include "bgr_to_yuv.h"

#include "../simd/image_simd_internal.h"
#include "image_simd.h"

#include <stddef.h>

#define VN_LOG_FILE "bgr_to_yuv"
#include "../image_log.h"

static inline int luma(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
static inline int chroma_u(int r, int g, int b) { return (-38 * r - 74 * g + 112 * b + 128) >> 8; }
static inline int chroma_v(int r, int g, int b) { return (112 * r - 94 * g - 18 * b + 128) >> 8; }

#if VN_IMAGE_X86
/* Sixteen-bit lanes hold every sum exactly: luma sums stay below 65536 (a logical shift reads
 * them), chroma sums inside +-32767, whatever the order of the wrapping adds. */
static inline __m128i luma_sse2(__m128i r, __m128i g, __m128i b)
{
    __m128i s =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(66)), _mm_mullo_epi16(g, _mm_set1_epi16(129))),
                      _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(25)), _mm_set1_epi16(128)));
    return _mm_add_epi16(_mm_srli_epi16(s, 8), _mm_set1_epi16(16));
}

/* Pair means of one chroma term: (c(a) + c(b)) / 2 + 128, truncated as C does. */
static inline __m128i pair_chroma_sse2(__m128i r, __m128i g, __m128i b, int kr, int kg, int kb)
{
    __m128i c = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16((short)kr)), _mm_mullo_epi16(g, _mm_set1_epi16((short)kg))),
        _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16((short)kb)), _mm_set1_epi16(128)));
    __m128i s = _mm_madd_epi16(_mm_srai_epi16(c, 8), _mm_set1_epi16(1));
    s = _mm_srai_epi32(_mm_add_epi32(s, _mm_srli_epi32(s, 31)), 1);
    return _mm_add_epi32(s, _mm_set1_epi32(128));
}

/* Eight BGRx pixels to sixteen YUYV bytes. */
static inline __m128i yuyv8_sse2(__m128i p0, __m128i p1)
{
    const __m128i m = _mm_set1_epi32(0xFF);
    __m128i b = _mm_packs_epi32(_mm_and_si128(p0, m), _mm_and_si128(p1, m));
    __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), m), _mm_and_si128(_mm_srli_epi32(p1, 8), m));
    __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 16), m), _mm_and_si128(_mm_srli_epi32(p1, 16), m));
    __m128i c = _mm_packs_epi32(pair_chroma_sse2(r, g, b, -38, -74, 112), pair_chroma_sse2(r, g, b, 112, -94, -18));
    __m128i uv = _mm_unpacklo_epi16(c, _mm_srli_si128(c, 8));
    return _mm_or_si128(luma_sse2(r, g, b), _mm_slli_epi16(uv, 8));
}

/* next: the row read after this one, whose blocks are asked for ahead (null for the last row);
 * the rows are read bottom-up, against the hardware prefetch. */
static size_t bgra_row_sse2(const uint8_t *s, uint8_t *d, size_t n, const uint8_t *next)
{
    size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        if (next && !(j & 15))
            _mm_prefetch((const char *)(next + 4 * j), _MM_HINT_T0);
        _mm_storeu_si128((__m128i *)(d + 2 * j), yuyv8_sse2(_mm_loadu_si128((const __m128i *)(s + 4 * j)),
                                                            _mm_loadu_si128((const __m128i *)(s + 4 * j + 16))));
    }
    return j;
}

/* Byte products summed in 16-bit lanes, each sum exact: chroma takes the pixels as unsigned and
 * its factors as signed bytes; luma, whose 129 is no signed byte, takes the pixels less 128
 * (signed) and its factors unsigned, the 220 * 128 taken off added back before the shift. */
#define BYTES4(a, b, c, d)                                                                       \
    ((int)((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 | \
           (uint32_t)(uint8_t)(d) << 24))

/* Sixteen BGRx pixels to 32 YUYV bytes. The horizontal adds work per lane and leave the pixels
 * as 0-3, 8-11 | 4-7, 12-15; the byte shuffle and the last permute restore the order. */
VN_AVX2_INLINE __m256i yuyv16_avx2(__m256i p0, __m256i p1)
{
    const __m256i ku = _mm256_set1_epi32(BYTES4(112, -74, -38, 0)), kv = _mm256_set1_epi32(BYTES4(-18, -94, 112, 0));
    const __m256i ky = _mm256_set1_epi32(BYTES4(25, 129, 66, 0)), flip = _mm256_set1_epi8((char)0x80);
    __m256i y = _mm256_hadd_epi16(_mm256_maddubs_epi16(ky, _mm256_xor_si256(p0, flip)),
                                  _mm256_maddubs_epi16(ky, _mm256_xor_si256(p1, flip)));
    y = _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_set1_epi16(220 * 128 + 128 + (16 << 8))), 8);
    const __m256i r128 = _mm256_set1_epi16(128);
    __m256i u = _mm256_hadd_epi16(_mm256_maddubs_epi16(p0, ku), _mm256_maddubs_epi16(p1, ku));
    __m256i v = _mm256_hadd_epi16(_mm256_maddubs_epi16(p0, kv), _mm256_maddubs_epi16(p1, kv));
    u = _mm256_srai_epi16(_mm256_add_epi16(u, r128), 8);
    v = _mm256_srai_epi16(_mm256_add_epi16(v, r128), 8);
    /* pair sums, halved towards zero as C divides */
    __m256i c = _mm256_hadd_epi16(u, v);
    c = _mm256_add_epi16(_mm256_srai_epi16(_mm256_add_epi16(c, _mm256_srli_epi16(c, 15)), 1), r128);
    /* per lane: luma of 8 pixels, then 4 U, then 4 V */
    __m256i b = _mm256_packus_epi16(y, c);
    const __m256i order =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 8, 1, 12, 2, 9, 3, 13, 4, 10, 5, 14, 6, 11, 7, 15));
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(b, order), 0xD8);
}

/* Each block asks for the same block of the next row, one line per 16 pixels. */
VN_AVX2 static size_t bgra_row_avx2(const uint8_t *s, uint8_t *d, size_t n, const uint8_t *next)
{
    size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        if (next)
            _mm_prefetch((const char *)(next + 4 * j), _MM_HINT_T0);
        _mm256_storeu_si256((__m256i *)(d + 2 * j), yuyv16_avx2(_mm256_loadu_si256((const __m256i *)(s + 4 * j)),
                                                                _mm256_loadu_si256((const __m256i *)(s + 4 * j + 32))));
    }
    return j;
}
#endif

/* Pixels of a four-byte row converted by the vector code (an even count). */
static size_t bgra_row_fast(const uint8_t *s, uint8_t *d, size_t n, const uint8_t *next)
{
#if VN_IMAGE_X86
    if (vn_image_simd_level_ >= IMAGE_SIMD_AVX2) {
        size_t j = bgra_row_avx2(s, d, n, next);
        return j + bgra_row_sse2(s + 4 * j, d + 2 * j, n - j, NULL);
    }
    if (vn_image_simd_level_ >= IMAGE_SIMD_SSE2)
        return bgra_row_sse2(s, d, n, next);
#endif
    (void)s;
    (void)d;
    (void)n;
    (void)next;
    return 0;
}

int bgr_to_yuyv(const uint8_t *src, uint8_t *dst, int width, int height, int pair_form, int four_byte)
{
    if (!src || !dst) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return -1;
    }
    if (width < 2 || height < 1)
        return 0;
    size_t px = four_byte ? 4 : 3;
    size_t in_row = px * (size_t)width;
    size_t out_row = (pair_form ? 3 : 2) * (size_t)width;
    int bottom_up = pair_form || four_byte;
    for (int r = 0; r < height; ++r) {
        const uint8_t *s = src + (size_t)(bottom_up ? height - 1 - r : r) * in_row;
        uint8_t *d = dst + (size_t)r * out_row;
        int p = 0;
        if (four_byte && !pair_form) {
            size_t done = bgra_row_fast(s, d, 2 * (size_t)(width / 2), r + 1 < height ? s - in_row : NULL);
            p = (int)(done / 2);
            s += 4 * done;
            d += 2 * done;
        }
        for (; p < width / 2; ++p, s += 2 * px) {
            const uint8_t *a = s, *b = s + px;
            int u = (chroma_u(a[2], a[1], a[0]) + chroma_u(b[2], b[1], b[0])) / 2 + 128;
            int v = (chroma_v(a[2], a[1], a[0]) + chroma_v(b[2], b[1], b[0])) / 2 + 128;
            *d++ = (uint8_t)luma(a[2], a[1], a[0]);
            *d++ = (uint8_t)u;
            *d++ = (uint8_t)luma(b[2], b[1], b[0]);
            *d++ = (uint8_t)v;
            if (pair_form) {
                *d++ = four_byte ? a[3] : 255;
                *d++ = four_byte ? b[3] : 255;
            }
        }
    }
    return 0;
}

int bgr_rgb_reverse(const uint8_t *src, uint8_t *dst, int count)
{
    if (!src || !dst) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return 0;
    }
    for (int i = 0; i < count; ++i, src += 3, dst += 3) {
        uint8_t b0 = src[0], b1 = src[1], b2 = src[2];
        dst[0] = b2;
        dst[1] = b1;
        dst[2] = b0;
    }
    return 1;
}
