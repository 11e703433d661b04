/* YUV (BT.601, limited range) to 24-bit BGR / RGB, 16.16 fixed point. */
#ifndef VN_YUV_TO_BGR_H
#define VN_YUV_TO_BGR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Widths must be even, and heights too for the 4:2:0 layouts; otherwise -1. */
int yuv420sp_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height);
int yuv420p_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height);
int yuyv_to_bgr24(const uint8_t *src, uint8_t *dst, int width, int height);
int yuv420sp_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height);
int yuv420p_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height);
int yuyv_to_rgb24(const uint8_t *src, uint8_t *dst, int width, int height);

#ifdef __cplusplus
}
#endif

#endif
