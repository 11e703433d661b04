/*
 * Computes, for each output pixel of a window, where it comes from in the source and with which
 * bilinear weights, and writes that as a remap map in one of three layouts. The quad is reduced to
 * a few projective terms, these are expanded into per-column and per-row tables for the full
 * output, and each row of samples is made from the tables by AVX2, SSE2 or scalar code before
 * being written as map entries. Rounding has to agree between these paths, since one row can pass
 * through all of them. Single points can be mapped both ways in double precision, without tables.
 */
#include "perspective_merge_map_producor.h"

#include "image_simd.h"
#include "linear_geometry.h"
#include "merge_remap_image.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#define VN_PSP_X86 1
#include <immintrin.h>
#else
#define VN_PSP_X86 0
#endif

#define VN_LOG_FILE "perspective_merge_map_producor"
#include "perspective_log.h"

/* Terms of the mapping of the unit square onto the quad. */
typedef struct {
    float q0x, q0y; /* q0 + 0.499 */
    float ax, ay, bx, by;
    float alpha, beta;
} proj_f;

/* alpha and beta express q2 - q0 in terms of the edges a = q1 - q0 and b = q3 - q0. A point (u, v)
   then maps to q0 + (alpha*u*a + beta*v*b) / d with d = (alpha + beta - 1) + (1 - beta)*u + (1 -
   alpha)*v. For (0,0), (100,0), (75,50), (25,50), alpha is 0.5 and beta 1; the centre u = v = 0.5
   has d = 0.75 and lands on (50, 33.3) before the offset. A parallelogram gives alpha = beta = 1
   and a constant d. */
static void proj_setup(const pointf_s *q, proj_f *p)
{
    float ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;
    float bx = q[3].x - q[0].x, by = q[3].y - q[0].y;
    float px = q[2].x - q[0].x, py = q[2].y - q[0].y;
    /* Zero when q0, q1 and q3 lie on one line. The infinities or NaN that follow are not caught
       here but forced into the image by split(). */
    float ab = ax * by - ay * bx;
    p->alpha = (px * by - py * bx) / ab;
    p->beta = (ax * py - ay * px) / ab;
    p->ax = ax;
    p->ay = ay;
    p->bx = bx;
    p->by = by;
    p->q0x = (float)((double)q[0].x + 0.499);
    p->q0y = (float)((double)q[0].y + 0.499);
}

/* Integer position and eighths of one coordinate, kept inside 0 .. size - 1 so that the
 * pair (n, n + 1) is always inside the image. */
static inline void split(float s, int size, int *n, int *f)
{
    if (!(s >= 0.0f)) /* also NaN */
        s = 0.0f;
    /* Limiting the float first also matters for the cast below, because converting an out-of-range
       float to int is undefined. */
    if (s > (float)(size - 1))
        s = (float)(size - 1);
    /* s >= 0 here: truncation is floor, and +0.5 in double rounds halves away from zero */
    int N = (int)s;
    /* 10.3 gives 2.4 eighths and rounds to 2; 10.97 gives 7.76, rounds to 8 and carries over to
       position 11 with fraction 0. */
    int fr = (int)((double)((s - (float)N) * 8.0f) + 0.5);
    if (fr == 8) {
        fr = 0;
        ++N;
    }
    /* The last pixel has no right or lower neighbour, so it is expressed as the pair before it
       with full weight on the second: in a size of 1920, 1919 becomes n = 1918, f = 8. */
    if (N > size - 2) {
        N = size - 2;
        fr = 8;
    }
    *n = N;
    *f = fr;
}

/* Top-left pixel of a 2 x 2 source block, column n and row m, and the weights of (n, m), (n + 1,
   m), (n, m + 1) and (n + 1, m + 1) in that order. */
typedef struct {
    int n, m;
    uint8_t w[4];
} sample_s;

/* Numerators and divisor are each a column term plus a row term. Storing the terms separately
   leaves two divisions and a few additions per pixel. The c arrays are indexed by absolute output
   column and the r arrays by absolute row, not relative to the window. */
typedef struct {
    float *cax, *cay, *cd, *rbx, *rby, *rd;
} tables_s;

static void tables_free(tables_s *t)
{
    free(t->cax);
    free(t->cay);
    free(t->cd);
    free(t->rbx);
    free(t->rby);
    free(t->rd);
}

/* On failure the pointers are left for the caller to release with tables_free(), which copes with
   a partial set because free() accepts NULL. */
static int tables_build(const proj_f *p, int out_w, int out_h, tables_s *t)
{
    size_t cw = (size_t)out_w + 1, ch = (size_t)out_h + 1;
    t->cax = malloc(cw * sizeof(float));
    t->cay = malloc(cw * sizeof(float));
    t->cd = malloc(cw * sizeof(float));
    t->rbx = malloc(ch * sizeof(float));
    t->rby = malloc(ch * sizeof(float));
    t->rd = malloc(ch * sizeof(float));
    if (!t->cax || !t->cay || !t->cd || !t->rbx || !t->rby || !t->rd)
        return 0;
    /* The constant part of d is folded into the column table, so rd holds only the v term. */
    float c0 = p->alpha + p->beta - 1.0f;
    for (int j = 0; j < out_w; ++j) {
        /* u stops short of 1: the last of 1920 columns has u = 1919 / 1920, so q1 itself would
           belong to column 1920. */
        float u = (float)j / (float)out_w;
        t->cax[j] = p->alpha * p->ax * u;
        t->cay[j] = p->alpha * p->ay * u;
        t->cd[j] = (1.0f - p->beta) * u + c0;
    }
    for (int i = 0; i < out_h; ++i) {
        float v = (float)i / (float)out_h;
        t->rbx[i] = p->beta * p->bx * v;
        t->rby[i] = p->beta * p->by * v;
        t->rd[i] = (1.0f - p->alpha) * v;
    }
    return 1;
}

static inline sample_s sample_at(const proj_f *p, const tables_s *t, int j, int i, int sw, int sh)
{
    /* A zero divisor needs no test: split() turns infinity into the nearest border and NaN into 0. */
    float d = t->cd[j] + t->rd[i];
    float sx = p->q0x + (t->cax[j] + t->rbx[i]) / d;
    float sy = p->q0y + (t->cay[j] + t->rby[i]) / d;
    sample_s s;
    int fx, fy;
    split(sx, sw, &s.n, &fx);
    split(sy, sh, &s.m, &fy);
    /* The four products always sum to 64, and none exceeds 64, so a byte is enough. fx = 2 and fy
       = 4 give 24, 8, 24 and 8. */
    s.w[0] = (uint8_t)((8 - fx) * (8 - fy));
    s.w[1] = (uint8_t)(fx * (8 - fy));
    s.w[2] = (uint8_t)((8 - fx) * fy);
    s.w[3] = (uint8_t)(fx * fy);
    return s;
}

/* One row of samples: integer positions and the four weights packed little-endian. */
typedef struct {
    int32_t *n, *m;
    uint32_t *w;
} row_s;

/* w[0] goes into the lowest byte: 24, 8, 24, 8 packs to 0x08180818. */
static inline uint32_t pack_weights(const uint8_t w[4])
{
    return (uint32_t)w[0] | (uint32_t)w[1] << 8 | (uint32_t)w[2] << 16 | (uint32_t)w[3] << 24;
}

/* k0 lets the vector code hand over the columns left after its last full group; r and j0 still
   refer to the start of the run. */
static void samples_scalar(const proj_f *p, const tables_s *t, int i, int j0, int count, int sw, int sh, row_s *r,
                           int k0)
{
    for (int k = k0; k < count; ++k) {
        sample_s s = sample_at(p, t, j0 + k, i, sw, sh);
        r->n[k] = s.n;
        r->m[k] = s.m;
        r->w[k] = pack_weights(s.w);
    }
}

#if VN_PSP_X86
/* split() on four lanes: the same float steps, and round-half-up of x in [0, 8) as
 * trunc(x) + (x - trunc(x) >= 0.5), which equals the scalar's (int)((double)x + 0.5). */
static inline void split_sse2(__m128 s, int size, __m128i *n, __m128i *f)
{
    /* The operand order matters: _mm_max_ps returns its second operand when one is NaN, so s has
       to come first. */
    s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps((float)(size - 1))); /* NaN gives 0 */
    __m128i N = _mm_cvttps_epi32(s);
    __m128 x = _mm_mul_ps(_mm_sub_ps(s, _mm_cvtepi32_ps(N)), _mm_set1_ps(8.0f));
    __m128i xi = _mm_cvttps_epi32(x);
    __m128i up = _mm_castps_si128(_mm_cmpge_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(xi)), _mm_set1_ps(0.5f)));
    /* A true comparison is an all-ones lane, that is -1, so subtracting the mask adds one. x =
       7.76 has xi = 7 and becomes 8; the carry into N below uses the same trick. */
    __m128i fr = _mm_sub_epi32(xi, up);
    __m128i eight = _mm_cmpeq_epi32(fr, _mm_set1_epi32(8));
    fr = _mm_andnot_si128(eight, fr);
    N = _mm_sub_epi32(N, eight);
    __m128i over = _mm_cmpgt_epi32(N, _mm_set1_epi32(size - 2));
    /* Selection by and, andnot and or, because SSE2 has no blend instruction. */
    N = _mm_or_si128(_mm_andnot_si128(over, N), _mm_and_si128(over, _mm_set1_epi32(size - 2)));
    fr = _mm_or_si128(_mm_andnot_si128(over, fr), _mm_and_si128(over, _mm_set1_epi32(8)));
    *n = N;
    *f = fr;
}

/* (8 - fx) * (8 - fy) and the rest; the 16-bit products are exact in 32-bit lanes. */
static inline __m128i weights_sse2(__m128i fx, __m128i fy)
{
    const __m128i e = _mm_set1_epi32(8);
    __m128i gx = _mm_sub_epi32(e, fx), gy = _mm_sub_epi32(e, fy);
    /* Factors are 0 .. 8, so the upper 16 bits of each lane stay zero. Products of at most 64
       cannot spill into the next byte when shifted together. */
    __m128i w0 = _mm_mullo_epi16(gx, gy), w1 = _mm_mullo_epi16(fx, gy);
    __m128i w2 = _mm_mullo_epi16(gx, fy), w3 = _mm_mullo_epi16(fx, fy);
    return _mm_or_si128(_mm_or_si128(w0, _mm_slli_epi32(w1, 8)),
                        _mm_or_si128(_mm_slli_epi32(w2, 16), _mm_slli_epi32(w3, 24)));
}

/* Additions and divisions are grouped exactly as in sample_at(); regrouping them could change the
   float rounding and make columns differ between paths. Loads are unaligned because j0 can be any
   column. */
static void samples_sse2(const proj_f *p, const tables_s *t, int i, int j0, int count, int sw, int sh, row_s *r)
{
    const __m128 rd = _mm_set1_ps(t->rd[i]), rbx = _mm_set1_ps(t->rbx[i]), rby = _mm_set1_ps(t->rby[i]);
    const __m128 q0x = _mm_set1_ps(p->q0x), q0y = _mm_set1_ps(p->q0y);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128 d = _mm_add_ps(_mm_loadu_ps(t->cd + j0 + k), rd);
        __m128 sx = _mm_add_ps(q0x, _mm_div_ps(_mm_add_ps(_mm_loadu_ps(t->cax + j0 + k), rbx), d));
        __m128 sy = _mm_add_ps(q0y, _mm_div_ps(_mm_add_ps(_mm_loadu_ps(t->cay + j0 + k), rby), d));
        __m128i n, m, fx, fy;
        split_sse2(sx, sw, &n, &fx);
        split_sse2(sy, sh, &m, &fy);
        _mm_storeu_si128((__m128i *)(r->n + k), n);
        _mm_storeu_si128((__m128i *)(r->m + k), m);
        _mm_storeu_si128((__m128i *)(r->w + k), weights_sse2(fx, fy));
    }
    samples_scalar(p, t, i, j0, count, sw, sh, r, k);
}

/* Lets these functions use AVX2 while the rest of the unit is built for a lower baseline, so they
   may be called only after a run-time check of the processor. */
#define VN_PSP_AVX2 __attribute__((target("avx2")))

VN_PSP_AVX2 static inline void split_avx2(__m256 s, int size, __m256i *n, __m256i *f)
{
    s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps((float)(size - 1)));
    __m256i N = _mm256_cvttps_epi32(s);
    __m256 x = _mm256_mul_ps(_mm256_sub_ps(s, _mm256_cvtepi32_ps(N)), _mm256_set1_ps(8.0f));
    __m256i xi = _mm256_cvttps_epi32(x);
    __m256i up =
        _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(xi)), _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    __m256i fr = _mm256_sub_epi32(xi, up);
    __m256i eight = _mm256_cmpeq_epi32(fr, _mm256_set1_epi32(8));
    fr = _mm256_andnot_si256(eight, fr);
    N = _mm256_sub_epi32(N, eight);
    __m256i over = _mm256_cmpgt_epi32(N, _mm256_set1_epi32(size - 2));
    *n = _mm256_blendv_epi8(N, _mm256_set1_epi32(size - 2), over);
    *f = _mm256_blendv_epi8(fr, _mm256_set1_epi32(8), over);
}

VN_PSP_AVX2 static void samples_avx2(const proj_f *p, const tables_s *t, int i, int j0, int count, int sw, int sh,
                                     row_s *r)
{
    const __m256 rd = _mm256_set1_ps(t->rd[i]), rbx = _mm256_set1_ps(t->rbx[i]), rby = _mm256_set1_ps(t->rby[i]);
    const __m256 q0x = _mm256_set1_ps(p->q0x), q0y = _mm256_set1_ps(p->q0y);
    const __m256i e = _mm256_set1_epi32(8);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        __m256 d = _mm256_add_ps(_mm256_loadu_ps(t->cd + j0 + k), rd);
        __m256 sx = _mm256_add_ps(q0x, _mm256_div_ps(_mm256_add_ps(_mm256_loadu_ps(t->cax + j0 + k), rbx), d));
        __m256 sy = _mm256_add_ps(q0y, _mm256_div_ps(_mm256_add_ps(_mm256_loadu_ps(t->cay + j0 + k), rby), d));
        __m256i n, m, fx, fy;
        split_avx2(sx, sw, &n, &fx);
        split_avx2(sy, sh, &m, &fy);
        __m256i gx = _mm256_sub_epi32(e, fx), gy = _mm256_sub_epi32(e, fy);
        __m256i w = _mm256_or_si256(
            _mm256_or_si256(_mm256_mullo_epi16(gx, gy), _mm256_slli_epi32(_mm256_mullo_epi16(fx, gy), 8)),
            _mm256_or_si256(_mm256_slli_epi32(_mm256_mullo_epi16(gx, fy), 16),
                            _mm256_slli_epi32(_mm256_mullo_epi16(fx, fy), 24)));
        _mm256_storeu_si256((__m256i *)(r->n + k), n);
        _mm256_storeu_si256((__m256i *)(r->m + k), m);
        _mm256_storeu_si256((__m256i *)(r->w + k), w);
    }
    /* The row pointers are advanced along with j0, since the SSE2 code counts from 0 again. A run
       of 23 columns is split into 16 here, 4 in SSE2 and 3 in scalar code. */
    samples_sse2(p, t, i, j0 + k, count - k, sw, sh, &(row_s){r->n + k, r->m + k, r->w + k});
}

/* Luma entries of a row: m * sw + n (wrapping as the scalar does) and the weights. */
VN_PSP_AVX2 static int entries_avx2(const row_s *r, int count, uint32_t sw, uint8_t *e)
{
    /* Returns how many columns were written, a multiple of 8; the caller advances its own pointer
       by 8 bytes for each and finishes the rest. */
    const __m256i w32 = _mm256_set1_epi32((int)sw);
    int k = 0;
    for (; k + 8 <= count; k += 8, e += 64) {
        __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256((const __m256i *)(r->m + k)), w32),
                                       _mm256_loadu_si256((const __m256i *)(r->n + k)));
        __m256i w = _mm256_loadu_si256((const __m256i *)(r->w + k));
        /* Unpacking works within 128-bit halves, so lo holds entries 0, 1, 4, 5 and hi holds 2, 3,
           6, 7. The permutes then restore the order 0 .. 3 and 4 .. 7. */
        __m256i lo = _mm256_unpacklo_epi32(idx, w), hi = _mm256_unpackhi_epi32(idx, w);
        _mm256_storeu_si256((__m256i *)e, _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256((__m256i *)(e + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return k;
}
#endif

/* Samples of columns j0 .. j0 + count - 1 of row i, by the code path in force. */
static void row_samples(const proj_f *p, const tables_s *t, int i, int j0, int count, int sw, int sh, row_s *r)
{
#if VN_PSP_X86
    int level = image_simd_level();
    if (level >= IMAGE_SIMD_AVX2) {
        samples_avx2(p, t, i, j0, count, sw, sh, r);
        return;
    }
    if (level >= IMAGE_SIMD_SSE2) {
        samples_sse2(p, t, i, j0, count, sw, sh, r);
        return;
    }
#endif
    samples_scalar(p, t, i, j0, count, sw, sh, r, 0);
}

/* memcpy because the map is a plain byte buffer with no promised alignment. The value is stored in
   the machine's byte order. */
static inline uint8_t *put32(uint8_t *p, uint32_t v)
{
    memcpy(p, &v, sizeof v);
    return p + 4;
}

enum { MAP_OK = 0, MAP_BAD_ARGS = -1, MAP_NO_MEMORY = -2 };

/* Errors are returned before the first write to map, so a failed call leaves its old contents
   intact. The caller must already know that the buffer is large enough; its size is not passed in. */
static int build(const pointf_s *quad, uint8_t *map, int sw, int sh, remap_window_s win, int type)
{
    if (!quad || !map || sw < 2 || sh < 2 || merge_remap_window_check(type, win) != 0)
        return MAP_BAD_ARGS;
    proj_f p;
    proj_setup(quad, &p);
    /* Zeroed so that tables_free() is valid on every path. */
    tables_s t = {0};
    if (!tables_build(&p, win.out_width, win.out_height, &t)) {
        tables_free(&t);
        return MAP_NO_MEMORY;
    }
    /* The spare element avoids a zero-size request for an empty window, where malloc may return
       NULL and look like a lack of memory. */
    size_t cnt = (size_t)win.width + 1;
    row_s r = {malloc(cnt * sizeof(int32_t)), malloc(cnt * sizeof(int32_t)), malloc(cnt * sizeof(uint32_t))};
    if (!r.n || !r.m || !r.w) {
        free(r.n);
        free(r.m);
        free(r.w);
        tables_free(&t);
        return MAP_NO_MEMORY;
    }
    uint8_t *e = map;
    if (type == REMAP_TYPE_I420) {
        int ncols = merge_remap_chroma_count(win.x, win.width, win.out_width);
        int nrows = merge_remap_chroma_count(win.y, win.height, win.out_height);
        /* I420 maps hold three blocks: 8 bytes per luma pixel, then 4-byte U indexes, then 4-byte
           V indexes. vt starts after ncols * nrows entries, so the counts must agree with what the
           chroma loop below writes, or the blocks would overlap or leave a gap. */
        uint8_t *ut = map + 8 * (size_t)win.width * (size_t)win.height;
        uint8_t *vt = ut + 4 * (size_t)ncols * (size_t)nrows;
        int row_end = win.y + win.height;
        /* With an odd output size the last line has an even index but no chroma partner: for a
           height of 1081 the limit is 1080, which excludes row 1080. */
        int chroma_col_end = 2 * (win.out_width / 2), chroma_row_end = 2 * (win.out_height / 2);
        for (int i = win.y; i < row_end; ++i) {
            int chroma_row = !(i & 1) && i < chroma_row_end;
            row_samples(&p, &t, i, win.x, win.width, sw, sh, &r);
            int k = 0;
#if VN_PSP_X86
            if (image_simd_level() >= IMAGE_SIMD_AVX2) {
                k = entries_avx2(&r, win.width, (uint32_t)sw, e);
                e += 8 * (size_t)k;
            }
#endif
            for (; k < win.width; ++k) {
                /* Unsigned arithmetic gives defined wrapping, the same as the vector path. */
                e = put32(e, (uint32_t)r.m[k] * (uint32_t)sw + (uint32_t)r.n[k]);
                e = put32(e, r.w[k]);
            }
            if (chroma_row) {
                /* Starts at the first even output column, which is k = 1 when win.x is odd. */
                for (int k = (win.x & 1); k < win.width && win.x + k < chroma_col_end; k += 2) {
                    /* Chroma takes the nearest sample without weights, and one index serves both
                       planes. With sw = 1920, n = 101 and m = 51, it is 25 * 960 + 50 = 24050. */
                    uint32_t c = (uint32_t)(r.m[k] >> 1) * (uint32_t)(sw >> 1) + (uint32_t)(r.n[k] >> 1);
                    ut = put32(ut, c);
                    vt = put32(vt, c);
                }
            }
        }
    } else {
        for (int i = win.y; i < win.y + win.height; ++i) {
            row_samples(&p, &t, i, win.x, win.width, sw, sh, &r);
            /* Each pass writes 24 bytes for two output pixels: luma index, weights and U index,
               then luma index, weights and V index. Both chroma values come from the first pixel's
               position; the second supplies luma only. */
            for (int k = 0; k < win.width; k += 2) {
                uint32_t an = (uint32_t)r.n[k], am = (uint32_t)r.m[k];
                uint32_t bn = (uint32_t)r.n[k + 1], bm = (uint32_t)r.m[k + 1];
                uint32_t la, lb, u, v;
                if (type == REMAP_TYPE_YUYV) {
                    la = 2 * (am * (uint32_t)sw + an);
                    lb = 2 * (bm * (uint32_t)sw + bn);
                    /* Packed source bytes run Y U Y V. Column 3 of row 0 has luma at byte 6, so U
                       is one before it at 5 and V at 7; for an even column U is one after the
                       luma. */
                    u = la + 1 - 2 * (an % 2);
                    v = u + 2;
                } else {
                    la = am * (uint32_t)sw + an;
                    lb = bm * (uint32_t)sw + bn;
                    /* Here the source is planar, so this is an index within a chroma plane, equal
                       for U and V. */
                    u = (an >> 1) + (uint32_t)(sw / 2) * (am >> 1);
                    v = u;
                }
                e = put32(e, la);
                e = put32(e, r.w[k]);
                e = put32(e, u);
                e = put32(e, lb);
                e = put32(e, r.w[k + 1]);
                e = put32(e, v);
            }
        }
    }
    free(r.n);
    free(r.m);
    free(r.w);
    tables_free(&t);
    return MAP_OK;
}

/* Bad arguments and lack of memory differ only in the log line; callers see -1 for both. The other
   two layouts behave the same way. */
int get_perspective_map_i420(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_I420);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

int get_perspective_map_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_YUYV);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

int get_perspective_map_i420_to_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                                     remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_I420_TO_YUYV);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

static int to_float_quad(const point_s *q, pointf_s *f)
{
    if (!q)
        return -1;
    for (int i = 0; i < 4; ++i) {
        f[i].x = (float)q[i].x;
        f[i].y = (float)q[i].y;
    }
    return 0;
}

/* Generates the integer-quad variants, which convert the corners and delegate. The log call sits
   inside the generated function, so __func__ reports the public name. */
#define II_BUILDER(name, builder)                                                                 \
    int name(const point_s *quad, uint8_t *map, int src_width, int src_height, remap_window_s window) \
    {                                                                                             \
        pointf_s f[4];                                                                            \
        if (!map || to_float_quad(quad, f) != 0) {                                                \
            VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");                                     \
            return -1;                                                                            \
        }                                                                                         \
        return builder(f, map, src_width, src_height, window);                                    \
    }

II_BUILDER(get_perspective_map_i420_ii, get_perspective_map_i420)
II_BUILDER(get_perspective_map_yuyv_ii, get_perspective_map_yuyv)
II_BUILDER(get_perspective_map_i420_to_yuyv_ii, get_perspective_map_i420_to_yuyv)

typedef struct {
    double q0x, q0y, ax, ay, bx, by, alpha, beta;
} proj_d;

/* Same terms as proj_setup(), but q0 is kept without the 0.499 offset because the reverse mapping
   needs the bare corner. */
static void proj_setup_d(const pointf_s *q, proj_d *p)
{
    p->q0x = q[0].x;
    p->q0y = q[0].y;
    p->ax = (double)q[1].x - q[0].x;
    p->ay = (double)q[1].y - q[0].y;
    p->bx = (double)q[3].x - q[0].x;
    p->by = (double)q[3].y - q[0].y;
    double px = (double)q[2].x - q[0].x, py = (double)q[2].y - q[0].y;
    double ab = p->ax * p->by - p->ay * p->bx;
    p->alpha = (px * p->by - py * p->bx) / ab;
    p->beta = (p->ax * py - p->ay * px) / ab;
}

/* The result is not clamped, and in may lie outside the output. The area correction depends on
   both: it maps negative positions to extend a quad and tests whether results fall inside the
   source. */
int perspective_point_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out, float width, float height)
{
    if (!quad || !in || !out) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    proj_d p;
    proj_setup_d(quad, &p);
    double u = (double)in->x / (double)width, v = (double)in->y / (double)height;
    double d = (p.alpha + p.beta - 1.0) + (1.0 - p.beta) * u + (1.0 - p.alpha) * v;
    out->x = (float)(p.q0x + 0.499 + (p.alpha * u * p.ax + p.beta * v * p.bx) / d);
    out->y = (float)(p.q0y + 0.499 + (p.alpha * u * p.ay + p.beta * v * p.by) / d);
    return 0;
}

int perspective_point_reverse_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out)
{
    if (!quad || !in || !out) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    proj_d p;
    proj_setup_d(quad, &p);
    /* First step: write in - q0 as s * a + t * b along the two quad edges. This has no solution
       when the edges are parallel. The 0.499 added by perspective_point_mapping() is not
       subtracted here. */
    binary_linear_equation_s e1 = {p.ax, p.bx, p.ay, p.by, (double)in->x - p.q0x, (double)in->y - p.q0y};
    double st[2];
    if (solve_binary_linear_equation(&e1, st) != 0)
        return -1;
    double s = st[0], t = st[1], k = p.alpha + p.beta - 1.0;
    /* Second step: s = alpha * u / d and t = beta * v / d, multiplied out by d, become two linear
       equations in u and v. For a parallelogram they reduce to u = s and v = t. */
    binary_linear_equation_s e2 = {(1.0 - p.beta) * s - p.alpha, (1.0 - p.alpha) * s,
                                   (1.0 - p.beta) * t, (1.0 - p.alpha) * t - p.beta, -k * s, -k * t};
    double uv[2];
    if (solve_binary_linear_equation(&e2, uv) != 0)
        return -1;
    /* Written only once both systems are solved, so a -1 leaves out unchanged. */
    out->x = (float)uv[0];
    out->y = (float)uv[1];
    return 0;
}
