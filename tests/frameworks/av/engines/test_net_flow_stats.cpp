/*
 * Drives VnNetFlowStats with a hand-moved clock and checks the text it logs. A test builds a
 * Harness, feeds it packets, frames or corruption events while stepping the clock, then searches
 * the captured lines for exact fields. No real waiting is involved, so gaps, windows and elapsed
 * times come out as fixed numbers. The wording of the log lines is part of what is checked, so
 * changing a format means changing the needles here.
 */
#include "VnNetFlowStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The lambdas capture this, so a copied Harness would go on using the first one's clock and lines.
// stats is declared last so that both members exist before it is built.
struct Harness {
    VnNetFlowStats::TimePoint now{std::chrono::hours(1)};
    std::vector<std::string> lines;
    VnNetFlowStats stats{4, [this] { return now; }, [this](const std::string& l) { lines.push_back(l); }};
    int count(const std::string& needle) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }
    // Gives an empty string when no line matches; a find on that yields npos, so the caller's
    // EXPECT_NE fails cleanly.
    std::string last(const std::string& needle) const
    {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->find(needle) != std::string::npos)
                return *it;
        return {};
    }
    // One video packet every `gap`, pts advancing by `delta`.
    void packets(int n, std::chrono::microseconds gap, int64_t delta, int64_t& pts)
    {
        for (int i = 0; i < n; ++i) {
            now += gap;
            stats.recordVideoPktArrival(true, pts, now);
            pts += delta;
        }
    }
};

}  // namespace

TEST(NetFlowStats, ArrivalLineUsesTheNominalIntervalOfTheRequestedRate)
{
    // With a requested rate of 0 the line must fall back to a nominal interval of 33.3 ms.
    for (const int fps : {30, 0}) {
        Harness h;
        h.stats.setRequestedFps(fps);
        h.stats.resetForCapture();
        int64_t pts = 1000;
        // The 22 packets in all make 21 gaps, as the first has no predecessor. The 33 ms gaps
        // count as neither late nor burst.
        h.packets(20, 33000us, 33, pts);
        h.packets(1, 60000us, 33, pts);  // late
        h.packets(1, 5000us, 33, pts);   // burst
        h.now += 1s;
        h.stats.logRistArrival();
        const std::string line = h.last("[RIST-ARRIVAL]");
        if (fps == 30) {
            EXPECT_NE(line.find("late(>50ms)=1 | burst(<10ms)=1"), std::string::npos) << line;
            EXPECT_NE(line.find("ptsDeltaMs min=33 p50=33 max=33"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("nominal=33.3ms"), std::string::npos) << line;
        }
        EXPECT_NE(line.find("n=21 | gapMs min=5.0"), std::string::npos) << line;
        EXPECT_NE(line.find("dropped=0 | dev=4"), std::string::npos) << line;
    }
}

TEST(NetFlowStats, MoreThan256GapsInASecondAreCountedAsDropped)
{
    Harness h;
    h.stats.resetForCapture();
    int64_t pts = 0;
    // 300 packets make 299 gaps: 256 are kept and 299 - 256 = 43 are dropped.
    h.packets(300, 1000us, 1, pts);
    h.now += 1s;
    h.stats.logRistArrival();
    EXPECT_NE(h.last("[RIST-ARRIVAL]").find("n=256 |"), std::string::npos);
    EXPECT_NE(h.last("[RIST-ARRIVAL]").find("dropped=43 |"), std::string::npos) << h.last("[RIST-ARRIVAL]");
    // A second with no video packet writes nothing but starts a new window.
    h.now += 1500ms;
    h.stats.logRistArrival();
    EXPECT_EQ(h.count("[RIST-ARRIVAL]"), 1);
}

TEST(NetFlowStats, PacketAnomaliesDifferByStream)
{
    Harness h;
    // Both streams step back by 10, from 1000 to 990, but only video reports it.
    h.stats.videoPacketLedger(true, 1000, 1000, false, 0, 10);
    h.stats.videoPacketLedger(true, 990, 990, false, 0, 10);
    h.stats.audioPacketLedger(true, 1000, 1000, false, 0, 10);
    h.stats.audioPacketLedger(true, 990, 990, false, 0, 10);
    EXPECT_EQ(h.count("[LEDGER_PKT][V][anomaly] pts=990 | dts=990 | delta=-10 | flags=0 | size=10"), 1);
    EXPECT_EQ(h.count("[LEDGER_PKT][A][anomaly]"), 0);
}

TEST(NetFlowStats, LateFramesOpenABurstThatClosesASecondAfterTheLastOne)
{
    Harness h;
    int64_t ts = 5000;
    for (int i = 0; i < 5; ++i, ts += 33) {
        h.stats.videoSourceLedger(ts, ts, 0, 0, 0);
        h.now += 33ms;
    }
    h.stats.videoSourceLedger(ts - 300, ts - 300, 0, 0, 0);  // 267 ms behind the highest (ts - 33)
    h.now += 500ms;
    h.stats.videoSourceLedger(ts, ts, 0, 0, 0);
    EXPECT_EQ(h.count("[LEDGER_SRC][V][ooo]"), 0);
    h.now += 600ms;
    // Now 1100 ms after the late frame, this call closes the burst. The kept frames are ts and ts
    // + 33, each 33 ms beyond the highest before it.
    h.stats.videoSourceLedger(ts + 33, ts + 33, 0, 0, 0);
    EXPECT_EQ(h.count("[LEDGER_SRC][V][ooo] burst#1 | oooFrames=1 | maxBehindMs=267 | burstWallMs=0 | keptFrames=2 | "
                      "maxKeptGapMs=33 | totalOoo=1"),
              1)
        << h.last("[LEDGER_SRC]");
}

TEST(NetFlowStats, CorruptionCountersFeedTheFpsLine)
{
    Harness h;
    h.stats.setRequestedFps(30);
    h.stats.resetForCapture();
    for (int i = 0; i < 24; ++i)
        h.stats.countDeliveredFrame();
    h.stats.countCorruptPacket();
    // The first mark returns 0 and starts the count that reads 1000ms in the line below.
    EXPECT_EQ(h.stats.markCorruptAndGetSinceFirstMs(), 0);
    h.now += 1000ms;
    h.stats.countCorruptFrame();
    h.stats.logRistFps();
    EXPECT_EQ(h.count("[RIST-FPS] realFps=24.0 | setFps=30 | deficit=6.0 | winMs=1000 | corruptFrameWnd=1 | "
                      "corruptPktWnd=1 | corruptFrameTotal=1 | corruptPktTotal=1 | sinceFirstCorrupt=1000ms | dev=4"),
              1)
        << h.last("[RIST-FPS]");
}
