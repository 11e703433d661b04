// Reference-channel, weighting and scaling operations of the delay-and-sum, which the
// entry does not use, checked on their own.
#include "BeamformerTestUtil.h"

#include <gtest/gtest.h>

using bftest::Call;

namespace {

// A call prepared up to the frame layout, with the tables sized.
struct Prepared {
    Call call;
    Prepared(std::vector<std::vector<float>> ch, int length, int rate = 48000) : call(std::move(ch), length)
    {
        if (rate != 48000) {
            call.io = std::make_unique<AudioInOut>(&call.ptrs, rate, length);
        }
        call.estimate();
    }
    DelaySum& sum() { return *call.sum; }
};

}  // namespace

TEST(BeamformerWeights, SumWeightsAdaptAndPrune)
{
    Prepared p({std::vector<float>(7200), std::vector<float>(7200), std::vector<float>(7200)}, 7200);
    DelaySum& s = p.sum();
    s.Set_Channels_Weights();
    EXPECT_FLOAT_EQ(s.channel_weights_[1], 1.0f / 3.0f);

    s.xcorr_matrix_[0][1] = s.xcorr_matrix_[1][0] = 0.6;
    s.xcorr_matrix_[0][2] = s.xcorr_matrix_[2][0] = 0.1;
    s.xcorr_matrix_[1][2] = s.xcorr_matrix_[2][1] = 0.1;
    s.Compute_Sum_Weights(0);
    // s = 0.7, 0.7, 0.2 of 1.6; adapted = 0.05 s / 1.6; weights = adapted / their sum.
    EXPECT_NEAR(s.adapted_values_[0], 0.05 * 0.7 / 1.6, 1e-7);
    EXPECT_NEAR(s.channel_weights_[0], 0.4375, 1e-6);
    EXPECT_NEAR(s.channel_weights_[1], 0.4375, 1e-6);
    EXPECT_NEAR(s.channel_weights_[2], 0.125, 1e-6);

    // A channel whose share of the non-reference sum is below 1 / (10 (N - 1)) is pruned;
    // an odd filter mark keeps its adapted value.
    s.adapted_values_.fill(0.0f);
    s.xcorr_matrix_[0][1] = s.xcorr_matrix_[1][0] = 0.6;
    s.xcorr_matrix_[0][2] = s.xcorr_matrix_[2][0] = 0.01;
    s.xcorr_matrix_[1][2] = s.xcorr_matrix_[2][1] = 0.0;
    p.call.tdoa->filter_marks_[1][0] = 1;
    s.adapted_values_[1] = 0.02f;
    s.Compute_Sum_Weights(0);
    EXPECT_FLOAT_EQ(s.adapted_values_[1], 0.02f);
    EXPECT_EQ(s.channel_weights_[2], 0.0f);
    const double a0 = 0.05 * 0.61 / 1.22;
    EXPECT_NEAR(s.channel_weights_[0], a0 / (a0 + 0.02), 1e-6);
}

TEST(BeamformerWeights, LocalEnergyAndCorrelation)
{
    std::vector<float> a(7200, 0.0f), b(7200, 0.0f);
    for (int i = 0; i < 4800; ++i) {
        a[static_cast<size_t>(i)] = (i % 2) ? 0.5f : -0.5f;
        b[static_cast<size_t>(i)] = (i % 2) ? 1.0f : -1.0f;
    }
    Prepared p({a, b, std::vector<float>(7200)}, 7200);
    DelaySum& s = p.sum();
    s.get_channels_data(0);
    s.compute_local_xcorr_values(s.channel_windows_);
    EXPECT_DOUBLE_EQ(s.channel_energy_[0], 4800 * 0.25);
    EXPECT_DOUBLE_EQ(s.channel_energy_[1], 4800.0);
    EXPECT_DOUBLE_EQ(s.channel_energy_[2], 1.0);  // silence counts as 1
    EXPECT_DOUBLE_EQ(s.xcorr_matrix_[0][1], 4800 * 0.5 / (1200.0 * 4800.0));
    EXPECT_DOUBLE_EQ(s.xcorr_matrix_[1][0], s.xcorr_matrix_[0][1]);
    EXPECT_DOUBLE_EQ(s.xcorr_matrix_[0][2], 0.0);
}

TEST(BeamformerWeights, ReferenceChannelChoices)
{
    // Energy ranking: the loudest channel wins.
    const auto x = bftest::noise(7200, 41);
    std::vector<float> loud = x, quiet = x;
    for (float& v : loud) {
        v *= 3.0f;
    }
    for (float& v : quiet) {
        v *= 0.2f;
    }
    Prepared e({quiet, loud, x}, 7200);
    EXPECT_EQ(e.sum().find_best_channel_xcorr_adapt(), 1);
    EXPECT_EQ(e.sum().find_best_channel_xcorr_adapt(0, {0, 0, 0}), 1);

    // Correlation ranking: the unrelated channel is never chosen, and a related pair
    // scores above an unrelated one.
    const auto y = bftest::noise(20000 + 64, 42);
    std::vector<float> c0(y.begin() + 64, y.end()), c1(y.begin() + 34, y.end() - 30);
    Prepared r({c0, c1, bftest::noise(20000, 43)}, 20000, 8000);
    const float related = r.sum().delay_detector(0, 1, 20000, 8000, 2);
    const float unrelated = r.sum().delay_detector(0, 2, 20000, 8000, 2);
    EXPECT_GT(related, 2 * unrelated);
    EXPECT_NE(r.sum().find_best_channel_xcorr(), 2);
}

TEST(BeamformerWeights, ScalingFactorAndDelayedWindowRead)
{
    std::vector<float> a(7200, 0.1f), b(7200, -0.2f);
    a[100] = 0.5f;
    b[7000] = -1.5f;
    Prepared p({a, b}, 7200);
    DelaySum& s = p.sum();
    s.compute_scalling_factor();
    EXPECT_FLOAT_EQ(s.channel_scale_[0], 0.5f);
    EXPECT_FLOAT_EQ(s.channel_scale_[1], 1.5f);
    EXPECT_FLOAT_EQ(s.scaling_factor_, 2 * 0.3f / 2.0f);

    std::vector<float> ramp(7200);
    for (int i = 0; i < 7200; ++i) {
        ramp[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    Prepared q({ramp, ramp}, 7200);
    q.sum().get_channels_data(0, {-10, 25});
    EXPECT_EQ(q.sum().channel_windows_[0][9], 0.0f);
    EXPECT_EQ(q.sum().channel_windows_[0][10], 1.0f);
    EXPECT_EQ(q.sum().channel_windows_[1][0], 26.0f);
    q.sum().start_offset_ = 12.0f;
    q.sum().SetUEMlimits();
    EXPECT_EQ(q.sum().start_offset_, 0.0f);
}
