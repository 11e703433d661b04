/* Remap tasks: apply a precomputed remap map to frames and fill the margins. */
#ifndef VN_MERGE_REMAP_IMAGE_H
#define VN_MERGE_REMAP_IMAGE_H

#include <stddef.h>
#include <stdint.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    REMAP_TYPE_I420 = 0,         /* I420 source to I420 output */
    REMAP_TYPE_YUYV = 1,         /* YUYV source to YUYV output */
    REMAP_TYPE_I420_TO_YUYV = 2, /* I420 source to YUYV output */
};

typedef struct merge_remap_task_s {
    remap_window_s window;
    int32_t frame_x;
    int32_t frame_y;
    int32_t frame_width;
    int32_t frame_height;
    int32_t fill_colour;
    int32_t fill_line_width;
    int32_t fill_solid;
    int32_t remap_type;
    int32_t src_width;
    int32_t src_height;
    int32_t draw_width;
    int32_t draw_height;
    uint8_t *map;
    int32_t mode;  /* -1: no margin fill */
    size_t map_capacity;  /* bytes held by map */
} merge_remap_task_s;

/* 0 when the window lies inside its output image (and, for the YUYV outputs, x, width and
 * out_width are even); -1 otherwise or for an unknown type. */
int merge_remap_window_check(int remap_type, remap_window_s window);
/* Bytes a map of this type needs for a checked window. Type 0 holds the luma entries,
 * then one U and one V entry per even output column and row of the window. */
size_t merge_remap_map_size(int remap_type, remap_window_s window);
/* Even output columns (or rows) in [start, start + length) that have a chroma sample
 * in an output of out_length. */
int merge_remap_chroma_count(int start, int length, int out_length);

int merge_remap_task_create(int width, int height, int remap_type, int mode, int fill_colour,
                            merge_remap_task_s **task);
/* dst first, src second. */
int merge_remap_image_task_run(merge_remap_task_s *task, image_planes_s dst, image_planes_s src);
int merge_remap_task_destory(merge_remap_task_s **task);

int remap_image_interpolation_i420_merge(image_planes_s *dst, const image_planes_s *src, const uint8_t *map,
                                         int src_width, int src_height, remap_window_s window);
int remap_image_interpolation_yuyv_merge(uint8_t *dst, const uint8_t *src, const uint8_t *map, int src_width,
                                         remap_window_s window);
int remap_image_interpolation_i420_to_yuyv_merge(uint8_t *dst, const image_planes_s *src, const uint8_t *map,
                                                 int src_width, int src_height, remap_window_s window);

#ifdef __cplusplus
}
#endif

#endif
