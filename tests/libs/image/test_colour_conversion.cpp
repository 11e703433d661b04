/*
 * Checks the YUV to BGR and RGB converters, bgr_to_yuyv and the byte swap against small fixed
 * vectors, return codes and log text. YUV vectors go through convertBgr, which builds the same
 * colour in three layouts, and BGR vectors through bgrPair, which converts a single two-pixel row.
 * The other tests call the converters directly, in places on buffers filled with a marker byte so
 * that bytes left alone can be told from bytes written. Failure codes differ: the YUV functions
 * and bgr_to_yuyv return -1, while bgr_rgb_reverse returns 0 and uses 1 for success.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "bgr_to_yuv.h"
#include "image_test_util.h"
#include "yuv_to_bgr.h"

using vn::imgtest::captureStdout;
using vn::imgtest::noise;

namespace {

// One 2 x 2 block of constant colour in each of the three layouts.
std::array<uint8_t, 3> convertBgr(int y, int u, int v, int layout)
{
    std::vector<uint8_t> dst(2 * 2 * 3);
    if (layout == 0) {
        // With a single U and a single V the NV12 and I420 blocks hold the same six bytes, so
        // these two layouts differ only in the function called.
        std::vector<uint8_t> nv12 = {(uint8_t)y, (uint8_t)y, (uint8_t)y, (uint8_t)y, (uint8_t)u, (uint8_t)v};
        EXPECT_EQ(yuv420sp_to_bgr24(nv12.data(), dst.data(), 2, 2), 0);
    } else if (layout == 1) {
        std::vector<uint8_t> i420 = {(uint8_t)y, (uint8_t)y, (uint8_t)y, (uint8_t)y, (uint8_t)u, (uint8_t)v};
        EXPECT_EQ(yuv420p_to_bgr24(i420.data(), dst.data(), 2, 2), 0);
    } else {
        std::vector<uint8_t> yuyv = {(uint8_t)y, (uint8_t)u, (uint8_t)y, (uint8_t)v,
                                     (uint8_t)y, (uint8_t)u, (uint8_t)y, (uint8_t)v};
        EXPECT_EQ(yuyv_to_bgr24(yuyv.data(), dst.data(), 2, 2), 0);
    }
    // All four pixels share one colour, so pixel 0 can stand for the block once the other three
    // are found equal to it.
    for (int p = 1; p < 4; ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dst[3 * p + k], dst[k]);
    return {dst[0], dst[1], dst[2]};
}

TEST(ColourConversion, YuvToBgrVectors)
{
    // Y 235 comes to 254 and only the larger Y 255 gives full white. Y 0 lies below black and must
    // clamp to 0 instead of wrapping. The two reds sit on either side of the upper limit: Y 82
    // gives 255, Y 81 gives 254.
    struct {
        int y, u, v;
        std::array<uint8_t, 3> bgr;
    } cases[] = {
        {16, 128, 128, {0, 0, 0}},   {235, 128, 128, {254, 254, 254}}, {255, 128, 128, {255, 255, 255}},
        {0, 128, 128, {0, 0, 0}},    {82, 90, 240, {0, 0, 255}},       {81, 90, 240, {0, 0, 254}},
    };
    for (const auto &c : cases)
        for (int layout = 0; layout < 3; ++layout)
            EXPECT_EQ(convertBgr(c.y, c.u, c.v, layout), c.bgr) << c.y << " " << c.u << " " << c.v << " " << layout;
}

TEST(ColourConversion, RgbIsBgrReversed)
{
    const int w = 16, h = 6;
    // Noise spans the whole byte range, so clamped results are compared too. NV12 and I420 have
    // the same size, and one buffer serves both.
    auto i420 = noise(w * h * 3 / 2, 11);
    auto yuyv = noise(2 * w * h, 12);
    std::vector<uint8_t> a(3 * w * h), b(3 * w * h);
    using Fn = int (*)(const uint8_t *, uint8_t *, int, int);
    const std::pair<Fn, Fn> pairs[] = {{yuv420sp_to_bgr24, yuv420sp_to_rgb24},
                                       {yuv420p_to_bgr24, yuv420p_to_rgb24},
                                       {yuyv_to_bgr24, yuyv_to_rgb24}};
    for (int k = 0; k < 3; ++k) {
        const uint8_t *src = k == 2 ? yuyv.data() : i420.data();
        ASSERT_EQ(pairs[k].first(src, a.data(), w, h), 0);
        ASSERT_EQ(pairs[k].second(src, b.data(), w, h), 0);
        for (int p = 0; p < w * h; ++p) {
            EXPECT_EQ(a[3 * p], b[3 * p + 2]);
            EXPECT_EQ(a[3 * p + 1], b[3 * p + 1]);
            EXPECT_EQ(a[3 * p + 2], b[3 * p]);
        }
    }
}

TEST(ColourConversion, YuvErrorsAndOddSizes)
{
    std::vector<uint8_t> src(64 * 3), dst(64 * 3, 0x5A);
    std::string log = captureStdout([&] { EXPECT_EQ(yuv420p_to_rgb24(nullptr, dst.data(), 4, 4), -1); });
    // rfind with position 0 is a starts-with test: nothing may be printed before the prefix.
    EXPECT_EQ(log.rfind("[VANTREL_ERROR][yuv_to_bgr:", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 13), " null pointer");  // no line break
    log = captureStdout([&] {
        EXPECT_EQ(yuyv_to_bgr24(src.data(), dst.data(), 5, 2), -1);
        EXPECT_EQ(yuv420sp_to_bgr24(src.data(), dst.data(), 4, 3), -1);
        EXPECT_EQ(yuv420p_to_bgr24(src.data(), dst.data(), 3, 4), -1);
    });
    EXPECT_NE(log.find("img width and height must be even"), std::string::npos);
    EXPECT_EQ(yuyv_to_bgr24(src.data(), dst.data(), 4, 3), 0);  // YUYV rows need no pairs
    // The 4 x 3 conversion above wrote into dst, so the marker is restored before the empty sizes
    // are tried. A zero width or negative height succeeds and must write nothing.
    std::fill(dst.begin(), dst.end(), 0x5A);
    EXPECT_EQ(yuv420p_to_bgr24(src.data(), dst.data(), 0, 4), 0);
    EXPECT_EQ(yuv420p_to_bgr24(src.data(), dst.data(), 4, -2), 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x5A));
}

std::array<uint8_t, 4> bgrPair(std::array<uint8_t, 3> p0, std::array<uint8_t, 3> p1)
{
    uint8_t src[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
    uint8_t out[4];
    EXPECT_EQ(bgr_to_yuyv(src, out, 2, 1, 0, 0), 0);
    return {out[0], out[1], out[2], out[3]};
}

TEST(ColourConversion, BgrToYuyvVectors)
{
    using A = std::array<uint8_t, 4>;
    EXPECT_EQ(bgrPair({0, 0, 0}, {0, 0, 0}), (A{16, 128, 16, 128}));
    EXPECT_EQ(bgrPair({255, 255, 255}, {255, 255, 255}), (A{235, 128, 235, 128}));
    EXPECT_EQ(bgrPair({0, 0, 255}, {0, 0, 255}), (A{82, 90, 82, 240}));
    // The pair shares the mean chroma of its pixels: red has U 90 and black 128, so -38 / 2 = -19
    // gives 109, and for V 112 / 2 = 56 gives 184.
    EXPECT_EQ(bgrPair({0, 0, 255}, {0, 0, 0}), (A{82, 109, 16, 184}));
    // Rounding down instead would give -1 and so 127.
    EXPECT_EQ(bgrPair({0, 0, 4}, {0, 0, 0})[1], 128);  // -1 / 2 truncates to 0
}

TEST(ColourConversion, BgrToYuyvForms)
{
    // 3 x 2 BGRA image: rows are read bottom to top, the odd last pixel is skipped
    const int w = 3, h = 2;
    std::vector<uint8_t> bgra = {
        0, 0, 0, 10,   255, 255, 255, 20,   9, 9, 9, 30,   // row 0: black, white
        0, 0, 255, 40, 0, 0, 255, 50,       9, 9, 9, 60,   // row 1: red, red
    };
    // Each output row takes 3 * w = 9 bytes: six for the converted pair (Y, U, Y, V and two
    // alphas) and three left for the odd pixel. Row 1 therefore starts at byte 9.
    std::vector<uint8_t> out(3 * w * h, 0xEE);
    ASSERT_EQ(bgr_to_yuyv(bgra.data(), out.data(), w, h, 1, 1), 0);
    std::vector<uint8_t> row0(out.begin(), out.begin() + 6), row1(out.begin() + 9, out.begin() + 15);
    EXPECT_EQ(row0, (std::vector<uint8_t>{82, 90, 82, 240, 40, 50}));
    EXPECT_EQ(row1[0], 16);
    EXPECT_EQ(row1[2], 235);
    EXPECT_EQ(row1[4], 10);
    EXPECT_EQ(row1[5], 20);
    EXPECT_EQ(out[6], 0xEE);  // the unconverted last pixel's room
    // pair form without alpha input writes 255, 255 after each pair
    std::vector<uint8_t> bgr = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255};
    std::vector<uint8_t> o(6 * 2);
    ASSERT_EQ(bgr_to_yuyv(bgr.data(), o.data(), 2, 2, 1, 0), 0);
    EXPECT_EQ(o, (std::vector<uint8_t>{82, 90, 82, 240, 255, 255, 16, 128, 16, 128, 255, 255}));
    // plain BGR keeps the row order
    std::vector<uint8_t> p(4 * 2);
    ASSERT_EQ(bgr_to_yuyv(bgr.data(), p.data(), 2, 2, 0, 0), 0);
    EXPECT_EQ(p, (std::vector<uint8_t>{16, 128, 16, 128, 82, 90, 82, 240}));
    std::string log = captureStdout([&] { EXPECT_EQ(bgr_to_yuyv(nullptr, p.data(), 2, 2, 0, 0), -1); });
    EXPECT_NE(log.find("[VANTREL_ERROR][bgr_to_yuv:bgr_to_yuyv:"), std::string::npos);
    // A width of 1 holds no complete pair, yet the call still succeeds.
    EXPECT_EQ(bgr_to_yuyv(bgr.data(), p.data(), 1, 2, 0, 0), 0);
}

TEST(ColourConversion, ByteSwap)
{
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9}, out(9, 0);
    EXPECT_EQ(bgr_rgb_reverse(px.data(), out.data(), 3), 1);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    EXPECT_EQ(px[0], 1);
    // The count is in pixels, so only the first three of the nine bytes change.
    EXPECT_EQ(bgr_rgb_reverse(px.data(), px.data(), 1), 1);  // in place, one pixel
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 2, 1, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(bgr_rgb_reverse(px.data(), px.data(), 0), 1);
    std::string log = captureStdout([&] { EXPECT_EQ(bgr_rgb_reverse(nullptr, px.data(), 3), 0); });
    // This message ends with a line break, unlike the null pointer message of the YUV converters.
    EXPECT_EQ(log.back(), '\n');
}

} // namespace
