/* BGR / BGRA to YUYV (BT.601, limited range) and the BGR/RGB byte swap. */
#ifndef VN_BGR_TO_YUV_H
#define VN_BGR_TO_YUV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* pair_form: each pair is followed by two alpha bytes (255 without a four-byte input);
 * four_byte: BGRA input. Every form but (0, 0) reads the rows bottom to top. */
int bgr_to_yuyv(const uint8_t *src, uint8_t *dst, int width, int height, int pair_form, int four_byte);
/* 1 when both pointers are given, 0 otherwise. src may equal dst. */
int bgr_rgb_reverse(const uint8_t *src, uint8_t *dst, int count);

#ifdef __cplusplus
}
#endif

#endif
