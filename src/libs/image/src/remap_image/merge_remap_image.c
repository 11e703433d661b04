/*
 * Renders a window of an output image by walking a prebuilt map of source indices and blend
 * weights, for I420, YUYV, or I420 to YUYV. Luma is blended from four neighbouring samples and
 * chroma is picked from one. A task owns the map buffer and carries the geometry; running it
 * checks that the map fits, fills the window and then optionally paints the frame around it. The
 * map is read strictly in sequence, so its builder and these loops must agree on layout and
 * window. Source indices are used unchecked, so the map must have been made for the same source
 * size.
 */
#include "merge_remap_image.h"

#include <stdlib.h>
#include <string.h>

#include "osd_rect.h"

#define VN_LOG_FILE "merge_remap_image"
#include "../image_log.h"

/* Copying bytes avoids alignment and aliasing trouble when an index is read out of the byte map.
   The index is in the machine's own byte order. */
static inline uint32_t rd32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

/* Counts the even positions in the range, since those are the ones that carry a chroma sample.
   Start 3 and length 4 cover 3 to 6, so (7 + 1) / 2 - (3 + 1) / 2 = 2, namely 4 and 6. */
int merge_remap_chroma_count(int start, int length, int out_length)
{
    int64_t end = (int64_t)start + length;
    /* With an odd output length the last position has no chroma sample: 7 gives a limit of 6. */
    int64_t limit = 2 * (int64_t)(out_length / 2);
    if (end > limit)
        end = limit;
    if (start < 0 || end <= start)
        return 0;
    return (int)((end + 1) / 2 - ((int64_t)start + 1) / 2);
}

/* Empty windows pass this check. Sums are taken in 64 bits so that a large offset plus size cannot
   wrap around and look valid. */
int merge_remap_window_check(int remap_type, remap_window_s w)
{
    if (remap_type < REMAP_TYPE_I420 || remap_type > REMAP_TYPE_I420_TO_YUYV)
        return -1;
    if (w.x < 0 || w.y < 0 || w.width < 0 || w.height < 0 || w.out_width < 0 || w.out_height < 0)
        return -1;
    if ((int64_t)w.x + w.width > w.out_width || (int64_t)w.y + w.height > w.out_height)
        return -1;
    /* YUYV output is written in pixel pairs, so a window has to start and end on a pair; OR-ing
       the values tests all three low bits at once. */
    if (remap_type != REMAP_TYPE_I420 && ((w.x | w.width | w.out_width) & 1))
        return -1;
    return 0;
}

/* Returns 0 both for an invalid window and for an empty one, so a caller that must tell them apart
   also needs the window check. */
size_t merge_remap_map_size(int remap_type, remap_window_s w)
{
    if (merge_remap_window_check(remap_type, w) != 0)
        return 0;
    size_t px = (size_t)w.width * (size_t)w.height;
    if (remap_type == REMAP_TYPE_I420) {
        /* I420 maps hold 8 bytes per luma pixel, then a 4-byte U index and a 4-byte V index per
           chroma sample. A 4x2 window at the origin takes 8 * 8 + 8 * 2 = 80 bytes; the YUYV types
           take 12 * 8 = 96. */
        size_t nc = (size_t)merge_remap_chroma_count(w.x, w.width, w.out_width) *
                    (size_t)merge_remap_chroma_count(w.y, w.height, w.out_height);
        return 8 * px + 8 * nc;
    }
    return 12 * px;
}

/* Weights are in 64ths and must not sum above 64, or the byte cast would wrap. Four weights of 16
   over 100, 100, 200, 200 give 9600 >> 6 = 150. All four samples are read even at weight zero, so
   the index needs a readable neighbour to the right and below. */
static inline uint8_t blend(const uint8_t *s, const uint8_t *e, size_t dx, size_t dy)
{
    return (uint8_t)((e[0] * s[0] + e[1] * s[dx] + e[2] * s[dy] + e[3] * s[dx + dy]) >> 6);
}

int remap_image_interpolation_i420_merge(image_planes_s *dst, const image_planes_s *src, const uint8_t *map,
                                         int src_width, int src_height, remap_window_s win)
{
    if (!dst || !src || !map || src_width < 0 || src_height < 0 || !dst->y || !src->y ||
        merge_remap_window_check(REMAP_TYPE_I420, win) != 0) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    size_t sw = (size_t)src_width, sarea = sw * (size_t)src_height;
    size_t ow = (size_t)win.out_width, oarea = ow * (size_t)win.out_height;
    const uint8_t *sy = src->y, *su = src->u, *sv = src->v;
    /* A single missing chroma pointer switches both to the contiguous layout, with V starting at
       five quarters of the luma area. */
    if (!su || !sv) {
        su = sy + sarea;
        sv = sy + sarea * 5 / 4;
    }
    uint8_t *dy = dst->y, *du = dst->u, *dv = dst->v;
    if (!du || !dv) {
        du = dy + oarea;
        dv = du + oarea / 4;
    }
    const uint8_t *e = map;
    /* This loop leaves e just past the luma entries, which is where the U indices begin; the V
       indices follow them as a separate block. */
    for (int r = win.y; r < win.y + win.height; ++r) {
        uint8_t *out = dy + (size_t)r * ow + (size_t)win.x;
        for (int c = 0; c < win.width; ++c, e += 8)
            out[c] = blend(sy + rd32(e), e + 4, 1, sw);
    }
    /* chroma entries exist for the even output columns and rows of the window */
    int ncols = merge_remap_chroma_count(win.x, win.width, win.out_width);
    int nrows = merge_remap_chroma_count(win.y, win.height, win.out_height);
    /* Rounding up finds the first even column in the window: at x = 3 that is column 4, chroma
       column 2. */
    int c0 = (win.x + 1) / 2, r0 = (win.y + 1) / 2;
    size_t cw = ow / 2;
    const uint8_t *ut = e, *vt = e + 4 * (size_t)ncols * (size_t)nrows;
    for (int i = 0; i < nrows; ++i) {
        uint8_t *uo = du + (size_t)(r0 + i) * cw + (size_t)c0;
        uint8_t *vo = dv + (size_t)(r0 + i) * cw + (size_t)c0;
        for (int j = 0; j < ncols; ++j, ut += 4, vt += 4) {
            uo[j] = su[rd32(ut)];
            vo[j] = sv[rd32(vt)];
        }
    }
    return 0;
}

/* YUYV out of a window's merge map: luma blended from sy (dx to the next sample, dy to the
 * next row), chroma picked from su and sv. Inlined so that dx stays a constant. */
static inline __attribute__((always_inline)) void merge_yuyv_window(uint8_t *dst, const uint8_t *sy, const uint8_t *su,
                                                                    const uint8_t *sv, size_t dx, size_t dy,
                                                                    const uint8_t *map, remap_window_s win)
{
    size_t ow = (size_t)win.out_width;
    const uint8_t *e = map;
    for (int r = win.y; r < win.y + win.height; ++r) {
        uint8_t *out = dst + 2 * ((size_t)r * ow + (size_t)win.x);
        /* Each 24-byte step serves one pixel pair: luma index and weights, U index, second luma
           index and weights, V index. */
        for (int c = 0; c < win.width; c += 2, e += 24, out += 4) {
            out[0] = blend(sy + rd32(e), e + 4, dx, dy);
            out[1] = su[rd32(e + 8)];
            out[2] = blend(sy + rd32(e + 12), e + 16, dx, dy);
            out[3] = sv[rd32(e + 20)];
        }
    }
}

int remap_image_interpolation_yuyv_merge(uint8_t *dst, const uint8_t *src, const uint8_t *map, int src_width,
                                         remap_window_s win)
{
    if (!dst || !src || !map || src_width < 0 || merge_remap_window_check(REMAP_TYPE_YUYV, win) != 0) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    /* Packed luma samples lie two bytes apart. Passing the same base for luma and chroma means
       that the map's chroma indices are byte offsets of the U and V bytes themselves. */
    size_t dy = 2 * (size_t)src_width;
    merge_yuyv_window(dst, src, src, src, 2, dy, map, win);
    return 0;
}

int remap_image_interpolation_i420_to_yuyv_merge(uint8_t *dst, const image_planes_s *src, const uint8_t *map,
                                                 int src_width, int src_height, remap_window_s win)
{
    if (!dst || !src || !map || !src->y || src_width < 0 || src_height < 0 ||
        merge_remap_window_check(REMAP_TYPE_I420_TO_YUYV, win) != 0) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    size_t sw = (size_t)src_width, sarea = sw * (size_t)src_height;
    const uint8_t *sy = src->y, *su = src->u, *sv = src->v;
    if (!su || !sv) {
        su = sy + sarea;
        sv = sy + sarea * 5 / 4;
    }
    merge_yuyv_window(dst, sy, su, sv, 1, sw, map, win);
    return 0;
}

/* On success the caller owns the task and releases it with the destroy function; on failure *task
   is left untouched. The window, frame, drawing and source sizes start at zero and the map
   contents are uninitialised, so both must be filled in before a useful run. */
int merge_remap_task_create(int width, int height, int remap_type, int mode, int fill_colour,
                            merge_remap_task_s **task)
{
    if (!task) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    if (remap_type < 0 || remap_type >= 3) {
        VN_IMG_ERR("[%s][%s:%s:%d] remap_type:%d not support \n", remap_type);
        return -1;
    }
    if (width <= 0 || height <= 0) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    /* For I420, 8 luma bytes plus a quarter of 8 chroma bytes make 10 per pixel. One spare row is
       added below: 640x480 reserves 640 * 10 * 481 = 3078400 bytes. */
    size_t per_pixel = remap_type == REMAP_TYPE_I420 ? 10 : 12;
    merge_remap_task_s *t = calloc(1, sizeof *t);
    if (!t) {
        VN_IMG_ERR("[%s][%s:%s:%d] no memory\n");
        return -1;
    }
    t->map_capacity = (size_t)width * per_pixel * ((size_t)height + 1);
    t->map = malloc(t->map_capacity);
    if (!t->map) {
        free(t);
        VN_IMG_ERR("[%s][%s:%s:%d] no memory\n");
        return -1;
    }
    t->remap_type = remap_type;
    t->mode = mode;
    t->fill_colour = fill_colour;
    *task = t;
    return 0;
}

/* Clip a margin band to the drawing area; 0 when nothing is left to draw. */
static int clip_band(osd_rect_s *r, int draw_w, int draw_h, int yuyv)
{
    /* The edges are widened to 64 bits before clipping. With a drawing width of 100, a YUYV band
       from 97 to 100 would spill to column 100, so it shrinks to two pixels. */
    int64_t x0 = r->x, y0 = r->y, x1 = (int64_t)r->x + r->width, y1 = (int64_t)r->y + r->height;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > draw_w) x1 = draw_w;
    if (y1 > draw_h) y1 = draw_h;
    /* a YUYV run writes whole pairs: keep the last pair inside the row */
    if (yuyv && ((x1 - x0) & 1) && x0 + (x1 - x0 + 1) > draw_w)
        --x1;
    if (x1 <= x0 || y1 <= y0)
        return 0;
    r->x = (int32_t)x0;
    r->y = (int32_t)y0;
    r->width = (int32_t)(x1 - x0);
    r->height = (int32_t)(y1 - y0);
    return 1;
}

/* Top and bottom bands span the whole frame, and the side bands only the window's rows. For a
   100x100 frame at the origin and a 60x50 window at (10, 20) these are 100x20, 100x30, 10x50 and
   30x50. Rows are addressed by draw_width here but by out_width in the merge, so the two must
   agree. */
static void fill_margins(const merge_remap_task_s *t, image_planes_s *dst)
{
    const remap_window_s *w = &t->window;
    int fx = t->frame_x, fy = t->frame_y, fw = t->frame_width, fh = t->frame_height;
    const int32_t bands[4][4] = {
        {fx, fy, fw, w->y - fy},
        {fx, w->y + w->height, fw, fy + fh - (w->y + w->height)},
        {fx, w->y, w->x - fx, w->height},
        {w->x + w->width, w->y, fx + fw - (w->x + w->width), w->height},
    };
    int yuyv = t->remap_type != REMAP_TYPE_I420;
    for (int i = 0; i < 4; ++i) {
        osd_rect_s r = {bands[i][0], bands[i][1], bands[i][2], bands[i][3], t->fill_colour, 0, 1};
        if (!clip_band(&r, t->draw_width, t->draw_height, yuyv))
            continue;
        if (yuyv)
            osd_yuyv_draw_rect(dst->y, t->draw_width, &r);
        else
            osd_i420_draw_rect(dst, t->draw_width, t->draw_height, &r);
    }
}

int merge_remap_image_task_run(merge_remap_task_s *task, image_planes_s dst, image_planes_s src)
{
    if (!task) {
        VN_IMG_ERR("[%s][%s:%s:%d] pointer null\n");
        return -1;
    }
    /* a map that does not fit the task's buffer was never built into it */
    size_t need = merge_remap_map_size(task->remap_type, task->window);
    /* The check is repeated because a needed size of 0 alone would let an invalid window through. */
    if (!task->map || merge_remap_window_check(task->remap_type, task->window) != 0 || need > task->map_capacity) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    int ret;
    switch (task->remap_type) {
    case REMAP_TYPE_I420:
        ret = remap_image_interpolation_i420_merge(&dst, &src, task->map, task->src_width, task->src_height,
                                                   task->window);
        break;
    case REMAP_TYPE_YUYV:
        ret = remap_image_interpolation_yuyv_merge(dst.y, src.y, task->map, task->src_width, task->window);
        break;
    /* Only the I420 to YUYV type can arrive here, since the window check has rejected any type
       outside the known range. */
    default:
        ret = remap_image_interpolation_i420_to_yuyv_merge(dst.y, &src, task->map, task->src_width,
                                                           task->src_height, task->window);
        break;
    }
    /* Margins are drawn only after a successful merge; mode -1 turns them off and leaves the
       pixels around the window as they were. */
    if (ret == 0 && task->mode != -1)
        fill_margins(task, &dst);
    return ret;
}

/* Accepts a null handle or an already cleared one. Clearing the caller's pointer makes a second
   call do nothing. */
int merge_remap_task_destory(merge_remap_task_s **task)
{
    if (task && *task) {
        free((*task)->map);
        free(*task);
        *task = NULL;
    }
    return 0;
}
