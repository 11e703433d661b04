/*
 * Plane geometry on lines, segments and quadrilaterals, with float and integer point variants.
 * Lines are held as a*x + b*y + c = 0: two points are turned into such coefficients, and normals,
 * parallels, junctions and segment crossings are worked out from them. Segment crossings in turn
 * classify the corner order of a quadrilateral, and that class decides how the corners are
 * rearranged. No state is kept between calls; results go into storage the caller supplies. In the
 * int functions a negative value reports failure, while positive values tell cases apart and mean
 * something different from function to function.
 */
#include "linear_geometry.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>

/* Read where VN_IMG_ERR is expanded, so it has to be defined before the first function that logs. */
#define VN_LOG_FILE "linear_geometry"
#include "../image_log.h"

/* An absolute bound, not scaled to the length of the line coefficients it is compared with. */
#define LINE_EPS 1e-9
/* A distance in coordinate units, below which two points count as one. */
#define POINT_EPS 0.01

static int below_eps(float v) { return fabs((double)v) < LINE_EPS; }

/* The checks of both two-point forms; a macro so that the log names the caller. */
#define CHECK_TWO_POINTS(p1, p2, out)                                                  \
    do {                                                                               \
        if (!(p1) || !(p2) || !(out)) {                                                \
            VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");                               \
            return -1;                                                                 \
        }                                                                              \
        if ((p1)->x == (p2)->x && (p1)->y == (p2)->y) {                                \
            VN_IMG_ERR("[%s][%s:%s:%d] same point cannot get general_linear_param\n"); \
            return -2;                                                                 \
        }                                                                              \
    } while (0)

/* The coefficients are not normalised: the length of (a, b) equals the distance between the
   points, and callers that shift c must scale by it. Points (1,2) and (3,5) give a = -3, b = 2, c
   = 1*5 - 3*2 = -1, and -3*1 + 2*2 - 1 = 0 confirms the first point. */
int get_general_linear_param_from_two_points(const pointf_s *p1, const pointf_s *p2,
                                             general_linear_param_s *out)
{
    /* The macro returns from this function itself, so on -1 or -2 out has not been written. */
    CHECK_TWO_POINTS(p1, p2, out);
    out->a = p1->y - p2->y;
    out->b = p2->x - p1->x;
    out->c = p1->x * p2->y - p2->x * p1->y;
    return 0;
}

int get_general_linear_param_from_two_points_ii(const point_s *p1, const point_s *p2,
                                                general_linear_param_s *out)
{
    CHECK_TWO_POINTS(p1, p2, out);
    /* 64-bit so that large coordinates cannot overflow */
    out->a = (float)((int64_t)p1->y - p2->y);
    out->b = (float)((int64_t)p2->x - p1->x);
    /* Both products are formed and subtracted as integers, so rounding to float happens once, at
       the end. */
    out->c = (float)((int64_t)p1->x * p2->y - (int64_t)p2->x * p1->y);
    return 0;
}

int get_normal_line_from_general_linear_param(const general_linear_param_s *line, const pointf_s *p,
                                              general_linear_param_s *out)
{
    if (!line || !p || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* Both must vanish for the direction to be undefined; a horizontal line has a = 0 and is
       valid. */
    if (below_eps(line->a) && below_eps(line->b)) {
        VN_IMG_ERR("[%s][%s:%s:%d] general_linear_param error\n");
        return -2;
    }
    /* Built in a local first, so that out may be the same object as line. */
    general_linear_param_s n = {line->b, -line->a, line->a * p->y - line->b * p->x};
    *out = n;
    return 0;
}

/* Moves the line by d to each side. Because (a, b) is not of unit length, c has to change by d
   times that length: for a = 3, b = 4, d = 2 the shift is 2 * 5 = 10. The line with the raised c
   goes in out[0]; a negative d swaps the two. */
int get_parallel_line_from_general_linear_param(const general_linear_param_s *line,
                                                general_linear_param_s out[2], float d)
{
    if (!line || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    float h = d * sqrtf(line->a * line->a + line->b * line->b);
    /* Copied before any write, so that line may point into out. */
    general_linear_param_s l = *line;
    out[0].a = l.a;
    out[0].b = l.b;
    out[0].c = l.c + h;
    out[1].a = l.a;
    out[1].b = l.b;
    out[1].c = l.c - h;
    return 0;
}

int get_linear_relationship(const general_linear_param_s *l1, const general_linear_param_s *l2)
{
    if (!l1 || !l2) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* Cross product of the two (a, b) vectors; it vanishes when they have the same or opposite
       direction. Otherwise the lines meet in one point and the answer is 0. */
    float det = l1->a * l2->b - l1->b * l2->a;
    if (!below_eps(det))
        return 0;
    float same = l1->a * l2->c - l2->a * l1->c;
    return below_eps(same) ? 2 : 1;
}

/* Solves the two equations by Cramer's rule. For x - 2 = 0 and y - 3 = 0, det is 1 and the result
   is (2, 3). out is written only when 0 is returned. */
int get_general_line_junction_point(const general_linear_param_s *l1, const general_linear_param_s *l2,
                                    pointf_s *out)
{
    if (!l1 || !l2 || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    float det = l1->a * l2->b - l2->a * l1->b;
    if (below_eps(det)) {
        float same = l1->a * l2->c - l2->a * l1->c;
        return below_eps(same) ? 2 : 1;
    }
    out->x = (l1->b * l2->c - l2->b * l1->c) / det;
    out->y = (l2->a * l1->c - l1->a * l2->c) / det;
    return 0;
}

/* Builds a rectangle around the segment: two parallels half a width away on either side are cut by
   the normals through p1 and p2, so it is not lengthened past its ends. For (0,0) to (4,0) with
   width 2 the corners are (0,-1), (0,1), (4,1), (4,-1). */
int expand_segment_to_quad(const pointf_s *p1, const pointf_s *p2, pointf_s out[4], float width)
{
    if (!p1 || !p2 || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    general_linear_param_s line;
    int ret = get_general_linear_param_from_two_points(p1, p2, &line);
    if (ret != 0)
        return ret;
    /* Half the width times the length of (a, b), the amount by which c must change to move the
       line that far. */
    float h = sqrtf(line.a * line.a + line.b * line.b) * (width * 0.5f);
    general_linear_param_s plus = {line.a, line.b, line.c + h};
    general_linear_param_s minus = {line.a, line.b, line.c - h};
    general_linear_param_s n1, n2;
    ret = get_normal_line_from_general_linear_param(&line, p1, &n1);
    if (ret != 0)
        return ret;
    ret = get_normal_line_from_general_linear_param(&line, p2, &n2);
    if (ret != 0)
        return ret;
    /* The order n1 plus, n1 minus, n2 minus, n2 plus walks round the outline; exchanging the last
       two would make the sides cross. */
    if ((ret = get_general_line_junction_point(&n1, &plus, &out[0])) != 0)
        return ret;
    if ((ret = get_general_line_junction_point(&n1, &minus, &out[1])) != 0)
        return ret;
    if ((ret = get_general_line_junction_point(&n2, &minus, &out[2])) != 0)
        return ret;
    return get_general_line_junction_point(&n2, &plus, &out[3]);
}

int expand_segment_to_quad_ii(const point_s *p1, const point_s *p2, point_s out[4], float width)
{
    if (!p1 || !p2 || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    pointf_s a = {(float)p1->x, (float)p1->y};
    pointf_s b = {(float)p2->x, (float)p2->y};
    /* Collected here first, so a failure leaves out untouched. */
    pointf_s q[4];
    int ret = expand_segment_to_quad(&a, &b, q, width);
    if (ret != 0)
        return ret;
    for (int i = 0; i < 4; ++i) {
        /* lroundf rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. */
        out[i].x = (int32_t)lroundf(q[i].x);
        out[i].y = (int32_t)lroundf(q[i].y);
    }
    return 0;
}

int get_polygon_xy_range(const point_s *pts, int sides, xy_range_s *out)
{
    if (!pts || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* Three sides are the least accepted. */
    if (sides <= 2) {
        VN_IMG_ERR("[%s][%s:%s:%d] sides:%d should be greater than 3\n", sides);
        return -1;
    }
    /* The extremes are compared as integers and converted only at the end, so float rounding
       cannot influence which point wins. */
    int32_t x_min = pts[0].x, x_max = pts[0].x, y_min = pts[0].y, y_max = pts[0].y;
    for (int i = 1; i < sides; ++i) {
        if (pts[i].x < x_min) x_min = pts[i].x;
        if (pts[i].x > x_max) x_max = pts[i].x;
        if (pts[i].y < y_min) y_min = pts[i].y;
        if (pts[i].y > y_max) y_max = pts[i].y;
    }
    out->x_min = (float)x_min;
    out->x_max = (float)x_max;
    out->y_min = (float)y_min;
    out->y_max = (float)y_max;
    return 0;
}

/* The x where the line through u and v, not horizontal, is at height y. */
static float cross_x_at(point_s u, point_s v, int y)
{
    /* A vertical line has no finite slope, and its x is the same at every height. */
    if (u.x == v.x)
        return (float)u.x;
    /* Height gained divided by slope: from (0,0) to (4,2) at y = 1 the slope is 0.5, giving x = 2. */
    return (float)u.x + (float)(y - u.y) / ((float)(v.y - u.y) / (float)(v.x - u.x));
}

/* The y where the line through u and v, not vertical, is at x. */
static float cross_y_at(point_s u, point_s v, int x)
{
    if (u.y == v.y)
        return (float)u.y;
    return (float)u.y + (float)(x - u.x) * ((float)(v.y - u.y) / (float)(v.x - u.x));
}

/* Whether c lies strictly outside the span from a1 to a2. */
static bool outside_span(int a1, int a2, int c)
{
    /* The differences have the same sign only when c is beyond both ends. For 2 to 8, c = 5 gives
       3 * -3 = -9, inside, and c = 9 gives -1 * -7 = 7, outside. An end itself gives 0 and counts
       as inside. */
    return (int64_t)(a2 - c) * (a1 - c) > 0;
}

/* The answer of both junctions: 1 parallel, 2 on the line, 3 met outside the segment,
 * 0 met on it. a1, a2 are the ends' coordinates across the line at c; `at` gives the
 * meeting coordinate along it. */
static int line_junction(int a1, int a2, int c, float *out, float (*at)(point_s, point_s, int), point_s p1, point_s p2)
{
    /* Also keeps the precondition of `at`, which would otherwise divide by zero. */
    if (a1 == a2) {
        *out = 0.0f;
        return a1 == c ? 2 : 1;
    }
    *out = at(p1, p2, c);
    /* The meeting coordinate has been stored for 3 as well as for 0. */
    return outside_span(a1, a2, c) ? 3 : 0;
}

int get_horizontal_line_junction_point_x(point_s p1, point_s p2, int y, float *x)
{
    if (!x) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* The y values are the coordinates across a horizontal line. For (0,0) to (4,4), y = 2 stores
       2 and returns 0, while y = 6 stores 6 and returns 3. */
    return line_junction(p1.y, p2.y, y, x, cross_x_at, p1, p2);
}

int get_vertical_line_junction_point_y(point_s p1, point_s p2, int x, float *y)
{
    if (!y) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    return line_junction(p1.x, p2.x, x, y, cross_y_at, p1, p2);
}

/* Finds the leftmost and rightmost x at which the outline meets height y. pts must hold at least
   four points, since the first scan reads pts[0] to pts[3]; count governs the edge scan only. The
   square (0,0), (4,0), (4,4), (0,4) at y = 2 gives out = {0, 4}. */
int get_horizontal_line_ploygon_junction_range_x(const point_s *pts, int count, int y, float out[2])
{
    if (!pts || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    /* the range is taken over the first four points */
    float x_min = (float)pts[0].x, x_max = x_min, y_min = (float)pts[0].y, y_max = y_min;
    for (int i = 1; i < 4; ++i) {
        float px = (float)pts[i].x, py = (float)pts[i].y;
        if (px < x_min) x_min = px;
        if (px > x_max) x_max = px;
        if (py < y_min) y_min = py;
        if (py > y_max) y_max = py;
    }
    /* The ends are stored in reverse, larger first, along with the -1. */
    if ((float)y < y_min || (float)y > y_max) {
        out[0] = x_max;
        out[1] = x_min;
        return -1;
    }
    /* Started reversed so that the first crossing found replaces both. */
    float lo = x_max, hi = x_min;
    for (int i = 0; i < count; ++i) {
        point_s u = pts[i];
        /* The remainder joins the last point back to the first, closing the outline. */
        point_s v = pts[(i + 1) % count];
        /* A horizontal edge would give cross_x_at a zero slope to divide by. Its ends still count
           through neighbouring slanted edges, as outside_span accepts end points. */
        if (u.y == v.y)
            continue;
        if (outside_span(u.y, v.y, y))
            continue;
        float c = cross_x_at(u, v, y);
        if (c < lo) lo = c;
        if (c > hi) hi = c;
    }
    out[0] = lo;
    out[1] = hi;
    return 0;
}

/* Solves a*x + b*y = e and c*x + d*y = f by Cramer's rule, x in out[0] and y in out[1]. For x + y
   = 3 and x - y = 1, det is -2 and the result is 2 and 1. */
int solve_binary_linear_equation(const binary_linear_equation_s *eq, double out[2])
{
    if (!eq || !out) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return -1;
    }
    double det = eq->a * eq->d - eq->c * eq->b;
    /* An exact test, without a tolerance; out is left as it was. */
    if (det == 0.0)
        return -1;
    out[0] = (eq->d * eq->e - eq->b * eq->f) / det;
    out[1] = (eq->a * eq->f - eq->c * eq->e) / det;
    return 0;
}

/* The sum is twice the signed area, positive for clockwise order when y grows downwards: (0,0),
   (4,0), (4,4) gives 16. Points on one line give 0 and count as clockwise. */
bool is_triangle_point_clockwise_order(pointf_s a, pointf_s b, pointf_s c)
{
    int32_t s = 0;
    s = (int32_t)((float)s + (b.y - c.y) * a.x);
    s = (int32_t)((float)s + (c.y - a.y) * b.x);
    s = (int32_t)((float)s + (a.y - b.y) * c.x);
    return s >= 0;
}

bool is_triangle_point_clockwise_order_ii(point_s a, point_s b, point_s c)
{
    int64_t s = (int64_t)(b.y - c.y) * a.x + (int64_t)(c.y - a.y) * b.x + (int64_t)(a.y - b.y) * c.x;
    return s >= 0;
}

/* v strictly between u and w */
static bool strictly_between(float v, float u, float w)
{
    /* Either end may be the larger. A value on an end, or within LINE_EPS of it, is not between. */
    return ((double)(v - u) > LINE_EPS && (double)(w - v) > LINE_EPS) ||
           ((double)(u - v) > LINE_EPS && (double)(v - w) > LINE_EPS);
}

/* Finds where the full lines meet, then asks whether that point is inside both segments. l1 must
   be the line through a and b, and l2 the one through c and d. Parallel lines do not cross here,
   even when the segments overlap. */
static bool lines_cross(const general_linear_param_s *l1, const general_linear_param_s *l2,
                        pointf_s a, pointf_s b, pointf_s c, pointf_s d)
{
    float det = l1->a * l2->b - l2->a * l1->b;
    if (below_eps(det))
        return false;
    float x = (l1->b * l2->c - l2->b * l1->c) / det;
    float y = (l2->a * l1->c - l1->a * l2->c) / det;
    /* One axis is enough, because the point is already on the line. Both are tried since a
       vertical segment has no width in x and a horizontal one no height in y. */
    bool on_ab = strictly_between(x, a.x, b.x) || strictly_between(y, a.y, b.y);
    bool on_cd = strictly_between(x, c.x, d.x) || strictly_between(y, c.y, d.y);
    return on_ab && on_cd;
}

bool is_segment_cross(pointf_s a, pointf_s b, pointf_s c, pointf_s d)
{
    general_linear_param_s l1, l2;
    /* a segment without length has no line: it crosses nothing */
    if (get_general_linear_param_from_two_points(&a, &b, &l1) != 0)
        return false;
    if (get_general_linear_param_from_two_points(&c, &d, &l2) != 0)
        return false;
    return lines_cross(&l1, &l2, a, b, c, d);
}

bool is_segment_cross_ii(point_s a, point_s b, point_s c, point_s d)
{
    general_linear_param_s l1, l2;
    /* The coefficients come from the integer form, so the products are not formed in float. */
    if (get_general_linear_param_from_two_points_ii(&a, &b, &l1) != 0)
        return false;
    if (get_general_linear_param_from_two_points_ii(&c, &d, &l2) != 0)
        return false;
    pointf_s fa = {(float)a.x, (float)a.y}, fb = {(float)b.x, (float)b.y};
    pointf_s fc = {(float)c.x, (float)c.y}, fd = {(float)d.x, (float)d.y};
    return lines_cross(&l1, &l2, fa, fb, fc, fd);
}

/* Tells which pairing of the corners crosses, and so how they are ordered: 2 when the diagonals
   0-2 and 1-3 cross and the order is already convex, 1 when sides 0-1 and 2-3 cross, 3 when sides
   1-2 and 3-0 cross, 0 when none do. (0,0), (4,4), (4,0), (0,4) gives 1. A corner on the side
   between two others gives 0, as with (0,0), (2,0), (4,0), (0,4). */
int is_quadrilateral_convex(const pointf_s q[4])
{
    if (!q)
        return 0;
    bool r1 = is_segment_cross(q[0], q[1], q[2], q[3]);
    bool r2 = is_segment_cross(q[2], q[1], q[0], q[3]);
    bool r3 = is_segment_cross(q[0], q[2], q[1], q[3]);
    if (r3)
        return 2;
    if (r2)
        return 3;
    if (r1)
        return 1;
    return 0;
}

int is_quadrilateral_convex_ii(const point_s *q)
{
    if (!q) {
        VN_IMG_ERR("[%s][%s:%s:%d] input param error\n");
        return 0;
    }
    pointf_s f[4];
    for (int i = 0; i < 4; ++i) {
        /* Float holds integers exactly up to 2^24 in size; larger coordinates may be rounded
           before the test. */
        f[i].x = (float)q[i].x;
        f[i].y = (float)q[i].y;
    }
    return is_quadrilateral_convex(f);
}

/* The do-while makes this a single statement, which the unbraced if and else chain below depends
   on. Each argument is evaluated twice. */
#define SWAP(T, a, b) do { T t_ = (a); (a) = (b); (b) = t_; } while (0)

/* The body of both orderings: the corners made convex and clockwise, then rotated to start
 * at the least x + y. K is the sum's type; STARTS(s, cur) whether sum s starts ahead of cur. */
#define QUAD_POINTS_IN_ORDER(T, CONVEX, CLOCKWISE, K, STARTS) \
    {                                                         \
        if (!in || !out) {                                    \
            VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");      \
            return -1;                                        \
        }                                                     \
        T q[4] = {in[0], in[1], in[2], in[3]};                \
        for (int i = 0; i < 4; ++i)                           \
            out[i] = q[i];                                    \
        int cls = CONVEX(q);                                  \
        if (cls == 0)                                         \
            return -1;                                        \
        if (cls == 1)                                         \
            SWAP(T, q[1], q[2]);                              \
        else if (cls == 3)                                    \
            SWAP(T, q[2], q[3]);                              \
        if (!CLOCKWISE(q[0], q[1], q[2]))                     \
            SWAP(T, q[1], q[3]);                              \
        int start = 0;                                        \
        K cur = (K)q[0].x + q[0].y;                           \
        for (int i = 1; i < 4; ++i) {                         \
            K s = (K)q[i].x + q[i].y;                         \
            if (STARTS(s, cur)) {                             \
                start = i;                                    \
                cur = s;                                      \
            }                                                 \
        }                                                     \
        for (int i = 0; i < 4; ++i)                           \
            out[i] = q[(start + i) % 4];                      \
        return 0;                                             \
    }

/* The float ordering compares against the running sum truncated to an integer. */
#define STARTS_TRUNCATED(s, cur) ((float)(int32_t)(cur) > (s))
/* Strict, so of two corners with equal sums the earlier one stays the start. */
#define STARTS_LESS(s, cur) ((s) < (cur))

/* Corners are copied to q before out is written, so in and out may be the same array. If the class
   is 0, -1 is returned and out holds the corners in their input order. Testing three corners for
   direction is enough once the order is convex, and exchanging q[1] and q[3] reverses it while
   q[0] stays. */
int quad_points_in_order(const pointf_s *in, pointf_s *out)
{
    QUAD_POINTS_IN_ORDER(pointf_s, is_quadrilateral_convex, is_triangle_point_clockwise_order, float, STARTS_TRUNCATED);
}

/* For (4,4), (0,0), (4,0), (0,4) the class is 1, and exchanging the middle two gives (4,4), (4,0),
   (0,0), (0,4). That runs anticlockwise with y downwards, so the second and fourth are exchanged
   too. The least sum is then at index 2, and out becomes (0,0), (4,0), (4,4), (0,4). */
int quad_points_in_order_ii(const point_s *in, point_s *out)
{
    QUAD_POINTS_IN_ORDER(point_s, is_quadrilateral_convex_ii, is_triangle_point_clockwise_order_ii, int64_t,
                         STARTS_LESS);
}

bool is_point_coincidence(const pointf_s *pts, int count, pointf_s p)
{
    /* An empty list coincides with nothing, which lets add_distinct_point store its first point. */
    if (!pts || count < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        float dx = pts[i].x - p.x, dy = pts[i].y - p.y;
        if ((double)sqrtf(dx * dx + dy * dy) < POINT_EPS)
            return true;
    }
    return false;
}

/* Appends (x, y) unless it coincides with a point already found. */
static void add_distinct_point(pointf_s *out, int *n, float x, float y)
{
    pointf_s c = {x, y};
    if (!is_point_coincidence(out, *n, c))
        out[(*n)++] = c;
}

/* Cuts the unbounded line through p1 and p2 with the border of rect. On success the two points are
   in out[0] and out[1], but out needs room for four because each side can offer a candidate. */
int line_border_junction_point(crect_s rect, pointf_s out[4], pointf_s p1, pointf_s p2)
{
    if (!out) {
        VN_IMG_ERR("[%s][%s:%s:%d] null pointer\n");
        return -1;
    }
    float left = (float)rect.x, top = (float)rect.y;
    /* The last column and row inside the rectangle: x = 0 with width 10 gives right = 9. */
    float right = (float)(rect.x + rect.width - 1), bottom = (float)(rect.y + rect.height - 1);
    /* Level and upright lines are settled first, since the slope below would be zero or have a
       zero divisor, and both k and 1/k are used. */
    if (p1.y == p2.y) {
        if (top <= p1.y && p1.y <= bottom) {
            out[0].x = left;
            out[0].y = p1.y;
            out[1].x = right;
            out[1].y = p1.y;
            return 0;
        }
        return -1;
    }
    if (p1.x == p2.x) {
        if (left <= p1.x && p1.x <= right) {
            out[0].x = p1.x;
            out[0].y = top;
            out[1].x = p1.x;
            out[1].y = bottom;
            return 0;
        }
        return -1;
    }
    float k = (p2.y - p1.y) / (p2.x - p1.x);
    int n = 0;
    /* Each side is tested in turn, with its own extent as the limit. A line through a corner meets
       two sides at the same place, and add_distinct_point keeps one: in a 10 by 10 rectangle at
       the origin, y = x gives only (0,0) and (9,9). */
    float v = (left - p1.x) * k + p1.y;
    if (top <= v && v <= bottom)
        add_distinct_point(out, &n, left, v);
    v = (top - p1.y) / k + p1.x;
    if (left <= v && v <= right)
        add_distinct_point(out, &n, v, top);
    v = (bottom - p1.y) / k + p1.x;
    if (left <= v && v <= right)
        add_distinct_point(out, &n, v, bottom);
    v = k * (right - p1.x) + p1.y;
    if (top <= v && v <= bottom)
        add_distinct_point(out, &n, right, v);
    /* A line that misses the rectangle, or touches just one corner, ends here; in the latter case
       out[0] has already been written. */
    if (n != 2) {
        VN_IMG_ERR("[%s][%s:%s:%d] junctpoint num:%d\n", n);
        return -1;
    }
    return 0;
}
