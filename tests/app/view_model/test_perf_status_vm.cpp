// The performance status view model on a fake monitor, its timers on a manual clock.
#include "PerfStatusVM.h"
#include "VnScreenInfo.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

using vn::test::LogCapture;

namespace {

// Checks how the view model turns a monitor's readings into a level, displayed numbers and
// "[PerfStall]" log lines. A test sets the fake monitor's fields, then moves the manual clock or
// calls tick(), and the view model polls the fake through the PerfStatusSource interface. The
// fixture filters the captured log down to the status lines, so tests can count lines as well as
// read them. Readings persist between ticks until a test changes them, and a value of -1 stands
// for a metric that is not available.
class FakeMonitor final : public PerfStatusSource {
public:
    bool currentStream(PerfStreamFps* out) const override
    {
        // With no stream the caller's struct stays untouched, so the zeros expected after a loss
        // cannot come from here.
        if (has && out)
            *out = stream;
        return has;
    }
    int selectedCam() const override { return selected; }
    QList<PerfStreamFps> streams() const override { return all; }
    void updateSystemMetrics() override { ++metricUpdates; }
    void pruneStaleStreams() override { ++prunes; }
    double systemCpuPercent() const override { return cpu; }
    bool gpuAvailable() const override { return gpu >= 0; }
    int gpuPercent() const override { return gpu; }
    QString gpuName() const override { return gpuNameText; }

    void setPercent(int p)
    {
        has = true;
        stream.cam = 1;
        stream.expectedFps = 30;
        // Keeps the rate and the percentage consistent: 60 gives 30.0 * 60 / 100 = 18 fps, the
        // value the grading test reads back.
        stream.actualFps = 30.0 * p / 100;
        stream.percent = p;
    }

    bool has = false;
    PerfStreamFps stream;
    int selected = 1;
    QList<PerfStreamFps> all;
    double cpu = -1;
    int gpu = -1;
    QString gpuNameText;
    int metricUpdates = 0;
    int prunes = 0;
};

class PerfStatus : public ::testing::Test {
protected:
    QStringList statusLines() const
    {
        QStringList out;
        for (const QString& m : log_.messages())
            if (m.startsWith("[PerfStall]"))
                out << m;
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the view model, which takes
    // pointers into the fake and the clock, must stay last.
    LogCapture log_;
    vn::ManualClock clock_;
    FakeMonitor mon_;
    PerfStatusVM vm_{&mon_, clock_.clock(), [] { return nullptr; }};
};

}  // namespace

TEST_F(PerfStatus, GradesAndOneLinePerLevelChange)
{
    mon_.setPercent(95);
    vm_.start();
    std::vector<int> levels{vm_.level()};
    // start() has already graded 95 without any clock movement; these are the three one-second
    // ticks after it. The repeated 85 keeps level 2 and must add no line, hence four levels but
    // three lines.
    for (int p : {85, 85, 60}) {
        mon_.setPercent(p);
        clock_.advance(1000);
        levels.push_back(vm_.level());
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 2, 3}));
    const QStringList lines = statusLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("[PerfStall] state=good percent=95 "));
    EXPECT_TRUE(lines[1].startsWith("[PerfStall] state=mid percent=85 "));
    EXPECT_TRUE(lines[2].startsWith("[PerfStall] state=bad percent=60 "));
    EXPECT_EQ(vm_.percent(), 60);
    EXPECT_DOUBLE_EQ(vm_.fpsActual(), 18);
    EXPECT_TRUE(vm_.hasStream());
}

TEST_F(PerfStatus, SteadyStreamLogsEveryThirtyTicks)
{
    mon_.setPercent(100);
    vm_.start();
    std::vector<int> at;
    int seen = 0;
    for (int tick = 1; tick <= 65; ++tick) {
        // Tick 1 is the one start() runs itself, so 65 ticks take only 64 advances.
        if (tick > 1)
            clock_.advance(1000);
        if (statusLines().size() > seen) {
            seen = int(statusLines().size());
            at.push_back(tick);
        }
    }
    // The repeats fall on multiples of 30 counted from the first tick, not 30 ticks after the last
    // line, which would give 31 and 61.
    EXPECT_EQ(at, (std::vector<int>{1, 30, 60}));
    EXPECT_EQ(mon_.metricUpdates, 12);  // every 5 s over 64 s
    EXPECT_EQ(mon_.prunes, 12);
}

TEST_F(PerfStatus, LostStreamGivesOneIdleLineAndZeros)
{
    mon_.setPercent(92);
    vm_.start();
    // Only the flag drops; the fake still holds the 92 percent figures.
    mon_.has = false;
    clock_.advance(1000);
    EXPECT_EQ(vm_.level(), 0);
    EXPECT_EQ(vm_.percent(), 0);
    EXPECT_EQ(vm_.fpsActual(), 0);
    EXPECT_FALSE(vm_.hasStream());
    // Forty more idle ticks pass the 30-tick repeat, yet the count stays at two: an idle state is
    // not logged again.
    clock_.advance(40000);
    const QStringList lines = statusLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("[PerfStall] state=idle percent=0 cam=1 fps_expected=0 fps_capture=0 "
                                    "fps_output=n/a fps_preview=n/a fps_actual=0 drop=0.0% repeat=n/a "
                                    "arrive=n/a..n/a dispatch=n/a/n/a/n/a age=n/a/n/a/n/a cams=-"))
        << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(" sys_cpu="));
    EXPECT_FALSE(lines[1].contains(" gpu"));
}

TEST_F(PerfStatus, FullStatusLine)
{
    mon_.has = true;
    mon_.selected = 2;
    PerfStreamFps& s = mon_.stream;
    s.cam = 2;
    s.expectedFps = 30;
    s.captureFps = 29.5;
    s.outputFps = 24;
    s.previewFps = -1;
    s.actualFps = 24;
    s.percent = 80;
    s.previewRepeatMax = 3;
    // Distinct values in each slot reveal the printed order: dispatch and age print slots 1, 0, 2,
    // while arrive prints slots 1 and 2 only. The third makes the six significant digits visible.
    s.previewArrival[0] = 1, s.previewArrival[1] = 2, s.previewArrival[2] = 3;
    s.previewDispatchLag[0] = 4, s.previewDispatchLag[1] = 5, s.previewDispatchLag[2] = 6;
    s.previewFrameAge[0] = 7.5, s.previewFrameAge[1] = 8, s.previewFrameAge[2] = 1.0 / 3;
    PerfStreamFps other;
    other.cam = 5;
    other.expectedFps = 15;
    other.captureFps = 15;
    other.outputFps = 15;
    other.previewFps = -1;
    other.percent = 100;
    mon_.all = {s, other};
    mon_.cpu = 12.345;
    mon_.gpu = 40;
    mon_.gpuNameText = "llvmpipe";
    // Ticked by hand without start(), so exactly one line is logged.
    vm_.tick();
    const QStringList lines = statusLines();
    ASSERT_EQ(lines.size(), 1);
    // The drop is 100 - 80 = 20 percent, the star marks the selected camera 2, and a preview rate
    // of -1 prints as n/a.
    EXPECT_EQ(lines[0].toStdString(),
              ("[PerfStall] state=mid percent=80 cam=2 fps_expected=30 fps_capture=29.5 fps_output=24 "
               "fps_preview=n/a fps_actual=24 drop=20.0% repeat=3 arrive=2..3 dispatch=5/4/6 age=8/7.5/0.333333 "
               "cams=*[2]29.5/30.0/24/n/a=80% [5]15.0/15.0/15/n/a=100% sys_cpu=12.3% gpu=40% gpu_name=llvmpipe "
               "screen=" +
               VnScreenInfo::describe(nullptr))
                  .toStdString());
}
