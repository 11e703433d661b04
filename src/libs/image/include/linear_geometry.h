/* Plane geometry over integer and float points (x right, y down). */
#ifndef VN_LINEAR_GEOMETRY_H
#define VN_LINEAR_GEOMETRY_H

#include <stdbool.h>
#include "image_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The general form can also hold a vertical line: (5, 0) and (5, 9) both satisfy 1*x + 0*y - 5 =
   0. Coefficients are unique only up to a common factor, so equal lines may differ field by field. */
int get_general_linear_param_from_two_points(const pointf_s *p1, const pointf_s *p2,
                                             general_linear_param_s *out);
int get_general_linear_param_from_two_points_ii(const point_s *p1, const point_s *p2,
                                                general_linear_param_s *out);
int get_normal_line_from_general_linear_param(const general_linear_param_s *line, const pointf_s *p,
                                              general_linear_param_s *out);
int get_parallel_line_from_general_linear_param(const general_linear_param_s *line,
                                                general_linear_param_s out[2], float d);
/* 0: the lines meet, 1: parallel, 2: the same line. */
int get_linear_relationship(const general_linear_param_s *l1, const general_linear_param_s *l2);
/* A single junction exists only in the case get_linear_relationship reports as 0. */
int get_general_line_junction_point(const general_linear_param_s *l1, const general_linear_param_s *l2,
                                    pointf_s *out);
int expand_segment_to_quad(const pointf_s *p1, const pointf_s *p2, pointf_s out[4], float width);
int expand_segment_to_quad_ii(const point_s *p1, const point_s *p2, point_s out[4], float width);
/* The range is held in floats, which represent every integer exactly only up to 2^24: 16777217
   becomes 16777216. */
int get_polygon_xy_range(const point_s *pts, int sides, xy_range_s *out);
int get_horizontal_line_junction_point_x(point_s p1, point_s p2, int y, float *x);
int get_vertical_line_junction_point_y(point_s p1, point_s p2, int x, float *y);
/* A horizontal line can cross a concave outline more than twice; two values can give the extent
   but not the gaps inside it. */
int get_horizontal_line_ploygon_junction_range_x(const point_s *pts, int count, int y, float out[2]);
/* A unique solution needs a*d - b*c != 0: x + y = 3 with x - y = 1 has -2 there and gives x = 2, y
   = 1. */
int solve_binary_linear_equation(const binary_linear_equation_s *eq, double out[2]);
bool is_triangle_point_clockwise_order(pointf_s a, pointf_s b, pointf_s c);
bool is_triangle_point_clockwise_order_ii(point_s a, point_s b, point_s c);
bool is_segment_cross(pointf_s a, pointf_s b, pointf_s c, pointf_s d);
bool is_segment_cross_ii(point_s a, point_s b, point_s c, point_s d);
/* 2: convex in ring order, 1: q1 and q2 exchanged, 3: q2 and q3 exchanged, 0: concave or degenerate. */
int is_quadrilateral_convex(const pointf_s q[4]);
int is_quadrilateral_convex_ii(const point_s *q);
/* Top-left corner first, then clockwise on screen. */
int quad_points_in_order(const pointf_s *in, pointf_s *out);
int quad_points_in_order_ii(const point_s *in, point_s *out);
bool is_point_coincidence(const pointf_s *pts, int count, pointf_s p);
int line_border_junction_point(crect_s rect, pointf_s out[4], pointf_s p1, pointf_s p2);

#ifdef __cplusplus
}
#endif

#endif
