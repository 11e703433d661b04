// Layer records of the shipped table and their conversion into filter sets.
#include "pictora_cnn/convolution.h"
#include "pictora_cnn/pictora_cnn.h"

#include <gtest/gtest.h>

#include <vector>

// Runs convolution_param_parse on layer records and checks the filter set it fills, then checks
// the raw numbers of the 81 shipped records. Shipped record 0 shows a 3 x 3 convolution turning
// into packed 1 x 1 filters, while records built by hand cover a plain layer, a group count that
// does not divide the input channels, and an all-zero filter. The parser can print, so stdout is
// captured around each call.
extern ConvInfoStructPkl<short> whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[81];

namespace {

TEST(WhiteboardTable, FirstLayerBecomesSixteenPackedFilters)
{
    auto& rec = whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[0];
    EXPECT_EQ(rec.kernel_size, 3);
    EXPECT_EQ(rec.stride, 2);
    EXPECT_EQ(rec.pad, 1);
    Filters<short> f;
    testing::internal::CaptureStdout();
    ASSERT_EQ(rec.convolution_param_parse(&f), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(f.weights.size(), 16u);
    // The record has pad 1 and stride 2, but each packed filter already spans the whole 3 x 3
    // window of 3 channels (27 values), so the set reports pad 0 and stride 1.
    EXPECT_EQ(f.pad, 0);
    EXPECT_EQ(f.stride, 1);
    EXPECT_EQ(f.scale, std::vector<float>{rec.scale});
    for (auto* b : f.weights) {
        EXPECT_EQ(b->width, 1);
        EXPECT_EQ(b->height, 1);
        EXPECT_EQ(b->channels, 27);
    }
    // Packed order is row, column, channel; the record holds channel, row, column.
    const short* w = rec.weight_data + 27 * 5;
    // For r = 1, c = 2, k = 0 the packed index is 9 + 6 + 0 = 15 and the record index is 0 + 3 + 2
    // = 5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(f.weights[5]->data[r * 9 + c * 3 + k], w[k * 9 + r * 3 + c]);
}

TEST(WhiteboardTable, EveryLayerHoldsItsFullScaleAndTheDistributionLayerIsFixed)
{
    for (int i = 0; i < 81; ++i) {
        const auto& r = whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[i];
        const int n = r.out_channels * r.in_channels * r.kernel_size * r.kernel_size;
        int largest = 0;
        for (int k = 0; k < n; ++k)
            largest = std::max(largest, std::abs(static_cast<int>(r.weight_data[k])));
        EXPECT_EQ(largest, 4096) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.weight_data) % 16, 0u) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.bias_data) % 16, 0u) << i;
    }
    const auto& dfl = whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[53];
    // The weights are an even ramp from 0 to 4096: i = 1 gives 273.07, stored as 273, and i = 15
    // gives 4096. Divided by the scale 4096 / 15 they read as about 0 to 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dfl.weight_data[i], static_cast<short>(std::lround(i * 4096.0 / 15)));
    EXPECT_FLOAT_EQ(dfl.scale, 4096.0f / 15);
    EXPECT_EQ(dfl.bias_data[0], 0);
}

TEST(WhiteboardTable, PlainGroupedAndAllZeroRecords)
{
    std::vector<short> w(64 * 30, 1);
    std::vector<int> b(64, 3);
    ConvInfoStructPkl<short> plain(0, 1, 1, 64, 1, 1, 2.0f, 0, w.data(), b.data());
    Filters<short> f;
    testing::internal::CaptureStdout();
    EXPECT_EQ(plain.convolution_param_parse(&f), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(f.weights.size(), 1u);
    EXPECT_EQ(f.weights[0]->channels, 64);
    EXPECT_EQ(f.weights[0]->bias, std::vector<int>{3});

    ConvInfoStructPkl<short> grouped(1, 1, 3, 30, 4, 8, 1.0f, 0, w.data(), b.data());
    Filters<short> g;
    testing::internal::CaptureStdout();
    EXPECT_EQ(grouped.convolution_param_parse(&g), -1);
    const std::string msg = testing::internal::GetCapturedStdout();
    EXPECT_NE(msg.find("input channel:30 cannot be divided by:4"), std::string::npos) << msg;
    EXPECT_NE(msg.find("[VANTREL_ERROR][convolution.cpp:convolution_param_parse:"), std::string::npos) << msg;

    std::vector<short> z(3 * 8, 5);
    for (int i = 8; i < 16; ++i)
        z[i] = 0;  // filter 1 of three is all zero
    // Three filters of 8 inputs use 24 values, and the zeroed range 8 to 15 is exactly filter 1,
    // whose index is what the parser prints.
    ConvInfoStructPkl<short> zero(0, 1, 1, 8, 1, 3, 1.0f, 0, z.data(), b.data());
    Filters<short> h;
    testing::internal::CaptureStdout();
    EXPECT_EQ(zero.convolution_param_parse(&h), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1, ");
    ASSERT_EQ(h.weights.size(), 3u);
    EXPECT_FALSE(h.weights[0]->allZero);
    EXPECT_TRUE(h.weights[1]->allZero);
    EXPECT_FALSE(h.weights[2]->allZero);
}

}  // namespace
