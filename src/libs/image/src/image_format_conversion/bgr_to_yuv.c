#include "bgr_to_yuv.h"

#include <stddef.h>

#define VN_LOG_FILE "bgr_to_yuv"
#include "../image_log.h"

static inline int luma(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
static inline int chroma_u(int r, int g, int b) { return (-38 * r - 74 * g + 112 * b + 128) >> 8; }
static inline int chroma_v(int r, int g, int b) { return (112 * r - 94 * g - 18 * b + 128) >> 8; }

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
        for (int p = 0; p < width / 2; ++p, s += 2 * px) {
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
