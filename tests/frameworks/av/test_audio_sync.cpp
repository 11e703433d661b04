// The multi-line synchroniser: registry, alignment, late drops, resets, xrun mark,
// drift over simulated time, stopping.
#include "AudioSyncHandlerWrapper.h"
#include "AudioTestUtil.h"
#include "StreamMultipleAudioSyncHandler.h"
#include "VnTestSupport.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <random>

using namespace audiotest;

namespace {

constexpr int kBlock = 960;

// Float stereo 48 kHz frame of one block, left and right from the given samples.
AVFrame* stereoBlock(const float* left, const float* right, int64_t pts, int count = kBlock)
{
    std::vector<float> inter(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        inter[2 * i] = left ? left[i] : 0.f;
        inter[2 * i + 1] = right ? right[i] : 0.f;
    }
    return makeFrame(inter.data(), count, AV_SAMPLE_FMT_FLT, 48000, 2, pts);
}

AVFrame* constantBlock(float v, int64_t pts)
{
    std::vector<float> s(kBlock, v);
    return stereoBlock(s.data(), s.data(), pts);
}

struct Collected {
    std::mutex m;
    std::vector<float> left, right;
    std::vector<int64_t> pts;
    std::vector<intptr_t> opaque;
    int blocks = 0;

    int count()
    {
        std::lock_guard<std::mutex> lk(m);
        return blocks;
    }
    int onFloat(AVFrame* f)
    {
        std::lock_guard<std::mutex> lk(m);
        const float* p = reinterpret_cast<const float*>(f->data[0]);
        for (int i = 0; i < f->nb_samples; ++i) {
            left.push_back(p[2 * i]);
            right.push_back(p[2 * i + 1]);
        }
        pts.push_back(f->pts);
        opaque.push_back(reinterpret_cast<intptr_t>(f->opaque));
        ++blocks;
        return 0;
    }
};

// Lag (in samples) at which `b` best matches `a`: b[i] ~ a[i + lag]. A coarse
// search every 8 samples (the signals are band-limited), then a fine one.
int bestLag(const std::vector<float>& a, const std::vector<float>& b, int maxLag)
{
    const int n = int(std::min(a.size(), b.size()));
    auto corr = [&](int lag) {
        double acc = 0;
        for (int i = std::max(0, -lag); i < n && i + lag < n; ++i)
            acc += double(a[size_t(i + lag)]) * double(b[size_t(i)]);
        return acc;
    };
    auto search = [&](int from, int to, int step) {
        double best = -1e300;
        int bestL = from;
        for (int lag = from; lag <= to; lag += step) {
            const double c = corr(lag);
            if (c > best) {
                best = c;
                bestL = lag;
            }
        }
        return bestL;
    };
    const int coarse = search(-maxLag, maxLag, 8);
    return search(coarse - 8, coarse + 8, 1);
}

// Thread-safe capture of the log lines that contain a tag, for tests that read
// while the mixing threads are still logging.
class TagLog {
public:
    explicit TagLog(std::vector<std::string> tags)
    {
        std::lock_guard<std::mutex> lk(mutex());
        tags_() = std::move(tags);
        lines_().clear();
        prev_ = qInstallMessageHandler(&TagLog::handler);
    }
    ~TagLog() { qInstallMessageHandler(prev_); }
    bool contains(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lk(mutex());
        for (const auto& l : lines_())
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& tags_()
    {
        static std::vector<std::string> t;
        return t;
    }
    static std::vector<std::string>& lines_()
    {
        static std::vector<std::string> l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        const std::string m = msg.toStdString();
        std::lock_guard<std::mutex> lk(mutex());
        for (const auto& t : tags_())
            if (m.find(t) != std::string::npos)
                lines_().push_back(m);
    }
    QtMessageHandler prev_ = nullptr;
};

}  // namespace

TEST(AudioSyncRegistry, LinesTakeTheLowestFreeSlot)
{
    StreamMultipleAudioSyncHandler h;
    EXPECT_EQ(h.addAudioLine(0, AUDIO_LINE_USB), -1);
    ASSERT_EQ(h.addAudioLine(10, AUDIO_LINE_USB), 0);
    ASSERT_EQ(h.addAudioLine(11, AUDIO_LINE_USB), 0);
    ASSERT_EQ(h.addAudioLine(12, AUDIO_LINE_USB), 0);
    EXPECT_EQ(h.addAudioLine(12, AUDIO_LINE_USB), -1);
    EXPECT_EQ(h.getAudioLine(), (std::set<uint32_t>{0, 1, 2}));
    h.delAudioLine(11);
    EXPECT_FALSE(h.isAudioLineExist(11));
    ASSERT_EQ(h.addAudioLine(13, AUDIO_LINE_USB), 0);
    EXPECT_EQ(h.getAudioLine(), (std::set<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(h.isAudioLineExist(13));
    for (uint64_t id = 100; h.getAudioLine().size() < 16; ++id)
        ASSERT_EQ(h.addAudioLine(id, AUDIO_LINE_USB), 0);
    EXPECT_EQ(h.addAudioLine(999, AUDIO_LINE_USB), -1);
    EXPECT_EQ(h.getAudioLine().size(), 16u);

    h.selAudioLine(13);
    EXPECT_EQ(h.getAudioLine(), (std::set<uint32_t>{1}));
    h.destoryAudioLine();
    EXPECT_EQ(h.addAudioLine(50, AUDIO_LINE_USB), -1);
}

TEST(AudioSyncRegistry, MixerChoiceAndBufferDepth)
{
    vn::test::LogCapture log;
    StreamMultipleAudioSyncHandler h;
    h.addAudioLine(1, AUDIO_LINE_USB);
    h.resetBufferDepth();
    EXPECT_EQ(h.getUsbReadyFrameNum(), 1);
    EXPECT_EQ(h.getNetReadyFrameNum(), 1);
    EXPECT_FALSE(log.contains("[MIXER]"));
    h.addAudioLine(2, AUDIO_LINE_NETWORK);
    h.resetBufferDepth();
    EXPECT_EQ(h.getActiveMixerType(), MIXER_AI);
    EXPECT_TRUE(log.contains("[MIXER] AiMixer (BeamformIt) enabled | mode: Mixed(USB+Network)"));
    EXPECT_EQ(h.getUsbReadyFrameNum(), 2);
    EXPECT_EQ(h.getNetReadyFrameNum(), 5);
    h.delAudioLine(2);
    EXPECT_EQ(h.getActiveMixerType(), MIXER_GENERAL);
    EXPECT_TRUE(log.contains("[MIXER] GeneralMixer enabled | reason: single-device"));
    h.addAudioLine(3, AUDIO_LINE_USB);
    h.resetBufferDepth();
    EXPECT_EQ(h.getUsbReadyFrameNum(), 3);
    log.clear();
    h.resetBufferDepth();
    EXPECT_FALSE(log.contains("[DEVICE] Buffer depth reset")) << "unchanged depths log nothing";
    h.delAudioLine(777);  // unmapped: nothing happens
    EXPECT_EQ(h.getAudioLine().size(), 2u);
}

class AudioSyncAlign : public ::testing::TestWithParam<int> {};

// Line B's frames carry audio `offset` ms newer than line A's frames delivered
// beside them; by pts both cover the same instants and must come out together,
// within the 20 ms block grid of the mix-in rule (a chunk joins the block whose pts
// lies within one block of its own).
TEST_P(AudioSyncAlign, LinesOffsetByKnownMsComeOutAligned)
{
    const int offset = GetParam();
    vn::test::LogCapture log;
    vn::ManualClock wallClock(100000);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    Collected out;
    h.setMixerOutCallback([&](AVFrame* f) { return out.onFloat(f); });
    ASSERT_EQ(h.addAudioLine(1, AUDIO_LINE_USB), 0);
    ASSERT_EQ(h.addAudioLine(2, AUDIO_LINE_USB), 0);

    std::mt19937 rng(42);
    std::normal_distribution<float> nd(0.f, 0.2f);
    std::vector<float> noise(48 * 2000);
    for (auto& s : noise)
        s = nd(rng);
    // Band-limit it so the correlation peak is wider than the coarse search step.
    std::vector<float> smooth(noise.size(), 0.f);
    for (size_t i = 32; i < noise.size(); ++i) {
        float acc = 0;
        for (size_t j = 0; j < 32; ++j)
            acc += noise[i - j];
        smooth[i] = acc / 8.f;
    }
    noise.swap(smooth);
    const int64_t T0 = 100000;
    const int frames = 30;
    for (int k = 0; k < frames; ++k) {
        // Absolute sample index of pts P: (P - T0) * 48.
        const int64_t ptsA = T0 + 20 * k, ptsB = T0 + offset + 20 * k;
        AVFrame* a = stereoBlock(noise.data() + (ptsA - T0) * 48, nullptr, ptsA);
        AVFrame* b = stereoBlock(nullptr, noise.data() + (ptsB - T0) * 48, ptsB);
        EXPECT_EQ(h.addAudioData(1, a), 0);
        EXPECT_EQ(h.addAudioData(2, b), 0);
        av_frame_free(&a);
        av_frame_free(&b);
    }
    ASSERT_TRUE(h.isMixerStarted());
    // All data is in place before mixing begins, so the result does not depend on
    // thread timing.
    h.startMixer();
    ASSERT_TRUE(vn::test::waitUntil([&] { return out.count() >= 20; }, 5000));
    h.stopMixer();

    std::vector<float> L, R;
    {
        std::lock_guard<std::mutex> lk(out.m);
        L.assign(out.left.begin(), out.left.begin() + 20 * kBlock);
        R.assign(out.right.begin(), out.right.begin() + 20 * kBlock);
    }
    // In arrival order B runs `offset` ms ahead of A; after alignment by pts the
    // two agree to within one block.
    const int lag = bestLag(L, R, 48 * 300);
    EXPECT_LE(std::abs(lag), kBlock) << "offset " << offset << " lag " << lag;
    if (offset % 20 == 0) {
        EXPECT_EQ(lag, 0) << "both lines are taken at their own pts";
    }
    // The reference line's chunks older than the mix went at its start: none comes late.
    EXPECT_FALSE(log.contains("[PTS_TOO_LATE]"));
}

INSTANTIATE_TEST_SUITE_P(Offsets, AudioSyncAlign, ::testing::Values(100, 40, 50, 230));

TEST(AudioSyncLate, LateLineChunksAreDropped)
{
    vn::test::LogCapture log;
    StreamMultipleAudioSyncHandler h;
    Collected out;
    h.setMixerOutCallback([&](AVFrame* f) { return out.onFloat(f); });
    h.addAudioLine(1, AUDIO_LINE_USB);
    for (int k = 0; k < 3; ++k) {
        AVFrame* f = constantBlock(0.1f * float(k + 1), 1000 + 20 * k);
        h.addAudioData(1, f);
        av_frame_free(&f);
    }
    // The mix starts at the newest block queued when the line started (1020, the second)
    // and drops the one before it; 1020 and 1040 are mixed at their own pts.
    EXPECT_EQ(h.mixerPts(), 1020);
    EXPECT_EQ(h.lineQueueSize(1), 2u);
    h.startMixer();
    ASSERT_TRUE(vn::test::waitUntil([&] { return out.count() >= 1; }, 5000));
    h.stopMixer();
    // The first mixed block is the chunk of 1020 (0.2), stamped with its own time.
    std::lock_guard<std::mutex> lk(out.m);
    ASSERT_FALSE(out.pts.empty());
    EXPECT_EQ(out.pts[0], 1020);
    EXPECT_NEAR(out.left[0], 0.2f, 1e-4f);
}

TEST(AudioSyncReset, ResetCompletesWithoutDeliveringStaleBlocks)
{
    vn::ManualClock wallClock(5000);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    Collected out;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    h.setMixerOutCallback([&](AVFrame* f) {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();
        }
        return out.onFloat(f);
    });
    h.addAudioLine(1, AUDIO_LINE_USB);
    int64_t pts = 5000;
    for (int k = 0; k < 20; ++k, pts += 20) {
        AVFrame* f = constantBlock(0.25f, pts);
        h.addAudioData(1, f);
        av_frame_free(&f);
    }
    h.startMixer();
    entered.get_future().wait();
    for (int i = 0; i < 10; ++i)
        h.requestMixFrame();
    h.resetRefPts();
    release.set_value();
    ASSERT_TRUE(vn::test::waitUntil(
        [&] { return h.resetState() == StreamMultipleAudioSyncHandler::RstStateDataIn && out.count() >= 1; }, 5000));
    EXPECT_EQ(out.count(), 1) << "blocks queued before the reset are never delivered";

    AVFrame* f = constantBlock(0.5f, pts);
    EXPECT_EQ(h.addAudioData(1, f), -1) << "the frame that completes the reset is dropped";
    av_frame_free(&f);
    EXPECT_EQ(h.resetState(), StreamMultipleAudioSyncHandler::RstStateIdle);
    for (int k = 0; k < 12; ++k) {
        pts += 20;
        AVFrame* g = constantBlock(0.5f, pts);
        h.addAudioData(1, g);
        av_frame_free(&g);
        h.requestMixFrame();
    }
    ASSERT_TRUE(vn::test::waitUntil([&] { return out.count() >= 4; }, 5000));
    h.stopMixer();
    std::lock_guard<std::mutex> lk(out.m);
    for (size_t i = size_t(kBlock); i < out.left.size(); ++i)
        ASSERT_NE(out.left[i], 0.25f) << "stale sample at " << i;
}

// A block whose mixing began before a reset is queued for output only after the
// reset emptied that queue; it must not reach the owner once the reset completes.
// The installed AI mixer holds the mixing thread inside that block, the callback
// holds the output thread, so the order is fixed without timing.
TEST(AudioSyncReset, BlockMixedAcrossResetIsNeverDelivered)
{
    vn::ManualClock wallClock(5000);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    Collected out;
    std::promise<void> outEntered, mixEntered, outRelease, mixRelease;
    std::shared_future<void> outReleased = outRelease.get_future().share();
    std::shared_future<void> mixReleased = mixRelease.get_future().share();
    std::atomic<int> outCalls{0}, mixCalls{0};
    h.setMixerOutCallback([&](AVFrame* f) {
        if (outCalls.fetch_add(1) == 0) {
            outEntered.set_value();
            outReleased.wait();
        }
        return out.onFloat(f);
    });
    h.setAiMixer([&](float* o, float** in, uint32_t n, uint32_t ch, uint32_t samples) {
        if (mixCalls.fetch_add(1) == 1) {
            mixEntered.set_value();
            mixReleased.wait();
        }
        std::fill(o, o + ch * samples, 0.f);
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; in[j] && i < ch * samples; ++i)
                o[i] += in[j][i];
        return samples;
    });
    h.addAudioLine(1, AUDIO_LINE_USB);
    h.addAudioLine(2, AUDIO_LINE_NETWORK);
    ASSERT_EQ(h.getActiveMixerType(), MIXER_AI);
    int64_t pts = 5000;
    for (int k = 0; k < 20; ++k, pts += 20) {
        AVFrame* f = constantBlock(0.25f, pts);
        h.addAudioData(1, f);
        av_frame_free(&f);
    }
    h.startMixer();
    outEntered.get_future().wait();  // block 1 is being delivered
    mixEntered.get_future().wait();  // block 2 is being mixed
    h.resetRefPts();
    mixRelease.set_value();
    ASSERT_TRUE(vn::test::waitUntil([&] { return h.resetState() == StreamMultipleAudioSyncHandler::RstStateDataIn; }, 5000));
    AVFrame* f = constantBlock(0.5f, pts);
    EXPECT_EQ(h.addAudioData(1, f), -1);
    av_frame_free(&f);
    ASSERT_EQ(h.resetState(), StreamMultipleAudioSyncHandler::RstStateIdle);
    outRelease.set_value();
    for (int k = 0; k < 12; ++k) {
        pts += 20;
        AVFrame* g = constantBlock(0.5f, pts);
        h.addAudioData(1, g);
        av_frame_free(&g);
        h.requestMixFrame();
    }
    ASSERT_TRUE(vn::test::waitUntil([&] { return out.count() >= 4; }, 5000));
    h.stopMixer();
    std::lock_guard<std::mutex> lk(out.m);
    for (size_t i = size_t(kBlock); i < out.left.size(); ++i)
        ASSERT_NE(out.left[i], 0.25f) << "stale sample at " << i;
}

TEST(AudioSyncXrun, MarkerSitsOnFirstBlockAfterRestart)
{
    TagLog log({"[XRUN]"});
    AudioSyncHandlerWrapper facade({AV_SAMPLE_FMT_S32, 48000, AV_CH_LAYOUT_STEREO});
    EXPECT_EQ(facade.addAudioLineData(1, nullptr), 0) << "nothing happens before startHandle";
    EXPECT_TRUE(facade.getAudioLine().empty());
    std::mutex m;
    std::vector<intptr_t> marks;
    std::vector<int> formats;
    std::vector<int> tbDens;
    facade.startHandle([&](AVFrame* r) {
        std::lock_guard<std::mutex> lk(m);
        marks.push_back(reinterpret_cast<intptr_t>(r->opaque));
        formats.push_back(r->format);
        tbDens.push_back(r->time_base.den);
        return 0;
    });
    facade.addAudioLine(7, AUDIO_LINE_USB);
    auto* h = facade.handler();
    int64_t pts = 20000;
    auto feed = [&](int n) {
        for (int k = 0; k < n; ++k, pts += 20) {
            AVFrame* f = constantBlock(0.1f, pts);
            facade.addAudioLineData(7, f);
            av_frame_free(&f);
            facade.requestMixFrame();
        }
    };
    auto delivered = [&] {
        std::lock_guard<std::mutex> lk(m);
        return marks.size();
    };
    feed(6);
    ASSERT_TRUE(vn::test::waitUntil([&] { feed(1); return delivered() >= 3; }, 5000));
    facade.notifyXrun(UNDERRUN);
    EXPECT_TRUE(log.contains("[XRUN] UNDERRUN Reset # 1"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return h->resetState() == StreamMultipleAudioSyncHandler::RstStateDataIn; }, 5000));
    const size_t before = delivered();
    feed(1);  // completes the reset
    EXPECT_TRUE(log.contains("[XRUN] streamOn reset"));
    ASSERT_TRUE(vn::test::waitUntil([&] { feed(1); return delivered() >= before + 3; }, 5000));
    facade.resetRefPts();  // stop the flow before reading
    std::lock_guard<std::mutex> lk(m);
    for (size_t i = 0; i < before; ++i)
        EXPECT_EQ(marks[i], 0) << i;
    EXPECT_EQ(marks[before], 1) << "first block after the restart";
    for (size_t i = before + 1; i < marks.size(); ++i)
        EXPECT_EQ(marks[i], 0) << i;
    EXPECT_EQ(formats.front(), AV_SAMPLE_FMT_S32) << "converted to the owner's format";
    EXPECT_EQ(tbDens.front(), 1000) << "the mixed block's time base is carried over";
}

namespace {
// Debug lines off while a test floods the log (queue drops per frame).
struct NoDebug {
    NoDebug() { QLoggingCategory::setFilterRules("*.debug=false"); }
    ~NoDebug() { QLoggingCategory::setFilterRules(QString()); }
};

struct QuietLog {
    static inline std::atomic<int> catchUps{0};
    static inline std::atomic<int> resets{0};
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (msg.contains("[FIX_LINEPTS_CATCH_UP]"))
            ++catchUps;
        if (msg.contains("Invalid audio PTS") || msg.contains("severe discontinuity"))
            ++resets;
    }
};

// Max |pts - line position| over simulated minutes for a line whose device clock
// runs `ppm` fast. The device delivers 960-sample frames stamped with host time;
// time is simulated, so ten minutes take about a second.
double maxDriftError(AudioLineType type, double ppm, int minutes, int settleSeconds, bool* corrected)
{
    const int64_t T0 = 1700000000000;
    vn::ManualClock wallClock(T0);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    h.addAudioLine(1, type);
    const double frameMs = 20.0 / (1.0 + ppm * 1e-6);
    const int frames = minutes * 60 * 50;
    std::vector<float> tone(kBlock);
    for (int i = 0; i < kBlock; ++i)
        tone[size_t(i)] = 0.1f * float(std::sin(i * 0.05));
    double maxErr = 0;
    bool anyCorrection = false;
    for (int k = 0; k < frames; ++k) {
        const int64_t pts = T0 + int64_t(std::llround(k * frameMs));
        wallClock.advance(pts - wallClock.nowMs());
        if (h.linePts(1) > 0 && k > settleSeconds * 50)
            maxErr = std::max(maxErr, std::fabs(double(pts) - h.linePosition(1)));
        AVFrame* f = stereoBlock(tone.data(), tone.data(), pts);
        h.addAudioData(1, f);
        av_frame_free(&f);
        if (auto* c = h.lineCompensator(1); c && c->isActive())
            anyCorrection = true;
    }
    if (corrected)
        *corrected = anyCorrection;
    return maxErr;
}
}  // namespace

TEST(AudioSyncDrift, Line200PpmFastStaysWithinBoundOverTenMinutes)
{
    NoDebug quiet;
    QtMessageHandler prev = qInstallMessageHandler(&QuietLog::handler);
    QuietLog::catchUps = 0;
    QuietLog::resets = 0;
    bool corrected = false;
    const double err = maxDriftError(AUDIO_LINE_USB, 200, 10, 30, &corrected);
    // The same clock on a line without a compensator drifts 0.2 ms per second.
    const double uncorrected = maxDriftError(AUDIO_LINE_NETWORK, 200, 10, 30, nullptr);
    qInstallMessageHandler(prev);
    EXPECT_TRUE(corrected);
    // Dead zone: 240 samples = 5 ms.
    EXPECT_LT(err, 6.0);
    EXPECT_GT(uncorrected, 100.0);
    EXPECT_EQ(QuietLog::catchUps.load(), 0);
    EXPECT_EQ(QuietLog::resets.load(), 0);
}

TEST(AudioSyncQueues, OverflowingLineQueueKeepsPoolAndRingInStep)
{
    NoDebug quiet;
    QtMessageHandler prev = qInstallMessageHandler(&QuietLog::handler);
    StreamMultipleAudioSyncHandler h;  // threads not started: nothing consumes
    h.addAudioLine(1, AUDIO_LINE_USB);
    const size_t poolSize = h.poolFreeCount();
    for (int k = 0; k < 200; ++k) {
        AVFrame* f = constantBlock(0.1f, 1000 + 20 * k);
        EXPECT_EQ(h.addAudioData(1, f), 0);
        av_frame_free(&f);
    }
    qInstallMessageHandler(prev);
    EXPECT_EQ(h.lineQueueSize(1), 32u);
    EXPECT_EQ(h.poolFreeCount(), poolSize - 32) << "dropped chunks went back to the pool";
}

TEST(AudioSyncStop, StoppingAlwaysReturns)
{
    NoDebug quiet;
    QtMessageHandler prev = qInstallMessageHandler(&QuietLog::handler);
    for (int round = 0; round < 30; ++round) {
        auto h = std::make_unique<StreamMultipleAudioSyncHandler>();
        h->setMixerOutCallback([](AVFrame*) { return 0; });
        h->addAudioLine(1, AUDIO_LINE_USB);
        h->addAudioLine(2, AUDIO_LINE_USB);
        h->startMixer();
        std::atomic<bool> go{true};
        std::thread puller([&] {
            while (go.load()) {
                h->requestMixFrame();
                std::this_thread::yield();
            }
        });
        for (int k = 0; k < 10 + round; ++k) {
            for (uint64_t id : {1, 2}) {
                AVFrame* f = constantBlock(0.1f, 3000 + 20 * k);
                h->addAudioData(id, f);
                av_frame_free(&f);
            }
            if (k == 5 + round % 7)
                h->notifyXrun(OVERRUN);
        }
        go = false;
        puller.join();
        auto done = std::async(std::launch::async, [&] { h.reset(); });
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "stopMixer hung in round " << round;
            std::abort();
        }
    }
    qInstallMessageHandler(prev);
}

TEST(AudioSyncNetwork, OffsetsAndSilentGapFill)
{
    vn::test::LogCapture log;
    const int64_t wall = 1700000000000;
    vn::ManualClock wallClock(wall);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    h.addAudioLine(1, AUDIO_LINE_NETWORK);
    h.addAudioLine(2, AUDIO_LINE_NETWORK);
    h.addAudioLine(3, AUDIO_LINE_NETWORK);
    // Line 1: device clock within 5 s of the wall clock -> offset 0.
    AVFrame* f = constantBlock(0.1f, wall - 1200);
    h.addAudioData(1, f);
    EXPECT_EQ(f->pts, wall - 1200);
    av_frame_free(&f);
    EXPECT_TRUE(log.contains("[NET-PTS-SYNC] NTP synced, using device PTS directly | lineId=0"));
    // Line 2: far off -> takes the existing line's offset (0).
    f = constantBlock(0.1f, 50000);
    h.addAudioData(2, f);
    EXPECT_EQ(f->pts, 50000);
    av_frame_free(&f);
    EXPECT_TRUE(log.contains("[NET-PTS-SYNC] Using reference offset from existing line | lineId=1 | refOffset=0ms"));

    // A first network line far from the wall clock gets its arrival offset.
    vn::ManualClock wall2(wall);
    StreamMultipleAudioSyncHandler h2;
    h2.setWallClock(wall2);
    h2.addAudioLine(9, AUDIO_LINE_NETWORK);
    f = constantBlock(0.1f, 1000);
    h2.addAudioData(9, f);
    EXPECT_EQ(f->pts, wall) << "pts shifted by the offset";
    av_frame_free(&f);
    EXPECT_TRUE(log.contains(QString("[NET-PTS-SYNC] First network line, using arrival-time offset | lineId=0 | offset=%1ms")
                                 .arg(wall - 1000)));

    // Gap filling on a started network line (ready depth 5 with netSafety 4).
    int64_t pts = wall;
    for (int k = 0; k < 6; ++k, pts += 20) {
        f = constantBlock(0.1f, pts);
        h.addAudioData(3, f);
        av_frame_free(&f);
    }
    struct Gap {
        int gapMs;
        int inserted;
    };
    for (const Gap& g : {Gap{100, 4}, Gap{60, 0}}) {
        log.clear();
        const int64_t lp = h.linePts(3);
        f = constantBlock(0.1f, lp + g.gapMs);
        h.addAudioData(3, f);
        av_frame_free(&f);
        if (g.inserted)
            EXPECT_TRUE(log.contains(QString("delta=%1ms | threshold=60ms | inserted=%2").arg(g.gapMs).arg(g.inserted)));
        else
            EXPECT_FALSE(log.contains("[CL_SILENT_INSERT]"));
    }
}

// With a bus line the bus's blocks clock the mix. A line whose block of a period comes
// now before and now just after the bus's (another thread's hand-over order) loses at
// most the one block where it first comes after: from there it is one block behind the
// bus, which the mix still takes.
TEST(AudioSyncMixer, LineArrivingAroundTheBusClockLosesAtMostOneBlock)
{
    vn::ManualClock wallClock(100000);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    Collected out;
    h.setMixerOutCallback([&](AVFrame* f) { return out.onFloat(f); });
    constexpr uint64_t kBus = 4294967294ull;
    ASSERT_EQ(h.addAudioLine(1, AUDIO_LINE_USB), 0);
    ASSERT_EQ(h.addAudioLine(kBus, AUDIO_LINE_BUS), 0);
    h.startMixer();
    auto push = [&](uint64_t line, float v, int k) {
        AVFrame* f = constantBlock(v, 100000 + 20 * int64_t(k));
        EXPECT_EQ(h.addAudioData(line, f), 0);
        av_frame_free(&f);
    };
    std::mt19937 rng(7);
    const int periods = 60;
    int firstMixed = -1;
    for (int k = 0; k < periods; ++k) {
        const bool lineFirst = k < 2 || (rng() & 1u);
        if (lineFirst)
            push(1, 0.1f, k);
        const int before = out.count();
        push(kBus, 0.05f, k);
        if (h.isMixerStarted()) {
            // The bus's block is mixed before the line's comes.
            ASSERT_TRUE(vn::test::waitUntil([&] { return out.count() > before; }, 5000)) << "period " << k;
            if (firstMixed < 0)
                firstMixed = k;
        }
        if (!lineFirst)
            push(1, 0.1f, k);
    }
    h.stopMixer();

    ASSERT_GE(firstMixed, 0);
    std::lock_guard<std::mutex> lk(out.m);
    ASSERT_GE(out.blocks, periods - firstMixed - 1);
    int missing = 0;
    std::string which;
    for (int b = 0; b < out.blocks; ++b) {
        const float v = out.left[size_t(b) * kBlock];
        if (std::fabs(v - 0.15f) > 1e-4f) {
            ++missing;
            which += " " + std::to_string(b) + ":" + std::to_string(v);
        }
    }
    EXPECT_LE(missing, 1) << "blocks without the line, of " << out.blocks << ":" << which;
}

TEST(AudioSyncMixer, GeneralMixerSumsAndLimitsWithBusLine)
{
    StreamMultipleAudioSyncHandler h;
    std::vector<float> a(8, 1.0f), b(8, 1.0f), quiet(8, 0.1f), out(8);
    float* in[2] = {a.data(), b.data()};
    h.generalMixerProc(out.data(), in, 2, 2, 4);
    EXPECT_FLOAT_EQ(out[0], 2.0f) << "no bus line: sums pass unclipped";
    float* gap[3] = {a.data(), nullptr, b.data()};
    h.generalMixerProc(out.data(), gap, 3, 2, 4);
    EXPECT_FLOAT_EQ(out[3], 2.0f) << "empty inputs add nothing";

    h.addAudioLine(4294967294ull, AUDIO_LINE_BUS);
    h.generalMixerProc(out.data(), in, 2, 2, 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(h.limiterGain(), 0.5f);
    float* q[1] = {quiet.data()};
    h.generalMixerProc(out.data(), q, 1, 2, 4);
    EXPECT_FLOAT_EQ(h.limiterGain(), 0.52f) << "release of 0.02 per block";
    EXPECT_FLOAT_EQ(out[0], 0.1f * 0.52f);
}

// Bit for bit the sum of the lines taken one after the other, for block lengths around the
// vector width, with empty lines among them; then the limiter on that sum.
TEST(AudioSyncMixer, GeneralMixerSumIsBitExactInLineOrder)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> mag(-1.0f, 1.0f);
    for (uint32_t samples : {1u, 3u, 4u, 5u, 480u, 481u}) {
        for (bool bus : {false, true}) {
            StreamMultipleAudioSyncHandler h;
            if (bus)
                h.addAudioLine(4294967294ull, AUDIO_LINE_BUS);
            const uint32_t n = 2 * samples;
            std::vector<std::vector<float>> lines(8, std::vector<float>(n));
            for (size_t l = 0; l < lines.size(); ++l)
                for (float& x : lines[l])
                    x = mag(rng) * std::ldexp(1.0f, int(l % 4) * 9 - 12);  // magnitudes far apart
            std::vector<float*> in;
            for (size_t l = 0; l < lines.size(); ++l)
                in.push_back(l == 2 || l == 5 ? nullptr : lines[l].data());
            std::vector<float> out(n, 7.0f), want(n, 0.0f);
            ASSERT_EQ(h.generalMixerProc(out.data(), in.data(), uint32_t(in.size()), 2, samples), samples);
            for (size_t l = 0; l < in.size(); ++l)
                if (in[l])
                    for (uint32_t i = 0; i < n; ++i)
                        want[i] += in[l][i];
            if (bus) {
                float peak = 1.0f;
                for (float x : want)
                    peak = std::max(peak, std::fabs(x));
                for (float& x : want)
                    x *= 1.0f / peak;
            }
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ(std::memcmp(&out[i], &want[i], sizeof(float)), 0)
                    << "samples " << samples << " bus " << bus << " at " << i;
        }
    }
}

// The limiter scales by the largest magnitude, whichever its sign: a negative-going
// overload is held within full scale like a positive one.
TEST(AudioSyncMixer, BusLimiterHoldsNegativePeaksWithinFullScale)
{
    struct Case {
        const char* name;
        std::vector<float> a, b;  // two inputs, 2 channels x 4 samples
    };
    const std::vector<Case> cases = {
        {"all negative", std::vector<float>(8, -1.0f), std::vector<float>(8, -1.0f)},
        {"negative peak beyond positive",
         {0.6f, -1.5f, 0.6f, -1.5f, 0.2f, -0.4f, 0.0f, 0.3f},
         {0.6f, -1.5f, 0.6f, -1.5f, 0.2f, -0.4f, 0.0f, 0.3f}},
    };
    for (const Case& c : cases) {
        StreamMultipleAudioSyncHandler h;
        h.addAudioLine(4294967294ull, AUDIO_LINE_BUS);
        std::vector<float> a = c.a, b = c.b, out(8);
        float* in[2] = {a.data(), b.data()};
        h.generalMixerProc(out.data(), in, 2, 2, 4);
        double peak = 1.0;
        for (size_t i = 0; i < 8; ++i)
            peak = std::max(peak, std::abs(double(c.a[i]) + double(c.b[i])));
        EXPECT_FLOAT_EQ(h.limiterGain(), float(1.0 / peak)) << c.name;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_LE(std::abs(out[i]), 1.0f + 1e-6f) << c.name << " sample " << i;
            EXPECT_NEAR(out[i], (double(c.a[i]) + double(c.b[i])) / peak, 1e-6) << c.name << " sample " << i;
        }
    }
}

TEST(AudioSyncIngest, ImplausiblePtsJumpResetsUsbLineButNotNetworkLine)
{
    vn::test::LogCapture log;
    const int64_t wall = 1700000000000;
    vn::ManualClock wallClock(wall);
    StreamMultipleAudioSyncHandler h;
    h.setWallClock(wallClock);
    h.addAudioLine(1, AUDIO_LINE_USB);
    h.addAudioLine(2, AUDIO_LINE_NETWORK);
    EXPECT_EQ(h.selectBestReferenceChannel(), -1);
    for (uint64_t id : {1, 2}) {
        int64_t pts = wall;
        for (int k = 0; k < 6; ++k, pts += 20) {
            AVFrame* f = constantBlock(0.1f, pts);
            h.addAudioData(id, f);
            av_frame_free(&f);
        }
        // 500 ms beyond the line, then the next frame.
        for (int64_t p : {h.linePts(id) + 500, h.linePts(id) + 520}) {
            AVFrame* f = constantBlock(0.1f, p);
            h.addAudioData(id, f);
            av_frame_free(&f);
        }
    }
    EXPECT_EQ(log.count("Invalid audio PTS, reset Mixer"), 1) << "threshold 400 for USB, 600 for network";
    EXPECT_TRUE(log.contains("threshold=400"));
    EXPECT_TRUE(log.contains("[CL_SILENT_INSERT]")) << "the network line fills the gap instead";

    // Xrun notices before the mix stream runs are ignored.
    StreamMultipleAudioSyncHandler idle;
    idle.notifyXrun(OVERRUN);
    EXPECT_FALSE(log.contains("Reset #"));
    EXPECT_EQ(idle.resetState(), StreamMultipleAudioSyncHandler::RstStateIdle);
}

namespace {

// Stands in for the beamformer on the mixing thread and holds the first row that
// carries a block of slot 0: that block stays in flight until release(). Reports
// whether its bytes changed while it was held.
class RowHolder {
public:
    uint32_t mix(float* out, float** in, uint32_t channels, uint32_t samples)
    {
        std::fill(out, out + channels * samples, 0.f);
        std::unique_lock<std::mutex> lk(m_);
        if (held_ || !in[0])
            return samples;
        held_ = true;
        const float* p = in[0];
        copy_.assign(p, p + channels * samples);
        cv_.notify_all();
        cv_.wait(lk, [this] { return released_; });
        changed_ = !std::equal(copy_.begin(), copy_.end(), p);
        checked_ = true;
        cv_.notify_all();
        return samples;
    }
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, std::chrono::seconds(5), [this] { return held_; });
    }
    float heldValue()
    {
        std::lock_guard<std::mutex> lk(m_);
        return copy_.empty() ? -1.f : copy_[0];
    }
    void release()
    {
        std::lock_guard<std::mutex> lk(m_);
        released_ = true;
        cv_.notify_all();
    }
    // Releases the row and reports whether its bytes were overwritten meanwhile.
    bool releaseAndCheckChanged()
    {
        release();
        std::unique_lock<std::mutex> lk(m_);
        EXPECT_TRUE(cv_.wait_for(lk, std::chrono::seconds(5), [this] { return checked_; }));
        return changed_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<float> copy_;
    bool held_ = false, released_ = false, checked_ = false, changed_ = false;
};

// Feeds one frame of `blocks` 20 ms blocks of the constant `v`.
void feedBlocks(StreamMultipleAudioSyncHandler& h, uint64_t id, float v, int64_t pts, int blocks)
{
    std::vector<float> s(size_t(kBlock) * size_t(blocks) * 2, v);
    AVFrame* f = makeFrame(s.data(), kBlock * blocks, AV_SAMPLE_FMT_FLT, 48000, 2, pts);
    h.addAudioData(id, f);
    av_frame_free(&f);
}

enum class Drop { Eviction, Late, QueueOverflow };

class AudioSyncInFlight : public ::testing::TestWithParam<Drop> {};

}  // namespace

// A ring of 100 blocks whose oldest block is still in a mixing row: dropping a
// newer chunk (evicted for room, late, or pushed out of the full line queue) must
// free only that chunk's bytes, so the next put never lands on the row's block.
TEST_P(AudioSyncInFlight, DroppedChunkNeverFreesABlockStillBeingMixed)
{
    NoDebug quiet;
    TagLog log({"[DIAG_OVERFLOW]", "discard failed"});
    RowHolder holder;
    vn::ManualClock wallClock(10000);
    StreamMultipleAudioSyncHandler h;
    struct Unblock {
        RowHolder& r;
        ~Unblock() { r.release(); }
    } unblock{holder};  // runs before the handler joins its threads

    const int64_t T = 10000;
    h.setWallClock(wallClock);  // device clocks in sync: no offset
    h.setMixerOutCallback([](AVFrame*) { return 0; });
    ASSERT_EQ(h.addAudioLine(1, AUDIO_LINE_NETWORK), 0);
    ASSERT_EQ(h.addAudioLine(2, AUDIO_LINE_NETWORK), 0);
    ASSERT_EQ(h.getActiveMixerType(), int(MIXER_AI));
    h.setAiMixer([&](float* out, float** in, uint32_t, uint32_t ch, uint32_t n) { return holder.mix(out, in, ch, n); });

    // Five blocks start the line (ready depth 5) and the mix at T+80, which drops the four
    // older ones; the first row takes the block at T+80 (value 0.05), ring block 4.
    for (int k = 0; k < 5; ++k)
        feedBlocks(h, 1, 0.01f * float(k + 1), T + 20 * k, 1);
    ASSERT_TRUE(h.isMixerStarted());
    h.startMixer();
    ASSERT_TRUE(holder.waitHeld());
    EXPECT_FLOAT_EQ(holder.heldValue(), 0.05f);
    ASSERT_EQ(h.lineRingUsed(1), 7680u) << "only the held block is left";

    switch (GetParam()) {
    case Drop::Eviction:
        // Four queued blocks, then a frame that only fits if the oldest queued one
        // is evicted: with the held block first in the ring, eviction cannot make
        // room, so nothing is evicted and the frame is refused.
        feedBlocks(h, 1, 0.2f, T + 100, 4);
        feedBlocks(h, 1, 0.9f, T + 180, 96);
        EXPECT_EQ(h.lineQueueSize(1), 4u) << "no chunk evicted for room it cannot give";
        break;
    case Drop::Late:
        // A jump back of 700 ms rewinds the line: its next five chunks are cut at pts
        // 0..80 and dropped as late by the mix-in thread.
        feedBlocks(h, 1, 0.2f, T + 80 - 700, 5);
        h.requestMixFrame();
        ASSERT_TRUE(vn::test::waitUntil([&] { return h.lineQueueSize(1) == 0 && h.mixerPts() == T + 120; }));
        // Enough to reach the held block once the late bytes are freed.
        feedBlocks(h, 1, 0.9f, h.mixerPts(), 95);
        break;
    case Drop::QueueOverflow:
        // 99 blocks fill the ring; 67 of their chunks fall out of the 32-deep queue.
        feedBlocks(h, 1, 0.2f, T + 100, 99);
        feedBlocks(h, 1, 0.9f, T + 100 + 99 * 20, 1);
        break;
    }
    EXPECT_TRUE(log.contains("[DIAG_OVERFLOW]")) << "the frame needing the held bytes is refused";
    EXPECT_FALSE(holder.releaseAndCheckChanged()) << "bytes of the row being mixed were overwritten";

    // Once the row is mixed the line drains completely: every block released once.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        h.requestMixFrame();
        return h.lineQueueSize(1) == 0 && h.lineRingUsed(1) == 0;
    })) << "queue " << h.lineQueueSize(1) << " ring " << h.lineRingUsed(1);
    EXPECT_FALSE(log.contains("discard failed"));
}

INSTANTIATE_TEST_SUITE_P(Drops, AudioSyncInFlight,
                         ::testing::Values(Drop::Eviction, Drop::Late, Drop::QueueOverflow),
                         [](const ::testing::TestParamInfo<Drop>& i) {
                             switch (i.param) {
                             case Drop::Eviction: return std::string("Eviction");
                             case Drop::Late: return std::string("Late");
                             default: return std::string("QueueOverflow");
                             }
                         });
