// The inject pacer ticked by hand on a manual wall clock.
#include "ObsInjectPacer.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

FramePtr nv12(int w, int h, int64_t pts, uint8_t y = 50)
{
    FramePtr f(av_frame_alloc());
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_NV12;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 32), 0);
    memset(f->data[0], y, static_cast<size_t>(f->linesize[0]) * h);
    memset(f->data[1], 128, static_cast<size_t>(f->linesize[1]) * h / 2);
    f->pts = pts;
    f->color_trc = AVCOL_TRC_BT709;
    return f;
}

class Pacer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("VN_PACER_DEPTH"), QByteArray());
        pacer_.setInstallHook(false);
        pacer_.setClock(clock_.clock());
        pacer_.registerChannel(1, [this](AVFrame* f) {
            injected_.push_back(f->pts);
            lastY_ = f->data[0][0];
        });
    }
    void tick(int n = 1, qint64 stepMs = 33)
    {
        for (int i = 0; i < n; ++i) {
            pacer_.onTick();
            clock_.advance(stepMs);
        }
    }

    vn::ManualClock clock_{1'700'000'000'000};
    ObsInjectPacer pacer_;
    std::vector<int64_t> injected_;
    int lastY_ = -1;
};

TEST(PacerDepth, EnvironmentTable)
{
    struct Row {
        const char* text;
        int depth, prefill;
    } rows[] = {{nullptr, 4, 3}, {"0", 4, 3}, {"9", 4, 3}, {"abc", 4, 3}, {"-2", 4, 3},
                {"4x", 4, 3},    {"1", 1, 1}, {"2", 2, 1}, {"3", 3, 2},   {"8", 8, 7}};
    for (const Row& r : rows) {
        const int d = ObsInjectPacer::parseQueueDepth(r.text);
        EXPECT_EQ(d, r.depth) << (r.text ? r.text : "(unset)");
        EXPECT_EQ(ObsInjectPacer::prefillDepth(d), r.prefill) << (r.text ? r.text : "(unset)");
    }
    EXPECT_EQ(ObsInjectPacer::configuredQueueDepth(), 4);
}

TEST_F(Pacer, RegistrationLogsDepthPrefillAndRing)
{
    vn::test::LogCapture log;
    pacer_.registerChannel(2, [](AVFrame*) {});
    EXPECT_TRUE(
        log.contains("[PACER] channel registered, cam=2 queueDepth=4 (queue holds 3 frames) prefill=3 ringSize=6"));
    EXPECT_EQ(pacer_.channels(), (QList<quint32>{1, 2}));
    pacer_.registerChannel(3, {});  // empty inject function ignored
    EXPECT_EQ(pacer_.channels().size(), 2);
}

TEST_F(Pacer, PrefillThenOneFramePerTickWithUnderruns)
{
    vn::test::LogCapture log;
    for (int i = 1; i <= 2; ++i)
        pacer_.submitFrame(1, nv12(64, 36, i).get());
    EXPECT_TRUE(log.contains("[PACER] ring (re)built, cam=1 64x36 fmt=23 ringSize=6"));
    tick(3);  // below the prefill target of 3: nothing, nothing counted
    EXPECT_TRUE(injected_.empty());
    auto s = pacer_.stats(1);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.underrunTotal, 0);
    EXPECT_EQ(s.depth, 2);
    pacer_.submitFrame(1, nv12(64, 36, 3).get());
    tick(5);
    EXPECT_EQ(injected_, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(log.contains("[PACER] channel ready, cam=1 queued=3 target=3 elapsedMs=99"));
    s = pacer_.stats(1);
    EXPECT_EQ(s.underrunTotal, 2);
    EXPECT_DOUBLE_EQ(s.feedMs, 33.0);
    EXPECT_GT(s.underrunPerSec, 0);
    s = pacer_.stats(1);  // read-and-reset
    EXPECT_EQ(s.underrunPerSec, 0);
    EXPECT_EQ(s.underrunTotal, 2);
    pacer_.resetTotals();
    EXPECT_EQ(pacer_.stats(1).underrunTotal, 0);
    EXPECT_FALSE(pacer_.stats(42).valid);
}

// The queue holds the depth and two frames of ticks libobs skipped.
TEST_F(Pacer, SeventhFrameBeforeATickIsOneOverrunOfTheOldest)
{
    for (int i = 1; i <= 7; ++i)
        pacer_.submitFrame(1, nv12(64, 36, i, uint8_t(10 * i)).get());
    auto s = pacer_.stats(1);
    EXPECT_EQ(s.overrunTotal, 1);
    EXPECT_EQ(s.depth, 6);
    tick(6);
    EXPECT_EQ(injected_, (std::vector<int64_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(lastY_, 70);  // pixels were copied at submit
}

// The camera's frames come just before the ticks, so that each tick leaves the prefill
// queued. When libobs skips ticks, the frames of those ticks are shown late, none is lost
// then; the surplus goes later, one frame at a time, never two of three neighbours.
TEST_F(Pacer, FramesOfSkippedTicksAreShownLateAndTheSurplusGoesFrameByFrame)
{
    struct Row {
        int skipped;
    } rows[] = {{1}, {2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.skipped);
        const quint32 cam = 10 + quint32(r.skipped);
        std::vector<int64_t> injected;
        pacer_.registerChannel(cam, [&injected](AVFrame* f) { injected.push_back(f->pts); });
        int64_t pts = 1000 * r.skipped;
        const int64_t first = pts + 1;
        for (int i = 0; i < 3; ++i)
            pacer_.submitFrame(cam, nv12(64, 36, ++pts).get());
        for (int i = 0; i < 20; ++i) {
            pacer_.submitFrame(cam, nv12(64, 36, ++pts).get());
            tick(1);
        }
        // The frames queued for the skipped ticks and those submitted meanwhile.
        const int64_t due = pts - 2;
        for (int i = 0; i < r.skipped; ++i) {
            pacer_.submitFrame(cam, nv12(64, 36, ++pts).get());
            clock_.advance(33);
        }
        const int64_t resumed = pts + 1;
        for (int i = 0; i < 60; ++i) {
            pacer_.submitFrame(cam, nv12(64, 36, ++pts).get());
            tick(1);
        }
        std::vector<int64_t> lost;
        for (int64_t p = first, i = 0; p <= injected.back(); ++p) {
            if (i < int64_t(injected.size()) && injected[size_t(i)] == p)
                ++i;
            else
                lost.push_back(p);
        }
        ASSERT_EQ(lost.size(), size_t(r.skipped));
        for (int64_t p = due; p < resumed; ++p)
            EXPECT_EQ(std::count(lost.begin(), lost.end(), p), 0) << p << " was lost at the skipped ticks";
        // At most one frame per 100 ms of surplus: never two of three neighbours.
        for (size_t i = 1; i < lost.size(); ++i)
            EXPECT_GE(lost[i] - lost[i - 1], 3) << ::testing::PrintToString(lost);
        EXPECT_EQ(pacer_.stats(cam).depth, 3);
        pacer_.unregisterChannel(cam);
    }
}

// A frame that must go is the one most like the frame before it: a flash (three bright
// frames) that comes while libobs skips two ticks keeps its first frame and ends on time.
TEST_F(Pacer, TheSurplusGoesWhereThePictureChangesLeast)
{
    const auto y = [](int64_t p) { return uint8_t(p >= 26 && p <= 28 ? 235 : 16); };
    int64_t pts = 0;
    for (int i = 0; i < 3; ++i, ++pts)
        pacer_.submitFrame(1, nv12(64, 36, pts + 1, y(pts + 1)).get());
    const auto step = [&](bool skipped) {
        ++pts;
        pacer_.submitFrame(1, nv12(64, 36, pts, y(pts)).get());
        if (skipped)
            clock_.advance(33);
        else
            tick(1);
    };
    for (int i = 0; i < 20; ++i)
        step(false);
    step(true);
    step(true);
    for (int i = 0; i < 30; ++i)
        step(false);
    std::vector<int64_t> lost;
    for (int64_t p = 1, i = 0; p <= injected_.back(); ++p) {
        if (i < int64_t(injected_.size()) && injected_[size_t(i)] == p)
            ++i;
        else
            lost.push_back(p);
    }
    EXPECT_EQ(lost.size(), 2u);
    for (int64_t p : {25, 26, 29})
        EXPECT_EQ(std::count(lost.begin(), lost.end(), p), 0) << p << ": " << ::testing::PrintToString(lost);
}

// A camera at twice the canvas's rate during a steady motion (the picture brightens by 4,
// 5 and 3 levels in turn): the frames that must go are the oldest, every other one, so
// the motion keeps a regular step.
TEST_F(Pacer, ASteadyMotionLosesEveryOtherFrame)
{
    int64_t pts = 0;
    int level = 0;
    const auto submit = [&] {
        ++pts;
        level += int(3 + pts % 3);
        pacer_.submitFrame(1, nv12(64, 36, pts, uint8_t(level)).get());
    };
    for (int i = 0; i < 3; ++i)
        submit();
    for (int i = 0; i < 25; ++i) {
        submit();
        submit();
        tick(1);
    }
    ASSERT_GT(injected_.size(), 20u);
    for (size_t i = 10; i < injected_.size(); ++i)
        EXPECT_EQ(injected_[i] - injected_[i - 1], 2) << ::testing::PrintToString(injected_);
}

// The ring makes frames only as its queue needs them: a steady source keeps the
// prefill plus one, a burst no more than the queue depth, and every frame still queued
// comes out in order.
TEST_F(Pacer, RingGrowsOnlyToTheFramesQueued)
{
    EXPECT_EQ(pacer_.ringFrames(1), 0);
    int64_t pts = 0;
    for (int i = 0; i < 3; ++i)
        pacer_.submitFrame(1, nv12(64, 36, ++pts).get());
    EXPECT_EQ(pacer_.ringFrames(1), 3);
    for (int i = 0; i < 30; ++i) {  // one frame per tick
        tick(1);
        pacer_.submitFrame(1, nv12(64, 36, ++pts).get());
    }
    EXPECT_EQ(pacer_.ringFrames(1), 3);
    std::vector<int64_t> want;
    for (int64_t p = 1; p <= 30; ++p)
        want.push_back(p);
    EXPECT_EQ(injected_, want);

    for (int i = 0; i < 10; ++i)  // a burst: the queue keeps the newest six
        pacer_.submitFrame(1, nv12(64, 36, ++pts).get());
    EXPECT_EQ(pacer_.ringFrames(1), ObsInjectPacer::kDefaultDepth + ObsInjectPacer::kLateFrames);
    injected_.clear();
    tick(8);
    EXPECT_EQ(injected_, (std::vector<int64_t>{pts - 5, pts - 4, pts - 3, pts - 2, pts - 1, pts}));

    pacer_.submitFrame(1, nv12(128, 72, ++pts).get());  // a new size starts a new ring
    EXPECT_EQ(pacer_.ringFrames(1), 1);
    EXPECT_EQ(pacer_.ringFrames(42), -1);
}

TEST_F(Pacer, SlowSourceLeavesPrefillAfter500msWithTimeout)
{
    vn::test::LogCapture log;
    pacer_.submitFrame(1, nv12(64, 36, 1).get());
    tick(1, 250);
    tick(1, 250);
    tick(1, 1);  // 500 ms: still waiting
    EXPECT_TRUE(injected_.empty());
    tick(1);
    EXPECT_EQ(injected_, (std::vector<int64_t>{1}));
    EXPECT_TRUE(log.contains("[PACER] channel ready, cam=1 queued=1 target=3 (timeout) elapsedMs=501"));
}

TEST_F(Pacer, SizeChangeRebuildsAndRestartsPrefill)
{
    for (int i = 1; i <= 3; ++i)
        pacer_.submitFrame(1, nv12(64, 36, i).get());
    tick(1);
    EXPECT_EQ(injected_.size(), 1u);
    pacer_.submitFrame(1, nv12(128, 72, 10).get());
    EXPECT_EQ(pacer_.stats(1).depth, 1);  // queued frames discarded
    tick(2);
    EXPECT_EQ(injected_.size(), 1u);  // new prefill phase
}

TEST_F(Pacer, UnregisteredChannelDropsFrames)
{
    vn::test::LogCapture log;
    pacer_.unregisterChannel(1);
    EXPECT_TRUE(log.contains("[PACER] channel unregistered, cam=1"));
    pacer_.submitFrame(1, nv12(64, 36, 1).get());
    tick(20);
    EXPECT_TRUE(injected_.empty());
    EXPECT_FALSE(pacer_.stats(1).valid);
}

TEST_F(Pacer, PeriodicLogEveryFiveSeconds)
{
    vn::test::LogCapture log;
    for (int i = 0; i < 200; ++i) {
        pacer_.submitFrame(1, nv12(64, 36, i).get());
        tick(1);
    }
    EXPECT_TRUE(log.contains("[PACER] cam=1 depth(avg)="));
    EXPECT_TRUE(log.contains("/4 depth(now)="));
}

}  // namespace
