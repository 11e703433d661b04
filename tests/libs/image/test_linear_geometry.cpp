/*
 * Checks the line, segment, polygon and quadrilateral helpers with small shapes whose answers can
 * be worked out by hand. Lines are held as a*x + b*y + c = 0, and many helpers have a float form
 * and an _ii form for integer points, which the tests often feed with the same shape. Return codes
 * carry meaning beyond success and failure, such as parallel, coincident or outside the segment,
 * so they are checked along with the outputs. Output variables are often preset or reused to show
 * whether a call wrote to them, and captureStdout collects the error messages.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "image_test_util.h"
#include "linear_geometry.h"

using vn::imgtest::captureStdout;

namespace {

pointf_s P(float x, float y) { return pointf_s{x, y}; }

TEST(LinearGeometry, SamePointGivesMinusTwoFromBothBuilders)
{
    general_linear_param_s out{7, 8, 9};
    // -0.0f compares equal to 0.0f, so the two points count as the same although their bits
    // differ.
    pointf_s a = P(0.0f, 3.0f), b = P(-0.0f, 3.0f);
    std::string log = captureStdout([&] { EXPECT_EQ(get_general_linear_param_from_two_points(&a, &b, &out), -2); });
    // The tail after the last colon is taken from the log itself, so this fixes everything up to
    // that colon and leaves the rest open.
    EXPECT_EQ(log, "[VANTREL_ERROR][linear_geometry:get_general_linear_param_from_two_points:" +
                       log.substr(log.rfind(':') + 1));
    EXPECT_NE(log.find("same point cannot get general_linear_param\n"), std::string::npos);
    // A refused call leaves the previous contents of out in place.
    EXPECT_EQ(out.a, 7);
    point_s ia{4, 5}, ib{4, 5};
    log = captureStdout([&] { EXPECT_EQ(get_general_linear_param_from_two_points_ii(&ia, &ib, &out), -2); });
    EXPECT_NE(log.find("same point cannot get general_linear_param"), std::string::npos);
}

TEST(LinearGeometry, LineThroughTwoPoints)
{
    pointf_s a = P(1, 2), b = P(4, 6);
    general_linear_param_s l;
    ASSERT_EQ(get_general_linear_param_from_two_points(&a, &b, &l), 0);
    // a = y1 - y2 = 2 - 6 and b = x2 - x1 = 4 - 1. The sign matters as well as the line: swapping
    // the two points would negate all three values.
    EXPECT_FLOAT_EQ(l.a, -4);
    EXPECT_FLOAT_EQ(l.b, 3);
    EXPECT_FLOAT_EQ(l.c, 1 * 6 - 4 * 2);
    // both points satisfy the line
    EXPECT_FLOAT_EQ(l.a * a.x + l.b * a.y + l.c, 0);
    EXPECT_FLOAT_EQ(l.a * b.x + l.b * b.y + l.c, 0);
}

TEST(LinearGeometry, Relationships)
{
    // l2 is l1 doubled and is the same line (2), l3 has the same direction with another offset
    // (1), and l4 crosses l1 (0). Coefficients must therefore be compared by ratio, not by value.
    general_linear_param_s l1{1, 1, 0}, l2{2, 2, 0}, l3{1, 1, 5}, l4{1, -1, 0};
    EXPECT_EQ(get_linear_relationship(&l1, &l2), 2);
    EXPECT_EQ(get_linear_relationship(&l1, &l3), 1);
    EXPECT_EQ(get_linear_relationship(&l1, &l4), 0);
}

TEST(LinearGeometry, JunctionOfParallelLinesLeavesOutput)
{
    general_linear_param_s l1{1, 1, 0}, l3{1, 1, 5};
    pointf_s out = P(-7, -7);
    // The result is 1, the parallel code of get_linear_relationship, and out keeps its preset -7.
    EXPECT_EQ(get_general_line_junction_point(&l1, &l3, &out), 1);
    EXPECT_EQ(out.x, -7);
    EXPECT_EQ(out.y, -7);
    // x = 2 and y = 3
    general_linear_param_s vx{1, 0, -2}, hy{0, 1, -3};
    ASSERT_EQ(get_general_line_junction_point(&vx, &hy, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 2);
    EXPECT_FLOAT_EQ(out.y, 3);
}

TEST(LinearGeometry, NormalAndParallel)
{
    general_linear_param_s l{0, 1, -3}, n, par[2];  // y = 3
    pointf_s p = P(5, 3);
    ASSERT_EQ(get_normal_line_from_general_linear_param(&l, &p, &n), 0);
    // The point (5, 100) is far from p but still on x = 5, so this checks the direction of the
    // normal and not only that it passes through p.
    EXPECT_FLOAT_EQ(n.a * 5 + n.b * 100 + n.c, 0);  // the normal is x = 5
    // With a and b both zero there is no direction to build a normal from.
    general_linear_param_s zero{0, 0, 1};
    std::string log = captureStdout([&] { EXPECT_EQ(get_normal_line_from_general_linear_param(&zero, &p, &n), -2); });
    EXPECT_NE(log.find("general_linear_param error\n"), std::string::npos);
    ASSERT_EQ(get_parallel_line_from_general_linear_param(&l, par, 2.0f), 0);
    // Moving y - 3 = 0 by 2 gives c = -3 + 2 = -1, the line y = 1, and then c = -3 - 2 = -5, the
    // line y = 5. The larger c comes first.
    EXPECT_FLOAT_EQ(par[0].c, -1);
    EXPECT_FLOAT_EQ(par[1].c, -5);
}

TEST(LinearGeometry, SegmentToQuad)
{
    pointf_s a = P(0, 0), b = P(10, 0), q[4];
    ASSERT_EQ(expand_segment_to_quad(&a, &b, q, 4.0f), 0);
    // a 10 x 4 rectangle centred on the segment, corners along the outline
    const float ex[4][2] = {{0, -2}, {0, 2}, {10, 2}, {10, -2}};
    // The width of 4 is split evenly, 2 to each side. For y only the distance is fixed here, so
    // either side may come first. The checks after the loop then require corners 0 and 3 on one
    // side and 1 and 2 on the other.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x, ex[i][0], 1e-5) << i;
        EXPECT_NEAR(std::fabs(q[i].y), 2.0f, 1e-5) << i;
    }
    EXPECT_NEAR(q[0].y, q[3].y, 1e-5);
    EXPECT_NEAR(q[1].y, q[2].y, 1e-5);
    EXPECT_NEAR(q[0].y, -q[1].y, 1e-5);
    // A vertical segment is widened along x only, by 3 / 2 = 1.5 on each side.
    point_s ia{0, 0}, ib{0, 9}, iq[4];
    ASSERT_EQ(expand_segment_to_quad_ii(&ia, &ib, iq, 3.0f), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::abs(iq[i].x), 2) << i;  // 1.5 rounds away from zero
    std::string log = captureStdout([&] { EXPECT_EQ(expand_segment_to_quad_ii(nullptr, &ib, iq, 3.0f), -1); });
    EXPECT_EQ(log.rfind("[VANTREL_ERROR][linear_geometry:expand_segment_to_quad_ii:", 0), 0u) << log;
    EXPECT_NE(log.find("] input param error\n"), std::string::npos);
}


TEST(LinearGeometry, PolygonRange)
{
    // Each limit comes from a different position in the list, so the minimum and maximum have to
    // be tracked separately for x and y.
    point_s pts[3] = {{3, 9}, {-2, 4}, {7, 1}};
    xy_range_s r;
    ASSERT_EQ(get_polygon_xy_range(pts, 3, &r), 0);
    EXPECT_EQ(r.x_min, -2);
    EXPECT_EQ(r.x_max, 7);
    EXPECT_EQ(r.y_min, 1);
    EXPECT_EQ(r.y_max, 9);
    // Three points are accepted above and two are refused.
    std::string log = captureStdout([&] { EXPECT_EQ(get_polygon_xy_range(pts, 2, &r), -1); });
    EXPECT_NE(log.find("sides:2 should be greater than 3\n"), std::string::npos);
}

TEST(LinearGeometry, AxisLineJunctions)
{
    float x = -1;
    // Result codes: 0 for a hit within the segment, 1 for a parallel segment that is never met, 2
    // for a segment lying on the line, 3 for a hit only on the segment's extension.
    EXPECT_EQ(get_horizontal_line_junction_point_x({0, 0}, {10, 10}, 5, &x), 0);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_EQ(get_horizontal_line_junction_point_x({0, 0}, {10, 10}, 20, &x), 3);  // beyond the segment
    // With code 3 the coordinate on the extended line is still written, so callers must look at
    // the code before using it.
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_EQ(get_horizontal_line_junction_point_x({0, 4}, {10, 4}, 4, &x), 2);
    // x goes from 20 to 0, so the output is written for a coincident segment too.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(get_horizontal_line_junction_point_x({0, 4}, {10, 4}, 5, &x), 1);
    // A vertical segment has no finite slope dy / dx, but its x is the answer at every height.
    EXPECT_EQ(get_horizontal_line_junction_point_x({3, 0}, {3, 10}, 5, &x), 0);
    EXPECT_FLOAT_EQ(x, 3);
    float y = -1;
    EXPECT_EQ(get_vertical_line_junction_point_y({0, 0}, {10, 20}, 5, &y), 0);
    EXPECT_FLOAT_EQ(y, 10);
    EXPECT_EQ(get_vertical_line_junction_point_y({2, 0}, {2, 9}, 2, &y), 2);
    EXPECT_EQ(get_vertical_line_junction_point_y({0, 0}, {10, 20}, -1, &y), 3);
}

TEST(LinearGeometry, HorizontalLineAgainstPolygon)
{
    point_s sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    float r[2];
    ASSERT_EQ(get_horizontal_line_ploygon_junction_range_x(sq, 4, 5, r), 0);
    EXPECT_FLOAT_EQ(r[0], 0);
    EXPECT_FLOAT_EQ(r[1], 10);
    point_s diamond[4] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    // The line y = 2 meets the edge from (5, 0) to (10, 5) at x = 7 and the edge from (0, 5) to
    // (5, 0) at x = 3. The larger value belongs to the earlier edge, yet the range comes out in
    // ascending order.
    ASSERT_EQ(get_horizontal_line_ploygon_junction_range_x(diamond, 4, 2, r), 0);
    EXPECT_FLOAT_EQ(r[0], 3);
    EXPECT_FLOAT_EQ(r[1], 7);
    EXPECT_EQ(get_horizontal_line_ploygon_junction_range_x(sq, 4, 11, r), -1);
    // On a miss r is still overwritten, with its ends reversed, so it must not be used as a range
    // after -1.
    EXPECT_FLOAT_EQ(r[0], 10);  // {x_max, x_min}
    EXPECT_FLOAT_EQ(r[1], 0);
}

TEST(LinearGeometry, SolveBinaryLinearEquation)
{
    // The four coefficients come first, row by row, then the two right-hand sides. The determinant
    // is 2 * 3 - 1 * 1 = 5, so x = (5 * 3 - 1 * 10) / 5 = 1 and y = (2 * 10 - 1 * 5) / 5 = 3.
    binary_linear_equation_s eq{2, 1, 1, 3, 5, 10};  // 2x + y = 5, x + 3y = 10
    double out[2] = {-9, -9};
    ASSERT_EQ(solve_binary_linear_equation(&eq, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 3);
    // The determinant is 1 * 4 - 2 * 2 = 0. This failure prints nothing, unlike those of the line
    // builders, and leaves out unchanged.
    binary_linear_equation_s sing{1, 2, 2, 4, 1, 1};
    out[0] = out[1] = -9;
    std::string log = captureStdout([&] { EXPECT_EQ(solve_binary_linear_equation(&sing, out), -1); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(out[0], -9);
}

TEST(LinearGeometry, Orientation)
{
    // Clockwise is meant for image coordinates, where y grows downwards: right and then down turns
    // clockwise. The cross product is 10 * 10 - 0 * 10 = 100, and swapping the last two points
    // makes it -100.
    EXPECT_TRUE(is_triangle_point_clockwise_order(P(0, 0), P(10, 0), P(10, 10)));
    EXPECT_FALSE(is_triangle_point_clockwise_order(P(0, 0), P(10, 10), P(10, 0)));
    EXPECT_TRUE(is_triangle_point_clockwise_order(P(0, 0), P(5, 5), P(10, 10)));  // collinear
    EXPECT_TRUE(is_triangle_point_clockwise_order_ii({0, 0}, {10, 0}, {10, 10}));
    EXPECT_FALSE(is_triangle_point_clockwise_order_ii({0, 0}, {10, 10}, {10, 0}));
    // sums are truncated after each step: -0.5 becomes 0, counted as clockwise
    EXPECT_TRUE(is_triangle_point_clockwise_order(P(0, 0), P(0, 1), P(0.5f, 0)));
}

struct CrossCase {
    pointf_s a, b, c, d;
    bool cross;
};

TEST(LinearGeometry, SegmentCrossing)
{
    // Only a crossing strictly inside both segments counts. Shared end points, touching and
    // overlap all give false.
    const CrossCase cases[] = {
        {P(0, 0), P(10, 10), P(10, 0), P(0, 10), true},   // diagonals of a square
        {P(0, 0), P(10, 10), P(10, 10), P(20, 0), false}, // shared end point
        {P(0, 0), P(10, 0), P(0, 5), P(10, 5), false},    // parallel
        {P(0, 0), P(10, 0), P(5, 0), P(15, 0), false},    // overlapping collinear
        {P(0, 0), P(10, 0), P(5, -5), P(5, 5), true},
        {P(0, 0), P(10, 0), P(5, 1), P(5, 5), false},     // the junction lies outside cd
        {P(0, 0), P(10, 0), P(5, 0), P(5, 5), false},     // touching at an end point
    };
    for (const auto &c : cases) {
        EXPECT_EQ(is_segment_cross(c.a, c.b, c.c, c.d), c.cross)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " / " << c.c.x << "," << c.c.y << " "
            << c.d.x << "," << c.d.y;
        // All coordinates in the table are whole numbers, so the casts lose nothing and both forms
        // must agree.
        point_s ia{(int)c.a.x, (int)c.a.y}, ib{(int)c.b.x, (int)c.b.y}, ic{(int)c.c.x, (int)c.c.y},
            id{(int)c.d.x, (int)c.d.y};
        EXPECT_EQ(is_segment_cross_ii(ia, ib, ic, id), c.cross);
    }
    // a segment without length crosses nothing (and says why)
    std::string log = captureStdout([] { EXPECT_FALSE(is_segment_cross(P(3, 3), P(3, 3), P(0, 0), P(9, 9))); });
    EXPECT_NE(log.find("same point"), std::string::npos);
}

struct ConvexCase {
    pointf_s q[4];
    // 0 means the points form no convex quadrilateral. Otherwise it is the index of the corner
    // opposite corner 0: 2 when the points follow the outline, 1 or 3 when the given order crosses
    // itself.
    int cls;
};

TEST(LinearGeometry, QuadrilateralClasses)
{
    const ConvexCase cases[] = {
        {{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, 2},
        {{P(0, 0), P(10, 10), P(10, 0), P(0, 10)}, 1},
        {{P(0, 0), P(10, 0), P(0, 10), P(10, 10)}, 3},
        {{P(0, 0), P(10, 0), P(2, 2), P(0, 10)}, 0},   // concave
        {{P(0, 0), P(5, 0), P(10, 0), P(15, 0)}, 0},   // degenerate
        {{P(0, 0), P(0, 0), P(10, 10), P(0, 10)}, 0},  // repeated corner
    };
    for (const auto &c : cases) {
        int got = -1;
        // Some degenerate shapes may print messages on the way to class 0. They are captured here
        // only to keep the test output short.
        captureStdout([&] { got = is_quadrilateral_convex(c.q); });
        EXPECT_EQ(got, c.cls);
        point_s iq[4];
        for (int i = 0; i < 4; ++i)
            iq[i] = point_s{(int)c.q[i].x, (int)c.q[i].y};
        captureStdout([&] { got = is_quadrilateral_convex_ii(iq); });
        EXPECT_EQ(got, c.cls);
    }
    // A null pointer gives 0, the same value as a shape that is not convex, so only the message
    // tells the two apart.
    std::string log = captureStdout([] { EXPECT_EQ(is_quadrilateral_convex_ii(nullptr), 0); });
    EXPECT_NE(log.find("input param error"), std::string::npos);
}

TEST(LinearGeometry, CornerOrdering)
{
    pointf_s in[4] = {P(10, 10), P(0, 0), P(10, 0), P(0, 10)}, out[4];
    ASSERT_EQ(quad_points_in_order(in, out), 0);
    // The canonical order starts at the top left corner and runs clockwise with y pointing down.
    const pointf_s ex[4] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, ex[i].x) << i;
        EXPECT_EQ(out[i].y, ex[i].y) << i;
    }
    EXPECT_EQ(in[0].x, 10);  // input untouched
    // every permutation of a skewed quad gives the same canonical order
    const point_s base[4] = {{120, 80}, {610, 95}, {580, 400}, {90, 370}};
    // next_permutation stops when it wraps round to sorted order, so starting from sorted indices
    // is what makes the loop cover all 24 arrangements.
    int idx[4] = {0, 1, 2, 3};
    do {
        point_s q[4], o[4];
        for (int i = 0; i < 4; ++i)
            q[i] = base[idx[i]];
        ASSERT_EQ(quad_points_in_order_ii(q, o), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(o[i].x, base[i].x);
            EXPECT_EQ(o[i].y, base[i].y);
        }
        pointf_s fq[4], fo[4];
        for (int i = 0; i < 4; ++i)
            fq[i] = P((float)q[i].x, (float)q[i].y);
        // The four x values of base differ, so comparing x alone is enough to identify each corner
        // of the float result.
        ASSERT_EQ(quad_points_in_order(fq, fo), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fo[i].x, (float)base[i].x);
    } while (std::next_permutation(idx, idx + 4));
    pointf_s concave[4] = {P(0, 0), P(10, 0), P(2, 2), P(0, 10)};
    EXPECT_EQ(quad_points_in_order(concave, out), -1);
    // The copy is still in input order, so after -1 the contents of out are not a sorted quad.
    EXPECT_EQ(out[2].x, 2);  // out holds the copy
}

TEST(LinearGeometry, PointCoincidence)
{
    pointf_s pts[2] = {P(1, 1), P(5, 5)};
    // A point matches when it is close, not only when equal: an offset of 0.005 is accepted and
    // 0.02 is refused.
    EXPECT_TRUE(is_point_coincidence(pts, 2, P(5.005f, 5)));
    EXPECT_FALSE(is_point_coincidence(pts, 2, P(5.02f, 5)));
    // Only the first point is searched when the count is 1, so the match at index 1 is not found.
    EXPECT_FALSE(is_point_coincidence(pts, 1, P(5, 5)));
    EXPECT_FALSE(is_point_coincidence(nullptr, 2, P(1, 1)));
    EXPECT_FALSE(is_point_coincidence(pts, 0, P(1, 1)));
}

TEST(LinearGeometry, LineAgainstRectangle)
{
    // The last column and row are x + width - 1 and y + height - 1, so a size of 11 puts the far
    // border at 10.
    crect_s r{0, 0, 11, 11};  // border 0..10
    pointf_s out[4];
    // the diagonal through two corners: left/top and bottom/right coincide
    ASSERT_EQ(line_border_junction_point(r, out, P(0, 0), P(10, 10)), 0);
    EXPECT_FLOAT_EQ(out[0].x, 0);
    EXPECT_FLOAT_EQ(out[0].y, 0);
    EXPECT_FLOAT_EQ(out[1].x, 10);
    EXPECT_FLOAT_EQ(out[1].y, 10);
    // The line rises 0.2 per step in x, meeting the left border at y = 2 and the right border at y
    // = 4. The left hit is stored first.
    ASSERT_EQ(line_border_junction_point(r, out, P(0, 2), P(10, 4)), 0);
    EXPECT_FLOAT_EQ(out[0].y, 2);
    EXPECT_FLOAT_EQ(out[1].x, 10);
    EXPECT_FLOAT_EQ(out[1].y, 4);
    // The two points only define the line. Both lie inside the rectangle, and the line is extended
    // until it reaches the borders.
    ASSERT_EQ(line_border_junction_point(r, out, P(3, 7), P(8, 7)), 0);  // horizontal
    EXPECT_FLOAT_EQ(out[1].x, 10);
    EXPECT_FLOAT_EQ(out[1].y, 7);
    EXPECT_EQ(line_border_junction_point(r, out, P(3, 12), P(8, 12)), -1);
    // With slope 0.5 this line is at y = -10 on the left border and -5 on the right, and it
    // reaches y = 0 and y = 10 only at x = 20 and 40, so no border is hit.
    std::string log = captureStdout([&] { EXPECT_EQ(line_border_junction_point(r, out, P(20, 0), P(30, 5)), -1); });
    EXPECT_NE(log.find("junctpoint num:0\n"), std::string::npos);
}

} // namespace
