/* Planar 4:2:0 YUV to 32-bit BGRA (alpha 255), optionally mirrored left-right. */
#ifndef VN_YUV420P_TO_BGRA_H
#define VN_YUV420P_TO_BGRA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    YUV_MATRIX_BT601 = 0,
    YUV_MATRIX_BT709 = 1
};

/* Chroma is taken from the nearest sample (x / 2, y / 2); full_range != 0 reads 0..255 luma
 * and chroma, otherwise 16..235 / 16..240. mirror != 0 writes each row right to left. Every
 * channel is within 1 of the exact conversion rounded. dst rows are width * 4 bytes at
 * dst_stride. Returns 0, or -1 for a null plane, a size below 1 or an unknown matrix. */
int yuv420p_to_bgra32(const uint8_t *y, int y_stride, const uint8_t *u, int u_stride, const uint8_t *v, int v_stride,
                      uint8_t *dst, int dst_stride, int width, int height, int matrix, int full_range, int mirror);

#ifdef __cplusplus
}
#endif

#endif
