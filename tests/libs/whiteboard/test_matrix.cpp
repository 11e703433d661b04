// Graph helpers of the network against hand-computed results.
#include "pictora_cnn/matrix.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Mat3 = _CMatrixBase<float, 3>;
using Mat2 = _CMatrixBase<float, 2>;

template <int N> _CMatrixBase<float, N> iota(const std::vector<int>& dims, float start = 0)
{
    int n = 1;
    for (int d : dims)
        n *= d;
    float* a = new float[n];
    std::iota(a, a + n, start);
    return _CMatrixBase<float, N>(dims, a);
}

std::string captured(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(WhiteboardMatrix, ConcatJoinsRowsOfEachInputInTurn)
{
    Mat3 a = iota<3>({1, 65, 2304}), b = iota<3>({1, 65, 576}, 1e6f), c = iota<3>({1, 65, 144}, 2e6f);
    Mat3 r = concat<float>({a, b, c}, 2);
    ASSERT_EQ(r.dims, (std::vector<int>{1, 65, 3024}));
    for (int row : {0, 17, 64}) {
        EXPECT_EQ(r.at(0, row, 0), a.at(0, row, 0));
        EXPECT_EQ(r.at(0, row, 2303), a.at(0, row, 2303));
        EXPECT_EQ(r.at(0, row, 2304), b.at(0, row, 0));
        EXPECT_EQ(r.at(0, row, 2880), c.at(0, row, 0));
        EXPECT_EQ(r.at(0, row, 3023), c.at(0, row, 143));
    }
}

TEST(WhiteboardMatrix, ConcatFailuresLogAndGiveTheEmptyMatrix)
{
    Mat3 r;
    std::string out = captured([&] { r = concat<float>({iota<3>({1, 2, 2})}, 3); });
    EXPECT_NE(out.find("[VANTREL_ERROR][matrix.h:concat:"), std::string::npos) << out;
    EXPECT_NE(out.find("axis should less than :3"), std::string::npos) << out;
    EXPECT_EQ(r.elem_count, 0);
    out = captured([&] { r = concat<float>({iota<3>({1, 65, 10}), iota<3>({1, 64, 10})}, 2); });
    EXPECT_NE(out.find("The inputs must have the same size:(64, 65)"), std::string::npos) << out;
    EXPECT_EQ(r.elem_count, 0);
    out = captured([&] { r = concat<float>({}, 1); });
    EXPECT_NE(out.find("input null"), std::string::npos);
}

TEST(WhiteboardMatrix, SplitAndChunk)
{
    Mat3 m = iota<3>({1, 65, 7});
    std::vector<Mat3> parts;
    ASSERT_EQ(split(m, parts, {64, 1}, 1), 0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].dims, (std::vector<int>{1, 64, 7}));
    EXPECT_EQ(parts[1].dims, (std::vector<int>{1, 1, 7}));
    EXPECT_EQ(parts[1].at(0, 0, 3), m.at(0, 64, 3));
    std::string out = captured([&] { EXPECT_EQ(split(m, parts, {64, 2}, 1), -1); });
    EXPECT_NE(out.find("concat_axis_len:66, src_mat.dims[axis]:65"), std::string::npos) << out;
    EXPECT_EQ(parts.size(), 2u);

    std::vector<Mat3> halves;
    EXPECT_EQ(chunk(iota<3>({1, 4, 5}), halves, 2, 1), 0);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[1].dims, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(halves[1].at(0, 0, 0), 10.0f);
    // An uneven chunk appends nothing and reports the failure.
    std::vector<Mat3> none;
    captured([&] { EXPECT_EQ(chunk(iota<3>({1, 5, 5}), none, 2, 1), -1); });
    EXPECT_TRUE(none.empty());
}

TEST(WhiteboardMatrix, SliceTransposeSoftmax)
{
    Mat3 m = iota<3>({1, 12, 3});
    Mat3 s = slice(m, {1}, {12}, {1}, {3});
    ASSERT_EQ(s.dims, (std::vector<int>{1, 4, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.at(0, i, 2), m.at(0, 1 + 3 * i, 2));

    Mat3 t0 = iota<3>({36, 64, 65});
    Mat3 t = t0.transpose({2, 0, 1});
    ASSERT_EQ(t.dims, (std::vector<int>{65, 36, 64}));
    EXPECT_EQ(t.at(7, 3, 5), t0.at(3, 5, 7));

    Mat3 z({2, 1, 1}, new float[2]{0, 0});
    Mat3 p = softmax(z, 0);
    EXPECT_FLOAT_EQ(p.at(0, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(p.at(1, 0, 0), 0.5f);
    // Along axis 0 of (3, 1, 2): each column normalised on its own.
    Mat3 v({3, 1, 2}, new float[6]{0, 1, 0, 2, 0, 3});
    Mat3 q = softmax(v, 0);
    const double e1 = std::exp(1.0), e2 = std::exp(2.0), e3 = std::exp(3.0);
    EXPECT_NEAR(q.at(0, 0, 1), e1 / (e1 + e2 + e3), 1e-6);
    EXPECT_NEAR(q.at(2, 0, 1), e3 / (e1 + e2 + e3), 1e-6);
    EXPECT_NEAR(q.at(1, 0, 0), 1.0 / 3, 1e-6);
}

TEST(WhiteboardMatrix, Broadcasting)
{
    Mat2 a = iota<2>({2, 5});
    Mat3 b = iota<3>({1, 2, 5}, 100);
    Mat3 d = _sub(a, b);
    ASSERT_EQ(d.dims, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(d.at(0, 1, 4), a.elements()[9] - b.at(0, 1, 4));
    Mat2 stride = iota<2>({1, 5}, 1);
    Mat3 e = _mul(iota<3>({1, 4, 5}), stride);
    ASSERT_EQ(e.dims, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(e.at(0, 3, 2), (15 + 2) * 3.0f);
    Mat2 bad = _add(iota<2>({2, 3}), iota<2>({4, 3}));
    EXPECT_EQ(bad.elem_count, 0);
    EXPECT_EQ(bad.elements(), nullptr);
}

TEST(WhiteboardMatrix, ReshapeSharesTheArray)
{
    Mat3 m = iota<3>({1, 4, 6});
    Mat3 r = reshape<float, 3, 3>({4, 2, 3}, m);
    EXPECT_EQ(r.elements(), m.elements());
    EXPECT_EQ(r.at(3, 1, 2), 23.0f);
    // create replaces dims and data; the reshaped handle keeps the old array alive.
    Mat3 c = m;
    c.create({1, 2, 2}, new float[4]{1, 2, 3, 4});
    EXPECT_EQ(c.elem_count, 4);
    EXPECT_EQ(c.at(0, 1, 1), 4.0f);
    EXPECT_EQ(r.at(3, 1, 2), 23.0f);
}

}  // namespace
