// The extension manager and the frame manager over a fake extension connection; libyuv
// is the oracle of the colour conversion.

#include "VcamAppFixture.h"
#include "image_simd.h"

#include <cstring>
#include <libyuv.h>
#include <vector>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// The BGRA bytes of a pixel buffer, rows without padding.
std::vector<uint8_t> bytesOf(const vn::vcam::PixelBufferRef& b)
{
    std::vector<uint8_t> out(size_t(b->width()) * b->height() * 4);
    const uint8_t* base = b->lock(true);
    for (int y = 0; y < b->height(); ++y)
        std::memcpy(out.data() + size_t(y) * b->width() * 4, base + size_t(y) * b->bytesPerRow(),
                    size_t(b->width()) * 4);
    b->unlock();
    return out;
}

// libyuv's BT.709 limited conversion, then its left-right mirror.
std::vector<uint8_t> oracle(const AVFrame* f, bool mirror)
{
    const int w = f->width, h = f->height;
    std::vector<uint8_t> argb(size_t(w) * h * 4), out(argb.size());
    libyuv::H420ToARGB(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2], argb.data(),
                       w * 4, w, h);
    if (!mirror)
        return argb;
    libyuv::ARGBMirror(argb.data(), w * 4, out.data(), w * 4, w, h);
    return out;
}

struct Matrix {
    double kr, kb;
};
constexpr Matrix kBt709{0.2126, 0.0722};
constexpr Matrix kBt601{0.299, 0.114};
constexpr Matrix kBt2020{0.2627, 0.0593};

// To full-range BGRA in double precision from the matrix's own constants, chroma nearest.
std::vector<uint8_t> exactBgra(const AVFrame* f, Matrix m, bool fullRange, bool mirror)
{
    const int w = f->width, h = f->height;
    const double kg = 1 - m.kr - m.kb;
    const double ys = fullRange ? 1.0 : 255.0 / 219.0, cs = fullRange ? 1.0 : 255.0 / 224.0;
    const int y0 = fullRange ? 0 : 16;
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double Y = (f->data[0][y * f->linesize[0] + x] - y0) * ys;
            const double U = (f->data[1][(y / 2) * f->linesize[1] + x / 2] - 128) * cs;
            const double V = (f->data[2][(y / 2) * f->linesize[2] + x / 2] - 128) * cs;
            const double b = Y + 2 * (1 - m.kb) * U;
            const double r = Y + 2 * (1 - m.kr) * V;
            const double g = (Y - m.kr * r - m.kb * b) / kg;
            const double bgr[3] = {b, g, r};
            uint8_t* p = &out[(size_t(y) * w + (mirror ? w - 1 - x : x)) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(std::lround(bgr[c]), 0l, 255l));
            p[3] = 255;
        }
    return out;
}

int maxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::initializer_list<int> channels)
{
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::find(channels.begin(), channels.end(), int(i % 4)) != channels.end() &&
            std::abs(int(a[i]) - int(b[i])) > d) {
            d = std::abs(int(a[i]) - int(b[i]));
        }
    return d;
}

}  // namespace

// Before a start and after a stop a send is 10 and the client is left alone.
TEST_F(VcamAppFixture, SendNeedsAStartedSink)
{
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(Qt::red);
    EXPECT_EQ(camera_->sendImageToVirtualCameraWith(img), VirtualCameraManager::kNotStarted);
    EXPECT_EQ(camera_->sinkStream().pixelBuffer(), nullptr);
    ASSERT_TRUE(camera_->startCameraExtension());
    EXPECT_EQ(camera_->sendImageToVirtualCameraWith(img), 4);
    EXPECT_EQ(camera_->sendImageToVirtualCameraWith(img), 0);
    const auto buffer = camera_->sinkStream().pixelBuffer();
    camera_->stopCameraExtension();
    const size_t sent = conn_->enqueuedCount();
    QImage other(8, 8, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    EXPECT_EQ(camera_->sendImageToVirtualCameraWith(other), VirtualCameraManager::kNotStarted);
    EXPECT_EQ(camera_->sinkStream().pixelBuffer(), buffer);
    EXPECT_EQ(conn_->enqueuedCount(), sent);
}

// With the mirror on, the picture reaching the extension is the left-right mirror.
TEST_F(VcamAppFixture, MirrorReachesTheSink)
{
    QImage img(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    ASSERT_TRUE(camera_->startCameraExtension());
    for (bool mirror : {false, true}) {
        camera_->setUseHMirror(mirror);
        camera_->sendImageToVirtualCameraWith(img);
        ASSERT_EQ(camera_->sendImageToVirtualCameraWith(img), 0);
        const auto got = bytesOf(conn_->lastEnqueued().image);
        const QImage want = img.mirrored(mirror, false);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(got.data() + y * 5 * 4, want.constScanLine(y), 5 * 4), 0) << mirror << y;
    }
}

// A second installation while the first waits for its activation: the first job is marked
// cancelled and its wait ends, the second runs the whole decision again; the first request
// is not withdrawn, and the system's answer ends the second job.
TEST_F(VcamAppFixture, SecondInstallWhileTheFirstWaits)
{
    service_->embedded = CameraExtensionProperties{QStringLiteral("1.10"), QStringLiteral("1.1"), true};
    service_->holdActivations = true;
    LogCapture log;
    camera_->installExtensionIfNotInstalled();
    const auto first = camera_->currentJob();
    ASSERT_TRUE(waitUntil([&] { return service_->heldCount() == 1; }));
    camera_->installExtensionIfNotInstalled();
    const auto second = camera_->currentJob();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->cancelled.load());
    EXPECT_FALSE(second->cancelled.load());
    ASSERT_TRUE(waitUntil([&] { return service_->heldCount() == 2; }));
    ASSERT_TRUE(waitUntil(
        [&] { return log.contains(QStringLiteral("extension: error:superseded by a later activation request")); }));
    EXPECT_EQ(log.count(QStringLiteral("foundProperties: []")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Camera Extension is not installed; requesting activation")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Camera Extension installation or update was requested")), 0);
    EXPECT_TRUE(camera_->jobsRunning());
    service_->releaseHeld();
    ASSERT_TRUE(waitUntil([&] {
        return !camera_->jobsRunning() &&
               log.contains(QStringLiteral("Camera Extension installation or update was requested"));
    }));
    EXPECT_EQ(log.count(QStringLiteral("Camera Extension installation or update was requested")), 1);
    EXPECT_EQ(service_->deactivations, 0);
}

// Frames reach the sink as BGRA within 1 of the exact conversion of their tags (BT.709
// limited when untagged, the canvas's), mirrored when the mirror is on, at every SIMD level.
TEST_F(VcamAppFixture, ConversionAgreesWithLibyuv)
{
    struct Case {
        int w, h;
        AVColorSpace space;
        AVColorRange range;
        Matrix matrix;
        bool mirror;
    };
    const Case cases[] = {
        {64, 36, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBt709, true},
        {320, 180, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBt709, true},
        {1280, 720, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBt709, true},
        {70, 38, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, kBt709, true},
        {33, 17, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBt709, false},
        {90, 20, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, kBt601, true},
        {48, 18, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, kBt709, true},
        // no one-pass matrix: the scaler's path
        {50, 30, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, kBt2020, true},
    };
    const int best = image_simd_level();
    std::vector<std::vector<uint8_t>> atBest;
    for (int level : {best, int(IMAGE_SIMD_SCALAR)}) {
        image_set_simd_level(level);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " space " + std::to_string(c.space) +
                         " level " + std::to_string(level));
            video_->changeResolution(c.w, c.h);
            video_->startCameraExtension();
            ASSERT_TRUE(video_->isRunning());
            camera_->setUseHMirror(c.mirror);
            AVFrame* f = yuvFrame(c.w, c.h, uint32_t(c.w * c.h));
            f->colorspace = c.space;
            f->color_range = c.range;
            EXPECT_EQ(video_->sendVideoFrame(f), 4);
            EXPECT_EQ(video_->sendVideoFrame(f), 0);
            const auto got = bytesOf(conn_->lastEnqueued().image);
            // every level gives the same bytes
            if (level == best)
                atBest.push_back(got);
            else
                EXPECT_TRUE(got == atBest[i]);
            EXPECT_LE(maxDiff(got, exactBgra(f, c.matrix, c.range == AVCOL_RANGE_JPEG, c.mirror), {0, 1, 2, 3}), 1);
            if (c.matrix.kr == kBt709.kr && c.range != AVCOL_RANGE_JPEG) {
                // libyuv's blue coefficient is held at 2.0 (not 2.112): its green and red only.
                EXPECT_LE(maxDiff(got, oracle(f, c.mirror), {1, 2}), 1);
                EXPECT_EQ(maxDiff(got, oracle(f, c.mirror), {3}), 0);
            }
            av_frame_free(&f);
            video_->stopCameraExtension();
        }
    }
    image_set_simd_level(best);
}

TEST_F(VcamAppFixture, EmptyFrameIsAScaleFailure)
{
    video_->changeResolution(64, 36);
    video_->startCameraExtension();
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(video_->sendVideoFrame(f), VirtualVideoManager::kScaleFailed);
    av_frame_free(&f);
    EXPECT_EQ(conn_->enqueuedCount(), 0u);
}

// The same size twice: the three keys written twice, no reconnect. 0 x 0 is 1920 x 1080.
TEST_F(VcamAppFixture, PublishingWritesTheKeys)
{
    video_->changeResolution(0, 0);
    EXPECT_EQ(defaultsValue("ResolutionNextWidth"), 1920);
    EXPECT_EQ(defaultsValue("ResolutionNextHeight"), 1080);
    video_->changeResolution(640, 360);
    video_->startCameraExtension();
    ASSERT_TRUE(video_->isRunning());
    for (int i = 0; i < 2; ++i) {
        {
            vn::vcam::GroupDefaults d(defaultsPath());
            d.removeObjectForKey("ResolutionNextSwitch");
            ASSERT_TRUE(d.synchronize());
        }
        video_->publishCanvas(640, 360);
        EXPECT_EQ(defaultsValue("ResolutionNextSwitch"), 1) << i;
        EXPECT_EQ(defaultsValue("ResolutionNextWidth"), 640);
    }
    video_->drainReconnects();
    EXPECT_EQ(video_->reconnectCount(), 0);
    EXPECT_EQ(conn_->startCount(), 1u);
}

// A first frame of a new size: one reconnect, frames meanwhile not sent, running after.
TEST_F(VcamAppFixture, NewFrameSizeReconnectsOnce)
{
    video_->changeResolution(640, 360);
    video_->startCameraExtension();
    ASSERT_TRUE(video_->isRunning());
    AVFrame* f = yuvFrame(320, 180, 1);
    LogCapture log;
    video_->sendVideoFrame(f);
    EXPECT_EQ(defaultsValue("ResolutionNextWidth"), 320);
    // Until the reconnect is done the sink is not running: the sink's owner drops frames.
    video_->drainReconnects();
    EXPECT_EQ(video_->reconnectCount(), 1);
    EXPECT_TRUE(video_->isRunning());
    EXPECT_FALSE(video_->reconnecting());
    EXPECT_EQ(conn_->stopCount(), 1u);
    EXPECT_EQ(conn_->startCount(), 2u);
    EXPECT_TRUE(
        log.contains(QStringLiteral("[VirtualCamera] canvas changed to 320x180 while streaming, reconnecting sink")));
    EXPECT_TRUE(log.contains(QStringLiteral("[VirtualCamera] sink reconnected after canvas change: ok")));
    video_->sendVideoFrame(f);
    video_->drainReconnects();
    EXPECT_EQ(video_->reconnectCount(), 1);
    av_frame_free(&f);
}

// A stop before the queued reconnect has run leaves the camera stopped; after a stop
// no start until a size is published.
TEST_F(VcamAppFixture, StopBeforeReconnect)
{
    video_->changeResolution(640, 360);
    video_->startCameraExtension();
    ASSERT_TRUE(video_->isRunning());
    {
        // Hold the connection: a reconnect that got there waits; either way the stop wins.
        std::unique_lock<std::mutex> hold(conn_->m);
        video_->publishCanvas(320, 180);
        EXPECT_TRUE(video_->reconnecting());
        EXPECT_FALSE(video_->isRunning());
        hold.unlock();
        video_->stopCameraExtension();
    }
    video_->drainReconnects();
    EXPECT_FALSE(video_->isRunning());
    EXPECT_FALSE(video_->reconnecting());
    EXPECT_FALSE(camera_->sinkStream().isStarting());

    const size_t starts = conn_->startCount();
    video_->startCameraExtension();
    EXPECT_FALSE(video_->isRunning());
    EXPECT_EQ(conn_->startCount(), starts);
    video_->changeResolution(320, 180);
    video_->startCameraExtension();
    EXPECT_TRUE(video_->isRunning());
}

// The extension not answering leaves the frame manager stopped.
TEST_F(VcamAppFixture, NoExtensionNoStart)
{
    conn_->present = false;
    video_->changeResolution(640, 360);
    video_->startCameraExtension();
    EXPECT_FALSE(video_->isRunning());
    EXPECT_FALSE(video_->checkCameraExtensionInstalled());
    conn_->present = true;
    EXPECT_TRUE(video_->checkCameraExtensionInstalled());
}
