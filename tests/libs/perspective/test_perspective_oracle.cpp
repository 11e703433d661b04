// Remapping through the perspective maps against OpenCV's warpPerspective.
#include "../image/image_test_util.h"
#include "image_simd.h"
#include "merge_remap_image.h"
#include "perspective_merge_map_producor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// OpenCV's worker threads are not instrumented: keep the oracle on the test's thread.
const int kSingleThreaded = (cv::setNumThreads(0), 0);

// Corners are source pixels, listed in the order of the output corners they land on: top left, top
// right, bottom right, bottom left. The output size may differ from the source's.
struct QuadCase {
    pointf_s q[4];
    int out_w, out_h;
};

// The homography from output pixels to source points that the maps sample.
cv::Mat homography(const pointf_s *q, int out_w, int out_h)
{
    // The far corners are at out_w and out_h, not one less, as in the maps; another convention
    // would shift the samples more and more towards the right and bottom.
    std::vector<cv::Point2f> dst = {{0, 0}, {float(out_w), 0}, {float(out_w), float(out_h)}, {0, float(out_h)}};
    std::vector<cv::Point2f> src;
    for (int k = 0; k < 4; ++k)
        src.emplace_back(float(q[k].x + 0.499), float(q[k].y + 0.499));
    // The output corners come first, so the matrix leads from output to source.
    return cv::getPerspectiveTransform(dst, src);
}

// Runs at every code path the CPU offers.
class PerspectiveOracle : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // A skip, not a failure: no installation gives a CPU the vector instructions it lacks.
        if (image_set_simd_level(GetParam()) != GetParam())
            GTEST_SKIP() << "level " << GetParam() << " not on this CPU";
    }
    // Runs after a skip in SetUp as well, so the level that was tried does not leak into the next
    // test.
    void TearDown() override { image_set_simd_level(saved_); }
    // Read while the fixture is constructed, before SetUp changes the level.
    int saved_ = image_simd_level();
};

TEST_P(PerspectiveOracle, RemapAgreesWithWarpPerspective)
{
    const int W = 640, H = 480;
    const QuadCase cases[] = {
        {{{120, 80}, {560, 40}, {600, 440}, {60, 400}}, 640, 480},
        {{{50, 30}, {590, 90}, {500, 430}, {140, 460}}, 480, 360},
        {{{W, H}, {0, H}, {0, 0}, {W, 0}}, 640, 480},                 // turned by 180 degrees
        {{{638, 478}, {0, 478}, {190, 200}, {450, 200}}, 640, 480},   // a pitch-like trapezoid
        {{{200, 150}, {300, 150}, {300, 225}, {200, 225}}, 640, 480}, // strong zoom
    };
    // The maps weigh in eighths of a pixel, OpenCV in finer steps. The two agree to within one
    // level only where neighbouring pixels differ little, so noise would not do as a picture.
    auto y = vn::imgtest::smoothPlane(W, H, 41, 128);
    auto u = vn::imgtest::smoothPlane(W / 2, H / 2, 42, 64);
    auto v = vn::imgtest::smoothPlane(W / 2, H / 2, 43, 64);
    std::vector<uint8_t> i420(y);
    i420.insert(i420.end(), u.begin(), u.end());
    i420.insert(i420.end(), v.begin(), v.end());
    std::vector<uint8_t> yuyv(2 * W * H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            yuyv[2 * (r * W + c)] = y[r * W + c];
            // Even columns carry U and odd ones V, and two rows share a chroma row. Column 5 of
            // row 3 takes V at 1 * 320 + 2.
            yuyv[2 * (r * W + c) + 1] = (c & 1) ? v[(r / 2) * (W / 2) + c / 2] : u[(r / 2) * (W / 2) + c / 2];
        }
    for (const auto &c : cases) {
        cv::Mat M = homography(c.q, c.out_w, c.out_h), ref;
        // The matrix already leads from output to source; without WARP_INVERSE_MAP OpenCV would
        // invert it first.
        cv::warpPerspective(cv::Mat(H, W, CV_8UC1, y.data()), ref, M, cv::Size(c.out_w, c.out_h),
                            cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        remap_window_s win{0, 0, c.out_w, c.out_h, c.out_w, c.out_h};
        // The types are 0 for I420, 1 for YUYV and 2 for I420 to YUYV; all three are held against
        // the same luma reference.
        for (int type = 0; type < 3; ++type) {
            std::vector<uint8_t> map(merge_remap_map_size(type, win));
            std::vector<uint8_t> out(type == 0 ? c.out_w * c.out_h * 3 / 2 : 2 * c.out_w * c.out_h);
            image_planes_s src{i420.data(), nullptr, nullptr}, dst{out.data(), nullptr, nullptr};
            // Luma is every byte of the Y plane in I420 but every second byte in YUYV. Chroma is
            // not compared here.
            size_t ystep = type == 0 ? 1 : 2;
            if (type == 0) {
                ASSERT_EQ(get_perspective_map_i420(c.q, map.data(), W, H, win), 0);
                ASSERT_EQ(remap_image_interpolation_i420_merge(&dst, &src, map.data(), W, H, win), 0);
            } else if (type == 1) {
                ASSERT_EQ(get_perspective_map_yuyv(c.q, map.data(), W, H, win), 0);
                ASSERT_EQ(remap_image_interpolation_yuyv_merge(out.data(), yuyv.data(), map.data(), W, win), 0);
            } else {
                ASSERT_EQ(get_perspective_map_i420_to_yuyv(c.q, map.data(), W, H, win), 0);
                ASSERT_EQ(remap_image_interpolation_i420_to_yuyv_merge(out.data(), &src, map.data(), W, H, win), 0);
            }
            int worst = 0;
            size_t compared = 0;
            for (int i = 0; i < c.out_h; ++i)
                for (int j = 0; j < c.out_w; ++j) {
                    // compare where the sample lies inside the source (the border is clamped here
                    // and replicated there)
                    double w = M.at<double>(2, 0) * j + M.at<double>(2, 1) * i + M.at<double>(2, 2);
                    // Dividing by w gives the perspective its foreshortening, and without it the
                    // position would not be in source pixels.
                    double sx = (M.at<double>(0, 0) * j + M.at<double>(0, 1) * i + M.at<double>(0, 2)) / w;
                    double sy = (M.at<double>(1, 0) * j + M.at<double>(1, 1) * i + M.at<double>(1, 2)) / w;
                    // The margin keeps the whole 2 x 2 block inside: at the limit of 637.5 it
                    // covers columns 637 and 638 of 0 to 639.
                    if (sx < 0.5 || sy < 0.5 || sx > W - 2.5 || sy > H - 2.5)
                        continue;
                    int d = std::abs(int(out[(size_t(i) * c.out_w + j) * ystep]) - int(ref.at<uint8_t>(i, j)));
                    worst = std::max(worst, d);
                    ++compared;
                }
            EXPECT_LE(worst, 1) << "type " << type << " quad " << c.q[0].x << "," << c.q[0].y;
            // Guards against passing with hardly a pixel compared: 640 x 480 needs more than 76800
            // samples inside the source.
            EXPECT_GT(compared, size_t(c.out_w) * c.out_h / 4);
        }
    }
}

// Makes one run per level, so a level the CPU lacks is skipped without hiding the others.
INSTANTIATE_TEST_SUITE_P(Levels, PerspectiveOracle,
                         ::testing::Values(IMAGE_SIMD_SCALAR, IMAGE_SIMD_SSE2, IMAGE_SIMD_AVX2));

} // namespace
