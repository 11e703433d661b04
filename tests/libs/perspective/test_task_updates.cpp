/*
 * Checks the calls that choose a source quad and an output window and write the matching map into
 * a remap task. One path starts from two angles, the other from four corners a caller supplies. A
 * test creates a task, updates it, and then reads its window and map or runs it on a frame; the
 * update has to come first, because the run follows the map it left. The general update also
 * rewrites the caller's corner array, so a quad that has been passed in no longer holds its first
 * values. The helpers that derive quads are checked against fixed numbers.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "../image/image_test_util.h"
#include "convex_quad_to_rect_perspective_api.h"
#include "perspective_merge_map_producor.h"
#include "perspective_test_util.h"

using vn::imgtest::captureStdout;
using vn::psptest::expectMapInside;

namespace {

// Owns one task for the length of a scope, so a test that returns early at a failed ASSERT still
// frees it.
struct Task {
    merge_remap_task_s *t = nullptr;
    // EXPECT is used because ASSERT returns a value-less result and cannot stand in a constructor.
    // The fill colour 0x101010 is what the bar test at the end sees outside the window.
    Task(int w, int h, int type, int mode = 0) { EXPECT_EQ(merge_remap_task_create(w, h, type, mode, 0x101010, &t), 0); }
    ~Task() { merge_remap_task_destory(&t); }
};

TEST(PitchUpdate, QuadFor1920x1080At70And45)
{
    pointf_s q[4];
    ASSERT_EQ(get_pitch_correction_quad(1920, 1080, 70, 45, q), 0);
    // Corner 0 belongs to the output's top left yet lies at the source's bottom right, so the
    // picture comes out turned by 180 degrees. The narrow edge is centred: 578.2 + 1341.8 = 1920.
    const float ex[4][2] = {{1918, 1078}, {0, 1078}, {578.2f, 447.4f}, {1341.8f, 447.4f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[k].x, ex[k][0], 0.1) << k;
        EXPECT_NEAR(q[k].y, ex[k][1], 0.1) << k;
    }
    EXPECT_NEAR(q[3].x - q[2].x, 763.6, 0.1);   // dx
    EXPECT_NEAR(1080 - q[2].y, 632.6, 0.1);     // dy

    Task task(1920, 1080, 0, -1);
    ASSERT_EQ(pitch_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, 70, 45), 0);
    remap_window_s full{0, 0, 1920, 1080, 1920, 1080};
    EXPECT_EQ(std::memcmp(&task.t->window, &full, sizeof full), 0);
    EXPECT_EQ(task.t->src_width, 1920);
    EXPECT_EQ(task.t->src_height, 1080);
    // A map built directly from the same quad must match byte for byte, so the update adds nothing
    // of its own to the samples.
    std::vector<uint8_t> ref(merge_remap_map_size(0, full));
    ASSERT_EQ(get_perspective_map_i420(q, ref.data(), 1920, 1080, full), 0);
    EXPECT_EQ(std::memcmp(task.t->map, ref.data(), ref.size()), 0);
}

TEST(PitchUpdate, QuadGeneratorUsesTheWidth)
{
    point_s q[4];
    ASSERT_EQ(get_perspective_quad_by_pitch_fov_angle(1920, 1080, q, 70, 45), 0);
    // The order differs from the quad above: here corner 2 is the right end of the narrow edge and
    // corner 3 the left, so the two results cannot be swapped. That edge is 1638 - 281 = 1357 long
    // against 763.6 there, larger by 1920 / 1080.
    const int ex[4][2] = {{1919, 1079}, {0, 1079}, {1638, 447}, {281, 447}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q[k].x, ex[k][0]) << k;
        EXPECT_EQ(q[k].y, ex[k][1]) << k;
    }
    std::string log = captureStdout([] { EXPECT_EQ(get_perspective_quad_by_pitch_fov_angle(8, 8, nullptr, 70, 45), -1); });
    EXPECT_NE(log.find("null pointer\n"), std::string::npos);
}

// Any field of view and pitch, and a source smaller than the output: the map never points
// outside the source, and running it on exact-size buffers stays inside them.
TEST(PitchUpdate, ExtremeAnglesStayInsideTheSource)
{
    const float angles[][2] = {{70, 45}, {120, 10}, {30, 80}, {90, 60}, {150, 30}, {0, 45}, {70, 0}};
    for (int type = 0; type < 3; ++type)
        for (const auto &a : angles) {
            const int sw = 160, sh = 90, ow = 320, oh = 180;
            Task task(ow, oh, type, -1);
            int ret = 0;
            std::string log = captureStdout(
                [&] { ret = pitch_quad_perspective_task_mmap_update(task.t, sw, sh, ow, oh, a[0], a[1]); });
            // Some angles give no convex quad. A refusal is accepted for them, provided that it is
            // logged.
            if (ret == -2) {
                EXPECT_NE(log.find("quad not convex error\n"), std::string::npos);
                continue;
            }
            ASSERT_EQ(ret, 0) << a[0] << "/" << a[1];
            expectMapInside(type, task.t->map, task.t->window, sw, sh);
            // The buffers have exactly the frame's size, 21600 bytes for I420 and 28800 for YUYV,
            // so a memory checker would catch a read beyond them. In a flat picture of 77 any
            // weights that sum to 64 give 77 again.
            std::vector<uint8_t> src(type == 1 ? 2 * sw * sh : sw * sh * 3 / 2, 77);
            std::vector<uint8_t> dst(type == 0 ? ow * oh * 3 / 2 : 2 * ow * oh);
            image_planes_s d{dst.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
            ASSERT_EQ(merge_remap_image_task_run(task.t, d, s), 0);
            // The first byte is luma in all three output types, and 77 shows that it was sampled
            // and not filled.
            EXPECT_EQ(dst[0], 77);
        }
    Task task(64, 64, 0);
    std::string log = captureStdout([&] { EXPECT_EQ(pitch_quad_perspective_task_mmap_update(task.t, 64, 64, 64, 64, 0, 45), -2); });
    EXPECT_NE(log.find("quad not convex error\n"), std::string::npos);
    log = captureStdout([] { EXPECT_EQ(pitch_quad_perspective_task_mmap_update(nullptr, 64, 64, 64, 64, 70, 45), -1); });
    EXPECT_NE(log.find("input param error\n"), std::string::npos);
}

TEST(GeneralUpdate, ClampsAndOrdersTheCallersCorners)
{
    Task task(1920, 1080, 0);
    // Given out of order and partly outside. The call limits x to 0..1918, two less than the
    // width, which leaves a right-hand neighbour for the 2 x 2 sample.
    point_s quad[4] = {{2000, 900}, {100, -50}, {1919, 100}, {-30, 1000}};
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, quad, -1.0f, 0), 0);
    // Sorted clockwise from the top left: (100, -50) becomes (100, 0) and leads, and (2000, 900)
    // becomes (1918, 900) and is third.
    const int ex[4][2] = {{100, 0}, {1918, 100}, {1918, 900}, {0, 1000}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quad[k].x, ex[k][0]) << k;
        EXPECT_EQ(quad[k].y, ex[k][1]) << k;
    }
    expectMapInside(0, task.t->map, task.t->window, 1920, 1080);
    EXPECT_EQ(task.t->frame_width, 1920);
    EXPECT_EQ(task.t->frame_height, 1080);
    EXPECT_EQ(task.t->fill_solid, 1);
    EXPECT_EQ(task.t->fill_line_width, 0);
    EXPECT_EQ(task.t->draw_width, 1920);
}

TEST(GeneralUpdate, EstimatedRatioGivesBarsLeftAndRight)
{
    Task task(1920, 1080, 0);
    point_s quad[4] = {{500, 400}, {100, 100}, {500, 100}, {100, 400}};  // 400 x 300
    // A ratio of -1 asks for an estimate from the corners. 4:3 at a height of 1080 is 1440 wide,
    // which leaves (1920 - 1440) / 2 = 240 on each side.
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, quad, -1.0f, 0), 0);
    const remap_window_s &w = task.t->window;
    EXPECT_EQ(w.x, 240);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.width, 1440);
    EXPECT_EQ(w.height, 1080);
    EXPECT_EQ(w.out_width, 1920);
    // Called after the update, when the array is already in clockwise order.
    EXPECT_FLOAT_EQ(estimate_quad_wh_ratio(quad), 4.0f / 3.0f);

    // the window's first pixel samples the quad's first corner
    uint32_t off;
    std::memcpy(&off, task.t->map, 4);
    // The offset splits into row off / 1920 and column off % 1920. The sample lies near 100.5 on
    // both axes, so 100 and 101 are both accepted.
    EXPECT_TRUE(off / 1920 >= 100 && off / 1920 <= 101 && off % 1920 >= 100 && off % 1920 <= 101) << off;
}

TEST(GeneralUpdate, OddMarginIsRoundedUpToEven)
{
    Task task(1920, 1080, 0);
    point_s quad[4] = {{100, 100}, {500, 100}, {500, 400}, {100, 400}};
    // The ratio asks for a window 1439 wide, so 481 columns are left for the two sides.
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, quad, 1439.0f / 1080.0f, 0),
              0);
    EXPECT_EQ(task.t->window.x, 242);  // margin 240.5 -> 241 -> 242
    // The margin counts on both sides, so rounding it up narrows the window from 1439 to 1436.
    // Even edges keep the window in step with the half-width chroma.
    EXPECT_EQ(task.t->window.width, 1920 - 484);
}

TEST(GeneralUpdate, WideRatioGivesBarsAboveAndBelow)
{
    Task task(1920, 1080, 0);
    point_s quad[4] = {{100, 100}, {700, 100}, {700, 300}, {100, 300}};
    // The ratio passed in decides: 1920 / 3 = 640 rows, with (1080 - 640) / 2 = 220 above and
    // below.
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, quad, 3.0f, 0), 0);
    const remap_window_s &w = task.t->window;
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 220);
    EXPECT_EQ(w.width, 1920);
    EXPECT_EQ(w.height, 640);
}

TEST(GeneralUpdate, FlipThreeTurnsTheOutput)
{
    const int W = 320, H = 180;
    auto y = vn::imgtest::smoothPlane(W, H, 61, 64);
    std::vector<uint8_t> src(y);
    // Flat chroma is enough, because only luma is compared.
    src.resize(W * H * 3 / 2, 128);
    std::vector<uint8_t> out0(src.size()), out3(src.size());
    remap_window_s win[2];
    for (int flip : {0, 3}) {
        Task task(W, H, 0, -1);
        // Declared inside the loop because the update rewrites it; both turns must start from the
        // same corners.
        point_s quad[4] = {{40, 30}, {280, 20}, {300, 160}, {20, 150}};
        ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, W, H, W, H, quad, -1.0f, flip), 0);
        image_planes_s s{src.data(), nullptr, nullptr};
        image_planes_s d{(flip ? out3 : out0).data(), nullptr, nullptr};
        ASSERT_EQ(merge_remap_image_task_run(task.t, d, s), 0);
        win[flip ? 1 : 0] = task.t->window;
    }
    EXPECT_EQ(std::memcmp(&win[0], &win[1], sizeof win[0]), 0);  // the same window
    // Makes sure the case has bars above and below, so the turn is also tested with a window
    // smaller than the frame.
    EXPECT_GT(win[0].y, 0);
    // output (j, i) with the turn samples what output (W - j, H - i) samples without it
    int worst = 0;
    const remap_window_s &w = win[0];
    // Starts one past the window's edge: row w.y would pair with H - w.y, the first row below the
    // window. Columns follow the same rule.
    for (int i = w.y + 1; i < w.y + w.height; ++i)
        for (int j = w.x + 1; j < w.x + w.width; ++j)
            worst = std::max(worst, std::abs(int(out3[i * W + j]) - int(out0[(H - i) * W + (W - j)])));
    EXPECT_LE(worst, 1);
}

TEST(GeneralUpdate, ModeOneNarrowsToWhatTheSourceFills)
{
    Task task(1920, 1080, 0, 1);
    // The quad is 400 wide and fills 1440 output columns, 3.6 for each source pixel. The 10 pixels
    // to its left are therefore worth 36 columns.
    point_s quad[4] = {{10, 100}, {410, 100}, {410, 400}, {10, 400}};
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, 1920, 1080, 1920, 1080, quad, -1.0f, 0), 0);
    // the bars would be 240 wide; the source reaches 36 output columns left of the quad
    EXPECT_EQ(task.t->window.x % 2, 0);
    // About 240 - 36 = 204 is expected; the range leaves room for rounding.
    EXPECT_GE(task.t->window.x, 200);
    EXPECT_LE(task.t->window.x, 210);
    // The same corners with mode 0 serve as the control: the window keeps its full bars. They need
    // a fresh array, since the first call has rewritten the other one.
    Task plain(1920, 1080, 0, 0);
    point_s q2[4] = {{10, 100}, {410, 100}, {410, 400}, {10, 400}};
    ASSERT_EQ(general_quad_perspective_task_mmap_update(plain.t, 1920, 1080, 1920, 1080, q2, -1.0f, 0), 0);
    EXPECT_EQ(plain.t->window.x, 240);
}

TEST(GeneralUpdate, Errors)
{
    Task task(64, 64, 0);
    // The second corner is clamped to (62, 0), and (10, 10) then lies inside the triangle of the
    // other three.
    point_s quad[4] = {{0, 0}, {70, 0}, {10, 10}, {0, 60}};  // concave once clamped
    std::string log;
    log = captureStdout([&] {
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, 64, 64, 64, 64, quad, -1.0f, 0), -1);
    });
    EXPECT_NE(log.find("[convex_quad_to_rect_perspective_api:general_quad_perspective_task_mmap_update:"),
              std::string::npos);
    EXPECT_NE(log.find("not vaild quad\n"), std::string::npos);
    // The clamped values reach the caller's array even though the call is refused; only the
    // sorting is left out.
    EXPECT_EQ(quad[1].x, 62);  // clamped, given order kept
    EXPECT_EQ(quad[2].x, 10);
    point_s ok[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    captureStdout([&] {
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, 64, 64, 64, 64, nullptr, -1.0f, 0), -1);
        // Flip 4 and the ratio 0 in the next call are refused although the corners are good.
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, 64, 64, 64, 64, ok, -1.0f, 4), -1);
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, 64, 64, 64, 64, ok, 0.0f, 0), -1);
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, -64, 64, 64, 64, ok, 1.0f, 0), -1);
        EXPECT_EQ(general_quad_perspective_task_mmap_update(nullptr, 64, 64, 64, 64, ok, 1.0f, 0), -1);
        // an output larger than the task was made for does not fit its map
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task.t, 64, 64, 128, 128, ok, 1.0f, 0), -1);
    });
    log = captureStdout([] { EXPECT_EQ(estimate_quad_wh_ratio(nullptr), -1.0f); });
    EXPECT_NE(log.find("null pointer\n"), std::string::npos);
    remap_window_s w;
    pointf_s q[4];
    captureStdout([&] {
        EXPECT_EQ(quadrilateral_perspective_area_correct(nullptr, 64, 64, 64, 64, 0, 1, 0, &w, q), -1);
    });
}

TEST(SlideParam, Vectors)
{
    const int W = 300, H = 600;
    // Here the corners go row by row, top left, top right, bottom left, bottom right, and not
    // clockwise as in the updates.
    point_s in[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}}, out[4];
    ASSERT_EQ(get_perspective_quad_by_slide_param(in, out, 1, 1), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].x, in[k].x);
        EXPECT_EQ(out[k].y, in[k].y);
    }
    ASSERT_EQ(get_perspective_quad_by_slide_param(in, out, 0.5, 0.5), 0);
    // With 0.5 for both the top left stays. The top right moves 75 in and 150 down, the bottom
    // left mirrors it, and the bottom right lands at two thirds of each side: 200 of 300 and 400
    // of 600.
    const int ex[4][2] = {{0, 0}, {225, 150}, {75, 450}, {200, 400}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].x, ex[k][0]) << k;
        EXPECT_EQ(out[k].y, ex[k][1]) << k;
    }
    // negative signs keep the bottom-right corner
    ASSERT_EQ(get_perspective_quad_by_slide_param(in, out, -0.5, -0.5), 0);
    EXPECT_EQ(out[3].x, W);
    EXPECT_EQ(out[3].y, H);
    // The mirror image of the positive case: the top left now moves to two thirds of each side as
    // measured from the bottom right.
    EXPECT_EQ(out[0].x, W - 200);
    EXPECT_EQ(out[0].y, H - 400);
    // Distinct values show whether the output was written. A zero or a NaN counts as success, yet
    // leaves the array as it was.
    point_s keep[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    ASSERT_EQ(get_perspective_quad_by_slide_param(in, keep, 0.0, 0.5), 0);
    EXPECT_EQ(keep[0].x, 1);
    ASSERT_EQ(get_perspective_quad_by_slide_param(in, keep, NAN, 0.5), 0);
    EXPECT_EQ(keep[3].y, 8);
    captureStdout([&] { EXPECT_EQ(get_perspective_quad_by_slide_param(nullptr, keep, 1, 1), -1); });
}

TEST(PerspectiveLib, Version)
{
    lib_perspective_version_s v = lib_perspective_get_version();
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 1);
    EXPECT_EQ(v.patch, 1);
}

} // namespace

namespace {

// The video-effect use: an I420 task with mode 0 and fill 0x101010 paints the bars
// (Y 15: the full-range sum truncates just below 16).
TEST(GeneralUpdate, BarsAreFilledAroundTheWindow)
{
    const int W = 320, H = 180;
    Task task(W, H, 0, 0);
    // The quad is 80 x 60, so the window is 180 * 4 / 3 = 240 wide and the bars are (320 - 240) /
    // 2 = 40 each.
    point_s quad[4] = {{50, 40}, {130, 40}, {130, 100}, {50, 100}};  // 4:3 into 16:9
    ASSERT_EQ(general_quad_perspective_task_mmap_update(task.t, W, H, W, H, quad, -1.0f, 0), 0);
    const remap_window_s &w = task.t->window;
    EXPECT_EQ(w.x, 40);
    // The flat 200 differs from the bars' 15 and 128, and the output starts at 0, so a pixel left
    // unwritten would show as well.
    std::vector<uint8_t> src(W * H * 3 / 2, 200), out(W * H * 3 / 2, 0);
    image_planes_s d{out.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
    ASSERT_EQ(merge_remap_image_task_run(task.t, d, s), 0);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j)
            ASSERT_EQ(out[i * W + j], (j >= w.x && j < w.x + w.width) ? 200 : 15) << j << "," << i;
    for (int i = 0; i < H / 2; ++i)
        for (int j = 0; j < W / 2; ++j) {
            // The window's x is even, so halving it is exact: chroma columns 20 to 139 belong to
            // the picture.
            bool in = j >= w.x / 2 && j < (w.x + w.width) / 2;
            ASSERT_EQ(out[W * H + i * (W / 2) + j], in ? 200 : 128);
            // V starts after Y and a quarter of its size for U, at W * H * 5 / 4. The bars are
            // grey, so both chroma planes hold the neutral 128 there.
            ASSERT_EQ(out[W * H * 5 / 4 + i * (W / 2) + j], in ? 200 : 128);
        }
}

} // namespace
