/*
 * Turns a source quad, or a camera field of view and pitch, into the remap map and window held by
 * a merge_remap_task_s. The update functions share one path: validate, obtain four float corners,
 * settle the output window, check that its map fits the task's buffer, build the map, and only
 * then store the new geometry. A failed call therefore leaves the task's fields and map as they
 * were. Corner points can also be computed on their own, from angles or slide amounts, with no
 * task involved.
 */
#include "convex_quad_to_rect_perspective_api.h"

#include <math.h>
#include <stddef.h>

#include "linear_geometry.h"
#include "perspective_merge_map_producor.h"

#define VN_LOG_FILE "convex_quad_to_rect_perspective_api"
#include "perspective_log.h"

/* The builder has to match remap_type because each one writes a different entry layout. An unknown
   type returns -1 with the map untouched. */
static int build_task_map(merge_remap_task_s *task, const pointf_s *quad, int sw, int sh, remap_window_s win)
{
    switch (task->remap_type) {
    case REMAP_TYPE_I420:
        return get_perspective_map_i420(quad, task->map, sw, sh, win);
    case REMAP_TYPE_YUYV:
        return get_perspective_map_yuyv(quad, task->map, sw, sh, win);
    case REMAP_TYPE_I420_TO_YUYV:
        return get_perspective_map_i420_to_yuyv(quad, task->map, sw, sh, win);
    default:
        return -1;
    }
}

/* The window's map must fit the buffer the task was created with. */
static int fits_task(const merge_remap_task_s *task, remap_window_s win)
{
    return task->map && merge_remap_window_check(task->remap_type, win) == 0 &&
           merge_remap_map_size(task->remap_type, win) <= task->map_capacity;
}

/* Keeps v within 0 .. size - 2 so that its neighbour v + 1 is still in the image. With size 1920,
   -5 becomes 0, 1918 stays and 1919 becomes 1918. A size below 2 would make the upper limit
   negative. */
static int32_t clamp_coord(int32_t v, int size)
{
    if (v < 0)
        v = 0;
    return v < size - 1 ? v : size - 2;
}

/* A negative ratio asks for an estimate from the quad, a positive one is used as given, and 0 or
   NaN is refused. The steps after the ordering call read the corners from quad, not from clamped,
   so a caller must not count on its array keeping the original points. */
int general_quad_perspective_task_mmap_update(merge_remap_task_s *task, int src_width, int src_height,
                                              int out_width, int out_height, point_s *quad, float ratio,
                                              int flip)
{
    if (!task || !quad || src_width < 2 || src_height < 2 || out_width <= 0 || out_height <= 0 || flip < 0 ||
        flip > 3 || ratio == 0.0f || isnan(ratio)) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    point_s clamped[4];
    for (int i = 0; i < 4; ++i) {
        clamped[i].x = clamp_coord(quad[i].x, src_width);
        clamped[i].y = clamp_coord(quad[i].y, src_height);
    }
    int ret = quad_points_in_order_ii(clamped, quad);
    if (ret != 0) {
        VN_PSP_ERR("[%s][%s:%s:%d] not vaild quad\n");
        return ret;
    }
    pointf_s fq[4];
    for (int i = 0; i < 4; ++i) {
        fq[i].x = (float)quad[i].x;
        fq[i].y = (float)quad[i].y;
    }
    if (ratio < 0.0f)
        ratio = estimate_quad_wh_ratio(quad);
    /* Collapsed sides surface here: an estimate of 0 / 0 is NaN and fails the comparison, and a
       zero divisor gives infinity. */
    if (!(ratio > 0.0f) || isinf(ratio)) {
        VN_PSP_ERR("[%s][%s:%s:%d] not vaild quad\n");
        return -1;
    }
    remap_window_s win;
    pointf_s ext[4];
    ret = quadrilateral_perspective_area_correct(fq, out_width, out_height, src_width, src_height, flip, ratio,
                                                 task->mode, &win, ext);
    if (ret != 0)
        return ret;
    /* Has to precede the build, which writes the whole window and knows nothing of map_capacity. */
    if (!fits_task(task, win)) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    ret = build_task_map(task, ext, src_width, src_height, win);
    if (ret != 0)
        return ret;
    task->window = win;
    task->frame_x = 0;
    task->frame_y = 0;
    task->frame_width = out_width;
    task->frame_height = out_height;
    task->fill_line_width = 0;
    task->fill_solid = 1;
    task->src_width = src_width;
    task->src_height = src_height;
    task->draw_width = out_width;
    task->draw_height = out_height;
    return 0;
}

static float radians(float degrees) { return (float)((double)degrees * M_PI / 180.0); }

/* Terms shared by the pitch update and the pitch quad generator. */
typedef struct {
    float vfov, lo, hi, a2, g, dy, r;
} pitch_terms;

/* Since -1 / tan(pi/2 - x) equals -tan(x), lo comes to tan(pitch) - tan(pitch - vfov / 2), and the
   sin(a2) used by the callers is cos(pitch + vfov / 2). Nothing is checked, so angles that bring a
   divisor to zero show up as infinite or NaN terms. */
static pitch_terms pitch_compute(int w, int h, float fov_deg, float pitch_deg)
{
    pitch_terms t;
    float fov = radians(fov_deg), pitch = radians(pitch_deg);
    float diag = (float)sqrt((double)((int64_t)w * w + (int64_t)h * h));
    float f = (float)(diag / tan(fov * 0.5));
    t.vfov = (float)(2.0 * atan(0.5 * h / f));
    float t1 = (float)(M_PI / 2 - (pitch - 0.5 * t.vfov));
    float t2 = (float)(-1.0 / tan(t1));
    t.lo = (float)(t2 + tan(pitch));
    t.a2 = (float)(M_PI / 2 - (0.5 * t.vfov + pitch));
    t.hi = (float)(1.0 / tan(t.a2) - 1.0);
    t.g = (float)(cos(pitch) * (t.lo + t.lo));
    t.dy = (float)h * t.g / (t.hi + t.lo);
    t.r = (float)(t.g / (2.0 * sin(0.5 * t.vfov)));
    return t;
}

/* The upper edge is centred: W = 1000 and dx = 400 put its ends at x = 300 and x = 700. Neither
   the sizes nor the angles are checked here; the pitch update tests the result for convexity. */
int get_pitch_correction_quad(int src_width, int src_height, float fov, float pitch, pointf_s out[4])
{
    if (!out) {
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    int W = src_width, H = src_height;
    pitch_terms t = pitch_compute(W, H, fov, pitch);
    float dx = (float)(t.r * sin(t.a2) * H);
    /* the bottom corners first: the desk comes out turned by 180 degrees */
    out[0].x = (float)(W - 2);
    out[0].y = (float)(H - 2);
    out[1].x = 0.0f;
    out[1].y = (float)(H - 2);
    out[2].x = ((float)W - dx) * 0.5f;
    out[2].y = (float)H - t.dy;
    out[3].x = ((float)W + dx) * 0.5f;
    out[3].y = (float)H - t.dy;
    return 0;
}

int pitch_quad_perspective_task_mmap_update(merge_remap_task_s *task, int src_width, int src_height,
                                            int out_width, int out_height, float fov, float pitch)
{
    if (!task || src_width < 2 || src_height < 2 || out_width <= 0 || out_height <= 0) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    pointf_s q[4];
    get_pitch_correction_quad(src_width, src_height, fov, pitch, q);
    if (is_quadrilateral_convex(q) == 0) {
        VN_PSP_ERR("[%s][%s:%s:%d] quad not convex error\n");
        return -2;
    }
    remap_window_s win = {0, 0, out_width, out_height, out_width, out_height};
    if (!fits_task(task, win)) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    int ret = build_task_map(task, q, src_width, src_height, win);
    if (ret != 0)
        return ret;
    /* Only the window and source size are refreshed; the frame, fill and draw fields keep what the
       task already held. */
    task->window = win;
    task->src_width = src_width;
    task->src_height = src_height;
    return 0;
}

/* Not interchangeable with get_pitch_correction_quad: corners go row by row instead of around the
   perimeter, the bottom edge sits on H - 1, and the upper edge is scaled by the width, not the
   height. */
int get_perspective_quad_by_pitch_fov_angle(int width, int height, point_s *out, float fov, float pitch)
{
    if (!out) {
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    int W = width, H = height;
    pitch_terms t = pitch_compute(W, H, fov, pitch);
    double dx = (double)W * ((double)t.r * sin(t.a2));
    int m = (int)lround(dx);
    int dyi = (int)lroundf(t.dy);
    out[0].x = W - 1;
    out[0].y = H - 1;
    out[1].x = 0;
    out[1].y = H - 1;
    /* Both halves drop the same fraction, so the edge keeps its length: W = 1920 and m = 961 give
       1440 and 479, which are 961 apart. */
    out[2].x = (W + m) / 2;
    out[2].y = H - dyi;
    out[3].x = (W - m) / 2;
    out[3].y = H - dyi;
    return 0;
}

int get_perspective_quad_by_slide_param(const point_s *in, point_s *out, double sx, double sy)
{
    if (!in || !out) {
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* A zero or NaN slide still counts as success, but out is not written. */
    if (!(sx != 0.0) || !(sy != 0.0) || isnan(sx) || isnan(sy))
        return 0;
    double x0 = in[0].x, y0 = in[0].y, x1 = in[1].x, y1 = in[1].y;
    double x2 = in[2].x, y2 = in[2].y, x3 = in[3].x, y3 = in[3].y;
    double a0, a1, a2, a3, bx, by;
    int pos = sx > 0, posy = sy > 0;
    /* The signs choose the corner that stays fixed: in[0] when both are positive, in[1] when only
       sx is, in[2] when only sy is, otherwise in[3]. Each branch loads mirrored coordinates so
       that one set of formulas serves all four. */
    if (pos && posy) {
        a0 = x1; a1 = y0; a2 = x0; a3 = y2; bx = x3; by = y3;
    } else if (pos) {
        a0 = x0; a1 = y1; a2 = x1; a3 = y3; bx = x2; by = y2;
    } else if (posy) {
        a0 = x3; a1 = y2; a2 = x2; a3 = y0; bx = x1; by = y1;
    } else {
        a0 = x2; a1 = y3; a2 = x3; a3 = y1; bx = x0; by = y0;
    }
    double ax = fabs(sx), ay = fabs(sy);
    /* For the square (0,0), (100,0), (0,100), (100,100) with sx = sy = 0.5, T is (0,0), P (75,25),
       Q (25,75) and R (67,67). With both slides at 1 the square comes back unchanged. */
    point_s T = {(int32_t)lround(a2), (int32_t)lround(a1)};
    point_s P = {(int32_t)lround(a2 + (a0 - a2) * (1 + ay) / 2), (int32_t)lround(a3 + (a1 - a3) * (1 + ay) / 2)};
    point_s Q = {(int32_t)lround(a0 + (a2 - a0) * (1 + ax) / 2), (int32_t)lround(a1 + (a3 - a1) * (1 + ax) / 2)};
    /* For magnitudes in (0, 1] the divisor equals 1 - (1 - ax) * (1 - ay), so it stays positive.
       Slides of 0.5 give k = 0.5 / 0.75, about 0.667. */
    double k = 0.5 * (ax + ay) / (ax + ay - ax * ay);
    point_s R = {(int32_t)lround(a2 + k * (bx - a2)), (int32_t)lround(a1 + k * (by - a1))};
    if (pos && posy) {
        out[0] = T; out[1] = P; out[2] = Q; out[3] = R;
    } else if (pos) {
        out[0] = P; out[1] = T; out[2] = R; out[3] = Q;
    } else if (posy) {
        out[0] = Q; out[1] = R; out[2] = T; out[3] = P;
    } else {
        out[0] = R; out[1] = Q; out[2] = P; out[3] = T;
    }
    return 0;
}

lib_perspective_version_s lib_perspective_get_version(void)
{
    lib_perspective_version_s v = {1, 1, 1};
    return v;
}
