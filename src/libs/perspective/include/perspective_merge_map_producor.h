/* Remap maps that straighten a source quad (q0 top-left, q1 top-right, q2 bottom-right,
 * q3 bottom-left of the output) into an output window. */
#ifndef VN_PERSPECTIVE_MERGE_MAP_PRODUCOR_H
#define VN_PERSPECTIVE_MERGE_MAP_PRODUCOR_H

#include <stdint.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Map buffers must hold merge_remap_map_size(type, window) bytes. Source positions are
 * clamped into the source, so a map never points outside a src_width x src_height image. */
int get_perspective_map_i420(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window);
int get_perspective_map_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                             remap_window_s window);
int get_perspective_map_i420_to_yuyv(const pointf_s *quad, uint8_t *map, int src_width, int src_height,
                                     remap_window_s window);
int get_perspective_map_i420_ii(const point_s *quad, uint8_t *map, int src_width, int src_height,
                                remap_window_s window);
int get_perspective_map_yuyv_ii(const point_s *quad, uint8_t *map, int src_width, int src_height,
                                remap_window_s window);
int get_perspective_map_i420_to_yuyv_ii(const point_s *quad, uint8_t *map, int src_width, int src_height,
                                        remap_window_s window);

/* Output point of a width x height output to its source point (with the 0.499 offset). */
int perspective_point_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out, float width, float height);
/* Source point to normalised output coordinates (u, v); -1 for a degenerate quad. */
int perspective_point_reverse_mapping(const pointf_s *quad, const pointf_s *in, pointf_s *out);

#ifdef __cplusplus
}
#endif

#endif
