/*
 * Polls an interrupt guard against a fake microsecond clock, so time-outs are checked exactly and
 * without waiting. ManualClockGuard installs the clock for one scope; a test then moves the clock,
 * arms the guard with a start time, sets the interval and polls, where 1 means abort. The last
 * test pins the defaults of two parameter structs.
 */
#include "VnIOInterrupt.h"
#include "VnMediaParams.h"

#include <gtest/gtest.h>

namespace {
// The value outlives a test, so a test sets it before arming a guard.
int64_t g_nowUs = 0;
int64_t fakeNow()
{
    return g_nowUs;
}
struct ManualClockGuard {
    ManualClockGuard() { VnIOInterrupt::setClock(&fakeNow); }
    ~ManualClockGuard() { VnIOInterrupt::setClock(nullptr); }
};
}  // namespace

TEST(VnIOInterrupt, TimeOutAndStop)
{
    ManualClockGuard clock;
    VnIOInterrupt g;
    EXPECT_EQ(g.doIOInterrupt(), 0);  // not armed

    g_nowUs = 1000;
    g.openInterruptCheck(g_nowUs);
    // With an interval of 0 the guard fires at once, since no time needs to pass.
    g.setInterruptTime(0);
    EXPECT_EQ(g.doIOInterrupt(), 1);
    EXPECT_TRUE(g.isInterrupted());

    const int64_t t = 50000000;
    g_nowUs = t;
    g.openInterruptCheck(t);
    g.setInterruptTime(5000000);
    // Arming again has cleared the interrupted state left by the first run.
    EXPECT_FALSE(g.isInterrupted());
    g_nowUs = t + 4999999;
    EXPECT_EQ(g.doIOInterrupt(), 0);
    g_nowUs = t + 5000000;  // exactly the time-out interrupts
    EXPECT_EQ(g.doIOInterrupt(), 1);
    EXPECT_EQ(g.getStartTime(), t);
    EXPECT_EQ(g.getInterruptTime(), 5000000);
}

TEST(VnIOInterrupt, StopRequest)
{
    ManualClockGuard clock;
    VnIOInterrupt g;
    g.exitInterruptCheck();  // idle guard
    EXPECT_EQ(g.doIOInterrupt(), 1);
    g.closeInterruptCheck();  // does not clear the request
    EXPECT_EQ(g.doIOInterrupt(), 1);
    g_nowUs = 0;
    g.openInterruptCheck(0);  // arming clears it
    g.setInterruptTime(1000000);
    EXPECT_EQ(g.doIOInterrupt(), 0);
    EXPECT_FALSE(g.isInterrupted());
    g_nowUs = 1000000;
    EXPECT_EQ(g.doIOInterrupt(), 1);
}

TEST(VnIOInterrupt, ClockStepFiresArmedGuard)
{
    // FFmpeg's clock is the wall clock: a step forward past the time-out fires.
    ManualClockGuard clock;
    VnIOInterrupt g;
    g_nowUs = 10;
    g.openInterruptCheck(10);
    g.setInterruptTime(3000000);
    // One hour on, far past the three-second interval.
    g_nowUs = 10 + 3600LL * 1000000;
    EXPECT_EQ(g.doIOInterrupt(), 1);
}

TEST(VnEncoderParamContext, Defaults)
{
    VnEncoderParamContext p;
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(p.audioChannels, 1);
    EXPECT_EQ(p.colorSpace, 1);
    EXPECT_EQ(p.colorRange, 1);
    EXPECT_TRUE(p.flagA && p.flagB);
    EXPECT_EQ(p.crf + p.maxrate + p.bitrate + p.bufsize + p.fps, 0);
    VnSrcMediaParamContext s;
    EXPECT_EQ(s.sampleFormat, -1);
    EXPECT_EQ(s.timeBase.den, 1);
}
