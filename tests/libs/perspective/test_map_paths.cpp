// Maps built at every vector level equal the scalar level's bytes.
#include "image_simd.h"
#include "merge_remap_image.h"
#include "perspective_merge_map_producor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Builder = int (*)(const pointf_s *, uint8_t *, int, int, remap_window_s);

struct Case {
    int type;
    Builder build;
    int sw, sh;
    remap_window_s win;
};

TEST(MapPaths, EveryLevelBuildsTheScalarMap)
{
    // The level is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const int saved = image_simd_level();
    // a trapezoid, one reaching far outside the source (clamped samples), a near-degenerate one
    const std::vector<std::vector<pointf_s>> quads = {
        {{100.3f, 20.7f}, {540.1f, 4.2f}, {620.9f, 470.5f}, {10.2f, 455.0f}},
        {{-300.f, -200.f}, {900.f, -50.f}, {700.f, 800.f}, {-100.f, 600.f}},
        {{0.f, 0.f}, {639.f, 0.f}, {639.f, 0.001f}, {0.f, 0.002f}},
    };
    // The windows cover a full frame, odd origins, a single pixel and a source of just 2 x 2.
    // Widths such as 37, 34 and 50 leave a remainder for a loop that takes four or eight pixels at
    // a time. The two YUYV output types get even x and width, since their entries cover pixel
    // pairs.
    const Case cases[] = {
        {REMAP_TYPE_I420, get_perspective_map_i420, 640, 480, {0, 0, 640, 480, 640, 480}},
        {REMAP_TYPE_I420, get_perspective_map_i420, 640, 480, {3, 5, 37, 11, 81, 61}},
        {REMAP_TYPE_I420, get_perspective_map_i420, 640, 480, {8, 9, 1, 1, 31, 17}},
        {REMAP_TYPE_I420, get_perspective_map_i420, 2, 2, {0, 0, 9, 3, 9, 3}},
        {REMAP_TYPE_YUYV, get_perspective_map_yuyv, 640, 480, {2, 1, 34, 7, 66, 9}},
        {REMAP_TYPE_YUYV, get_perspective_map_yuyv, 640, 480, {0, 0, 2, 1, 2, 1}},
        {REMAP_TYPE_I420_TO_YUYV, get_perspective_map_i420_to_yuyv, 640, 480, {4, 3, 50, 5, 98, 13}},
    };
    for (const auto &q : quads)
        for (const auto &c : cases) {
            const size_t n = merge_remap_map_size(c.type, c.win);
            // An empty map would let the comparison pass with nothing compared.
            ASSERT_GT(n, 0u);
            image_set_simd_level(IMAGE_SIMD_SCALAR);
            // Both buffers start from the same filler, so a byte that one build writes and the
            // other skips shows up as a difference.
            std::vector<uint8_t> ref(n, 0xCC);
            ASSERT_EQ(c.build(q.data(), ref.data(), c.sw, c.sh, c.win), 0);
            for (int level : {IMAGE_SIMD_SSE2, IMAGE_SIMD_AVX2}) {
                // The setter answers the level now in force; another value means this one is not
                // available here, and it is passed over.
                if (image_set_simd_level(level) != level)
                    continue;
                std::vector<uint8_t> map(n, 0xCC);
                ASSERT_EQ(c.build(q.data(), map.data(), c.sw, c.sh, c.win), 0);
                ASSERT_EQ(map, ref) << "type " << c.type << " window " << c.win.width << "x" << c.win.height
                                    << " level " << level;
            }
        }
    image_set_simd_level(saved);
}

}  // namespace
