/*
 * Crops and scales YUYV, BGR, planar and semi-planar 4:2:0 images, and converts I420 to YUYV while
 * scaling. Each entry point validates its arguments, builds one table of source indices and
 * weights per axis, and hands them to a shared bilinear pass; the 4:2:0 sources take chroma from
 * the nearest sample instead. The bilinear pass blends two source rows into a buffer of 16-bit
 * words and then blends across, or does both at once on byte planes with AVX2. The global SIMD
 * level picks the kernels, which follow the same integer formula as the scalar code. Kernels
 * report or are told how many columns they cover, and scalar loops finish the row.
 */
#include "isp_scaler_yuv.h"

#include "../simd/image_simd_internal.h"
#include "image_simd.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#define VN_LOG_FILE "isp_scaler_yuv"
#include "../image_log.h"

/* One axis of the bilinear tables: source index and the weights of it and of the next. */
typedef struct {
    /* Weights are in sixteenths and w0 + w1 is 16 in each entry. Where w1 is nonzero, idx + 1 is
       still a valid source index, and the readers rely on that. */
    int32_t *idx;
    uint8_t *w0;
    uint8_t *w1;
    int n;
} axis_tab;

/* All three pointers are set even when an allocation fails, so tab_free() may be called after
   either result. */
static int tab_alloc(axis_tab *t, int n)
{
    t->n = n > 0 ? n : 0;
    /* The extra element keeps the request above zero bytes, where malloc may return NULL and an
       empty axis would look like a failure. */
    size_t m = (size_t)t->n + 1;
    t->idx = malloc(m * sizeof(int32_t));
    t->w0 = malloc(m);
    t->w1 = malloc(m);
    return t->idx && t->w0 && t->w1;
}

static void tab_free(axis_tab *t)
{
    free(t->idx);
    free(t->w0);
    free(t->w1);
}

/* Maps the first and last outputs onto the first and last source samples: 100 to 50 gives 99 / 49,
   about 2.02, so output 49 lands on 99. A single output takes the first sample and avoids dividing
   by zero. */
static float axis_step(int length, int dst_length)
{
    return dst_length > 1 ? (float)(length - 1) / (float)(dst_length - 1) : 0.0f;
}

/* Positions i*step + origin; limit is the last source index that may be read. */
static void tab_fill(axis_tab *t, float step, int origin, int limit)
{
    for (int i = 0; i < t->n; ++i) {
        /* With step 99 / 49 and origin 0, output 10 falls at 20.204; the fraction rounds to 3
           sixteenths, so sample 20 gets weight 13 and sample 21 gets 3. */
        float p = (float)i * step + (float)origin;
        int q = (int)p;
        int f = (int)lroundf((p - (float)q) * 16.0f);
        int idx, w1;
        /* A fraction that rounds up to a whole step moves to the next sample: 7.98 becomes index 8
           with no neighbour, not index 7 with weights 0 and 16. */
        if (f >= 16) {
            idx = q + 1;
            w1 = 0;
        } else {
            idx = q;
            w1 = f;
        }
        /* never read past the source: float error or an upscale must not reach beyond it */
        if (idx < 0) {
            idx = 0;
            w1 = 0;
        }
        /* Landing exactly on the last sample also drops the neighbour, which would lie one past
           the end. */
        if (idx >= limit) {
            idx = limit;
            w1 = 0;
        }
        t->idx[i] = idx;
        t->w0[i] = (uint8_t)(16 - w1);
        t->w1[i] = (uint8_t)w1;
    }
}

static int nearest_index(int i, float step, int origin, int limit)
{
    /* Halves round away from zero: i = 3, step 1.5 and origin 4 give 8.5, so index 9. The clamp
       then keeps rounding from leaving the plane. */
    long v = lroundf((float)i * step + (float)origin);
    if (v < 0) v = 0;
    if (v > limit) v = limit;
    return (int)v;
}

/* Vertical blend of two source rows over n bytes: wt * a + wb * b (at most 16 * 255). */
static void blend_rows_scalar(const uint8_t *a, const uint8_t *b, unsigned wt, unsigned wb, uint16_t *out, size_t n)
{
    /* With no weight on the lower row b is not touched, so callers may pass NULL for it, as they
       must be able to on the last source row. */
    if (!wb) {
        for (size_t x = 0; x < n; ++x)
            out[x] = (uint16_t)(wt * a[x]);
        return;
    }
    for (size_t x = 0; x < n; ++x)
        out[x] = (uint16_t)(wt * a[x] + wb * b[x]);
}

#if VN_IMAGE_X86
static void blend_rows_sse2(const uint8_t *a, const uint8_t *b, unsigned wt, unsigned wb, uint16_t *out, size_t n)
{
    const __m128i z = _mm_setzero_si128(), vt = _mm_set1_epi16((short)wt), vb = _mm_set1_epi16((short)wb);
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i pa = _mm_loadu_si128((const __m128i *)(a + x));
        /* Keeping only the low 16 bits of each product is enough, because the weighted sum peaks
           at 4080. */
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(pa, z), vt), hi = _mm_mullo_epi16(_mm_unpackhi_epi8(pa, z), vt);
        if (wb) {
            __m128i pb = _mm_loadu_si128((const __m128i *)(b + x));
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(pb, z), vb));
            hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(pb, z), vb));
        }
        _mm_storeu_si128((__m128i *)(out + x), lo);
        _mm_storeu_si128((__m128i *)(out + x + 8), hi);
    }
    /* The scalar form finishes the last 0 to 15 bytes. The test on b avoids doing arithmetic on a
       null pointer when the lower row is unused. */
    blend_rows_scalar(a + x, b ? b + x : NULL, wt, wb, out + x, n - x);
}

VN_AVX2 static void blend_rows_avx2(const uint8_t *a, const uint8_t *b, unsigned wt, unsigned wb, uint16_t *out,
                                    size_t n)
{
    const __m256i vt = _mm256_set1_epi16((short)wt), vb = _mm256_set1_epi16((short)wb);
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        /* Widening 16 bytes straight into one register keeps the words in order, so no unpacking
           into halves is needed as in the SSE2 form. */
        __m256i v = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(a + x))), vt);
        if (wb)
            v = _mm256_add_epi16(
                v, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(b + x))), vb));
        _mm256_storeu_si256((__m256i *)(out + x), v);
    }
    blend_rows_scalar(a + x, b ? b + x : NULL, wt, wb, out + x, n - x);
}
#endif

/* Picks the widest kernel that the current level permits. Each writes exactly n words, which
   bilinear() needs because the zero padding behind them is set once and must survive every row. */
static void blend_rows(const uint8_t *a, const uint8_t *b, unsigned wt, unsigned wb, uint16_t *out, size_t n)
{
#if VN_IMAGE_X86
    if (vn_image_simd_level_ >= IMAGE_SIMD_AVX2) {
        blend_rows_avx2(a, b, wt, wb, out, n);
        return;
    }
    if (vn_image_simd_level_ >= IMAGE_SIMD_SSE2) {
        blend_rows_sse2(a, b, wt, wb, out, n);
        return;
    }
#endif
    blend_rows_scalar(a, b, wt, wb, out, n);
}

/* One output row from the blended rows: (wl * v[c] + wr * v[c + step]) >> 8 equals the
 * weighted sum of the four samples, so the vertical pass may come first. off[j] is the
 * column's place in v; the buffer ends in zeros, so a zero weight's neighbour reads zero. */
static void sample_row(const uint16_t *v, int src_step, int nch, uint8_t *d, int dst_step, const axis_tab *cols,
                       const size_t *off)
{
    /* Both weight pairs sum to 16, so the total scale is 256 and the shift by 8 removes it. The
       largest sum, 16 * 4080 = 65280, shifts down to 255 and fits the byte. */
    if (nch == 1) {
        for (int j = 0; j < cols->n; ++j) {
            const uint16_t *p = v + off[j];
            d[(size_t)j * (size_t)dst_step] = (uint8_t)((cols->w0[j] * p[0] + cols->w1[j] * p[src_step]) >> 8);
        }
        return;
    }
    for (int j = 0; j < cols->n; ++j) {
        const uint16_t *p = v + off[j];
        unsigned wl = cols->w0[j], wr = cols->w1[j];
        uint8_t *o = d + (size_t)j * (size_t)dst_step;
        /* The right neighbour of channel k lies src_step words on, so for packed BGR blue is
           blended with blue and not with the adjacent green. */
        for (int k = 0; k < nch; ++k)
            o[k] = (uint8_t)((wl * p[k] + wr * p[k + src_step]) >> 8);
    }
}

#if VN_IMAGE_X86
/* The left sample lands in the low half of the word on x86, matching the weight pairs, which keep
   w0 in the low half. */
static inline uint32_t load_pair(const uint16_t *p)
{
    uint32_t q;
    memcpy(&q, p, 4);
    return q;
}

/* Planar rows: eight outputs per step, each pair (v[c], v[c + 1]) read as one word. */
static int sample_row_sse2(const uint16_t *v, uint8_t *d, int dst_step, const axis_tab *cols, const size_t *off,
                           const uint32_t *wpair)
{
    int j = 0;
    /* Eight packed bytes are stored at once, so spaced output is refused; returning 0 leaves the
       whole row to sample_row(). */
    if (dst_step != 1)
        return 0;
    for (; j + 8 <= cols->n; j += 8) {
        const size_t *o = off + j;
        __m128i p0 = _mm_setr_epi32((int)load_pair(v + o[0]), (int)load_pair(v + o[1]), (int)load_pair(v + o[2]),
                                    (int)load_pair(v + o[3]));
        __m128i p1 = _mm_setr_epi32((int)load_pair(v + o[4]), (int)load_pair(v + o[5]), (int)load_pair(v + o[6]),
                                    (int)load_pair(v + o[7]));
        /* Multiply-add forms w0 * left + w1 * right in 32 bits for each column. After the shift
           the values are at most 255, so neither of the packs that follow can saturate. */
        __m128i s0 = _mm_srli_epi32(_mm_madd_epi16(p0, _mm_loadu_si128((const __m128i *)(wpair + j))), 8);
        __m128i s1 = _mm_srli_epi32(_mm_madd_epi16(p1, _mm_loadu_si128((const __m128i *)(wpair + j + 4))), 8);
        __m128i w = _mm_packs_epi32(s0, s1);
        _mm_storel_epi64((__m128i *)(d + j), _mm_packus_epi16(w, w));
    }
    return j;
}

/* Three-channel rows, four pixels per step: the eight words at a column hold its three samples
 * and, three further on, their right neighbours; wq holds each column's weight pair four times.
 * The row buffer has eight words past the last column, so the loads stay inside it. */
VN_AVX2 static int sample_row3_avx2(const uint16_t *v, uint8_t *d, const axis_tab *cols, const size_t *off,
                                    const uint32_t *wq)
{
    /* Brings channel k next to channel k of the neighbouring pixel, so words 0 1 2 3 4 5 become 0
       3 1 4 2 5, and clears the fourth pair. That gives one multiply-add per channel. */
    const __m256i pairs =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1));
    const __m128i pack12 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int j = 0;
    for (; j + 4 <= cols->n; j += 4) {
        const size_t *o = off + j;
        /* Each register takes two pixels, one per lane: a holds pixels 0 and 1, b holds 2 and 3. */
        __m256i a = _mm256_loadu2_m128i((const __m128i *)(v + o[1]), (const __m128i *)(v + o[0]));
        __m256i b = _mm256_loadu2_m128i((const __m128i *)(v + o[3]), (const __m128i *)(v + o[2]));
        a = _mm256_srli_epi32(
            _mm256_madd_epi16(_mm256_shuffle_epi8(a, pairs), _mm256_loadu_si256((const __m256i *)(wq + 4 * (size_t)j))),
            8);
        b = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(b, pairs),
                                                _mm256_loadu_si256((const __m256i *)(wq + 4 * (size_t)j + 8))),
                              8);
        /* lanes: pixels 0, 2 | 1, 3 */
        __m256i c = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_setzero_si256());
        /* Interleaving the two lanes puts the pixels back in the order 0 1 2 3, four bytes each;
           the shuffle after it drops every fourth byte. */
        __m128i px = _mm_unpacklo_epi32(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1));
        px = _mm_shuffle_epi8(px, pack12);
        uint8_t *out = d + 3 * (size_t)j;
        _mm_storel_epi64((__m128i *)out, px);
        /* The twelve bytes go out as 8 + 4, so the last step does not write beyond the row's final
           pixel. */
        uint32_t tail = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(px, 8));
        memcpy(out + 8, &tail, 4);
    }
    return j;
}
#endif

/* Byte shuffles of a non-decreasing column table, four columns to a 16-byte window that starts
 * at base[g], the first column of group g. With pairs, the mask of column k takes the column's
 * byte and its right neighbour's (the column's own again where its weight is zero) into bytes
 * 4k and 4k + 2; without, the column's byte into byte 4 (g % 4) + k. Windows stop at the first
 * one that would read at or past limit or cannot hold its group. Returns the groups made. */
static int window_masks(const int32_t *idx, const uint8_t *w1, int n, int pairs, size_t limit, int32_t *base,
                        uint8_t *mask)
{
    int g = 0;
    for (; 4 * g + 4 <= n; ++g) {
        /* A window loads 16 bytes, so with limit 100 the last permitted start is 84. */
        int32_t b0 = idx[4 * g];
        if (b0 < 0 || (size_t)b0 + 16 > limit)
            break;
        uint8_t *m = mask + 16 * (size_t)g;
        /* A mask byte with its top bit set makes the shuffle produce zero. Unused positions must
           be zero because the users combine shuffled registers with OR. */
        memset(m, 0x80, 16);
        for (int k = 0; k < 4; ++k) {
            int32_t c = idx[4 * g + k] - b0, c1 = pairs && w1[4 * g + k] ? c + 1 : c;
            /* Columns at offsets 0, 5, 10 and 15 fit one window, but not if the last has a
               weighted neighbour, which would be byte 16. The unfinished group is not counted, so
               its half-written mask goes unused. */
            if (c < 0 || c1 > 15)
                return g;
            if (pairs) {
                m[4 * k] = (uint8_t)c;
                m[4 * k + 2] = (uint8_t)c1;
            } else {
                /* Consecutive groups fill different quarters of the output, so four shuffled
                   windows OR together into 16 finished bytes. */
                m[4 * (g % 4) + k] = (uint8_t)c;
            }
        }
        base[g] = b0;
    }
    return g;
}

#if VN_IMAGE_X86
/* One byte plane at AVX2, both passes at once: the window_masks() pairs of the two source rows
 * are blended vertically by one byte multiply-add (wt * a + wb * b, the row buffer's words) and
 * then horizontally as sample_row_sse2 does, so the bytes are the same. The first nvec columns
 * (a multiple of 16) go by windows, the rest sample by sample. off holds each column's index
 * from src. */
VN_AVX2 static void bilinear_plane_avx2(const uint8_t *src, size_t src_stride, uint8_t *dst, size_t dst_stride,
                                        const axis_tab *cols, const axis_tab *rows, const int32_t *off,
                                        const uint32_t *wpair, const int32_t *base, const uint8_t *mask, int nvec)
{
    for (int r = 0; r < rows->n; ++r) {
        const uint8_t *s0 = src + (size_t)rows->idx[r] * src_stride;
        unsigned wt = rows->w0[r], wb = rows->w1[r];
        /* a zero weight's row is not read: the same row stands in for it */
        const uint8_t *s1 = wb ? s0 + src_stride : s0;
        /* The upper row's weight sits in the low byte and the lower row's in the high byte, in the
           order the two samples are interleaved below. Weights of at most 16 also fit the signed
           operand of the byte multiply-add. */
        const __m256i wv = _mm256_set1_epi16((short)(wt | wb << 8));
        uint8_t *d = dst + (size_t)r * dst_stride;
        int j = 0;
        for (; j < nvec; j += 16) {
            const int32_t *bs = base + j / 4;
            __m256i v[2];
            for (int h = 0; h < 2; ++h) {
                /* There are 16 mask bytes for every four columns, hence 4 * j, and each half-step
                   h consumes two groups, which is eight columns. */
                __m256i m = _mm256_loadu_si256((const __m256i *)(mask + 4 * (size_t)j + 32 * (size_t)h));
                __m256i a = _mm256_shuffle_epi8(
                    _mm256_loadu2_m128i((const __m128i *)(s0 + bs[2 * h + 1]), (const __m128i *)(s0 + bs[2 * h])), m);
                __m256i b = _mm256_shuffle_epi8(
                    _mm256_loadu2_m128i((const __m128i *)(s1 + bs[2 * h + 1]), (const __m128i *)(s1 + bs[2 * h])), m);
                /* bytes a c, b c, a c+1, b c+1 per column, then the words of the row buffer */
                __m256i t = _mm256_maddubs_epi16(_mm256_or_si256(a, _mm256_slli_epi16(b, 8)), wv);
                v[h] = _mm256_srli_epi32(_mm256_madd_epi16(t, _mm256_loadu_si256((const __m256i *)(wpair + j + 8 * h))),
                                         8);
            }
            /* words 0-3, 8-11 | 4-7, 12-15 */
            __m256i w = _mm256_packs_epi32(v[0], v[1]);
            __m128i px = _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
            /* The lanes leave the columns as 0-3, 8-11, 4-7, 12-15; swapping the two middle words
               of 32 bits restores their order. */
            _mm_storeu_si128((__m128i *)(d + j), _mm_shuffle_epi32(px, _MM_SHUFFLE(3, 1, 2, 0)));
        }
        /* Covers the columns that no window could serve, including those near the right edge. The
           neighbour is read only when weighted, since the last column may have none inside the
           source. */
        for (; j < cols->n; ++j) {
            size_t c = (size_t)off[j];
            unsigned wl = cols->w0[j], wr = cols->w1[j];
            unsigned top = wl * s0[c], bot = wl * s1[c];
            if (wr) {
                top += wr * s0[c + 1];
                bot += wr * s1[c + 1];
            }
            d[j] = (uint8_t)((wt * top + wb * bot) >> 8);
        }
    }
}

/* s[idx[j]] for the first n columns (a multiple of 16) by window_masks() without pairs. */
VN_AVX2 static void pick_bytes_avx2(const uint8_t *s, const int32_t *base, const uint8_t *mask, uint8_t *d, int n)
{
    for (int j = 0; j < n; j += 16) {
        /* Sixteen columns make four groups, so there are four window starts and 64 mask bytes per
           step. */
        const int32_t *bs = base + j / 4;
        const uint8_t *m = mask + 4 * (size_t)j;
        __m256i x = _mm256_shuffle_epi8(_mm256_loadu2_m128i((const __m128i *)(s + bs[1]), (const __m128i *)(s + bs[0])),
                                        _mm256_loadu_si256((const __m256i *)m));
        __m256i y = _mm256_shuffle_epi8(_mm256_loadu2_m128i((const __m128i *)(s + bs[3]), (const __m128i *)(s + bs[2])),
                                        _mm256_loadu_si256((const __m256i *)(m + 32)));
        __m256i z = _mm256_or_si256(x, y);
        /* Each lane holds two of the four quarters, with zeros elsewhere, so OR-ing the halves
           together completes the 16 bytes. */
        _mm_storeu_si128((__m128i *)(d + j), _mm_or_si128(_mm256_castsi256_si128(z), _mm256_extracti128_si256(z, 1)));
    }
}
#endif

/* Sample by sample, without a row buffer: the form used when none can be had. */
static void bilinear_direct(const uint8_t *src, size_t src_stride, int src_step, uint8_t *dst, size_t dst_stride,
                            int dst_step, const axis_tab *cols, const axis_tab *rows)
{
    for (int r = 0; r < rows->n; ++r) {
        const uint8_t *s0 = src + (size_t)rows->idx[r] * src_stride;
        /* This address may lie below the last source row; it is read only under a nonzero wb. */
        const uint8_t *s1 = s0 + src_stride;
        unsigned wt = rows->w0[r], wb = rows->w1[r];
        uint8_t *d = dst + (size_t)r * dst_stride;
        for (int j = 0; j < cols->n; ++j) {
            size_t c = (size_t)cols->idx[j] * (size_t)src_step;
            unsigned wl = cols->w0[j], wr = cols->w1[j];
            unsigned top = wl * s0[c], v;
            if (wr)
                top += wr * s0[c + (size_t)src_step];
            /* Multiplying across first and then down gives the same integer sum as the buffered
               passes, so running out of memory does not change the pixels. */
            v = wt * top;
            if (wb) {
                unsigned bot = wl * s1[c];
                if (wr)
                    bot += wr * s1[c + (size_t)src_step];
                v += wb * bot;
            }
            d[(size_t)j * (size_t)dst_step] = (uint8_t)(v >> 8);
        }
    }
}

/* nearest_index() of columns 0 .. n - 1, once per call; NULL when there is no room. */
static int32_t *nearest_columns(int n, float step, int origin, int limit)
{
    /* Asking for at least one entry keeps NULL meaning failure alone. Callers then compute each
       index with nearest_index() instead, which is slower but gives the same result. */
    int32_t *t = malloc((size_t)(n > 0 ? n : 1) * sizeof(int32_t));
    if (t)
        for (int j = 0; j < n; ++j)
            t[j] = nearest_index(j, step, origin, limit);
    return t;
}

/* Bilinear samples of one channel; steps are the byte distances between samples. Only the
 * samples the weights use are read: a zero weight's neighbour may lie outside the image. */
static void bilinear(const uint8_t *src, size_t src_stride, int src_step, int nch, uint8_t *dst, size_t dst_stride,
                     int dst_step, const axis_tab *cols, const axis_tab *rows)
{
    if (cols->n <= 0 || rows->n <= 0)
        return;
    /* the columns read: from the first index to the last one, and its neighbour if weighted */
    int32_t first = cols->idx[0], last = cols->idx[0];
    /* Limiting the work to the columns actually used keeps a small crop of a wide image from
       blending whole source rows. */
    for (int j = 0; j < cols->n; ++j) {
        int32_t hi = cols->idx[j] + (cols->w1[j] ? 1 : 0);
        if (cols->idx[j] < first)
            first = cols->idx[j];
        if (hi > last)
            last = hi;
    }
    /* Counted in words from the first column read. For BGR with columns 0 to 99 this is 99 * 3 + 3
       = 300, and the padding brings the buffer to 311. */
    size_t span = (size_t)(last - first) * (size_t)src_step + (size_t)nch;
    size_t room = span + (size_t)src_step + 8;
    uint16_t *v = malloc(room * sizeof(uint16_t));
    size_t *off = malloc((size_t)cols->n * sizeof(size_t));
    /* four copies per column for the three-channel rows */
    size_t wcopies = nch == 3 ? 4 : 1;
    uint32_t *wpair = malloc((size_t)cols->n * wcopies * sizeof(uint32_t));
    /* Shortage of memory is not an error here: each channel is scaled on its own without buffers.
       Freeing the pointers that are still NULL has no effect. */
    if (!v || !off || !wpair) {
        free(v);
        free(off);
        free(wpair);
        for (int k = 0; k < nch; ++k)
            bilinear_direct(src + k, src_stride, src_step, dst + k, dst_stride, dst_step, cols, rows);
        return;
    }
#if VN_IMAGE_X86
    /* Only tightly packed single-channel planes qualify. The span test makes sure that the column
       offsets fit the 32-bit table. */
    if (nch == 1 && src_step == 1 && dst_step == 1 && vn_image_simd_level_ >= IMAGE_SIMD_AVX2 &&
        span <= (size_t)INT32_MAX) {
        /* The offset buffer is borrowed for 32-bit entries, which need no more room. If the
           windows turn out unsuitable, the general path below fills it again with size_t values. */
        int32_t *off32 = (int32_t *)off, *base = malloc(((size_t)cols->n / 4 + 1) * sizeof(int32_t));
        uint8_t *mask = malloc(((size_t)cols->n / 4 + 1) * 16);
        int groups = 0;
        for (int j = 0; j < cols->n; ++j) {
            off32[j] = cols->idx[j] - first;
            wpair[j] = (uint32_t)cols->w0[j] | (uint32_t)cols->w1[j] << 16;
        }
        /* Clearing the low two bits leaves whole sets of four groups, that is, a multiple of 16
           columns. Without both buffers the count stays 0. */
        if (base && mask)
            groups = window_masks(off32, cols->w1, cols->n, 1, span, base, mask) & ~3;
        /* windows too narrow for this step: the row buffer serves better */
        if (4 * groups + 32 >= cols->n) {
            bilinear_plane_avx2(src + (size_t)first, src_stride, dst, dst_stride, cols, rows, off32, wpair, base, mask,
                                4 * groups);
            free(base);
            free(mask);
            free(v);
            free(off);
            free(wpair);
            return;
        }
        free(base);
        free(mask);
    }
#endif
    /* The padding lets the kernels load a neighbour or a full register at the last column without
       leaving the buffer. */
    for (size_t x = span; x < room; ++x)
        v[x] = 0;
    for (int j = 0; j < cols->n; ++j) {
        off[j] = (size_t)(cols->idx[j] - first) * (size_t)src_step;
        /* The left weight goes in the low half and the right in the high half. The three-channel
           kernel takes four words per pixel, hence the copies. */
        for (size_t k = 0; k < wcopies; ++k)
            wpair[(size_t)j * wcopies + k] = (uint32_t)cols->w0[j] | (uint32_t)cols->w1[j] << 16;
    }
    for (int r = 0; r < rows->n; ++r) {
        const uint8_t *s0 = src + (size_t)rows->idx[r] * src_stride + (size_t)first * (size_t)src_step;
        unsigned wt = rows->w0[r], wb = rows->w1[r];
        uint8_t *d = dst + (size_t)r * dst_stride;
        /* Blending starts at the first column used, so the offsets index v directly. The lower row
           is handed over only when weighted, because it may not exist. */
        blend_rows(s0, wb ? s0 + src_stride : NULL, wt, wb, v, span);
        int done = 0;
#if VN_IMAGE_X86
        if (nch == 1 && src_step == 1 && vn_image_simd_level_ >= IMAGE_SIMD_SSE2)
            done = sample_row_sse2(v, d, dst_step, cols, off, wpair);
        if (nch == 3 && src_step == 3 && dst_step == 3 && vn_image_simd_level_ >= IMAGE_SIMD_AVX2)
            done = sample_row3_avx2(v, d, cols, off, wpair);
#endif
        /* This is a view into the remaining entries of cols, not a table of its own, so it must
           not be freed. Offsets and output move by the same number of columns. */
        axis_tab rest = {cols->idx + done, cols->w0 + done, cols->w1 + done, cols->n - done};
        sample_row(v, src_step, nch, d + (size_t)done * (size_t)dst_step, dst_step, &rest, off + done);
    }
    free(v);
    free(off);
    free(wpair);
}

/* Validation shared by the members: pointers first, then even sizes. */
static int check_args(const char *func, int line, const void *src, const void *dst, int sw, int sh, int dw, int dh)
{
    if (!src || !dst) {
        printf("[%s][%s:%s:%d] img ptr null\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    /* OR-ing the sizes tests all four low bits in one go. */
    if ((sw | sh | dw | dh) & 1) {
        printf("[%s][%s:%s:%d] img width and height must be even\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    return 0;
}

/* A crop that passes also proves the source width and height positive, which is why they get no
   check of their own. The 64-bit sums stop large values from wrapping. */
static int crop_in_range(crect_s c, int sw, int sh)
{
    /* a crop without width or height is out of range as well */
    return c.x >= 0 && c.x < sw && c.y >= 0 && c.y < sh && c.width > 0 && c.height > 0 &&
           (int64_t)c.x + c.width <= sw && (int64_t)c.y + c.height <= sh;
}

static int check_crop_and_dst(const char *func, int line, crect_s crop, int sw, int sh, int dw, int dh)
{
    if (!crop_in_range(crop, sw, sh)) {
        printf("[%s][%s:%s:%d] crop rect out of range\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    /* Zero is accepted as a destination size: the tables are then empty and no pixels are written. */
    if (dw < 0 || dh < 0) {
        printf("[%s][%s:%s:%d] img size invalid\n", VN_IMG_TAG, VN_LOG_FILE, func, line);
        return -1;
    }
    return 0;
}

/* Both checks return from the enclosing function, so this has to stand before anything is
   allocated. As a macro it lets messages carry the caller's name and line. */
#define CHECK_ALL(src, dst, crop, sw, sh, dw, dh)                                   \
    do {                                                                             \
        if (check_args(__func__, __LINE__, src, dst, sw, sh, dw, dh) != 0)     \
            return -1;                                                               \
        if (check_crop_and_dst(__func__, __LINE__, crop, sw, sh, dw, dh) != 0)       \
            return -1;                                                               \
    } while (0)

#define NO_MEMORY()                                                                  \
    do {                                                                             \
        VN_IMG_ERR("[%s][%s:%s:%d] no memory\n");                                    \
    } while (0)

/* Luma tables of a plain crop-to-destination scale. */
static int luma_tables(axis_tab *cols, axis_tab *rows, crect_s crop, int sw, int sh, int dw, int dh)
{
    /* Both allocations are made before either result is tested, so the caller can free both tables
       after a failure. */
    int ok1 = tab_alloc(cols, dw), ok2 = tab_alloc(rows, dh);
    if (!ok1 || !ok2)
        return 0;
    /* The limit is the edge of the source and not of the crop, so rounding at the crop's border
       may blend in a pixel just outside it. */
    tab_fill(cols, axis_step(crop.width, dw), crop.x, sw - 1);
    tab_fill(rows, axis_step(crop.height, dh), crop.y, sh - 1);
    return 1;
}

/* One bilinear pass through fresh luma tables; 0 (nothing written) when they cannot be allocated. */
static int scale_luma(crect_s crop, int sw, int sh, int dw, int dh, const uint8_t *src, size_t src_stride, int src_step,
                      int nch, uint8_t *dst, size_t dst_stride, int dst_step)
{
    axis_tab cols, rows;
    int ok = luma_tables(&cols, &rows, crop, sw, sh, dw, dh);
    if (ok)
        bilinear(src, src_stride, src_step, nch, dst, dst_stride, dst_step, &cols, &rows);
    /* Freed on both outcomes; this relies on luma_tables() having set every pointer even when it
       fails. */
    tab_free(&cols);
    tab_free(&rows);
    return ok;
}

int image_scale_crop_yuyv(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                          const uint8_t *src, uint8_t *dst)
{
    CHECK_ALL(src, dst, crop, src_width, src_height, dst_width, dst_height);
    axis_tab cols, rows, ccols;
    int ok = luma_tables(&cols, &rows, crop, src_width, src_height, dst_width, dst_height);
    /* The call stands on the left of && so that it runs even when the luma tables failed;
       otherwise tab_free() would be given uninitialised pointers. */
    ok = tab_alloc(&ccols, dst_width / 2) && ok;
    if (!ok) {
        tab_free(&cols);
        tab_free(&rows);
        tab_free(&ccols);
        NO_MEMORY();
        return -1;
    }
    size_t ss = 2 * (size_t)src_width, ds = 2 * (size_t)dst_width;
    /* Luma occupies every second byte, on the source and on the destination side alike. */
    bilinear(src, ss, 2, 1, dst, ds, 2, &cols, &rows);
    /* Chroma columns advance by the luma step but start at half the crop position. From 100 to 50
       with crop.x = 8, chroma column 10 falls at 20.204 + 4, or 24.204. */
    tab_fill(&ccols, axis_step(crop.width, dst_width), crop.x / 2, src_width / 2 - 1);
    /* U and V each recur every four bytes. The luma row table is reused because packed 4:2:2 has
       chroma on every row. */
    bilinear(src + 1, ss, 4, 1, dst + 1, ds, 4, &ccols, &rows);
    bilinear(src + 3, ss, 4, 1, dst + 3, ds, 4, &ccols, &rows);
    tab_free(&cols);
    tab_free(&rows);
    tab_free(&ccols);
    return 0;
}

int image_scale_crop_yuyv2grey(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                               const uint8_t *src, uint8_t *dst)
{
    CHECK_ALL(src, dst, crop, src_width, src_height, dst_width, dst_height);
    /* Reading every second byte and writing them tightly extracts the luma alone; the chroma bytes
       are skipped. */
    if (!scale_luma(crop, src_width, src_height, dst_width, dst_height, src, 2 * (size_t)src_width, 2, 1, dst,
                    (size_t)dst_width, 1)) {
        NO_MEMORY();
        return -1;
    }
    return 0;
}

int image_scale_crop_bgr(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                         const uint8_t *src, uint8_t *dst)
{
    /* no messages here; odd sizes are accepted */
    if (!src || !dst || !crop_in_range(crop, src_width, src_height) || dst_width < 0 || dst_height < 0)
        return -1;
    /* Rows are taken as tightly packed, three bytes per pixel without padding. The three channels
       go through a single pass with shared weights. */
    size_t ss = 3 * (size_t)src_width, ds = 3 * (size_t)dst_width;
    return scale_luma(crop, src_width, src_height, dst_width, dst_height, src, ss, 3, 3, dst, ds, 3) ? 0 : -1;
}

/* Nearest-sample chroma steps of the planar members. */
static float chroma_step(int crop_length, int dst_length)
{
    /* Counts chroma intervals, which are half the pixels less one: crop 100 to 50 gives 49 / 24,
       so chroma column 24 lands on 49. With one chroma sample or none the step is 0 and no
       division takes place. */
    int d = dst_length / 2 - 1;
    return d > 0 ? (float)(crop_length / 2 - 1) / (float)d : 0.0f;
}

int image_scale_crop_yuv420p(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                             const image_planes_s *src, image_planes_s *dst)
{
    /* The plane pointers are fetched with a null test first, so a null image and a null luma plane
       are both caught by the pointer check. */
    const void *sy = src ? (const void *)src->y : NULL;
    void *dy = dst ? (void *)dst->y : NULL;
    CHECK_ALL(sy, dy, crop, src_width, src_height, dst_width, dst_height);
    if (!scale_luma(crop, src_width, src_height, dst_width, dst_height, src->y, (size_t)src_width, 1, 1, dst->y,
                    (size_t)dst_width, 1)) {
        NO_MEMORY();
        return -1;
    }

    size_t sarea = (size_t)src_width * (size_t)src_height, darea = (size_t)dst_width * (size_t)dst_height;
    const uint8_t *su = src->u, *sv = src->v;
    uint8_t *du = dst->u, *dv = dst->v;
    /* Source and destination are handled separately, so one may be contiguous while the other has
       its own planes. */
    if (!su || !sv) {
        su = src->y + sarea;
        sv = su + sarea / 4;
    }
    if (!du || !dv) {
        du = dst->y + darea;
        dv = du + darea / 4;
    }
    int scw = src_width / 2, sch = src_height / 2, dcw = dst_width / 2, dch = dst_height / 2;
    float sx = chroma_step(crop.width, dst_width), sy_ = chroma_step(crop.height, dst_height);
    /* One column table serves every row of both U and V, since neither depends on the row. */
    int32_t *ct = nearest_columns(dcw, sx, crop.x / 2, scw - 1);
    int nvec = 0;
    int32_t *cbase = NULL;
    uint8_t *cmask = NULL;
#if VN_IMAGE_X86
    if (ct && vn_image_simd_level_ >= IMAGE_SIMD_AVX2) {
        cbase = malloc(((size_t)dcw / 4 + 1) * sizeof(int32_t));
        cmask = malloc(((size_t)dcw / 4 + 1) * 16);
        /* The windows are limited to the source chroma width, so a 16-byte load stays within its
           row. The group count is rounded down to sets of four, making nvec a multiple of 16. */
        if (cbase && cmask)
            nvec = 4 * (window_masks(ct, NULL, dcw, 0, (size_t)scw, cbase, cmask) & ~3);
    }
#endif
    for (int i = 0; i < dch; ++i) {
        /* The row index is clamped to the last chroma row before being turned into a byte offset. */
        size_t srow = (size_t)nearest_index(i, sy_, crop.y / 2, sch - 1) * (size_t)scw;
        size_t drow = (size_t)i * (size_t)dcw;
        int j = 0;
#if VN_IMAGE_X86
        if (nvec) {
            pick_bytes_avx2(su + srow, cbase, cmask, du + drow, nvec);
            pick_bytes_avx2(sv + srow, cbase, cmask, dv + drow, nvec);
            j = nvec;
        }
#endif
        /* Finishes what the windows left over, or the whole row when nvec is 0. If the column
           table could not be allocated, the index is worked out here each time. */
        for (; j < dcw; ++j) {
            size_t c = (size_t)(ct ? ct[j] : nearest_index(j, sx, crop.x / 2, scw - 1));
            du[drow + (size_t)j] = su[srow + c];
            dv[drow + (size_t)j] = sv[srow + c];
        }
    }
    free(cbase);
    free(cmask);
    free(ct);
    return 0;
}

int image_scale_crop_yuv420sp(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                              const uint8_t *src, uint8_t *dst)
{
    CHECK_ALL(src, dst, crop, src_width, src_height, dst_width, dst_height);
    if (!scale_luma(crop, src_width, src_height, dst_width, dst_height, src, (size_t)src_width, 1, 1, dst,
                    (size_t)dst_width, 1)) {
        NO_MEMORY();
        return -1;
    }

    /* Chroma follows the luma area directly, on both sides. Its rows are as long as the luma rows,
       because two interleaved samples stand for two pixels. */
    const uint8_t *sc = src + (size_t)src_width * (size_t)src_height;
    uint8_t *dc = dst + (size_t)dst_width * (size_t)dst_height;
    int scw = src_width / 2, sch = src_height / 2, dcw = dst_width / 2, dch = dst_height / 2;
    float sx = chroma_step(crop.width, dst_width), sy = chroma_step(crop.height, dst_height);
    int32_t *ct = nearest_columns(dcw, sx, crop.x / 2, scw - 1);
    for (int i = 0; i < dch; ++i) {
        const uint8_t *srow = sc + (size_t)nearest_index(i, sy, crop.y / 2, sch - 1) * (size_t)src_width;
        uint8_t *drow = dc + (size_t)i * (size_t)dst_width;
        for (int j = 0; j < dcw; ++j) {
            /* Doubling the index addresses a whole chroma pair, and both bytes are copied
               together, so their order in the source is preserved. */
            size_t c = 2 * (size_t)(ct ? ct[j] : nearest_index(j, sx, crop.x / 2, scw - 1));
            drow[2 * j] = srow[c];
            drow[2 * j + 1] = srow[c + 1];
        }
    }
    free(ct);
    return 0;
}

int image_scale_crop_i420toyuyv(crect_s crop, crect_s map_rect, int src_width, int src_height,
                                int dst_width, int dst_height, const uint8_t *src, uint8_t *dst)
{
    if (check_args(__func__, __LINE__, src, dst, src_width, src_height, dst_width, dst_height) != 0)
        return -1;
    /* Even coordinates keep the rectangle on pixel pairs across and on shared chroma rows down. */
    if ((map_rect.x | map_rect.y | map_rect.width | map_rect.height) & 1) {
        VN_IMG_ERR("[%s][%s:%s:%d] map rect coord must be even\n");
        return -1;
    }
    if (check_crop_and_dst(__func__, __LINE__, crop, src_width, src_height, dst_width, dst_height) != 0)
        return -1;
    if (map_rect.x < 0 || map_rect.y < 0 || map_rect.width < 0 || map_rect.height < 0 ||
        (int64_t)map_rect.x + map_rect.width > dst_width || (int64_t)map_rect.y + map_rect.height > dst_height) {
        VN_IMG_ERR("[%s][%s:%s:%d] map rect out of range\n");
        return -1;
    }
    /* Steps come from the full destination size but the tables hold only map_rect entries, so the
       rectangle shows the top left part of the scaled picture. With a destination 100 wide and
       map_rect.width 60, just the first 60 of the 100 scaled columns are produced. */
    float step_x = axis_step(crop.width, dst_width), step_y = axis_step(crop.height, dst_height);
    axis_tab cols, rows;
    int ok1 = tab_alloc(&cols, map_rect.width), ok2 = tab_alloc(&rows, map_rect.height);
    if (!ok1 || !ok2) {
        tab_free(&cols);
        tab_free(&rows);
        NO_MEMORY();
        return -1;
    }
    tab_fill(&cols, step_x, crop.x, src_width - 1);
    tab_fill(&rows, step_y, crop.y, src_height - 1);
    size_t ds = 2 * (size_t)dst_width;
    /* Moves to the rectangle's top left pixel, at two bytes per pixel. The rows keep the stride of
       the whole destination, so pixels outside the rectangle are left alone. */
    uint8_t *out = dst + (size_t)map_rect.y * ds + 2 * (size_t)map_rect.x;
    bilinear(src, (size_t)src_width, 1, 1, out, ds, 2, &cols, &rows);
    tab_free(&cols);
    tab_free(&rows);

    size_t sarea = (size_t)src_width * (size_t)src_height;
    /* The source is a single contiguous buffer: luma, then U, then V, each chroma plane a quarter
       of the luma area. */
    const uint8_t *su = src + sarea, *sv = su + sarea / 4;
    int scw = src_width / 2, sch = src_height / 2;
    /* Chroma indices advance by the luma step from half the crop position, and the limit keeps
       them within the chroma plane. */
    int32_t *ct = nearest_columns(map_rect.width / 2, step_x, crop.x / 2, scw - 1);
    for (int i = 0; i < map_rect.height / 2; ++i) {
        size_t srow = (size_t)nearest_index(i, step_y, crop.y / 2, sch - 1) * (size_t)scw;
        /* One 4:2:0 chroma row serves two output rows, because YUYV stores chroma on each of them.
           Luma was written earlier to the even bytes, and only the odd ones are filled here. */
        for (int r = 2 * i; r < 2 * i + 2; ++r) {
            uint8_t *d = out + (size_t)r * ds;
            for (int j = 0; j < map_rect.width / 2; ++j) {
                size_t c = (size_t)(ct ? ct[j] : nearest_index(j, step_x, crop.x / 2, scw - 1));
                d[4 * (size_t)j + 1] = su[srow + c];
                d[4 * (size_t)j + 3] = sv[srow + c];
            }
        }
    }
    free(ct);
    return 0;
}
