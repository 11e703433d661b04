// The camera stage on a running libobs (under Xvfb): frames pushed into the stage reach
// the canvas through the pacer, the frame tap and the colour transfer filter.
#include "CanvasCapture.h"
#include "EffectTestCamera.h"
#include "ObsCompat.h"
#include "ObsInjectPacer.h"
#include "ObsPrivateFilters.h"
#include "VideoEffectManager.h"
#include "VnMediaTool.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <obs.h>

extern "C" {
#include "convex_quad_to_rect_perspective_api.h"
#include "merge_remap_image.h"

#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

// QSignalSpy's role for signals the stage emits on its own threads: the arguments are
// recorded on the emitting thread under a lock that the thread checker sees.
class ThreadSpy {
public:
    template <typename Sender, typename... Args> ThreadSpy(Sender* sender, void (Sender::*signal)(Args...))
    {
        // The direct connection matters because context_ belongs to the thread that built the spy.
        // An automatic connection would queue a signal emitted on another thread until this thread
        // ran its event loop, and a test that only polls count() might not see it. Here the row is
        // stored before the emit returns.
        QObject::connect(
            sender, signal, &context_,
            [this](Args... args) {
                std::lock_guard lock(mutex_);
                // Decaying the argument types strips const and references, so a row holds values
                // of its own and stays readable after the emission that produced it has ended.
                rows_.push_back(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
            },
            Qt::DirectConnection);
    }
    qsizetype count() const
    {
        std::lock_guard lock(mutex_);
        return rows_.size();
    }
    // Returns a copy made under the lock, so the caller can read the row while another thread
    // appends. The index must be below count(); rows are not removed, so a check against count()
    // made beforehand stays valid.
    QVariantList at(qsizetype i) const
    {
        std::lock_guard lock(mutex_);
        return rows_.at(i);
    }

private:
    QObject context_;
    mutable std::mutex mutex_;
    QList<QVariantList> rows_;
};

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// An NV12 frame of one colour, BT.709 limited range; with oddY at 0 or more, its odd
// columns have that luma instead.
vn::FramePointer nv12(int w, int h, int64_t pts, uint8_t y, uint8_t u, uint8_t v, AVColorTransferCharacteristic trc,
                      int oddY = -1)
{
    AVFrame* f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_NV12;
    // One image block owned by data[0], as vn::Frame releases it.
    EXPECT_GE(av_image_alloc(f->data, f->linesize, w, h, AV_PIX_FMT_NV12, 32), 0);
    // Fills whole rows including the alignment padding, since linesize may exceed the width. The
    // odd-column loop below then overwrites only visible pixels.
    memset(f->data[0], y, static_cast<size_t>(f->linesize[0]) * h);
    if (oddY >= 0)
        for (int r = 0; r < h; ++r)
            for (int c = 1; c < w; c += 2)
                f->data[0][r * f->linesize[0] + c] = static_cast<uint8_t>(oddY);
    // The chroma plane has half the rows and holds U and V as byte pairs. The pixel at (100, 100)
    // takes its colour from row 50, bytes 100 and 101.
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            f->data[1][r * f->linesize[1] + 2 * c] = u;
            f->data[1][r * f->linesize[1] + 2 * c + 1] = v;
        }
    f->pts = pts;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
    // The transfer tag decides which path the tests exercise: an unspecified one leaves the source
    // without a colour filter, while BT.709 makes the stage add one.
    f->color_trc = trc;
    f->color_primaries = AVCOL_PRI_BT709;
    auto frame = std::make_shared<vn::Frame>();
    frame->kind = vn::Frame::VIDEO;
    frame->frame = f;
    frame->pts = pts;
    frame->index = 1;
    return frame;
}

// A sink that holds one frame, the newest. Each push replaces the one before, so a polling test
// looks at the latest output and no backlog builds up. The shared pointer handed out by back()
// keeps that frame alive even if a push replaces it while the test reads its pixels.
class LastFrame : public vn::FrameSender {
public:
    void push(const vn::FramePointer& f) override
    {
        std::lock_guard lock(mutex_);
        last_ = f;
        ++count_;
    }
    vn::FramePointer front() const override { return back(); }
    vn::FramePointer back() const override
    {
        std::lock_guard lock(mutex_);
        return last_;
    }
    // Goes through back(), which takes the lock itself. The mutex is not recursive, so neither
    // this method nor size() may be called with it held.
    bool empty() const override { return !back(); }
    size_t size() const override { return empty() ? 0 : 1; }
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    vn::FramePointer last_;
    int count_ = 0;
};

// Counts by type id and not by filter name, so a second filter of the same type is counted even if
// libobs gave it a different name. The enumeration takes a plain C callback, which is why the id
// and the counter travel through the void pointer.
int countFilters(obs_source_t* source, const char* id)
{
    struct Args {
        const char* id;
        int n;
    } args{id, 0};
    obs_source_enum_filters(
        source,
        [](obs_source_t*, obs_source_t* f, void* p) {
            auto* a = static_cast<Args*>(p);
            if (strcmp(obs_source_get_id(f), a->id) == 0)
                ++a->n;
        },
        &args);
    return args.n;
}

// The suite starts libobs once and the tests share it. Nothing is torn down between tests, so each
// one adds its own camera and drops its reference at the end. The statics stay allocated after the
// suite because later suites run on the same libobs.
class Stage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        app_ = new VnOBSApp();
        // The application pointer is published as a property before either init step runs, so code
        // called from them can already look it up.
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app_));
        app_->initBeforeUI();
        // The test camera type is registered between the two init steps: libobs has to be running
        // to accept it, and addCamera() relies on it being known.
        static const obs_source_info camera = vn::test::cameraSourceType();
        obs_register_source(&camera);
        // The result is only stored here. SetUp() asserts it, so after a failed start each test of
        // the suite stops at once and does not go on without a working libobs.
        started_ = app_->initAfterUI();
    }
    // Passing null puts libobs back on its default log handler. libobs itself keeps running for
    // the suites that follow.
    static void TearDownTestSuite() { base_set_log_handler(nullptr, nullptr); }
    void SetUp() override { ASSERT_TRUE(started_); }

public:
    // Static and public so that the global environment can call it after the fixture is gone. If a
    // test filter skipped this suite, app_ is still null and there is nothing to end.
    static void shutdown()
    {
        if (app_)
            app_->shutdownLibobs();
    }

protected:
    // A camera source in the current scene, the only visible item.
    obs_source_t* addCamera(const char* name) { return vn::test::addOnlyCamera(app_, name); }
    // Y, U, V of the canvas at (x, y) once the tap shows a frame that satisfies `until`.
    std::array<int, 3> canvasAt(int x, int y, const std::function<bool(std::array<int, 3>)>& until,
                                const std::function<void()>& feed)
    {
        CanvasCapture tap;
        auto sink = std::make_shared<LastFrame>();
        tap.insertVideoSender(vn::FrameSenderPointer(sink));
        tap.startWork();
        // Minus one can't come from a pixel, so a result of -1 in all three places means that no
        // frame reached the tap before the time-out. Otherwise the last sample is returned even if
        // the condition was not met, and the caller's own expectation then prints the real value.
        std::array<int, 3> yuv{-1, -1, -1};
        vn::test::waitUntil(
            [&] {
                // A fresh frame is pushed on each poll, because frames take time to pass through
                // the stage, the source and the canvas. A single push could not be relied on to be
                // on the canvas when the tap looks.
                feed();
                auto f = sink->back();
                if (!f)
                    return false;
                const AVFrame* p = f->frame;
                // The tapped frame is planar 4:2:0, so chroma is read at half the coordinates. For
                // (101, 40) luma comes from row 40, column 101, and U and V from row 20, column
                // 50.
                yuv = {p->data[0][y * p->linesize[0] + x], p->data[1][(y / 2) * p->linesize[1] + x / 2],
                       p->data[2][(y / 2) * p->linesize[2] + x / 2]};
                return until(yuv);
            },
            10000);
        tap.stopWork();
        return yuv;
    }

    static vn::test::PrivateHome* home_;
    static VnOBSApp* app_;
    static bool started_;
};

vn::test::PrivateHome* Stage::home_ = nullptr;
VnOBSApp* Stage::app_ = nullptr;
bool Stage::started_ = false;

// libobs, started by the first suite and used by the later ones, ends after the last test:
// its graphics and video threads must not outlive the process's static objects.
class ObsAtExit : public ::testing::Environment {
public:
    void TearDown() override { Stage::shutdown(); }
};
// The initialiser registers the environment while the program's statics are set up, hence before
// the tests run. GoogleTest takes ownership of the object, so it is not deleted here.
[[maybe_unused]] const auto* const g_obsAtExit = ::testing::AddGlobalTestEnvironment(new ObsAtExit);

TEST(StageMapping, FormatAndColourTable)
{
    struct Row {
        AVPixelFormat pix;
        video_format fmt;
    } rows[] = {{AV_PIX_FMT_YUV420P, VIDEO_FORMAT_I420},     {AV_PIX_FMT_YUVJ420P, VIDEO_FORMAT_I420},
                {AV_PIX_FMT_NV12, VIDEO_FORMAT_NV12},        {AV_PIX_FMT_YVYU422, VIDEO_FORMAT_YVYU},
                {AV_PIX_FMT_YUYV422, VIDEO_FORMAT_YUY2},     {AV_PIX_FMT_UYVY422, VIDEO_FORMAT_UYVY},
                {AV_PIX_FMT_RGBA, VIDEO_FORMAT_RGBA},        {AV_PIX_FMT_BGRA, VIDEO_FORMAT_BGRA},
                {AV_PIX_FMT_BGR0, VIDEO_FORMAT_BGRX},        {AV_PIX_FMT_GRAY8, VIDEO_FORMAT_Y800},
                {AV_PIX_FMT_YUV422P, VIDEO_FORMAT_I422},     {AV_PIX_FMT_YUVJ422P, VIDEO_FORMAT_I422},
                {AV_PIX_FMT_YUV420P10LE, VIDEO_FORMAT_I010}, {AV_PIX_FMT_P010LE, VIDEO_FORMAT_P010},
                {AV_PIX_FMT_NV21, VIDEO_FORMAT_NONE},        {AV_PIX_FMT_RGB24, VIDEO_FORMAT_NONE}};
    uint8_t pixels[16] = {};
    for (const Row& r : rows) {
        AVFrame f{};
        f.format = r.pix;
        f.width = 2;
        f.height = 2;
        f.data[0] = pixels;
        f.linesize[0] = 8;
        obs_source_frame2 out{};
        // The two formats mapped to VIDEO_FORMAT_NONE must make the call return false. The plane
        // pointer and stride are checked for them as well: they are filled in even on refusal, and
        // the pointer is passed on without copying pixels.
        EXPECT_EQ(VideoEffectManager::avframeToObsFrame(&f, &out), r.fmt != VIDEO_FORMAT_NONE) << r.pix;
        EXPECT_EQ(out.format, r.fmt) << r.pix;
        EXPECT_EQ(out.data[0], pixels);
        EXPECT_EQ(out.linesize[0], 8u);
    }
    // Pins the number that the refused-format test further down looks for in the log text.
    EXPECT_EQ(int(AV_PIX_FMT_NV21), 24);

    // The transfer can outweigh the colour space tag. BT.709 with the sRGB transfer must give
    // VIDEO_CS_SRGB, and an unspecified space with SMPTE 2084 must give VIDEO_CS_2100_PQ. An
    // unspecified range counts as partial.
    struct Colour {
        AVColorSpace cs;
        AVColorTransferCharacteristic trc;
        AVColorPrimaries pri;
        AVColorRange range;
        video_trc otrc;
        video_range_type orange;
        video_colorspace expectCs;
    } colours[] = {
        {AVCOL_SPC_BT709, AVCOL_TRC_IEC61966_2_1, AVCOL_PRI_BT709, AVCOL_RANGE_MPEG, VIDEO_TRC_SRGB,
         VIDEO_RANGE_PARTIAL, VIDEO_CS_SRGB},
        {AVCOL_SPC_BT709, AVCOL_TRC_BT709, AVCOL_PRI_BT709, AVCOL_RANGE_JPEG, VIDEO_TRC_SRGB, VIDEO_RANGE_FULL,
         VIDEO_CS_709},
        {AVCOL_SPC_UNSPECIFIED, AVCOL_TRC_SMPTE2084, AVCOL_PRI_BT2020, AVCOL_RANGE_UNSPECIFIED, VIDEO_TRC_PQ,
         VIDEO_RANGE_PARTIAL, VIDEO_CS_2100_PQ},
        {AVCOL_SPC_BT2020_NCL, AVCOL_TRC_ARIB_STD_B67, AVCOL_PRI_BT2020, AVCOL_RANGE_MPEG, VIDEO_TRC_HLG,
         VIDEO_RANGE_PARTIAL, VIDEO_CS_2100_HLG},
        {AVCOL_SPC_SMPTE170M, AVCOL_TRC_UNSPECIFIED, AVCOL_PRI_SMPTE170M, AVCOL_RANGE_MPEG, VIDEO_TRC_DEFAULT,
         VIDEO_RANGE_PARTIAL, VIDEO_CS_601},
    };
    for (const Colour& c : colours) {
        AVFrame f{};
        f.format = AV_PIX_FMT_NV12;
        f.width = 2;
        f.height = 2;
        f.data[0] = pixels;
        f.linesize[0] = 2;
        f.colorspace = c.cs;
        f.color_trc = c.trc;
        f.color_primaries = c.pri;
        f.color_range = c.range;
        obs_source_frame2 out{};
        ASSERT_TRUE(VideoEffectManager::avframeToObsFrame(&f, &out));
        EXPECT_EQ(out.trc, c.otrc) << c.cs << "/" << c.trc;
        EXPECT_EQ(out.range, c.orange) << c.cs << "/" << c.trc;
        obs_source_frame2 ref{};
        // The reference matrix comes from libobs for the expected colour space and range, and is
        // compared byte for byte. The stage's result therefore has to come from the same inputs; a
        // matrix that is merely close fails.
        video_format_get_parameters_for_format(c.expectCs, c.orange, VIDEO_FORMAT_NV12, ref.color_matrix,
                                               ref.color_range_min, ref.color_range_max);
        EXPECT_EQ(memcmp(out.color_matrix, ref.color_matrix, sizeof(ref.color_matrix)), 0) << c.cs << "/" << c.trc;
        EXPECT_EQ(memcmp(out.color_range_min, ref.color_range_min, sizeof(ref.color_range_min)), 0);
    }
}

// Last capture stamp reported per latency node.
std::array<std::atomic<int64_t>, 13> g_nodeSeen{};
void recordNode(int node, int64_t ptsMs)
{
    // Ids outside the 13 slots are dropped, so an unknown node can't write past the array. The
    // slots are atomic because the test thread reads them while frames are being processed.
    if (node >= 0 && node < 13)
        g_nodeSeen[size_t(node)].store(ptsMs);
}

TEST_F(Stage, PushedNv12FramesShowInTheCanvasTap)
{
    for (auto& n : g_nodeSeen)
        n.store(0);
    // Both hooks are static and outlive this test's stage, so they are set back to null further
    // down. Without that, later tests would go on reporting into g_nodeSeen.
    VideoEffectManager::setLatencyReport(&recordNode);
    ObsFrameTap::setLatencyReport(&recordNode);
    obs_source_t* cam = addCamera("cam-plain");
    const QString uuid = QString::fromStdString(vn::obs::sourceUuid(cam));
    vn::test::LogCapture log;
    VideoEffectManager stage(7, {1280, 720}, uuid, nullptr, false);
    // The tap filter is already on the source before startWork(), so it is the constructor that
    // attaches it.
    EXPECT_EQ(countFilters(cam, ObsFrameTap::kId), 1);
    stage.startWork();
    EXPECT_TRUE(stage.isWorking());
    auto input = stage.getVideoSender().lock();
    ASSERT_TRUE(input);
    // Stamps start at 1000 and grow by 33 before each push, giving 1033, 1066, 1099 and so on. The
    // latency checks below use this spacing to recognise a stamp that was really pushed.
    int64_t pts = 1000;
    // Unspecified transfer: no colour filter; the canvas shows the pushed colour (RGB
    // 0x336699 in BT.709 limited range, as FFmpeg gives it).
    const auto yuv = canvasAt(
        100, 100, [](std::array<int, 3> v) { return std::abs(v[0] - 95) <= 2 && std::abs(v[2] - 103) <= 2; },
        [&] { input->push(nv12(1280, 720, pts += 33, 95, 155, 103, AVCOL_TRC_UNSPECIFIED)); });
    EXPECT_NEAR(yuv[0], 95, 2);
    EXPECT_NEAR(yuv[1], 155, 2);
    EXPECT_NEAR(yuv[2], 103, 2);
    EXPECT_EQ(countFilters(cam, ObsColorTrc::kId), 0);
    EXPECT_TRUE(log.contains("forwardFrameToObs: first frame, camIndex: 7"));
    EXPECT_EQ(stage.getInputResolution(), std::make_pair(1280, 720));
    // The frame tap recorded this source's rendered timestamps.
    EXPECT_GT(CanvasCapture::renderedPtsMs(), 1000);
    // The stage and the tap reported the pushed stamps at nodes 4 to 7.
    for (int node = 4; node <= 7; ++node) {
        // Three conditions identify a pushed stamp. Above 1000 rules out the zero written at the
        // start, at most pts rules out anything later than the newest push, and the remainder must
        // be zero: for 1066, (1066 - 1000) % 33 = 0. A clock reading in place of the capture stamp
        // would be very unlikely to pass.
        EXPECT_GT(g_nodeSeen[size_t(node)].load(), 1000) << node;
        EXPECT_LE(g_nodeSeen[size_t(node)].load(), pts) << node;
        EXPECT_EQ((g_nodeSeen[size_t(node)].load() - 1000) % 33, 0) << node;
    }
    VideoEffectManager::setLatencyReport(nullptr);
    ObsFrameTap::setLatencyReport(nullptr);

    ThreadSpy saved(&stage, &VideoEffectManager::sigScreenshotSaved);
    // The request writes nothing by itself; a later frame answers it. That is why the wait below
    // keeps pushing until the signal arrives. The signal's second argument is success and its
    // third the full path, built from folder, name and extension.
    stage.requestScreenshot(home_->path() + "/stills", "cam7", "png");
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            input->push(nv12(1280, 720, pts += 33, 95, 155, 103, AVCOL_TRC_UNSPECIFIED));
            return saved.count() > 0;
        },
        10000));
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    EXPECT_EQ(saved.at(0).at(2).toString(), home_->path() + "/stills/cam7.png");
    EXPECT_EQ(QImage(home_->path() + "/stills/cam7.png").size(), QSize(1280, 720));

    stage.stopWork();
    EXPECT_FALSE(stage.isWorking());
    EXPECT_TRUE(log.contains("[VEM-CLEAR] output_video2(nullptr) done, camIndex: 7"));
    // Stopping has to take the stage's channel out of the shared pacer too, since the pacer is a
    // singleton that lives on after this stage.
    EXPECT_FALSE(ObsInjectPacer::instance().channels().contains(7));
    obs_source_release(cam);
}

TEST_F(Stage, Bt709TransferGetsOneColourFilterMatchingTheCurve)
{
    obs_source_t* cam = addCamera("cam-709");
    const QString uuid = QString::fromStdString(vn::obs::sourceUuid(cam));
    const uint8_t y = 126;  // grey: (126 - 16) / 219
    // Limited-range luma is brought to 0..1, passed through the curve and scaled back. For 126 the
    // input is 110 / 219, about 0.502. Neutral chroma (128) makes R, G and B equal, so the curve
    // can be checked on luma alone and U and V must stay at 128.
    const double expected = 16.0 + 219.0 * ObsColorTrc::encode((y - 16) / 219.0);
    {
        // The inner scope destroys this stage before the second one is built with the same index
        // and source, and does so without a call to stopWork().
        VideoEffectManager stage(8, {640, 360}, uuid, nullptr, false);
        stage.startWork();
        auto input = stage.getVideoSender().lock();
        int64_t pts = 1000;
        const auto yuv = canvasAt(
            50, 50, [&](std::array<int, 3> v) { return std::abs(v[0] - expected) <= 2.0; },
            [&] { input->push(nv12(640, 360, pts += 33, y, 128, 128, AVCOL_TRC_BT709)); });
        // Within 1/255 of full scale (plus the output's rounding).
        EXPECT_NEAR(yuv[0], expected, 219.0 / 255.0 + 0.5);
        EXPECT_NEAR(yuv[1], 128, 1);
        EXPECT_EQ(countFilters(cam, ObsColorTrc::kId), 1);
    }
    // A rebuilt stage on the same source finds the filter by name.
    VideoEffectManager again(8, {640, 360}, uuid, nullptr, false);
    again.startWork();
    auto input = again.getVideoSender().lock();
    int64_t pts = 5000;
    canvasAt(
        50, 50, [&](std::array<int, 3> v) { return std::abs(v[0] - expected) <= 2.0; },
        [&] { input->push(nv12(640, 360, pts += 33, y, 128, 128, AVCOL_TRC_BT709)); });
    // A second filter would apply the curve twice, so both the wait above for the expected grey
    // and this count depend on the existing filter being reused.
    EXPECT_EQ(countFilters(cam, ObsColorTrc::kId), 1);
    again.stopWork();
    obs_source_release(cam);
}

// Columns of two greys: drawn at its size each canvas pixel shows its own column through
// the curve; drawn at half size each shows the curve of the two columns' mean (a nearest
// texel would show one of them).
TEST_F(Stage, ColourFilterShowsEachTexelAtItsSizeAndTheMeanOfTwoAtHalfSize)
{
    obs_source_t* cam = addCamera("cam-709-columns");
    const QString uuid = QString::fromStdString(vn::obs::sourceUuid(cam));
    const auto curve = [](double y) { return 16.0 + 219.0 * ObsColorTrc::encode((y - 16) / 219.0); };
    // Two greys far apart keep the possible outcomes distinct: the curve of 60, the curve of 200
    // and the curve of their mean, 130.
    const int even = 60, odd = 200;
    VideoEffectManager stage(9, {640, 360}, uuid, nullptr, false);
    stage.startWork();
    auto input = stage.getVideoSender().lock();
    ASSERT_TRUE(input);
    int64_t pts = 1000;
    const auto feed = [&] { input->push(nv12(640, 360, pts += 33, uint8_t(even), 128, 128, AVCOL_TRC_BT709, odd)); };
    // About 0.86 + 0.5 = 1.36 luma steps. The same value serves for the wait and for the check, so
    // a wait that succeeds implies a check that passes.
    const double tolerance = 219.0 / 255.0 + 0.5;
    // The returned lambda outlives this call, so it captures by value; a reference to the
    // parameter would dangle while canvasAt() polls.
    const auto near = [&](double expected) {
        return [=](std::array<int, 3> v) { return std::abs(v[0] - expected) <= tolerance; };
    };
    for (const auto& [x, y] : {std::pair{50, curve(even)}, std::pair{51, curve(odd)}, std::pair{101, curve(odd)}}) {
        const auto yuv = canvasAt(x, 40, near(y), feed);
        EXPECT_NEAR(yuv[0], y, tolerance) << "column " << x;
    }
    // The lookup returns the item with a reference added, which the release after the loop gives
    // back.
    obs_sceneitem_t* item = obs_scene_sceneitem_from_source(app_->GetCurrentScene(), cam);
    ASSERT_NE(item, nullptr);
    const vec2 half{{{0.5f, 0.5f}}};
    obs_sceneitem_set_scale(item, &half);
    // The mean is taken before the curve: curve(130), not the average of curve(60) and curve(200).
    // The curve isn't linear, so the two differ, and the filter must run on texels that have
    // already been blended.
    const double mean = curve((even + odd) / 2.0);
    // At half size canvas column 25 covers source columns 50 and 51, and column 26 covers 52 and
    // 53. Each pair holds one even and one odd column, so both pixels must show the same mean.
    for (const int x : {25, 26}) {
        const auto yuv = canvasAt(x, 20, near(mean), feed);
        EXPECT_NEAR(yuv[0], mean, tolerance) << "column " << x;
    }
    obs_sceneitem_release(item);
    stage.stopWork();
    obs_source_release(cam);
}

TEST_F(Stage, NeverStartedStageClearsTheSourceAndUnknownFormatsAreRefused)
{
    obs_source_t* cam = addCamera("cam-idle");
    vn::test::LogCapture log;
    {
        VideoEffectManager stage(9, {320, 180}, QString::fromStdString(vn::obs::sourceUuid(cam)));
        // Stopping a stage that was never started takes a separate path with its own log line, yet
        // it still clears the source's video. The stage must remain usable, so it is started right
        // after.
        stage.stopWork();
        EXPECT_TRUE(log.contains("[VEM-CLEAR] output_video2(nullptr) done (not-working path), camIndex: 9"));
        stage.startWork();
        auto input = stage.getVideoSender().lock();
        auto frame = nv12(320, 180, 100, 16, 128, 128, AVCOL_TRC_UNSPECIFIED);
        // Only the tag is changed; the buffer stays the NV12 one. NV21 has the same plane sizes,
        // so the frame is well formed and it is the format alone that gets it refused.
        frame->frame->format = AV_PIX_FMT_NV21;
        EXPECT_TRUE(vn::test::waitUntil(
            [&] {
                input->push(frame);
                return log.contains("avframeToObsFrame failed, format= 24");
            },
            10000));
    }
    // An unknown uuid must not stop construction: the stage is built without a source and only
    // logs the failed lookup.
    VideoEffectManager missing(10, {320, 180}, "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(log.contains("obs_get_source_by_uuid failed, uuid:"));
    obs_source_release(cam);
}

TEST(StageGeometry, ScalingAccessorsAtFactorOne)
{
    VideoEffectManager stage(11, {1920, 1080}, "", nullptr, false);
    EXPECT_EQ(stage.getScaledSpace(), std::make_pair(0, 0));
    // Factor 0 gives the full size and is not used as a divisor, whereas 2.0 halves both sides.
    EXPECT_EQ(stage.getScaledResolution(0), std::make_pair(1920, 1080));
    EXPECT_EQ(stage.getScaledResolution(2.0), std::make_pair(960, 540));
    EXPECT_EQ(stage.getScaleOriginByLast({1280, 720}, 1.0, 2.0), std::make_pair(0, 0));
    // At factor 2.0 the picture is 960x540; centred in 1280x720 it leaves 160 on the left and 90
    // at the top. In the line before, the picture is 1920x1080 and larger than the area, and the
    // origin is 0, not negative.
    EXPECT_EQ(stage.getScaleOriginByLast({1280, 720}, 2.0, 1.0), std::make_pair((1280 - 960) / 2, (720 - 540) / 2));
}

// A stage made while a desk-mode connector is installed follows that switch; one made
// without it does not.
TEST(StageDeskMode, ConnectorWiresEachNewStage)
{
    QObject deskSwitch;  // its object name stands for the switch: "on" or anything else
    // The index source, like the connector, is shared by all stages of the process. It names 12 as
    // the controlled camera, so only a stage with that index may react to the switch, and it is
    // cleared at the end for the tests that follow.
    VideoEffectManager::setControlledDeviceIndexSource([] { return 12u; });
    VideoEffectManager::setDeskModeConnector([&deskSwitch](VideoEffectManager* stage) {
        QObject::connect(&deskSwitch, &QObject::objectNameChanged, stage,
                         [stage](const QString& name) { stage->onDeskModeToggled(name == "on"); });
    });
    VideoEffectManager controlled(12, {640, 360}, "", nullptr, false);
    VideoEffectManager other(13, {640, 360}, "", nullptr, false);
    VideoEffectManager::setDeskModeConnector({});
    // Built with the controlled index but after the connector was removed. Its index would let it
    // react, so staying at CorrectionNone can only come from the missing connection.
    VideoEffectManager unwired(12, {640, 360}, "", nullptr, false);
    deskSwitch.setObjectName("on");
    EXPECT_EQ(controlled.correctionType(), VideoEffectManager::CorrectionDesk);
    EXPECT_EQ(other.correctionType(), VideoEffectManager::CorrectionNone);  // not the controlled camera
    EXPECT_EQ(unwired.correctionType(), VideoEffectManager::CorrectionNone);
    deskSwitch.setObjectName("off");
    EXPECT_EQ(controlled.correctionType(), VideoEffectManager::CorrectionNone);
    VideoEffectManager::setControlledDeviceIndexSource({});
}

// ---- desk and whiteboard correction ----------------------------------------------------

// Gives the set result for every frame put while a run waits.
class SetCornersDetector : public WhiteboardDetector {
public:
    // The result is static because the stage creates the detector through the factory and the test
    // gets no pointer to it. Set it before a search starts.
    static inline std::atomic<int> count{1};
    static inline std::array<float, 8> corners{};
    // The picture and its size are ignored; only the arrival of a frame counts. Frames put while
    // no run() is waiting are dropped, so a run can't be answered by one that came before it.
    void put(image_planes_s, int, int) override
    {
        std::lock_guard lock(mutex_);
        if (waiting_) {
            frame_ = true;
            cv_.notify_all();
        }
    }
    int run(Result& r) override
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        // The predicate covers spurious wake-ups and also an exit requested before the wait began,
        // in which case run() returns at once.
        cv_.wait(lock, [&] { return frame_ || exit_; });
        waiting_ = false;
        // Exit is tested before the frame flag, so a stop that coincides with a frame wins and no
        // result is reported. The flag is not reset: after snapExit() each further run() returns
        // -1.
        if (exit_)
            return -1;
        frame_ = false;
        r.count = count.load();
        r.corners = corners;
        return 0;
    }
    void snapExit() override
    {
        std::lock_guard lock(mutex_);
        exit_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool waiting_ = false, frame_ = false, exit_ = false;
};

// An I420 picture with structure in every plane.
vn::FramePointer pattern(int w, int h, int64_t pts)
{
    // The picture depends on the size and position alone; pts only stamps it. Any two frames of
    // one size are therefore identical, and a test can compare the still of an unknown frame in
    // the stream with a fresh pattern(w, h, 0). Adding pts to the pixels would break those
    // comparisons.
    AVFrame* f = VnVideoConvert::i420New(w, h, AV_PIX_FMT_YUV420P);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = uint8_t(16 + (x * 3 + y * 5) % 220);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // U changes only across and V only down, so swapped or transposed chroma planes show
            // up as a difference. Luma mixes both directions: at (10, 20) it is 16 + (30 + 100) %
            // 220 = 146.
            f->data[1][y * f->linesize[1] + x] = uint8_t(64 + (x * 7) % 128);
            f->data[2][y * f->linesize[2] + x] = uint8_t(64 + (y * 11) % 128);
        }
    f->pts = pts;
    auto frame = std::make_shared<vn::Frame>();
    frame->kind = vn::Frame::VIDEO;
    frame->frame = f;
    frame->pts = pts;
    return frame;
}

// The remap library's own correction of the picture, as a still.
QImage referenceRemap(const AVFrame* src, bool desk, point_s* corners)
{
    // Corners are used only on the whiteboard path; the desk path takes its map from fixed angles,
    // so its callers pass null. Callers compare whole images for exact equality, so the settings
    // here have to agree with those the stage uses.
    merge_remap_task_s* task = nullptr;
    EXPECT_EQ(merge_remap_task_create(src->width, src->height, 0, desk ? -1 : 0, 0x101010, &task), 0);
    if (desk)
        EXPECT_EQ(pitch_quad_perspective_task_mmap_update(task, src->width, src->height, src->width, src->height, 70.0f,
                                                          45.0f),
                  0);
    else
        EXPECT_EQ(general_quad_perspective_task_mmap_update(task, src->width, src->height, src->width, src->height,
                                                            corners, -1.0f, 0),
                  0);
    AVFrame* out = VnVideoConvert::i420New(src->width, src->height, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(merge_remap_image_task_run(task, image_planes_s{out->data[0], out->data[1], out->data[2]},
                                         image_planes_s{src->data[0], src->data[1], src->data[2]}),
              0);
    merge_remap_task_destory(&task);
    // The result goes through a PNG as the stage's stills do, so both sides are compared as loaded
    // RGB images. The process id in the name keeps test processes that run side by side from
    // overwriting each other's file.
    const QString path =
        QDir::tempPath() + "/vn-remap-ref-" + QString::number(QCoreApplication::applicationPid()) + ".png";
    EXPECT_EQ(VnVideoConvert::saveI420ToImage(out, path.toStdString()), 0);
    VnVideoConvert::i420Free(out);
    QImage img(path);
    QFile::remove(path);
    return img;
}

class Correction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This fixture does not start libobs; it relies on the Stage suite having done so earlier
        // in the same process. Run alone through a filter, its tests stop here.
        ASSERT_TRUE(obs_initialized());
        // The factory is installed before startWork() and captures the fixture, so TearDown() has
        // to remove it. It counts each detector built, which is how tests see whether the network
        // would have been loaded.
        WhiteboardDetector::setFactory([this] {
            ++detectorsMade_;
            return std::make_unique<SetCornersDetector>();
        });
        // Must match the index of stage_, or its desk mode switch is ignored. The stage already
        // exists at this point, so the index is read when the switch is toggled and not at
        // construction.
        VideoEffectManager::setControlledDeviceIndexSource([] { return 20u; });
        // Static values survive from one test to the next, and one test sets the count to 0, so
        // both are set anew here. The corners are x, y pairs going clockwise from the top left:
        // (40, 30), (280, 20), (300, 170), (20, 160).
        SetCornersDetector::count = 1;
        SetCornersDetector::corners = {40, 30, 280, 20, 300, 170, 20, 160};
        stage_.startWork();
        input_ = stage_.getVideoSender().lock();
    }
    void TearDown() override
    {
        // The stage is stopped while the factory and the index source are still in place, so a
        // running stage doesn't see them vanish.
        stage_.stopWork();
        WhiteboardDetector::setFactory({});
        VideoEffectManager::setControlledDeviceIndexSource({});
    }
    // Pushes frames until `pred`; the last pushed frame.
    vn::FramePointer pushUntil(const std::function<bool()>& pred, int w = kW, int h = kH)
    {
        vn::FramePointer f;
        EXPECT_TRUE(vn::test::waitUntil(
            [&] {
                // The push comes before the check, so at least one frame goes in even when the
                // condition already holds. pts_ is a member, so stamps keep rising over several
                // calls in one test.
                f = pattern(w, h, pts_ += 33);
                input_->push(f);
                return pred();
            },
            10000));
        return f;
    }
    // A still of frames of w x h, asked for once the stage has taken such a frame, so that
    // no queued frame of an earlier size can answer it.
    QImage still(int w = kW, int h = kH, const QString& name = "still")
    {
        pushUntil([&] { return stage_.getInputResolution() == std::pair{w, h}; }, w, h);
        ThreadSpy saved(&stage_, &VideoEffectManager::sigScreenshotSaved);
        stage_.requestScreenshot(dir_.path(), name, "png");
        pushUntil([&] { return saved.count() > 0; }, w, h);
        return QImage(dir_.path() + "/" + name + ".png");
    }

    static constexpr int kW = 320, kH = 180;
    QTemporaryDir dir_;
    VideoEffectManager stage_{20, {kW, kH}, "", nullptr, false};
    std::shared_ptr<vn::FrameSender> input_;
    int64_t pts_ = 1000;
    std::atomic<int> detectorsMade_{0};
};

// The keypoint network is built when a whiteboard search starts, once, not for a camera
// that only shows frames or is desk corrected.
TEST_F(Correction, DetectorIsMadeOnlyWhenASearchStarts)
{
    stage_.onDeskModeToggled(true);
    const QImage shot = still();
    ASSERT_FALSE(shot.isNull());
    stage_.onDeskModeToggled(false);
    EXPECT_EQ(detectorsMade_.load(), 0);
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    // The search is switched off between rounds so that the second toggle begins a new one. Each
    // round must add exactly one finish report, and the second must reuse the detector of the
    // first.
    for (int search = 1; search <= 2; ++search) {
        stage_.onWhiteBoardToggled(20, true);
        pushUntil([&] { return finished.count() == search; });
        stage_.onWhiteBoardToggled(20, false);
    }
    EXPECT_EQ(detectorsMade_.load(), 1);
}

// Corners set by hand and a search begun before the next frame: the corners' pending
// rebuild must not end the search.
TEST_F(Correction, SearchBegunOverPendingCornersStillSearches)
{
    stage_.onManualWhiteBoardChecked(20, QVariant::fromValue(QList<QPoint>{{10, 10}, {300, 12}, {310, 170}, {8, 172}}));
    // No frame may be pushed between these two calls. The hand-set corners take effect only with
    // the next frame, and the case tested is a search that starts while they are still waiting.
    stage_.onWhiteBoardToggled(20, true);
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    pushUntil([&] { return finished.count() == 1; });
    EXPECT_EQ(detectorsMade_.load(), 1);
    EXPECT_EQ(stage_.whiteboardCorners()[0].x, 40);  // the detector's corners, not the hand-set ones
}

TEST_F(Correction, DeskFramesEqualTheLibraryRemap)
{
    stage_.onDeskModeToggled(true);
    ASSERT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);
    const QImage shot = still();
    ASSERT_FALSE(shot.isNull());
    const auto src = pattern(kW, kH, 0);
    const QImage ref = referenceRemap(src->frame, true, nullptr);
    EXPECT_EQ(shot, ref);
    const QString plainPath = dir_.path() + "/plain.png";
    ASSERT_EQ(VnVideoConvert::saveI420ToImage(src->frame, plainPath.toStdString()), 0);
    EXPECT_NE(shot, QImage(plainPath));  // the correction changed the picture
    stage_.onDeskModeToggled(false);
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionNone);
}

// Plain frames first (at the stage's size or another), then desk mode or manual whiteboard
// corners: the first still asked for after the switch equals the library's remap.
TEST_F(Correction, DeskTurnedOnAfterPlainFramesEqualsTheLibraryRemap)
{
    for (const bool desk : {true, false})
        for (const auto& [w, h] : {std::pair{kW, kH}, std::pair{2 * kW, 2 * kH}}) {
            SCOPED_TRACE(testing::Message() << (desk ? "desk " : "whiteboard ") << w << "x" << h);
            const auto src = pattern(w, h, 0);
            const QString plainPath = dir_.path() + "/plain.png";
            ASSERT_EQ(VnVideoConvert::saveI420ToImage(src->frame, plainPath.toStdString()), 0);
            // This still proves that frames were passing through uncorrected before the switch, so
            // the remap below has to be set up on a stage that is already streaming.
            EXPECT_EQ(still(w, h, "before"), QImage(plainPath));
            // The corners are fractions of the size, so the same shape fits both sizes. For
            // 320x180 they are (40, 30), (288, 20), (300, 165) and (20, 158).
            point_s corners[4] = {{w / 8, h / 6}, {w - w / 10, h / 9}, {w - w / 16, h - h / 12}, {w / 16, h - h / 8}};
            if (desk) {
                stage_.onDeskModeToggled(true);
                ASSERT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);
            } else {
                QList<QPoint> points;
                for (const auto& c : corners)
                    points.append(QPoint(c.x, c.y));
                stage_.onManualWhiteBoardChecked(20, QVariant::fromValue(points));
                ASSERT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionWhiteboard);
            }
            const QImage shot = still(w, h, "corrected");
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(shot.size(), QSize(w, h));
            EXPECT_EQ(shot, referenceRemap(src->frame, desk, desk ? nullptr : corners));
            EXPECT_NE(shot, QImage(plainPath));
            // Corners set by hand are switched off through the whiteboard toggle as well. Each
            // round has to end without correction, because the next one begins by expecting a
            // plain still.
            if (desk)
                stage_.onDeskModeToggled(false);
            else
                stage_.onWhiteBoardToggled(20, false);
            ASSERT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionNone);
        }
}

// Desk correction stays on when the camera's frame size changes, with no whiteboard
// corners ever set, and is corrected at the new size.
TEST_F(Correction, DeskStaysOnAcrossAFrameSizeChange)
{
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    stage_.onDeskModeToggled(true);
    // The last step returns to the first size, so the map has to follow a shrinking frame as well
    // as a growing one.
    for (const auto& [w, h] : {std::pair{kW, kH}, std::pair{2 * kW, 2 * kH}, std::pair{kW, kH}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const auto src = pattern(w, h, 0);
        EXPECT_EQ(still(w, h), referenceRemap(src->frame, true, nullptr));
        EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);
    }
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(Correction, DetectedWhiteboardFramesEqualTheLibraryRemap)
{
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    stage_.onWhiteBoardToggled(20, true);
    EXPECT_EQ(stage_.whiteboardState(), VideoEffectManager::WbDetecting);
    pushUntil([&] { return stage_.whiteboardState() == VideoEffectManager::WbCorrecting; });
    // State and signal are awaited separately, so the test does not depend on which of them
    // becomes visible first.
    ASSERT_TRUE(vn::test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    const auto c = stage_.whiteboardCorners();
    EXPECT_EQ(c[1].x, 280);
    EXPECT_EQ(c[2].y, 170);
    const QImage shot = still();
    point_s corners[4] = {{40, 30}, {280, 20}, {300, 170}, {20, 160}};
    const auto src = pattern(kW, kH, 0);
    EXPECT_EQ(shot, referenceRemap(src->frame, false, corners));
    // Guards against the wrong remap being applied: a desk-corrected picture would also differ
    // from the plain one.
    EXPECT_NE(shot, referenceRemap(src->frame, true, nullptr));
    EXPECT_EQ(finished.count(), 1);
    stage_.onWhiteBoardToggled(20, false);
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionNone);
    EXPECT_EQ(stage_.whiteboardState(), VideoEffectManager::WbIdle);
}

TEST_F(Correction, NothingFoundSwitchesOffAndReportsOnce)
{
    SetCornersDetector::count = 0;
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    stage_.onWhiteBoardToggled(20, true);
    pushUntil([&] { return finished.count() > 0; });
    // The condition is true at once, so this pushes exactly one more frame after the search has
    // ended, to give a repeated report a chance to appear before the count is checked.
    pushUntil([&] { return true; });
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionNone);
    EXPECT_EQ(stage_.whiteboardState(), VideoEffectManager::WbIdle);
}

TEST_F(Correction, StateTable)
{
    vn::test::LogCapture log;
    // Other cameras and the device views' other camera leave the stage alone.
    stage_.onWhiteBoardToggled(3, true);
    stage_.onDeskModeToggled(true);
    // Camera 2 is now the controlled one, so the following toggles no longer concern stage 20. Its
    // desk correction, switched on earlier, stays as it was, even when the switch goes off.
    VideoEffectManager::setControlledDeviceIndexSource([] { return 2u; });
    stage_.onDeskModeToggled(true);
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);  // 20 was controlled first
    stage_.onDeskModeToggled(false);
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);
    // Three points: nothing.
    stage_.onManualWhiteBoardChecked(20, QVariant::fromValue(QList<QPoint>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_TRUE(log.contains("manual point data error!"));
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionDesk);
    // Four points: clamped into the input, corners set, whiteboard type.
    stage_.onManualWhiteBoardChecked(
        20, QVariant::fromValue(QList<QPoint>{{-10, 5}, {2000, 5}, {2000, 1100}, {-10, 1100}}));
    const auto c = stage_.whiteboardCorners();
    // Clamping includes the far edge: -10 becomes 0, 2000 becomes 320 and 1100 becomes 180, not
    // 319 and 179. The order of the points is kept.
    EXPECT_EQ((std::vector<int>{c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y}),
              (std::vector<int>{0, 5, kW, 5, kW, kH, 0, kH}));
    EXPECT_EQ(stage_.whiteboardState(), VideoEffectManager::WbCornersSet);
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionWhiteboard);
    pushUntil([&] { return stage_.whiteboardState() == VideoEffectManager::WbCorrecting; });
    // Corners the library refuses (all on one line): off at the next frame, finish(false).
    ThreadSpy finished(&stage_, &VideoEffectManager::sigWhiteboardDetectFinish);
    // The points pass the count check and lie inside the input, so the call accepts them. The
    // refusal comes only when the next frame builds the map, which is why frames are pushed before
    // the result is read.
    stage_.onManualWhiteBoardChecked(20, QVariant::fromValue(QList<QPoint>{{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
    pushUntil([&] { return finished.count() > 0; });
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    EXPECT_EQ(stage_.correctionType(), VideoEffectManager::CorrectionNone);
    EXPECT_EQ(stage_.whiteboardState(), VideoEffectManager::WbIdle);
}

}  // namespace
