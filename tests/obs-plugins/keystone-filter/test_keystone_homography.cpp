// compute_homography against OpenCV's getPerspectiveTransform (unit square onto the
// corners), the matrix scaled to h33 = 1.
#include "homography.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

using Corners = std::array<float, 8>;  // tl, tr, br, bl as x, y

// The 3x3 matrix from python3-opencv; empty when the oracle did not answer.
std::array<double, 9> opencvMatrix(const Corners& c, bool* ok)
{
    std::ostringstream cmd;
    // Nine significant digits are enough to carry a float through text unchanged, so OpenCV
    // computes from the same corners.
    cmd.precision(9);
    // The script sits inside double quotes for the shell, so its own strings use single quotes.
    cmd << "/usr/bin/python3 -c \"import cv2, numpy as np; "
        << "s = np.float32([[0,0],[1,0],[1,1],[0,1]]); d = np.float32([[" << c[0] << "," << c[1] << "],[" << c[2] << ","
        << c[3] << "],[" << c[4] << "," << c[5] << "],[" << c[6] << "," << c[7] << "]]); "
        << "m = cv2.getPerspectiveTransform(s, d); m = m / m[2,2]; print(' '.join('%.12g' % v for v in m.flatten()))\"";
    std::array<double, 9> m{};
    *ok = false;
    FILE* p = popen(cmd.str().c_str(), "r");
    if (!p)
        return m;
    int n = 0;
    // fscanf adds 1 for a number read and -1 at end of file, so the sum reaches 9 only when all
    // nine elements were parsed.
    for (double& v : m)
        n += std::fscanf(p, "%lf", &v);
    *ok = pclose(p) == 0 && n == 9;
    return m;
}

struct Case {
    const char* name;
    Corners corners;
};

TEST(KeystoneHomography, EqualsOpenCV)
{
    const Case cases[] = {
        {"default corners", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"parallelogram", {0.25f, 0, 1, 0, 0.75f, 1, 0, 1}},
        {"trapezoid", {0.1f, 0.05f, 0.9f, 0.0f, 1.0f, 1.0f, 0.0f, 0.95f}},
        {"general convex", {0.12f, 0.2f, 0.83f, 0.07f, 0.95f, 0.88f, 0.04f, 0.71f}},
        {"inner window", {0.3f, 0.3f, 0.6f, 0.35f, 0.65f, 0.7f, 0.25f, 0.6f}},
        {"outside 0..1", {-0.2f, -0.1f, 1.3f, 0.05f, 1.15f, 1.4f, -0.05f, 1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const std::array<double, 9> want = opencvMatrix(c.corners, &ok);
        ASSERT_TRUE(ok) << "python3-opencv did not answer";
        float got[9] = {};
        ASSERT_TRUE(compute_homography(c.corners.data(), got));
        // Both matrices are in row order, so elements can be compared by index. The tolerance
        // covers float against double arithmetic.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5) << "element " << i;
    }
}

TEST(KeystoneHomography, ParallelogramIsAffine)
{
    const Corners c = {0.25f, 0, 1, 0, 0.75f, 1, 0, 1};
    float m[9] = {};
    ASSERT_TRUE(compute_homography(c.data(), m));
    // In a parallelogram tl - tr + br - bl is zero: here 0.25 - 1 + 0.75 - 0 in x and 0 - 0 + 1 -
    // 1 in y. The two perspective terms then vanish, and these inputs are exact in binary, so the
    // test asks for exact zeros.
    EXPECT_EQ(m[6], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
}

TEST(KeystoneHomography, DegenerateCornersLeaveTheMatrixUntouched)
{
    // Top-right on bottom-right.
    const Corners c = {0, 0, 1, 1, 1, 1, 0, 1};
    // The sevens are markers: a single element written before the function gives up would show.
    float m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(compute_homography(c.data(), m));
    for (float v : m)
        EXPECT_EQ(v, 7.0f);
}

}  // namespace
