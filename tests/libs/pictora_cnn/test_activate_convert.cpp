#include <cmath>

#include "cnn_test_util.h"

using namespace cnn_test;

namespace {
CDataBlob<int> int_blob(const std::vector<int>& values, int channels, std::vector<float> scale,
                        std::vector<int> strategy = {})
{
    const int w = static_cast<int>(values.size()) / channels;
    CDataBlob<int> b(w, 1, channels);
    for (int x = 0; x < w; ++x)
        for (int k = 0; k < channels; ++k) b.pixel(x, 0)[k] = values[x * channels + k];
    b.scale = scale;
    for (float s : scale) b.bias.push_back(pictora_cnn_detail::round_scale(s));
    b.quant_channel_strategy = strategy;
    return b;
}
std::vector<float> float_values(const CDataBlob<float>& b)
{
    std::vector<float> v;
    for (int x = 0; x < b.width; ++x)
        for (int k = 0; k < b.channels; ++k) v.push_back(b.pixel(x, 0)[k]);
    return v;
}
std::vector<int> int_values(const CDataBlob<int>& b)
{
    std::vector<int> v;
    for (int x = 0; x < b.width; ++x)
        for (int k = 0; k < b.channels; ++k) v.push_back(b.pixel(x, 0)[k]);
    return v;
}
} // namespace

TEST(Activation, PerLayerFloatTables)
{
    struct Case {
        activate_func_e kind;
        std::vector<int> in;
        std::vector<float> out;
        float max;
    };
    const Case cases[] = {
        {ACTIVATE_FUNC_LINEAR, {1000, -64}, {15.625f, -1.0f}, 15.625f},
        {ACTIVATE_FUNC_RELU6, {500, -5, 320}, {6.0f, 0.0f, 5.0f}, 6.0f},
        {ACTIVATE_FUNC_RELU, {-640, 128}, {0.0f, 2.0f}, 2.0f},
        {ACTIVATE_FUNC_LINEAR, {-640, -128}, {-10.0f, -2.0f}, 10.0f},
        {ACTIVATE_FUNC_RELU, {-640, -128}, {0.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        auto in = int_blob(c.in, 1, {64.0f});
        CDataBlob<float> out;
        EXPECT_EQ((convert_activate_pkl<int, float>(&in, &out, c.kind, nullptr)), 0);
        EXPECT_EQ(float_values(out), c.out) << c.kind;
        EXPECT_EQ(out.maxValue, std::vector<float>{c.max});
    }
    const float slope[] = {0.25f};
    PreluParam p{1, slope};
    auto in = int_blob({-8, 8}, 1, {2.0f});
    CDataBlob<float> out;
    convert_activate_pkl<int, float>(&in, &out, ACTIVATE_FUNC_PRELU, &p);
    EXPECT_EQ(float_values(out), (std::vector<float>{-1.0f, 4.0f}));
    EXPECT_EQ(out.maxValue, std::vector<float>{4.0f});
    CDataBlob<int> none(0, 3, 2);
    none.scale = {1.0f};
    convert_activate_pkl<int, float>(&none, &out, ACTIVATE_FUNC_SILU, nullptr);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.maxValue, std::vector<float>{0.0f});
}

TEST(Activation, Int32RelU6BoundsAndPrelu)
{
    for (auto [scale, bound] : {std::pair{2.5f, 15}, std::pair{0.9f, 5}}) {
        auto b = int_blob({20, -3, 4}, 1, {scale});
        convert_activate_pkl<int, int>(&b, &b, ACTIVATE_FUNC_RELU6, nullptr);
        EXPECT_EQ(int_values(b), (std::vector<int>{bound, 0, 4}));
        EXPECT_EQ(b.maxValue, std::vector<int>{bound});
        EXPECT_EQ(b.scale, std::vector<float>{scale});
    }
    auto pc = int_blob({20, 20, -3, -3}, 2, {2.5f, 0.9f}, {-1});
    convert_activate_pch<int, int>(&pc, &pc, ACTIVATE_FUNC_RELU6, nullptr);
    EXPECT_EQ(int_values(pc), (std::vector<int>{15, 5, 0, 0}));
    EXPECT_EQ(pc.maxValuePerChannel, (std::vector<int>{15, 5}));
    EXPECT_EQ(pc.maxValue, (std::vector<int>{15, 5}));

    const float slope[] = {0.1f};
    PreluParam p{1, slope};
    auto b = int_blob({-13, -16, -20, 0, 7}, 1, {1.0f});
    convert_activate_pkl<int, int>(&b, &b, ACTIVATE_FUNC_PRELU, &p);
    EXPECT_EQ(int_values(b), (std::vector<int>{0, -1, -1, 0, 7}));
    EXPECT_EQ(b.maxValue, std::vector<int>{7});

    // A distinct output gets the record copied; the input stays.
    auto src = int_blob({-5, 9}, 1, {3.0f}, {-1});
    CDataBlob<int> dst;
    convert_activate_pch<int, int>(&src, &dst, ACTIVATE_FUNC_RELU, nullptr);
    EXPECT_EQ(int_values(dst), (std::vector<int>{0, 9}));
    EXPECT_EQ(dst.scale, src.scale);
    EXPECT_EQ(dst.bias, src.bias);
    EXPECT_EQ(dst.quant_channel_strategy, src.quant_channel_strategy);
    EXPECT_EQ(int_values(src), (std::vector<int>{-5, 9}));
}

TEST(Activation, PerChannelGroupsPickTheirScales)
{
    auto in = int_blob({8, 8, 8, 8, 8, 8}, 6, {2, 4, 8}, {-2});
    CDataBlob<float> out;
    out.quant_channel_strategy = {3};
    convert_activate_pch<int, float>(&in, &out, ACTIVATE_FUNC_LINEAR, nullptr);
    EXPECT_EQ(float_values(out), (std::vector<float>{4, 4, 2, 2, 1, 1}));
    EXPECT_TRUE(out.quant_channel_strategy.empty());
    EXPECT_EQ(out.maxValue, std::vector<float>{4});

    auto sizes = int_blob({10, 10, 10, 10, 10}, 5, {2, 100, 5}, {2, 0, 3});
    convert_activate_pch<int, float>(&sizes, &out, ACTIVATE_FUNC_RELU, nullptr);
    EXPECT_EQ(float_values(out), (std::vector<float>{5, 5, 2, 2, 2}));
    convert_activate_pch<int, int>(&sizes, &sizes, ACTIVATE_FUNC_RELU, nullptr);
    EXPECT_EQ(sizes.maxValue, (std::vector<int>{10, 0, 10}));
}

TEST(Activation, UnsupportedKindsAreReported)
{
    for (int kind : {4, 5, 7, -1}) {
        auto in = int_blob({1}, 1, {1.0f});
        CDataBlob<float> out;
        std::string log = captured([&] {
            EXPECT_EQ((convert_activate_pkl<int, float>(&in, &out, static_cast<activate_func_e>(kind), nullptr)), 0);
        });
        EXPECT_NE(log.find("activate func type:" + std::to_string(kind) + " not support"), std::string::npos);
        EXPECT_NE(log.find(":convert_activate_pkl:"), std::string::npos) << log;
        EXPECT_EQ(out.data, nullptr);
    }
    auto in = int_blob({1}, 1, {1.0f});
    std::string log = captured([&] { convert_activate_pkl<int, int>(&in, &in, ACTIVATE_FUNC_SILU, nullptr); });
    EXPECT_NE(log.find("ACTIVATE_FUNC_SILU cannot output int datablob"), std::string::npos);
}

TEST(Activation, SiluTableAgainstDoubleFormula)
{
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = -10.0 + i / 1000.0;
        worst = std::max(worst, std::fabs(silu_remap_table[i] - x / (1.0 + std::exp(-x))));
    }
    EXPECT_LT(worst, 1.5e-6);
    EXPECT_FLOAT_EQ(silu_remap_table[0], -0.000454f);
    EXPECT_FLOAT_EQ(silu_remap_table[19999], 9.998546f);
    EXPECT_FLOAT_EQ(silu_remap_table[8721], -0.278465f);
    EXPECT_EQ(*std::min_element(silu_remap_table.begin(), silu_remap_table.end()), silu_remap_table[8721]);
    const std::pair<float, float> spots[] = {{-10.5f, 0.0f},        {10.0f, 10.0f},       {25.0f, 25.0f},
                                             {-10.0f, -0.000454f},  {-9.9995f, -0.000454f}, {0.0f, 0.0f},
                                             {0.0004f, 0.0f},       {1.0f, 0.731059f},    {9.9999f, 9.998546f},
                                             {-0.001f, -0.000999f}};
    for (auto [x, y] : spots) EXPECT_FLOAT_EQ(silu_activation_remap(x), y) << x;
    EXPECT_TRUE(std::isnan(silu_activation_remap(NAN)));
}

// ---- type conversion ----

TEST(Quantise, RoundingTableAndShortScales)
{
    struct Case {
        float max;
        float scale;
        int bias;
        std::vector<float> in;
        std::vector<short> out;
    };
    const Case cases[] = {
        {2.0f, 2048.0f, 2048, {1.0f, 0.5f, -1.0f, -0.5f, 0.00029f, 0.0002f, -0.0005f}, {2048, 1024, -2047, -1023, 1, 0, 0}},
        {3.0f, 4096.0f / 3.0f, 1365, {1.0f, -1.0f, 0.5f}, {1365, -1364, 683}},
        {6.0f, 4096.0f / 6.0f, 683, {}, {}},
        {4096.0f, 1.0f, 1, {2048.0f, -2048.0f, 0.6f, 0.4f, -1.49f, -1.5f}, {2048, -2047, 1, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        const int n = std::max<int>(1, static_cast<int>(c.in.size()));
        CDataBlob<float> src(n, 1, 1);
        for (size_t i = 0; i < c.in.size(); ++i) src.data[i * 4] = c.in[i];
        src.maxValue = {c.max};
        CDataBlob<short> dst;
        dst.maxValue = {99};
        EXPECT_EQ((convert_type_datablob<float, short>(&src, &dst, {})), 0);
        EXPECT_EQ(dst.scale, std::vector<float>{c.scale});
        EXPECT_EQ(dst.bias, std::vector<int>{c.bias});
        EXPECT_EQ(dst.maxValue, std::vector<short>{99});
        for (size_t i = 0; i < c.in.size(); ++i) EXPECT_EQ(dst.pixel(static_cast<int>(i), 0)[0], c.out[i]) << c.in[i];
    }
    CDataBlob<float> src(3, 1, 1);
    src.data[0] = 2.0f, src.data[4] = 1.0f, src.data[8] = -1.0f;
    src.maxValue = {2.0f};
    CDataBlob<signed char> s8;
    convert_type_datablob<float, signed char>(&src, &s8, {});
    EXPECT_EQ((std::vector<int>{s8.data[0], s8.data[16], s8.data[32]}), (std::vector<int>{127, 63, -63}));
    CDataBlob<unsigned char> u8;
    convert_type_datablob<float, unsigned char>(&src, &u8, {});
    EXPECT_EQ(u8.data[0], 255);
    EXPECT_EQ(u8.data[16], 127);
}

TEST(Quantise, ZeroMaximumGivesScaleOneNotInfinity)
{
    CDataBlob<float> src(2, 1, 2);
    std::memset(src.data, 0, 32);
    src.maxValue = {0.0f};
    src.maxValuePerChannel = {0.0f, 0.0f};
    CDataBlob<short> dst;
    convert_type_datablob<float, short>(&src, &dst, {});
    EXPECT_EQ(dst.scale, std::vector<float>{1.0f});
    EXPECT_EQ(dst.getElement(1, 0, 1), 0);
    convert_type_datablob<float, short>(&src, &dst, {-1});
    EXPECT_EQ(dst.scale, (std::vector<float>{1.0f, 1.0f}));
}

TEST(Quantise, StrategyHandover)
{
    CDataBlob<float> src(1, 1, 8);
    for (int k = 0; k < 8; ++k) src.data[k] = static_cast<float>(k + 1);
    src.maxValue = {8.0f};
    src.maxValuePerChannel = {1, 2, 3, 4, 5, 6, 7, 8};
    CDataBlob<short> plain, n, inherit, groups;
    convert_type_datablob<float, short>(&src, &plain, {});
    convert_type_datablob<float, short>(&src, &n, {8});
    EXPECT_EQ(n.quant_channel_strategy, std::vector<int>{8});
    EXPECT_EQ(n.scale, plain.scale);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(n.data[k], plain.data[k]);
    convert_type_datablob<float, short>(&src, &groups, {-4});
    EXPECT_EQ(groups.scale, (std::vector<float>{1024.0f, 512.0f}));
    EXPECT_EQ(groups.bias, (std::vector<int>{1024, 512}));
    EXPECT_EQ(groups.data[3], 4096);
    EXPECT_EQ(groups.data[7], 4096);
    EXPECT_EQ(groups.data[4], 2560);
    src.quant_channel_strategy = {-4};
    convert_type_datablob<float, short>(&src, &inherit, {0});
    EXPECT_EQ(inherit.quant_channel_strategy, std::vector<int>{-4});
    EXPECT_EQ(inherit.scale, groups.scale);
    src.quant_channel_strategy.clear();
    convert_type_datablob<float, short>(&src, &inherit, {0});
    EXPECT_TRUE(inherit.quant_channel_strategy.empty());
    EXPECT_EQ(inherit.scale, plain.scale);
}

TEST(Requantise, PerLayerAndPerGroupAgreeOnCodes)
{
    std::vector<int> vals = random_values<int>(7 * 5 * 6, -300000, 300000);
    CDataBlob<int> src(7, 5, 6);
    int M = 0;
    for (int i = 0; i < 7 * 5; ++i)
        for (int k = 0; k < 6; ++k) {
            src.data[i * 8 + k] = vals[i * 6 + k];
            M = std::max(M, std::abs(vals[i * 6 + k]));
        }
    src.scale = {300.0f};
    src.bias = {300};
    src.maxValue = {M};
    src.maxValuePerChannel.assign(6, M);
    CDataBlob<short> perLayer, perGroup;
    convert_type_datablob<int, short>(&src, &perLayer, {});
    convert_type_datablob<int, short>(&src, &perGroup, {6, 0});
    EXPECT_NEAR(perLayer.scale[0], 300.0f * 4096.0f / M, 1e-3);
    EXPECT_NEAR(perGroup.scale[0], perLayer.scale[0], 1e-3);
    for (int i = 0; i < 7 * 5 * 8; ++i) ASSERT_NEAR(perLayer.data[i], perGroup.data[i], 1) << i;
    // Codes against the real values: q / scale approximates v / 300 within half a code step.
    for (int i = 0; i < 7 * 5; ++i)
        for (int k = 0; k < 6; ++k)
            ASSERT_NEAR(perLayer.data[i * 8 + k] / perLayer.scale[0], vals[i * 6 + k] / 300.0, 1.51 / perLayer.scale[0]);
}

TEST(Dequantise, ScalesAndRecord)
{
    CDataBlob<short> src(2, 1, 1);
    src.data[0] = 2048;
    src.data[8] = -2047;
    src.scale = {2048.0f};
    CDataBlob<float> dst;
    convert_type_datablob<short, float>(&src, &dst, {});
    EXPECT_EQ(dst.data[0], 1.0f);
    EXPECT_EQ(dst.data[4], -0.9995117f);
    EXPECT_EQ(dst.scale, std::vector<float>{1.0f});
    EXPECT_EQ(dst.bias, std::vector<int>{1});
    EXPECT_EQ(dst.maxValue, std::vector<float>{1.0f});

    CDataBlob<unsigned char> u(1, 1, 4);
    u.data[0] = 255, u.data[1] = 10, u.data[2] = 4, u.data[3] = 0;
    u.scale = {255.0f, 2.0f};
    u.quant_channel_strategy = {-2};
    convert_type_datablob<unsigned char, float>(&u, &dst, {0});
    EXPECT_EQ(float_values(dst), (std::vector<float>{1.0f, 10.0f / 255.0f, 2.0f, 0.0f}));
    EXPECT_EQ(dst.maxValue, (std::vector<float>{1.0f, 2.0f}));
}

TEST(Convert, BlobToVectorAndImageWidening)
{
    CDataBlob<short> b(2, 1, 3);
    for (int k = 0; k < 3; ++k) b.data[k] = static_cast<short>(k + 1), b.data[8 + k] = static_cast<short>(k + 4);
    b.scale = {3.0f};
    b.bias = {3};
    CDataBlob<short> flat;
    ASSERT_TRUE(blob2vector(&b, &flat));
    EXPECT_EQ(flat.width, 1);
    EXPECT_EQ(flat.channels, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(flat.data[i], i + 1);
    EXPECT_EQ(flat.scale, b.scale);
    b.quant_channel_strategy = {-4};
    std::string log = captured([&] { EXPECT_FALSE(blob2vector(&b, &flat)); });
    EXPECT_NE(log.find("not support pch quant datablob"), std::string::npos);

    const unsigned char bytes[] = {10, 10, 10, 10, 200};
    short out[5];
    const short off[] = {1, 2, 3}, zero[] = {0, 0, 0};
    ASSERT_TRUE(UInt8ToInt16DataConvert(bytes, out, off, 4));
    EXPECT_EQ((std::vector<short>(out, out + 4)), (std::vector<short>{9, 8, 7, 9}));
    UInt8ToInt16DataConvert(bytes, out, zero, 2, 5);
    EXPECT_EQ(out[4], 400);
    log = captured([&] { EXPECT_FALSE(UInt8ToInt16DataConvert(nullptr, out, zero, 4)); });
    EXPECT_NE(log.find("null pointer"), std::string::npos);
    const unsigned char b8[] = {255, 0, 1};
    const signed char o8[] = {0, 3, 0};
    signed char d8[3];
    UInt8ToInt8DataConvert(b8, d8, o8, 3, true);
    EXPECT_EQ((std::vector<int>{d8[0], d8[1], d8[2]}), (std::vector<int>{127, -1, 0}));
    const unsigned char b200[] = {200};
    UInt8ToInt8DataConvert(b200, d8, o8, 1, false);
    EXPECT_EQ(d8[0], -56);
}

// ---- convolution layer ----

TEST(ConvolutionLayer, FloatOutputApproximatesRealConvolution)
{
    const int W = 9, H = 7, C = 5, O = 4;
    std::vector<float> x = random_floats(W * H * C, -1.5f, 1.5f);
    // Weights and biases exactly representable at the weight scale 512.
    const float ws = 512.0f;
    std::vector<short> wq = random_values<short>(O * 9 * C, -256, 256);
    std::vector<int> bq = random_values<int>(O, -100, 100);
    std::vector<float> wr(wq.size()), br(O);
    for (size_t i = 0; i < wq.size(); ++i) wr[i] = wq[i] / ws;
    for (int o = 0; o < O; ++o) br[o] = bq[o] / ws;
    // Quantise the input through the engine, the weights by hand at scale 512.
    CDataBlob<float> xf;
    ASSERT_TRUE(xf.create(W, H, C));
    float xm = 0;
    for (int k = 0; k < C; ++k)
        for (int y = 0; y < H; ++y)
            for (int i = 0; i < W; ++i) {
                xf.pixel(i, y)[k] = x[(k * H + y) * W + i];
                xm = std::max(xm, std::fabs(x[(k * H + y) * W + i]));
            }
    xf.maxValue = {xm};
    CDataBlob<short> xq;
    convert_type_datablob<float, short>(&xf, &xq, {});
    ConvInfoStructPkl<short> rec(1, 2, 3, C, 1, O, ws, 0, wq.data(), bq.data());
    Filters<short> f;
    ASSERT_EQ(rec.convolution_param_parse(&f), 0);
    for (auto kind : {ACTIVATE_FUNC_LINEAR, ACTIVATE_FUNC_SILU, ACTIVATE_FUNC_RELU}) {
        CDataBlob<float> out;
        ASSERT_TRUE(convolution_activate_s16_pkl(&xq, &f, &out, kind, nullptr));
        ASSERT_EQ(out.width, 5);
        ASSERT_EQ(out.height, 4);
        float maxAbs = 0;
        for (int o = 0; o < O; ++o)
            for (int yo = 0; yo < 4; ++yo)
                for (int xo = 0; xo < 5; ++xo) {
                    double acc = br[o];
                    for (int k = 0; k < C; ++k)
                        for (int ty = 0; ty < 3; ++ty)
                            for (int tx = 0; tx < 3; ++tx) {
                                const int yy = 2 * yo - 1 + ty, xx = 2 * xo - 1 + tx;
                                if (yy < 0 || yy >= H || xx < 0 || xx >= W) continue;
                                acc += x[(k * H + yy) * W + xx] * wr[(o * C + k) * 9 + ty * 3 + tx];
                            }
                    double want = acc;
                    if (kind == ACTIVATE_FUNC_SILU) want = acc / (1 + std::exp(-acc));
                    if (kind == ACTIVATE_FUNC_RELU) want = std::max(acc, 0.0);
                    // Input codes are off by at most 1.5/s_in each; SiLU steps by 0.001.
                    ASSERT_NEAR(out.getElement(xo, yo, o), want, 0.02) << kind << " " << o;
                    maxAbs = std::max(maxAbs, std::fabs(out.getElement(xo, yo, o)));
                }
        EXPECT_EQ(out.maxValue, std::vector<float>{maxAbs});
    }
    // The 16-bit forms requantise the activated values.
    CDataBlob<short> q16;
    ASSERT_TRUE(convolution_activate_s16_pkl(&xq, &f, &q16, ACTIVATE_FUNC_SILU, nullptr));
    EXPECT_TRUE(q16.quant_channel_strategy.empty());
    EXPECT_EQ(q16.scale.size(), 1u);
    std::vector<int> strategy{-1};
    ASSERT_TRUE(convolution_activate_s16_pch(&xq, &f, &q16, ACTIVATE_FUNC_RELU, nullptr, strategy));
    EXPECT_EQ(strategy, std::vector<int>{-1});
    EXPECT_EQ(q16.quant_channel_strategy, std::vector<int>{-1});
    EXPECT_EQ(q16.scale.size(), static_cast<size_t>(O));

    // A rejected layer leaves an earlier output as it was.
    CDataBlob<float> kept;
    ASSERT_TRUE(convolution_activate_s16_pkl(&xq, &f, &kept, ACTIVATE_FUNC_LINEAR, nullptr));
    const float first = kept.getElement(0, 0, 0);
    f.pad = 0;
    captured([&] { EXPECT_FALSE(convolution_activate_s16_pkl(&xq, &f, &kept, ACTIVATE_FUNC_LINEAR, nullptr)); });
    EXPECT_EQ(kept.width, 5);
    EXPECT_EQ(kept.getElement(0, 0, 0), first);
}
