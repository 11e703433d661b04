// The delay-and-sum and the entry: block layout, smoothing histories, null and short
// channels.
#include "BeamformerTestUtil.h"

#include <gtest/gtest.h>

using bftest::Call;
using bftest::shifted;

namespace {

// The smoothing histories outlive a Call, since usedDelay builds a new one each time and still
// sees earlier delays. Resetting them before each test keeps the results independent of the order
// in which tests run.
class BeamformerSum : public ::testing::Test {
protected:
    void SetUp() override { beamformer_reset_delay_histories(); }
};

// Delay the sum used for channel c when the decoding gave `decoded`: channel c holds an
// impulse at 3000, the others silence; the output impulse sits at 3000 - used delay.
int usedDelay(int channels, int c, int decoded)
{
    std::vector<std::vector<float>> data(static_cast<size_t>(channels), std::vector<float>(7200, 0.0f));
    data[static_cast<size_t>(c)][3000] = 1.0f;
    Call call(data, 7200);
    call.estimate();
    call.tdoa->Optimum_delays_write_out();
    // The forced value goes in after Optimum_delays_write_out and before Channels_Sum, so the sum
    // reads this value and not the one the decoding chose for the impulse.
    call.tdoa->chosen_delays_[static_cast<size_t>(c)][0][0] = decoded;
    call.sum->Channels_Sum(0);
    const float* out = call.io->getResultAudioData();
    for (int t = 0; t < 7200; ++t) {
        if (out[t] != 0.0f) {
            // Silent channels still count in the divisor, so with four channels the impulse comes
            // out as 0.25.
            EXPECT_FLOAT_EQ(out[t], 1.0f / static_cast<float>(channels));
            return 3000 - t;
        }
    }
    // Means that no impulse reached the output. A real result is 3000 - t with t from 0 to 7199,
    // so it lies between -4199 and 3000 and cannot be mistaken for this value.
    return 99999;
}

}  // namespace

TEST_F(BeamformerSum, DelayedCopyIsAlignedAndAveraged)
{
    const auto x = bftest::noise(7200, 21);
    Call call({x, shifted(x, 100, 7200)}, 7200);
    const float* out = call.run();
    for (int t = 0; t < 7200; ++t) {
        // Channel 1 carries the signal 100 samples late, so the sum reads it at t + 100. From t =
        // 7100 on that read is past its end and counts as silence, leaving half of x.
        const float ch1 = t + 100 < 7200 ? x[static_cast<size_t>(t)] : 0.0f;
        ASSERT_FLOAT_EQ(out[t], x[static_cast<size_t>(t)] / 2 + ch1 / 2) << t;
    }
}

TEST_F(BeamformerSum, BlockLayoutCases)
{
    const auto x = bftest::noise(20000, 22);
    {
        // Shorter than one window plus one scroll: no frame, no estimation, zero output.
        std::vector<float> a(x.begin(), x.begin() + 4800);
        Call call({a, shifted(a, 100, 4800)}, 4800);
        call.estimate();
        EXPECT_EQ(call.tdoa->num_frames_, 0);
        Call run({a, shifted(a, 100, 4800)}, 4800);
        const float* out = run.run();
        for (int t = 0; t < 4800; ++t) {
            ASSERT_EQ(out[t], 0.0f);
        }
    }
    {
        std::vector<float> a(x.begin(), x.begin() + 7200);
        // A lone channel has weight 1 and no delay, so the output must equal the input bit for
        // bit, hence ASSERT_EQ and not a float tolerance.
        Call call({a}, 7200);
        const float* out = call.run();
        for (int t = 0; t < 7200; ++t) {
            ASSERT_EQ(out[t], a[static_cast<size_t>(t)]);
        }
    }
    {
        Call call({x}, 20000);
        const float* out = call.run();
        for (int t = 0; t < 20000; ++t) {
            // Only whole blocks are written: 14400 is twice the 7200 samples that the case above
            // fills completely, and the remaining 5600 samples stay zero.
            ASSERT_EQ(out[t], t < 14400 ? x[static_cast<size_t>(t)] : 0.0f) << t;
        }
    }
}

TEST_F(BeamformerSum, NullChannelCountsAndShortChannelReadsSilence)
{
    const auto x = bftest::noise(7200, 23);
    {
        Call call({x, x, x}, 7200, {2});
        const float* out = call.run();
        for (int t = 0; t < 7200; ++t) {
            // The null channel adds nothing but keeps its share of the divisor: two live channels
            // out of three give 2/3 of x, not x.
            ASSERT_FLOAT_EQ(out[t], x[static_cast<size_t>(t)] / 3 + x[static_cast<size_t>(t)] / 3) << t;
        }
    }
    {
        std::vector<float> shortCopy(x.begin(), x.begin() + 5000);
        Call call({x, shortCopy}, 7200);
        const float* out = call.run();
        for (int t = 0; t < 7200; ++t) {
            // The weight stays 1/2 after the short channel ends at 5000, so the level drops to x /
            // 2 there instead of rising back to x.
            const float second = t < 5000 ? x[static_cast<size_t>(t)] / 2 : 0.0f;
            ASSERT_FLOAT_EQ(out[t], x[static_cast<size_t>(t)] / 2 + second) << t;
        }
    }
    {
        // Null reference: nothing is written.
        Call call({x, x}, 7200, {0});
        const float* out = call.run();
        for (int t = 0; t < 7200; ++t) {
            ASSERT_EQ(out[t], 0.0f);
        }
    }
}

TEST_F(BeamformerSum, NegativeDelayLeavesOnlyTheOthersAtTheStart)
{
    const auto x = bftest::noise(7300, 24);
    std::vector<float> ch0(x.begin(), x.begin() + 7200);
    std::vector<float> ch1(x.begin() + 50, x.begin() + 7250);  // ch0 advanced by 50
    Call call({ch0, ch1, ch0, ch0}, 7200);
    EXPECT_EQ(call.decode()[1], -50);
    // The decode above may have left its -50 in the history, so it is cleared and the second call
    // smooths from an empty one.
    beamformer_reset_delay_histories();
    Call run({ch0, ch1, ch0, ch0}, 7200);
    const float* out = run.run();
    for (int t = 0; t < 7200; ++t) {
        const float a = ch0[static_cast<size_t>(t)];
        // With delay -50, channel 1 is read at t - 50, which does not exist for the first 50
        // samples. The three other channels, at 0.25 each, then give 0.75 of the signal.
        ASSERT_NEAR(out[t], t < 50 ? 0.75f * a : a, 1e-6f) << t;
    }
}

TEST_F(BeamformerSum, SmoothingOfChannelOne)
{
    // Fresh process, small delay: empty history, delay 0.
    EXPECT_EQ(usedDelay(2, 1, 3), 0);
    // Four calls at +100, then +3: the median of the history stays 100.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(usedDelay(2, 1, 100), 100);
    }
    EXPECT_EQ(usedDelay(2, 1, 3), 100);

    beamformer_reset_delay_histories();
    usedDelay(2, 1, 10);
    usedDelay(2, 1, 20);
    usedDelay(2, 1, 30);
    EXPECT_EQ(usedDelay(2, 1, -40), 20);  // sorted -40 10 20 30, index 2

    // Eleven large delays: only the last ten stay.
    beamformer_reset_delay_histories();
    // Six times -100 and then five times +100 make eleven. If all were kept, index 5 of the sorted
    // list would still be -100; only dropping the oldest one turns the result to +100.
    for (int i = 0; i < 6; ++i) {
        usedDelay(2, 1, -100);
    }
    for (int i = 0; i < 4; ++i) {
        usedDelay(2, 1, 100);
    }
    EXPECT_EQ(usedDelay(2, 1, 100), 100);  // 5 x -100 and 5 x +100 left: index 5 is +100
}

TEST_F(BeamformerSum, ChannelTwoHasItsOwnHistoryAndChannelThreeNone)
{
    // All calls of this test use four channels, because a change of the channel count would clear
    // the histories being compared.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(usedDelay(4, 1, 200), 200);
    }
    EXPECT_EQ(usedDelay(4, 2, 4), 0);
    // This also shows that the small delay 4 was not stored: the sorted pair -60, 4 would give 4
    // at index 1.
    EXPECT_EQ(usedDelay(4, 2, -60), -60);
    // Channel 3 takes the decoded delay as it is, small or large, with no median.
    EXPECT_EQ(usedDelay(4, 3, 3), 3);
    EXPECT_EQ(usedDelay(4, 3, -700), -700);
    // The calls for channels 2 and 3 left the history of channel 1 alone, so its small delay 2 is
    // still replaced by the median 200.
    EXPECT_EQ(usedDelay(4, 1, 2), 200);
}

TEST_F(BeamformerSum, HistoriesAreForgottenWhenTheChannelSetChanges)
{
    for (int i = 0; i < 3; ++i) {
        usedDelay(3, 1, 300);
    }
    // A decoded 0 is replaced by the stored 300, which proves that there is a history to lose
    // before the channel count changes.
    EXPECT_EQ(usedDelay(3, 1, 0), 300);
    // Another channel count: positions 1 and 2 may hold other lines now.
    EXPECT_EQ(usedDelay(2, 1, 0), 0);
    usedDelay(2, 1, 300);
    EXPECT_EQ(usedDelay(2, 1, 0), 300);
    // The caller's reset when it changes the lines behind a position.
    beamformer_reset_delay_histories();
    EXPECT_EQ(usedDelay(2, 1, 0), 0);
}

TEST_F(BeamformerSum, KnownDelaysOnEightChannelsAreDecodedExactly)
{
    const int delays[8] = {0, 1, -2, 100, -480, 999, -1700, 2000};
    for (int kind = 0; kind < 2; ++kind) {
        const auto x = kind == 0 ? bftest::noise(12000, 31) : bftest::chirp(12000, 31);
        std::vector<std::vector<float>> ch;
        for (int d : delays) {
            std::vector<float> c(7200);
            for (int t = 0; t < 7200; ++t) {
                // The offset 2400 keeps every read inside the 12000 samples: delay 2000 starts at
                // 400, and delay -1700 ends at 11299.
                c[static_cast<size_t>(t)] = x[static_cast<size_t>(2400 + t - d)];
            }
            ch.push_back(c);
        }
        ch[2] = std::vector<float>(7200, 0.0f);  // one silent channel
        Call call(ch, 7200);
        call.estimate();
        for (int c = 0; c < 8; ++c) {
            // The silent channel reports -1 whatever its entry in the table, so the -2 listed for
            // it is never compared.
            EXPECT_EQ(call.tdoa->nbest_delays_[static_cast<size_t>(c)][0][0], c == 2 ? -1 : delays[c])
                << "kind " << kind << " channel " << c;
        }
    }
}

TEST_F(BeamformerSum, TooManyChannelsLeaveTheOutputZero)
{
    // All 129 channels carry the same noise, so a sum over them could not be zero; a zero output
    // means the call was refused as a whole.
    std::vector<std::vector<float>> ch(129, bftest::noise(7200, 5));
    Call call(ch, 7200);
    const float* out = call.run();
    for (int t = 0; t < 7200; ++t) {
        ASSERT_EQ(out[t], 0.0f);
    }
}
