/*
 * Checks the operators that work on whole blobs: concatenation, pooling, upsampling and addition,
 * followed by the debug dumps. Helpers build small blobs with known values, and the results are
 * compared with worked numbers or with plain loops over the same input. Quantised blobs represent
 * a real value as element / scale, so those tests also check how the output scale is chosen from
 * the inputs' scales or maxima. The dump tests depend on the current directory, which their
 * fixture changes for the length of each test.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "cnn_test_util.h"

using namespace cnn_test;

namespace {
CDataBlob<float> float_blob(int w, int h, int c, const std::vector<float>& values, float maxValue = 0)
{
    CDataBlob<float> b(w, h, c);
    // values lists the channels of one pixel together, pixel after pixel. channelStep is in bytes,
    // so dividing by 4 gives the distance in floats, padding included.
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < c; ++k) b.data[i * (b.channelStep / 4) + k] = values[i * c + k];
    // The maximum is whatever the caller states and is not computed from the values. Concatenation
    // to short derives its scale from it.
    b.maxValue = {maxValue};
    return b;
}
} // namespace

// ---- concatenation ----

TEST(Concat, FloatToShortTakesTheLargestMaximum)
{
    std::vector<CDataBlob<float>> in;
    in.push_back(float_blob(2, 1, 3, {1, 2, -1, 0.5f, 0, 0}, 2.0f));
    in.push_back(float_blob(2, 1, 1, {-8, 8}, 8.0f));
    in.push_back(float_blob(2, 1, 5, std::vector<float>(10, 4.0f), 4.0f));
    CDataBlob<short> out;
    ASSERT_TRUE(concat_channel<short>(in, &out, {}));
    EXPECT_EQ(out.channels, 9);
    // The largest input maximum is mapped to 4096: 4096 / 8 = 512. One scale serves all three
    // inputs, so the first blob's 1 becomes 512.
    EXPECT_EQ(out.scale, std::vector<float>{512.0f});
    EXPECT_EQ(out.bias, std::vector<int>{512});
    EXPECT_EQ(out.getElement(0, 0, 0), 512);
    // -8 * 512 is -4096, yet -4095 is expected: the conversion adds about one half and truncates
    // toward zero, which moves negative whole numbers up by one and leaves positive ones alone.
    EXPECT_EQ(out.getElement(0, 0, 3), -4095);
    EXPECT_EQ(out.getElement(1, 0, 3), 4096);
    EXPECT_EQ(out.getElement(1, 0, 8), 2048);
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data);
    for (int p = 0; p < 2; ++p)
        for (int i = 18; i < 32; ++i) EXPECT_EQ(bytes[p * 32 + i], 0);
}

TEST(Concat, DerivedGroupList)
{
    std::vector<CDataBlob<float>> in;
    in.push_back(float_blob(1, 1, 3, {1, 2, 3}, 3));
    in.push_back(float_blob(1, 1, 3, {4, 5, 6}, 6));
    in.push_back(float_blob(1, 1, 4, {1, 2, 3, 4}, 4));
    in[1].quant_channel_strategy = {2, 1};
    in[2].quant_channel_strategy = {-2};
    in[0].maxValuePerChannel = {1, 2, 3};
    in[1].maxValuePerChannel = {4, 5, 6};
    in[2].maxValuePerChannel = {1, 2, 3, 4};
    CDataBlob<short> out;
    // The list {0} asks for the groups to be taken from the inputs. An input without a strategy
    // becomes one group of all its channels (3), {2, 1} is copied, and -2 on four channels is
    // written out as 2, 2.
    ASSERT_TRUE(concat_channel<short>(in, &out, {0}));
    EXPECT_EQ(out.quant_channel_strategy, (std::vector<int>{3, 2, 1, 2, 2}));
    ASSERT_EQ(out.scale.size(), 5u);
    // Group 1 covers the first two channels of the second input, whose maxima are 4 and 5, so its
    // scale is 4096 / 5. Output channel 4 holds the 5 and therefore becomes 4096.
    EXPECT_EQ(out.scale[1], 4096.0f / 5);
    EXPECT_EQ(out.getElement(0, 0, 4), 4096);
    CDataBlob<short> g;
    // An explicit -4 is applied to the joined channels: 4 + 4 channels make two groups, and the
    // list is stored as given.
    ASSERT_TRUE(concat_channel<short>(std::vector<CDataBlob<float>>{in[2], in[2]}, &g, {-4}));
    EXPECT_EQ(g.scale.size(), 2u);
    EXPECT_EQ(g.quant_channel_strategy, std::vector<int>{-4});
}

TEST(Concat, QuantisedRescalesToTheCoarsestInput)
{
    auto make = [](float scale, std::vector<short> v) {
        CDataBlob<short> b(1, 1, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) b.data[i] = v[i];
        b.scale = {scale};
        b.bias = {static_cast<int>(scale)};
        return b;
    };
    std::vector<CDataBlob<short>> in{make(4.0f, {7, -7}), make(2.0f, {5})};
    CDataBlob<short> out;
    // The smallest scale, 2, becomes the output scale. The first input is multiplied by 2 / 4, so
    // 7 and -7 become 3.5 and -3.5 and end as 3 and -3, while the second input is kept as it is.
    ASSERT_TRUE((concat_channel<short, short>(in, &out, {})));
    EXPECT_EQ(out.getElement(0, 0, 0), 3);
    EXPECT_EQ(out.getElement(0, 0, 1), -3);
    EXPECT_EQ(out.getElement(0, 0, 2), 5);
    EXPECT_EQ(out.scale, std::vector<float>{2.0f});
    // Scales this close count as equal: the elements are copied unchanged and the output takes the
    // first input's scale, not the smallest one.
    std::vector<CDataBlob<short>> eq{make(2.0f, {7}), make(2.0005f, {9}), make(1.9995f, {11})};
    ASSERT_TRUE((concat_channel<short, short>(eq, &out, {})));
    EXPECT_EQ(out.getElement(0, 0, 1), 9);
    EXPECT_EQ(out.getElement(0, 0, 2), 11);
    EXPECT_EQ(out.scale, std::vector<float>{2.0f});
    // Quantised inputs can only be joined with a single scale, so a group list is refused.
    std::string log = captured([&] { EXPECT_FALSE((concat_channel<short, short>(eq, &out, {3}))); });
    EXPECT_NE(log.find("quant mode not support"), std::string::npos);
}

TEST(Concat, RefusalsAndFloatCopy)
{
    std::vector<CDataBlob<float>> in;
    in.push_back(float_blob(2, 2, 2, std::vector<float>(8, 1), 1));
    in.push_back(float_blob(2, 3, 2, std::vector<float>(12, 1), 1));
    CDataBlob<float> out;
    std::string log = captured([&] { EXPECT_FALSE(concat_channel(in, &out)); });
    EXPECT_NE(log.find("The inputs must have the same size:(2, 3)"), std::string::npos);
    // The size check comes before the output is created, so a refused call leaves out without
    // data.
    EXPECT_EQ(out.data, nullptr);
    log = captured([&] { EXPECT_FALSE(concat_channel(std::vector<CDataBlob<float>>{}, &out)); });
    EXPECT_NE(log.find("The size of the output is not correct: (0, 0, 0)"), std::string::npos);
    in.pop_back();
    in.push_back(float_blob(2, 2, 1, {1, 2, 3, 4}, 7.0f));
    ASSERT_TRUE(concat_channel(in, &out));
    EXPECT_EQ(out.maxValue, std::vector<float>{7.0f});
    EXPECT_EQ(out.getElement(1, 1, 2), 4.0f);
}

// ---- pooling ----

template <typename T> void check_pool(int W, int H, int C, int K, int s, int p, bool (*pool)(const CDataBlob<T>*, CDataBlob<T>*))
{
    std::vector<T> planar = random_values<T>(C * W * H, -100, -1); // all negative: outside never counts as 0
    CDataBlob<T> in;
    // The planar copy stays available as the reference, so the expected maxima never depend on the
    // blob's own layout.
    fill_planar(in, planar, W, H, C);
    in.scale = {3.0f};
    in.bias = {3};
    CDataBlob<T> out;
    ASSERT_TRUE(pool(&in, &out));
    // The 2x2 pool has no padding and drops an odd last row or column. The others use (W + 2p - K)
    // / s + 1: width 7 with K = 3, s = 2, p = 1 gives 4.
    const int ow = K == 2 ? W / 2 : (W + 2 * p - K) / s + 1, oh = K == 2 ? H / 2 : (H + 2 * p - K) / s + 1;
    ASSERT_EQ(out.width, ow);
    ASSERT_EQ(out.height, oh);
    EXPECT_EQ(out.scale, in.scale);
    for (int k = 0; k < C; ++k)
        for (int yo = 0; yo < oh; ++yo)
            for (int xo = 0; xo < ow; ++xo) {
                // Starting from the lowest value and skipping positions outside the image means
                // that padding never wins, even where every input is negative.
                T m = std::numeric_limits<T>::lowest();
                for (int ty = 0; ty < K; ++ty)
                    for (int tx = 0; tx < K; ++tx) {
                        const int y = yo * s - p + ty, x = xo * s - p + tx;
                        if (y >= 0 && y < H && x >= 0 && x < W) m = std::max(m, planar[(k * H + y) * W + x]);
                    }
                ASSERT_EQ(out.getElement(xo, yo, k), m);
            }
}

TEST(Pooling, MaxPoolsMatchWindowMaxima)
{
    // The sizes cover an image smaller than the window (1 x 1), and 9 and 17 channels need more
    // than one 16-byte block for short and for signed char.
    for (auto [W, H, C] : {std::tuple{5, 5, 3}, std::tuple{4, 4, 9}, std::tuple{7, 3, 17}, std::tuple{1, 1, 2}}) {
        check_pool<short>(W, H, C, 5, 1, 2, maxpooling5x5s1p2_c<short>);
        check_pool<signed char>(W, H, C, 5, 1, 2, maxpooling5x5s1p2_c<signed char>);
        check_pool<float>(W, H, C, 5, 1, 2, maxpooling5x5s1p2_c<float>);
        check_pool<short>(W, H, C, 3, 2, 1, maxpooling3x3s2p1_c<short>);
        if (W >= 2 && H >= 2) check_pool<float>(W, H, C, 2, 2, 0, maxpooling2x2s2_c<float>);
    }
    // A width of 1 halves to 0, so there is no output to create and the call fails.
    CDataBlob<short> in(1, 4, 2), out;
    std::string log = captured([&] { EXPECT_FALSE(maxpooling2x2s2_c(&in, &out)); });
    EXPECT_NE(log.find("The size of the output is not correct. (0,2)."), std::string::npos) << log;
    CDataBlob<short> empty;
    // An empty input is logged but still reported as success, unlike the zero-sized output above.
    log = captured([&] { EXPECT_TRUE(maxpooling5x5s1p2(&empty, &out)); });
    EXPECT_NE(log.find("The input data is null."), std::string::npos);
}

TEST(Pooling, AverageTruncatesTowardZeroAndRefusesEmpty)
{
    CDataBlob<short> in(2, 1, 2), out;
    // Two shorts are padded to eight per pixel, so data[8] and data[9] belong to the second pixel.
    // The means are 1.5 and -1.5, which drop their fraction to 1 and -1.
    in.data[0] = 1, in.data[8] = 2;
    in.data[1] = -1, in.data[9] = -2;
    ASSERT_TRUE(adaptive_avgpooling_c(&in, &out));
    EXPECT_EQ(out.getElement(0, 0, 0), 1);
    EXPECT_EQ(out.getElement(0, 0, 1), -1);
    // Zero width leaves no pixels to average, so the pixel count that the sum would be divided by
    // is 0.
    CDataBlob<short> zero(0, 3, 2);
    captured([&] { EXPECT_FALSE(adaptive_avgpooling_c(&zero, &out)); });
}

// ---- upsampling ----

TEST(Upsample, IndexAndWeightTables)
{
    // A 1-row blob whose values are their column numbers x 16 shows index and weights.
    auto row = [](int W) {
        CDataBlob<float> b(W, 1, 1);
        // One float channel is padded to four floats, hence x * 4.
        for (int x = 0; x < W; ++x) b.data[x * 4] = static_cast<float>(x * 256);
        b.scale = {2.0f};
        b.maxValue = {5.0f};
        return b;
    };
    CDataBlob<float> src = row(5), dst;
    ASSERT_EQ(upsample_nearest(&src, &dst, 1.5f), 0);
    // The output width is truncated: 5 * 1.5 = 7.5 gives 7.
    ASSERT_EQ(dst.width, 7);
    std::vector<int> idx;
    for (int x = 0; x < 7; ++x) idx.push_back(static_cast<int>(dst.data[x * 4]) / 256);
    // The list equals floor((x + 0.5) / 1.5), mapping pixel centres: x = 1 gives 1 and x = 4 gives
    // 3.
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 1, 2, 3, 3, 4}));
    EXPECT_EQ(dst.scale, src.scale);
    EXPECT_EQ(dst.maxValue, src.maxValue);
    // Bilinear result = (index * 16 + weight1) * 16 for a ramp of step 256.
    auto bil = [&](int W, float factor, bool align) {
        CDataBlob<float> s = row(W), d;
        EXPECT_EQ(upsample_bilinear(&s, &d, factor, align), 0);
        std::vector<int> v;
        for (int x = 0; x < d.width; ++x) v.push_back(static_cast<int>(d.data[x * 4]) / 16);
        return v;
    };
    // The position is (x + 0.5) / factor - 0.5, in rounded sixteenths: x = 2 gives 1.1667, or
    // 18.67, so 19. It divides by the factor 1.5 and not by the size ratio 7 / 5, which would turn
    // the 8 at x = 1 into 9.
    EXPECT_EQ(bil(5, 1.5f, false), (std::vector<int>{0, 8, 19, 29, 40, 51, 61}));
    // With aligned corners the step is (3 - 1) / (6 - 1) = 0.4, so x = 2 lies at 0.8, or 12.8
    // sixteenths, rounded to 13. The first and last output pixels fall exactly on the source ends.
    EXPECT_EQ(bil(3, 2.0f, true), (std::vector<int>{0, 6, 13, 19, 26, 32}));
    // Without alignment the ends lie outside the source, at -0.25 and 2.25, and are clamped to 0
    // and 2 (32 sixteenths).
    EXPECT_EQ(bil(3, 2.0f, false), (std::vector<int>{0, 4, 12, 20, 28, 32}));
}

TEST(Upsample, NearestByTwoCopiesWholePixelsAndBilinearKeepsConstants)
{
    std::vector<short> planar = random_values<short>(3 * 11 * 7, -1000, 1000);
    CDataBlob<short> src, dst;
    fill_planar(src, planar, 11, 7, 3);
    ASSERT_EQ(upsample_nearest(&src, &dst, 2.0f), 0);
    ASSERT_EQ(dst.width, 22);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(std::memcmp(dst.pixel(x, y), src.pixel(x / 2, y / 2), src.channelStep), 0);
    CDataBlob<signed char> c(5, 3, 3), cd;
    // The fill includes the padding bytes. The weights must add up to exactly one, or a constant
    // image would drift away from 7.
    std::memset(c.data, 7, 5 * 3 * 16);
    for (bool align : {false, true}) {
        ASSERT_EQ(upsample_bilinear(&c, &cd, 2.7f, align), 0);
        for (int y = 0; y < cd.height; ++y)
            for (int x = 0; x < cd.width; ++x) ASSERT_EQ(cd.getElement(x, y, 2), 7);
    }
    CDataBlob<signed char> half(2, 1, 1), hd;
    half.data[0] = -1, half.data[16] = 0;
    ASSERT_EQ(upsample_bilinear(&half, &hd, 1.5f, true), 0);
    // The midpoint is -0.5, and rounding down gives -1 where truncation would give 0.
    EXPECT_EQ(hd.getElement(1, 0, 0), -1); // floor(-128 / 256)
    // 5 * 0.1 truncates to a width of 0, which counts as success with an empty output rather than
    // as an error.
    EXPECT_EQ(upsample_nearest(&c, &cd, 0.1f), 0);
    EXPECT_EQ(cd.width, 0);
    std::string log = captured([&] { EXPECT_EQ(upsample_nearest<short>(nullptr, &dst, 2.0f), -1); });
    EXPECT_NE(log.find("null pointer"), std::string::npos);
    // The width itself is refused: at factor 1 the output would be no larger than the source that
    // was just allocated.
    CDataBlob<short> wide(70000, 1, 1);
    captured([&] { EXPECT_EQ(upsample_nearest(&wide, &dst, 1.0f), -1); });
}

// ---- element-wise addition ----

template <typename T> CDataBlob<T> pair_blob(const std::vector<int>& v, float scale, int channels = 1)
{
    // The blob is one row high, and v must hold a whole number of pixels, since its size is
    // divided by channels.
    CDataBlob<T> b(static_cast<int>(v.size()) / channels, 1, channels);
    for (size_t i = 0; i < v.size(); ++i)
        b.pixel(static_cast<int>(i) / channels, 0)[i % channels] = static_cast<T>(v[i]);
    b.scale = {scale};
    b.bias = {static_cast<int>(scale)};
    return b;
}

TEST(Add, QuantisedPerLayerCases)
{
    auto a = pair_blob<unsigned char>({3, 1, 1, 255}, 1), b = pair_blob<unsigned char>({0, 0, 1, 255}, 1);
    CDataBlob<unsigned char> o;
    EXPECT_EQ(datablob_add(&a, &b, &o), 0);
    // The output scale is sa * sb / (sa + sb), here 1 * 1 / 2 = 0.5, so the sum of two full-range
    // inputs still fits the type: 255 + 255 ends as 255. The bias is that scale rounded, so 0.5
    // gives 1.
    EXPECT_EQ(o.scale, std::vector<float>{0.5f});
    EXPECT_EQ(o.bias, std::vector<int>{1});
    // A single byte channel takes a 16-byte step, hence the indices. The halved sums 1.5, 0.5, 1
    // and 255 become 1, 0, 1 and 255, so exact halves are not rounded up.
    EXPECT_EQ((std::vector<int>{o.data[0], o.data[16], o.data[32], o.data[48]}), (std::vector<int>{1, 0, 1, 255}));
    EXPECT_EQ(o.maxValue, std::vector<unsigned char>{255});

    auto sa = pair_blob<signed char>({-3, -1, -128}, 1), sb = pair_blob<signed char>({0, -1, -128}, 1);
    CDataBlob<signed char> so;
    datablob_add(&sa, &sb, &so);
    // Adding 0.499 and then truncating pulls negatives toward zero: -1.5 gives -1, -1 gives 0 and
    // -128 gives -127.
    EXPECT_EQ((std::vector<int>{so.data[0], so.data[16], so.data[32]}), (std::vector<int>{-1, 0, -127}));
    datablob_add_relu(&sa, &sb, &so);
    EXPECT_EQ((std::vector<int>{so.data[0], so.data[16], so.data[32]}), (std::vector<int>{0, 0, 0}));

    auto ha = pair_blob<short>({100, -4096, 8}, 4, 3), hb = pair_blob<short>({-40, -4096}, 12, 2);
    CDataBlob<short> ho;
    datablob_add(&ha, &hb, &ho);
    EXPECT_EQ(ho.scale, std::vector<float>{3.0f});
    EXPECT_EQ(ho.bias, std::vector<int>{3});
    // The output scale is 4 * 12 / 16 = 3, so the inputs are weighted by 3 / 4 and 3 / 12: 100 *
    // 0.75 - 40 * 0.25 = 65. The third channel exists only in the first input and is merely
    // rescaled.
    EXPECT_EQ(ho.getElement(0, 0, 0), 65);
    EXPECT_EQ(ho.getElement(0, 0, 1), -4095);
    EXPECT_EQ(ho.getElement(0, 0, 2), 6); // pass-through: trunc(8 x 0.75 + 0.499)
}

TEST(Add, FloatPathsAndLargerB)
{
    auto a = float_blob(1, 1, 2, {1.5f, -4}), b = float_blob(2, 2, 2, {-0.5f, 1, 9, 9, 9, 9, 9, 9});
    CDataBlob<float> o;
    EXPECT_EQ(datablob_add(&a, &b, &o), 0);
    // The output takes the first input's size, and the second may be larger; only its pixel (0, 0)
    // is used here.
    EXPECT_EQ(o.width, 1);
    EXPECT_EQ(o.getElement(0, 0, 0), 1.0f);
    EXPECT_EQ(o.getElement(0, 0, 1), -3.0f);
    EXPECT_EQ(o.maxValue, std::vector<float>{3.0f});
    CDataBlob<float> r;
    datablob_add_relu(&a, &b, &r);
    EXPECT_EQ(r.getElement(0, 0, 1), 0.0f);
    // The maximum is taken after the clamp, so the -3 that became 0 no longer counts.
    EXPECT_EQ(r.maxValue, std::vector<float>{1.0f});

    auto a4 = float_blob(1, 1, 4, {1, -2, 3, 4}), b4 = float_blob(1, 1, 4, {0, 0, 0, 0});
    CDataBlob<float> g;
    // On the float path the strategy already set on the output is kept and decides how its maxima
    // are grouped.
    g.quant_channel_strategy = {-2};
    datablob_add(&a4, &b4, &g);
    EXPECT_EQ(g.maxValuePerChannel, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(g.maxValue, (std::vector<float>{2, 4}));
    auto small = float_blob(1, 1, 4, {0.1f, 0.1f, 0.1f, 0.1f});
    datablob_add(&small, &b4, &g);
    // Group maxima only grow from call to call, while the per-channel maxima are replaced by those
    // of the latest sum.
    EXPECT_EQ(g.maxValue, (std::vector<float>{2, 4}));
    EXPECT_FLOAT_EQ(g.maxValuePerChannel[3], 0.1f);
    // B smaller than A is refused rather than read past its end.
    EXPECT_EQ(datablob_add(&b, &a, &o), -1);
}

TEST(Add, QuantisedGeneralPathRoundsOnce)
{
    std::vector<int> va = random_values<int>(5 * 4, -2000, 2000), vb = random_values<int>(5 * 4, -2000, 2000);
    // The scale of 0 is only a placeholder, replaced below by two group scales for a and one layer
    // scale for b.
    auto a = pair_blob<short>(va, 0, 4), b = pair_blob<short>(vb, 0, 4);
    a.quant_channel_strategy = {-2};
    a.scale = {1000.0f, 500.0f};
    b.scale = {800.0f};
    CDataBlob<short> o;
    o.quant_channel_strategy = {1, 3};
    ASSERT_EQ(datablob_add(&a, &b, &o), 0);
    // The quantised path always yields one scale for the whole output, so the group list set
    // beforehand is dropped.
    EXPECT_TRUE(o.quant_channel_strategy.empty());
    ASSERT_EQ(o.scale.size(), 1u);
    for (int x = 0; x < 5; ++x)
        for (int k = 0; k < 4; ++k) {
            const double real = va[x * 4 + k] / (k < 2 ? 1000.0 : 500.0) + vb[x * 4 + k] / 800.0;
            // The bound is in output steps. One truncation after adding 0.499 can lose just under
            // 1.5 steps on a negative value, for example -1.498 to 0; rounding each input
            // separately could lose more.
            ASSERT_NEAR(o.getElement(x, 0, k) / o.scale[0], real, 1.51 / o.scale[0]);
        }
    // All-zero inputs stay zero (no constant offset in real units).
    auto z = pair_blob<short>({0, 0, 0, 0}, 0, 4);
    z.quant_channel_strategy = {-2};
    z.scale = {1.0f, 2.0f};
    ASSERT_EQ(datablob_add(&z, &z, &o), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(o.getElement(0, 0, k), 0);
}

// ---- debug dumps ----

class Dumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = std::filesystem::current_path();
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() / ("cnn_dump_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override
    {
        // The old directory is restored first, so the process is not left standing in a folder
        // that is about to be deleted.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static std::string read(const std::string& p)
    {
        // A missing file also reads as an empty string, so an expected empty file needs a separate
        // exists() check.
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::filesystem::path old_, dir_;
};

TEST_F(Dumps, NothingWithoutTheFolder)
{
    CDataBlob<float> b(1, 1, 1);
    // Dumps are switched on by a data_blob folder in the current directory. Without it the call
    // still returns 0 and creates nothing.
    EXPECT_EQ(print_feature_blob(&b, "conv1"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(Dumps, RecordsAndFileSets)
{
    std::filesystem::create_directory("data_blob");
    CDataBlob<float> f;
    print_feature_blob(&f, "conv1");
    EXPECT_EQ(read("data_blob/conv1.rawdata"),
              "quant_channel_strategy: \nmaxValue: \nmaxValuePerChannel: \nscale: \nbias: \n");
    EXPECT_TRUE(std::filesystem::exists("data_blob/conv1.rawtensor"));
    EXPECT_EQ(read("data_blob/conv1.rawtensor"), "");
    // A float blob has no quantised form, so the file without a suffix, which holds the stored
    // values, is not written for it.
    EXPECT_FALSE(std::filesystem::exists("data_blob/conv1"));

    CDataBlob<signed char> s(1, 1, 2);
    // Divided by the scales 0.5 and 2.0, these elements stand for -256 and 32.
    s.data[0] = -128, s.data[1] = 64;
    s.quant_channel_strategy = {1, 1};
    s.maxValue = {-128};
    s.maxValuePerChannel = {127, 64};
    s.scale = {0.5f, 2.0f};
    s.bias = {1, -2};
    print_feature_blob(&s, "s8");
    // The plain file prints the record's fields as they are, with signed char values written as
    // numbers rather than characters.
    EXPECT_EQ(read("data_blob/s8"), "quant_channel_strategy: 1, 1, \nmaxValue: -128, \nmaxValuePerChannel: 127, 64, \n"
                                    "scale: 0.500000, 2.000000, \nbias: 1, -2, \n");
    // The rawdata file is in real units and its maxima come from the elements: 128 / 0.5 = 256,
    // whereas the recorded 127 would have given 254. There is one maximum per group, and scale and
    // bias are 1.
    EXPECT_EQ(read("data_blob/s8.rawdata"), "quant_channel_strategy: 1, 1, \nmaxValue: 256.000000, 32.000000, \n"
                                            "maxValuePerChannel: 256.000000, 32.000000, \nscale: 1.000000, \nbias: 1, \n");
    CDataBlob<unsigned char> u(1, 1, 1);
    u.maxValue = {255};
    print_feature_blob(&u, "u8");
    EXPECT_NE(read("data_blob/u8").find("maxValue: 255, \n"), std::string::npos);

    Filters<short> fs;
    fs.stride = 2, fs.pad = 1, fs.group_num = 1, fs.perchannel_quant_flag = true, fs.scale = {0.25f};
    print_filter(&fs, "layer");
    const std::string rec = "stride: 2\npad: 1\ngroup_num: 1\nperchannel_quant_flag: 1\nscale: 0.250000, \n";
    // A filter set writes the same record to both files, since its fields are not converted to
    // real units.
    EXPECT_EQ(read("data_blob/layer"), rec);
    EXPECT_EQ(read("data_blob/layer.rawdata"), rec);
    EXPECT_EQ(read("data_blob/layer.rawtensor"), "");
    fs.stride = 1;
    print_filter(&fs, "layer");
    // The second dump replaces the file; had it been appended, the text would still begin with
    // stride: 2.
    EXPECT_EQ(read("data_blob/layer").substr(0, 10), "stride: 1\n");

    // Names cannot leave the dump folder.
    print_feature_blob(&f, "../escaped");
    print_feature_blob(&f, "a/../../escaped");
    // Below data_blob both names would resolve to escaped in the working directory, and the second
    // check covers the folder above it. The rawdata suffix is tested because a float blob does
    // write that file.
    EXPECT_FALSE(std::filesystem::exists("escaped.rawdata"));
    EXPECT_FALSE(std::filesystem::exists("../escaped.rawdata"));
}
