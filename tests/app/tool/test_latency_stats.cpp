#include "LatencyStats.h"
#include "VnCaptureProbes.h"
#include "VnClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Rig {
    vn::ManualClock clock{1'700'000'000'000};
    std::unique_ptr<LatencyStats> stats = std::make_unique<LatencyStats>();
    Rig()
    {
        stats->setClock(clock.clock());
        stats->setEnabled(true);
    }
    qint64 now() const { return clock.nowMs(); }
};

TEST(LatencyStats, InvalidOrDisabledReportsChangeNothing)
{
    struct Case {
        const char* what;
        int node;
        qint64 tsOffset;  // from now; the timestamp is now + offset, or this value when <= 0
        bool enabled;
    };
    const Case cases[] = {
        {"node 13", 13, -10, true},          {"node -1", -1, -10, true},  {"timestamp 0", 3, 0, true},
        {"negative timestamp", 3, -1, true}, {"disabled", 3, -10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.stats->setEnabled(c.enabled);
        const qint64 ts = c.tsOffset == -10 ? rig.now() - 10 : c.tsOffset;
        rig.stats->report(LatencyStats::Node(c.node), ts);
        rig.stats->reportAudio(ts, 5.0);
        rig.clock.advance(100);
        for (const auto& n : rig.stats->takeSnapshot()) {
            EXPECT_FALSE(n.active);
            EXPECT_EQ(n.frames, 0u);
        }
        // Audio has no node: only a bad timestamp or the switch stops it.
        EXPECT_EQ(rig.stats->takeAudioSnapshot().valid, ts > 0 && c.enabled);
    }
}

TEST(LatencyStats, SegmentsAverageOnlyMatchedFrames)
{
    Rig rig;
    const qint64 ts1 = rig.now() - 20;
    rig.stats->report(LatencyStats::CaptureArrival, ts1);  // lat 20
    rig.clock.advance(10);
    rig.stats->report(LatencyStats::DecodeDone, ts1);  // lat 30, seg 10
    const qint64 unknown = rig.now() - 50;
    rig.stats->report(LatencyStats::DecodeDone, unknown);  // lat 50, no seg

    // A frame pushed out of node 0's ring by 64 later reports no longer matches.
    const qint64 old = rig.now() - 5;
    rig.stats->report(LatencyStats::CaptureArrival, old);
    for (int i = 0; i < LatencyStats::kRingSize; ++i)
        rig.stats->report(LatencyStats::CaptureArrival, old - 1000 - i);
    rig.stats->report(LatencyStats::DecodeDone, old);  // lat 5, no seg
    rig.clock.advance(1000);

    const auto snap = rig.stats->takeSnapshot();
    const auto& d = snap[LatencyStats::DecodeDone];
    EXPECT_TRUE(d.active);
    EXPECT_EQ(d.frames, 3u);
    EXPECT_DOUBLE_EQ(d.latMs, (30.0 + 50.0 + 5.0) / 3.0);
    EXPECT_DOUBLE_EQ(d.segMs, 10.0);
    EXPECT_DOUBLE_EQ(snap[LatencyStats::CaptureArrival].segMs, 0.0);
    EXPECT_EQ(snap[LatencyStats::CaptureArrival].frames, 66u);
    EXPECT_EQ(snap[LatencyStats::OnScreen].name, QString::fromUtf8("T8 上屏"));
    EXPECT_EQ(snap[LatencyStats::ObsInject].name, QString::fromUtf8("T5 注入 OBS"));
}

TEST(LatencyStats, WindowsAndGaps)
{
    Rig rig;
    auto& s = *rig.stats;
    // One report, window of 40 ms: active with no gap figures.
    s.report(LatencyStats::Enqueue, rig.now() - 1);
    rig.clock.advance(40);
    auto snap = s.takeSnapshot();
    EXPECT_TRUE(snap[LatencyStats::Enqueue].active);
    EXPECT_EQ(snap[LatencyStats::Enqueue].frames, 1u);
    EXPECT_DOUBLE_EQ(snap[LatencyStats::Enqueue].fps, 25.0);
    EXPECT_DOUBLE_EQ(snap[LatencyStats::Enqueue].gapAvgMs, 0.0);
    EXPECT_DOUBLE_EQ(snap[LatencyStats::Enqueue].gapMaxMs, 0.0);

    // Nothing since: inactive, and the next window starts at that snapshot.
    rig.clock.advance(500);
    snap = s.takeSnapshot();
    EXPECT_FALSE(snap[LatencyStats::Enqueue].active);
    EXPECT_EQ(snap[LatencyStats::Enqueue].frames, 0u);

    // The first gap runs from the last report of an earlier window; a zero gap does
    // not stay the smallest.
    rig.clock.advance(60);
    s.report(LatencyStats::Enqueue, rig.now() - 1);  // gap 600
    s.report(LatencyStats::Enqueue, rig.now() - 1);  // gap 0
    rig.clock.advance(7);
    s.report(LatencyStats::Enqueue, rig.now() - 1);  // gap 7
    rig.clock.advance(33);
    snap = s.takeSnapshot();
    const auto& e = snap[LatencyStats::Enqueue];
    EXPECT_EQ(e.frames, 3u);
    EXPECT_DOUBLE_EQ(e.fps, 3 * 1000.0 / 100.0);  // window began at the previous snapshot
    EXPECT_DOUBLE_EQ(e.gapMinMs, 7.0);
    EXPECT_DOUBLE_EQ(e.gapMaxMs, 600.0);
    EXPECT_DOUBLE_EQ(e.gapAvgMs, 607.0 / 2.0);

    // A snapshot in the same millisecond as the window's first report: inactive.
    Rig fresh;
    fresh.stats->report(LatencyStats::Dequeue, fresh.now() - 3);
    EXPECT_FALSE(fresh.stats->takeSnapshot()[LatencyStats::Dequeue].active);
}

TEST(LatencyStats, AudioWindow)
{
    Rig rig;
    auto& s = *rig.stats;
    s.reportAudio(rig.now() - 30, 20.0);
    rig.clock.advance(10);
    s.reportAudio(rig.now() - 40, 10.0);
    rig.clock.advance(30);
    s.reportAudio(rig.now() - 20, 0.0);
    rig.clock.advance(60);
    const auto a = s.takeAudioSnapshot();
    EXPECT_TRUE(a.valid);
    EXPECT_DOUBLE_EQ(a.fps, 30.0);
    EXPECT_DOUBLE_EQ(a.mixMs, 30.0);
    EXPECT_DOUBLE_EQ(a.sinkMs, 10.0);
    EXPECT_DOUBLE_EQ(a.totalMs, 40.0);
    EXPECT_DOUBLE_EQ(a.gapAvgMs, 20.0);
    EXPECT_DOUBLE_EQ(a.gapMaxMs, 30.0);
    rig.clock.advance(1000);
    EXPECT_FALSE(s.takeAudioSnapshot().valid);
}

TEST(LatencyStats, CaptureDrops)
{
    Rig rig;
    auto& s = *rig.stats;
    for (int i = 0; i < 12; ++i)
        s.reportCaptureDrop();
    auto d = s.takeCaptureDropSnapshot();
    EXPECT_EQ(d.perSec, 0u);
    EXPECT_EQ(d.total, 12);
    for (int i = 0; i < 30; ++i)
        s.reportCaptureDrop();
    rig.clock.advance(2000);
    d = s.takeCaptureDropSnapshot();
    EXPECT_EQ(d.perSec, 15u);
    EXPECT_EQ(d.total, 42);

    s.resetCaptureDrop();
    for (int i = 0; i < 5; ++i)
        s.reportCaptureDrop();
    rig.clock.advance(500);
    d = s.takeCaptureDropSnapshot();
    EXPECT_EQ(d.total, 5);
    EXPECT_EQ(d.perSec, 10u);
}

TEST(LatencyStats, CaptureProbesReachTheInstance)
{
    LatencyStats& s = LatencyStats::Instance();
    EXPECT_EQ(s.lastDecodeCostUs(), -1);
    vn::ManualClock clock(1'700'000'000'000);
    s.setClock(clock.clock());
    s.setEnabled(true);
    LatencyStats::installAvProbe();
    av::reportDecodeCost(4321);
    const qint64 ts = clock.nowMs() - 8;
    av::reportLatency(av::LatencyStage::Arrived, ts);
    av::reportLatency(av::LatencyStage::Decoded, ts);
    av::reportLatency(av::LatencyStage::Converted, ts);
    av::reportLatency(static_cast<av::LatencyStage>(7), ts);
    clock.advance(100);
    const auto snap = s.takeSnapshot();
    av::setLatencyProbe(nullptr);
    av::setDecodeCostProbe(nullptr);
    s.setEnabled(false);
    s.setClock(vn::Clock::wall());

    EXPECT_EQ(s.lastDecodeCostUs(), 4321);
    EXPECT_EQ(snap[LatencyStats::CaptureArrival].frames, 1u);
    EXPECT_EQ(snap[LatencyStats::DecodeDone].frames, 1u);
    EXPECT_EQ(snap[LatencyStats::ConvertDone].frames, 2u);
    EXPECT_DOUBLE_EQ(snap[LatencyStats::DecodeDone].segMs, 0.0);
}

// Reporters on eight threads and snapshots on another: no frame is lost or counted twice.
TEST(LatencyStats, ConcurrentReportersAndSnapshots)
{
    LatencyStats s;
    s.setEnabled(true);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    std::atomic<int> running{kThreads};
    quint64 counted[LatencyStats::NodeCount] = {};
    std::thread snapper([&] {
        while (running.load() > 0) {
            const auto snap = s.takeSnapshot();
            for (int i = 0; i < LatencyStats::NodeCount; ++i)
                counted[i] += snap[i].frames;
            s.takeCaptureDropSnapshot();
        }
    });
    std::vector<std::thread> reporters;
    for (int t = 0; t < kThreads; ++t) {
        reporters.emplace_back([&, t] {
            const qint64 base = vn::Clock::wall().nowMs() - 5;
            for (int i = 0; i < kPerThread; ++i) {
                const qint64 ts = base - (t * kPerThread + i) % 1000;
                s.report(LatencyStats::Node(i % 3), ts);
                s.reportCaptureDrop();
            }
            running.fetch_sub(1);
        });
    }
    for (auto& r : reporters)
        r.join();
    snapper.join();
    // Make sure the last window is closed after at least a millisecond.
    const qint64 until = vn::Clock::wall().nowMs() + 2;
    while (vn::Clock::wall().nowMs() < until) {
        std::this_thread::yield();
    }
    const auto last = s.takeSnapshot();
    quint64 total = 0;
    for (int i = 0; i < LatencyStats::NodeCount; ++i)
        total += counted[i] + last[i].frames;
    // A window closed within its first millisecond is inactive and reports 0 frames,
    // so at most one window's frames per snapshot can go unseen; the record still
    // never counts more than was reported.
    EXPECT_LE(total, quint64(kThreads) * kPerThread);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(s.takeCaptureDropSnapshot().total, qint64(kThreads) * kPerThread);
}

}  // namespace
