/*
 * Checks how RistStreamStats turns raw RIST reports into log lines, signals and a latest record
 * per flow. Each test feeds reports built by the fixture into the shared store and compares the
 * log text with percentages worked out from them. The fixture replaces the store's clock with
 * now_, so the tests step through the logging interval without sleeping.
 */
#include "RistStreamStats.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Stats = VnFFmpegHelper::RistNetStats;

// The store is process-wide: every test uses flows and URLs of its own.
class RistStreamStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RistStreamStats::Instance()->setClockForTest([this] { return now_; });
    }
    // The installed clock captures the fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { RistStreamStats::Instance()->setClockForTest(nullptr); }

    // The values give round results: 10 lost of 990 + 10 is a residual loss of 1.00 %, quality
    // 97.5 leaves a raw loss of 2.50 %, and the spacing range is 40.0 - 2.5 = 37.50 ms.
    static Stats report(uint32_t flow, const std::string& url)
    {
        Stats s;
        s.flowId = flow;
        s.url = url;
        s.receivedPackets = 990;
        s.lostPackets = 10;
        s.quality = 97.5;
        s.bandwidthBps = 2500000;
        s.minSpacingMs = 2.5;
        s.maxSpacingMs = 40.0;
        s.jitterRfcMs = 1.25;
        s.rttMs = 3;
        s.dropLate = 4;
        s.dropFull = 5;
        s.bufMs = 500;
        return s;
    }

    qint64 now_ = 1000;
    vn::test::LogCapture log_;
};

}  // namespace

TEST_F(RistStreamStatsTest, LineCarriesEveryFieldAndTheRegisteredCamera)
{
    auto* store = RistStreamStats::Instance();
    QSignalSpy updated(store, &RistStreamStats::statsUpdated);
    store->registerStream("rist://@127.0.0.1:7000", 3);
    store->updateStats(report(101, "rist://@127.0.0.1:7000"));
    EXPECT_EQ(log_.count("[RIST-STATS] cam=3 flow=101 bwKbps=2500.0 lossRawPct=2.50 lossResPct=1.00 "
                         "jitterRangeMs=37.50 jitterRfcMs=1.25 rttMs=3 dropLate=4 dropFull=5 bufMs=500"),
              1)
        << log_.messages().join("\n").toStdString();
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(1).toLongLong(), 3);
    // The URL is matched as written: another spelling of the same address is not the camera.
    store->updateStats(report(102, "rist://@127.0.0.1:7000?buffer_size=500"));
    EXPECT_EQ(updated.at(1).at(1).toLongLong(), -1);
    store->unregisterStream("rist://@127.0.0.1:7000");
    // Flow 101 was last logged at 1000, so it needs the full 900 ms before its next line can show
    // the missing camera as -1.
    now_ += 900;
    store->updateStats(report(101, "rist://@127.0.0.1:7000"));
    EXPECT_EQ(log_.count("[RIST-STATS] cam=-1 flow=101"), 1);
    store->registerStream("rist://@127.0.0.1:7001", 1);
    // Registering a URL again replaces its camera: the line below names 2, not 1.
    store->registerStream("rist://@127.0.0.1:7001", 2);
    store->updateStats(report(103, "rist://@127.0.0.1:7001"));
    EXPECT_EQ(log_.count("[RIST-STATS] cam=2 flow=103"), 1);
}

TEST_F(RistStreamStatsTest, AtMostOneLinePerFlowPer900Ms)
{
    auto* store = RistStreamStats::Instance();
    QSignalSpy updated(store, &RistStreamStats::statsUpdated);
    store->updateStats(report(201, "a"));
    now_ += 500;
    Stats second = report(201, "a");
    second.rttMs = 77;
    store->updateStats(second);
    EXPECT_EQ(log_.count("flow=201"), 1);
    // The limit holds back only the log line; the record is updated by every report.
    EXPECT_EQ(store->latest(201).rttMs, 77u);
    now_ += 399;  // 899 ms after the logged one
    store->updateStats(report(201, "a"));
    EXPECT_EQ(log_.count("flow=201"), 1);
    // The interval runs from the last logged line at 1000, not from the last report at 1899;
    // otherwise steady reports would suppress the line forever.
    now_ += 1;  // 900 ms
    store->updateStats(report(201, "a"));
    EXPECT_EQ(log_.count("flow=201"), 2);
    // Flows are limited independently.
    store->updateStats(report(202, "a"));
    EXPECT_EQ(log_.count("flow=202"), 1);
    // Four reports for flow 201 and one for 202: suppressed lines still emit the signal.
    EXPECT_EQ(updated.count(), 5);
}

TEST_F(RistStreamStatsTest, HalfRingLostCountIsZeroedWithAWarning)
{
    auto* store = RistStreamStats::Instance();
    Stats s = report(301, "b");
    // Half of the 65536 values of a 16-bit sequence number; from here on the count is treated as a
    // wrap.
    s.lostPackets = 32768;
    store->updateStats(s);
    EXPECT_EQ(log_.count("[RIST-STATS] flow=301 lost=32768 exceeds half ring, librist ring-wrap artifact, zeroed for "
                         "stats",
                         QtWarningMsg),
              1);
    EXPECT_EQ(store->latest(301).lostPackets, 0u);
    EXPECT_EQ(log_.count("flow=301 bwKbps=2500.0 lossRawPct=2.50 lossResPct=0.00"), 1);
    s = report(302, "b");
    // One below the limit is kept. With nothing received, 32767 / (0 + 32767) gives 100.00 %.
    s.lostPackets = 32767;
    s.receivedPackets = 0;
    s.minSpacingMs = s.maxSpacingMs = 0;
    store->updateStats(s);
    EXPECT_EQ(log_.count("flow=302 bwKbps=2500.0 lossRawPct=2.50 lossResPct=100.00 jitterRangeMs=0.00"), 1);
}

TEST_F(RistStreamStatsTest, UnseenFlowGivesTheDefaultRecord)
{
    const Stats s = RistStreamStats::Instance()->latest(99999);
    EXPECT_EQ(s.flowId, 0u);
    EXPECT_DOUBLE_EQ(s.quality, 100.0);
    EXPECT_TRUE(s.url.empty());
}
