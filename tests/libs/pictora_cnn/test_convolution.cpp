#include "cnn_test_util.h"

using namespace cnn_test;

namespace {

struct Layer {
    int K, stride, pad, W, H, Cin, Cout, G;
};

// Grouped convolution by its definition on planar arrays, wrapped to 32 bits like the engine.
std::vector<int32_t> ref_conv(const std::vector<short>& in, const Layer& L, const std::vector<short>& w,
                              const std::vector<int>& bias, int biasMul, int* ow, int* oh)
{
    *ow = (L.W + 2 * L.pad - L.K) / L.stride + 1;
    *oh = (L.H + 2 * L.pad - L.K) / L.stride + 1;
    const int cg = L.Cin / L.G, ng = L.Cout / L.G;
    std::vector<int32_t> out(static_cast<size_t>(L.Cout) * *ow * *oh);
    for (int o = 0; o < L.Cout; ++o) {
        const int grp = o / ng;
        for (int yo = 0; yo < *oh; ++yo)
            for (int xo = 0; xo < *ow; ++xo) {
                int64_t acc = static_cast<int64_t>(bias[o]) * biasMul;
                for (int c = 0; c < cg; ++c)
                    for (int ty = 0; ty < L.K; ++ty)
                        for (int tx = 0; tx < L.K; ++tx) {
                            const int y = yo * L.stride - L.pad + ty, x = xo * L.stride - L.pad + tx;
                            if (y < 0 || y >= L.H || x < 0 || x >= L.W) continue;
                            acc += static_cast<int64_t>(in[(static_cast<size_t>(grp * cg + c) * L.H + y) * L.W + x]) *
                                   w[static_cast<size_t>(o) * L.K * L.K * cg + (c * L.K + ty) * L.K + tx];
                        }
                out[(static_cast<size_t>(o) * *oh + yo) * *ow + xo] = static_cast<int32_t>(static_cast<uint32_t>(acc));
            }
    }
    return out;
}

struct Built {
    CDataBlob<short> input;
    Filters<short> filters;
    std::vector<short> planar, weights;
    std::vector<int> bias;
};

void build(Built& b, const Layer& L, int lo, int hi, float s_in, float wscale, const float* channelScales = nullptr)
{
    b.planar = random_values<short>(static_cast<size_t>(L.Cin) * L.W * L.H, lo, hi);
    b.weights = random_values<short>(static_cast<size_t>(L.Cout) * L.K * L.K * (L.Cin / L.G), lo, hi);
    b.bias = random_values<int>(L.Cout, -100000, 100000);
    fill_planar(b.input, b.planar, L.W, L.H, L.Cin);
    b.input.scale = {s_in};
    b.input.bias = {pictora_cnn_detail::round_scale(s_in)};
    int rc;
    if (channelScales) {
        ConvInfoStructPch<short> rec(L.pad, L.stride, L.K, L.Cin, L.G, L.Cout, wscale, 0, b.weights.data(),
                                     b.bias.data(), channelScales);
        rc = rec.convolution_param_parse(&b.filters);
    } else {
        ConvInfoStructPkl<short> rec(L.pad, L.stride, L.K, L.Cin, L.G, L.Cout, wscale, 0, b.weights.data(),
                                     b.bias.data());
        rc = rec.convolution_param_parse(&b.filters);
    }
    ASSERT_EQ(rc, 0);
}

void expect_matches(const CDataBlob<int>& out, const std::vector<int32_t>& ref, int ow, int oh, int cout)
{
    ASSERT_EQ(out.width, ow);
    ASSERT_EQ(out.height, oh);
    ASSERT_EQ(out.channels, cout);
    for (int o = 0; o < cout; ++o)
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
                ASSERT_EQ(out.getElement(x, y, o), ref[(static_cast<size_t>(o) * oh + y) * ow + x])
                    << "channel " << o << " at " << x << "," << y;
    // Spare lanes past Cout stay as create left them.
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int l = cout; l < out.lanes(); ++l) ASSERT_EQ(out.pixel(x, y)[l], 0) << "lane " << l << " at " << x << "," << y;
}

} // namespace

class ConvolutionShapes : public ::testing::TestWithParam<Layer> {};

TEST_P(ConvolutionShapes, ExactSumsMatchDirectConvolution)
{
    const Layer L = GetParam();
    for (int level = 2; level >= 0; --level) {
        const int used = pictora_cnn_detail::set_kernel_level(level);
        for (int range : {200, 32767}) { // small values, then full range that wraps the sums
            SCOPED_TRACE("kernel level " + std::to_string(used));
            Built b;
            build(b, L, -range, range, 37.4f, 3.0f);
            CDataBlob<int> out;
            ASSERT_TRUE(convolutionInt16(&b.input, &b.filters, &out));
            int ow, oh;
            auto ref = ref_conv(b.planar, L, b.weights, b.bias, 37, &ow, &oh);
            expect_matches(out, ref, ow, oh, L.Cout);
            EXPECT_EQ(out.scale, std::vector<float>{37.4f * 3.0f});
            EXPECT_EQ(out.bias, std::vector<int>{pictora_cnn_detail::round_scale(37.4f * 3.0f)});
            EXPECT_TRUE(out.quant_channel_strategy.empty());
        }
    }
    pictora_cnn_detail::set_kernel_level(2);
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ConvolutionShapes,
    ::testing::Values(Layer{1, 1, 0, 7, 5, 3, 5, 1}, Layer{1, 1, 0, 1, 1, 17, 3, 1}, Layer{3, 1, 1, 9, 7, 5, 6, 1},
                      Layer{3, 2, 1, 9, 7, 13, 4, 1}, Layer{3, 2, 1, 4, 4, 8, 3, 1}, Layer{3, 2, 1, 1, 3, 5, 2, 1},
                      Layer{3, 1, 1, 2, 2, 1, 1, 1}, Layer{3, 2, 1, 5, 5, 16, 3, 1}, Layer{5, 1, 2, 7, 6, 3, 4, 1},
                      Layer{5, 1, 2, 1, 1, 9, 2, 1}, Layer{5, 1, 2, 2, 3, 4, 3, 1},
                      // wide rows and many channels: full and partial 16- and 8-channel blocks, pixel tiles
                      Layer{1, 1, 0, 13, 5, 27, 16, 1}, Layer{1, 1, 0, 9, 4, 40, 33, 1}, Layer{3, 2, 1, 17, 9, 16, 24, 1},
                      Layer{3, 1, 1, 15, 6, 32, 20, 1}, Layer{3, 2, 1, 16, 10, 13, 12, 1}, Layer{3, 2, 1, 2, 2, 24, 17, 1},
                      Layer{5, 1, 2, 11, 7, 9, 18, 1},
                      // group-of-four (Cin = 4 x groups), odd group counts included
                      Layer{3, 1, 1, 5, 3, 8, 6, 2}, Layer{3, 2, 1, 7, 5, 12, 9, 3}, Layer{3, 1, 1, 1, 1, 4, 2, 1},
                      // depthwise
                      Layer{3, 1, 1, 6, 5, 5, 5, 5}, Layer{3, 2, 1, 7, 3, 11, 11, 11}, Layer{3, 1, 1, 1, 1, 3, 3, 3},
                      // whole-input kernels
                      Layer{3, 1, 0, 3, 3, 6, 6, 6}, Layer{2, 1, 0, 2, 2, 8, 4, 2}, Layer{5, 1, 0, 5, 5, 12, 6, 3}));

TEST(Convolution, FirstLayerPackedAs27ChannelsEqualsStrideTwoConvolution)
{
    const int iw = 11, ih = 7;
    const Layer L{3, 2, 1, iw, ih, 3, 6, 1};
    std::vector<short> img = random_values<short>(iw * ih * 3, 0, 255);
    std::vector<short> planar(3 * iw * ih);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
            for (int c = 0; c < 3; ++c) planar[(c * ih + y) * iw + x] = img[(y * iw + x) * 3 + c];
    std::vector<short> w = random_values<short>(6 * 27, -300, 300);
    std::vector<int> bias = random_values<int>(6, -1000, 1000);
    ConvInfoStructPkl<short> rec(1, 2, 3, 3, 1, 6, 2.0f, 0, w.data(), bias.data());
    Filters<short> f;
    ASSERT_EQ(init_convolution_param(&f, &rec, 1), 0);
    EXPECT_EQ(f.pad, 0);
    EXPECT_EQ(f.stride, 1);
    ASSERT_EQ(f.weights.size(), 6u);
    EXPECT_EQ(f.weights[0]->width, 1);
    EXPECT_EQ(f.weights[0]->channels, 27);
    CDataBlob<short> in;
    ASSERT_TRUE(in.setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(img.data(), iw, ih, 3, iw * 3, 255.0f));
    CDataBlob<int> out;
    ASSERT_TRUE(convolutionInt16(&in, &f, &out));
    int ow, oh;
    auto ref = ref_conv(planar, L, w, bias, 255, &ow, &oh);
    expect_matches(out, ref, ow, oh, 6);
    EXPECT_EQ(out.scale, std::vector<float>{510.0f});
}

TEST(Convolution, TransposedDoublesTheSize)
{
    for (auto [W, H, C, O] : {std::tuple{2, 1, 3, 2}, std::tuple{5, 3, 9, 3}}) {
        std::vector<short> planar = random_values<short>(C * W * H, -500, 500);
        CDataBlob<short> in;
        fill_planar(in, planar, W, H, C);
        in.scale = {4.0f};
        in.bias = {4};
        Filters<short> f;
        f.pad = 2, f.stride = 2, f.group_num = 1, f.filter_num_per_group = O, f.trans_flag = true;
        std::vector<std::vector<short>> w(O);
        for (int o = 0; o < O; ++o) {
            w[o] = random_values<short>(25 * C, -500, 500);
            auto* b = new CDataBlob<short>(5, 5, C);
            b->setFilterData(w[o].data(), o + 1, 1.0f, 5, 5, C);
            f.weights.push_back(b);
        }
        CDataBlob<int> out;
        ASSERT_TRUE(convolutionInt16(&in, &f, &out));
        ASSERT_EQ(out.width, 2 * W);
        ASSERT_EQ(out.height, 2 * H);
        // Zero-stuffed input: pixel (x, y) at (2 + 2x, 2 + 2y), then a plain 5x5 correlation.
        const int Mw = 2 * W + 4, Mh = 2 * H + 4;
        for (int o = 0; o < O; ++o)
            for (int yo = 0; yo < 2 * H; ++yo)
                for (int xo = 0; xo < 2 * W; ++xo) {
                    int64_t acc = (o + 1) * 4;
                    for (int r = 0; r < 5; ++r)
                        for (int t = 0; t < 5; ++t) {
                            const int mx = xo + t - 2, my = yo + r - 2;
                            if (mx < 0 || my < 0 || mx % 2 || my % 2 || mx / 2 >= W || my / 2 >= H) continue;
                            for (int c = 0; c < C; ++c)
                                acc += planar[(c * H + my / 2) * W + mx / 2] * w[o][(c * 5 + r) * 5 + t];
                        }
                    ASSERT_LT(xo + 4, Mw);
                    ASSERT_LT(yo + 4, Mh);
                    ASSERT_EQ(out.getElement(xo, yo, o), static_cast<int32_t>(acc)) << o << " " << xo << "," << yo;
                }
    }
}

TEST(Convolution, AllZeroFilterGivesBiasAloneAndLinearSumsEverything)
{
    // Flagged filter 1 of a small layer, filter 17 of one with two channel blocks; the others stay sums.
    for (auto [L, flagged] : {std::pair{Layer{3, 1, 1, 5, 4, 6, 3, 1}, 1}, std::pair{Layer{1, 1, 0, 9, 3, 20, 19, 1}, 17},
                              std::pair{Layer{3, 2, 1, 9, 5, 16, 20, 1}, 17}}) {
        for (int level = 2; level >= 0; --level) {
            SCOPED_TRACE("kernel level " + std::to_string(pictora_cnn_detail::set_kernel_level(level)));
            Built b;
            build(b, L, -50, 50, 10.0f, 1.0f);
            b.filters.weights[flagged]->allZero = true; // weights are not zero: the flag alone decides
            CDataBlob<int> out;
            ASSERT_TRUE(convolutionInt16(&b.input, &b.filters, &out));
            int ow, oh;
            auto ref = ref_conv(b.planar, L, b.weights, b.bias, 10, &ow, &oh);
            for (int o = 0; o < L.Cout; ++o)
                for (int y = 0; y < oh; ++y)
                    for (int x = 0; x < ow; ++x)
                        ASSERT_EQ(out.getElement(x, y, o),
                                  o == flagged ? b.bias[o] * 10 : ref[(static_cast<size_t>(o) * oh + y) * ow + x])
                            << "channel " << o << " at " << x << "," << y;
        }
    }
    pictora_cnn_detail::set_kernel_level(2);
    Built b;
    build(b, Layer{3, 1, 1, 5, 4, 6, 3, 1}, -50, 50, 10.0f, 1.0f);

    // Fully connected: filters as large as the input.
    Filters<short> fc;
    fc.group_num = 1, fc.stride = 1;
    std::vector<std::vector<short>> w;
    for (int k = 0; k < 2; ++k) {
        w.push_back(random_values<short>(5 * 4 * 6, -100, 100));
        auto* f = new CDataBlob<short>(5, 4, 6);
        f->setFilterData(w[k].data(), 3, 1.0f, 5, 4, 6);
        fc.weights.push_back(f);
    }
    fc.weights[1]->allZero = true;
    CDataBlob<int> lin(1, 1, 2);
    ASSERT_TRUE(LinearInt16(&b.input, &fc, &lin));
    int64_t acc = 30;
    for (size_t i = 0; i < b.planar.size(); ++i) acc += b.planar[i] * w[0][i];
    EXPECT_EQ(lin.data[0], acc);
    EXPECT_EQ(lin.data[1], 30);
}

TEST(Convolution, PerChannelScalesAndDecomposition)
{
    const float cs[3] = {2.0f, 0.5f, 1.25f};
    Built b;
    build(b, Layer{1, 1, 0, 3, 3, 4, 3, 1}, -9, 9, 2.5f, 1.0f, cs);
    CDataBlob<int> out;
    ASSERT_TRUE(convolutionInt16(&b.input, &b.filters, &out));
    EXPECT_EQ(out.scale, (std::vector<float>{5.0f, 1.25f, 3.125f}));
    EXPECT_EQ(out.bias, (std::vector<int>{5, 1, 3}));
    EXPECT_EQ(out.quant_channel_strategy, std::vector<int>{-1});
    // Input bias 3 (2.5 rounded away from zero) multiplies the filter biases.
    int ow, oh;
    auto ref = ref_conv(b.planar, Layer{1, 1, 0, 3, 3, 4, 3, 1}, b.weights, b.bias, 3, &ow, &oh);
    expect_matches(out, ref, ow, oh, 3);

    // Depthwise accepts any grouping: {16, 16} gives 32 units of the two scales.
    std::vector<float> ones(32, 1.0f);
    Built d;
    build(d, Layer{3, 1, 1, 3, 2, 32, 32, 32}, -5, 5, 1.0f, 1.0f, ones.data());
    d.input.quant_channel_strategy = {16, 16};
    d.input.scale = {8.0f, 2.0f};
    d.input.bias = {8, 2};
    ASSERT_TRUE(convolutionInt16(&d.input, &d.filters, &out));
    ASSERT_EQ(out.scale.size(), 32u);
    EXPECT_EQ(out.scale[15], 8.0f);
    EXPECT_EQ(out.scale[16], 2.0f);
    // The same input in a one-group layer cannot be split.
    Built o;
    build(o, Layer{1, 1, 0, 3, 2, 32, 2, 1}, -5, 5, 1.0f, 1.0f);
    o.input.quant_channel_strategy = {16, 16};
    o.input.scale = {8.0f, 2.0f};
    o.input.bias = {8, 2};
    std::string log = captured([&] { EXPECT_FALSE(convolutionInt16(&o.input, &o.filters, &out)); });
    EXPECT_NE(log.find("in feature group_channel:16, channel_unit:32, cannot decomposition"), std::string::npos) << log;

    CDataBlob<short> g(1, 1, 32);
    g.quant_channel_strategy = {-8};
    g.scale = {1, 2, 3, 4};
    g.bias = {1, 2, 3, 4};
    std::vector<float> s;
    std::vector<int> bi;
    EXPECT_EQ(channel_scale_bias_decomposition(&g, 4, &s, &bi), 8);
    EXPECT_EQ(s, (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(Convolution, OutputScaleBiasRoundsHalvesAwayFromZero)
{
    for (auto [wscale, bias] : {std::pair{2.5f, 3}, std::pair{-2.5f, -3}}) {
        Built b;
        build(b, Layer{1, 1, 0, 1, 1, 2, 1, 1}, -3, 3, 1.0f, wscale);
        CDataBlob<int> out;
        ASSERT_TRUE(convolutionInt16(&b.input, &b.filters, &out));
        EXPECT_EQ(out.bias, std::vector<int>{bias});
    }
}

struct BadLayer {
    int K, stride, pad, W, Cin, G, F;
    bool trans;
    const char* message;
};

TEST(Convolution, DispatcherRefusalsLeaveOutputUntouched)
{
    const BadLayer cases[] = {
        {1, 2, 0, 4, 8, 1, 2, false, "Onle stride = 1 is supported for 1x1 filters"},
        {1, 1, 1, 4, 8, 1, 2, false, "Onle pad = 0 is supported for 1x1 filters"},
        {3, 1, 0, 4, 8, 1, 2, false, "For 3x3 filters, only pad=1 and stride={1,2} are supported."},
        {3, 1, 0, 3, 8, 1, 2, false, "Unspported filter stride=1, or pad=0"},
        {5, 2, 2, 6, 8, 1, 2, false, "For 5x5 filters, only pad=2 and stride={1} are supported."},
        {2, 1, 0, 4, 8, 1, 2, false, "Unsported filter size."},
        {3, 1, 1, 4, 16, 3, 1, false, "group num :3, input chnnel :16. not match"},
        {3, 2, 2, 4, 8, 1, 2, true, "Transposed convolution supports 5x5 filters"},
        {1, 1, 0, 4, 16, 4, 2, false, "needs one filter per output channel"},
        {3, 1, 1, 4, 8, 8, 2, false, "Depthwise convolution needs one filter per group."},
    };
    for (const auto& c : cases) {
        CDataBlob<short> in(c.W, c.W, c.Cin);
        std::memset(in.data, 0, static_cast<size_t>(in.channelStep) * c.W * c.W);
        in.scale = {1.0f};
        in.bias = {1};
        Filters<short> f;
        f.stride = c.stride, f.pad = c.pad, f.group_num = c.G, f.filter_num_per_group = c.F, f.trans_flag = c.trans;
        const int perBlob = c.G == 1 ? c.Cin : c.Cin;
        for (int k = 0; k < c.F; ++k) {
            auto* b = new CDataBlob<short>(c.K, c.K, perBlob);
            b->scale.assign(c.Cin, 1.0f);
            b->bias.assign(c.Cin, 0);
            f.weights.push_back(b);
        }
        CDataBlob<int> out(1, 1, 1);
        out.data[0] = 1234;
        std::string log = captured([&] { EXPECT_FALSE(convolutionInt16(&in, &f, &out)) << c.message; });
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(log.rfind("[VANTREL_ERROR][convolution_quants16.cpp:convolutionInt16:", 0), 0u) << log;
        EXPECT_EQ(out.width, 1);
        EXPECT_EQ(out.data[0], 1234);
    }
    Filters<short> empty;
    CDataBlob<short> in(2, 2, 2);
    CDataBlob<int> out;
    std::string log = captured([&] { EXPECT_FALSE(convolutionInt16(&in, &empty, &out)); });
    EXPECT_NE(log.find(": There is not filters ."), std::string::npos);
    CDataBlob<short> none;
    log = captured([&] { EXPECT_FALSE(convolutionInt16(&none, &empty, &out)); });
    EXPECT_NE(log.find(": The input data is null ."), std::string::npos);
}

TEST(Filters, ConcatenationAndTableWalk)
{
    Filters<short> f;
    f.group_num = 2, f.filter_num_per_group = 3;
    std::vector<CDataBlob<short>*> in;
    for (int i = 0; i < 6; ++i) {
        auto* b = new CDataBlob<short>(1, 1, 4);
        for (int c = 0; c < 4; ++c) b->data[c] = static_cast<short>(10 * i + c);
        b->scale = {static_cast<float>(i)};
        b->bias = {100 + i};
        in.push_back(b);
    }
    ASSERT_TRUE(f.setConcatFilterData(in));
    ASSERT_EQ(f.weights.size(), 3u);
    EXPECT_EQ(f.weights[1]->channels, 8);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f.weights[1]->data[c], 10 + c);
        EXPECT_EQ(f.weights[1]->data[4 + c], 40 + c);
    }
    EXPECT_EQ(f.weights[1]->bias, (std::vector<int>{101, 104}));
    for (auto* b : in) delete b;
    Filters<short> none;
    EXPECT_TRUE(none.setConcatFilterData({}));
    EXPECT_TRUE(none.weights.empty());

    // A bad record reports itself; the walk still fills the next layer.
    std::vector<short> w(2 * 9 * 3, 0);
    std::vector<int> b{1, 2};
    w[9 * 3] = 5; // second filter of the good record is non-zero
    ConvInfoStructPkl<short> recs[2] = {{1, 1, 3, 3, 2, 2, 1.0f, 0, w.data(), b.data()},
                                        {1, 1, 3, 6, 1, 2, 1.0f, 0, w.data(), b.data()}};
    std::vector<short> w6(2 * 9 * 6, 0);
    w6[9 * 6 + 1] = 1;
    recs[1].weight_data = w6.data();
    Filters<short> fs[2];
    std::string log = captured([&] { EXPECT_EQ(init_convolution_param(fs, recs, 2), 0); });
    EXPECT_NE(log.find("input channel:3 cannot be divided by:2 "), std::string::npos) << log;
    ASSERT_EQ(fs[1].weights.size(), 2u);
    EXPECT_TRUE(fs[1].weights[0]->allZero);
    EXPECT_FALSE(fs[1].weights[1]->allZero);
    EXPECT_NE(log.find("0, "), std::string::npos);
    log = captured([&] { EXPECT_EQ(init_convolution_param<short>(nullptr, recs, 2), -1); });
    EXPECT_NE(log.find("null pointer"), std::string::npos);
    EXPECT_EQ(init_convolution_param(fs, recs, 0), 0);
}
