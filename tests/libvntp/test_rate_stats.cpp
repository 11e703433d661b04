// Rate estimator: windowed rate, young samples and bounds; frame window and loss window.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include "util/vntp_windows.h"
#include "vntp/vntp.h"
}

namespace {
// The tests pass explicit times in milliseconds to the estimator and the two windows, so results
// are exact and nothing sleeps. Samples go in through the update and add calls, and the rate and
// get calls then move the window to the time asked about. Warnings gathers level 1 log text for
// the one test that expects a message.
struct Warnings {
    std::string text;
    static void cb(void *u, int32_t level, const char *m)
    {
        if (level == 1) static_cast<Warnings *>(u)->text += std::string(m) + "\n";
    }
};
} // namespace

TEST(VntpRateStats, WindowedRateYoungSamplesAndBounds)
{
    vntp_rate_stats_s rs;
    ASSERT_EQ(vntp_rate_stats_init(&rs, 1000, 8000.0f), 0);
    for (int t = 0; t <= 1000; t += 10) vntp_rate_stats_update(&rs, 125, t);
    int64_t rate = -1;
    ASSERT_EQ(vntp_rate_stats_rate(&rs, 1000, &rate), 1);
    // The 100 samples from 10 to 1000 hold 12500 bytes, and 12500 * 8000 / 1000 is 100000.
    // Counting the one at 0 would give 101000.
    EXPECT_EQ(rate, 100000); // the sample at 0 has left the window
    vntp_rate_stats_destroy(&rs);

    ASSERT_EQ(vntp_rate_stats_init(&rs, 1000, 8000.0f), 0);
    vntp_rate_stats_update(&rs, 500, 3000);
    EXPECT_EQ(vntp_rate_stats_rate(&rs, 3500, &rate), 0); // one young sample: no value
    EXPECT_EQ(vntp_rate_stats_rate_or_zero(&rs, 3500), 0);
    // a young measurement uses its own age: 2 x 500 bytes over 101 ms
    vntp_rate_stats_update(&rs, 500, 3100);
    ASSERT_EQ(vntp_rate_stats_rate(&rs, 3100, &rate), 1);
    // Both end milliseconds count, so 3000 to 3100 is 101 ms and the result rounds to 79208.
    EXPECT_EQ(rate, int64_t(1000.0f * (8000.0f / 101.0f) + 0.5f));
    vntp_rate_stats_destroy(&rs);

    EXPECT_EQ(vntp_rate_stats_init(&rs, 0, 1.0f), -1);
    EXPECT_EQ(vntp_rate_stats_init(&rs, 600001, 1.0f), -1);
    EXPECT_EQ(vntp_rate_stats_init(nullptr, 10, 1.0f), -1);
}

TEST(VntpRateStats, OutOfOrderSampleWarnsAndCounts)
{
    Warnings w;
    vntp_log_cfg_s cfg{};
    cfg.struct_size = sizeof cfg;
    cfg.cb = Warnings::cb;
    cfg.user = &w;
    cfg.level = 1;
    ASSERT_EQ(vntp_set_log_callback(&cfg), 0);
    vntp_rate_stats_s rs;
    vntp_rate_stats_init(&rs, 1000, 1000.0f);
    vntp_rate_stats_update(&rs, 1, 100);
    vntp_rate_stats_update(&rs, 1, 200);
    vntp_rate_stats_update(&rs, 1, 150);
    // The late sample is moved to 200 rather than dropped, so it still counts.
    EXPECT_EQ(rs.samples, 3);
    EXPECT_NE(w.text.find("rate_stats: 时间戳 150 早于窗口内最后时间戳 200，对齐到后者"), std::string::npos);
    // The callback holds a pointer to w, so it is removed before w goes out of scope.
    vntp_set_log_callback(nullptr);
    vntp_rate_stats_destroy(&rs);
}

TEST(VntpRateStats, GrowthWindowChangeAndReset)
{
    vntp_rate_stats_s rs;
    ASSERT_EQ(vntp_rate_stats_init(&rs, 2000, 1000.0f), 0);
    for (int t = 0; t < 2000; t++) vntp_rate_stats_update(&rs, 1, t);
    // One bucket more than the 2000 ms window.
    EXPECT_EQ(rs.cap, 2001);
    EXPECT_GE(rs.grow_count, 3); // 64, 128, ... then the full size
    int64_t r = 0;
    ASSERT_EQ(vntp_rate_stats_rate(&rs, 1999, &r), 1);
    EXPECT_EQ(r, 1000); // one event per millisecond
    ASSERT_EQ(vntp_rate_stats_set_window_size(&rs, 500, 1999), 1);
    ASSERT_EQ(vntp_rate_stats_rate(&rs, 1999, &r), 1);
    EXPECT_EQ(r, 1000);
    // At 1999 a 500 ms window covers 1500 to 1999, and 500 events over 500 ms keep the rate at
    // 1000.
    EXPECT_EQ(rs.samples, 500);
    // A window larger than the 2000 given at init is refused with 0.
    EXPECT_EQ(vntp_rate_stats_set_window_size(&rs, 2001, 1999), 0);
    vntp_rate_stats_reset(&rs);
    EXPECT_EQ(vntp_rate_stats_rate(&rs, 1999, &r), 0);
    EXPECT_EQ(rs.cap, 2001); // buckets kept
    // Reset also undoes the change to 500 and returns to the window given at init.
    EXPECT_EQ(rs.window_ms, 2000);
    vntp_rate_stats_destroy(&rs);
    EXPECT_EQ(rs.ready, 0);
    vntp_rate_stats_update(&rs, 1, 1); // ignored after destroy
    EXPECT_EQ(rs.buckets, nullptr);
}

TEST(VntpRateStats, MillisecondRounding)
{
    EXPECT_EQ(vntp_rate_stats_us_to_ms(1500), 2);
    // Halves round up towards positive infinity, so -1500 gives -1 while -1501 gives -2.
    EXPECT_EQ(vntp_rate_stats_us_to_ms(-1500), -1);
    EXPECT_EQ(vntp_rate_stats_us_to_ms(-1501), -2);
    EXPECT_EQ(vntp_rate_stats_us_to_ms(1499), 1);
    EXPECT_EQ(vntp_rate_stats_us_to_ms(0), 0);
}

TEST(VntpWindows, FrameWindow)
{
    vntp_frame_window_s fw;
    vntp_frame_window_reset(&fw);
    for (int t = 0; t < 1000; t += 10) vntp_frame_window_add(&fw, t);
    vntp_frame_window_add(&fw, 990); // same millisecond counts once
    EXPECT_EQ(vntp_frame_window_rate(&fw, 990), 100);
    // The frames at 500 to 990 number 50; starting from 510 would leave 49.
    EXPECT_EQ(vntp_frame_window_rate(&fw, 1500), 50);
    EXPECT_EQ(vntp_frame_window_rate(&fw, 5000), 0);
}

TEST(VntpWindows, LossWindow)
{
    vntp_loss_window_s lw;
    vntp_loss_window_reset(&lw);
    uint32_t pm = 0;
    int32_t lost = 0, total = 0;
    EXPECT_EQ(vntp_loss_window_get(&lw, 0, &pm, &lost, &total), 0);
    vntp_loss_window_add(&lw, 2, 100, 10);
    vntp_loss_window_add(&lw, 3, 100, 10);
    // Two reports in the same millisecond share one entry, with losses and totals added: 5 of 200
    // is 25 per mille.
    EXPECT_EQ(lw.count, 1);
    ASSERT_EQ(vntp_loss_window_get(&lw, 10, &pm, &lost, &total), 1);
    EXPECT_EQ(pm, 25u);
    EXPECT_EQ(lost, 5);
    EXPECT_EQ(total, 200);
    vntp_loss_window_add(&lw, 500, 100, 500); // clamped to total
    ASSERT_EQ(vntp_loss_window_get(&lw, 1009, &pm, nullptr, nullptr), 1);
    // The 500 lost count as 100, so 105 of 300 gives 350. At 1009 the entry from 10 is 999 ms old
    // and still included.
    EXPECT_EQ(pm, 105u * 1000 / 300);
    ASSERT_EQ(vntp_loss_window_get(&lw, 1010, &pm, nullptr, nullptr), 1); // the entry at 10 expired
    EXPECT_EQ(pm, 1000u);
    for (int i = 0; i < 200; i++) vntp_loss_window_add(&lw, 0, 1, 2000 + i);
    // All 200 entries lie within one second, so it is the capacity of 128 that pushes out the
    // oldest, and their totals leave the sum with them.
    EXPECT_EQ(lw.count, 128);
    EXPECT_EQ(lw.total_sum, 128);
}
