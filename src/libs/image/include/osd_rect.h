/* Colour codes and rectangle / seven-segment drawing on I420 and YUYV frames.
 * Nothing is clipped: every rectangle must lie inside the image. */
#ifndef VN_OSD_RECT_H
#define VN_OSD_RECT_H

#include <stdint.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

int code2bgr(int code);
/* Y | U << 8 | V << 16, full range. */
int code2yuv(int code);
void osd_i420_draw_rect_solid(image_planes_s *image, int width, int height, const osd_rect_s *rect);
int osd_i420_draw_rect(image_planes_s *image, int width, int height, const osd_rect_s *rect);
int osd_yuyv_draw_rect(uint8_t *image, int width, const osd_rect_s *rect);
/* number: x, y, segment length (width), thickness (height), value (colour), colour code (line_width). */
int osd_yuyv_draw_simple_number(uint8_t *image, int width, const osd_rect_s *number);

#ifdef __cplusplus
}
#endif

#endif
