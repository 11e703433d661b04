#include "perspective_merge_map_producor.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "linear_geometry.h"
#include "merge_remap_image.h"

#define VN_LOG_FILE "perspective_merge_map_producor"
#include "perspective_log.h"

/* Terms of the mapping of the unit square onto the quad. */
typedef struct {
    float q0x, q0y; /* q0 + 0.499 */
    float ax, ay, bx, by;
    float alpha, beta;
} proj_f;

static void proj_setup(const pointf_s *q, proj_f *p)
{
    float ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;
    float bx = q[3].x - q[0].x, by = q[3].y - q[0].y;
    float px = q[2].x - q[0].x, py = q[2].y - q[0].y;
    float ab = ax * by - ay * bx;
    p->alpha = (px * by - py * bx) / ab;
    p->beta = (ax * py - ay * px) / ab;
    p->ax = ax;
    p->ay = ay;
    p->bx = bx;
    p->by = by;
    p->q0x = (float)((double)q[0].x + 0.499);
    p->q0y = (float)((double)q[0].y + 0.499);
}

/* Integer position and eighths of one coordinate, kept inside 0 .. size - 1 so that the
 * pair (n, n + 1) is always inside the image. */
static inline void split(float s, int size, int *n, int *f)
{
    if (!(s >= 0.0f)) /* also NaN */
        s = 0.0f;
    if (s > (float)(size - 1))
        s = (float)(size - 1);
    /* s >= 0 here: truncation is floor, and +0.5 in double rounds halves away from zero */
    int N = (int)s;
    int fr = (int)((double)((s - (float)N) * 8.0f) + 0.5);
    if (fr == 8) {
        fr = 0;
        ++N;
    }
    if (N > size - 2) {
        N = size - 2;
        fr = 8;
    }
    *n = N;
    *f = fr;
}

typedef struct {
    int n, m;
    uint8_t w[4];
} sample_s;

typedef struct {
    float *cax, *cay, *cd, *rbx, *rby, *rd;
} tables_s;

static void tables_free(tables_s *t)
{
    free(t->cax);
    free(t->cay);
    free(t->cd);
    free(t->rbx);
    free(t->rby);
    free(t->rd);
}

static int tables_build(const proj_f *p, int out_w, int out_h, tables_s *t)
{
    size_t cw = (size_t)out_w + 1, ch = (size_t)out_h + 1;
    t->cax = malloc(cw * sizeof(float));
    t->cay = malloc(cw * sizeof(float));
    t->cd = malloc(cw * sizeof(float));
    t->rbx = malloc(ch * sizeof(float));
    t->rby = malloc(ch * sizeof(float));
    t->rd = malloc(ch * sizeof(float));
    if (!t->cax || !t->cay || !t->cd || !t->rbx || !t->rby || !t->rd)
        return 0;
    float c0 = p->alpha + p->beta - 1.0f;
    for (int j = 0; j < out_w; ++j) {
        float u = (float)j / (float)out_w;
        t->cax[j] = p->alpha * p->ax * u;
        t->cay[j] = p->alpha * p->ay * u;
        t->cd[j] = (1.0f - p->beta) * u + c0;
    }
    for (int i = 0; i < out_h; ++i) {
        float v = (float)i / (float)out_h;
        t->rbx[i] = p->beta * p->bx * v;
        t->rby[i] = p->beta * p->by * v;
        t->rd[i] = (1.0f - p->alpha) * v;
    }
    return 1;
}

static inline sample_s sample_at(const proj_f *p, const tables_s *t, int j, int i, int sw, int sh)
{
    float d = t->cd[j] + t->rd[i];
    float sx = p->q0x + (t->cax[j] + t->rbx[i]) / d;
    float sy = p->q0y + (t->cay[j] + t->rby[i]) / d;
    sample_s s;
    int fx, fy;
    split(sx, sw, &s.n, &fx);
    split(sy, sh, &s.m, &fy);
    s.w[0] = (uint8_t)((8 - fx) * (8 - fy));
    s.w[1] = (uint8_t)(fx * (8 - fy));
    s.w[2] = (uint8_t)((8 - fx) * fy);
    s.w[3] = (uint8_t)(fx * fy);
    return s;
}

static inline uint8_t *put32(uint8_t *p, uint32_t v)
{
    memcpy(p, &v, sizeof v);
    return p + 4;
}

enum { MAP_OK = 0, MAP_BAD_ARGS = -1, MAP_NO_MEMORY = -2 };

static int build(const pointf_s *quad, uint8_t *map, int sw, int sh, remap_window_s win, int type)
{
    if (!quad || !map || sw < 2 || sh < 2 || merge_remap_window_check(type, win) != 0)
        return MAP_BAD_ARGS;
    proj_f p;
    proj_setup(quad, &p);
    tables_s t = {0};
    if (!tables_build(&p, win.out_width, win.out_height, &t)) {
        tables_free(&t);
        return MAP_NO_MEMORY;
    }
    uint8_t *e = map;
    if (type == REMAP_TYPE_I420) {
        int ncols = merge_remap_chroma_count(win.x, win.width, win.out_width);
        int nrows = merge_remap_chroma_count(win.y, win.height, win.out_height);
        uint8_t *ut = map + 8 * (size_t)win.width * (size_t)win.height;
        uint8_t *vt = ut + 4 * (size_t)ncols * (size_t)nrows;
        int col_end = win.x + win.width, row_end = win.y + win.height;
        int chroma_col_end = 2 * (win.out_width / 2), chroma_row_end = 2 * (win.out_height / 2);
        for (int i = win.y; i < row_end; ++i) {
            int chroma_row = !(i & 1) && i < chroma_row_end;
            for (int j = win.x; j < col_end; ++j) {
                sample_s s = sample_at(&p, &t, j, i, sw, sh);
                e = put32(e, (uint32_t)s.m * (uint32_t)sw + (uint32_t)s.n);
                memcpy(e, s.w, 4);
                e += 4;
                if (chroma_row && !(j & 1) && j < chroma_col_end) {
                    uint32_t c = (uint32_t)(s.m >> 1) * (uint32_t)(sw >> 1) + (uint32_t)(s.n >> 1);
                    ut = put32(ut, c);
                    vt = put32(vt, c);
                }
            }
        }
    } else {
        for (int i = win.y; i < win.y + win.height; ++i) {
            for (int j = win.x; j < win.x + win.width; j += 2) {
                sample_s a = sample_at(&p, &t, j, i, sw, sh);
                sample_s b = sample_at(&p, &t, j + 1, i, sw, sh);
                uint32_t la, lb, u, v;
                if (type == REMAP_TYPE_YUYV) {
                    la = 2 * ((uint32_t)a.m * (uint32_t)sw + (uint32_t)a.n);
                    lb = 2 * ((uint32_t)b.m * (uint32_t)sw + (uint32_t)b.n);
                    u = la + 1 - 2 * (uint32_t)(a.n % 2);
                    v = u + 2;
                } else {
                    la = (uint32_t)a.m * (uint32_t)sw + (uint32_t)a.n;
                    lb = (uint32_t)b.m * (uint32_t)sw + (uint32_t)b.n;
                    u = (uint32_t)(a.n >> 1) + (uint32_t)(sw / 2) * (uint32_t)(a.m >> 1);
                    v = u;
                }
                e = put32(e, la);
                memcpy(e, a.w, 4);
                e = put32(e + 4, u);
                e = put32(e, lb);
                memcpy(e, b.w, 4);
                e = put32(e + 4, v);
            }
        }
    }
    tables_free(&t);
    return MAP_OK;
}

int get_perspective_map_i420(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_I420);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

int get_perspective_map_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_YUYV);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

int get_perspective_map_i420_to_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                                     remap_window_s window)
{
    int ret = build(quad, map, src_width, src_height, window, REMAP_TYPE_I420_TO_YUYV);
    if (ret == MAP_BAD_ARGS)
        VN_PSP_ERR("[%s][%s:%s:%d] null pointer\n");
    else if (ret == MAP_NO_MEMORY)
        VN_PSP_ERR("[%s][%s:%s:%d] no memory\n");
    return ret == MAP_OK ? 0 : -1;
}

static int to_float_quad(const point_s *q, pointf_s *f)
{
    if (!q)
        return -1;
    for (int i = 0; i < 4; ++i) {
        f[i].x = (float)q[i].x;
        f[i].y = (float)q[i].y;
    }
    return 0;
}

#define II_BUILDER(name, builder)                                                                 \
    int name(const point_s *quad, uint8_t *map, int src_width, int src_height, remap_window_s window) \
    {                                                                                             \
        pointf_s f[4];                                                                            \
        if (!map || to_float_quad(quad, f) != 0) {                                                \
            VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");                                     \
            return -1;                                                                            \
        }                                                                                         \
        return builder(f, map, src_width, src_height, window);                                    \
    }

II_BUILDER(get_perspective_map_i420_ii, get_perspective_map_i420)
II_BUILDER(get_perspective_map_yuyv_ii, get_perspective_map_yuyv)
II_BUILDER(get_perspective_map_i420_to_yuyv_ii, get_perspective_map_i420_to_yuyv)

typedef struct {
    double q0x, q0y, ax, ay, bx, by, alpha, beta;
} proj_d;

static void proj_setup_d(const pointf_s *q, proj_d *p)
{
    p->q0x = q[0].x;
    p->q0y = q[0].y;
    p->ax = (double)q[1].x - q[0].x;
    p->ay = (double)q[1].y - q[0].y;
    p->bx = (double)q[3].x - q[0].x;
    p->by = (double)q[3].y - q[0].y;
    double px = (double)q[2].x - q[0].x, py = (double)q[2].y - q[0].y;
    double ab = p->ax * p->by - p->ay * p->bx;
    p->alpha = (px * p->by - py * p->bx) / ab;
    p->beta = (p->ax * py - p->ay * px) / ab;
}

int perspective_point_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out, float width, float height)
{
    if (!quad || !in || !out) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    proj_d p;
    proj_setup_d(quad, &p);
    double u = (double)in->x / (double)width, v = (double)in->y / (double)height;
    double d = (p.alpha + p.beta - 1.0) + (1.0 - p.beta) * u + (1.0 - p.alpha) * v;
    out->x = (float)(p.q0x + 0.499 + (p.alpha * u * p.ax + p.beta * v * p.bx) / d);
    out->y = (float)(p.q0y + 0.499 + (p.alpha * u * p.ay + p.beta * v * p.by) / d);
    return 0;
}

int perspective_point_reverse_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out)
{
    if (!quad || !in || !out) {
        VN_PSP_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    proj_d p;
    proj_setup_d(quad, &p);
    binary_linear_equation_s e1 = {p.ax, p.bx, p.ay, p.by, (double)in->x - p.q0x, (double)in->y - p.q0y};
    double st[2];
    if (solve_binary_linear_equation(&e1, st) != 0)
        return -1;
    double s = st[0], t = st[1], k = p.alpha + p.beta - 1.0;
    binary_linear_equation_s e2 = {(1.0 - p.beta) * s - p.alpha, (1.0 - p.alpha) * s,
                                   (1.0 - p.beta) * t, (1.0 - p.alpha) * t - p.beta, -k * s, -k * t};
    double uv[2];
    if (solve_binary_linear_equation(&e2, uv) != 0)
        return -1;
    out->x = (float)uv[0];
    out->y = (float)uv[1];
    return 0;
}
