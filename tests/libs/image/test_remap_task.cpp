/*
 * Checks the remap routines, which build an output window from a precomputed map, and the task
 * that owns such a map. The tests write small maps by hand, run them over sources with known
 * samples and compare the output bytes. A luma entry names a source offset and four weights for a
 * 2 x 2 neighbourhood; chroma is copied from a single offset. The task adds the margin fill around
 * the window and checks that the map fits its buffer.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image_test_util.h"
#include "merge_remap_image.h"

using vn::imgtest::captureStdout;

namespace {

// An entry is 8 bytes: a 32-bit offset, then the weights of the pixel there, its right neighbour,
// the one below and the one below right. Weights are in 64ths and add up to 64 in these tests.
// memcpy keeps the write valid at positions that are not aligned for a 32-bit value.
void putEntry(std::vector<uint8_t> &map, size_t at, uint32_t off, uint8_t w0, uint8_t w1, uint8_t w2, uint8_t w3)
{
    std::memcpy(&map[at], &off, 4);
    map[at + 4] = w0;
    map[at + 5] = w1;
    map[at + 6] = w2;
    map[at + 7] = w3;
}

void put32(std::vector<uint8_t> &map, size_t at, uint32_t v) { std::memcpy(&map[at], &v, 4); }

TEST(RemapTask, CreateChecksTypeAndPointer)
{
    merge_remap_task_s *t = nullptr;
    std::string log = captureStdout([&] { EXPECT_EQ(merge_remap_task_create(64, 32, 3, 0, 0x101010, &t), -1); });
    EXPECT_NE(log.find("remap_type:3 not support \n"), std::string::npos);
    // A refused type leaves the caller's pointer as it was.
    EXPECT_EQ(t, nullptr);
    log = captureStdout([&] { EXPECT_EQ(merge_remap_task_create(64, 32, 0, 0, 0, nullptr), -1); });
    EXPECT_NE(log.find("null pointer\n"), std::string::npos);
    ASSERT_EQ(merge_remap_task_create(64, 32, 0, -1, 0x101010, &t), 0);
    ASSERT_NE(t, nullptr);
    // 10 bytes per pixel is what an I420 map needs: 8 for the luma entry and, per four pixels, two
    // 4-byte chroma offsets. The 33 is the height plus one spare row.
    EXPECT_EQ(t->map_capacity, 64u * 10u * 33u);
    EXPECT_EQ(t->mode, -1);
    EXPECT_EQ(t->fill_colour, 0x101010);
    // The call takes the address of the pointer and sets it to null, which makes the second call
    // below a harmless repeat that also returns 0.
    EXPECT_EQ(merge_remap_task_destory(&t), 0);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(merge_remap_task_destory(&t), 0);
    log = captureStdout([] {
        image_planes_s p{};
        EXPECT_EQ(merge_remap_image_task_run(nullptr, p, p), -1);
    });
    EXPECT_NE(log.find("pointer null\n"), std::string::npos);
}

TEST(RemapTask, WeightsAndContiguousI420Source)
{
    // 4 x 2 source in one buffer, 2 x 2 window of a 2 x 2 output
    const int sw = 4, sh = 2;
    std::vector<uint8_t> src = {10, 20, 30, 40, 50, 60, 70, 81, /*U*/ 100, 101, /*V*/ 200, 201};
    remap_window_s win{0, 0, 2, 2, 2, 2};
    std::vector<uint8_t> map(merge_remap_map_size(0, win));
    // Four luma entries come first, then one U offset and one V offset for the single chroma
    // sample.
    ASSERT_EQ(map.size(), 8u * 4 + 8u);
    putEntry(map, 0, 2, 64, 0, 0, 0);     // copies source (2, 0)
    putEntry(map, 8, 0, 16, 16, 16, 16);  // mean of 10, 20, 50, 60
    putEntry(map, 16, 2, 16, 16, 16, 16); // (30 + 40 + 70 + 81) / 4 = 55.25 -> 55
    putEntry(map, 24, 1, 0, 0, 0, 64);    // source (2, 1)
    // Chroma offsets count from the start of their own plane, so 1 picks U value 101 and the 0
    // below picks V value 200.
    put32(map, 32, 1);                    // U table
    put32(map, 36, 0);                    // V table
    std::vector<uint8_t> out(2 * 2 * 3 / 2, 0);
    image_planes_s d{out.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
    ASSERT_EQ(remap_image_interpolation_i420_merge(&d, &s, map.data(), sw, sh, win), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{30, 35, 55, 70, 101, 200}));
}

TEST(RemapTask, YuyvPairs)
{
    // 4 x 1 YUYV source: Y 10 20 30 40, pairs (U 1, V 2) and (U 3, V 4); a second row for dy
    std::vector<uint8_t> src = {10, 1, 20, 2, 30, 3, 40, 4, 90, 1, 90, 2, 90, 3, 90, 4};
    remap_window_s win{0, 0, 2, 1, 2, 1};
    std::vector<uint8_t> map(merge_remap_map_size(1, win));
    // One output pair takes 24 bytes in the order luma entry, U offset, luma entry, V offset.
    ASSERT_EQ(map.size(), 24u);
    // Offsets are in bytes here, so source pixel 1 is at 2. Its right neighbour is 2 bytes on, and
    // the pixel below is one row of 8 bytes on.
    putEntry(map, 0, 2 * 1, 32, 32, 0, 0);  // Y1 and Y2 of the source: (20 + 30) / 2
    // Byte 5 of the source holds U = 3, which is copied without weighting.
    put32(map, 8, 5);                       // U of the second pair
    putEntry(map, 12, 2 * 2, 32, 0, 32, 0); // Y2 and the pixel below it: (30 + 90) / 2
    put32(map, 20, 7);
    std::vector<uint8_t> out(4, 0);
    ASSERT_EQ(remap_image_interpolation_yuyv_merge(out.data(), src.data(), map.data(), 4, win), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{25, 3, 60, 4}));
    // a zero-width window writes nothing
    std::vector<uint8_t> untouched(4, 9);
    remap_window_s empty{0, 0, 0, 1, 2, 1};
    ASSERT_EQ(remap_image_interpolation_yuyv_merge(untouched.data(), src.data(), map.data(), 4, empty), 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 9));
}

TEST(RemapTask, WindowOutsideTheOutputIsRefused)
{
    std::vector<uint8_t> map(1024), buf(1024);
    image_planes_s p{buf.data(), nullptr, nullptr};
    // Fields are x, y, width, height and the output size. In turn: 2 + 8 passes the output width
    // 8, y is negative, height 6 passes 4, and the width is negative.
    const remap_window_s bad[] = {
        {2, 0, 8, 4, 8, 4}, {0, -2, 4, 4, 8, 4}, {0, 0, 4, 6, 8, 4}, {0, 0, -2, 4, 8, 4},
    };
    for (const auto &w : bad) {
        captureStdout([&] {
            EXPECT_EQ(remap_image_interpolation_i420_merge(&p, &p, map.data(), 8, 4, w), -1);
            EXPECT_EQ(remap_image_interpolation_yuyv_merge(buf.data(), buf.data(), map.data(), 8, w), -1);
        });
    }
    // YUYV outputs need even x and width
    remap_window_s odd{1, 0, 2, 2, 8, 4};
    std::string log = captureStdout(
        [&] { EXPECT_EQ(remap_image_interpolation_i420_to_yuyv_merge(buf.data(), &p, map.data(), 8, 4, odd), -1); });
    EXPECT_NE(log.find("input param error\n"), std::string::npos);
}

// The task run with margins: a window in the middle of a frame and a fill colour.
TEST(RemapTask, MarginFill)
{
    const int w = 8, h = 4;
    merge_remap_task_s *t = nullptr;
    ASSERT_EQ(merge_remap_task_create(w, h, 1, 0, 0xFFFFFF, &t), 0);
    // Columns 2..5 over the full height are 16 pixels, or 8 pairs, which matches the 8 map entries
    // filled below. Columns 0..1 and 6..7 are the margins.
    t->window = remap_window_s{2, 0, 4, 4, w, h};
    t->frame_x = 0;
    t->frame_y = 0;
    t->frame_width = w;
    t->frame_height = h;
    t->src_width = w;
    t->src_height = h;
    t->draw_width = w;
    t->draw_height = h;
    // every entry copies source pixel 0 with its chroma
    for (size_t e = 0; e < 8; ++e) {
        uint8_t *p = t->map + 24 * e;
        uint32_t zero = 0, one = 1, three = 3;
        std::memcpy(p, &zero, 4);
        p[4] = 64, p[5] = p[6] = p[7] = 0;
        // Offsets 1 and 3 are the U and V bytes of the first source pair, set to 100 and 200
        // below; everything else in the source is 7.
        std::memcpy(p + 8, &one, 4);
        std::memcpy(p + 12, &zero, 4);
        p[16] = 64, p[17] = p[18] = p[19] = 0;
        std::memcpy(p + 20, &three, 4);
    }
    std::vector<uint8_t> src(2 * w * h, 7), out(2 * w * h, 0);
    src[1] = 100, src[3] = 200;
    image_planes_s d{out.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
    ASSERT_EQ(merge_remap_image_task_run(t, d, s), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t o = 2 * (static_cast<size_t>(y) * w + x);
            bool inside = x >= 2 && x < 6;
            // White fill gives luma 255 and chroma 128 in the margins, values that the window
            // itself does not produce.
            EXPECT_EQ(out[o], inside ? 7 : 255) << x << "," << y;
            EXPECT_EQ(out[o + 1], inside ? ((x & 1) ? 200 : 100) : 128) << x << "," << y;
        }
    // with mode -1 the margins stay as they were
    t->mode = -1;
    // Clearing the output first keeps the 255s of the earlier run from hiding a fill that should
    // not happen.
    std::fill(out.begin(), out.end(), 0);
    ASSERT_EQ(merge_remap_image_task_run(t, d, s), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 7], 0);
    // a window whose map would not fit the task's buffer is refused
    t->window = remap_window_s{0, 0, 8, 8, 8, 8};
    captureStdout([&] { EXPECT_EQ(merge_remap_image_task_run(t, d, s), -1); });
    merge_remap_task_destory(&t);
}

} // namespace
