#include "SimpleTimedMutexLocker.h"
#include "VnFrameGapMonitor.h"
#include "VnSlowCallGuard.h"
#include "VnStageTimer.h"
#include "VnTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A mutex whose lock() takes `lockCost` ms of the manual clock.
struct FakeMutex {
    vn::ManualClock& clock;
    qint64 lockCost = 0;
    int depth = 0;
    void lock()
    {
        clock.advance(lockCost);
        ++depth;
    }
    void unlock() { --depth; }
};

using Locker = SimpleTimedMutexLocker<FakeMutex>;

}  // namespace

TEST(TimedMutexLocker, WaitAndHoldThresholds)
{
    struct Case {
        qint64 wait, hold;
        int waitWarnings, holdWarnings;
    } cases[] = {{49, 199, 0, 0}, {50, 0, 1, 0}, {0, 200, 0, 1}, {120, 450, 1, 1}};
    for (const auto& c : cases) {
        vn::test::LogCapture log;
        vn::ManualClock clock;
        FakeMutex m{clock};
        m.lockCost = c.wait;
        {
            Locker l(&m, __FILE__, "refresh", 42, clock);
            EXPECT_EQ(m.depth, 1);
            clock.advance(c.hold);
        }
        EXPECT_EQ(m.depth, 0);
        EXPECT_EQ(log.count("[等锁] ", QtWarningMsg), c.waitWarnings) << c.wait;
        EXPECT_EQ(log.count("[持锁] ", QtWarningMsg), c.holdWarnings) << c.hold;
        if (c.waitWarnings) {
            EXPECT_TRUE(log.contains(QString("[等锁] refresh:42 等待 %1ms（阈值 50ms）").arg(c.wait)));
        }
        if (c.holdWarnings) {
            EXPECT_TRUE(log.contains(QString("[持锁] refresh:42 持有 %1ms（阈值 200ms）").arg(c.hold)));
        }
    }
}

TEST(TimedMutexLocker, EarlyUnlockReleasesOnce)
{
    vn::ManualClock clock;
    FakeMutex m{clock};
    {
        Locker l(&m, __FILE__, "f", 1, clock);
        l.unlock();
        EXPECT_EQ(m.depth, 0);
        l.unlock();
        EXPECT_EQ(m.depth, 0);
    }
    EXPECT_EQ(m.depth, 0);
}

TEST(TimedMutexLocker, RealRecursiveMutexNests)
{
    QRecursiveMutex m;
    VnTimedRecursiveLocker a(&m, __FILE__, "outer", 1);
    VnTimedRecursiveLocker b(&m, __FILE__, "inner", 2);
    EXPECT_TRUE(a.isLocked() && b.isLocked());
}

TEST(StageTimer, StagesTotalAndSlowest)
{
    vn::ManualClock clock(1000);
    vn::test::LogCapture log;
    {
        VnStageTimer t("Refresh", 100, clock);
        clock.advance(30);
        t.stage("scan");
        clock.advance(150);
        t.stage("open");
        clock.advance(150);  // equal length: the first one stays the slowest
        t.stage("probe");
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].message, "[耗时] Refresh | scan => 30ms (累计 30ms)");
    EXPECT_EQ(lines[0].type, QtInfoMsg);
    EXPECT_EQ(lines[1].message, "[耗时] Refresh | open => 150ms (累计 180ms)");
    EXPECT_EQ(lines[1].type, QtWarningMsg);
    EXPECT_EQ(lines[3].message, "[耗时] Refresh | 总计 => 330ms, 最慢段: open (150ms)");
    EXPECT_EQ(lines[3].type, QtWarningMsg);
}

TEST(StageTimer, NoStageShowsDashAndThresholdIsStrict)
{
    vn::ManualClock clock;
    vn::test::LogCapture log;
    {
        VnStageTimer t("Mic", 100, clock);
        clock.advance(100);  // equal to the threshold: not longer
    }
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0].message, "[耗时] Mic | 总计 => 100ms, 最慢段: - (0ms)");
    EXPECT_EQ(log.lines()[0].type, QtInfoMsg);
}

TEST(SlowCallGuard, AtLimitWarnsBelowIsSilent)
{
    for (qint64 elapsed : {49, 50}) {
        vn::ManualClock clock;
        vn::test::LogCapture log;
        {
            VnSlowCallGuard g("AudioVM::apply", 50, clock);
            clock.advance(elapsed);
        }
        if (elapsed < 50) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_EQ(log.lines()[0].message, "[耗时] AudioVM::apply => 50ms（阈值 50ms）");
        }
    }
}

namespace {
struct FrameFeed {
    vn::ManualClock t;
    VnFrameGapMonitor mon{"cam0", t};
};
}  // namespace

TEST(FrameGapMonitor, SteadyFramesNeverWarnSingleGapWarnsOnce)
{
    FrameFeed f;
    vn::test::LogCapture log;
    f.mon.onFrame();  // first frame only starts the clocks
    for (int i = 0; i < 60; ++i) {
        f.t.advance(33);
        f.mon.onFrame();
    }
    EXPECT_EQ(log.count("[FrameGap] "), 0);
    f.t.advance(150);
    f.mon.onFrame();
    EXPECT_EQ(log.count("[FrameGap] "), 1);
    EXPECT_TRUE(log.contains("[FrameGap] \"cam0\" frame gap 150ms (\"threshold 100ms\")"));
    // Run on to the first summary (5000 ms after the first frame).
    while (f.t.nowMs() < 5000) {
        f.t.advance(33);
        f.mon.onFrame();
    }
    ASSERT_EQ(log.count("[帧率] "), 1);
    QString summary;
    for (const auto& m : log.messages())
        if (m.startsWith("[帧率] "))
            summary = m;
    EXPECT_TRUE(summary.startsWith("[帧率] \"cam0\" ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("min=33ms max=150ms，掉帧 1 次")) << summary.toStdString();
    // 147 gaps of 33 ms and one of 150 ms: 148 frames in 5001 ms, 29.6 fps, 5001 / 148 = 33.79 ms.
    EXPECT_EQ(summary, "[帧率] \"cam0\" 148 帧/5001ms（约 30fps），间隔 avg=33.8ms min=33ms max=150ms，掉帧 1 次");
}

TEST(FrameGapMonitor, AFloodOfGapsIsCountedAndEveryDropStillSummed)
{
    FrameFeed f;
    vn::test::LogCapture log;
    f.mon.onFrame();
    for (int i = 0; i < 60; ++i) {
        f.t.advance(i == 30 ? 400 : 150);
        f.mon.onFrame();
    }
    while (f.t.nowMs() < 21000) {
        f.t.advance(33);
        f.mon.onFrame();
    }
    QStringList gaps, counts;
    long drops = 0;
    for (const auto& m : log.messages()) {
        if (m.startsWith("[FrameGap] \"cam0\" frame gap "))
            gaps << m.section(' ', 4, 4);
        else if (m.startsWith("[FrameGap] "))
            counts << m;
        else if (m.startsWith("[帧率] "))
            drops += m.section("掉帧 ", 1).section(' ', 0, 0).toLong();
    }
    // The first three, then the longer one.
    EXPECT_EQ(gaps, (QStringList{"150ms", "150ms", "150ms", "400ms"}));
    EXPECT_EQ(counts, (QStringList{"[FrameGap] \"cam0\" 56 more gaps in 10 s, longest 150ms"}));
    EXPECT_EQ(drops, 60);
}

TEST(FrameGapMonitor, ExpectedRateDetail)
{
    FrameFeed f;
    f.mon.expectedFps = 30;
    f.mon.thresholdMs = 66;
    vn::test::LogCapture log;
    f.mon.onFrame();
    f.t.advance(70);
    f.mon.onFrame();
    EXPECT_TRUE(log.contains("(\"expected 30.0fps ~33ms/frame, threshold 66ms\")"));
}

TEST(FrameGapMonitor, StatsWindowsAndPeak)
{
    FrameFeed f;
    std::vector<VnFrameWindowStat> got;
    f.mon.onWindow = [&](const VnFrameWindowStat& s) { got.push_back(s); };
    f.mon.onFrame();  // t=0
    // Second frame starts the statistics clock; windows then close every 1000 ms.
    const qint64 gaps[] = {10, 40, 40, 20, 900, /*close*/ 50, 950, /*close*/ 500, 500 /*close*/};
    for (qint64 g : gaps) {
        f.t.advance(g);
        f.mon.onFrame();
    }
    ASSERT_EQ(got.size(), 3u);
    // Window 1: frames at 10..1010 after the clock start at 10 -> 5 frames counted
    EXPECT_DOUBLE_EQ(got[0].maxGapMs, 900);
    EXPECT_DOUBLE_EQ(got[0].recentMaxGapMs, 900);
    EXPECT_DOUBLE_EQ(got[1].maxGapMs, 950);
    EXPECT_DOUBLE_EQ(got[1].minGapMs, 50);
    EXPECT_DOUBLE_EQ(got[2].maxGapMs, 500);
    EXPECT_DOUBLE_EQ(got[2].recentMaxGapMs, 950);
    // Window 3 runs from 2010 (the frame that closed window 2) to 3010: two frames.
    EXPECT_DOUBLE_EQ(got[2].fps, 2.0);
}

TEST(FrameGapMonitor, NoCallbackNoStatistics)
{
    FrameFeed f;
    f.mon.onFrame();
    for (int i = 0; i < 100; ++i) {
        f.t.advance(33);
        f.mon.onFrame();
    }
    // Without a callback nothing was reported or reset: the first window after one is
    // installed still holds those 100 frames and their gaps.
    std::vector<VnFrameWindowStat> got;
    f.mon.onWindow = [&](const VnFrameWindowStat& s) { got.push_back(s); };
    f.t.advance(10);
    f.mon.onFrame();  // starts the window clock
    f.t.advance(1000);
    f.mon.onFrame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].fps, 102.0);
    EXPECT_DOUBLE_EQ(got[0].minGapMs, 10);
    EXPECT_DOUBLE_EQ(got[0].maxGapMs, 1000);
}

TEST(FrameGapMonitor, RetuningRule)
{
    struct Case {
        double fps;
        qint64 threshold;
    } cases[] = {{30, 67}, {60, 33}, {25, 80}, {120, 20}, {0.5, 2000}, {0.1, 2000}};
    for (const Case& c : cases)
        EXPECT_EQ(VnFrameGapMonitor::thresholdForFps(c.fps), c.threshold) << c.fps;
    FrameFeed f;
    f.mon.retune(0);  // no target: unchanged
    EXPECT_EQ(f.mon.thresholdMs, 100);
    EXPECT_DOUBLE_EQ(f.mon.expectedFps, 0);
    vn::test::LogCapture log;
    f.mon.onWindow = [&](const VnFrameWindowStat&) { f.mon.retune(30); };
    f.mon.onFrame();
    f.t.advance(20);
    f.mon.onFrame();  // window clock starts
    f.t.advance(1000);
    f.mon.onFrame();  // closes the window; judged against the retuned 67 ms
    EXPECT_EQ(f.mon.thresholdMs, 67);
    EXPECT_TRUE(
        log.contains("[FrameGap] \"cam0\" frame gap 1000ms (\"expected 30.0fps ~33ms/frame, threshold 67ms\")"));
    // A gap exactly at the threshold is late.
    log.clear();
    f.t.advance(67);
    f.mon.onFrame();
    EXPECT_EQ(log.count("[FrameGap] "), 1);
    f.t.advance(66);
    f.mon.onFrame();
    EXPECT_EQ(log.count("[FrameGap] "), 1);
}

TEST(FrameGapMonitor, PauseCountsAsOneLateFrame)
{
    FrameFeed f;
    vn::test::LogCapture log;
    f.mon.retune(30);
    f.mon.onFrame();
    f.t.advance(33);
    f.mon.onFrame();
    f.t.advance(10000);
    f.mon.onFrame();
    EXPECT_EQ(log.count("[FrameGap] "), 1);
    EXPECT_TRUE(log.contains("frame gap 10000ms"));
    // The summary covers the whole pause: 2 frames in 10033 ms.
    EXPECT_TRUE(
        log.contains("[帧率] \"cam0\" 2 帧/10033ms（约 0fps），间隔 avg=5016.5ms min=33ms max=10000ms，掉帧 1 次"));
}
