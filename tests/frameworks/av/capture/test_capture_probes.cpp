/*
 * Feeds made-up FFmpeg log lines to the queue probe and checks the lag and depth it derives from
 * them, along with the slot for a latency callback. A packet line counts as an enqueue stamped
 * with the fake clock, and onDequeue pairs its own time with the oldest stamp left. State is kept
 * per context pointer, and the contexts here are addresses of local variables, so tests end with
 * onClose to keep a later variable at the same address from inheriting old counts.
 */
#include "VnCaptureProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stamps the enqueue side only; onDequeue is handed its time as an argument, so the two can be set
// apart freely.
int64_t g_nowMs = 0;
int64_t fakeNow()
{
    return g_nowMs;
}

bool logLine(void* ctx, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held in a variable so that va_end runs before the return.
    const bool consumed = VnDshowQueueProbe::onFFmpegLog(ctx, level, format, args);
    va_end(args);
    return consumed;
}

bool video(void* ctx, long long orig, long long graph)
{
    // Level 40 is FFmpeg's verbose level, the one at which the probe accepts packet lines.
    return logLine(ctx, 40, "passing through packet of type %s size %d orig timestamp %lld graph timestamp %lld\n",
                   "video", 100, orig, graph);
}

struct Probe : ::testing::Test {
    std::vector<std::string> lines;
    void SetUp() override
    {
        VnDshowQueueProbe::setEnabledForTest(true);
        VnDshowQueueProbe::setClockForTest(&fakeNow);
        VnDshowQueueProbe::setLogger([this](const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override
    {
        // The logger captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        VnDshowQueueProbe::setLogger({});
        VnDshowQueueProbe::setClockForTest(nullptr);
    }
};

std::vector<int64_t> g_latency;
void latencyProbe(av::LatencyStage stage, int64_t v)
{
    // Packs stage and value into one number: 1000007 is stage 1 with value 7. This stays readable
    // as long as values are below 1000000.
    g_latency.push_back(static_cast<int>(stage) * 1000000 + v);
}

}  // namespace

TEST(CaptureProbes, LatencySlots)
{
    av::reportLatency(av::LatencyStage::Arrived, 5);  // nothing installed
    av::setLatencyProbe(&latencyProbe);
    av::reportLatency(av::LatencyStage::Converted, 7);
    av::setLatencyProbe(nullptr);
    av::reportLatency(av::LatencyStage::Decoded, 9);
    // One entry proves both ends: the report before installation and the one after removal went
    // nowhere.
    EXPECT_EQ(g_latency, std::vector<int64_t>{1000007});
}

TEST(CaptureProbes, DisabledProbeConsumesNothing)
{
    // The switch is shared by the whole process and this test has no fixture, so it sets the state
    // it needs itself.
    VnDshowQueueProbe::setEnabledForTest(false);
    int ctx = 0;
    EXPECT_FALSE(video(&ctx, 1, 2));
    VnDshowQueueProbe::Sample s;
    EXPECT_FALSE(VnDshowQueueProbe::onDequeue(&ctx, 10, s));
    EXPECT_EQ(s.lagMs, -1);  // untouched
}

TEST_F(Probe, OnlyVerbosePacketLinesAreConsumed)
{
    int ctx = 0;
    EXPECT_FALSE(logLine(&ctx, 32, "passing through packet of type video\n"));
    EXPECT_FALSE(logLine(&ctx, 40, "some other verbose line %d\n", 1));
    EXPECT_FALSE(logLine(nullptr, 40, "passing through packet of type video\n"));
    // The line carries no timestamps and is still consumed: the packet text, the level and a
    // non-null context decide.
    EXPECT_TRUE(logLine(&ctx, 40, "passing through packet of type video\n"));
    VnDshowQueueProbe::onClose(&ctx);
}

TEST_F(Probe, DeviceDelayTruncatesTowardZero)
{
    // The difference is graph minus orig divided by 10000: 250000 gives 25, -5000 gives -0.5 and
    // so 0, -15000 gives -1.5 and so -1. Rounding down would give -1 and -2 for the last two.
    struct Case {
        long long orig, graph;
        int64_t diff;
    } cases[] = {{1000000, 1250000, 25}, {1000000, 995000, 0}, {1000000, 985000, -1}};
    for (const Case& c : cases) {
        int ctx = 0;
        g_nowMs = 100;
        ASSERT_TRUE(video(&ctx, c.orig, c.graph));
        VnDshowQueueProbe::Sample s;
        ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 100, s));
        EXPECT_EQ(s.devDiffMs, c.diff) << c.graph;
        VnDshowQueueProbe::onClose(&ctx);
    }
    // -1 equals the empty marker: the next value is both minimum and maximum.
    int ctx = 0;
    ASSERT_TRUE(video(&ctx, 1000000, 985000));
    // The difference is 300000 / 10000 = 30, and it replaces the -1 in the minimum as well as in
    // the maximum.
    ASSERT_TRUE(video(&ctx, 1000000, 1300000));
    VnDshowQueueProbe::Sample s;
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 100, s));
    EXPECT_EQ(s.minDevDiffMs, 30);
    EXPECT_EQ(s.maxDevDiffMs, 30);
    VnDshowQueueProbe::onClose(&ctx);
}

TEST_F(Probe, LagDepthAndSampling)
{
    int ctx = 0;
    for (int64_t t : {0, 10, 20}) {
        g_nowMs = t;
        ASSERT_TRUE(video(&ctx, 0, 0));
    }
    VnDshowQueueProbe::Sample s;
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 50, s));  // the first always samples
    EXPECT_EQ(s.lagMs, 50);
    EXPECT_EQ(s.depth, 2);
    VnDshowQueueProbe::Sample t;
    // This call pairs with the stamp 10 and uses it up although it returns no sample, which is why
    // the next one pairs with 20.
    EXPECT_FALSE(VnDshowQueueProbe::onDequeue(&ctx, 55, t));  // lag 45, within the second: no sample
    EXPECT_EQ(t.lagMs, -1);
    // Exactly 1000 ms after the sample at 50, so the limit itself is enough. The lag is 1050 - 20
    // = 1030, and deqCount includes the call that gave no sample.
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 1050, t));
    EXPECT_EQ(t.deqCount, 3);
    EXPECT_EQ(t.lagMs, 1030);
    EXPECT_EQ(t.maxLagMs, 1030);
    EXPECT_EQ(t.maxDepth, 2);  // the window began at depth 2
    EXPECT_EQ(t.depth, 0);
    // Nothing left to pair with: lag -1, the window's maximum stays.
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 2100, t));
    EXPECT_EQ(t.lagMs, -1);
    EXPECT_EQ(t.maxLagMs, 1030);
    VnDshowQueueProbe::onClose(&ctx);
    // A closed context starts again from defaults.
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 3000, t));
    EXPECT_EQ(t.deqCount, 1);
    EXPECT_EQ(t.enqCount, 0);
    VnDshowQueueProbe::onClose(&ctx);
}

TEST_F(Probe, AudioLinesAtMostOncePerSecond)
{
    int ctx = 0;
    // The line at 1000 is logged, 1400 and 1800 fall within the same second, and 2200 is logged
    // again. Its enq=4 shows that lines which are not logged are still counted.
    for (int64_t t : {1000, 1400, 1800, 2200}) {
        g_nowMs = t;
        ASSERT_TRUE(logLine(&ctx, 40, "passing through packet of type audio orig timestamp %d graph timestamp %d\n",
                            100000, 200000));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[VN-DQLAG-A] enq=1 devDiffMs=10 min=10 max=10");
    EXPECT_EQ(lines[1], "[VN-DQLAG-A] enq=4 devDiffMs=10 min=10 max=10");
    VnDshowQueueProbe::onClose(&ctx);
}

TEST_F(Probe, EnqueueTimesAreBounded)
{
    int ctx = 0;
    const int64_t n = static_cast<int64_t>(VnDshowQueueProbe::kMaxEnqueueTimes) + 10;
    for (int64_t i = 0; i < n; ++i) {
        g_nowMs = i;
        ASSERT_TRUE(video(&ctx, 0, 0));
    }
    // The ten oldest enqueue times were let go: the first dequeue pairs with t = 10.
    VnDshowQueueProbe::Sample s;
    ASSERT_TRUE(VnDshowQueueProbe::onDequeue(&ctx, 5000, s));
    EXPECT_EQ(s.lagMs, 4990);
    // The depth comes from the counts of enqueues and dequeues, not from the stored stamps, so the
    // ten dropped ones still count.
    EXPECT_EQ(s.depth, n - 1);
    VnDshowQueueProbe::onClose(&ctx);
}
