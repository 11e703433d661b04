#include "VnLogWindow.h"

#include <gtest/gtest.h>

#include <vector>

// A steady flood of 100 lines a second through a window of 5 lines per 10 s.
TEST(VnLogWindow, FloodGivesBurstPerWindowAndCountsTheRest)
{
    VnLogWindow w(5, 10000);
    std::vector<int> admittedAt;
    std::vector<std::pair<int64_t, uint64_t>> counts;  // (time, held back)
    std::vector<int64_t> spans;
    for (int64_t t = 0; t < 30000; t += 10) {
        uint64_t held = 99;
        int64_t span = -1;
        if (w.admit(t, held, span))
            admittedAt.push_back(int(t));
        if (held > 0) {
            counts.emplace_back(t, held);
            spans.push_back(span);
        }
    }
    const std::vector<int> expected = {0,     10,    20,    30,    40,    10000, 10010, 10020,
                                       10030, 10040, 20000, 20010, 20020, 20030, 20040};
    EXPECT_EQ(admittedAt, expected);
    // 1000 lines per window, 5 of them logged
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], std::make_pair(int64_t(10000), uint64_t(995)));
    EXPECT_EQ(counts[1], std::make_pair(int64_t(20000), uint64_t(995)));
    EXPECT_EQ(spans, (std::vector<int64_t>{10000, 10000}));
}

TEST(VnLogWindow, CasesAroundTheWindowEnd)
{
    struct Step {
        int64_t t;
        bool admitted;
        uint64_t heldBack;
    };
    const std::vector<Step> steps = {
        {100, true, 0},  {200, true, 0},   {300, false, 0},
        {400, false, 0}, {1099, false, 0},                 // still the first window
        {1100, true, 3},                                   // the next one: the count of the last
        {1200, true, 0}, {1500, false, 0}, {50, true, 1},  // the clock went back: a new window
    };
    VnLogWindow w(2, 1000);
    for (const Step& s : steps) {
        uint64_t held = 0;
        int64_t span = 0;
        EXPECT_EQ(w.admit(s.t, held, span), s.admitted) << s.t;
        EXPECT_EQ(held, s.heldBack) << s.t;
    }
}
