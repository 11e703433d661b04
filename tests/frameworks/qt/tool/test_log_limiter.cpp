// The log limiter: line shapes, windows, values and the bound on kinds kept.

#include "VnLogLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VnLogLimiter, ShapesTakeOutNumbersOnly)
{
    const struct {
        const char* text;
        const char* shape;
    } cases[] = {
        {"ctrl packet data xor8 fail, calc:0x3, obj:0xB", "ctrl packet data xor8 fail, calc:0x#, obj:0x#"},
        {"second end code[0xC1] != 0x88, fail", "second end code[0x#] != 0x#, fail"},
        {"decrypt failed, cipher_len: 23", "decrypt failed, cipher_len: #"},
        {"vlink_instance->packet_index[1400] overstep", "vlink_instance->packet_index[#] overstep"},
        {"high speed is not define data function type", "high speed is not define data function type"},
        {"0x", "#x"},
        {"face 0xg 12ab", "face #xg #ab"},
        {"aes128 key2 at 7", "aes128 key2 at #"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VnLogLimiter::shapeOf(c.text), c.shape) << c.text;
}

TEST(VnLogLimiter, FirstLinesOfAWindowPassTheRestAreCounted)
{
    VnLogLimiter limiter;
    std::vector<VnLogLimiter::HeldBack> due;
    int passed = 0;
    for (int i = 0; i < 50; ++i)
        passed += limiter.admit("decrypt failed, cipher_len: " + std::to_string(17 + i), 1000 + i * 100, &due) ? 1 : 0;
    // Another kind has a window of its own.
    EXPECT_TRUE(limiter.admit("second end code[0x90] != 0x88, fail", 5000, &due));
    EXPECT_EQ(passed, VnLogLimiter::kPassed);
    EXPECT_TRUE(due.empty());
    limiter.takeDue(1000 + VnLogLimiter::kWindowMs - 1, &due);
    EXPECT_TRUE(due.empty());
    limiter.takeDue(1000 + VnLogLimiter::kWindowMs, &due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].shape, "decrypt failed, cipher_len: #");
    EXPECT_EQ(due[0].count, 50 - VnLogLimiter::kPassed);
    EXPECT_EQ(due[0].windowMs, VnLogLimiter::kWindowMs);
    // The window is over: the next line of the kind passes again.
    due.clear();
    EXPECT_TRUE(limiter.admit("decrypt failed, cipher_len: 40", 11000, &due));
    // The other kind held nothing back: no count when its window ends.
    limiter.takeDue(30000, &due, true);
    EXPECT_TRUE(due.empty());
}

TEST(VnLogLimiter, KindsBeyondTheBoundPushOutTheOldestWithItsCount)
{
    VnLogLimiter limiter;
    std::vector<VnLogLimiter::HeldBack> due;
    for (int i = 0; i <= VnLogLimiter::kPassed; ++i)
        limiter.admit("oldest kind 1", 0, &due);
    for (size_t k = 1; k < VnLogLimiter::kMaxShapes; ++k)
        limiter.admit("kind " + std::string(k, 'x'), static_cast<int64_t>(k), &due);
    EXPECT_TRUE(due.empty());
    EXPECT_TRUE(limiter.admit("one kind more", 100, &due));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].shape, "oldest kind #");
    EXPECT_EQ(due[0].count, 1);
    EXPECT_EQ(due[0].windowMs, 100);
    // Its next line starts afresh.
    due.clear();
    EXPECT_TRUE(limiter.admit("oldest kind 2", 200, &due));
}

TEST(VnLogLimiter, ALineAboveEveryValueOfItsWindowPassesAndHeldValuesAreReported)
{
    VnLogLimiter limiter;
    std::vector<VnLogLimiter::HeldBack> due;
    // Values in the order they come; true where the line is to pass.
    const struct {
        int64_t value;
        bool pass;
    } lines[] = {{120, true}, {300, true}, {90, true},  {250, false}, {300, false},
                 {301, true}, {80, false}, {500, true}, {499, false}};
    int64_t t = 0;
    for (const auto& l : lines) {
        const std::string text = "slow " + std::to_string(l.value) + " ms, receiver: W";
        EXPECT_EQ(limiter.admit(text, t += 10, &due, l.value), l.pass) << l.value;
    }
    limiter.takeDue(10 + VnLogLimiter::kWindowMs, &due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].shape, "slow # ms, receiver: W");
    EXPECT_EQ(due[0].count, 4);
    EXPECT_EQ(due[0].largest, 499);
    // A new window starts without the old values.
    due.clear();
    for (int i = 0; i < VnLogLimiter::kPassed; ++i)
        EXPECT_TRUE(limiter.admit("slow 60 ms, receiver: W", 20000 + i, &due, 60));
    EXPECT_FALSE(limiter.admit("slow 60 ms, receiver: W", 20010, &due, 60)) << "equal to the largest: held";
    EXPECT_TRUE(limiter.admit("slow 61 ms, receiver: W", 20020, &due, 61));
    // Lines without a value never pass by value.
    for (int i = 0; i < VnLogLimiter::kPassed; ++i)
        limiter.admit("plain " + std::to_string(i), 20000, &due);
    EXPECT_FALSE(limiter.admit("plain 9999", 20000, &due));
    limiter.takeDue(20030, &due, true);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].largest, 60);
    EXPECT_EQ(due[1].shape, "plain #");
    EXPECT_EQ(due[1].largest, VnLogLimiter::kNoValue);
}
