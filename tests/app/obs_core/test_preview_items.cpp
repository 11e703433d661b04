// The preview items on a running libobs (one start in this process, under Xvfb, Qt's
// OpenGL through EGL): the canvas and one source reach the window (through the shared
// textures, or with a software renderer through copies); sizes, frame selection, pick,
// gates and shutdown.
#include "CanvasPreviewItemMac.h"
#include "ObsCompat.h"
#include "PerfMonitor.h"
#include "PtzFramePreviewItemMac.h"
#include "RenderFrameProbe.h"
#include "VnClock.h"
#include "VnFrameGapMonitor.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"
#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <graphics/vec4.h>
#include <memory>
#include <mutex>
#include <obs.h>
#include <obs.hpp>
#include <thread>
#include <vector>

using vn::test::LogCapture;

namespace {

constexpr QRgb kCanvas = 0x336699;

bool near(QRgb a, QRgb b, int tol = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

std::string hex(QRgb c)
{
    return QColor(c).name().toStdString();
}

class PreviewItems : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        qmlRegisterType<CanvasPreviewItemMac>("OBSModule", 1, 0, "CanvasPreviewItem");
        qmlRegisterType<PtzFramePreviewItemMac>("OBSModule", 1, 0, "PtzFramePreviewItem");
        home_ = new vn::test::PrivateHome();
        app_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app_));
        app_->initBeforeUI();
        started_ = app_->initAfterUI();
        if (!started_)
            return;
        obs_video_info ovi{};
        obs_get_video_info(&ovi);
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
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant());
        delete app_;
        delete home_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started_);
        ASSERT_NE(colour_, nullptr);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(640, 360);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        app_->setCanvasPreviewItem(nullptr);
        app_->setPtzFramePreviewItem(nullptr);
        window_.reset();
    }

    // A canvas item registered with the host, as QML makes it.
    template <class Item = CanvasPreviewItemMac> Item* makeCanvasItem(QSizeF size, vn::Clock clock = {})
    {
        auto* item = new Item();
        item->setParent(window_->contentItem());  // goes with the window
        item->setClock(clock);
        item->setSize(size);
        item->setParentItem(window_->contentItem());
        app_->setCanvasPreviewItem(item);
        item->notifyObsInitComplete();
        return item;
    }
    // Waits until the item has shown at least `frames` more frames.
    bool waitShown(CanvasPreviewItemMac* item, int frames = 3)
    {
        const qint64 start = item->shownSeq();
        return vn::test::waitUntil([&] { return item->qtSideReady() && item->shownSeq() >= start + frames; }, 10000);
    }
    QImage grab() { return window_->grabWindow().convertToFormat(QImage::Format_RGB32); }

    static vn::test::PrivateHome* home_;
    static VnOBSApp* app_;
    static bool started_;
    static obs_source_t* colour_;
    std::unique_ptr<QQuickWindow> window_;
};

vn::test::PrivateHome* PreviewItems::home_ = nullptr;
VnOBSApp* PreviewItems::app_ = nullptr;
bool PreviewItems::started_ = false;
obs_source_t* PreviewItems::colour_ = nullptr;

TEST(PreviewSize, EmptyItemTakesTheCanvasAspectAt468)
{
    struct Case {
        QSize item;
        int outW, outH;
        QSize expected;
    };
    const Case cases[] = {
        {{0, 0}, 1920, 1080, {832, 468}},  {{0, 0}, 1080, 1920, {263, 468}},     {{0, 0}, 1920, 0, {832, 468}},
        {{0, 300}, 1280, 720, {832, 468}}, {{640, 360}, 1920, 1080, {640, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasPreviewItemMac::previewSizeFor(c.item, c.outW, c.outH), c.expected)
            << c.item.width() << "x" << c.item.height() << " of " << c.outW << "x" << c.outH;
}

class GapProbeItem : public PtzFramePreviewItemMac {
public:
    using CanvasPreviewItemBase::makeGapMonitor;
};
class PrimaryGapProbeItem : public CanvasPreviewItemMac {
public:
    using CanvasPreviewItemBase::makeGapMonitor;
};

TEST(PreviewGapMonitor, FollowsTheCameraRateAndOnlyThePrimaryPreviewReports)
{
    struct Case {
        double fps;
        qint64 threshold;
    };
    PerfMonitor* perf = PerfMonitor::instance();
    for (const Case& c : {Case{30, 67}, Case{5, 400}, Case{200, 20}}) {
        perf->setSelectedCam(7, c.fps);
        perf->reportCaptureFps(7, c.fps, c.fps, 10, 20);
        vn::ManualClock clock(1000);
        GapProbeItem item;
        item.setClock(clock);
        auto monitor = item.makeGapMonitor(QStringLiteral("test"), true);
        EXPECT_EQ(monitor->thresholdMs, 100);
        for (int i = 0; i < 40; ++i) {
            clock.advance(33);
            monitor->onFrame();
        }
        EXPECT_EQ(monitor->thresholdMs, c.threshold) << c.fps << " fps";
    }
    // The PTZ item's monitor never reports; the primary preview's does.
    PerfStreamFps snap;
    ASSERT_TRUE(perf->currentStream(&snap));
    EXPECT_LT(snap.previewFps, 0);
    vn::ManualClock clock(1000);
    PrimaryGapProbeItem primary;
    primary.setClock(clock);
    auto monitor = primary.makeGapMonitor(QStringLiteral("test"), true);
    for (int i = 0; i < 40; ++i) {
        clock.advance(40);
        monitor->onFrame();
    }
    ASSERT_TRUE(perf->currentStream(&snap));
    EXPECT_NEAR(snap.previewFps, 25, 1.5);
}

// The paced pump at 30 a second, each repaint's swap asking again 12 ms later and each
// timer firing late by a whole ms count plus the slack: 300 repaints in 10 s, however
// late the timers.
TEST(RepaintCadence, LateTimersDoNotSlowThePace)
{
    const double interval = 1000.0 / 30.0;
    for (double slack : {0.0, 0.4, 1.0, 2.5, 6.0}) {
        CanvasPreviewItemBase::RepaintCadence cadence;
        int repaints = 0;
        double now = 0;
        while (now < 10000.0) {
            cadence.repainted(now, interval);
            ++repaints;
            now += 12.0;  // the swap of this repaint asks for the next
            const double wait = cadence.waitMs(now);
            if (wait >= 1.0)
                now += std::ceil(wait) + slack;
        }
        EXPECT_NEAR(repaints, 300, 1) << "timers late by " << slack << " ms";
    }
    // An interval late or more starts over from now.
    CanvasPreviewItemBase::RepaintCadence cadence;
    cadence.repainted(0, interval);
    cadence.repainted(100, interval);
    EXPECT_NEAR(cadence.waitMs(100), interval, 1e-9);
}

TEST(FrameSelection, ShowsTheNewestUntilThreeThenTrailsByTwo)
{
    using S = CanvasPreviewItemMac::Selection;
    // Three frames before the first paint: frame 0, then one frame per pass.
    S s = CanvasPreviewItemMac::selectShownFrame(3, -1, false);
    EXPECT_EQ(s.shown, 0);
    EXPECT_TRUE(s.steady);
    s = CanvasPreviewItemMac::selectShownFrame(3, s.shown, s.steady);
    EXPECT_EQ(s.shown, 1);
    s = CanvasPreviewItemMac::selectShownFrame(3, s.shown, s.steady);
    EXPECT_EQ(s.shown, 2);
    s = CanvasPreviewItemMac::selectShownFrame(3, s.shown, s.steady);
    EXPECT_EQ(s.shown, 2);  // the newest, no further
    // Ten more written while no pass ran: back to two behind the newest.
    s = CanvasPreviewItemMac::selectShownFrame(13, s.shown, s.steady);
    EXPECT_EQ(s.shown, 10);
    // One frame, then none: shown at once and kept.
    s = CanvasPreviewItemMac::selectShownFrame(1, -1, false);
    EXPECT_EQ(s.shown, 0);
    EXPECT_FALSE(s.steady);
    s = CanvasPreviewItemMac::selectShownFrame(1, s.shown, s.steady);
    EXPECT_EQ(s.shown, 0);
    // Nothing written: nothing shown.
    EXPECT_EQ(CanvasPreviewItemMac::selectShownFrame(0, -1, false).shown, -1);
}

TEST(ColourPick, BoxIsClippedAtTheCorner)
{
    // 8 x 8 picture whose red channel is 10 * (x + y): the 5 x 5 box around (4, 4) has
    // mean 80; at (0, 0) only the 3 x 3 corner counts (mean 20).
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &rgba[size_t(y * 8 + x) * 4];
            p[0] = uint8_t(10 * (x + y));
            p[1] = 7;
            p[2] = 200;
            p[3] = 255;
        }
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(CanvasPreviewItemMac::averageBox(rgba.data(), 8, 8, 4, 4, r, g, b));
    EXPECT_EQ(r, 80);
    EXPECT_EQ(g, 7);
    EXPECT_EQ(b, 200);
    ASSERT_TRUE(CanvasPreviewItemMac::averageBox(rgba.data(), 8, 8, 0, 0, r, g, b));
    EXPECT_EQ(r, 20);
}

TEST(FrameSignature, GradientsSetEveryBitAndFlatClearsThem)
{
    std::vector<uint8_t> up(64 * 4), flat(64 * 4, 0);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            uint8_t* p = &up[size_t(i * 8 + j) * 4];
            p[0] = p[1] = p[2] = uint8_t(10 * j + 20 * i);
        }
    for (size_t k = 0; k < flat.size(); k += 4)
        flat[k] = flat[k + 1] = flat[k + 2] = 100;
    unsigned long long sig = 0;
    int luma = 0;
    CanvasPreviewItemMac::signatureOf(up.data(), sig, luma);
    EXPECT_EQ(sig, ~0ull);
    CanvasPreviewItemMac::signatureOf(flat.data(), sig, luma);
    EXPECT_EQ(sig, 0ull);
    EXPECT_EQ(luma, 100);  // (77 + 150 + 29) * 100 / 256
}

TEST(PictureRects, ContainCentresTheSourceAspect)
{
    QRectF src, dst;
    const QRectF bounds(0, 0, 1600, 900);
    CanvasPreviewItemMac::pictureRects(true, 9.0 / 16.0, {1920, 1080}, {1600, 900}, bounds, src, dst);
    EXPECT_NEAR(dst.x(), 546.875, 1e-6);
    EXPECT_NEAR(dst.width(), 506.25, 1e-6);
    EXPECT_NEAR(dst.y(), 0, 1e-6);
    EXPECT_NEAR(dst.height(), 900, 1e-6);
    EXPECT_NEAR(src.x(), 546.875, 1e-6);
    EXPECT_NEAR(src.width(), 506.25, 1e-6);
    EXPECT_NEAR(src.height(), 900, 1e-6);
    CanvasPreviewItemMac::pictureRects(true, 0.0, {1920, 1080}, {1600, 900}, bounds, src, dst);
    EXPECT_EQ(dst, bounds);
    EXPECT_EQ(src, QRectF(0, 0, 1600, 900));
    CanvasPreviewItemMac::pictureRects(false, 9.0 / 16.0, {1920, 1080}, {1600, 900}, bounds, src, dst);
    EXPECT_EQ(dst, bounds);
}

TEST(TexelOnPixel, OnlyTheWholeTextureAtItsSizeOnWholePixels)
{
    struct Case {
        QRectF target, source;
        QSize texture;
        double dpr;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0, 640, 360}, {0, 0, 640, 360}, {640, 360}, 1.0, true},
        {{10, 20, 640, 360}, {0, 0, 640, 360}, {640, 360}, 1.0, true},
        {{5, 7, 320, 180}, {0, 0, 640, 360}, {640, 360}, 2.0, true},
        {{0.5, 0, 640, 360}, {0, 0, 640, 360}, {640, 360}, 1.0, false},  // between pixels
        {{0, 0.25, 320, 180}, {0, 0, 640, 360}, {640, 360}, 2.0, false},
        {{0, 0, 641, 360}, {0, 0, 640, 360}, {640, 360}, 1.0, false},  // stretched
        {{0, 0, 640, 359}, {0, 0, 640, 360}, {640, 360}, 1.0, false},
        {{0, 0, 640, 360}, {0, 0, 640, 360}, {640, 360}, 1.5, false},
        {{0, 0, 640, 360}, {10, 0, 620, 360}, {640, 360}, 1.0, false},  // part of the texture
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0}, 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasPreviewItemMac::texelOnPixel(c.target, c.source, c.texture, c.dpr), c.expected)
            << c.target.x() << "," << c.target.y() << " " << c.target.width() << "x" << c.target.height() << " dpr "
            << c.dpr;
}

// A picture drawn texel on pixel, sampled nearest, shows every pixel as bilinear did.
TEST_F(PreviewItems, TexelOnPixelShowsWhatBilinearShowed)
{
    obs_video_info ovi{};
    ASSERT_TRUE(obs_get_video_info(&ovi));
    QImage noise(int(ovi.base_width), int(ovi.base_height), QImage::Format_RGB32);
    uint32_t seed = 146;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("noise.png");
    ASSERT_TRUE(noise.save(path));
    obs_data_t* s = obs_data_create();
    obs_data_set_string(s, "file", path.toUtf8().constData());
    const char* id = vn::obs::latestInputTypeId("image_source");
    obs_source_t* image = obs_source_create_private(id ? id : "image_source", "noise", s);
    obs_data_release(s);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(vn::test::waitUntil([&] { return obs_source_get_width(image) == ovi.base_width; }, 10000));
    OBSScene scene = app_->GetCurrentScene();
    obs_sceneitem_t* sceneItem = obs_scene_add(scene, image);
    ASSERT_NE(sceneItem, nullptr);

    auto* item = makeCanvasItem({640, 360});
    QImage shots[2];
    for (int i = 0; i < 2; ++i) {
        item->setNearestTexelOnPixel(i == 0);
        item->update();
        ASSERT_TRUE(waitShown(item, 4));
        shots[i] = grab();
    }
    int differ = 0, most = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const QRgb a = shots[0].pixel(x, y), b = shots[1].pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            differ += d > 0;
            most = std::max(most, d);
        }
    // The picture is detailed: a resampling of it would differ from pixel to pixel.
    int changes = 0;
    for (int x = 1; x < 640; ++x)
        changes += shots[0].pixel(x, 180) != shots[0].pixel(x - 1, 180);
    std::printf("nearest against bilinear: %d of %d pixels differ, by at most %d of 255; %d of 639 neighbours "
                "differ\n",
                differ, 640 * 360, most, changes);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(changes, 600);
    item->shutdownObsSide();
    obs_sceneitem_remove(sceneItem);
    obs_source_release(image);
}

TEST_F(PreviewItems, QmlItemRegistersAndShowsTheCanvasColour)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OBSModule 1.0\nCanvasPreviewItem { width: 640; height: 360 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto* item = qobject_cast<CanvasPreviewItemMac*>(object.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(app_->canvasPreviewItem(), item);  // componentComplete registered it
    EXPECT_TRUE(item->obsReady());
    item->notifyObsInitComplete();
    item->setParentItem(window_->contentItem());
    ASSERT_TRUE(waitShown(item));
    const QImage shot = grab();
    for (QPoint p : {QPoint(320, 180), QPoint(2, 2), QPoint(637, 357)})
        EXPECT_TRUE(near(shot.pixel(p), kCanvas)) << hex(shot.pixel(p)) << " at " << p.x() << "," << p.y();
    item->shutdownObsSide();
}

// Contexts of a software renderer on one display are not safe from two threads: the
// preview then copies its frames and libobs has a display of its own.
TEST_F(PreviewItems, SoftwareRendererCopiesFrames)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    const QByteArray renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    context.doneCurrent();
    const bool software = renderer.contains("llvmpipe") || renderer.contains("softpipe");
    EXPECT_EQ(CanvasPreviewItemBase::copyFrames(), software) << renderer.toStdString();

    LogCapture log;
    auto* item = makeCanvasItem({640, 360});
    ASSERT_TRUE(waitShown(item));
    EXPECT_TRUE(log.contains(software ? QStringLiteral("frames=copy") : QStringLiteral("frames=shared")));
    const QImage shot = grab();
    EXPECT_TRUE(near(shot.pixel(320, 180), kCanvas)) << hex(shot.pixel(320, 180));
    item->shutdownObsSide();
}

// Every frame the slots take turns holding reaches the screen, also when the shown
// frames share one texture (copy path): a new canvas colour replaces the old one.
TEST_F(PreviewItems, ShownFramesFollowTheCanvas)
{
    auto* item = makeCanvasItem({640, 360});
    ASSERT_TRUE(waitShown(item));
    ASSERT_TRUE(near(grab().pixel(320, 180), kCanvas)) << hex(grab().pixel(320, 180));
    auto setColour = [](uint32_t abgr) {
        obs_data_t* s = obs_data_create();
        obs_data_set_int(s, "color", abgr);
        obs_source_update(colour_, s);
        obs_data_release(s);
    };
    setColour(0xFF3399CC);  // RGB 0xCC9933
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            waitShown(item, CanvasPreviewItemMac::kSlots);
            return near(grab().pixel(320, 180), 0xCC9933);
        },
        10000))
        << hex(grab().pixel(320, 180));
    setColour(0xFF996633);
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            waitShown(item, CanvasPreviewItemMac::kSlots);
            return near(grab().pixel(320, 180), kCanvas);
        },
        10000))
        << hex(grab().pixel(320, 180));
    item->shutdownObsSide();
}

TEST_F(PreviewItems, EmptyItemGetsTheDefaultPreviewSize)
{
    auto* item = makeCanvasItem({0, 0});
    EXPECT_TRUE(item->obsReady());
    EXPECT_EQ(item->previewSize(), QSize(832, 468));
    item->shutdownObsSide();
}

TEST_F(PreviewItems, DragRebuildsOnce300msAfterTheLastChange)
{
    vn::ManualClock clock(1000);
    LogCapture log;
    auto* item = makeCanvasItem({320, 180}, clock);
    ASSERT_TRUE(waitShown(item));
    const int generation = item->surfaceGeneration();
    for (int w = 330; w <= 400; w += 10) {
        item->setSize({qreal(w), 240});
        clock.advance(50);
    }
    clock.advance(249);
    EXPECT_EQ(item->surfaceGeneration(), generation);
    EXPECT_EQ(log.count("resize debounce"), 0);
    clock.advance(1);
    EXPECT_EQ(log.count("resize debounce"), 1);
    EXPECT_EQ(item->surfaceGeneration(), generation + 1);
    EXPECT_EQ(item->previewSize(), QSize(400, 240));
    ASSERT_TRUE(waitShown(item));
    EXPECT_EQ(log.count("rebuilding Qt textures"), 1);
    const QImage shot = grab();
    EXPECT_TRUE(near(shot.pixel(200, 120), kCanvas)) << hex(shot.pixel(200, 120));
    item->shutdownObsSide();
    delete item;  // before its clock goes
}

TEST_F(PreviewItems, PausedAndGatedFramesAreCountedNotWritten)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    item->setFramePublishPaused(true);
    const qint64 pausedAt = item->writeSeq();
    const int counted = item->obsFrameCount();
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->obsFrameCount() >= counted + 5; }, 10000));
    EXPECT_LE(item->writeSeq(), pausedAt + 1);  // at most the frame already under way
    const qint64 beforeResume = item->writeSeq();
    item->setFramePublishPaused(false);
    const int resumeFrame = item->obsFrameCount() + 1;
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->obsFrameCount() >= resumeFrame + 5; }, 10000));
    const qint64 written = item->writeSeq() - beforeResume;
    EXPECT_GE(written, 1);
    EXPECT_LE(written, qint64(item->obsFrameCount() - resumeFrame));

    LogCapture log;
    item->setPreviewActive(false);
    item->setPreviewActive(false);
    EXPECT_EQ(log.count("[CanvasPreview] previewActive -> OFF (primary preview)"), 1);
    const qint64 gatedAt = item->writeSeq();
    const int gatedCount = item->obsFrameCount();
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->gateSkippedFrames() >= 5; }, 10000));
    EXPECT_GE(item->obsFrameCount(), gatedCount + 5);
    EXPECT_LE(item->writeSeq(), gatedAt + 1);
    item->setPreviewActive(true);
    EXPECT_EQ(item->gateSkippedFrames(), 0u);
    item->shutdownObsSide();
}

// A pass that paints the shown frame again (no new one written) reads nothing back and
// uploads nothing: the probe keeps the signature read when the frame was first shown.
TEST_F(PreviewItems, RepeatedPaintReadsAndUploadsNothing)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    ASSERT_TRUE(vnprobe::enabled());  // started with the window's hook
    item->setFramePublishPaused(true);
    // Caught up with the last written frame: from here every pass repeats it.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            item->update();
            return item->shownSeq() == item->writeSeq() - 1;
        },
        10000));
    const qint64 shown = item->shownSeq();
    const int reads = item->readBacks(), uploads = item->uploads(), paints = item->paintCount();
    for (int i = 1; i <= 5; ++i) {
        item->update();
        ASSERT_TRUE(vn::test::waitUntil([&] { return item->paintCount() >= paints + i; }, 10000));
    }
    EXPECT_EQ(item->shownSeq(), shown);
    EXPECT_EQ(item->readBacks(), reads);
    EXPECT_EQ(item->uploads(), uploads);
    // A new frame is read and, on the copy path, uploaded once.
    item->setFramePublishPaused(false);
    ASSERT_TRUE(waitShown(item, 1));
    EXPECT_GT(item->readBacks(), reads);
    EXPECT_EQ(item->uploads() > uploads, CanvasPreviewItemBase::copyFrames());
    item->shutdownObsSide();
}

// Under Xvfb nothing throttles the window's swaps: the pump repaints at most at the lower
// of the screen's refresh rate and the canvas rate, not at every swap.
TEST_F(PreviewItems, UnthrottledPumpRepaintsAtMostAtTheCanvasRate)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    obs_video_info ovi{};
    ASSERT_TRUE(obs_get_video_info(&ovi));
    const double canvasFps = double(ovi.fps_num) / ovi.fps_den;
    const double screenFps = window_->screen()->refreshRate();
    const double interval = item->pacedIntervalMs();
    ASSERT_GT(interval, 0.0) << "software renderer " << CanvasPreviewItemBase::copyFrames();
    EXPECT_NEAR(interval, 1000.0 / std::min(canvasFps, screenFps), 0.01);
    QElapsedTimer t;
    t.start();
    const int paints = item->paintCount();
    const qint64 shown = item->shownSeq();
    ASSERT_TRUE(vn::test::waitUntil([&] { return t.elapsed() >= 2000; }, 5000));
    const int painted = item->paintCount() - paints;
    const double seconds = double(t.elapsed()) / 1000.0;
    std::printf("%d paint passes, %lld new frames in %.2f s (canvas %.1f fps, screen %.1f Hz)\n", painted,
                static_cast<long long>(item->shownSeq() - shown), seconds, canvasFps, screenFps);
    EXPECT_LE(painted, int(seconds * 1000.0 / interval) + 2);
    EXPECT_GE(item->shownSeq() - shown, 2);
    item->shutdownObsSide();
}

// Draws only every fourth canvas frame: the item gets a quarter of the canvas's pictures.
class SparseDrawItem : public CanvasPreviewItemMac {
public:
    ~SparseDrawItem() override { shutdownObsSide(); }

protected:
    bool renderToTexrender() override { return calls_++ % 4 == 0 && CanvasPreviewItemMac::renderToTexrender(); }

private:
    int calls_ = 0;  // the OBS graphics thread's
};

// Fewer new pictures than the canvas rate: the unthrottled pump repaints about as often
// as they arrive, not at the canvas rate.
TEST_F(PreviewItems, UnthrottledPumpRepaintsAtMostAsOftenAsPicturesArrive)
{
    auto* item = makeCanvasItem<SparseDrawItem>({320, 180});
    ASSERT_TRUE(waitShown(item));
    const double interval = item->pacedIntervalMs();
    ASSERT_GT(interval, 0.0) << "software renderer " << CanvasPreviewItemBase::copyFrames();
    std::atomic<int> arrived{0};
    // Called on libobs's graphics thread: the call is marked as handed over by the connect.
    QObject::connect(item, &CanvasPreviewItemBase::frameReady, item, vn::tsanPosted([&arrived] { ++arrived; }),
                     Qt::DirectConnection);
    QElapsedTimer t;
    t.start();
    const int paints = item->paintCount();
    ASSERT_TRUE(vn::test::waitUntil([&] { return t.elapsed() >= 2000; }, 5000));
    const int painted = item->paintCount() - paints;
    const int pictures = arrived.load();
    const double seconds = double(t.elapsed()) / 1000.0;
    std::printf("%d paint passes for %d new pictures in %.2f s (pace %.1f ms)\n", painted, pictures, seconds, interval);
    EXPECT_GE(pictures, 2);
    // A picture that arrived just before the start may still be painted.
    EXPECT_LE(painted, pictures + 2);
    item->shutdownObsSide();
}

// Holds the OBS graphics thread inside the drawing of a frame until released (or 5 s);
// counts the paint passes that end meanwhile.
class HeldDrawItem : public CanvasPreviewItemMac {
public:
    ~HeldDrawItem() override { shutdownObsSide(); }
    void hold()
    {
        std::lock_guard lock(m_);
        held_ = true;
    }
    bool inside() const
    {
        std::lock_guard lock(m_);
        return inside_;
    }
    void release()
    {
        std::lock_guard lock(m_);
        held_ = false;
        cv_.notify_all();
    }
    std::atomic<int> paintsWhileDrawing{0};

protected:
    bool renderToTexrender() override
    {
        std::unique_lock lock(m_);
        if (held_) {
            inside_ = true;
            cv_.wait_for(lock, std::chrono::seconds(5), [this] { return !held_; });
            inside_ = false;
            held_ = false;
        }
        lock.unlock();
        return CanvasPreviewItemMac::renderToTexrender();
    }
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override
    {
        QSGNode* node = CanvasPreviewItemMac::updatePaintNode(old, data);
        if (inside())
            ++paintsWhileDrawing;
        return node;
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool inside_ = false;
};

// The window goes on painting while libobs's thread draws the next frame: a paint pass
// does not wait for the frame under way.
TEST_F(PreviewItems, PaintPassesGoOnWhileAFrameIsDrawn)
{
    auto* item = makeCanvasItem<HeldDrawItem>({320, 180});
    ASSERT_TRUE(waitShown(item));
    item->hold();
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->inside(); }, 10000));
    const int paints = item->paintCount();
    for (int i = 1; i <= 3; ++i) {
        item->update();
        ASSERT_TRUE(vn::test::waitUntil([&] { return item->paintCount() >= paints + i; }, 10000));
    }
    const bool stillDrawing = item->inside();
    item->release();
    EXPECT_TRUE(stillDrawing) << "the paint passes waited for the frame being drawn";
    // The three asked for, and any the repaint pump asked for meanwhile.
    EXPECT_GE(item->paintsWhileDrawing.load(), 3);
    // The held frame is written and shown after all.
    ASSERT_TRUE(waitShown(item, 2));
    item->shutdownObsSide();
}

// Holds a paint pass inside its upload of a frame's pixels (copy path) until the OBS side
// has come round to that slot: it either waits there or writes past it. The paint pass
// blocks the GUI thread (the scene graph's sync), so the render thread watches.
class HeldUploadItem : public CanvasPreviewItemMac {
public:
    ~HeldUploadItem() override { shutdownObsSide(); }
    void hold() { armed_ = true; }
    bool done() const { return done_.load(); }
    qint64 heldSeq = -1;
    qint64 written = -1;
    int waited = -1;

protected:
    bool uploadPixels(uint32_t texture, int width, int height, const uint8_t* pixels, int stride, qint64 seq) override
    {
        if (armed_.exchange(false)) {
            const int waits = slotWaits();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (slotWaits() == waits && writeSeq() <= seq + kSlots && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            heldSeq = seq;
            written = writeSeq();
            waited = slotWaits() - waits;
            done_ = true;
        }
        return CanvasPreviewItemMac::uploadPixels(texture, width, height, pixels, stride, seq);
    }

private:
    std::atomic<bool> armed_{false};
    std::atomic<bool> done_{false};
};

// The OBS side, come round to the slot a paint pass still uploads from, waits for the upload
// instead of taking the pixels away under it.
TEST_F(PreviewItems, WriterWaitsForTheSlotAPaintPassUploads)
{
    ASSERT_TRUE(CanvasPreviewItemBase::copyFrames()) << "the pixels are uploaded only on the copy path";
    auto* item = makeCanvasItem<HeldUploadItem>({320, 180});
    ASSERT_TRUE(waitShown(item));
    item->hold();
    item->update();
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->done(); }, 30000));
    EXPECT_EQ(item->waited, 1) << "the writer did not wait for the slot being uploaded";
    EXPECT_EQ(item->written, item->heldSeq + CanvasPreviewItemMac::kSlots) << "frames written past the held slot";
    ASSERT_TRUE(waitShown(item, 2));
    item->shutdownObsSide();
}

// Draws each frame as one flat colour that encodes its draw's number (red the low byte,
// green the high one), and records the number of every frame a paint pass uploads (copy
// path): its seq and the numbers at the corners and the centre.
class CodedDrawItem : public CanvasPreviewItemMac {
public:
    ~CodedDrawItem() override { shutdownObsSide(); }
    struct Seen {
        qint64 seq;
        std::array<int, 5> codes;
    };
    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

protected:
    bool renderToTexrender() override
    {
        const int k = draws_++;
        vec4 colour;
        vec4_set(&colour, float(k % 256) / 255.0f, float(k / 256 % 256) / 255.0f, 0.0f, 1.0f);
        gs_clear(GS_CLEAR_COLOR, &colour, 0.0f, 0);
        return true;
    }
    bool uploadPixels(uint32_t texture, int width, int height, const uint8_t* pixels, int stride, qint64 seq) override
    {
        // BGRA rows.
        auto code = [&](int x, int y) {
            const uint8_t* p = pixels + size_t(y) * size_t(stride) + size_t(x) * 4;
            return int(p[2]) + 256 * int(p[1]);
        };
        const Seen s{seq,
                     {code(0, 0), code(width - 1, 0), code(0, height - 1), code(width - 1, height - 1),
                      code(width / 2, height / 2)}};
        {
            std::lock_guard<std::mutex> lock(m_);
            seen_.push_back(s);
        }
        return CanvasPreviewItemMac::uploadPixels(texture, width, height, pixels, stride, seq);
    }

private:
    std::atomic<int> draws_{0};
    mutable std::mutex m_;
    std::vector<Seen> seen_;
};

// The copy path reads back a frame after the next one is drawn, from the other render
// target: every frame shown is one whole draw (all sample points the same number; a clear
// to a colour 8-bit unorm holds exactly), and frames written one after another hold draws
// one after another: no target read back twice or while it was drawn again.
TEST_F(PreviewItems, CopyPathShowsEachDrawWholeAndInOrder)
{
    ASSERT_TRUE(CanvasPreviewItemBase::copyFrames()) << "the read-back is the copy path's";
    auto* item = makeCanvasItem<CodedDrawItem>({320, 180});
    ASSERT_TRUE(waitShown(item));
    const size_t from = item->seen().size();
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->seen().size() >= from + 20; }, 20000));
    const std::vector<CodedDrawItem::Seen> seen = item->seen();
    int checked = 0;
    for (size_t i = from; i < seen.size(); ++i) {
        const CodedDrawItem::Seen& s = seen[i];
        for (int c : s.codes)
            EXPECT_EQ(c, s.codes[4]) << "seq " << s.seq << ": a picture of more than one draw";
        if (i == from)
            continue;
        const CodedDrawItem::Seen& before = seen[i - 1];
        EXPECT_GT(s.seq, before.seq);
        // Nothing pauses or gates the item here: one draw per frame written.
        EXPECT_EQ(s.codes[4] - before.codes[4], s.seq - before.seq)
            << "seq " << before.seq << " -> " << s.seq << " held draws " << before.codes[4] << " -> " << s.codes[4];
        ++checked;
    }
    EXPECT_GE(checked, 19);
    item->shutdownObsSide();
}

// At exit the canvas output stops before anything takes the graphics lock: the channels
// are unbound, libobs goes on with empty frames, the preview writes none of them, and a
// video reset no longer reopens it.
TEST_F(PreviewItems, CanvasOutputStoppedForTheExitStaysStopped)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    OBSSourceAutoRelease shown = obs_get_output_source(0);
    ASSERT_TRUE(shown);
    LogCapture log;
    app_->stopCanvasOutput();
    EXPECT_TRUE(app_->canvasOutputStopped());
    EXPECT_FALSE(OBSSourceAutoRelease(obs_get_output_source(0)));
    const qint64 stoppedAt = item->writeSeq();
    const int counted = item->obsFrameCount();
    app_->resetVideoWithCanvasGuard();
    EXPECT_EQ(log.count("no video reset: the canvas output is stopped for the exit"), 1);
    EXPECT_EQ(log.count("aspect switch BEGIN"), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return item->obsFrameCount() >= counted + 5; }, 10000));
    EXPECT_LE(item->writeSeq(), stoppedAt + 1);  // at most the frame already under way
    app_->stopCanvasOutput();                    // again: nothing
    EXPECT_EQ(log.count("canvas output stopped for the exit"), 1);
    item->shutdownObsSide();
    EXPECT_EQ(log.count("shutdownObsSide COMPLETE"), 1);
    obs_set_output_source(0, shown);  // the canvas of the tests after this one
}

TEST_F(PreviewItems, PickReturnsTheShownColour)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    QSignalSpy spy(item, &CanvasPreviewItemBase::colorSampled);
    item->updatePickPosition(0.5, 0.5);
    EXPECT_EQ(item->pickX(), 0);  // ignored while picking is off
    item->setColorPickActive(true);
    item->updatePickPosition(1.2, 0.5);
    EXPECT_EQ(item->pickX(), -1);
    EXPECT_EQ(item->pickY(), -1);
    item->updatePickPosition(0.0, 0.0);
    EXPECT_EQ(item->pickX(), 0);
    ASSERT_TRUE(spy.wait(10000));
    const QList<QVariant> args = spy.takeFirst();
    const QColor reference(kCanvas);
    EXPECT_EQ(args.at(3).toString(), QStringLiteral("#336699"));
    EXPECT_NEAR(args.at(0).toInt(), reference.hslHue(), 1);
    EXPECT_NEAR(args.at(1).toInt(), reference.hslSaturation(), 1);
    EXPECT_NEAR(args.at(2).toInt(), reference.lightness(), 1);
    item->shutdownObsSide();
}

TEST_F(PreviewItems, ShutdownWaitsForTheRenderThreadOrForcesTheRelease)
{
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    {
        LogCapture log;
        QElapsedTimer t;
        t.start();
        item->shutdownObsSide();
        std::printf("shutdown with a rendering window: %lld ms\n", static_cast<long long>(t.elapsed()));
        EXPECT_EQ(log.count("Qt side cleanup confirmed"), 1);
        EXPECT_EQ(log.count("shutdownObsSide COMPLETE"), 1);
        EXPECT_FALSE(item->qtSideReady());
        EXPECT_FALSE(item->obsReady());
        item->shutdownObsSide();  // again: nothing
        EXPECT_EQ(log.count("shutdownObsSide COMPLETE"), 1);
    }
    // A window that stops rendering: the wait runs out and the release is forced.
    auto* second = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(second));
    window_->hide();
    ASSERT_TRUE(vn::test::waitUntil([&] { return !window_->isExposed(); }, 5000));
    LogCapture log;
    QElapsedTimer t;
    t.start();
    second->shutdownObsSide();
    std::printf("shutdown with a hidden window: %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(log.count("Qt side cleanup TIMEOUT (>150ms), forcing cleanup"), 1);
    EXPECT_FALSE(second->qtSideReady());
    EXPECT_EQ(log.count("shutdownObsSide COMPLETE"), 1);
}

// A frame-swap call in flight on another thread when the item goes: the item's destructor
// waits until the call has left the item.
TEST_F(PreviewItems, DestructionWaitsForAFrameSwapCallInFlight)
{
    // Holds the calls of one thread inside the item's clock until released.
    struct GateClock final : vn::ClockSource {
        std::atomic<std::thread::id> gated{};
        mutable std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        std::atomic<bool> deleted{false};
        mutable std::atomic<int> deletedAtRelease{-1};
        qint64 nowMs() const override
        {
            if (std::this_thread::get_id() == gated.load()) {
                inside = true;
                while (!release)
                    std::this_thread::yield();
                deletedAtRelease = deleted ? 1 : 0;
            }
            return vn::Clock::steadyNowMs();
        }
    } gate;
    // The window's frame probe is hooked by its first item and unhooked with it: the item under
    // test comes second, so the signal raised below on this test's thread reaches only the
    // item's own handler, not the probe the render thread feeds.
    {
        auto* first = new CanvasPreviewItemMac();
        first->setParentItem(window_->contentItem());
        delete first;
    }
    auto* item = new CanvasPreviewItemMac();
    item->setClock(vn::Clock(&gate));
    item->setParentItem(window_->contentItem());
    std::thread swapper([&] {
        gate.gated = std::this_thread::get_id();
        emit window_->frameSwapped();
    });
    // No events handled meanwhile: a paint of the window would wait for the call held here.
    while (!gate.inside)
        std::this_thread::yield();
    // Released once the item is gone, or after a while if its destructor waits (as it must).
    std::thread releaser([&] {
        vn::test::waitUntil([&] { return gate.deleted.load(); }, 300);
        gate.release = true;
    });
    delete item;
    gate.deleted = true;
    releaser.join();
    swapper.join();
    EXPECT_EQ(gate.deletedAtRelease.load(), 0) << "the item was destroyed while its frame-swap call ran";
}

TEST_F(PreviewItems, OneProbeHookPerWindow)
{
    QQuickWindow other;
    other.resize(320, 180);
    LogCapture log;
    auto* a = new CanvasPreviewItemMac();
    auto* b = new CanvasPreviewItemMac();
    a->setParent(other.contentItem());
    b->setParent(other.contentItem());
    a->setParentItem(other.contentItem());
    b->setParentItem(other.contentItem());
    EXPECT_EQ(log.count("window hooked"), 1);
    // The same window again (an item moved back to it) is not hooked twice.
    a->setParentItem(window_->contentItem());
    a->setParentItem(other.contentItem());
    EXPECT_EQ(log.count("window hooked"), 2);  // window_ was new to the probe
}

// The separate preview window: the item moves to another window and back. Each window shows
// the canvas from textures of its own context; those of the window left are deleted by that
// window's render thread, in their context, never by another one's.
TEST_F(PreviewItems, MovedBetweenWindowsShowsTheCanvasInEachAndLeavesNoTextureBehind)
{
    QQuickWindow other;
    other.resize(480, 270);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    auto* item = makeCanvasItem({320, 180});
    ASSERT_TRUE(waitShown(item));
    LogCapture log;
    QQuickWindow* windows[] = {&other, window_.get(), &other, window_.get()};
    int moves = 0;
    for (QQuickWindow* to : windows) {
        item->setParentItem(to->contentItem());
        ++moves;
        ASSERT_TRUE(waitShown(item)) << "move " << moves;
        const QImage shot = to->grabWindow().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(near(shot.pixel(160, 90), kCanvas)) << hex(shot.pixel(160, 90)) << " after move " << moves;
        ASSERT_TRUE(
            vn::test::waitUntil([&] { return log.count("textures deleted in their own context:") == moves; }, 5000))
            << "move " << moves;
    }
    item->shutdownObsSide();
}

class PtzPreview : public PreviewItems {
protected:
    void SetUp() override
    {
        PreviewItems::SetUp();
        // Quadrants red, green / blue, white.
        QImage img(160, 90, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x)
                img.setPixel(x, y, y < 45 ? (x < 80 ? 0xFF0000 : 0x00FF00) : (x < 80 ? 0x0000FF : 0xFFFFFF));
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("quadrants.png");
        ASSERT_TRUE(img.save(path_));
        picture_ = img;
        obs_data_t* s = obs_data_create();
        obs_data_set_string(s, "file", path_.toUtf8().constData());
        const char* id = vn::obs::latestInputTypeId("image_source");
        source_ = obs_source_create_private(id ? id : "image_source", "quadrants", s);
        obs_data_release(s);
        ASSERT_NE(source_, nullptr);
        ASSERT_TRUE(vn::test::waitUntil([&] { return obs_source_get_width(source_) == 160; }, 10000));
    }
    void TearDown() override
    {
        PreviewItems::TearDown();
        obs_source_release(source_);
    }

    QTemporaryDir dir_;
    QString path_;
    QImage picture_;
    obs_source_t* source_ = nullptr;
};

TEST_F(PtzPreview, ShowsTheSourceRotatedAndFlipped)
{
    auto* item = new PtzFramePreviewItemMac();
    item->setParent(window_->contentItem());
    item->setSize({160, 90});
    item->setParentItem(window_->contentItem());
    app_->setPtzFramePreviewItem(item);  // OBS is up: the gate opens at once
    ASSERT_TRUE(item->obsInitComplete());
    QSignalSpy valid(item, &PtzFramePreviewItemMac::hasValidSourceChanged);

    struct Case {
        float rotation;
        bool h, v;
    };
    const Case cases[] = {{0, false, false}, {90, false, false}, {180, false, false}, {270, false, false},
                          {0, true, false},  {0, false, true},   {0, true, true}};
    for (const Case& c : cases) {
        item->setSource(source_, c.rotation, c.h, c.v);
        ASSERT_TRUE(vn::test::waitUntil([&] { return item->hasValidSource(); }, 10000));
        // Frames drawn before the change may still be on screen: wait for newer ones.
        ASSERT_TRUE(waitShown(item, 4));
        // Qt's own transform of the picture, stretched to the item, is the reference.
        const QImage expected = picture_.mirrored(c.h, c.v)
                                    .transformed(QTransform().rotate(c.rotation))
                                    .scaled(160, 90, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // A loaded machine may show a few more frames of the old orientation: the new one must
        // come within the wait.
        const QList<QPoint> points = {QPoint(40, 22), QPoint(120, 22), QPoint(40, 67), QPoint(120, 67)};
        QImage shot;
        vn::test::waitUntil(
            [&] {
                shot = grab();
                return std::all_of(points.cbegin(), points.cend(),
                                   [&](QPoint p) { return near(shot.pixel(p), expected.pixel(p), 4); });
            },
            10000);
        for (QPoint p : points)
            EXPECT_TRUE(near(shot.pixel(p), expected.pixel(p), 4))
                << "rotation " << c.rotation << " h " << c.h << " v " << c.v << " at " << p.x() << "," << p.y() << ": "
                << hex(shot.pixel(p)) << " expected " << hex(expected.pixel(p));
    }
    EXPECT_EQ(valid.count(), 1);
    item->setSource(nullptr, 0, false, false);
    EXPECT_FALSE(item->hasValidSource());
    ASSERT_TRUE(valid.wait(5000) || valid.count() == 2);
    EXPECT_EQ(valid.count(), 2);
    item->shutdownObsSide();
}

}  // namespace
