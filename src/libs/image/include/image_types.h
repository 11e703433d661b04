/* Plain data types shared by the image and perspective libraries. */
#ifndef VN_IMAGE_TYPES_H
#define VN_IMAGE_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct point_s {
    int32_t x;
    int32_t y;
} point_s;

typedef struct pointf_s {
    float x;
    float y;
} pointf_s;

/* a*x + b*y + c = 0 */
typedef struct general_linear_param_s {
    float a;
    float b;
    float c;
} general_linear_param_s;

typedef struct xy_range_s {
    float x_min;
    float x_max;
    float y_min;
    float y_max;
} xy_range_s;

/* a*x + b*y = e, c*x + d*y = f */
typedef struct binary_linear_equation_s {
    double a, b, c, d, e, f;
} binary_linear_equation_s;

typedef struct crect_s {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} crect_s;

typedef struct ivsrect_s {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} ivsrect_s;

typedef struct rect_linear_param_s {
    float scale;
    int32_t x_offset;
    int32_t y_offset;
} rect_linear_param_s;

/* Planes of an I420 image. A null u or v means the planes follow each other
 * in one buffer: u at y + W*H, v at u + W*H/4. */
typedef struct image_planes_s {
    uint8_t *y;
    uint8_t *u;
    uint8_t *v;
} image_planes_s;

/* Drawing descriptor; colour is 0x00RRGGBB. */
typedef struct osd_rect_s {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t colour;
    int32_t line_width;
    int32_t solid;
} osd_rect_s;

/* Rectangle of output pixels covered by a remap map, inside an output image of
 * out_width x out_height. */
typedef struct remap_window_s {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t out_width;
    int32_t out_height;
} remap_window_s;

#ifdef __cplusplus
}
#endif

#endif
