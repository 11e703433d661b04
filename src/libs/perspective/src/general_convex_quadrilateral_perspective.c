/*
 * Fits a straightened quad of a given aspect ratio into an output of another shape and finds the
 * window it occupies. The quad is first extended so that its four corners belong to the corners of
 * the whole output, bars included. The margins then come either from the aspect ratio alone or, in
 * mode 1, from a search for the outermost lines that still have source pixels behind them.
 * Flipping comes last, and the result is a centred window plus the extended quad from which the
 * map is built.
 */
#include <math.h>
#include <stddef.h>

#include "convex_quad_to_rect_perspective_api.h"
#include "perspective_merge_map_producor.h"
#include "rectangle_operation.h"

#define VN_LOG_FILE "general_convex_quadrilateral_perspective"
#include "perspective_log.h"

static double side(point_s a, point_s b)
{
    int64_t dx = (int64_t)a.x - b.x, dy = (int64_t)a.y - b.y;
    return sqrt((double)(dx * dx + dy * dy));
}

/* Sums opposite sides, so the points must run around the perimeter with the 0-1 side as the width.
   Sides of 200, 100, 200 and 100 give 400 / 200 = 2. The -1 for null is not a valid ratio and
   fails the callers' > 0 test. */
float estimate_quad_wh_ratio(const point_s *q)
{
    if (!q) {
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1.0f;
    }
    double d01 = side(q[0], q[1]), d12 = side(q[1], q[2]), d23 = side(q[2], q[3]), d30 = side(q[3], q[0]);
    return (float)(d01 + d23) / (float)(d12 + d30);
}

/* Both end points of an output line, mapped through the extended quad, lie inside the source. */
static int line_inside(const pointf_s *ext, float x0, float y0, float x1, float y1, float w, float h, int sw,
                       int sh)
{
    pointf_s a = {x0, y0}, b = {x1, y1}, ma, mb;
    perspective_point_mapping(ext, &a, &ma, w, h);
    perspective_point_mapping(ext, &b, &mb, w, h);
    float xmax = (float)(sw - 2), ymax = (float)(sh - 2);
    /* A projective mapping keeps lines straight, which is why two end points can stand for the
       line. NaN fails these comparisons and so counts as outside. */
    return ma.x > 0.0f && ma.x < xmax && ma.y > 0.0f && ma.y < ymax && mb.x > 0.0f && mb.x < xmax &&
           mb.y > 0.0f && mb.y < ymax;
}

/* Even margins keep the window aligned with the two-pixel chroma pairs of the maps: 3 becomes 4. */
static int even_up(int v) { return v + (v % 2); }

int quadrilateral_perspective_area_correct(const pointf_s *src_quad, int out_width, int out_height, int src_width,
                                           int src_height, int flip, float ratio, int mode,
                                           remap_window_s *window, pointf_s *quad_out)
{
    if (!src_quad || !window || !quad_out) {
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    if (!(ratio > 0.0f) || isinf(ratio) || out_width <= 0 || out_height <= 0) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    float W = (float)out_width, H = (float)out_height;
    /* The height the picture needs at full width. For a 1920 x 1080 output and ratio 2 it is 960,
       leaving bars of h = 60 above and below; ratio 1.5 takes the other branch with m = 150 at
       each side. */
    float hr = W / ratio;
    pointf_s ext[4];
    float mx, my;
    int bars_above = H > hr;
    float h = 0.0f, m = 0.0f;
    if (bars_above) {
        h = (H - hr) * 0.5f;
        float hp = H - 2.0f * h;
        /* Output corners seen from the picture's own origin. With h = 60, output row 0 is picture
           row -60 and row 1079 is 1019; scaled by hp = 960, they extend the quad past its edges. */
        const pointf_s corners[4] = {{0.0f, -h}, {W - 1.0f, -h}, {W - 1.0f, H - h - 1.0f}, {0.0f, H - h - 1.0f}};
        for (int i = 0; i < 4; ++i)
            perspective_point_mapping(src_quad, &corners[i], &ext[i], W, hp);
        mx = 0.0f;
        my = ceilf(h);
    } else {
        m = (W - ratio * H) * 0.5f;
        float wp = (float)((double)W - 2.0 * (double)m);
        const pointf_s corners[4] = {{-m, 0.0f}, {W - m - 1.0f, 0.0f}, {W - m - 1.0f, H - 1.0f}, {-m, H - 1.0f}};
        for (int i = 0; i < 4; ++i)
            perspective_point_mapping(src_quad, &corners[i], &ext[i], wp, H);
        mx = ceilf(m);
        my = 0.0f;
    }
    /* The source size matters only in this mode. */
    if (mode == 1) {
        if (bars_above) {
            int ch = (int)ceilf(h);
            int top = 0, bottom = out_height - 1;
            for (int r = 0; r <= ch; ++r)
                if (line_inside(ext, 0.0f, (float)r, W - 1.0f, (float)r, W, H, src_width, src_height)) {
                    top = r;
                    break;
                }
            for (int r = out_height - 1; r >= out_height - ch - 1; --r)
                if (line_inside(ext, 0.0f, (float)r, W - 1.0f, (float)r, W, H, src_width, src_height)) {
                    bottom = r;
                    break;
                }
            /* The larger margin is used on both sides to keep the window centred: top = 12 and
               bottom = 1059 of 1080 rows give max(20, 12) = 20. */
            int v = out_height - 1 - bottom;
            my = ceilf((float)(v > top ? v : top));
            mx = 0.0f;
        } else {
            int cm = (int)ceilf(m);
            int left = 0, right = out_width - 1;
            if (cm >= -99) {
                int last = cm + 99 > 0 ? cm + 99 : 0;
                /* The search runs up to 99 columns beyond the nominal margin. c is only a
                   coordinate to map and never an array index. */
                for (int c = 0; c <= last; ++c)
                    if (line_inside(ext, (float)c, 0.0f, (float)c, H - 1.0f, W, H, src_width, src_height)) {
                        left = c;
                        break;
                    }
                for (int c = out_width - 1; c >= out_width - cm - 100; --c)
                    if (line_inside(ext, (float)c, 0.0f, (float)c, H - 1.0f, W, H, src_width, src_height)) {
                        right = c;
                        break;
                    }
            }
            int v = out_width - 1 - right;
            mx = ceilf((float)(v > left ? v : left));
            my = 0.0f;
        }
    }
    /* Must follow the search, which needs ext in unflipped output order. Equal margins on opposite
       sides let the window stay as it is. */
    flip_quad_points(ext, flip);
    int imx = even_up((int)mx), imy = even_up((int)my);
    /* a margin wider than half the output leaves an empty window, never a negative one */
    if (imx < 0) imx = 0;
    if (imy < 0) imy = 0;
    if (2 * imx > out_width) imx = out_width / 2;
    if (2 * imy > out_height) imy = out_height / 2;
    window->x = imx;
    window->y = imy;
    window->width = out_width - 2 * imx;
    window->height = out_height - 2 * imy;
    window->out_width = out_width;
    window->out_height = out_height;
    for (int i = 0; i < 4; ++i)
        quad_out[i] = ext[i];
    return 0;
}
