/* The homography that maps the unit square onto a four-corner quadrilateral. */
#ifndef VN_KEYSTONE_HOMOGRAPHY_H
#define VN_KEYSTONE_HOMOGRAPHY_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* corners: top-left x, y, top-right x, y, bottom-right x, y, bottom-left x, y.
 * Fills matrix (row by row, h33 = 1) and returns true; degenerate corners return false
 * and leave matrix untouched. */
bool compute_homography(const float corners[8], float matrix[9]);

#ifdef __cplusplus
}
#endif

#endif
