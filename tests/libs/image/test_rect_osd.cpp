/*
 * Checks the rectangle helpers and the overlay drawing on small inputs whose results can be worked
 * out by hand. The rectangle tests compare results, and for null arguments also the printed
 * messages. The drawing tests clear a small I420 or YUYV frame to zero, let the library draw into
 * it in place, and read single samples back to tell drawn pixels from untouched ones. White is the
 * usual colour because its luma, 255, cannot be mistaken for the cleared background. Each test
 * builds its own buffers, so the tests do not depend on their order.
 */
#include <vector>

#include <gtest/gtest.h>

#include "image_test_util.h"
#include "osd_rect.h"
#include "rectangle_operation.h"

using vn::imgtest::captureStdout;

namespace {

TEST(Rectangles, LinearConvertTruncates)
{
    // The odd values leave a half in every result: x is 101 * 0.5 + 10 = 60.5 and gives 60, width
    // is 33 * 0.5 = 16.5 and gives 16. The offsets 10 and 20 move the position only, not the size.
    crect_s src{101, 51, 33, 17}, dst{};
    rect_linear_param_s p{0.5f, 10, 20};
    EXPECT_EQ(rect_linear_convert(&src, &dst, &p), 0);
    EXPECT_EQ(dst.x, 60);
    EXPECT_EQ(dst.y, 45);
    EXPECT_EQ(dst.width, 16);
    EXPECT_EQ(dst.height, 8);
    crect_s keep{1, 2, 3, 4};
    // A null source still returns 0, so callers can notice it only by the printed message; the
    // destination keeps its old values.
    std::string log = captureStdout([&] { EXPECT_EQ(rect_linear_convert(nullptr, &keep, &p), 0); });
    EXPECT_NE(log.find("] null pointer"), std::string::npos);
    EXPECT_EQ(log.back(), 'r');  // no line break
    EXPECT_EQ(keep.x, 1);
}

TEST(Rectangles, Equality)
{
    // c differs from a in the last field only and i3 from i1 in the first only, so a comparison
    // that skips either end fails here.
    crect_s a{1, 2, 3, 4}, b{1, 2, 3, 4}, c{1, 2, 3, 5};
    EXPECT_TRUE(is_rect_equal(&a, &b));
    EXPECT_FALSE(is_rect_equal(&a, &c));
    ivsrect_s i1{1, 2, 3, 4}, i2{1, 2, 3, 4}, i3{0, 2, 3, 4};
    EXPECT_TRUE(is_ivsrect_equal(&i1, &i2));
    EXPECT_FALSE(is_ivsrect_equal(&i1, &i3));
    captureStdout([&] { EXPECT_FALSE(is_rect_equal(&a, nullptr)); });
}

TEST(Rectangles, Clamp)
{
    // The left edge stops at 1918, not 1919, so a box at the right border keeps a width of 2. A
    // box that starts left of the image loses the hidden part: -10 with width 30 ends at 20, which
    // leaves 0 with width 20.
    struct {
        crect_s in, out;
    } cases[] = {
        {{1919, 0, 1, 10}, {1918, 0, 2, 10}},
        {{-10, 5, 30, 10}, {0, 5, 20, 10}},
        {{2000, 0, 50, 10}, {1918, 0, 2, 10}},
        {{100, 1070, 10, 100}, {100, 1070, 10, 10}},
        {{-50, -50, 10, 10}, {0, 0, 1, 1}},  // wholly left and above: the corner pixel
    };
    for (const auto &c : cases) {
        // d is left uninitialised, so the call has to set all four fields, also those it does not
        // change, such as y = 5 in the second case.
        crect_s d;
        clamp_rect_s32(&c.in, &d, 1920, 1080);
        EXPECT_EQ(d.x, c.out.x);
        EXPECT_EQ(d.y, c.out.y);
        EXPECT_EQ(d.width, c.out.width);
        EXPECT_EQ(d.height, c.out.height);
    }
}

TEST(Rectangles, FlipCodesAreTheSameForBothVariants)
{
    // orders[code][k] is the index of the input point that ends up at position k. Code 1 swaps
    // within each half, code 2 reverses the list, code 3 swaps the halves.
    const int orders[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    // -1 and 4 lie just outside the table: such codes keep the order and still return 0.
    for (int code = -1; code <= 4; ++code) {
        pointf_s f[4];
        point_s i[4];
        for (int k = 0; k < 4; ++k) {
            // Point k is (k, 10k), so each output value names the input index it came from.
            f[k] = pointf_s{(float)k, (float)(10 * k)};
            i[k] = point_s{k, 10 * k};
        }
        EXPECT_EQ(flip_quad_points(f, code), 0);
        EXPECT_EQ(flip_quad_points_ii(i, code), 0);
        const int *o = (code >= 0 && code <= 3) ? orders[code] : orders[0];
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f[k].x, (float)o[k]) << "code " << code;
            EXPECT_EQ(f[k].y, (float)(10 * o[k]));
            EXPECT_EQ(i[k].x, o[k]) << "code " << code;
        }
    }
    std::string log = captureStdout([] { EXPECT_EQ(flip_quad_points(nullptr, 1), -1); });
    EXPECT_EQ(log.back(), '\n');
}

TEST(Osd, ColourCodes)
{
    // code2yuv packs Y in the lowest byte, then U, then V.
    auto yuv = [](int code) {
        int v = code2yuv(code);
        return std::vector<int>{v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff};
    };
    EXPECT_EQ(yuv(0xFFFFFF), (std::vector<int>{255, 128, 128}));
    EXPECT_EQ(yuv(0x000000), (std::vector<int>{0, 128, 128}));
    // The low byte of the code is blue and the high byte red. Blue has luma 0.114 * 255 = 29 and
    // its U reaches the upper limit of 255; red does the same with V.
    EXPECT_EQ(yuv(0x0000FF), (std::vector<int>{29, 255, 107}));
    EXPECT_EQ(yuv(0xFF0000), (std::vector<int>{76, 85, 255}));
    EXPECT_EQ(code2bgr(0x123456), 0x123456);
}

// One buffer holds luma, then U, then V at quarter size. For 16 x 8 that is 128 luma bytes, U from
// 128 and V from 160, 192 in all. Width and height must be even for these offsets to hold.
struct I420 {
    int w, h;
    std::vector<uint8_t> buf;
    I420(int w_, int h_) : w(w_), h(h_), buf(static_cast<size_t>(w_) * h_ * 3 / 2, 0) {}
    uint8_t Y(int x, int y) const { return buf[y * w + x]; }
    uint8_t U(int x, int y) const { return buf[w * h + y * (w / 2) + x]; }
    uint8_t V(int x, int y) const { return buf[w * h * 5 / 4 + y * (w / 2) + x]; }
    // Null U and V pointers mean that the chroma follows the luma in the same buffer. The result
    // only borrows buf, so the frame must outlive it.
    image_planes_s planes() { return image_planes_s{buf.data(), nullptr, nullptr}; }
};

TEST(Osd, I420FilledRect)
{
    I420 img(16, 8);
    image_planes_s p = img.planes();
    osd_rect_s r{2, 2, 4, 4, 0xFFFFFF, 0, 1};
    ASSERT_EQ(osd_i420_draw_rect(&p, 16, 8, &r), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(img.Y(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 255 : 0) << x << "," << y;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Chroma has half the resolution, so luma 2..5 becomes 1..2. White has neutral chroma
            // 128, which shows up because the planes start at 0.
            bool in = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(img.U(x, y), in ? 128 : 0);
            EXPECT_EQ(img.V(x, y), in ? 128 : 0);
        }
    // one pixel high: luma only
    I420 thin(16, 8);
    image_planes_s tp = thin.planes();
    // The last field asks for a filled box, so the thickness of 0 before it does not matter. Half
    // of one row is no chroma row at all.
    osd_rect_s line{0, 3, 8, 1, 0xFFFFFF, 0, 1};
    osd_i420_draw_rect(&tp, 16, 8, &line);
    for (size_t i = 16 * 8; i < thin.buf.size(); ++i)
        ASSERT_EQ(thin.buf[i], 0);
    EXPECT_EQ(thin.Y(7, 3), 255);
}

TEST(Osd, I420OutlineWithWideLineDrawsTopAndBottomOnly)
{
    I420 img(16, 8);
    image_planes_s p = img.planes();
    osd_rect_s r{0, 0, 10, 5, 0xFFFFFF, 3, 0};  // 2t > height: the side bands have no height
    ASSERT_EQ(osd_i420_draw_rect(&p, 16, 8, &r), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(img.Y(x, y), (x < 10 && y < 5) ? 255 : 0) << x << "," << y;  // top 0..2, bottom 2..4
    I420 box(16, 8);
    image_planes_s bp = box.planes();
    // Thickness 2 on an 8 x 8 box covers columns 0..1 and 6..7, which leaves 2..5 hollow; column 8
    // is the first one outside.
    osd_rect_s o{0, 0, 8, 8, 0xFFFFFF, 2, 0};
    osd_i420_draw_rect(&bp, 16, 8, &o);
    EXPECT_EQ(box.Y(3, 3), 0);   // hollow centre
    EXPECT_EQ(box.Y(1, 4), 255); // left band
    EXPECT_EQ(box.Y(6, 4), 255); // right band
    EXPECT_EQ(box.Y(8, 4), 0);
}

std::vector<uint8_t> yuyvPixel(const std::vector<uint8_t> &img, int w, int x, int y)
{
    // Each pixel is its luma byte and one chroma byte: U at even x, V at odd x.
    size_t o = 2 * (static_cast<size_t>(y) * w + x);
    return {img[o], img[o + 1]};
}

TEST(Osd, YuyvOddWidthWritesWholePairs)
{
    const int w = 16, h = 4;
    std::vector<uint8_t> img(2 * w * h, 0);
    osd_rect_s r{2, 1, 3, 2, 0xFF0000, 0, 1};
    ASSERT_EQ(osd_yuyv_draw_rect(img.data(), w, &r), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = y >= 1 && y < 3 && x >= 2 && x < 6;  // 3 pixels round up to 2 pairs
            auto px = yuyvPixel(img, w, x, y);
            EXPECT_EQ(px[0], in ? 76 : 0) << x << "," << y;
            EXPECT_EQ(px[1], in ? ((x & 1) ? 255 : 85) : 0) << x << "," << y;
        }
}

TEST(Osd, YuyvOutline)
{
    const int w = 16, h = 8;
    std::vector<uint8_t> img(2 * w * h, 0);
    // The bands take rows 0..1 and 4..5 and columns 0..1 and 6..7, so (4, 3) is in the hole and
    // row 6 is below the box.
    osd_rect_s r{0, 0, 8, 6, 0xFFFFFF, 2, 0};
    ASSERT_EQ(osd_yuyv_draw_rect(img.data(), w, &r), 0);
    EXPECT_EQ(yuyvPixel(img, w, 4, 0)[0], 255);
    EXPECT_EQ(yuyvPixel(img, w, 4, 5)[0], 255);
    EXPECT_EQ(yuyvPixel(img, w, 1, 3)[0], 255);
    EXPECT_EQ(yuyvPixel(img, w, 7, 3)[0], 255);
    EXPECT_EQ(yuyvPixel(img, w, 4, 3)[0], 0);
    EXPECT_EQ(yuyvPixel(img, w, 4, 6)[0], 0);
}

TEST(Osd, SevenSegmentNumber)
{
    const int w = 64, h = 24;
    std::vector<uint8_t> img(2 * w * h, 0);
    // Here the third and fourth fields are segment length L = 6 and thickness t = 2, followed by
    // the number and its colour. A cell is L + 2t = 10 wide and cells repeat every L + 4t = 14
    // pixels, so the four characters start at x 0, 14, 28 and 42.
    osd_rect_s n{0, 0, 6, 2, -405, 0xFFFFFF, 0};
    ASSERT_EQ(osd_yuyv_draw_simple_number(img.data(), w, &n), 0);
    auto lit = [&](int x, int y) { return yuyvPixel(img, w, x, y)[0] == 255; };
    // minus: the middle segment of the first cell, rows L + t .. L + 2t - 1
    EXPECT_TRUE(lit(2, 8));
    EXPECT_FALSE(lit(2, 1));
    // '4' at x 14: no top, middle and both upper sides
    EXPECT_FALSE(lit(16, 0));
    EXPECT_TRUE(lit(16, 8));
    EXPECT_TRUE(lit(14, 3));
    EXPECT_TRUE(lit(22, 3));
    EXPECT_FALSE(lit(14, 12));  // no lower left
    // '0' at x 28: top and bottom, no middle
    EXPECT_TRUE(lit(30, 0));
    EXPECT_TRUE(lit(30, 16));
    EXPECT_FALSE(lit(30, 8));
    // '5' at x 42: top, no upper right, lower right
    EXPECT_TRUE(lit(44, 0));
    EXPECT_FALSE(lit(50, 3));
    EXPECT_TRUE(lit(50, 12));
    // cells are 10 wide and 18 high: nothing right of the last cell or below row 17
    for (int y = 0; y < h; ++y)
        for (int x = 52; x < w; ++x)
            EXPECT_FALSE(lit(x, y));
    for (int x = 0; x < w; ++x)
        EXPECT_FALSE(lit(x, 18));
    captureStdout([&] { EXPECT_EQ(osd_yuyv_draw_simple_number(nullptr, w, &n), -1); });
}

TEST(Osd, MostNegativeNumberShowsAllDigits)
{
    const int w = 200, h = 8;
    std::vector<uint8_t> img(2 * w * h, 0);
    // The magnitude 2147483648 does not fit in a 32-bit int, so plain negation would overflow.
    osd_rect_s n{0, 0, 1, 1, INT32_MIN, 0xFFFFFF, 0};  // cell pitch 5: a minus and ten digits
    ASSERT_EQ(osd_yuyv_draw_simple_number(img.data(), w, &n), 0);
    // the last digit (8) starts at x 50 and has its upper right segment at x 52
    EXPECT_EQ(yuyvPixel(img, w, 52, 1)[0], 255);
    // x 57 is where a twelfth character would have its upper right segment.
    EXPECT_EQ(yuyvPixel(img, w, 57, 1)[0], 0);
}

} // namespace
