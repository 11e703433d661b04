#include "homography.h"

#include <math.h>

bool compute_homography(const float corners[8], float matrix[9])
{
    const float x0 = corners[0], y0 = corners[1];
    const float x1 = corners[2], y1 = corners[3];
    const float x2 = corners[4], y2 = corners[5];
    const float x3 = corners[6], y3 = corners[7];

    const float dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
    const float dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
    const float den = dx1 * dy2 - dy1 * dx2;
    if (fabsf(den) < 1e-10f)
        return false;

    const float g = (dx3 * dy2 - dx2 * dy3) / den;
    const float h = (dx1 * dy3 - dx3 * dy1) / den;
    matrix[0] = x1 - x0 + g * x1;
    matrix[1] = x3 - x0 + h * x3;
    matrix[2] = x0;
    matrix[3] = y1 - y0 + g * y1;
    matrix[4] = y3 - y0 + h * y3;
    matrix[5] = y0;
    matrix[6] = g;
    matrix[7] = h;
    matrix[8] = 1.0f;
    return true;
}
