/* Entry points of the perspective library: write a remap task's map and window from
 * detected corners or from a camera's pitch and field of view. */
#ifndef VN_CONVEX_QUAD_TO_RECT_PERSPECTIVE_API_H
#define VN_CONVEX_QUAD_TO_RECT_PERSPECTIVE_API_H

#include <stdint.h>
#include "image_types.h"
#include "merge_remap_image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct lib_perspective_version_s {
    int32_t major;
    int32_t minor;
    int32_t patch;
} lib_perspective_version_s;

/* quad: four corners, rewritten clamped and ordered; ratio < 0 estimates it; flip 0..3. */
int general_quad_perspective_task_mmap_update(merge_remap_task_s *task, int src_width, int src_height,
                                              int out_width, int out_height, point_s *quad, float ratio,
                                              int flip);
/* fov and pitch in degrees. */
int pitch_quad_perspective_task_mmap_update(merge_remap_task_s *task, int src_width, int src_height,
                                            int out_width, int out_height, float fov, float pitch);
/* The source quad of the pitch correction (the desk trapezoid, bottom corners first). */
int get_pitch_correction_quad(int src_width, int src_height, float fov, float pitch, pointf_s out[4]);
int quadrilateral_perspective_area_correct(const pointf_s *src_quad, int out_width, int out_height, int src_width,
                                           int src_height, int flip, float ratio, int mode,
                                           remap_window_s *window, pointf_s *quad_out);
float estimate_quad_wh_ratio(const point_s *quad);
int get_perspective_quad_by_pitch_fov_angle(int width, int height, point_s *out, float fov, float pitch);
int get_perspective_quad_by_slide_param(const point_s *in, point_s *out, double sx, double sy);
lib_perspective_version_s lib_perspective_get_version(void);

#ifdef __cplusplus
}
#endif

#endif
