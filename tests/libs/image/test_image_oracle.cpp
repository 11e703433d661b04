// Scale, crop and colour conversion against OpenCV and libyuv on random images.
#include "bgr_to_yuv.h"
#include "image_simd.h"
#include "image_test_util.h"
#include "isp_scaler_yuv.h"
#include "yuv_to_bgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libyuv.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

using vn::imgtest::noise;
using vn::imgtest::smoothPlane;

namespace {

// OpenCV's worker threads are not instrumented: keep the oracle on the test's thread.
const int kSingleThreaded = (cv::setNumThreads(0), 0);

// Each test runs at every code path the CPU offers.
class ImageOracle : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // A skip, not a failure: no installation gives a CPU the vector instructions it lacks.
        if (image_set_simd_level(GetParam()) != GetParam())
            GTEST_SKIP() << "level " << GetParam() << " not on this CPU";
    }
    // GoogleTest calls TearDown even after a skip in SetUp, so the level is put back for whatever
    // test runs next in the process.
    void TearDown() override { image_set_simd_level(saved_); }
    // Read while the fixture is constructed, before SetUp changes the level. Reading it any later
    // would save the test's own level.
    int saved_ = image_simd_level();
};

// Largest absolute difference over n samples. The strides are in bytes and let one channel of an
// interleaved buffer be compared with a separate plane, for example 2 for the luma of YUYV against
// 1 for a grey image. n counts samples, not bytes.
int maxDiff(const uint8_t *a, const uint8_t *b, size_t n, size_t stride_a = 1, size_t stride_b = 1)
{
    int m = 0;
    for (size_t i = 0; i < n; ++i)
        m = std::max(m, std::abs(int(a[i * stride_a]) - int(b[i * stride_b])));
    return m;
}

// Bilinear oracle for the scaler's geometry: destination j samples crop.x + j*(L-1)/(D-1).
cv::Mat oracleScale(const cv::Mat &src, crect_s crop, int dw, int dh)
{
    cv::Mat mx(dh, dw, CV_32F), my(dh, dw, CV_32F);
    // Corner to corner: with a crop 250 wide and 96 output columns the step is 249 / 95, so column
    // 95 lands on crop.x + 249, the last column of the crop. cv::resize aligns pixel centres
    // instead, hence the explicit maps. A size of 1 would divide by zero and gets step 0.
    double sx = dw > 1 ? double(crop.width - 1) / (dw - 1) : 0, sy = dh > 1 ? double(crop.height - 1) / (dh - 1) : 0;
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j) {
            // The maps hold coordinates in the full source image, so the crop offset is added here
            // and src is passed to remap uncropped.
            mx.at<float>(i, j) = float(crop.x + j * sx);
            my.at<float>(i, j) = float(crop.y + i * sy);
        }
    cv::Mat out;
    // When the crop reaches the image edge, the last sample's outer neighbour lies outside the
    // image. Replicating the edge keeps a constant border colour out of the blend.
    cv::remap(src, out, mx, my, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

struct ScaleCase {
    int sw, sh, dw, dh;
    crect_s crop;
};

// In order: a reduction, an exact doubling, a crop from inside the image, and a strong reduction
// from a crop with odd offsets.
const ScaleCase kScaleCases[] = {
    {640, 360, 512, 288, {0, 0, 640, 360}},
    {640, 360, 1280, 720, {0, 0, 640, 360}},
    {640, 480, 300, 200, {100, 60, 400, 300}},
    {320, 240, 96, 54, {31, 17, 250, 200}},
};

TEST_P(ImageOracle, BgrAndYuyvScaleAgreeWithOpenCvRemap)
{
    // The seed moves on with every plane, so no two channels or cases share content and a swapped
    // channel shows up.
    unsigned seed = 100;
    for (const auto &c : kScaleCases) {
        std::vector<uint8_t> bgr(3 * c.sw * c.sh);
        // A grid cell of 32 keeps neighbouring pixels within about 255 / 32 = 8 of each other, so
        // a small difference in sampling position costs little and a tolerance of 2 can hold.
        for (int k = 0; k < 3; ++k) {
            auto p = smoothPlane(c.sw, c.sh, seed++, 32);
            for (int i = 0; i < c.sw * c.sh; ++i)
                bgr[3 * i + k] = p[i];
        }
        std::vector<uint8_t> out(3 * c.dw * c.dh);
        ASSERT_EQ(image_scale_crop_bgr(c.crop, c.sw, c.sh, c.dw, c.dh, bgr.data(), out.data()), 0);
        // The Mat only wraps bgr's memory, which must stay alive during the call. The result is
        // allocated by OpenCV without row padding, so maxDiff can read it as one flat run.
        cv::Mat ref = oracleScale(cv::Mat(c.sh, c.sw, CV_8UC3, bgr.data()), c.crop, c.dw, c.dh);
        EXPECT_LE(maxDiff(out.data(), ref.data, out.size()), 2) << c.sw << "x" << c.sh << " -> " << c.dw;

        // YUYV: luma as its own plane
        auto y = smoothPlane(c.sw, c.sh, seed++, 32);
        // Chroma stays at a neutral 128 because only luma is compared below.
        std::vector<uint8_t> yuyv(2 * c.sw * c.sh, 128);
        for (int i = 0; i < c.sw * c.sh; ++i)
            yuyv[2 * i] = y[i];
        std::vector<uint8_t> yo(2 * c.dw * c.dh), grey(c.dw * c.dh);
        ASSERT_EQ(image_scale_crop_yuyv(c.crop, c.sw, c.sh, c.dw, c.dh, yuyv.data(), yo.data()), 0);
        ASSERT_EQ(image_scale_crop_yuyv2grey(c.crop, c.sw, c.sh, c.dw, c.dh, yuyv.data(), grey.data()), 0);
        cv::Mat yref = oracleScale(cv::Mat(c.sh, c.sw, CV_8UC1, y.data()), c.crop, c.dw, c.dh);
        EXPECT_LE(maxDiff(yo.data(), yref.data, grey.size(), 2, 1), 2);
        EXPECT_LE(maxDiff(grey.data(), yref.data, grey.size()), 2);
    }
}

// libyuv's bilinear upscale samples corner to corner, as the scaler does.
TEST_P(ImageOracle, I420UpscaleAgreesWithLibyuv)
{
    const int sw = 320, sh = 180, dw = 1280, dh = 720;
    auto y = smoothPlane(sw, sh, 7, 32);
    // A cell of 128 limits the step between neighbouring chroma samples to about 2, which is what
    // makes nearest sampling and bilinear filtering comparable.
    auto u = smoothPlane(sw / 2, sh / 2, 8, 128);
    auto v = smoothPlane(sw / 2, sh / 2, 9, 128);
    std::vector<uint8_t> src;
    src.insert(src.end(), y.begin(), y.end());
    src.insert(src.end(), u.begin(), u.end());
    src.insert(src.end(), v.begin(), v.end());
    std::vector<uint8_t> ours(dw * dh * 3 / 2), ref(dw * dh * 3 / 2), nv12(dw * dh * 3 / 2);
    // Only the first plane pointer is set. The checks below expect U and V directly behind the
    // luma in the same buffer.
    image_planes_s s{src.data(), nullptr, nullptr}, d{ours.data(), nullptr, nullptr};
    ASSERT_EQ(image_scale_crop_yuv420p(crect_s{0, 0, sw, sh}, sw, sh, dw, dh, &s, &d), 0);
    // For 1280 x 720, U starts at 921600 and V 230400 bytes later, at 1152000, the same offset as
    // dw * dh * 5 / 4 further down.
    uint8_t *ry = ref.data(), *ru = ry + dw * dh, *rv = ru + dw * dh / 4;
    ASSERT_EQ(libyuv::I420Scale(y.data(), sw, u.data(), sw / 2, v.data(), sw / 2, sw, sh, ry, dw, ru, dw / 2, rv,
                                dw / 2, dw, dh, libyuv::kFilterBilinear),
              0);
    EXPECT_LE(maxDiff(ours.data(), ref.data(), size_t(dw) * dh), 2);
    // chroma is taken by nearest sample: close on smooth chroma
    EXPECT_LE(maxDiff(ours.data() + dw * dh, ref.data() + dw * dh, size_t(dw) * dh / 2), 2);

    // NV12 gives the same luma and the same chroma, interleaved
    std::vector<uint8_t> nsrc(src.begin(), src.begin() + sw * sh);
    for (int i = 0; i < sw * sh / 4; ++i) {
        nsrc.push_back(u[i]);
        nsrc.push_back(v[i]);
    }
    ASSERT_EQ(image_scale_crop_yuv420sp(crect_s{0, 0, sw, sh}, sw, sh, dw, dh, nsrc.data(), nv12.data()), 0);
    // Both layouts start from the same samples, so exact equality is required here, not a
    // tolerance.
    EXPECT_EQ(0, std::memcmp(nv12.data(), ours.data(), size_t(dw) * dh));
    for (int i = 0; i < dw * dh / 4; ++i) {
        ASSERT_EQ(nv12[dw * dh + 2 * i], ours[dw * dh + i]);
        ASSERT_EQ(nv12[dw * dh + 2 * i + 1], ours[dw * dh * 5 / 4 + i]);
    }
}

// OpenCV is the ±2 oracle. libyuv's BT.601 blue coefficient is held at 2.0 (its 8-bit
// limit) instead of 2.018, so its blue differs by up to 3 for the lowest U values.
constexpr int kLibyuvTolerance = 3;

TEST_P(ImageOracle, YuvToBgrAgreesWithLibyuvAndOpenCv)
{
    const int w = 640, h = 360;
    auto i420 = vn::imgtest::studioI420(w, h, 21);
    const uint8_t *y = i420.data(), *u = y + w * h, *v = u + w * h / 4;
    std::vector<uint8_t> ours(3 * w * h), ref(3 * w * h);
    ASSERT_EQ(yuv420p_to_bgr24(i420.data(), ours.data(), w, h), 0);
    ASSERT_EQ(libyuv::I420ToRGB24(y, w, u, w / 2, v, w / 2, ref.data(), 3 * w, w, h), 0);  // B, G, R in memory
    EXPECT_LE(maxDiff(ours.data(), ref.data(), ours.size()), kLibyuvTolerance);
    cv::Mat cvref;
    // OpenCV takes I420 as a one-channel image of h * 3 / 2 rows: 360 rows of luma followed by 180
    // rows' worth of chroma.
    cv::cvtColor(cv::Mat(h * 3 / 2, w, CV_8UC1, i420.data()), cvref, cv::COLOR_YUV2BGR_I420);
    EXPECT_LE(maxDiff(ours.data(), cvref.data, ours.size()), 2);

    // NV12 from the same planes
    std::vector<uint8_t> nv12(y, y + w * h);
    for (int i = 0; i < w * h / 4; ++i) {
        nv12.push_back(u[i]);
        nv12.push_back(v[i]);
    }
    std::vector<uint8_t> ours_nv(3 * w * h);
    ASSERT_EQ(yuv420sp_to_bgr24(nv12.data(), ours_nv.data(), w, h), 0);
    EXPECT_EQ(ours_nv, ours);
    // The chroma stride is w, not w / 2, since each row holds w / 2 pairs of two bytes.
    ASSERT_EQ(libyuv::NV12ToRGB24(nv12.data(), w, nv12.data() + w * h, w, ref.data(), 3 * w, w, h), 0);
    EXPECT_LE(maxDiff(ours_nv.data(), ref.data(), ours.size()), kLibyuvTolerance);
    cv::cvtColor(cv::Mat(h * 3 / 2, w, CV_8UC1, nv12.data()), cvref, cv::COLOR_YUV2BGR_NV12);
    EXPECT_LE(maxDiff(ours_nv.data(), cvref.data, ours.size()), 2);

    auto yuyv = vn::imgtest::studioYuyv(w, h, 22);
    std::vector<uint8_t> argb(4 * w * h);
    ASSERT_EQ(yuyv_to_bgr24(yuyv.data(), ours.data(), w, h), 0);
    ASSERT_EQ(libyuv::YUY2ToARGB(yuyv.data(), 2 * w, argb.data(), 4 * w, w, h), 0);
    // libyuv's ARGB lies in memory as B, G, R, A, so the first three bytes line up with BGR and
    // the fourth is left out.
    for (size_t p = 0; p < size_t(w) * h; ++p)
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(std::abs(int(ours[3 * p + k]) - int(argb[4 * p + k])), kLibyuvTolerance) << p;
    cv::cvtColor(cv::Mat(h, w, CV_8UC2, yuyv.data()), cvref, cv::COLOR_YUV2BGR_YUY2);
    EXPECT_LE(maxDiff(ours.data(), cvref.data, ours.size()), 2);
}

TEST_P(ImageOracle, BgraToYuyvAgreesWithLibyuv)
{
    const int w = 640, h = 360;
    auto bgra = noise(4 * w * h, 31);
    std::vector<uint8_t> ours(2 * w * h), ref(2 * w * h);
    ASSERT_EQ(bgr_to_yuyv(bgra.data(), ours.data(), w, h, 0, 1), 0);  // bottom to top
    ASSERT_EQ(libyuv::ARGBToYUY2(bgra.data(), 4 * w, ref.data(), 2 * w, w, h), 0);
    // libyuv keeps the row order while four-byte input comes out upside down, so row r is matched
    // with row h - 1 - r.
    for (int r = 0; r < h; ++r)
        ASSERT_LE(maxDiff(ours.data() + 2 * w * r, ref.data() + 2 * w * (h - 1 - r), 2 * w), 2) << r;
    // three-byte input, top to bottom, against OpenCV's limited-range BT.601 luma
    std::vector<uint8_t> bgr(3 * w * h);
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 3; ++k)
            bgr[3 * i + k] = bgra[4 * i + k];
    ASSERT_EQ(bgr_to_yuyv(bgr.data(), ours.data(), w, h, 0, 0), 0);
    cv::Mat i420;
    cv::cvtColor(cv::Mat(h, w, CV_8UC3, bgr.data()), i420, cv::COLOR_BGR2YUV_I420);
    // Only luma is compared: the I420 chroma also covers two rows, while YUYV has chroma for each
    // row. The first w * h bytes of the Mat are its luma.
    EXPECT_LE(maxDiff(ours.data(), i420.data, size_t(w) * h, 2, 1), 2);
}

// Every TEST_P above runs once for each of the three levels, or is skipped where SetUp cannot
// select the level.
INSTANTIATE_TEST_SUITE_P(Levels, ImageOracle, ::testing::Values(IMAGE_SIMD_SCALAR, IMAGE_SIMD_SSE2, IMAGE_SIMD_AVX2));

} // namespace
