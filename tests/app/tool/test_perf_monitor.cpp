#include "PerfMonitor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(VN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PerfMonitor, HealthPercentTable)
{
    const struct {
        double actual, expected;
        int percent;
    } cases[] = {
        {24, 30, 80},    {29.6, 30, 100}, {29.4, 30, 97}, {0, 30, 0},   {-1, 30, 0},
        {15, 30, 50},    {60, 30, 100},   {1, 1.5, 50},   {1, 0.9, 100}, {2, 1.5, 100},
        {12.5, 25, 52},  {14.49, 29.5, 47},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerfMonitor::healthPercent(c.actual, c.expected), c.percent) << c.actual << " / " << c.expected;
}

TEST(PerfMonitor, SelectedStreamCombinesTheFreshRates)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    m.setSelectedCam(1, 30);
    m.reportCaptureFps(1, 30, 30, 30, 40);
    m.reportOutputFps(1, 24, 38, 45);
    m.reportPreviewFps(27.5, 33, 50);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_EQ(s.cam, 1);
    EXPECT_DOUBLE_EQ(s.captureFps, 30);
    EXPECT_DOUBLE_EQ(s.outputFps, 24);
    EXPECT_DOUBLE_EQ(s.previewFps, 27.5);
    EXPECT_DOUBLE_EQ(s.actualFps, 24);
    EXPECT_EQ(s.percent, 80);

    // A preview repeat count of 2 or more stops the rounding up of a slightly slow preview.
    m.reportOutputFps(1, 30, 30, 40);
    m.reportPreviewRepeatMax(2);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.actualFps, 27.5);
    m.reportPreviewRepeatMax(1);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.actualFps, 30);
}

TEST(PerfMonitor, FreshnessTimeline)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    m.reportCaptureFps(1, 29.6, 30, 30, 40);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));  // never selected, exactly one stream
    EXPECT_DOUBLE_EQ(s.actualFps, 29.6);
    EXPECT_EQ(s.percent, 100);
    EXPECT_DOUBLE_EQ(s.outputFps, -1);
    EXPECT_DOUBLE_EQ(s.previewFps, -1);

    clk.advance(15000);  // capture still alive at exactly 15000 ms
    EXPECT_TRUE(m.currentStream(nullptr));
    clk.advance(1);  // 15001 ms: dead unless the output is fresh
    EXPECT_FALSE(m.currentStream(nullptr));
    m.reportOutputFps(1, 25, 40, 41);
    clk.advance(2000);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.captureFps, 0);  // stale capture reads 0
    EXPECT_DOUBLE_EQ(s.captureMinGapMs, -1);
    EXPECT_DOUBLE_EQ(s.actualFps, 25);
    clk.advance(500);  // output 2500 ms old: still fresh
    EXPECT_TRUE(m.currentStream(nullptr));
    clk.advance(1);
    EXPECT_FALSE(m.currentStream(nullptr));
}

TEST(PerfMonitor, StoppedCaptureDiesAfter3001ms)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    m.reportCaptureFps(2, 30, 30, 30, 40);
    m.reportCaptureStopped(2);
    clk.advance(3000);
    m.reportOutputFps(2, 30, 30, 40);
    EXPECT_TRUE(m.currentStream(nullptr));
    clk.advance(1);
    EXPECT_FALSE(m.currentStream(nullptr));  // output 1 ms old does not save it
    // Started again: the old figures are not the new capture's; its own report counts.
    m.reportCaptureAttached(2);
    EXPECT_FALSE(m.currentStream(nullptr));
    m.reportCaptureFps(2, 29, 30, 30, 40);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.actualFps, 29);
}

TEST(PerfMonitor, SelectionRules)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    m.reportCaptureFps(0, 30, 30, 1, 1);  // ignored
    m.reportCaptureFps(-1, 30, 30, 1, 1);
    m.reportCaptureStopped(0);
    EXPECT_TRUE(m.streams().isEmpty());

    m.reportCaptureFps(3, 30, 30, 30, 40);
    m.reportCaptureFps(1, 25, 25, 40, 40);
    EXPECT_FALSE(m.currentStream(nullptr));  // two streams, no selection ever made
    const auto list = m.streams();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].cam, 1);
    EXPECT_EQ(list[1].cam, 3);

    // The preview does not count for an unselected camera.
    m.reportPreviewFps(10, 1, 1);
    PerfStreamFps s;
    m.setSelectedCam(3, 0);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_EQ(s.cam, 3);
    EXPECT_DOUBLE_EQ(s.actualFps, 10);
    EXPECT_DOUBLE_EQ(m.streams()[0].previewFps, -1);
    clk.advance(3501);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.previewFps, -1);

    m.setSelectedCam(0, 30);
    EXPECT_EQ(m.selectedCam(), -1);
    EXPECT_FALSE(m.currentStream(nullptr));  // a selection was made: no fallback
    m.setSelectedCam(7, 0);
    EXPECT_FALSE(m.currentStream(nullptr));  // selected camera without an entry
}

TEST(PerfMonitor, NetworkCameraIsReportedAndSelectable)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    const int net = int(0x80000002u);  // network camera indexes have bit 31 set
    m.reportCaptureFps(1, 30, 30, 30, 40);
    m.setSelectedCam(net, 25);
    EXPECT_EQ(m.selectedCam(), net);
    m.reportCaptureFps(net, 24, 25, 40, 45);
    m.reportOutputFps(net, 25, 40, 41);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_EQ(s.cam, net);
    EXPECT_DOUBLE_EQ(s.actualFps, 24);
    EXPECT_EQ(s.percent, 96);
    m.reportCaptureStopped(net);
    clk.advance(3001);
    EXPECT_FALSE(m.currentStream(nullptr));
}

TEST(PerfMonitor, SelectionSetsExpectedRateOnlyBeforeCaptureReports)
{
    vn::ManualClock clk(1000);
    PerfMonitor m(clk);
    m.setSelectedCam(4, 30);
    m.reportOutputFps(4, 30, 30, 30);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.expectedFps, 30);
    m.reportCaptureFps(4, 25, 25, 40, 40);
    m.setSelectedCam(4, 60);
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_DOUBLE_EQ(s.expectedFps, 25);
}

// An entry's presence shows through the expected rate: a kept entry with capture
// reports keeps its rate against a later selection, a new one takes the selection's.
TEST(PerfMonitor, PruneRemovesEntriesQuietForMoreThan60s)
{
    for (const qint64 quiet : {60000, 60001}) {
        SCOPED_TRACE(quiet);
        vn::ManualClock clk(1000);
        PerfMonitor m(clk);
        m.reportCaptureFps(2, 30, 30, 1, 1);
        m.reportCaptureAttached(2);  // attached does not protect an entry
        clk.advance(quiet);
        m.pruneStaleStreams();
        m.setSelectedCam(2, 60);
        m.reportOutputFps(2, 30, 1, 1);
        PerfStreamFps s;
        ASSERT_TRUE(m.currentStream(&s));
        EXPECT_DOUBLE_EQ(s.expectedFps, quiet == 60000 ? 30 : 60);
    }
}

TEST(PerfMonitor, CpuFromProcStatFixtures)
{
    const auto a = PerfMonitor::parseProcStat(fixture("proc_stat_a.txt"));
    const auto b = PerfMonitor::parseProcStat(fixture("proc_stat_b.txt"));
    ASSERT_TRUE(a && b);
    // Two processors, four counters each: user, system(+irq+softirq+steal), idle(+iowait), nice.
    const std::vector<uint64_t> expectA = {200, 110, 1550, 10, 200, 110, 1550, 10};
    EXPECT_EQ(*a, expectA);
    // Deltas: cpu0 user 200, system 50, idle 150; cpu1 user 100, system 50, idle 250.
    // busy = 400, total = 800.
    const auto pct = PerfMonitor::cpuPercentBetween(*a, *b);
    ASSERT_TRUE(pct);
    EXPECT_DOUBLE_EQ(*pct, 50.0);
    // A counter that went backwards counts 0; same samples give no figure.
    EXPECT_FALSE(PerfMonitor::cpuPercentBetween(*a, *a));
    EXPECT_FALSE(PerfMonitor::cpuPercentBetween({}, *a));
    EXPECT_FALSE(PerfMonitor::cpuPercentBetween(*a, {1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(*PerfMonitor::cpuPercentBetween(*b, {400, 150, 1750, 10, 300, 140, 1850, 10}), 0.0);
    EXPECT_FALSE(PerfMonitor::parseProcStat("intr 1 2 3\n"));
    EXPECT_FALSE(PerfMonitor::parseProcStat("cpu0 1 x 3 4\n"));
}

TEST(PerfMonitor, UpdateSystemMetricsNeedsTwoSamples)
{
    std::vector<QByteArray> samples = {fixture("proc_stat_a.txt"), "garbage", fixture("proc_stat_b.txt")};
    size_t next = 0;
    vn::ManualClock clk(1000);
    PerfMonitor m(clk, [&] { return PerfMonitor::parseProcStat(samples.at(next++)); });
    EXPECT_DOUBLE_EQ(m.systemCpuPercent(), -1);
    m.updateSystemMetrics();
    EXPECT_DOUBLE_EQ(m.systemCpuPercent(), -1);
    m.updateSystemMetrics();  // failed sample: unchanged, previous sample kept
    EXPECT_DOUBLE_EQ(m.systemCpuPercent(), -1);
    m.updateSystemMetrics();
    EXPECT_DOUBLE_EQ(m.systemCpuPercent(), 50.0);
    EXPECT_FALSE(m.gpuAvailable());
    EXPECT_EQ(m.gpuPercent(), -1);
    EXPECT_TRUE(m.gpuName().isEmpty());
}

TEST(PerfMonitor, RealProcStatHasOneEntryPerProcessor)
{
    QFile f("/proc/stat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto ticks = PerfMonitor::parseProcStat(f.readAll());
    ASSERT_TRUE(ticks);
    EXPECT_EQ(static_cast<long>(ticks->size()), 4 * ::sysconf(_SC_NPROCESSORS_CONF));
}

// Reporters on their own threads while the GUI side queries and prunes (run under TSan).
TEST(PerfMonitor, ConcurrentReportersAndQueries)
{
    PerfMonitor m;
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int cam = 1; cam <= 3; ++cam) {
        threads.emplace_back([&m, &stop, &started, cam] {
            m.reportCaptureFps(cam, 30, 30, 33, 34);
            m.reportOutputFps(cam, 29, 33, 35);
            ++started;
            while (!stop.load()) {
                m.reportCaptureFps(cam, 30, 30, 33, 34);
                m.reportOutputFps(cam, 29, 33, 35);
            }
        });
    }
    threads.emplace_back([&] {
        m.setSelectedCam(2, 30);
        ++started;
        while (!stop.load()) {
            m.setSelectedCam(2, 30);
            m.reportPreviewFps(30, 33, 34);
        }
    });
    while (started.load() < 4)
        std::this_thread::yield();
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        PerfStreamFps s;
        seen += m.currentStream(&s) ? 1 : 0;
        seen += static_cast<int>(m.streams().size());
        m.pruneStaleStreams();
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_GT(seen, 0);
    PerfStreamFps s;
    ASSERT_TRUE(m.currentStream(&s));
    EXPECT_EQ(s.cam, 2);
    EXPECT_DOUBLE_EQ(s.actualFps, 29);
}
