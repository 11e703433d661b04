/*
 * Checks the crop-and-scale routines for YUYV, BGR, I420 and NV12 and the two converting ones, to
 * grey and from I420 to YUYV. Same-size runs must copy the input, small hand-made images pin down
 * sample positions and weights, and crops at the image border check the reads there. The last test
 * goes through the refused arguments and confirms that a refused call leaves the destination
 * alone. The scalers map end to end: the first and last output luma samples fall on the first and
 * last pixels of the crop.
 */
#include <vector>

#include <gtest/gtest.h>

#include "image_test_util.h"
#include "isp_scaler_yuv.h"

using vn::imgtest::captureStdout;
using vn::imgtest::noise;

namespace {

TEST(ScaleCrop, IdentityCopiesEveryFormat)
{
    const int w = 30, h = 18;
    crect_s full{0, 0, w, h};
    auto yuyv = noise(2 * w * h, 1);
    std::vector<uint8_t> out(yuyv.size());
    ASSERT_EQ(image_scale_crop_yuyv(full, w, h, w, h, yuyv.data(), out.data()), 0);
    EXPECT_EQ(out, yuyv);
    // BGR has a full set of bytes for each pixel, so there is no shared chroma that an odd size
    // would split.
    auto bgr = noise(3 * 31 * 17, 2);  // odd sizes are fine for BGR
    std::vector<uint8_t> bout(bgr.size());
    ASSERT_EQ(image_scale_crop_bgr(crect_s{0, 0, 31, 17}, 31, 17, 31, 17, bgr.data(), bout.data()), 0);
    EXPECT_EQ(bout, bgr);
    auto i420 = noise(w * h * 3 / 2, 3);
    std::vector<uint8_t> iout(i420.size());
    image_planes_s s{i420.data(), nullptr, nullptr}, d{iout.data(), nullptr, nullptr};
    ASSERT_EQ(image_scale_crop_yuv420p(full, w, h, w, h, &s, &d), 0);
    EXPECT_EQ(iout, i420);
    std::vector<uint8_t> nout(i420.size());
    ASSERT_EQ(image_scale_crop_yuv420sp(full, w, h, w, h, i420.data(), nout.data()), 0);
    EXPECT_EQ(nout, i420);
    std::vector<uint8_t> grey(w * h);
    ASSERT_EQ(image_scale_crop_yuyv2grey(full, w, h, w, h, yuyv.data(), grey.data()), 0);
    // Grey output is just the luma, which sits at every even byte of YUYV.
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(grey[i], yuyv[2 * i]);
}

// A YUYV crop 8 wide scaled to 4: luma columns 0; 2,3 (11, 5); 4,5 (5, 11); 7.
TEST(ScaleCrop, YuyvEightToFourWeights)
{
    const int w = 8, h = 2;
    std::vector<uint8_t> src(2 * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Values depend on x only, so blending two rows cannot change them and the test sees
            // the horizontal weights alone. The largest, 10 + 30 * 7 = 220, still fits in a byte.
            src[2 * (y * w + x)] = static_cast<uint8_t>(10 + 30 * x);
            src[2 * (y * w + x) + 1] = static_cast<uint8_t>(x & 1 ? 100 + 20 * x : 50 + 20 * x);
        }
    std::vector<uint8_t> out(2 * 4 * 2);
    ASSERT_EQ(image_scale_crop_yuyv(crect_s{0, 0, 8, 2}, w, h, 4, 2, src.data(), out.data()), 0);
    auto Y = [&](int c) { return 10 + 30 * c; };
    EXPECT_EQ(out[0], Y(0));
    // Output column 1 lies at 1 * 7 / 3 = 2.33, so column 3 gets a third of 16, rounded to 5, and
    // column 2 the other 11. With 70 and 100 that is 1270 / 16 = 79.4, cut to 79. The factor 16 is
    // the full vertical weight, and 16 * 16 explains the shift by 8.
    EXPECT_EQ(out[2], (16 * (11 * Y(2) + 5 * Y(3))) >> 8);
    EXPECT_EQ(out[4], (16 * (5 * Y(4) + 11 * Y(5))) >> 8);
    EXPECT_EQ(out[6], Y(7));
    // chroma: macro-pixel 0, then macro-pixels 2 and 3 with 11 and 5
    auto U = [&](int m) { return 50 + 40 * m; };
    auto V = [&](int m) { return 120 + 40 * m; };
    EXPECT_EQ(out[1], U(0));
    EXPECT_EQ(out[3], V(0));
    // Chroma advances by the same 2.33 as luma, counted in pairs, so the second output pair falls
    // between pairs 2 and 3 and not on the last one. U is (11 * 130 + 5 * 170) / 16 = 142.5, cut
    // to 142.
    EXPECT_EQ(out[5], (16 * (11 * U(2) + 5 * U(3))) >> 8);
    EXPECT_EQ(out[7], (16 * (11 * V(2) + 5 * V(3))) >> 8);
}

TEST(ScaleCrop, I420ChromaStepThree)
{
    const int w = 8, h = 8;
    std::vector<uint8_t> src(w * h * 3 / 2, 0);
    for (int i = 0; i < 16; ++i) {
        // Each chroma sample holds its own index, so an output value tells which sample was taken;
        // V adds 100 to keep the planes apart.
        src[w * h + i] = static_cast<uint8_t>(i);       // U row r, column c: 4r + c
        src[w * h + 16 + i] = static_cast<uint8_t>(100 + i);
    }
    std::vector<uint8_t> out(4 * 4 * 3 / 2);
    image_planes_s s{src.data(), nullptr, nullptr}, d{out.data(), nullptr, nullptr};
    ASSERT_EQ(image_scale_crop_yuv420p(crect_s{0, 0, 8, 8}, w, h, 4, 4, &s, &d), 0);
    // columns and rows 0 and 3
    EXPECT_EQ(out[16], 0);
    EXPECT_EQ(out[17], 3);
    EXPECT_EQ(out[18], 12);
    EXPECT_EQ(out[19], 15);
    EXPECT_EQ(out[20], 100);
    EXPECT_EQ(out[23], 115);
}

TEST(ScaleCrop, CropWidthOneCopiesAColumn)
{
    const int w = 8, h = 4;
    auto src = noise(3 * w * h, 4);
    std::vector<uint8_t> out(3 * 6 * 4);
    // With one source column there is no distance to interpolate over: all six output columns must
    // equal column 5, and its right neighbour must add nothing.
    ASSERT_EQ(image_scale_crop_bgr(crect_s{5, 0, 1, 4}, w, h, 6, 4, src.data(), out.data()), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(out[3 * (y * 6 + x) + k], src[3 * (y * w + 5) + k]);
}

// The crop touches the right and bottom edges; exact-size buffers let ASan see any read past them.
TEST(ScaleCrop, EdgeCropsReadNothingOutside)
{
    const int w = 64, h = 36;
    auto yuyv = noise(2 * w * h, 5);
    auto i420 = noise(w * h * 3 / 2, 6);
    // The list has an enlargement to 128 x 72, the image's own size, two strong reductions and 126
    // x 70, which is not a multiple of 16 wide.
    const int sizes[][2] = {{128, 72}, {64, 36}, {18, 10}, {2, 2}, {126, 70}};
    for (auto &s : sizes) {
        int dw = s[0], dh = s[1];
        std::vector<uint8_t> o1(2 * dw * dh), o2(dw * dh * 3 / 2), o3(dw * dh * 3 / 2), o4(2 * dw * dh);
        // 10 + 54 = 64 and 6 + 30 = 36, so the crop ends exactly on both borders, where fetching a
        // right or lower neighbour would leave the buffer.
        crect_s crop{10, 6, w - 10, h - 6};
        EXPECT_EQ(image_scale_crop_yuyv(crop, w, h, dw, dh, yuyv.data(), o1.data()), 0);
        image_planes_s sp{i420.data(), nullptr, nullptr}, dp{o2.data(), nullptr, nullptr};
        EXPECT_EQ(image_scale_crop_yuv420p(crop, w, h, dw, dh, &sp, &dp), 0);
        EXPECT_EQ(image_scale_crop_yuv420sp(crop, w, h, dw, dh, i420.data(), o3.data()), 0);
        EXPECT_EQ(image_scale_crop_i420toyuyv(crop, crect_s{0, 0, dw, dh}, w, h, dw, dh, i420.data(), o4.data()), 0);
        // the last output sample is the crop's last pixel
        EXPECT_EQ(o1[2 * (dw * dh - 1)], yuyv[2 * (w * h - 1)]);
        EXPECT_EQ(o2[dw * dh - 1], i420[w * h - 1]);
    }
}

TEST(ScaleCrop, I420ToYuyvMapRect)
{
    const int w = 16, h = 8;
    auto src = noise(w * h * 3 / 2, 7);
    // 0xAA marks the bytes of part that the second conversion must leave alone.
    std::vector<uint8_t> full(2 * w * h), part(2 * w * h, 0xAA);
    crect_s crop{0, 0, w, h};
    ASSERT_EQ(image_scale_crop_i420toyuyv(crop, crect_s{0, 0, w, h}, w, h, w, h, src.data(), full.data()), 0);
    // same size: a plain conversion
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(full[2 * (y * w + x)], src[y * w + x]);
            size_t c = (y / 2) * (w / 2) + x / 2;
            EXPECT_EQ(full[2 * (y * w + x) + 1], (x & 1) ? src[w * h * 5 / 4 + c] : src[w * h + c]);
        }
    // a smaller map rectangle gets the upper-left part at the scale of the whole destination
    ASSERT_EQ(image_scale_crop_i420toyuyv(crop, crect_s{4, 2, 6, 4}, w, h, w, h, src.data(), part.data()), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = x >= 4 && x < 10 && y >= 2 && y < 6;
            size_t o = 2 * (y * w + x);
            if (in) {
                // The scale comes from the 16 x 8 destination, not from the 6 x 4 rectangle, so it
                // stays 1:1: pixel (5, 3) shows source (1, 1) instead of a shrunken picture.
                EXPECT_EQ(part[o], src[(y - 2) * w + (x - 4)]);
            } else {
                EXPECT_EQ(part[o], 0xAA);
            }
        }
}

TEST(ScaleCrop, Errors)
{
    std::vector<uint8_t> src(3 * 64 * 36), dst(3 * 64 * 36, 0x55);
    // Each row is a crop, the source size, the destination size and the expected message. In the
    // third row it is the destination height 17 that breaks the rule; odd crop sizes are accepted
    // elsewhere in these tests.
    struct Case {
        crect_s crop;
        int sw, sh, dw, dh;
        const char *msg;
    } cases[] = {
        {{0, 0, 64, 36}, 63, 36, 32, 18, "img width and height must be even\n"},
        {{0, 0, 64, 36}, 64, 36, 31, 18, "img width and height must be even\n"},
        {{0, 0, 64, 35}, 64, 36, 32, 17, "img width and height must be even\n"},
        {{64, 0, 1, 36}, 64, 36, 32, 18, "crop rect out of range\n"},   // x = srcW
        {{1, 0, 64, 36}, 64, 36, 32, 18, "crop rect out of range\n"},   // x + width = srcW + 1
        {{0, -2, 64, 36}, 64, 36, 32, 18, "crop rect out of range\n"},
        {{10, 10, 0, 10}, 64, 36, 32, 18, "crop rect out of range\n"},  // no width
        {{10, 10, -4, 10}, 64, 36, 32, 18, "crop rect out of range\n"},
        {{0, 0, 64, 36}, 64, 36, -2, 18, "img size invalid\n"},
    };
    for (const auto &c : cases) {
        std::string log = captureStdout(
            [&] { EXPECT_EQ(image_scale_crop_yuyv(c.crop, c.sw, c.sh, c.dw, c.dh, src.data(), dst.data()), -1); });
        EXPECT_NE(log.find(c.msg), std::string::npos) << log;
        // rfind with position 0 can match only at the start, so the message must begin with this
        // prefix.
        EXPECT_EQ(log.rfind("[VANTREL_ERROR][isp_scaler_yuv:image_scale_crop_yuyv:", 0), 0u) << log;
        // BGR accepts odd sizes, so the parity rows do not apply to it; the range and size errors
        // do.
        if (std::string(c.msg).find("even") == std::string::npos) {
            EXPECT_EQ(image_scale_crop_bgr(c.crop, c.sw, c.sh, c.dw, c.dh, src.data(), dst.data()), -1);
        }
    }
    // Arguments are checked before anything is written, so the fill survives all the refused
    // calls.
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x55));
    captureStdout([&] {
        EXPECT_EQ(image_scale_crop_yuv420sp(crect_s{0, 0, 64, 36}, 64, 36, 32, 18, nullptr, dst.data()), -1);
    });
    std::string log = captureStdout([&] {
        EXPECT_EQ(image_scale_crop_i420toyuyv(crect_s{0, 0, 64, 36}, crect_s{1, 0, 4, 4}, 64, 36, 32, 18,
                                              src.data(), dst.data()),
                  -1);
    });
    EXPECT_NE(log.find("map rect coord must be even\n"), std::string::npos);
    log = captureStdout([&] {
        // 30 is even and passes the parity check, but 30 + 4 = 34 goes past the destination width
        // of 32.
        EXPECT_EQ(image_scale_crop_i420toyuyv(crect_s{0, 0, 64, 36}, crect_s{30, 0, 4, 4}, 64, 36, 32, 18,
                                              src.data(), dst.data()),
                  -1);
    });
    EXPECT_NE(log.find("map rect out of range\n"), std::string::npos);
    // odd sizes scale for BGR
    EXPECT_EQ(image_scale_crop_bgr(crect_s{0, 0, 63, 35}, 63, 35, 31, 17, src.data(), dst.data()), 0);
    // an empty destination writes nothing
    std::fill(dst.begin(), dst.end(), 0x55);
    // A size of zero counts as success with nothing to do, unlike the negative width above, which
    // is an error. The refill before it is needed because the BGR call has overwritten dst.
    EXPECT_EQ(image_scale_crop_yuyv(crect_s{0, 0, 64, 36}, 64, 36, 0, 0, src.data(), dst.data()), 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x55));
}

} // namespace
