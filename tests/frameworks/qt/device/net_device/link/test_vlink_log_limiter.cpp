// The link library's log limiter: line shapes, windows and the bound on kinds kept.

#include "VlinkLogLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VlinkLogLimiter, ShapesTakeOutNumbersOnly)
{
    // Each row pairs a log line with the shape it must reduce to. A run of digits becomes one '#',
    // and after "0x" the whole hex run does, so "0xC1" gives "0x#". Digits that follow a letter
    // belong to a word and stay, as in "xor8" or "key2". Without a hex digit after it, "0x" is no
    // prefix: the 0 counts as a plain number and the x stays.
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
        EXPECT_EQ(VlinkLogLimiter::shapeOf(c.text), c.shape) << c.text;
}

TEST(VlinkLogLimiter, FirstLinesOfAWindowPassTheRestAreCounted)
{
    VlinkLogLimiter limiter;
    std::vector<VlinkLogLimiter::HeldBack> due;
    int passed = 0;
    // The number runs from 17 to 66, yet all 50 lines share one shape and so one window, which the
    // first line opens at 1000.
    for (int i = 0; i < 50; ++i)
        passed += limiter.admit("decrypt failed, cipher_len: " + std::to_string(17 + i), 1000 + i * 100, &due) ? 1 : 0;
    // Another kind has a window of its own.
    EXPECT_TRUE(limiter.admit("second end code[0x90] != 0x88, fail", 5000, &due));
    EXPECT_EQ(passed, VlinkLogLimiter::kPassed);
    EXPECT_TRUE(due.empty());
    // One millisecond before the window's end nothing is due yet; the count comes out exactly at
    // start plus kWindowMs.
    limiter.takeDue(1000 + VlinkLogLimiter::kWindowMs - 1, &due);
    EXPECT_TRUE(due.empty());
    limiter.takeDue(1000 + VlinkLogLimiter::kWindowMs, &due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].shape, "decrypt failed, cipher_len: #");
    EXPECT_EQ(due[0].count, 50 - VlinkLogLimiter::kPassed);
    EXPECT_EQ(due[0].windowMs, VlinkLogLimiter::kWindowMs);
    // The window is over: the next line of the kind passes again.
    due.clear();
    EXPECT_TRUE(limiter.admit("decrypt failed, cipher_len: 40", 11000, &due));
    // The other kind held nothing back: no count when its window ends.
    limiter.takeDue(30000, &due, true);
    EXPECT_TRUE(due.empty());
}

TEST(VlinkLogLimiter, KindsBeyondTheBoundPushOutTheOldestWithItsCount)
{
    VlinkLogLimiter limiter;
    std::vector<VlinkLogLimiter::HeldBack> due;
    // The loop runs kPassed + 1 times, so exactly one line of this kind is held back.
    for (int i = 0; i <= VlinkLogLimiter::kPassed; ++i)
        limiter.admit("oldest kind 1", 0, &due);
    // Names of different length give different shapes. With the oldest kind these make kMaxShapes
    // kinds, which still fit.
    for (size_t k = 1; k < VlinkLogLimiter::kMaxShapes; ++k)
        limiter.admit("kind " + std::string(k, 'x'), static_cast<int64_t>(k), &due);
    EXPECT_TRUE(due.empty());
    EXPECT_TRUE(limiter.admit("one kind more", 100, &due));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].shape, "oldest kind #");
    EXPECT_EQ(due[0].count, 1);
    // The window was cut short, so its real length is given: from 0 to 100.
    EXPECT_EQ(due[0].windowMs, 100);
    // Its next line starts afresh.
    due.clear();
    EXPECT_TRUE(limiter.admit("oldest kind 2", 200, &due));
}
