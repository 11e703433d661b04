/*
 * Checks the functions that turn a quad in a source image into a remap map. Simple quads have
 * their entries worked out by hand and compared exactly, wild quads are only held to staying
 * inside the source, and bad arguments must be refused with the map untouched. A test lists the
 * corners, sizes the buffer with merge_remap_map_size, builds the map and then reads offsets and
 * weights out of its bytes. The expected numbers rest on a shift of 0.499 added to the sample
 * position and on fractions rounded to eighths of a pixel. The last test checks that the forward
 * and reverse point mappings undo each other.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "../image/image_test_util.h"
#include "perspective_merge_map_producor.h"
#include "perspective_test_util.h"

using vn::imgtest::captureStdout;
using vn::psptest::expectMapInside;
using vn::psptest::rd32;

namespace {

// Corners run clockwise from the top left, the order in which the producers pair them with the
// output's corners (0, 0), (W, 0), (W, H) and (0, H).
std::vector<pointf_s> rectQuad(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(MapProducer, IdentityQuadGivesTheIdentityMap)
{
    const int W = 64, H = 48;
    auto q = rectQuad(0, 0, W, H);
    remap_window_s win{0, 0, W, H, W, H};
    std::vector<uint8_t> map(merge_remap_map_size(0, win));
    // Ten bytes a pixel: 8 for the luma entry, and a 4-byte U and a 4-byte V offset shared by four
    // pixels, which adds 2.
    ASSERT_EQ(map.size(), 10u * W * H);
    ASSERT_EQ(get_perspective_map_i420(q.data(), map.data(), W, H, win), 0);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            const uint8_t *e = &map[8 * (i * W + j)];
            // (j + 0.499, i + 0.499): N = j, M = i, a quarter each; the last column and row
            // are kept inside the source by sampling the last pixel itself
            int n = j < W - 1 ? j : W - 2, m = i < H - 1 ? i : H - 2;
            // 0.499 of a pixel is 3.992 eighths and rounds to 4, so the inner weights are 4 * 4 =
            // 16 each. In the last column n is 62 and fx is 8: the left pixels weigh 0 and column
            // 63 is taken whole, with no read past the row.
            int fx = j < W - 1 ? 4 : 8, fy = i < H - 1 ? 4 : 8;
            ASSERT_EQ(rd32(e), uint32_t(m * W + n)) << j << "," << i;
            ASSERT_EQ(e[4], (8 - fx) * (8 - fy));
            ASSERT_EQ(e[5], fx * (8 - fy));
            ASSERT_EQ(e[6], (8 - fx) * fy);
            ASSERT_EQ(e[7], fx * fy);
        }
    // The U table follows the luma entries and the V table follows U. Offsets count from the start
    // of their own plane, so both tables hold the same numbers.
    const uint8_t *ut = &map[8 * W * H], *vt = ut + 4 * (W / 2) * (H / 2);
    for (int i = 0; i < H / 2; ++i)
        for (int j = 0; j < W / 2; ++j) {
            ASSERT_EQ(rd32(ut + 4 * (i * (W / 2) + j)), uint32_t(i * (W / 2) + j));
            ASSERT_EQ(rd32(vt + 4 * (i * (W / 2) + j)), uint32_t(i * (W / 2) + j));
        }

    // remapping with it averages 2 x 2 blocks and copies the chroma
    auto src = vn::imgtest::noise(W * H * 3 / 2, 5);
    std::vector<uint8_t> out(src.size());
    // Only the first plane pointer is given; U and V lie behind Y in the same buffer.
    image_planes_s d{out.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
    ASSERT_EQ(remap_image_interpolation_i420_merge(&d, &s, map.data(), W, H, win), 0);
    for (int i = 0; i < H - 1; ++i)
        for (int j = 0; j < W - 1; ++j) {
            int sum = src[i * W + j] + src[i * W + j + 1] + src[(i + 1) * W + j] + src[(i + 1) * W + j + 1];
            // Four weights of 16 out of 64 give a quarter each, and the division truncates: a sum
            // of 7 gives 1. The last row and column are left out because their weights differ.
            ASSERT_EQ(out[i * W + j], sum / 4);
        }
    EXPECT_TRUE(std::equal(out.begin() + W * H, out.end(), src.begin() + W * H));
}

TEST(MapProducer, FractionOfEightMovesToTheNextPixel)
{
    const int W = 32, H = 16;
    // 0.45 + 0.499 = 0.949, or 7.592 eighths. A fraction of 8 does not stay in the entry: the
    // offset moves one pixel on and the fraction becomes 0.
    auto q = rectQuad(0.45f, 0.45f, W + 0.45f, H + 0.45f);  // 0.949 rounds to 8 eighths
    remap_window_s win{0, 0, 4, 2, W, H};
    std::vector<uint8_t> map(merge_remap_map_size(0, win));
    ASSERT_EQ(get_perspective_map_i420(q.data(), map.data(), W, H, win), 0);
    // Both axes carry, so the offset is 1 * 32 + 1 = 33 and the first pixel has the full weight (8
    // - 0) * (8 - 0) = 64.
    EXPECT_EQ(rd32(&map[0]), uint32_t(1 * W + 1));
    EXPECT_EQ(map[4], 64);
    EXPECT_EQ(map[5] + map[6] + map[7], 0);
}

TEST(MapProducer, OddWindowHasChromaOnlyForEvenColumnsAndRows)
{
    const int W = 32, H = 16;
    auto q = rectQuad(0, 0, W, H);
    remap_window_s win{1, 1, 4, 3, W, H};  // columns 1..4, rows 1..3
    size_t size = merge_remap_map_size(0, win);
    // Twelve luma entries of 8 bytes, then chroma for columns 2 and 4 of row 2: two U and two V
    // offsets of 4 bytes, 112 bytes in all.
    ASSERT_EQ(size, 8u * 12 + 8u * 2);
    // The 16 extra bytes are a guard that shows a write past the map's end.
    std::vector<uint8_t> map(size + 16, 0xEE);
    ASSERT_EQ(get_perspective_map_i420(q.data(), map.data(), W, H, win), 0);
    const uint8_t *ut = &map[8 * 12];
    // Chroma column and row are half the pixel's: 1 * 16 + 1 = 17 here and 18 for the next.
    EXPECT_EQ(rd32(ut), uint32_t(1 * (W / 2) + 1));      // pixel (2, 2)
    EXPECT_EQ(rd32(ut + 4), uint32_t(1 * (W / 2) + 2));  // pixel (4, 2)
    EXPECT_EQ(rd32(ut + 8), uint32_t(1 * (W / 2) + 1));  // V table
    EXPECT_EQ(map[size], 0xEE);                          // nothing past the map
}

TEST(MapProducer, YuyvOddSourceColumnTakesChromaFromTheLeftPair)
{
    const int W = 32, H = 8;
    auto q = rectQuad(1, 0, W + 1, H);  // output column j reads source column j + 1
    remap_window_s win{0, 0, W, H, W, H};
    std::vector<uint8_t> map(merge_remap_map_size(1, win));
    ASSERT_EQ(get_perspective_map_yuyv(q.data(), map.data(), W, H, win), 0);
    // Source bytes run Y U Y V, so columns 4 and 5 fill bytes 8 to 11. The luma of column 5 is at
    // 10, and its U at 9 and V at 11 belong to the pair that starts at column 4.
    const uint8_t *e = &map[24 * 2];  // pair (4, 5) of row 0: source columns 5 and 6
    EXPECT_EQ(rd32(e), 2u * 5);
    EXPECT_EQ(rd32(e + 8), 2u * 5 - 1);  // U of the pair (4, 5)
    EXPECT_EQ(rd32(e + 12), 2u * 6);
    EXPECT_EQ(rd32(e + 20), 2u * 5 + 1);  // V of the same pair
    // the I420-to-YUYV map points into the planes
    std::vector<uint8_t> m2(merge_remap_map_size(2, win));
    ASSERT_EQ(get_perspective_map_i420_to_yuyv(q.data(), m2.data(), W, H, win), 0);
    EXPECT_EQ(rd32(&m2[24 * 2]), 5u);
    EXPECT_EQ(rd32(&m2[24 * 2 + 8]), 2u);  // chroma column 5 >> 1
    EXPECT_EQ(rd32(&m2[24 * 2 + 20]), 2u);
}

// A quad partly or wholly outside the source, or degenerate: the map stays inside the image.
TEST(MapProducer, QuadsOutsideTheSourceAreClamped)
{
    const int W = 96, H = 64;
    // In turn: corners far out on several sides, a quad running off the bottom right, all corners
    // in one point, a corner that is not a number, and a half turn. None of them is refused here;
    // each must give a map that can be used.
    const std::vector<std::vector<pointf_s>> quads = {
        {{-500, -300}, {600, -20}, {400, 700}, {-50, 90}},
        {{90, 60}, {1000, 60}, {1000, 1000}, {90, 1000}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{NAN, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{W, H}, {0, H}, {0, 0}, {W, 0}},
    };
    for (int type = 0; type < 3; ++type)
        for (const auto &q : quads) {
            remap_window_s win{0, 0, W, H, W, H};
            std::vector<uint8_t> map(merge_remap_map_size(type, win));
            int ret = type == 0   ? get_perspective_map_i420(q.data(), map.data(), W, H, win)
                      : type == 1 ? get_perspective_map_yuyv(q.data(), map.data(), W, H, win)
                                  : get_perspective_map_i420_to_yuyv(q.data(), map.data(), W, H, win);
            ASSERT_EQ(ret, 0);
            expectMapInside(type, map.data(), win, W, H);
        }
}

TEST(MapProducer, ArgumentErrors)
{
    auto q = rectQuad(0, 0, 16, 16);
    std::vector<uint8_t> map(4096);
    remap_window_s win{0, 0, 16, 16, 16, 16};
    std::string log = captureStdout([&] { EXPECT_EQ(get_perspective_map_i420(nullptr, map.data(), 16, 16, win), -1); });
    // The search ends at the colon after the function name, so what follows it in the log line is
    // not pinned.
    EXPECT_NE(log.find("[VANTREL_ERROR][perspective_merge_map_producor:get_perspective_map_i420:"), std::string::npos);
    EXPECT_NE(log.find("null pointer\n"), std::string::npos);
    log = captureStdout([&] { EXPECT_EQ(get_perspective_map_yuyv(q.data(), nullptr, 16, 16, win), -1); });
    EXPECT_NE(log.find("input param error\n"), std::string::npos);
    log = captureStdout([&] { EXPECT_EQ(get_perspective_map_i420_to_yuyv(q.data(), map.data(), -2, 16, win), -1); });
    EXPECT_NE(log.find("null pointer\n"), std::string::npos);
    log = captureStdout([&] { EXPECT_EQ(get_perspective_map_i420_ii(nullptr, map.data(), 16, 16, win), -1); });
    EXPECT_NE(log.find("input param error\n"), std::string::npos);
    // a window outside its output, or an odd YUYV window, is refused and the map left alone
    std::fill(map.begin(), map.end(), 0x33);
    // The first window ends at column 8 + 16 = 24 of an output 16 wide. The second has an even
    // width, but its x of 1 would split a YUYV pair.
    remap_window_s outside{8, 0, 16, 16, 16, 16}, odd{1, 0, 8, 8, 16, 16};
    captureStdout([&] {
        EXPECT_EQ(get_perspective_map_i420(q.data(), map.data(), 16, 16, outside), -1);
        EXPECT_EQ(get_perspective_map_yuyv(q.data(), map.data(), 16, 16, odd), -1);
    });
    EXPECT_EQ(map, std::vector<uint8_t>(4096, 0x33));
    // The same corners as q in whole numbers, so the integer variant must give the same bytes.
    point_s iq[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    EXPECT_EQ(get_perspective_map_yuyv_ii(iq, map.data(), 16, 16, win), 0);
    std::vector<uint8_t> ref(map.size());
    EXPECT_EQ(get_perspective_map_yuyv(q.data(), ref.data(), 16, 16, win), 0);
    // Only the map's own length is compared: behind it one buffer still holds 0x33 and the other
    // zeros.
    EXPECT_EQ(0, std::memcmp(map.data(), ref.data(), merge_remap_map_size(1, win)));
}

TEST(MapProducer, PointMappingRoundTrip)
{
    // The fixed seed gives the same quads on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-60, 60);
    for (int n = 0; n < 20; ++n) {
        // A jitter of up to 60 is small against sides of about 600 and 800, so the quad stays
        // convex.
        pointf_s q[4] = {{100 + jitter(rng), 80 + jitter(rng)},
                         {900 + jitter(rng), 60 + jitter(rng)},
                         {950 + jitter(rng), 700 + jitter(rng)},
                         {60 + jitter(rng), 650 + jitter(rng)}};
        const float W = 1280, H = 720;
        pointf_s corner_in{0, 0}, corner;
        ASSERT_EQ(perspective_point_mapping(q, &corner_in, &corner, W, H), 0);
        EXPECT_NEAR(corner.x, q[0].x + 0.499f, 1e-3);
        pointf_s br_in{W, H}, br;
        perspective_point_mapping(q, &br_in, &br, W, H);
        EXPECT_NEAR(br.x, q[2].x + 0.499f, 1e-2);
        EXPECT_NEAR(br.y, q[2].y + 0.499f, 1e-2);
        for (int k = 0; k < 10; ++k) {
            pointf_s in{float(rng() % 1280), float(rng() % 720)}, src, uv;
            ASSERT_EQ(perspective_point_mapping(q, &in, &src, W, H), 0);
            // The forward mapping adds the 0.499 shift and the reverse one does not take it off,
            // so it must go before the way back.
            src.x -= 0.499f;
            src.y -= 0.499f;
            ASSERT_EQ(perspective_point_reverse_mapping(q, &src, &uv), 0);
            // The reverse mapping answers in fractions of the output, not pixels: x = 640 of 1280
            // comes back as 0.5.
            EXPECT_NEAR(uv.x, in.x / W, 1e-4);
            EXPECT_NEAR(uv.y, in.y / H, 1e-4);
        }
    }
    // a degenerate quad leaves the output alone
    pointf_s flat[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, p{5, 5}, out{-1, -1};
    EXPECT_EQ(perspective_point_reverse_mapping(flat, &p, &out), -1);
    EXPECT_EQ(out.x, -1);
    std::string log = captureStdout([&] { EXPECT_EQ(perspective_point_mapping(flat, nullptr, &out, 1, 1), -1); });
    EXPECT_NE(log.find("input param error\n"), std::string::npos);
}

} // namespace
