/*
 * Scales, compares and clamps rectangles, and reorders the corners of quads. The functions keep no
 * state and work only on what the caller passes in. Null arguments are logged, but the two
 * rectangle conversions still return 0 for them, so their result does not tell failure from
 * success.
 */
#include "rectangle_operation.h"

#include <stddef.h>

#define VN_LOG_FILE "rectangle_operation"
#include "../image_log.h"

int rect_linear_convert(const crect_s *src, crect_s *dst, const rect_linear_param_s *param)
{
    if (!src || !dst || !param) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return 0;
    }
    float s = param->scale;
    /* Building the result in a local lets src and dst be the same rectangle. Casts truncate
       towards zero and offsets move only the position: x = 15 with scale 0.5 and offset 3 gives
       10.5, stored as 10. */
    crect_s r;
    r.x = (int32_t)((float)src->x * s + (float)param->x_offset);
    r.y = (int32_t)((float)src->y * s + (float)param->y_offset);
    r.width = (int32_t)((float)src->width * s);
    r.height = (int32_t)((float)src->height * s);
    *dst = r;
    return 0;
}

bool is_rect_equal(const crect_s *a, const crect_s *b)
{
    if (!a || !b) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return false;
    }
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

bool is_ivsrect_equal(const ivsrect_s *a, const ivsrect_s *b)
{
    if (!a || !b) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return false;
    }
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

/* The lower bound is applied last and wins when the bounds cross: for an image one pixel wide hi
   is -1 and the result is 0. */
static int32_t clamp_i(int64_t v, int64_t lo, int64_t hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return (int32_t)v;
}

int clamp_rect_s32(const crect_s *src, crect_s *dst, int width, int height)
{
    if (!src || !dst) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer");
        return 0;
    }
    int32_t x0 = clamp_i(src->x, 0, (int64_t)width - 2);
    int32_t y0 = clamp_i(src->y, 0, (int64_t)height - 2);
    /* The inclusive right edge is summed in 64 bits so that extreme inputs cannot overflow. In a
       width of 100, x = -10 with width 30 ends at 19 and becomes x 0, width 20. A start at 150 is
       pulled back to 98, leaving two columns. */
    int32_t right = clamp_i((int64_t)src->x + src->width - 1, 0, (int64_t)width - 1);
    int32_t bottom = clamp_i((int64_t)src->y + src->height - 1, 0, (int64_t)height - 1);
    int32_t w = right - x0 + 1, h = bottom - y0 + 1;
    dst->x = x0;
    dst->y = y0;
    dst->width = w > 0 ? w : 0;
    dst->height = h > 0 ? h : 0;
    return 0;
}

/* new slot k receives old corner order[k] */
static const int flip_orders[4][4] = {
    {0, 1, 2, 3},
    {1, 0, 3, 2},
    {3, 2, 1, 0},
    {2, 3, 0, 1},
};

/* Each order is its own inverse, so the same flip applied twice restores the quad. Values outside
   the accepted range leave the points alone and still return 0. */
int flip_quad_points(pointf_s quad[4], int flip)
{
    if (!quad) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    if (flip < QUAD_FLIP_MIRROR || flip > QUAD_FLIP_ROTATE_180)
        return 0;
    /* The copy is needed because slots are overwritten while later ones still need the old
       corners. */
    pointf_s q[4] = {quad[0], quad[1], quad[2], quad[3]};
    for (int k = 0; k < 4; ++k)
        quad[k] = q[flip_orders[flip][k]];
    return 0;
}

int flip_quad_points_ii(point_s quad[4], int flip)
{
    if (!quad) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    if (flip < QUAD_FLIP_MIRROR || flip > QUAD_FLIP_ROTATE_180)
        return 0;
    point_s q[4] = {quad[0], quad[1], quad[2], quad[3]};
    for (int k = 0; k < 4; ++k)
        quad[k] = q[flip_orders[flip][k]];
    return 0;
}
