// The canvas tap on a running libobs (one start in this process, under Xvfb): a colour
// source fills the canvas; frames reach two senders as one shared pooled frame.
#include "CanvasCapture.h"
#include "FramePool.h"
#include "ObsCompat.h"
#include "VnFrame.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <obs.h>
#include <random>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Keeps up to `keep` frames (oldest released first); push never blocks.
class HoldingSender : public vn::FrameSender {
public:
    explicit HoldingSender(size_t keep) : keep_(keep) {}
    void push(const vn::FramePointer& f) override
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(f);
        ++pushed_;
        while (frames_.size() > keep_)
            frames_.pop_front();
    }
    vn::FramePointer front() const override
    {
        std::lock_guard lock(mutex_);
        return frames_.empty() ? nullptr : frames_.front();
    }
    vn::FramePointer back() const override
    {
        std::lock_guard lock(mutex_);
        return frames_.empty() ? nullptr : frames_.back();
    }
    bool empty() const override { return size() == 0; }
    size_t size() const override
    {
        std::lock_guard lock(mutex_);
        return frames_.size();
    }
    size_t pushed() const
    {
        std::lock_guard lock(mutex_);
        return pushed_;
    }
    std::vector<vn::FramePointer> take()
    {
        std::lock_guard lock(mutex_);
        std::vector<vn::FramePointer> out(frames_.begin(), frames_.end());
        frames_.clear();
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::deque<vn::FramePointer> frames_;
    size_t keep_;
    size_t pushed_ = 0;
};

struct Logged {
    std::string text;
    int code;
};

class LogSink {
public:
    std::function<void(const std::string&, int)> fn()
    {
        return [this](const std::string& t, int c) {
            std::lock_guard lock(mutex_);
            lines_.push_back({t, c});
        };
    }
    std::vector<Logged> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<Logged> starting(const std::string& prefix) const
    {
        std::vector<Logged> out;
        for (const Logged& l : lines())
            if (l.text.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Logged> lines_;
};

// Y, U, V of the colour from FFmpeg (BT.709, limited range).
std::array<int, 3> ffmpegYuv(const char* colour)
{
    QProcess p;
    p.start("ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=64x64").arg(colour), "-frames", "1",
             "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    EXPECT_TRUE(p.waitForFinished(20000));
    const QByteArray raw = p.readAllStandardOutput();
    EXPECT_EQ(raw.size(), 64 * 64 * 3 / 2);
    if (raw.size() != 64 * 64 * 3 / 2)
        return {-1, -1, -1};
    return {uint8_t(raw[32 * 64 + 32]), uint8_t(raw[64 * 64 + 16 * 32 + 16]),
            uint8_t(raw[64 * 64 + 32 * 32 + 16 * 32 + 16])};
}

// yuv420p of a raw NV12 picture, converted by FFmpeg.
QByteArray ffmpegI420FromNv12(const QByteArray& nv12, int w, int h)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                       "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    EXPECT_TRUE(p.waitForStarted(20000));
    p.write(nv12);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    return p.readAllStandardOutput();
}

class CanvasTap : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        app_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app_));
        app_->initBeforeUI();
        started_ = app_->initAfterUI();
        if (!started_)
            return;
        obs_video_info ovi{};
        obs_get_video_info(&ovi);
        outW_ = int(ovi.output_width);
        outH_ = int(ovi.output_height);
        obs_data_t* s = obs_data_create();
        obs_data_set_int(s, "color", 0xFF996633);  // ABGR of RGB 0x336699
        obs_data_set_int(s, "width", ovi.base_width);
        obs_data_set_int(s, "height", ovi.base_height);
        const char* id = vn::obs::latestInputTypeId("color_source");
        colour_ = obs_source_create(id ? id : "color_source", "canvas colour", s, nullptr);
        obs_data_release(s);
        OBSScene scene = app_->GetCurrentScene();
        if (colour_ && scene)
            obs_scene_add(scene, colour_);
    }
    static void TearDownTestSuite()
    {
        if (colour_)
            obs_source_release(colour_);
        base_set_log_handler(nullptr, nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(started_);
        ASSERT_NE(colour_, nullptr);
        capture_.setLogCallback(log_.fn());
    }
    void TearDown() override { capture_.stopWork(); }

    static vn::test::PrivateHome* home_;
    static VnOBSApp* app_;
    static bool started_;
    static obs_source_t* colour_;
    static int outW_, outH_;
    LogSink log_;
    CanvasCapture capture_;
};

vn::test::PrivateHome* CanvasTap::home_ = nullptr;
VnOBSApp* CanvasTap::app_ = nullptr;
bool CanvasTap::started_ = false;
obs_source_t* CanvasTap::colour_ = nullptr;
int CanvasTap::outW_ = 0;
int CanvasTap::outH_ = 0;

TEST_F(CanvasTap, ColourCanvasReachesTwoSendersAsOneSharedFrame)
{
    auto a = std::make_shared<HoldingSender>(4);
    auto b = std::make_shared<HoldingSender>(4);
    capture_.insertVideoSender(vn::FrameSenderPointer(a));
    capture_.insertVideoSender(vn::FrameSenderPointer(b));
    capture_.setResolution(0, 0);
    capture_.startWork();
    ASSERT_TRUE(capture_.isWorking());
    ASSERT_EQ(log_.starting("CanvasCapture started: ").size(), 1u);
    EXPECT_EQ(log_.starting("CanvasCapture started: ")[0].text,
              "CanvasCapture started: " + std::to_string(outW_) + "x" + std::to_string(outH_));
    ASSERT_TRUE(vn::test::waitUntil([&] { return a->pushed() >= 6 && b->pushed() >= 6; }, 10000));
    capture_.stopWork();
    const auto fa = a->take();
    const auto fb = b->take();
    ASSERT_FALSE(fa.empty());
    ASSERT_EQ(fa.size(), fb.size());
    const auto ref = ffmpegYuv("0x336699");
    for (size_t i = 0; i < fa.size(); ++i) {
        EXPECT_EQ(fa[i].get(), fb[i].get());  // one frame for both
        const vn::Frame& f = *fa[i];
        EXPECT_EQ(f.index, 9999u);
        EXPECT_EQ(f.kind, vn::Frame::VIDEO);
        EXPECT_TRUE(f.fromPool);
        ASSERT_NE(f.frame, nullptr);
        EXPECT_EQ(f.frame->format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(f.frame->width, outW_);
        EXPECT_EQ(f.frame->height, outH_);
        EXPECT_EQ(f.frame->time_base.num, 1);
        EXPECT_EQ(f.frame->time_base.den, 1000);
        EXPECT_EQ(f.pts, f.frame->pts);
        if (i > 0) {
            EXPECT_GT(f.pts, fa[i - 1]->pts);
        }
        const AVFrame* p = f.frame;
        const int cx = p->width / 2, cy = p->height / 2;
        EXPECT_NEAR(p->data[0][cy * p->linesize[0] + cx], ref[0], 2);
        EXPECT_NEAR(p->data[1][(cy / 2) * p->linesize[1] + cx / 2], ref[1], 2);
        EXPECT_NEAR(p->data[2][(cy / 2) * p->linesize[2] + cx / 2], ref[2], 2);
        EXPECT_NEAR(p->data[0][0], ref[0], 2);
        EXPECT_NEAR(p->data[0][(p->height - 1) * p->linesize[0] + p->width - 1], ref[0], 2);
    }
    ASSERT_EQ(log_.starting("CanvasCapture stopped, total frames: ").size(), 1u);
    // Every picture handed out was a tick of libobs, rendered or lagged.
    const auto ticks = log_.starting("CanvasCapture canvas ticks: ");
    ASSERT_EQ(ticks.size(), 1u);
    unsigned long long n = 0, lagged = 0;
    double rate = -1;
    ASSERT_EQ(std::sscanf(ticks[0].text.c_str(),
                          "CanvasCapture canvas ticks: %llu, lagged: %llu, composed per second: %lf", &n, &lagged,
                          &rate),
              3)
        << ticks[0].text;
    EXPECT_GE(n, static_cast<unsigned long long>(a->pushed()));
    EXPECT_LE(lagged, n);
    EXPECT_GT(rate, 0);
    AVColorSpace space{};
    AVColorRange range{};
    ASSERT_TRUE(CanvasCapture::getOutputColorInfo(space, range));
    EXPECT_EQ(space, AVCOL_SPC_BT709);
    EXPECT_EQ(range, AVCOL_RANGE_MPEG);
}

TEST_F(CanvasTap, StartStopRefusalsAndSenderBookkeeping)
{
    capture_.stopWork();  // idle: nothing
    EXPECT_TRUE(log_.lines().empty());
    capture_.setResolution(640, 360);
    capture_.startWork();
    capture_.startWork();
    const auto already = log_.starting("CanvasCapture already started");
    ASSERT_EQ(already.size(), 1u);
    EXPECT_EQ(already[0].code, -1);
    EXPECT_EQ(log_.starting("CanvasCapture started: ")[0].text, "CanvasCapture started: 640x360");
    capture_.stopWork();
    capture_.startWork();  // the size was forgotten: the output size again
    EXPECT_EQ(log_.starting("CanvasCapture started: ")[1].text,
              "CanvasCapture started: " + std::to_string(outW_) + "x" + std::to_string(outH_));

    vn::test::LogCapture qtLog;
    auto s = std::make_shared<HoldingSender>(1);
    capture_.insertVideoSender(vn::FrameSenderPointer(s));
    capture_.insertVideoSender(vn::FrameSenderPointer(s));
    capture_.removeVideoSender(vn::FrameSenderPointer(s));
    capture_.removeVideoSender(vn::FrameSenderPointer(s));
    capture_.insertVideoSender(vn::FrameSenderPointer());
    EXPECT_TRUE(qtLog.contains("CanvasCapture::insertVideoSender: already exists, count= 1"));
    EXPECT_TRUE(qtLog.contains("CanvasCapture::removeVideoSender: not found, count= 0"));
    EXPECT_TRUE(qtLog.contains("CanvasCapture::insertVideoSender: video_sender is null"));
}

// Sinks die while registered; every sink removed afterwards gets no canvas frame,
// whatever place its handle shared with the dead ones.
TEST_F(CanvasTap, RemovedSendersGetNoFrameAfterOtherSendersDied)
{
    std::vector<std::shared_ptr<HoldingSender>> sinks;
    for (int i = 0; i < 48; ++i) {
        sinks.push_back(std::make_shared<HoldingSender>(1));
        capture_.insertVideoSender(vn::FrameSenderPointer(sinks.back()));
    }
    for (size_t i = 0; i < sinks.size(); i += 2)
        sinks[i].reset();
    auto late = std::make_shared<HoldingSender>(1);
    capture_.insertVideoSender(vn::FrameSenderPointer(late));
    for (const auto& s : sinks)
        if (s)
            capture_.removeVideoSender(vn::FrameSenderPointer(s));
    capture_.setResolution(320, 180);
    capture_.startWork();
    ASSERT_TRUE(vn::test::waitUntil([&] { return late->pushed() >= 5; }, 10000));
    capture_.stopWork();
    for (size_t i = 0; i < sinks.size(); ++i)
        if (sinks[i])
            EXPECT_EQ(sinks[i]->pushed(), 0u) << "removed sender " << i << " still fed";
}

TEST_F(CanvasTap, EmptyPoolDropsAndReportsFirstThenEveryFiveSeconds)
{
    vn::ManualClock steady(1000);
    capture_.setClocks(steady.clock(), CanvasFrameTiming::obsMonotonic(), vn::Clock::wall());
    auto hog = std::make_shared<HoldingSender>(1000);
    capture_.insertVideoSender(vn::FrameSenderPointer(hog));
    capture_.startWork();
    ASSERT_TRUE(vn::test::waitUntil([&] { return capture_.poolEmptyTotal() >= 3; }, 10000));
    auto reports = log_.starting("No more frame in pool");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "No more frame in pool, count in last 5s: 1, total: 1");
    EXPECT_EQ(reports[0].code, -1);
    EXPECT_EQ(hog->size(), size_t(FramePoolManager::kPoolImages));
    steady.advance(4999);
    const uint64_t before = capture_.poolEmptyTotal();
    ASSERT_TRUE(vn::test::waitUntil([&] { return capture_.poolEmptyTotal() > before + 1; }, 10000));
    EXPECT_EQ(log_.starting("No more frame in pool").size(), 1u);
    steady.advance(1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return log_.starting("No more frame in pool").size() == 2u; }, 10000));
    capture_.stopWork();
    reports = log_.starting("No more frame in pool");
    const std::string second = reports[1].text;
    const std::string prefix = "No more frame in pool, count in last 5s: ";
    ASSERT_EQ(second.rfind(prefix, 0), 0u) << second;
    const long long since = std::stoll(second.substr(prefix.size()));
    const long long total = std::stoll(second.substr(second.find("total: ") + 7));
    EXPECT_GE(since, 2);
    EXPECT_EQ(total, since + 1);
    const auto stopped = log_.starting("CanvasCapture stopped, total frames: ");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_NE(stopped[0].text.find("frames: 16, frame pool empty total: "), std::string::npos) << stopped[0].text;
    hog->take();
    // The canvas pool went with the tap's stop; the pictures the sender held are freed as they
    // come back, and no pool of the canvas is left.
    EXPECT_EQ(FramePoolManager::instance()->inUseCount(CanvasCapture::kSourceIndex), -1);
}

TEST_F(CanvasTap, ScreenshotOnIdleCaptureWritesFileAndStopsAgain)
{
    const QString dir = home_->path() + "/shots/deeper";
    QSignalSpy done(&capture_, &CanvasCapture::screenshotFinished);
    capture_.screenshot(dir, "", "");
    EXPECT_TRUE(capture_.isWorking());
    // The still is taken on libobs' thread and may be signalled before the wait starts.
    ASSERT_TRUE(!done.isEmpty() || done.wait(10000));
    const QString path = done.at(0).at(0).toString();
    EXPECT_TRUE(done.at(0).at(1).toBool());
    EXPECT_TRUE(path.startsWith(dir + "/VANTREL-Screenshot-")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".png"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !capture_.isWorking(); }, 5000));
    QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), outW_);
    const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_NEAR(c.red(), 0x33, 4);
    EXPECT_NEAR(c.green(), 0x66, 4);
    EXPECT_NEAR(c.blue(), 0x99, 4);
    ASSERT_EQ(log_.starting("Screenshot saved: ").size(), 1u);
}

TEST_F(CanvasTap, ScreenshotRefusesPathPartsAndUnknownFormats)
{
    const QString dir = home_->path() + "/refused";
    struct Case {
        const char* name;
        const char* format;
    } cases[] = {{"../escape", "png"}, {"..", "png"}, {"still", "bmp"}, {"still", "png/../x"}};
    for (const Case& c : cases) {
        QSignalSpy done(&capture_, &CanvasCapture::screenshotFinished);
        capture_.screenshot(dir, c.name, c.format);
        ASSERT_TRUE(!done.isEmpty() || done.wait(10000)) << c.name;
        EXPECT_FALSE(done.at(0).at(1).toBool()) << c.name << " " << c.format;
        ASSERT_TRUE(vn::test::waitUntil([&] { return !capture_.isWorking(); }, 5000));
    }
    EXPECT_FALSE(QDir(home_->path()).exists("escape.png"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(log_.starting("Screenshot failed, error code: ").size(), 4u);
}

}  // namespace

// A canvas handed over in NV12 (rows padded as libobs may pad them) lands in the pool's
// I420 planes as FFmpeg converts it.
TEST(CanvasTapCopy, Nv12PicturesEqualFfmpegsI420)
{
    struct Case {
        int w, h, stride;
    };
    std::mt19937 rng(7);
    for (const Case c : {Case{18, 10, 32}, Case{64, 36, 64}, Case{66, 38, 96}, Case{1920, 1080, 1920}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " stride " + std::to_string(c.stride));
        const int cw = c.w / 2, ch = c.h / 2;
        std::vector<uint8_t> y(size_t(c.stride) * c.h), uv(size_t(c.stride) * ch);
        for (auto& b : y)
            b = uint8_t(rng());
        for (auto& b : uv)
            b = uint8_t(rng());
        QByteArray packed;
        for (int r = 0; r < c.h; ++r)
            packed.append(reinterpret_cast<const char*>(y.data() + size_t(r) * c.stride), c.w);
        for (int r = 0; r < ch; ++r)
            packed.append(reinterpret_cast<const char*>(uv.data() + size_t(r) * c.stride), 2 * cw);
        const QByteArray want = ffmpegI420FromNv12(packed, c.w, c.h);
        ASSERT_EQ(want.size(), c.w * c.h + 2 * cw * ch);

        uint8_t* planes[2] = {y.data(), uv.data()};
        const uint32_t lines[2] = {uint32_t(c.stride), uint32_t(c.stride)};
        AVFrame* f = CanvasCapture::copyNv12IntoPool(planes, lines, c.w, c.h);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->format, AV_PIX_FMT_YUV420P);
        const auto* ref = reinterpret_cast<const uint8_t*>(want.constData());
        int wrong = 0;
        for (int r = 0; r < c.h; ++r)
            wrong += memcmp(f->data[0] + size_t(r) * f->linesize[0], ref + size_t(r) * c.w, c.w) != 0;
        for (int plane = 1; plane <= 2; ++plane) {
            const uint8_t* base = ref + c.w * c.h + (plane - 1) * cw * ch;
            for (int r = 0; r < ch; ++r)
                wrong += memcmp(f->data[plane] + size_t(r) * f->linesize[plane], base + size_t(r) * cw, cw) != 0;
        }
        EXPECT_EQ(wrong, 0) << "rows differing from FFmpeg's";
        av_frame_free(&f);
    }
}
