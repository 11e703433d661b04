/*
 * Paints rectangles and seven-segment numbers straight into I420 or YUYV pixel buffers. A packed
 * colour is converted to Y, U and V bytes, then laid down by row fills. I420 outlines are split
 * into four solid bands, and numbers into segments that are themselves solid YUYV rectangles, so
 * pixel writes end in the solid I420 fill or in the YUYV run writer. Nothing here clips to the
 * image: the caller must pass shapes that lie inside it.
 */
#include "osd_rect.h"

#include <stddef.h>
#include <string.h>

#define VN_LOG_FILE "osd_rect"
#include "../image_log.h"

int code2bgr(int code) { return code; }

/* Takes red from bits 16-23, green from 8-15 and blue from 0-7, and packs Y in the low byte, U
   above it and V above that. For 0xff0000 the terms are 76.245, 85.16 and 255.5, truncated to 76,
   85 and 255, so the result is 0xFF554C. The largest chroma term is 255.5, so the masks lose
   nothing. */
int code2yuv(int code)
{
    double r = (code >> 16) & 0xff, g = (code >> 8) & 0xff, b = code & 0xff;
    int y = (int)(0.299 * r + 0.587 * g + 0.114 * b);
    int u = (int)(-0.168 * r - 0.331 * g + 0.5 * b + 128);
    int v = (int)(0.5 * r - 0.419 * g - 0.081 * b + 128);
    return (y & 0xff) | (u & 0xff) << 8 | (v & 0xff) << 16;
}

void osd_i420_draw_rect_solid(image_planes_s *image, int width, int height, const osd_rect_s *rect)
{
    if (!rect || !image || !image->y) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return;
    }
    int yuv = code2yuv(rect->colour);
    size_t w = (size_t)width, h = (size_t)height;
    uint8_t *yp = image->y, *up = image->u, *vp = image->v;
    /* One missing chroma pointer is enough to derive both planes from a contiguous buffer: U
       follows the luma area and V follows a quarter of that area later. */
    if (!up || !vp) {
        up = yp + w * h;
        vp = up + w * h / 4;
    }
    if (rect->width >= 1 && rect->height >= 1) {
        uint8_t *row = yp + (size_t)rect->y * w + (size_t)rect->x;
        for (int r = 0; r < rect->height; ++r, row += w)
            memset(row, yuv & 0xff, (size_t)rect->width);
    }
    /* Chroma covers 2x2 luma blocks, so position and size are halved and rounded down. At x 5 and
       width 4 the luma columns are 5 to 8 and the chroma columns 2 and 3. A band one pixel thick
       changes luma only. */
    if (rect->width >= 2 && rect->height >= 2) {
        size_t cw = w / 2;
        size_t start = (size_t)(rect->y / 2) * cw + (size_t)(rect->x / 2);
        for (int r = 0; r < rect->height / 2; ++r) {
            memset(up + start + (size_t)r * cw, (yuv >> 8) & 0xff, (size_t)(rect->width / 2));
            memset(vp + start + (size_t)r * cw, (yuv >> 16) & 0xff, (size_t)(rect->width / 2));
        }
    }
}

int osd_i420_draw_rect(image_planes_s *image, int width, int height, const osd_rect_s *rect)
{
    if (!image || !rect) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return -1;
    }
    if (rect->solid) {
        osd_i420_draw_rect_solid(image, width, height, rect);
        return 0;
    }
    /* For a 100x50 rectangle at (10, 20) with t = 2, the bands start at y 20 and 68, and the sides
       at x 10 and 108, running 46 rows from y 22. Bands left with no width or height are dropped
       by the solid fill. */
    int t = rect->line_width;
    osd_rect_s band = *rect;
    band.solid = 1;
    /* top, bottom, left, right */
    const int32_t bands[4][4] = {
        {rect->x, rect->y, rect->width, t},
        {rect->x, rect->y + rect->height - t, rect->width, t},
        {rect->x, rect->y + t, t, rect->height - 2 * t},
        {rect->x + rect->width - t, rect->y + t, t, rect->height - 2 * t},
    };
    for (int i = 0; i < 4; ++i) {
        band.x = bands[i][0];
        band.y = bands[i][1];
        band.width = bands[i][2];
        band.height = bands[i][3];
        osd_i420_draw_rect_solid(image, width, height, &band);
    }
    return 0;
}

/* A run of n pixels from column x writes whole pairs: 2*ceil(n/2) pixels, each with its
 * own Y and the chroma byte of its place in the pair (U on even, V on odd columns). */
static void yuyv_run(uint8_t *image, int width, int row, int x, int n, int yuv)
{
    if (n <= 0)
        return;
    uint8_t yv = yuv & 0xff, uv = (yuv >> 8) & 0xff, vv = (yuv >> 16) & 0xff;
    /* Rounding up keeps U and V written together: n = 3 touches four pixels. With an odd width the
       caller must leave room for one more column on the row. */
    int count = (n + 1) / 2 * 2;
    uint8_t *p = image + 2 * ((size_t)row * (size_t)width + (size_t)x);
    for (int k = 0; k < count; ++k, p += 2) {
        p[0] = yv;
        p[1] = ((x + k) & 1) ? vv : uv;
    }
}

int osd_yuyv_draw_rect(uint8_t *image, int width, const osd_rect_s *rect)
{
    if (!image || !rect) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return -1;
    }
    int yuv = code2yuv(rect->colour);
    int x = rect->x, y = rect->y, w = rect->width, h = rect->height, t = rect->line_width;
    if (rect->solid) {
        if (w > 0)
            for (int r = y; r < y + h; ++r)
                yuyv_run(image, width, r, x, w, yuv);
        return 0;
    }
    if (t > 0 && w > 0) {
        for (int r = y; r < y + t; ++r)
            yuyv_run(image, width, r, x, w, yuv);
        for (int r = y + h - t; r < y + h; ++r)
            yuyv_run(image, width, r, x, w, yuv);
    }
    /* Side runs are needed only when rows remain between the top and bottom bands; with t = 2 and
       h = 4 those two already fill the rectangle. */
    if (t > 0 && 2 * t < h) {
        for (int r = y + t; r < y + h - t; ++r) {
            yuyv_run(image, width, r, x, t, yuv);
            yuyv_run(image, width, r, x + w - t, t, yuv);
        }
    }
    return 0;
}

enum { SEG_TOP, SEG_MIDDLE, SEG_BOTTOM, SEG_UPPER_LEFT, SEG_UPPER_RIGHT, SEG_LOWER_LEFT, SEG_LOWER_RIGHT };

/* lit segments per digit, bit k = segment k in the order above */
static const uint8_t glyphs[10] = {
    0x7D, /* 0: all but middle */
    0x28, /* 1: the two left segments */
    0x37, /* 2 */
    0x57, /* 3 */
    0x5A, /* 4 */
    0x4F, /* 5 */
    0x6F, /* 6 */
    0x51, /* 7 */
    0x7F, /* 8 */
    0x5F, /* 9 */
};

/* A digit is L + 2t wide and 2L + 3t tall: horizontal bars are inset by t, and vertical bars fill
   the gaps between them, so no two segments overlap. */
static void draw_segment(uint8_t *image, int width, int seg, int x, int y, int L, int t, int colour)
{
    osd_rect_s r = {0, 0, 0, 0, colour, 0, 1};
    switch (seg) {
    case SEG_TOP:         r.x = x + t;     r.y = y;             r.width = L; r.height = t; break;
    case SEG_MIDDLE:      r.x = x + t;     r.y = y + L + t;     r.width = L; r.height = t; break;
    case SEG_BOTTOM:      r.x = x + t;     r.y = y + 2 * L + 2 * t; r.width = L; r.height = t; break;
    case SEG_UPPER_LEFT:  r.x = x;         r.y = y + t;         r.width = t; r.height = L; break;
    case SEG_UPPER_RIGHT: r.x = x + L + t; r.y = y + t;         r.width = t; r.height = L; break;
    case SEG_LOWER_LEFT:  r.x = x;         r.y = y + L + 2 * t; r.width = t; r.height = L; break;
    default:              r.x = x + L + t; r.y = y + L + 2 * t; r.width = t; r.height = L; break;
    }
    osd_yuyv_draw_rect(image, width, &r);
}

int osd_yuyv_draw_simple_number(uint8_t *image, int width, const osd_rect_s *number)
{
    if (!image || !number) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return -1;
    }
    /* The rectangle fields are reused here: width is the segment length, height its thickness,
       colour the value to print and line_width the actual colour. */
    int x = number->x, y = number->y, L = number->width, t = number->height;
    int value = number->colour, colour = number->line_width;
    /* Negating in unsigned arithmetic also handles the smallest int, whose magnitude 2147483648
       has ten digits and just fills the array. */
    uint32_t mag = value < 0 ? (uint32_t)0 - (uint32_t)value : (uint32_t)value;
    int digits[10], n = 0;
    /* Digits come out lowest first, so 305 is stored as 5, 0, 3 and drawn backwards. The test at
       the end lets zero produce one digit. */
    do {
        digits[n++] = (int)(mag % 10);
        mag /= 10;
    } while (mag);
    if (value < 0) {
        draw_segment(image, width, SEG_MIDDLE, x, y, L, t, colour);
        x += L + 4 * t;
    }
    for (int i = n - 1; i >= 0; --i) {
        for (int seg = 0; seg < 7; ++seg)
            if (glyphs[digits[i]] & (1u << seg))
                draw_segment(image, width, seg, x, y, L, t, colour);
        /* The advance leaves a gap of 2t: with L = 10 and t = 2 a digit is 14 wide and the next
           one starts 18 columns on. */
        x += L + 4 * t;
    }
    return 0;
}
