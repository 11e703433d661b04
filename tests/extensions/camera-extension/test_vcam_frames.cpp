/*
 * Follows pictures from the app's sink stream to the viewers of the source stream and compares
 * them byte by byte, or by PSNR, with references that are computed or made by ffmpeg. A picture
 * enqueued while a viewer is streaming is scaled, letterboxed or passed through into the device's
 * latest pixel buffer, and the frame timer sends that buffer at the viewer's rate. Without recent
 * pictures the timer sends the placeholder. Tests that inspect the latest buffer therefore start
 * the viewer before they enqueue. Time moves only when a test advances the clock.
 */
#include "VcamFixture.h"

#include <QProcess>

#include <cmath>

using namespace vn::vcam;

namespace {

// Runs ffmpeg with raw input on stdin (when given) and returns raw output.
QByteArray ffmpeg(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    // -nostdin turns off ffmpeg's interactive keys only; an input named "-" is still read from the
    // pipe.
    p.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + args);
    if (!p.waitForStarted())
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives ffmpeg its end of input. Without it, a raw video read from stdin
    // would wait for more frames until the timeout.
    p.closeWriteChannel();
    // QProcess keeps feeding input and collecting output during this wait, so pictures larger than
    // a pipe buffer don't block. The exit code isn't looked at; callers notice a failure by the
    // size of the result.
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Packed BGRA bytes of a pixel buffer (rows without padding).
QByteArray packed(const PixelBufferRef& b)
{
    QByteArray out;
    const uint8_t* p = b->lock(true);
    // Rows are copied one at a time because bytesPerRow() may be larger than width * 4, whereas
    // ffmpeg's raw output has no padding to compare with.
    for (int y = 0; y < b->height(); ++y)
        out.append(reinterpret_cast<const char*>(p + size_t(y) * size_t(b->bytesPerRow())), b->width() * 4);
    b->unlock();
    return out;
}

// Peak signal-to-noise ratio in dB over all bytes, alpha included. A mean squared error of 1 gives
// 10 * log10(65025), about 48.1 dB, and 40 dB corresponds to an error of about 6.5. Different
// sizes or empty input give 0, which fails any lower bound, and identical pictures give 99 instead
// of dividing by zero.
double psnr(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double se = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The casts through uint8_t matter where char is signed: 0xff would otherwise count as -1,
        // and its distance from 0x00 would be 1 instead of 255.
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        se += d * d;
    }
    const double mse = se / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

class FrameTest : public VcamFixture {
protected:
    // A test picture from ffmpeg, as a sample buffer of the app.
    SampleBuffer picture(int w, int h, QByteArray* raw = nullptr)
    {
        // ffmpeg runs once per size within a test, since the map keeps the bytes. A failed run
        // leaves the entry empty, so the next call tries again.
        QByteArray& bytes = pictures_[{w, h}];
        if (bytes.isEmpty())
            bytes = ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=1").arg(w).arg(h), "-frames:v", "1",
                            "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
        EXPECT_EQ(bytes.size(), qsizetype(w) * h * 4);
        auto pb = PixelBuffer::create(w, h);
        uint8_t* p = pb->lock(false);
        // The size test in the loop condition keeps memcpy from reading past a short ffmpeg
        // result. The EXPECT above has by then recorded the failure but not stopped the function.
        for (int y = 0; y < h && bytes.size() == qsizetype(w) * h * 4; ++y)
            memcpy(p + size_t(y) * size_t(pb->bytesPerRow()), bytes.constData() + qsizetype(y) * w * 4, size_t(w) * 4);
        pb->unlock();
        if (raw)
            *raw = bytes;
        SampleBuffer sb;
        EXPECT_EQ(makeSampleBuffer(pb, {kPixelFormatBGRA, w, h}, clock_.nowNs(), &sb), Status::Ok);
        return sb;
    }
    // A client of the source stream, keeping its frames.
    std::shared_ptr<Connection> viewer(int formatIndex = 0, int fps = 30)
    {
        auto c = connect();
        auto h = std::make_shared<Connection::Handlers>();
        // The handler keeps a reference to the newest sample, so tests can look at its image after
        // the tick that delivered it.
        h->frame = [this](const std::string&, const SampleBuffer& b) {
            ++frames_;
            last_ = b;
        };
        c->setHandlers(h);
        // Format and frame duration are set before the stream starts, so the session's very first
        // frame already has the requested size and rate. Duration{1, fps} is one frame's share of
        // a second.
        EXPECT_TRUE(c->setProperty(kSrc, prop::streamActiveFormatIndex(), int64_t(formatIndex)).ok());
        EXPECT_TRUE(c->setProperty(kSrc, prop::streamFrameDuration(), Duration{1, fps}).ok());
        EXPECT_TRUE(c->startStream(kSrc).ok());
        return c;
    }
    // A picture of the app in one colour.
    static SampleBuffer uniform(int w, int h, uint8_t blue)
    {
        auto pb = PixelBuffer::create(w, h);
        uint8_t* p = pb->lock(false);
        // Fills the whole allocation in steps of one BGRA pixel, so any row padding gets the
        // colour as well and no row arithmetic is needed.
        for (size_t i = 0; i < pb->dataSize(); i += 4) {
            p[i] = blue;
            p[i + 1] = 0x80;
            p[i + 2] = 0x20;
            p[i + 3] = 0xff;
        }
        pb->unlock();
        SampleBuffer sb;
        // The timestamp is 0 because a static function can't reach the fixture's clock.
        EXPECT_EQ(makeSampleBuffer(pb, {kPixelFormatBGRA, w, h}, 0, &sb), Status::Ok);
        return sb;
    }
    // Pixels of a buffer that are not the colour of uniform(..., blue).
    static qsizetype notOfColour(const PixelBufferRef& b, uint8_t blue)
    {
        // An empty buffer would give 0 wrong pixels, so callers check the size of the picture
        // before relying on this.
        const QByteArray got = packed(b);
        qsizetype wrong = 0;
        for (qsizetype i = 0; i < got.size(); i += 4)
            wrong += uint8_t(got[i]) != blue || uint8_t(got[i + 1]) != 0x80 || uint8_t(got[i + 2]) != 0x20 ||
                     uint8_t(got[i + 3]) != 0xff;
        return wrong;
    }
    std::shared_ptr<Connection> app()
    {
        auto c = connect(true);
        EXPECT_TRUE(c->startStream(kSink).ok());
        return c;
    }

    int frames_ = 0;
    SampleBuffer last_;
    std::map<std::pair<int, int>, QByteArray> pictures_;
};

TEST_F(FrameTest, ScalesCloseToLanczos)
{
    writeDefaults(1920, 1080);
    start();
    // The viewer comes before the picture because the device keeps no scaled picture while nobody
    // watches. Format 0 is 1280x720 for a landscape canvas.
    auto v = viewer(0);
    auto a = app();
    QByteArray raw;
    ASSERT_EQ(a->enqueue(kSink, picture(1920, 1080, &raw)), Status::Ok);
    auto cached = dev().latestPixelBuffer();
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->width(), 1280);
    const QByteArray ref = ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-i", "-", "-vf",
                                   "scale=1280:720:flags=lanczos", "-f", "rawvideo", "-"},
                                  raw);
    // Stated bound: at least 40 dB PSNR against FFmpeg's Lanczos scale of the same picture.
    const double db = psnr(packed(cached), ref);
    std::printf("PSNR against ffmpeg lanczos: %.2f dB\n", db);
    EXPECT_GE(db, 40.0);
    EXPECT_EQ(count("Forwarding 1920x1080 -> 1280x720"), 1);
    EXPECT_EQ(count("(letterbox)"), 0);
    // A second picture of the same size must not log the forwarding line again.
    ASSERT_EQ(a->enqueue(kSink, picture(1920, 1080)), Status::Ok);
    EXPECT_EQ(count("Forwarding"), 1);  // once per change
    // The next tick sends the cached frame.
    advance(ExtensionDeviceSource::kFrameTickNs);
    // Compares the buffer references, not the pixels: the viewer gets the cached buffer itself.
    EXPECT_EQ(last_.image, dev().latestPixelBuffer());
    EXPECT_EQ(count("Live frames flowing from app"), 1);
}

// Scaling a flat colour has a single right answer whatever the filter, so no tolerance is allowed.
// Weights that don't add up to one, or a rounding drift, would change some pixel.
TEST_F(FrameTest, UniformColourStaysExact)
{
    writeDefaults(1920, 1080);
    start();
    auto v = viewer(0);
    auto a = app();
    ASSERT_EQ(a->enqueue(kSink, uniform(1920, 1080, 0x30)), Status::Ok);
    const PixelBufferRef got = dev().latestPixelBuffer();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->width(), 1280);
    EXPECT_EQ(notOfColour(got, 0x30), 0);
}

// A new client's first frame is the app's current picture at the client's size: for the
// first client, whose app frames came while nobody watched, for one after a client of
// another size, and for one after a client of the same size.
TEST_F(FrameTest, NewClientsFirstFrameIsTheCurrentPicture)
{
    writeDefaults(1920, 1080);
    start();
    auto a = app();
    struct Session {
        int formatIndex, width, height;
        uint8_t blue;
    } sessions[] = {{1, 1920, 1080, 0x30}, {0, 1280, 720, 0x40}, {1, 1920, 1080, 0x50}, {1, 1920, 1080, 0x60}};
    for (const Session& s : sessions) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " blue " + std::to_string(s.blue));
        // The picture arrives before the session's viewer exists, so the first frame can be right
        // only if the device turns to this picture when the viewer starts.
        ASSERT_EQ(a->enqueue(kSink, uniform(1920, 1080, s.blue)), Status::Ok);
        advance(100'000'000ull);
        frames_ = 0;
        auto v = viewer(s.formatIndex);
        timerQueue_.runDue();  // the session's first tick, at once
        ASSERT_EQ(frames_, 1);
        ASSERT_TRUE(last_.image);
        ASSERT_EQ(last_.image->width(), s.width);
        ASSERT_EQ(last_.image->height(), s.height);
        EXPECT_EQ(notOfColour(last_.image, s.blue), 0);
        // A picture during the session, older than the next session's first.
        ASSERT_EQ(a->enqueue(kSink, uniform(1920, 1080, uint8_t(s.blue + 8))), Status::Ok);
        advance(100'000'000ull);
        EXPECT_EQ(notOfColour(last_.image, uint8_t(s.blue + 8)), 0);
        EXPECT_TRUE(v->stopStream(kSrc).ok());
    }
    // At 60 ticks a second, 100 ms spans ticks 0 to 6, and a 30 fps client gets a frame on ticks
    // 0, 2, 4 and 6. That makes four live frames in each of the four sessions, and none may be a
    // placeholder.
    EXPECT_EQ(count("session stats: live 4 frames, placeholder 0 frames"), 4);
}

TEST_F(FrameTest, LetterboxAtColumn240WithZeroBars)
{
    writeDefaults(1440, 1080);
    start();
    auto v = viewer(1);  // 1920x1080
    auto a = app();
    QByteArray raw;
    ASSERT_EQ(a->enqueue(kSink, picture(1440, 1080, &raw)), Status::Ok);
    EXPECT_EQ(count("Forwarding 1440x1080 -> 1920x1080 (letterbox)"), 1);
    auto cached = dev().latestPixelBuffer();
    ASSERT_TRUE(cached);
    const QByteArray got = packed(cached);
    // The heights match, so the picture keeps its size and the bars are (1920 - 1440) / 2 = 240
    // columns wide. With no resampling involved, the middle can be compared byte for byte.
    const QByteArray ref = ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1440x1080", "-i", "-", "-vf",
                                   "scale=1440:1080,pad=1920:1080:240:0", "-f", "rawvideo", "-"},
                                  raw);
    ASSERT_EQ(got.size(), ref.size());
    bool barsZero = true, middleEqual = true;
    for (int y = 0; y < 1080; ++y) {
        const char* row = got.constData() + qsizetype(y) * 1920 * 4;
        for (int x = 0; x < 1920 * 4; ++x) {
            // x counts bytes, not pixels. The picture covers columns 240 to 1679, and in the bars
            // all four bytes must be zero, alpha included. That is checked directly rather than
            // against ffmpeg's padding.
            const bool bar = x < 240 * 4 || x >= 1680 * 4;
            if (bar && row[x] != 0)
                barsZero = false;
            if (!bar && row[x] != ref[qsizetype(y) * 1920 * 4 + x])
                middleEqual = false;
        }
    }
    EXPECT_TRUE(barsZero);
    EXPECT_TRUE(middleEqual);
}

TEST_F(FrameTest, EqualSizesPassUncopied)
{
    writeDefaults(1280, 720);
    start();
    auto v = viewer(0);
    auto a = app();
    SampleBuffer in = picture(1280, 720);
    // An unchanged number of outstanding pool buffers shows that no output buffer was taken for a
    // picture that already fits.
    const int outBefore = dev().bufferPool()->outstanding();
    ASSERT_EQ(a->enqueue(kSink, in), Status::Ok);
    EXPECT_EQ(dev().latestPixelBuffer(), in.image);
    EXPECT_EQ(dev().bufferPool()->outstanding(), outBefore);
    // Rules out that the picture came through uncopied merely because a scale had failed.
    EXPECT_EQ(dev().scaleFailureCount(), 0u);
}

TEST_F(FrameTest, NoViewerOnlyRefreshesTheTime)
{
    start();
    auto a = app();
    // The picture is accepted with Ok, yet nothing is scaled or cached while no client watches the
    // source.
    ASSERT_EQ(a->enqueue(kSink, picture(1920, 1080)), Status::Ok);
    EXPECT_FALSE(dev().latestPixelBuffer());
    EXPECT_EQ(count("Forwarding"), 0);
}

// Counts whole ticks from a send at 10.0 s until the next send is allowed. With ticks of 1/60 s,
// 30 fps needs two ticks and 60 fps needs one. Rates of zero or below act as one frame a second,
// or 60 ticks.
TEST_F(FrameTest, PacingRule)
{
    struct Case {
        int fps;
        int ticksPerFrame;
    } cases[] = {{30, 2}, {60, 1}, {0, 60}, {-5, 60}};
    const double tick = double(ExtensionDeviceSource::kFrameTickNs) / 1e9;
    for (const auto& c : cases) {
        // Ticks after a send until the next one passes.
        int n = 1;
        while (!ExtensionDeviceSource::paceAllows(10.0 + n * tick, 10.0, c.fps))
            ++n;
        EXPECT_EQ(n, c.ticksPerFrame) << c.fps;
    }
}

TEST_F(FrameTest, FramesPerSecondFollowTheClient)
{
    for (int fps : {30, 60}) {
        start();
        frames_ = 0;
        auto v = viewer(0, fps);
        advance(2'000'000'000ull);
        // The first two seconds only let the session settle. The one-second window that follows
        // may gain or lose a frame at its edges, hence the tolerance of 1.
        frames_ = 0;
        advance(1'000'000'000ull);
        EXPECT_NEAR(frames_, fps, 1) << fps;
        v.reset();
        connections_.clear();
        provider_.reset();
    }
}

// Ticks that run late, each in its own slot, keep the rate: one tick in three runs 5 or 8 ms
// after its slot (pacing by the run time drops to about 20 frames a second).
TEST_F(FrameTest, LateTicksKeepTheFrameRate)
{
    const uint64_t tick = ExtensionDeviceSource::kFrameTickNs;
    for (uint64_t late : {5'000'000ull, 8'000'000ull}) {
        start();
        auto v = viewer(0, 30);
        advance(2'000'000'000ull);
        frames_ = 0;
        uint64_t behind = 0;  // how far the clock is past the current slot
        for (int k = 1; k <= 120; ++k) {
            const uint64_t want = k % 3 == 0 ? late : 0;
            // Removes the previous delay before adding the new one, so lateness never accumulates.
            // With 5 ms, tick 3 moves the clock by tick + 5 ms and tick 4 by tick - 5 ms, which
            // puts it back on its slot.
            clock_.advanceNs(tick + want - behind);
            behind = want;
            timerQueue_.runDue();
            mainQueue_.runDue();
        }
        // 120 slots at two ticks per frame make exactly 60 frames, in spite of the 40 late ones.
        EXPECT_EQ(frames_, 60) << late;
        v.reset();
        connections_.clear();
        provider_.reset();
    }
}

TEST_F(FrameTest, FallBackAfterOneSecondAndBack)
{
    start();
    auto v = viewer(0);
    auto a = app();
    for (int i = 0; i < 30; ++i) {
        a->enqueue(kSink, picture(1280, 720));
        advance(1'000'000'000ull / 30);
    }
    EXPECT_EQ(count("Live frames flowing from app"), 1);
    // With the pictures stopped, 1.5 s passes the one-second limit but must log the fallback only
    // once.
    advance(1'500'000'000ull);
    EXPECT_EQ(count("No frame from app for 1.0s, output falls back to placeholder"), 1);
    EXPECT_EQ(count("No frame from app for "), 1);
    // One new picture is enough to leave the placeholder, and the return is logged as a second
    // start of live frames.
    a->enqueue(kSink, picture(1280, 720));
    advance(100'000'000ull);
    EXPECT_EQ(count("Live frames flowing from app"), 2);
}

TEST_F(FrameTest, PlaceholderMirroredAndCentred)
{
    start();
    auto v = viewer(0);
    advance(ExtensionDeviceSource::kFrameTickNs);
    ASSERT_TRUE(last_.image);
    ASSERT_EQ(last_.image->width(), 1280);
    // The flip comes after the padding, so the reference is the whole centred frame mirrored, as
    // clients of the source stream receive it.
    const QByteArray ref =
        ffmpeg({"-i", VN_VCAM_PLACEHOLDER, "-vf", "format=bgra,pad=1280:720:(ow-iw)/2:(oh-ih)/2:color=black,hflip",
                "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
    ASSERT_EQ(ref.size(), 1280 * 720 * 4);
    EXPECT_TRUE(packed(last_.image) == ref);
    EXPECT_EQ(count("Live frames"), 0);
}

TEST_F(FrameTest, MissingPlaceholderSendsNothingAndLogsOnce)
{
    start(QStringLiteral("/nonexistent/placeholder.png"));
    EXPECT_EQ(count("Placeholder image missing from bundle resources"), 1);
    auto v = viewer(0);
    // Half a second holds many ticks, each without a picture to send, but the log must carry the
    // message just once.
    advance(500'000'000ull);
    EXPECT_EQ(frames_, 0);
    EXPECT_EQ(count("Placeholder image is unavailable"), 1);
}

TEST_F(FrameTest, DrawCutsALargerPicture)
{
    QImage icon(6, 4, QImage::Format_ARGB32_Premultiplied);
    // Every pixel stores its own coordinates, x in red and y in green, so the output shows which
    // source pixel ended up where.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            icon.setPixel(x, y, qRgba(x, y, 0, 255));
    // The 0xee filling makes any pixel that isn't drawn stand out. The target is 4x2 pixels with
    // 16 bytes per row.
    std::vector<uint8_t> buf(4 * 2 * 4, 0xee);
    drawPlaceholder(buf.data(), 4, 2, 16, icon);
    // x0 = (4-6)/2 = -1, top row = 2 - (-1) - 4 = -1: rows 1..2 of the picture, mirrored.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            // Gives icon columns 4, 3, 2, 1 for output columns 0 to 3: the order is mirrored, and
            // one column is cut from each side of the six.
            const int c = 4 - 1 - (-1) - col;  // icon column
            const uint8_t* px = buf.data() + row * 16 + col * 4;
            EXPECT_EQ(px[2], c) << row << "," << col;        // red = x
            EXPECT_EQ(px[1], row + 1) << row << "," << col;  // green = y
        }
}
