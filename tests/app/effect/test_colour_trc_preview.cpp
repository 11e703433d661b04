// A BT.709 camera on a running libobs (under Xvfb) shown in the canvas preview and taken
// by the canvas tap (what a recording encodes): both show the camera's picture through
// the sRGB transfer curve, whether the colour filter draws the camera's converted picture
// in one pass or draws the texture of a filter between them.
#include "CanvasCapture.h"
#include "CanvasPreviewItemMac.h"
#include "EffectTestCamera.h"
#include "ObsCompat.h"
#include "ObsPrivateFilters.h"
#include "VideoEffectManager.h"
#include "VnMediaTool.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <obs.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

// Vertical bands of the camera's picture, BT.709 limited range: three greys and RGB
// 0x336699.
struct Band {
    uint8_t y, u, v;
};
constexpr Band kBands[] = {{60, 128, 128}, {126, 128, 128}, {200, 128, 128}, {95, 155, 103}};
constexpr int kBandCount = int(std::size(kBands));

vn::FramePointer bands(int w, int h, int64_t pts)
{
    AVFrame* f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_NV12;
    EXPECT_GE(av_image_alloc(f->data, f->linesize, w, h, AV_PIX_FMT_NV12, 32), 0);
    // Integer division can leave columns over on the right, and the std::min below gives them to
    // the last band. With w = 1922 a band is 480 wide, and column 1920 would otherwise index a
    // fifth band.
    const int bandWidth = w / kBandCount;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            f->data[0][r * f->linesize[0] + c] = kBands[std::min(c / bandWidth, kBandCount - 1)].y;
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            // One chroma sample covers two luma columns, so the band is looked up at luma column 2
            // * c. NV12 keeps both chroma values in one plane, U before V.
            const Band& b = kBands[std::min(2 * c / bandWidth, kBandCount - 1)];
            f->data[1][r * f->linesize[1] + 2 * c] = b.u;
            f->data[1][r * f->linesize[1] + 2 * c + 1] = b.v;
        }
    f->pts = pts;
    // These tags name the matrix and range that rgbOf inverts, so the expected values hold only
    // while both agree.
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
    f->color_trc = AVCOL_TRC_BT709;
    f->color_primaries = AVCOL_PRI_BT709;
    auto frame = std::make_shared<vn::Frame>();
    frame->kind = vn::Frame::VIDEO;
    frame->frame = f;
    frame->pts = pts;
    frame->index = 1;
    return frame;
}

// BT.709 limited-range YUV to 8-bit RGB codes.
std::array<double, 3> rgbOf(double y, double u, double v)
{
    // Luma spans 219 codes from 16, and chroma spans 224 centred on 128. A grey has no chroma, so
    // y = 126 gives 110 / 219, about code 128 in all three channels.
    const double yn = (y - 16) / 219, cb = (u - 128) / 224, cr = (v - 128) / 224;
    const double r = yn + 1.5748 * cr, b = yn + 1.8556 * cb;
    // Green comes from solving the luma equation, once red and blue are known.
    const double g = (yn - 0.2126 * r - 0.0722 * b) / 0.7152;
    return {255 * r, 255 * g, 255 * b};
}

// 8-bit RGB codes to BT.709 limited-range YUV.
std::array<double, 3> yuvOf(double r, double g, double b)
{
    // The exact inverse of rgbOf, left unrounded so that the comparison with the tap adds no
    // rounding error of its own.
    r /= 255, g /= 255, b /= 255;
    const double yn = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16 + 219 * yn, 128 + 224 * (b - yn) / 1.8556, 128 + 224 * (r - yn) / 1.5748};
}

// The curve as its definition gives it: v^1.961 to linear light, then the sRGB encoding.
double curveCode(double code)
{
    // The clamp keeps a negative code from reaching std::pow, which would return NaN for it. Code
    // 128 comes out at about 139, so a picture that missed the curve is easy to tell apart.
    const double l = std::pow(std::clamp(code / 255, 0.0, 1.0), 1.961);
    return 255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055);
}

// Sink for the tap that keeps just the newest frame, so front and back are the same and the size
// is 0 or 1. Before the first push both return null. The mutex lets one thread push while another
// reads.
class LastFrame : public vn::FrameSender {
public:
    void push(const vn::FramePointer& f) override
    {
        std::lock_guard lock(mutex_);
        last_ = f;
    }
    vn::FramePointer front() const override { return back(); }
    vn::FramePointer back() const override
    {
        std::lock_guard lock(mutex_);
        return last_;
    }
    // Must not take the lock itself: back() takes it, and std::mutex is not recursive.
    bool empty() const override { return !back(); }
    size_t size() const override { return empty() ? 0 : 1; }

private:
    mutable std::mutex mutex_;
    vn::FramePointer last_;
};

// A filter that draws its input unchanged through a texture of its own, as any filter
// with a picture of its own does.
obs_source_info copyFilterType()
{
    obs_source_info info{};
    info.id = "test_copy_filter";
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = [](void*) { return "copy"; };
    // The filter's own source pointer serves as its data, which is how video_render finds it.
    // Nothing is allocated, so destroy has nothing to free.
    info.create = [](obs_data_t*, obs_source_t* s) -> void* { return s; };
    info.destroy = [](void*) {};
    info.video_render = [](void* data, gs_effect_t*) {
        auto* filter = static_cast<obs_source_t*>(data);
        // OBS_NO_DIRECT_RENDERING makes libobs render the input into a texture first, even though
        // the effect changes nothing. That texture is what puts a separate picture between the
        // camera and the colour filter.
        if (obs_source_process_filter_begin(filter, GS_RGBA, OBS_NO_DIRECT_RENDERING))
            obs_source_process_filter_end(filter, obs_get_base_effect(OBS_EFFECT_DEFAULT), 0, 0);
    };
    return info;
}

class ColourTrcPreview : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs the graphics API chosen before the first QQuickWindow exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        home_ = new vn::test::PrivateHome();
        app_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app_));
        app_->initBeforeUI();
        static const obs_source_info camera = vn::test::cameraSourceType();
        obs_register_source(&camera);
        static const obs_source_info copy = copyFilterType();
        obs_register_source(&copy);
        // The result is kept for SetUp to assert on, so a failed start fails the test before it
        // uses the app.
        started_ = app_->initAfterUI();
    }
    static void TearDownTestSuite()
    {
        // Null puts libobs's default log handler back before the app is deleted.
        base_set_log_handler(nullptr, nullptr);
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant());
        delete app_;
        delete home_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started_);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(640, 360);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        // The app lets go of the item first, because destroying the window also deletes the item
        // that show() made its child.
        app_->setCanvasPreviewItem(nullptr);
        window_.reset();
    }

    // A camera source in the current scene, the only visible item, at the canvas's size.
    obs_source_t* addCamera(const char* name) { return vn::test::addOnlyCamera(app_, name); }

    // The preview's and the tap's pixels at the middle of each band, the camera fed
    // throughout; each band's preview RGB and tap YUV.
    struct Shown {
        std::array<std::array<int, 3>, kBandCount> preview{}, tap{};
    };
    // Runs one camera through stage, preview and tap, and returns one sample per band from each.
    // The samples stay zero if the stage offers no input.
    Shown show(obs_source_t* camera, int camIndex)
    {
        obs_video_info ovi{};
        EXPECT_TRUE(obs_get_video_info(&ovi));
        const int w = int(ovi.base_width), h = int(ovi.base_height);
        Shown shown;
        VideoEffectManager stage(quint32(camIndex), {w, h}, QString::fromStdString(vn::obs::sourceUuid(camera)),
                                 nullptr, false);
        stage.startWork();
        auto input = stage.getVideoSender().lock();
        EXPECT_TRUE(input);
        if (!input)
            return shown;
        CanvasCapture tap;
        auto sink = std::make_shared<LastFrame>();
        tap.insertVideoSender(vn::FrameSenderPointer(sink));
        tap.startWork();
        auto* item = new CanvasPreviewItemMac();
        // setParent gives the window's content item ownership of the item, while setParentItem
        // below makes it part of the drawn scene. Both are needed.
        item->setParent(window_->contentItem());
        item->setSize({640, 360});
        item->setParentItem(window_->contentItem());
        app_->setCanvasPreviewItem(item);
        item->notifyObsInitComplete();

        int64_t pts = 1000;
        const int bandWidth = w / kBandCount;
        // Copies the newest tap frame's samples into shown, or returns false while there is none.
        // Band centres stay clear of blended edges: with w = 1920 the second band is read at x =
        // 720. The chroma planes have half the size, hence the halved coordinates.
        const auto tapNow = [&] {
            auto f = sink->back();
            if (!f)
                return false;
            const AVFrame* p = f->frame;
            for (int k = 0; k < kBandCount; ++k) {
                const int x = k * bandWidth + bandWidth / 2, y = h / 2;
                shown.tap[size_t(k)] = {p->data[0][y * p->linesize[0] + x],
                                        p->data[1][(y / 2) * p->linesize[1] + x / 2],
                                        p->data[2][(y / 2) * p->linesize[2] + x / 2]};
            }
            return true;
        };
        // The tap shows the camera (not the empty canvas: its first band is not black),
        // then the preview has shown several frames after that.
        EXPECT_TRUE(vn::test::waitUntil(
            [&] {
                input->push(bands(w, h, pts += 33));
                // tapNow() comes first because it fills the value tested next. Black has luma 16
                // and the first band about 66 after the curve, so 40 separates them.
                return tapNow() && shown.tap[0][0] > 40 && item->qtSideReady();
            },
            20000));
        const qint64 seen = item->shownSeq();
        EXPECT_TRUE(vn::test::waitUntil(
            [&] {
                input->push(bands(w, h, pts += 33));
                return item->shownSeq() >= seen + 4;
            },
            20000));
        const QImage shot = window_->grabWindow().convertToFormat(QImage::Format_RGB32);
        // Reads the tap again, so that its samples date from about the time of the grabbed picture
        // and not from the first wait.
        tapNow();
        for (int k = 0; k < kBandCount; ++k) {
            // Scales the canvas column to the 640 pixel wide window. With w = 1920 the first
            // band's centre, 240, lands on 80, and 180 is half the window's height.
            const QRgb c = shot.pixel(int((k * bandWidth + bandWidth / 2) * 640.0 / w), 180);
            shown.preview[size_t(k)] = {qRed(c), qGreen(c), qBlue(c)};
        }
        // The two consumers stop before the stage that supplies the camera's frames. The item
        // itself lives on until TearDown.
        item->shutdownObsSide();
        tap.stopWork();
        stage.stopWork();
        return shown;
    }

    static vn::test::PrivateHome* home_;
    static VnOBSApp* app_;
    static bool started_;
    std::unique_ptr<QQuickWindow> window_;
};

vn::test::PrivateHome* ColourTrcPreview::home_ = nullptr;
VnOBSApp* ColourTrcPreview::app_ = nullptr;
bool ColourTrcPreview::started_ = false;

TEST_F(ColourTrcPreview, PreviewAndRecordingShowTheCurveOnBothPaths)
{
    struct Case {
        const char* camera;
        bool filterBetween;
        const char* path;
    } cases[] = {
        {"cam-one-pass", false, "drawn in one pass from the camera's converted picture"},
        {"cam-filter-between", true, "drawn from the filter chain's picture"},
    };
    int camIndex = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        obs_source_t* camera = addCamera(c.camera);
        if (c.filterBetween) {
            obs_source_t* copy = obs_source_create_private("test_copy_filter", "copy", nullptr);
            ASSERT_NE(copy, nullptr);
            obs_source_filter_add(camera, copy);
            // Adding the filter gave the camera its own reference, so the local one is dropped
            // here.
            obs_source_release(copy);
        }
        // Capture starts before show(), or the lines about attaching and the chosen path could be
        // missed.
        vn::test::LogCapture log;
        const Shown shown = show(camera, camIndex++);
        ASSERT_TRUE(log.contains(QStringLiteral("[COLOR-TRC] attached to source %1").arg(c.camera)));
        // Both paths should give the same pixels, so just the log can tell which one was drawn.
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.camera) + " " + c.path));
        for (int k = 0; k < kBandCount; ++k) {
            const Band& b = kBands[k];
            const auto& p = shown.preview[size_t(k)];
            const auto& t = shown.tap[size_t(k)];
            // Inside this loop the name hides the source pointer, which is released after the
            // loop.
            const auto camera = rgbOf(b.y, b.u, b.v);
            const auto fromPreview = yuvOf(p[0], p[1], p[2]);
            for (int i = 0; i < 3; ++i) {
                // The camera's picture (converted to 8-bit codes) through the curve.
                const double expected = curveCode(std::round(camera[size_t(i)]));
                // Worked for the first band: luma 60 is code 51.2, rounded to 51, and the curve
                // gives 58.2, so 58 and 59 pass. An unchanged 51 fails.
                EXPECT_LE(std::abs(p[size_t(i)] - expected), 1.0)
                    << "band " << k << " channel " << i << ": preview " << p[size_t(i)] << ", curve " << expected
                    << ", without the curve " << camera[size_t(i)];
                // The recording's picture is the preview's, within one code value.
                EXPECT_LE(std::abs(t[size_t(i)] - fromPreview[size_t(i)]), 1.0)
                    << "band " << k << " plane " << i << ": tap " << t[size_t(i)] << ", preview's "
                    << fromPreview[size_t(i)];
            }
            std::printf(
                "%s band %d: preview %d %d %d (curve %.1f %.1f %.1f), tap %d %d %d (preview's %.1f %.1f %.1f)\n",
                c.camera, k, p[0], p[1], p[2], curveCode(std::round(camera[0])), curveCode(std::round(camera[1])),
                curveCode(std::round(camera[2])), t[0], t[1], t[2], fromPreview[0], fromPreview[1], fromPreview[2]);
        }
        obs_source_release(camera);
    }
}

}  // namespace
