/*
 * Tests the view models behind the latency and network overlays without opening a window. In the
 * latency tests, figures go from LatencyStats and a set of callbacks through refresh() into the
 * view model's properties, and refresh() is called by hand after the clock has moved. In the
 * network tests, a RIST update names a flow and the view model fetches its figures from
 * RistStreamStats, while VNTP figures arrive as arguments. LatencyStats is process-wide, so tests
 * that report into it clear it first and switch it off afterwards through StatsOnClock.
 */
#include "LatencyStats.h"
#include "LatencyStatusVM.h"
#include "LatencyStatusWindow.h"
#include "NetworkStatusVM.h"
#include "NetworkStatusWindow.h"
#include "RistStreamStats.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct FakeSources {
    LatencyStatusVM::PacerStats pacer;
    int resets = 0;
    double fps = 0;
    quint64 intervalNs = 0;
    long long gpuMs = -1;

    // The callbacks hold a pointer to this object and read it at call time, so a field changed
    // after setSources() shows at the next refresh(). The object has to outlive the view model,
    // hence it is declared before it in each test.
    LatencyStatusVM::Sources sources()
    {
        LatencyStatusVM::Sources s;
        s.pacerStats = [this] { return pacer; };
        s.resetPacerTotals = [this] { ++resets; };
        s.obsActiveFps = [this] { return fps; };
        s.obsFrameIntervalNs = [this] { return intervalNs; };
        s.gpuLatencyMs = [this] { return gpuMs; };
        return s;
    }
};

// The process-wide statistics on a manual clock, switched off again afterwards.
struct StatsOnClock {
    vn::ManualClock clock{1'700'000'000'000};
    StatsOnClock()
    {
        // The clock goes in before the snapshots below. Those are thrown away: they close the
        // windows left by earlier tests and start new ones on manual time.
        LatencyStats::Instance().setClock(clock.clock());
        LatencyStats::Instance().setEnabled(true);
        LatencyStats::Instance().takeSnapshot();
        LatencyStats::Instance().takeAudioSnapshot();
        LatencyStats::Instance().resetCaptureDrop();
    }
    ~StatsOnClock()
    {
        LatencyStats::Instance().setEnabled(false);
        LatencyStats::Instance().setClock(vn::Clock::wall());
    }
};

TEST(LatencyStatusVM, FlagOffMeansNoWindowAndStatisticsOff)
{
    // The start-up function's single-shot has run by the first event-loop turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(LatencyStatusWindow::window(), nullptr);
    EXPECT_FALSE(LatencyStats::Instance().enabled());
}

TEST(LatencyStatusVM, BeforeAnyFrame)
{
    StatsOnClock stats;
    FakeSources fake;
    LatencyStatusVM vm;
    vm.setSources(fake.sources());
    EXPECT_EQ(vm.pacerDepth(), -1);
    EXPECT_EQ(vm.decodeMs(), -1);
    vm.refresh();
    ASSERT_EQ(vm.rows().size(), 13);
    for (const QVariant& r : vm.rows())
        EXPECT_FALSE(r.toMap().value("active").toBool());
    EXPECT_EQ(vm.rows().at(12).toMap().value("name").toString(), QString::fromUtf8("T8 上屏"));
    EXPECT_EQ(vm.pacerDepth(), -1);
    EXPECT_EQ(vm.audioTotalMs(), -1);
    EXPECT_EQ(vm.decodeMs(), -1);
    EXPECT_FALSE(vm.avSkewValid());
    EXPECT_EQ(vm.endToEndMs(), 0);

    // Identical rows are not replaced.
    QSignalSpy rows(&vm, &LatencyStatusVM::rowsChanged);
    stats.clock.advance(1000);
    vm.refresh();
    EXPECT_EQ(rows.count(), 0);
}

TEST(LatencyStatusVM, SkewLogThresholds)
{
    struct Case {
        int videoMs;
        int mixMs;
        double sinkMs;
        double skew;
        bool logged;
    };
    // Skew is video delay minus audio delay, the latter being mix plus sink: 100 - (45 + 10) = 45.
    // It is logged from 45 upwards and from -90 downwards, both limits included; 44 and -89.9 stay
    // quiet.
    const Case cases[] = {
        {100, 45, 10.0, 45.0, true},
        {100, 46, 10.0, 44.0, false},
        {10, 90, 9.9, -89.9, false},
        {10, 90, 10.0, -90.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skew);
        StatsOnClock stats;
        vn::test::LogCapture log;
        FakeSources fake;
        LatencyStatusVM vm;
        vm.setSources(fake.sources());
        const qint64 now = stats.clock.nowMs();
        LatencyStats::Instance().report(LatencyStats::OnScreen, now - c.videoMs);
        LatencyStats::Instance().reportAudio(now - c.mixMs, c.sinkMs);
        // A window of no length counts as inactive, so time has to pass between the reports and
        // refresh(). The delays were fixed when reported and do not grow by these 10 ms.
        stats.clock.advance(10);
        vm.refresh();
        ASSERT_TRUE(vm.avSkewValid());
        EXPECT_DOUBLE_EQ(vm.endToEndMs(), c.videoMs);
        EXPECT_NEAR(vm.avSkewMs(), c.skew, 1e-9);
        EXPECT_EQ(log.contains("[AV-SYNC]"), c.logged);
    }
}

TEST(LatencyStatusVM, PacerDropsDecodeAndTotals)
{
    StatsOnClock stats;
    vn::test::LogCapture log;
    FakeSources fake;
    // In order: valid, feed interval, depth, underruns and overruns per second, then the two
    // totals, as the log line below shows.
    fake.pacer = {true, 33.3, 2, 1, 0, 7, 4};
    fake.fps = 29.97;
    fake.intervalNs = 33366666;
    fake.gpuMs = 12;
    LatencyStatusVM vm;
    vm.setSources(fake.sources());
    LatencyStats::Instance().setLastDecodeCostUs(4500);
    // Closes the drop window at the current time, so the next rate covers exactly the 2000 ms
    // added below: 6 drops / 2 s = 3.
    LatencyStats::Instance().takeCaptureDropSnapshot();
    for (int i = 0; i < 6; ++i)
        LatencyStats::Instance().reportCaptureDrop();
    stats.clock.advance(2000);
    vm.refresh();
    EXPECT_EQ(vm.pacerDepth(), 2);
    EXPECT_DOUBLE_EQ(vm.pacerFeedMs(), 33.3);
    EXPECT_EQ(vm.pacerUnderrunTotal(), 7);
    EXPECT_DOUBLE_EQ(vm.obsTickFps(), 29.97);
    EXPECT_NEAR(vm.obsTickIntervalMs(), 33.366666, 1e-6);
    EXPECT_EQ(vm.captureDropPerSec(), 3);
    EXPECT_EQ(vm.captureDropTotal(), 6);
    EXPECT_DOUBLE_EQ(vm.decodeMs(), 4.5);
    EXPECT_DOUBLE_EQ(vm.gpuLatencyMs(), 12);
    EXPECT_TRUE(log.contains("[PACER] feedMs=33.3 depth=2 underrun/s=1 overrun/s=0 totalUnderrun=7 totalOverrun=4"));
    EXPECT_TRUE(log.contains(QString::fromUtf8("[CAP-DROP] 3/s 累计=6")));

    // The reset clears totals only; the next rate runs from the reset.
    vm.resetPacerTotals();
    EXPECT_EQ(fake.resets, 1);
    // The fake still holds 7, so this 0 is the view model clearing its own copy at once, without a
    // refresh().
    EXPECT_EQ(vm.pacerUnderrunTotal(), 0);
    EXPECT_EQ(vm.captureDropTotal(), 0);
    EXPECT_EQ(vm.captureDropPerSec(), 3);
    EXPECT_EQ(vm.pacerUnderrun(), 1);
    for (int i = 0; i < 2; ++i)
        LatencyStats::Instance().reportCaptureDrop();
    stats.clock.advance(1000);
    fake.pacer.valid = false;
    vm.refresh();
    EXPECT_EQ(vm.captureDropPerSec(), 2);
    EXPECT_EQ(vm.captureDropTotal(), 2);
    EXPECT_EQ(vm.pacerDepth(), -1);
}

}  // namespace

namespace {

TEST(NetworkStatusVM, RistThenVntp)
{
    vn::test::LogCapture log;
    NetworkStatusVM vm;
    EXPECT_EQ(vm.camIndex(), -1);

    VnFFmpegHelper::RistNetStats s;
    s.flowId = 77;
    s.bandwidthBps = 4'200'000;
    s.receivedPackets = 990;
    s.lostPackets = 10;
    s.quality = 97.5;
    s.minSpacingMs = 2;
    s.maxSpacingMs = 40;
    s.jitterRfcMs = 3.25;
    s.rttMs = 12;
    s.dropLate = 1;
    s.dropFull = 0;
    s.bufMs = 150;
    RistStreamStats::Instance()->updateStats(s);
    vm.onStatsUpdated(77, 3);
    EXPECT_FALSE(vm.isVntp());
    EXPECT_EQ(vm.camIndex(), 3);
    EXPECT_EQ(vm.flowId(), 77u);
    EXPECT_DOUBLE_EQ(vm.bandwidthKbps(), 4200);
    // Raw loss is what quality lacks to 100: 100 - 97.5. Residual loss below is lost over received
    // plus lost: 10 / 1000 = 1 %.
    EXPECT_DOUBLE_EQ(vm.lossRawPct(), 2.5);
    EXPECT_DOUBLE_EQ(vm.lossResPct(), 1.0);
    EXPECT_DOUBLE_EQ(vm.jitterRangeMs(), 38);
    EXPECT_EQ(vm.bufMs(), 150);

    QSignalSpy title(&vm, &NetworkStatusVM::isVntpChanged);
    // Loss arrives in thousandths, so 25 becomes 2.5 %. Figures VNTP does not deliver go back to
    // -1 and must not keep their RIST values.
    vm.onVntpStatistics(5, 25, 30, 200, true);
    EXPECT_EQ(title.count(), 1);
    EXPECT_TRUE(vm.isVntp());
    EXPECT_EQ(vm.flowId(), 0u);
    EXPECT_EQ(vm.camIndex(), 5);
    EXPECT_DOUBLE_EQ(vm.lossRawPct(), 2.5);
    EXPECT_DOUBLE_EQ(vm.bandwidthKbps(), -1);
    EXPECT_DOUBLE_EQ(vm.lossResPct(), -1);
    EXPECT_EQ(vm.dropLate(), -1);
    EXPECT_TRUE(log.contains("[VNTP-STATS] device 5 live true lossPermille 25 rttMs 30 groupBufferMs 200"));
    // A loss of -1 means no value and stays -1; dividing it by 10 would show -0.1.
    vm.onVntpStatistics(5, -1, 30, 200, false);
    EXPECT_DOUBLE_EQ(vm.lossRawPct(), -1);

    // A flow the store has nothing for: zero bandwidth and loss.
    vm.onStatsUpdated(999, -1);
    EXPECT_DOUBLE_EQ(vm.bandwidthKbps(), 0);
    EXPECT_DOUBLE_EQ(vm.lossRawPct(), 0);
    EXPECT_DOUBLE_EQ(vm.lossResPct(), 0);
}

TEST(NetworkStatusVM, InstanceLivesOnTheGuiThreadAndFollowsTheRistStore)
{
    NetworkStatusVM* vm = nullptr;
    // A QObject belongs to the thread that creates it, so a first call from another thread has to
    // leave it on the GUI thread by other means. join() blocks the GUI thread meanwhile, so
    // Instance() must not wait for its event loop.
    std::thread other([&vm] { vm = NetworkStatusVM::Instance(); });
    other.join();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(NetworkStatusWindow::window(), nullptr);

    VnFFmpegHelper::RistNetStats s;
    s.flowId = 12;
    s.bandwidthBps = 1000;
    RistStreamStats::Instance()->updateStats(s);
    emit RistStreamStats::Instance()->statsUpdated(12, 4);
    ASSERT_TRUE(vn::test::waitUntil([vm] { return vm->camIndex() == 4; }));
    EXPECT_DOUBLE_EQ(vm->bandwidthKbps(), 1);
}

}  // namespace
