// The render frame probe fed with scripted swaps on a manual clock.
#include "RenderFrameProbe.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives the vnprobe functions one simulated buffer swap at a time and checks the text they write
// to the log. Time is g_nowNs, which the probe reads through fakeNow and which moves only when a
// test adds to it, so the expected intervals and counts are exact. The fixture restarts the clock
// and the probe for each test; swap() then advances time, describes the frame and reports the
// swap, and lines() picks captured messages by prefix. A test's first swap has no predecessor to
// measure from, so counting begins with the second.
long long g_nowNs = 1'000'000'000;
long long fakeNow()
{
    return g_nowNs;
}

class Probe : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowNs = 1'000'000'000;
        vnprobe::resetForTest(&fakeNow);
        vnprobe::start();
        // A fatal failure here skips the test body. It would fail with VN_FRAME_PROBE=0 in the
        // environment, since start() then leaves the probe off.
        ASSERT_TRUE(vnprobe::enabled());
    }
    void TearDown() override { vnprobe::resetForTest(nullptr); }

    // One swap `dtUs` after the previous one, showing sequence `seq`.
    void swap(long long dtUs, long long seq, unsigned long long sig, int luma = 100, bool newSeq = true,
              long long ageMs = 10, bool content = true)
    {
        // Time moves before the probe is told anything, so the new interval belongs to this swap:
        // 16667 us becomes 16.667 ms and prints as dt=16.7.
        g_nowNs += dtUs * 1000;
        // Marked once per swap, hence nf=1 in the expected ABN lines.
        vnprobe::markNewFrame();
        vnprobe::noteShownFrame(seq, ageMs * 1'000'000);
        if (content)
            vnprobe::noteShownContent(sig, luma, newSeq);
        vnprobe::onFrameSwapped();
    }
    QStringList lines(const QString& prefix) const
    {
        QStringList out;
        for (const QString& m : log_.messages())
            if (m.startsWith(prefix))
                out << m;
        return out;
    }

    // GoogleTest builds a new fixture per test, so counts start from nothing.
    // vnprobe::resetForTest() does not empty it: after a restart within a test, older lines still
    // count.
    vn::test::LogCapture log_;
};

TEST_F(Probe, SmoothSixtyHzGivesACleanSummary)
{
    EXPECT_EQ(lines("[FRAMEPROBE] resident content probe started  pid=").size(), 1);
    swap(0, 0, 0);  // first swap only starts the clock
    for (int i = 1; i <= 301; ++i)
        swap(16667, i, 1000 + i);
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN").isEmpty());
    const QStringList s = lines("[FRAMEPROBE] 5s ");
    // 300 intervals of 16.667 ms make 5000.1 ms, just past the 5 s mark, so swap 301 closes the
    // window; 301 / 5.0001 s gives 60.2 fps.
    ASSERT_EQ(s.size(), 1);
    // The window starts at the first counted swap: 301 swaps over 300 intervals.
    EXPECT_EQ(s[0], "[FRAMEPROBE] 5s n=301 60.2fps dup=0(0.0%) hold=0 dt=16.7/16.7/16.7 lag=10/10/10 nf0=0 dtov=0");
}

TEST_F(Probe, FrozenContentIsDupThenHoldAndAFreezeVerdict)
{
    swap(0, 0, 0);
    for (int i = 1; i <= 301; ++i)
        swap(16667, i, i <= 10 ? 100 + i : 7);  // from swap 11 the picture no longer changes
    const QStringList abn = lines("[FRAMEPROBE] ABN");
    ASSERT_GE(abn.size(), 2);
    // Swap 11 still changes the signature, from 110 to 7; swap 12 is the first to repeat it, so
    // the run starts there.
    EXPECT_TRUE(abn[0].contains(" seq=12 r=dup run=1 dt=16.7 lag=10 nf=1")) << abn[0].toStdString();
    EXPECT_TRUE(abn[1].contains(" r=hold ")) << abn[1].toStdString();
    const QStringList s = lines("[FRAMEPROBE] 5s ");
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].endsWith(" | content freeze (dup run >= 3)")) << s[0].toStdString();
}

TEST_F(Probe, DupRules)
{
    swap(0, 0, 0);
    swap(16667, 1, 50, 100);
    swap(16667, 1, 60, 100, false);  // same sequence repainted: dup whatever the signature
    EXPECT_EQ(lines("[FRAMEPROBE] ABN").size(), 1);
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN")[0].contains("r=dup run=1"));
    g_nowNs += 300'000'000;
    swap(0, 2, 60, 107);                             // luma 7 away: not dup (also no other reason: dt is 0 here)
    swap(16667, 3, 0, 0, true, 10, false);           // no content noted: never dup
    EXPECT_EQ(lines("[FRAMEPROBE] ABN").size(), 2);  // the 300 ms gap gave "dt"
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN")[1].contains("r=dt"));
}

TEST_F(Probe, GapsAndAgesAndTheUnderrunVerdict)
{
    swap(0, 0, 0);
    swap(40000, 1, 1);
    ASSERT_EQ(lines("[FRAMEPROBE] ABN").size(), 1);
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN")[0].contains(" seq=1 r=dt run=0 dt=40.0 lag=10 nf=1"));
    for (int i = 2; i < 15; ++i)
        swap(16000, i, i);  // 208 ms of smooth swaps
    // This comes 224 ms after the 40 ms gap's line (13 x 16 + 16), beyond the 200 ms spacing
    // between ABN lines, so it gets a line of its own.
    swap(16000, 15, 15, 100, true, 61);
    ASSERT_EQ(lines("[FRAMEPROBE] ABN").size(), 2);
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN")[1].contains(" seq=15 r=lag run=0 dt=16.0 lag=61 nf=1"))
        << lines("[FRAMEPROBE] ABN")[1].toStdString();
    vnprobe::resetForTest(&fakeNow);
    vnprobe::start();
    swap(0, 0, 0);
    for (int i = 1; i <= 400; ++i)
        swap(16000, i, i, 100, true, i == 5 ? 60 : 10);
    // Still the two lines from before the restart. An age of 61 ms was reported above, so the
    // limit lies between 60 and 61.
    EXPECT_EQ(lines("[FRAMEPROBE] ABN").size(), 2);  // 60 ms is not abnormal
    const QStringList s = lines("[FRAMEPROBE] 5s ");
    ASSERT_EQ(s.size(), 1);
    // One 60 ms age among some 300 of 10 ms shows only in the third lag figure, yet it is enough
    // for the verdict.
    EXPECT_TRUE(s[0].endsWith("lag=10/10/60 nf0=0 dtov=0 | present underrun (frame age spike)")) << s[0].toStdString();
}

TEST_F(Probe, AnAbnormalRunWritesAFewLinesAndCountsTheRest)
{
    swap(0, 0, 0);
    // Every swap 30 ms after the last: over the 26 ms budget, an ABN line at most every 200 ms.
    int abn = 0;
    long long lastAbnMs = -1, firstAbnMs = -1, inFirstWindow = 0;
    for (int i = 1; i * 30 <= 12000; ++i) {
        swap(30000, i, i);
        const long long ms = i * 30;
        // Models the probe's spacing. Swaps fall on multiples of 30 ms, so lines come 210 ms
        // apart: 30, 240, 450 and so on.
        if (lastAbnMs < 0 || ms - lastAbnMs >= 200) {
            lastAbnMs = ms;
            ++abn;
            if (firstAbnMs < 0)
                firstAbnMs = ms;
            // Offsets 0, 210, ... 9870 ms fit, which is 48 lines; the next, at 10110 ms, opens the
            // second window.
            if (ms - firstAbnMs < 10000)
                ++inFirstWindow;
        }
    }
    ASSERT_GT(inFirstWindow, 40);
    // Three of the first window, three of the second.
    const QStringList lines_ = lines("[FRAMEPROBE] ABN");
    ASSERT_EQ(lines_.size(), 6) << abn;
    // Index 3 is the first line of the second window, so writing resumes once the first has ended.
    EXPECT_TRUE(lines_[3].contains(" r=dt run=0 dt=30.0 lag=10 nf=1")) << lines_[3].toStdString();
    const QStringList held = lines("[FRAMEPROBE] held ");
    ASSERT_EQ(held.size(), 1);
    // Digits are replaced by # so that lines differing only in numbers share one pattern. With 48
    // due and 3 written, 45 are held; the second window is still open at 12 s and reports nothing
    // yet.
    EXPECT_EQ(held[0], QStringLiteral("[FRAMEPROBE] held %1 ABN lines like \"[FRAMEPROBE] ABN t=#.# seq=# r=dt run=# "
                                      "dt=#.# lag=# nf=#\" in 10 s")
                           .arg(inFirstWindow - 3));
}

TEST_F(Probe, PercentilesUseTheFirst1024Values)
{
    swap(0, 0, 0);
    for (int i = 1; i <= 1250; ++i)
        swap(i <= 1024 ? 4000 : 5000, i, i);
    const QStringList s = lines("[FRAMEPROBE] 5s ");
    ASSERT_EQ(s.size(), 1);
    // 1024 x 4 ms then 5 ms swaps: the window closes at swap 1206.
    EXPECT_TRUE(s[0].contains(" n=1206 ")) << s[0].toStdString();
    // The window holds 182 swaps of 5 ms, about 15%, but they come after the first 1024 and leave
    // the first two figures at 4.0. The third still sees them.
    EXPECT_TRUE(s[0].contains(" dt=4.0/4.0/5.0 ")) << s[0].toStdString();
}

TEST_F(Probe, EventsAndTheOffSwitch)
{
    g_nowNs += 1'500'000'000;
    vn_probe_event("window hooked");
    // The clock began at 1 s and now reads 2.5 s; t counts from the probe's start, hence 1.500.
    EXPECT_EQ(lines("[FRAMEPROBE] EVT t=1.500 window hooked").size(), 1);
    EXPECT_EQ(vn_probe_now_ns(), g_nowNs);
    vnprobe::resetForTest(&fakeNow);
    qputenv("VN_FRAME_PROBE", "0");
    vnprobe::start();
    // start() has already read the variable, so clearing it keeps the probe off here and spares
    // later tests.
    qunsetenv("VN_FRAME_PROBE");
    EXPECT_FALSE(vnprobe::enabled());
    vn_probe_event("preview gate ON");
    swap(0, 0, 0);
    swap(50000, 1, 1);
    // The one line is from before the restart; the second event was dropped.
    EXPECT_EQ(lines("[FRAMEPROBE] EVT").size(), 1);
    EXPECT_TRUE(lines("[FRAMEPROBE] ABN").isEmpty());
    qputenv("VN_TEST_SWITCH_ON", "2");
    qputenv("VN_TEST_SWITCH_OFF", "0");
    qputenv("VN_TEST_SWITCH_TEXT", "yes");
    EXPECT_TRUE(vnprobe::envOn("VN_TEST_SWITCH_ON"));
    EXPECT_FALSE(vnprobe::envOn("VN_TEST_SWITCH_OFF"));
    EXPECT_FALSE(vnprobe::envOn("VN_TEST_SWITCH_TEXT"));
    EXPECT_FALSE(vnprobe::envOn(""));
}

}  // namespace
