#include "yuv_to_bgr.h"

#include <stddef.h>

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
    for (size_t i = 0; i < H / 2; ++i) {
        const uint8_t *y0 = src + 2 * i * W, *y1 = y0 + W;
        uint8_t *d0 = dst + 2 * i * 3 * W, *d1 = d0 + 3 * W;
        for (size_t j = 0; j < W / 2; ++j) {
            int u, v;
            if (layout == LAYOUT_NV12) {
                u = chroma[i * W + 2 * j];
                v = chroma[i * W + 2 * j + 1];
            } else {
                u = chroma[i * (W / 2) + j];
                v = chroma[W * H / 4 + i * (W / 2) + j];
            }
            put_pixel(d0 + 6 * j, y0[2 * j], u, v, b_at);
            put_pixel(d0 + 6 * j + 3, y0[2 * j + 1], u, v, b_at);
            put_pixel(d1 + 6 * j, y1[2 * j], u, v, b_at);
            put_pixel(d1 + 6 * j + 3, y1[2 * j + 1], u, v, b_at);
        }
    }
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
    size_t pairs = (size_t)w / 2 * (size_t)h;
    for (size_t k = 0; k < pairs; ++k) {
        const uint8_t *s = src + 4 * k;
        put_pixel(dst + 6 * k, s[0], s[1], s[3], b_at);
        put_pixel(dst + 6 * k + 3, s[2], s[1], s[3], b_at);
    }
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
