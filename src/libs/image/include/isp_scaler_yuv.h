/* Crop and bilinear scale (weights in sixteenths of a pixel) of camera images. */
#ifndef VN_ISP_SCALER_YUV_H
#define VN_ISP_SCALER_YUV_H

#include <stdint.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

int image_scale_crop_yuyv(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                          const uint8_t *src, uint8_t *dst);
int image_scale_crop_yuyv2grey(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                               const uint8_t *src, uint8_t *dst);
int image_scale_crop_bgr(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                         const uint8_t *src, uint8_t *dst);
int image_scale_crop_yuv420p(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                             const image_planes_s *src, image_planes_s *dst);
int image_scale_crop_yuv420sp(crect_s crop, int src_width, int src_height, int dst_width, int dst_height,
                              const uint8_t *src, uint8_t *dst);
/* Writes the scaled crop into map_rect of a dst_width x dst_height YUYV image. */
int image_scale_crop_i420toyuyv(crect_s crop, crect_s map_rect, int src_width, int src_height,
                                int dst_width, int dst_height, const uint8_t *src, uint8_t *dst);

#ifdef __cplusplus
}
#endif

#endif
