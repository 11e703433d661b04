// Noise filter, Viterbi decoding, continuity filter and write-out on hand-built tables.
#include "BeamformerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the decoder without audio: the candidate tables are filled by hand, so each test controls
// exactly what estimation would have delivered.
struct Tables {
    Configuration config;
    // Holds the address of config, which therefore has to be declared first.
    TDOA tdoa{nullptr, &config};

    Tables(int channels, int frames)
    {
        config.window_samples = 4800;
        config.delay_margin_samples = 2400;
        // Has to be set before init(), which sizes the tables by frame count.
        tdoa.num_frames_ = frames;
        tdoa.init(channels, 0.0f);
    }
    void set(int c, int f, std::vector<int> d, std::vector<float> v)
    {
        tdoa.nbest_delays_[static_cast<size_t>(c)][static_cast<size_t>(f)] = std::move(d);
        tdoa.nbest_values_[static_cast<size_t>(c)][static_cast<size_t>(f)] = std::move(v);
    }
    int chosen(int c, int f) { return tdoa.chosen_delays_[static_cast<size_t>(c)][static_cast<size_t>(f)][0]; }
    void decode()
    {
        tdoa.Optimum_delays_filtering();
        tdoa.Optimum_delays_acoustic_modelling();
        tdoa.Optimum_delays_write_out();
    }
};

}  // namespace

// The threshold of 0.5 lies midway between the top values 0.8 and 0.2 of the two non-reference
// channels. Channel 1 is above it and keeps its delay of 120; channel 2 is below it, is marked,
// and falls back to delay 0 because there is no earlier frame to copy from.
TEST(BeamformerDecoding, ThreeChannelNoiseFilter)
{
    Tables t(3, 1);
    t.set(0, 0, {0, 0, 0, 0}, {1.0f, 0, 0, 0});
    t.set(1, 0, {120, 40, -300, 7}, {0.8f, 0.1f, 0.05f, 0.02f});
    t.set(2, 0, {-90, 500, 33, 12}, {0.2f, 0.1f, 0.05f, 0.01f});
    EXPECT_FLOAT_EQ(t.tdoa.determine_noise_threshold(), 0.5f);
    t.decode();
    EXPECT_EQ(t.chosen(1, 0), 120);
    EXPECT_EQ(t.chosen(2, 0), 0);
    EXPECT_EQ(t.tdoa.filter_marks_[1][0], 0);
    EXPECT_EQ(t.tdoa.filter_marks_[2][0], 1);
    EXPECT_EQ(t.tdoa.nbest_delays_[2][0], (std::vector<int>{0, 0, 2400, 2400}));  // reordered 0, 0, M, M
}

// Even a peak of only 0.05 survives here and goes unmarked, so the filter does not judge a lone
// channel pair by an absolute level.
TEST(BeamformerDecoding, TwoChannelsOneFrameUseTheStrongestPeak)
{
    Tables t(2, 1);
    t.set(1, 0, {-37, 12, 800, 5}, {0.05f, 0.04f, 0.03f, 0.02f});
    t.decode();
    EXPECT_EQ(t.chosen(1, 0), -37);
    EXPECT_EQ(t.tdoa.filter_marks_[1][0], 0);
}

// With zero frames all three decoding steps must run through without touching a frame.
TEST(BeamformerDecoding, NoFramesWritesNothing)
{
    Tables t(3, 0);
    t.decode();
    EXPECT_TRUE(t.tdoa.chosen_delays_[0].empty());
}

TEST(BeamformerDecoding, LaterFrameBelowThresholdCopiesThePreviousDelays)
{
    Configuration config;
    config.delay_margin_samples = 2400;
    TDOA tdoa(nullptr, &config);
    tdoa.num_frames_ = 2;
    tdoa.init(2, 0.0f);
    tdoa.nbest_delays_[1][0] = {50, 1, 2, 3};
    tdoa.nbest_values_[1][0] = {0.9f, 0.1f, 0.1f, 0.1f};
    tdoa.nbest_delays_[1][1] = {-700, 4, 5, 6};
    tdoa.nbest_values_[1][1] = {0.05f, 0.04f, 0.03f, 0.02f};
    // The best value of frame 1, 0.05, is below 0.3, so its delays are replaced by those of frame
    // 0. Its own values stay, which keeps the weak match visible to later steps.
    tdoa.noise_filter(0.3f);
    EXPECT_EQ(tdoa.nbest_delays_[1][1], (std::vector<int>{50, 1, 2, 3}));
    EXPECT_EQ(tdoa.nbest_values_[1][1][0], 0.05f);
    EXPECT_EQ(tdoa.filter_marks_[1][1], 1);
    EXPECT_EQ(tdoa.filter_marks_[1][0], 0);
}

// In the middle frame 300 leads 100 by only 0.35 to 0.33. Following it would mean jumping 200
// samples away and back again, which must cost more than the 0.02 gained.
TEST(BeamformerDecoding, ViterbiPrefersContinuityOverAWeakerJump)
{
    Tables t(2, 3);
    t.set(1, 0, {100, 300, -50, 900}, {0.6f, 0.2f, 0.1f, 0.1f});
    t.set(1, 1, {300, 100, -50, 900}, {0.35f, 0.33f, 0.2f, 0.12f});
    t.set(1, 2, {100, 300, -50, 900}, {0.6f, 0.2f, 0.1f, 0.1f});
    t.decode();
    EXPECT_EQ(t.chosen(1, 0), 100);
    EXPECT_EQ(t.chosen(1, 1), 100);
    EXPECT_EQ(t.chosen(1, 2), 100);
}

TEST(BeamformerDecoding, EqualStayAndJumpKeepTheSegment)
{
    Tables t(1, 2);
    t.set(0, 0, {10, 10, 10, 10}, {0.25f, 0.25f, 0.25f, 0.25f});
    t.set(0, 1, {10, 10, 10, 10}, {0.25f, 0.25f, 0.25f, 0.25f});
    // A start value that decoding would not choose here, so the check below can tell whether frame
    // 0 was rewritten.
    t.tdoa.best_index_[0][0] = 3;
    t.tdoa.segment_Nbestdelays();
    // The segment still starts at frame 0, so back-tracking rewrites frame 0 too; a jump
    // would have started it at frame 1 and left frame 0 at 3.
    EXPECT_EQ(t.tdoa.best_index_[0][0], 0);
    EXPECT_EQ(t.tdoa.best_index_[0][1], 0);
}

TEST(BeamformerDecoding, SecondBestReorderWithEqualIndicesDropsTheLast)
{
    Tables t(2, 1);
    // Index 0 is kept although slot 1 has the highest value, 0.6. The reordered list is then slot
    // 0 twice followed by slots 1 and 2, and the delay 8 falls off the end.
    t.set(1, 0, {5, 6, 7, 8}, {0.1f, 0.6f, 0.2f, 0.1f});
    t.tdoa.Nbest_IndivCh_decoding();
    // One frame: both passes keep index 0, which fills the first two slots.
    EXPECT_EQ(t.tdoa.nbest_delays_[1][0], (std::vector<int>{5, 5, 6, 7}));
    EXPECT_EQ(t.tdoa.best_index_[1][0], 0);
}

TEST(BeamformerDecoding, EightChannelsDecodeInTwoGroupsOfSixteenStates)
{
    using G = std::vector<std::pair<int, int>>;
    // Pairs are first channel and channel count. Up to five channels stay together; from six on
    // they are split in half, with the odd channel going to the second group, as 7 gives 3 and 4.
    EXPECT_EQ(TDOA::multichannel_groups(2), (G{{0, 2}}));
    EXPECT_EQ(TDOA::multichannel_groups(5), (G{{0, 5}}));
    EXPECT_EQ(TDOA::multichannel_groups(6), (G{{0, 3}, {3, 3}}));
    EXPECT_EQ(TDOA::multichannel_groups(7), (G{{0, 3}, {3, 4}}));
    EXPECT_EQ(TDOA::multichannel_groups(8), (G{{0, 4}, {4, 4}}));

    Tables t(8, 1);
    // Two candidates for each of four channels give 2^4 = 16 states. The last channel varies
    // fastest, so state 8, binary 1000, selects candidate 1 for channel 4. Channels outside the
    // group stay at 0.
    const auto states = t.tdoa.create_delays_positions_block(2, 4, 4, 0);
    ASSERT_EQ(states.size(), 16u);
    EXPECT_EQ(states[0], (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(states[1], (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(states[8], (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));

    // Two frames where the second candidate of channel 5 continues frame 0's delay (both
    // above the noise threshold): the decoding takes it.
    Tables j(8, 2);
    for (int c = 1; c < 8; ++c) {
        for (int f = 0; f < 2; ++f) {
            j.set(c, f, {10 * c, 10 * c + 600, 10 * c - 600, 10 * c + 1200}, {0.5f, 0.3f, 0.1f, 0.1f});
        }
    }
    // Channel 5 had delay 50 in frame 0. Here -1500 leads 50 by only 0.55 to 0.54, so continuity
    // decides for the second candidate.
    j.set(5, 1, {-1500, 50, 700, 900}, {0.55f, 0.54f, 0.05f, 0.05f});
    j.decode();
    for (int c = 1; c < 8; ++c) {
        EXPECT_EQ(j.chosen(c, 0), 10 * c) << c;
    }
    EXPECT_EQ(j.chosen(5, 1), 50);
}

TEST(BeamformerDecoding, ContinuityFilterMovesTheNearCandidateForward)
{
    Tables t(2, 2);
    t.config.optimum_delays_method = 2;
    t.set(1, 0, {100, 0, 0, 0}, {0.7f, 0.1f, 0.1f, 0.1f});
    // Measured from 100 in the frame before, 103 is 3 away, 104 is 4 and 90 is 10. The nearest
    // moves to the front with its value although 400 and 90 are stronger, and the ones it passes
    // shift back by one.
    t.set(1, 1, {400, 90, 103, 104}, {0.5f, 0.3f, 0.2f, 0.1f});
    t.tdoa.continuity_filter();
    EXPECT_EQ(t.tdoa.nbest_delays_[1][1], (std::vector<int>{103, 400, 90, 104}));
    EXPECT_EQ(t.tdoa.nbest_values_[1][1], (std::vector<float>{0.2f, 0.5f, 0.3f, 0.1f}));
    EXPECT_EQ(t.tdoa.filter_marks_[1][1], 2);
}

TEST(BeamformerDecoding, WriteOutSwapsForTheSecondIndex)
{
    Tables t(2, 1);
    t.set(1, 0, {11, 22, 33, 44}, {0.4f, 0.3f, 0.2f, 0.1f});
    // Selecting index 1 must put 22 first and keep 11 as the alternative, with the values
    // following their delays.
    t.tdoa.best_index_[1][0] = 1;
    t.tdoa.Optimum_delays_write_out();
    EXPECT_EQ(t.tdoa.chosen_delays_[1][0], (std::vector<int>{22, 11}));
    EXPECT_EQ(t.tdoa.chosen_values_[1][0], (std::vector<float>{0.3f, 0.4f}));
}

TEST(BeamformerDecoding, OverlapFlagsMarkTheFramesAroundAStrongAlternative)
{
    Tables t(2, 60);
    for (int f = 0; f < 60; ++f) {
        t.set(1, f, {0, 300, 600, 900}, {0.6f, 0.1f, 0.1f, 0.1f});
    }
    std::vector<int> flags = t.tdoa.Compute_overlap_models();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 0);

    // Raises only the second candidate of frame 5 from 0.1 to 0.5, close to the best at 0.6.
    t.set(1, 5, {0, 300, 600, 900}, {0.6f, 0.5f, 0.1f, 0.1f});
    flags = t.tdoa.Compute_overlap_models();
    // Frames within 10 (500 ms / 50 ms) of frame 5 are flagged, and the run widened by 10.
    for (int f = 0; f < 60; ++f) {
        // Frame 5 flags frames up to 15, and widening by 10 carries the run to 25. At the lower
        // side it is cut off at frame 0.
        EXPECT_EQ(flags[static_cast<size_t>(f)], f <= 25 ? 1 : 0) << f;
    }
}
