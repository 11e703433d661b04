// Canvas frame timing and the network lag gauge on manual clocks.
#include "CanvasCapture.h"
#include "CanvasFrameTiming.h"
#include "VnNetLagGauge.h"

#include <gtest/gtest.h>

#include <obs.h>
#include <string>
#include <vector>

namespace {

constexpr qint64 kWall0 = 1'700'000'000'000;
constexpr qint64 kMono0 = 100'000;

class Timing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run as is (the switch's default) and with VN_CANVAS_USB_SRC_PTS=0 (see CMakeLists).
        const QByteArray sw = qgetenv("VN_CANVAS_USB_SRC_PTS");
        ASSERT_TRUE(sw.isEmpty() || sw == "0");
        ASSERT_EQ(CanvasCapture::usbSourceAxisEnabled(), sw.isEmpty());
        CanvasCapture::resetRecordsForTest();
        VnNetLagGauge::resetForTest();
        VnNetLagGauge::setClock(wall_.clock());
    }
    void TearDown() override
    {
        VnNetLagGauge::setClock(vn::Clock::wall());
        VnNetLagGauge::resetForTest();
        CanvasCapture::resetRecordsForTest();
    }
    void step(qint64 ms)
    {
        wall_.advance(ms);
        mono_.advance(ms);
    }
    // A frame libobs composed `agoMs` before now.
    long long frame(qint64 agoMs = 0)
    {
        return timing_.next(static_cast<uint64_t>(mono_.nowMs() - agoMs) * 1000000ull);
    }
    void feedLag(long long lag)
    {
        VnNetLagGauge::heartbeat();
        VnNetLagGauge::feed(lag);
    }

    vn::ManualClock wall_{kWall0};
    vn::ManualClock mono_{kMono0};
    std::vector<std::string> lines_;
    CanvasFrameTiming timing_{[this](const std::string& l) { lines_.push_back(l); }, mono_.clock(), wall_.clock()};
};

TEST_F(Timing, UsbOnlyCanvasFollowsComposeWallClockStrictlyIncreasing)
{
    EXPECT_EQ(timing_.mode(), -1);
    EXPECT_EQ(frame(5), kWall0 - 5);
    EXPECT_EQ(timing_.mode(), CanvasFrameTiming::ComposeWall);
    // With the USB source axis on, its line is due at the first frame.
    EXPECT_EQ(lines_.empty(), !CanvasCapture::usbSourceAxisEnabled());
    EXPECT_EQ(timing_.bridge(), 0);
    // Same wall time again: raised to the last pts + 1.
    EXPECT_EQ(frame(5), kWall0 - 4);
    EXPECT_EQ(frame(5), kWall0 - 3);
    step(33);
    EXPECT_EQ(frame(5), kWall0 + 28);
    EXPECT_EQ(timing_.counters().fallback, 4u);
    EXPECT_EQ(timing_.counters().monoGuard, 2u);
}

// A USB camera on display: its pictures keep their capture time by default; with the switch
// off they take the compose wall clock.
TEST_F(Timing, UsbCanvasWithFreshDisplayedTimestampTakesItsCaptureTime)
{
    const bool axis = CanvasCapture::usbSourceAxisEnabled();
    CanvasCapture::pushRenderedPts(wall_.nowMs() - 40, kWall0 - 120);
    EXPECT_EQ(frame(5), axis ? kWall0 - 120 : kWall0 - 5);
    EXPECT_EQ(timing_.mode(), axis ? CanvasFrameTiming::UsbSourceAxis : CanvasFrameTiming::ComposeWall);
    // The same source frame shown again: one millisecond later, strictly increasing.
    step(33);
    EXPECT_EQ(frame(5), axis ? kWall0 - 119 : kWall0 + 28);
    // The next one, tapped in the tick of this frame.
    CanvasCapture::pushRenderedPts(wall_.nowMs() - 5, kWall0 - 87);
    step(33);
    EXPECT_EQ(frame(5), axis ? kWall0 - 87 : kWall0 + 61);
    EXPECT_EQ(timing_.counters().usbFrames, axis ? 3u : 0u);
    EXPECT_EQ(timing_.counters().fallback, 3u);
    EXPECT_EQ(timing_.bridge(), 0);
}

TEST_F(Timing, FreshDisplayedTimestampGivesDisplayAxisPlus30)
{
    feedLag(400);
    CanvasCapture::pushRenderedPts(wall_.nowMs(), wall_.nowMs() - 400);
    EXPECT_EQ(frame(), kWall0 - 400 + 30);
    EXPECT_EQ(timing_.mode(), CanvasFrameTiming::DisplayAxis);
    EXPECT_EQ(timing_.counters().axisSwitch, 1u);
}

TEST_F(Timing, JumpOf600IsHeldTwoFramesThenFollowedAndBridged)
{
    std::vector<long long> pts;
    long long src = kWall0 - 400;
    for (int i = 0; i < 10; ++i) {
        feedLag(400);
        src += i == 5 ? 633 : 33;
        CanvasCapture::pushRenderedPts(wall_.nowMs(), src);
        pts.push_back(frame());
        step(33);
    }
    const long long d4 = kWall0 - 400 + 5 * 33;  // displayed at frame 4
    EXPECT_EQ(pts[4], d4 + 30);
    EXPECT_EQ(pts[5], pts[4] + 33);  // held
    EXPECT_EQ(pts[6], pts[5] + 33);  // held
    EXPECT_EQ(timing_.counters().spikeBlk, 2u);
    EXPECT_EQ(timing_.counters().spikeConf, 1u);
    // Followed on the third frame; the confirm event builds a bridge that continues one
    // frame after the last pts, then closes 8 ms per frame.
    EXPECT_EQ(pts[7], pts[6] + 33);
    EXPECT_EQ(pts[8], pts[7] + 33 + 8);
    EXPECT_EQ(pts[9], pts[8] + 33 + 8);
    EXPECT_EQ(timing_.bridge(), -600 + 16);
    ASSERT_GE(lines_.size(), 3u);
    EXPECT_EQ(lines_[0].rfind("[CANVAS-SPIKE-GATE] blocked jump=633ms", 0), 0u) << lines_[0];
    EXPECT_EQ(lines_[1].rfind("[CANVAS-SPIKE-GATE] real jump confirmed: follow to ", 0), 0u) << lines_[1];
    EXPECT_NE(lines_[2].find("[CANVAS-AXIS-BRIDGE] built: gap=-600ms | event=confirm | mode=0"), std::string::npos)
        << lines_[2];
}

TEST_F(Timing, StalledDisplayedTimestampFallsBackToAnchorThenLag)
{
    feedLag(400);
    CanvasCapture::pushRenderedPts(wall_.nowMs(), kWall0 - 400);
    const long long first = frame();
    step(501);
    feedLag(400);
    // From the anchor (first + 501), bridged from the switch: one frame after the last.
    EXPECT_EQ(frame(), first + 33);
    EXPECT_EQ(timing_.mode(), CanvasFrameTiming::LagAxis);
    EXPECT_EQ(timing_.counters().b2Anc, 1u);
    EXPECT_EQ(timing_.bridge(), 33 - 501);
    step(30000);
    feedLag(400);
    // Anchor too old: wall minus the lag, the bridge decaying.
    EXPECT_EQ(frame(), wall_.nowMs() - 400 + (33 - 501 + 8));
    EXPECT_EQ(timing_.counters().b2Ema, 1u);
}

struct GapCase {
    long long composeAgo;  // ms before now of the mode-2 frames
    long long lag;         // gauge lag of the mode-1 frame
    long long gap;
};

class TimingGap : public Timing, public ::testing::WithParamInterface<GapCase> {};

// A mode-2 frame, then the gauge turns valid (mode 1: wall minus the lag): the gap is
// lag - composeAgo.
TEST_P(TimingGap, SwitchBridgesByGap)
{
    const GapCase c = GetParam();
    const long long last = frame(c.composeAgo);
    ASSERT_EQ(last, kWall0 - c.composeAgo);
    step(33);
    feedLag(c.lag);
    const long long raw = wall_.nowMs() - c.lag;
    const long long pts = frame();
    ASSERT_EQ(timing_.mode(), CanvasFrameTiming::LagAxis);
    ASSERT_EQ(last - raw + 33, c.gap);
    step(33);
    feedLag(c.lag);
    const long long next = frame();
    const long long a = c.gap < 0 ? -c.gap : c.gap;
    if (a < 17) {
        EXPECT_EQ(pts, raw);
        EXPECT_EQ(timing_.bridge(), 0);
        EXPECT_EQ(next, raw + 33);
    } else if (a <= 1000) {
        EXPECT_EQ(pts, last + 33);
        EXPECT_EQ(next - pts, 33 + (c.gap < 0 ? 8 : -8));
    } else {
        EXPECT_EQ(pts, raw);
        EXPECT_EQ(next, raw + 33);
        ASSERT_FALSE(lines_.empty());
        EXPECT_EQ(lines_.back(), "[CANVAS-AXIS-BRIDGE] pass-through: gap=" + std::to_string(c.gap) +
                                     "ms exceeds bridge cap (event=axisSwitch, pass=1)");
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, TimingGap,
                         ::testing::Values(GapCase{410, 400, -10}, GapCase{600, 400, -200}, GapCase{1900, 400, -1500}));

// A network camera's frame shown again keeps its capture time (1 ms later, a repeat), also
// when libobs skipped ticks, so the next frame is not pushed past its own capture time.
TEST_F(Timing, VntpSourceRepeatedFrameKeepsItsCaptureTime)
{
    int src = 0;
    CanvasCapture::setVntpSource(&src, true);
    CanvasCapture::setDisplayedSource(&src);
    CanvasCapture::pushRenderedPts(wall_.nowMs() - 10, kWall0 - 300, &src);
    EXPECT_EQ(frame(), kWall0 - 300);
    // Repeats at the next tick and after two skipped ticks.
    for (const qint64 tick : {33, 100}) {
        step(tick);
        EXPECT_EQ(frame(), kWall0 - 300 + (tick == 33 ? 1 : 2)) << tick;
    }
    // The next camera frame, tapped in this tick, takes its own capture time.
    step(33);
    CanvasCapture::pushRenderedPts(wall_.nowMs() - 10, kWall0 - 267, &src);
    EXPECT_EQ(frame(), kWall0 - 267);
    CanvasCapture::setVntpSource(&src, false);
}

// The tap keys each frame by its tick's wall time and the canvas looks it up by its compose
// time, each rounded to whole ms on its own: a key a ms or two off either way still names
// the frame of that tick, for a USB camera (on its source axis) and a network camera.
TEST_F(Timing, EachTickTakesTheCaptureTimeOfItsOwnFrameWhenTheKeyIsAMillisecondOff)
{
    int src = 0;
    for (const bool network : {false, true}) {
        if (!network && !CanvasCapture::usbSourceAxisEnabled())
            continue;
        for (const long long keyOff : {-2, -1, 0, 1, 2}) {
            CanvasCapture::resetRecordsForTest();
            CanvasCapture::setVntpSource(&src, network);
            CanvasCapture::setDisplayedSource(&src);
            CanvasFrameTiming timing{[](const std::string&) {}, mono_.clock(), wall_.clock()};
            for (int i = 0; i < 6; ++i) {
                step(33);
                const long long capture = wall_.nowMs() - 300;
                CanvasCapture::pushRenderedPts(wall_.nowMs() - 5 + keyOff, capture, &src);
                EXPECT_EQ(timing.next(static_cast<uint64_t>(mono_.nowMs() - 5) * 1000000ull), capture)
                    << (network ? "network" : "usb") << " key " << keyOff << " ms off, tick " << i;
            }
        }
    }
    CanvasCapture::setVntpSource(&src, false);
    CanvasCapture::setDisplayedSource(nullptr);
}

// A busy canvas hands a tick's frame over long after its compose (the first frames after a
// stall, over half a second): the frame still takes the capture time of the camera frame
// that tick showed, not that of a newer one rendered meanwhile, on the USB source axis and
// the display axis alike.
TEST_F(Timing, FrameHandedOverLateTakesTheCaptureTimeOfItsOwnTick)
{
    // Rendered every 100 ms (about 10 a second under load), each frame shown 140 ms after
    // its capture: the ring's 16 entries reach 1.5 s back.
    for (int i = 0; i < 20; ++i) {
        step(100);
        CanvasCapture::pushRenderedPts(wall_.nowMs(), wall_.nowMs() - 140);
    }
    for (const bool display : {false, true}) {
        if (!display && !CanvasCapture::usbSourceAxisEnabled())
            continue;
        if (display)
            feedLag(400);
        for (const qint64 pipe : {200, 500, 600, 900, 1500}) {
            CanvasFrameTiming timing{[](const std::string&) {}, mono_.clock(), wall_.clock()};
            const long long own = wall_.nowMs() - pipe - 140;
            EXPECT_EQ(timing.next(static_cast<uint64_t>(mono_.nowMs() - pipe) * 1000000ull),
                      display ? own + CanvasFrameTiming::kDisplayBiasMs : own)
                << (display ? "display" : "usb") << " axis, composed " << pipe << " ms before";
            EXPECT_EQ(timing.mode(), display ? CanvasFrameTiming::DisplayAxis : CanvasFrameTiming::UsbSourceAxis);
        }
    }
}

TEST_F(Timing, RenderedRingLookups)
{
    EXPECT_EQ(CanvasCapture::renderedPtsAt(kWall0), -1);
    int shown = 0, other = 0;
    CanvasCapture::setDisplayedSource(&shown);
    CanvasCapture::pushRenderedPts(100, 1000, &other);
    EXPECT_EQ(CanvasCapture::tapForeignDropCount(), 1u);
    EXPECT_EQ(CanvasCapture::renderedPtsMs(), 0);
    for (int i = 1; i <= 20; ++i)
        CanvasCapture::pushRenderedPts(100 * i, 1000 * i, &shown);
    EXPECT_EQ(CanvasCapture::renderedPtsAt(99), -1);
    EXPECT_EQ(CanvasCapture::renderedPtsAt(450), -1);    // overwritten: the ring keeps 16
    EXPECT_EQ(CanvasCapture::renderedPtsAt(550), 5000);  // oldest kept
    EXPECT_EQ(CanvasCapture::renderedPtsAt(1999), 19000);
    EXPECT_EQ(CanvasCapture::renderedPtsAt(5000), 20000);
    CanvasCapture::setDisplayedSource(nullptr);
    CanvasCapture::pushRenderedPts(2100, 21000, &other);
    EXPECT_EQ(CanvasCapture::renderedPtsMs(), 21000);
}

TEST_F(Timing, ObsInputRecords)
{
    const long long first = CanvasCapture::getNextObsInputSeq();
    EXPECT_EQ(CanvasCapture::getNextObsInputSeq(), first + 1);
    for (long long i = 0; i < 101; ++i)
        CanvasCapture::recordObsInput(i, i, -i);
    CanvasCapture::recordObsInput(500, 7, 8);
    EXPECT_EQ(CanvasCapture::getObsInputInfo(0), std::make_pair(-1LL, -1LL));  // cleared at 101
    EXPECT_EQ(CanvasCapture::getObsInputInfo(500), std::make_pair(7LL, 8LL));
    EXPECT_EQ(CanvasCapture::getObsInputInfo(500), std::make_pair(-1LL, -1LL));  // taken out
}

TEST(CanvasColor, OutputColorTable)
{
    struct Row {
        int cs, range;
        AVColorSpace space;
        AVColorRange r;
    } rows[] = {
        {VIDEO_CS_601, VIDEO_RANGE_FULL, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG},
        {VIDEO_CS_601, VIDEO_RANGE_PARTIAL, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
        {VIDEO_CS_709, VIDEO_RANGE_PARTIAL, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {VIDEO_CS_SRGB, VIDEO_RANGE_PARTIAL, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {VIDEO_CS_DEFAULT, VIDEO_RANGE_DEFAULT, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {VIDEO_CS_2100_PQ, VIDEO_RANGE_FULL, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
    };
    for (const Row& row : rows) {
        AVColorSpace s{};
        AVColorRange r{};
        CanvasCapture::colorInfoFor(row.cs, row.range, s, r);
        EXPECT_EQ(s, row.space) << row.cs;
        EXPECT_EQ(r, row.r) << row.cs;
    }
    AVColorSpace s = AVCOL_SPC_RGB;
    AVColorRange r = AVCOL_RANGE_UNSPECIFIED;
    EXPECT_FALSE(CanvasCapture::getOutputColorInfo(s, r));  // no OBS video in this process
    EXPECT_EQ(s, AVCOL_SPC_RGB);
}

class Gauge : public Timing {};

TEST_F(Gauge, BeforeHeartbeatIgnoresSamples)
{
    VnNetLagGauge::setClock(vn::Clock::wall());
    VnNetLagGauge::feed(400);
    long long lag = -7;
    EXPECT_FALSE(VnNetLagGauge::query(lag));
    EXPECT_EQ(lag, -7);
    EXPECT_EQ(VnNetLagGauge::clampCount(), 0);
}

TEST_F(Gauge, ClampSnapSmoothAndStale)
{
    VnNetLagGauge::heartbeat();
    VnNetLagGauge::feed(150);
    VnNetLagGauge::feed(12000);
    EXPECT_EQ(VnNetLagGauge::clampCount(), 2);
    long long lag = 0;
    EXPECT_FALSE(VnNetLagGauge::query(lag));
    VnNetLagGauge::feed(800);
    ASSERT_TRUE(VnNetLagGauge::query(lag));
    EXPECT_EQ(lag, 800);
    VnNetLagGauge::feed(1200);  // 800 + 400/128 = 803.125
    ASSERT_TRUE(VnNetLagGauge::query(lag));
    EXPECT_EQ(lag, 803);
    EXPECT_EQ(VnNetLagGauge::snapCount(), 0);
    VnNetLagGauge::feed(1400);  // 597 away: replaces
    ASSERT_TRUE(VnNetLagGauge::query(lag));
    EXPECT_EQ(lag, 1400);
    EXPECT_EQ(VnNetLagGauge::snapCount(), 1);
    EXPECT_EQ(VnNetLagGauge::lastInstLag(), 1400);
    wall_.advance(2000);
    EXPECT_TRUE(VnNetLagGauge::query(lag));
    wall_.advance(1);
    EXPECT_FALSE(VnNetLagGauge::query(lag));
    // Heartbeat stale too: ignored, nothing counted.
    VnNetLagGauge::feed(1400);
    EXPECT_FALSE(VnNetLagGauge::query(lag));
    VnNetLagGauge::heartbeat();
    VnNetLagGauge::feed(1500);  // continues from the old estimate
    ASSERT_TRUE(VnNetLagGauge::query(lag));
    EXPECT_EQ(lag, 1400 + 100 / 128);
}

}  // namespace
