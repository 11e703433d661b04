/* Rectangle mapping, comparison and clamping; corner re-labelling after a flip. */
#ifndef VN_RECTANGLE_OPERATION_H
#define VN_RECTANGLE_OPERATION_H

#include <stdbool.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flip codes of both flip functions: 0 none, 1 mirror left-right,
 * 2 mirror top-bottom, 3 turn by 180 degrees. */
enum {
    QUAD_FLIP_NONE = 0,
    QUAD_FLIP_MIRROR = 1,
    QUAD_FLIP_UPSIDE_DOWN = 2,
    QUAD_FLIP_ROTATE_180 = 3,
};

int rect_linear_convert(const crect_s *src, crect_s *dst, const rect_linear_param_s *param);
bool is_rect_equal(const crect_s *a, const crect_s *b);
bool is_ivsrect_equal(const ivsrect_s *a, const ivsrect_s *b);
int clamp_rect_s32(const crect_s *src, crect_s *dst, int width, int height);
int flip_quad_points(pointf_s quad[4], int flip);
int flip_quad_points_ii(point_s quad[4], int flip);

#ifdef __cplusplus
}
#endif

#endif
