/*
 * Checks that FFmpeg frames reach a QVideoSink with their bytes, size and pixel format intact.
 * patternFrame fills a source frame with predictable bytes, the renderer or its static converter
 * turns it into a QVideoFrame, and matchingRows or direct byte checks compare the two, each side
 * with its own stride. Other tests cover what is refused (no sink, a null frame, an unsupported
 * format, zero width) and the buffers shared through makeFrameRef.
 */
#include "RawPreviewRenderer.h"
#include "VnTestSupport.h"

#include <QSignalSpy>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A frame whose bytes follow a pattern per plane, row and column.
AVFramePtr patternFrame(AVPixelFormat fmt, int w, int h)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = w;
    f->height = h;
    // Format and size must be set before this call, which derives the plane sizes from them. 32 is
    // the alignment, so a linesize can be larger than the visible row.
    if (av_frame_get_buffer(f, 32) < 0) {
        av_frame_free(&f);
        return {};
    }
    for (int p = 0; p < AV_NUM_DATA_POINTERS && f->buf[p]; ++p) {
        const int size = static_cast<int>(f->buf[p]->size);
        // Fills each buffer to its end, row padding included. Only the low byte is kept: i = 40 in
        // buffer 0 gives 280 & 0xFF = 24.
        for (int i = 0; i < size; ++i)
            f->buf[p]->data[i] = static_cast<uint8_t>((i * 7 + p * 31) & 0xFF);
    }
    return AVFramePtr(f, [](AVFrame* x) { av_frame_free(&x); });
}

// Rows of `bytes` bytes of plane p equal in the video frame and the source frame.
int matchingRows(const QVideoFrame& constVideo, const AVFrame* src, int p, int bytes)
{
    // map() is not const, so it needs a copy; QVideoFrame copies share the same frame data.
    QVideoFrame video = constVideo;
    if (!video.map(QVideoFrame::ReadOnly))
        return -1;
    const int stride = video.bytesPerLine(p);
    // Counted from the mapped size, not the picture height, so a padded plane can give more rows
    // than the picture has.
    const int rows = video.mappedBytes(p) / stride;
    int same = 0;
    for (int r = 0; r < rows; ++r) {
        // Stops at the first difference, so the result is the number of leading equal rows. Only
        // the visible bytes are compared, since the strides may differ.
        if (memcmp(video.bits(p) + r * stride, src->data[p] + r * src->linesize[p], bytes) != 0)
            break;
        ++same;
    }
    video.unmap();
    return same;
}

}  // namespace

TEST(RawPreviewRenderer, SinkLifetimeAndReadiness)
{
    RawPreviewRenderer r;
    EXPECT_FALSE(r.isReady());
    EXPECT_FALSE(r.renderFrame(patternFrame(AV_PIX_FMT_NV12, 64, 32)));
    QSignalSpy changed(&r, &RawPreviewRenderer::videoSinkChanged);
    auto sink = std::make_unique<QVideoSink>();
    r.setVideoSink(sink.get());
    // Setting the same sink again must not announce a change.
    r.setVideoSink(sink.get());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(r.isReady());
    EXPECT_FALSE(r.renderFrame(AVFramePtr()));
    // The renderer does not own the sink and is not told of its end; it has to stop being ready by
    // itself.
    sink.reset();
    EXPECT_FALSE(r.isReady());
    EXPECT_EQ(r.videoSink(), nullptr);
}

TEST(RawPreviewRenderer, PlanesReachTheSink)
{
    // Chroma rows round up for odd heights: 1081 gives 541 and 241 gives 121. NV12 and NV21
    // interleave U and V, so a chroma row is as many bytes as the width; a YUV420P one is half.
    struct Case {
        AVPixelFormat fmt;
        int w, h;
        QVideoFrameFormat::PixelFormat qt;
        int planes;
        int chromaRows;  // rows of plane 1 (0: single plane)
        int chromaBytes;
    } cases[] = {
        {AV_PIX_FMT_NV12, 1920, 1080, QVideoFrameFormat::Format_NV12, 2, 540, 1920},
        {AV_PIX_FMT_YUV420P, 1920, 1081, QVideoFrameFormat::Format_YUV420P, 3, 541, 960},
        {AV_PIX_FMT_YUYV422, 640, 480, QVideoFrameFormat::Format_YUYV, 1, 0, 0},
        {AV_PIX_FMT_UYVY422, 320, 240, QVideoFrameFormat::Format_UYVY, 1, 0, 0},
        {AV_PIX_FMT_NV21, 320, 241, QVideoFrameFormat::Format_NV21, 2, 121, 320},
    };
    for (const Case& c : cases) {
        RawPreviewRenderer r;
        QVideoSink sink;
        r.setVideoSink(&sink);
        QSignalSpy got(&sink, &QVideoSink::videoFrameChanged);
        const AVFramePtr src = patternFrame(c.fmt, c.w, c.h);
        ASSERT_TRUE(src);
        ASSERT_TRUE(r.renderFrame(src)) << c.fmt;
        ASSERT_EQ(got.count(), 1);
        const QVideoFrame v = sink.videoFrame();
        EXPECT_EQ(v.pixelFormat(), c.qt);
        EXPECT_EQ(v.surfaceFormat().viewport(), QRect(0, 0, c.w, c.h));
        EXPECT_EQ(v.planeCount(), c.planes);
        // Packed 4:2:2 takes two bytes per pixel: 640 pixels make 1280 bytes.
        const int lumaBytes = c.planes == 1 ? 2 * c.w : c.w;
        EXPECT_GE(matchingRows(v, src.get(), 0, lumaBytes), c.h) << c.fmt;
        if (c.chromaRows > 0) {
            EXPECT_EQ(matchingRows(v, src.get(), 1, c.chromaBytes), c.chromaRows) << c.fmt;
        }
    }
}

// Planar 4:2:2 is shown as YUYV: Y0 U Y1 V per pixel pair.
TEST(RawPreviewRenderer, Planar422BecomesYuyv)
{
    const AVFramePtr src = patternFrame(AV_PIX_FMT_YUV422P, 320, 240);
    QVideoFrame v = RawPreviewRenderer::avFrameToVideoFrame(src.get());
    ASSERT_TRUE(v.isValid());
    EXPECT_EQ(v.pixelFormat(), QVideoFrameFormat::Format_YUYV);
    ASSERT_TRUE(v.map(QVideoFrame::ReadOnly));
    for (int r : {0, 101, 239}) {
        const uchar* row = v.bits(0) + r * v.bytesPerLine(0);
        // i counts pixel pairs, 0 to 159 for 320 pixels. For i = 7, bytes 28 to 31 hold Y14, U7,
        // Y15 and V7.
        for (int i : {0, 7, 159}) {
            EXPECT_EQ(row[4 * i], src->data[0][r * src->linesize[0] + 2 * i]);
            EXPECT_EQ(row[4 * i + 1], src->data[1][r * src->linesize[1] + i]);
            EXPECT_EQ(row[4 * i + 2], src->data[0][r * src->linesize[0] + 2 * i + 1]);
            EXPECT_EQ(row[4 * i + 3], src->data[2][r * src->linesize[2] + i]);
        }
    }
    v.unmap();
}

TEST(RawPreviewRenderer, UnsupportedFormatWarnsAndLeavesSink)
{
    RawPreviewRenderer r;
    QVideoSink sink;
    r.setVideoSink(&sink);
    QSignalSpy got(&sink, &QVideoSink::videoFrameChanged);
    vn::test::LogCapture log;
    EXPECT_FALSE(r.renderFrame(patternFrame(AV_PIX_FMT_RGB24, 64, 32)));
    EXPECT_EQ(log.count(QStringLiteral("RawPreviewRenderer: Unsupported pixel format: %1").arg(AV_PIX_FMT_RGB24),
                        QtWarningMsg),
              1);
    EXPECT_EQ(got.count(), 0);
    // A width of 0: false without a line.
    log.clear();
    // This frame has no buffers, so it must be refused before a plane is read.
    AVFramePtr empty(av_frame_alloc(), [](AVFrame* x) { av_frame_free(&x); });
    empty->format = AV_PIX_FMT_NV12;
    empty->height = 10;
    EXPECT_FALSE(r.renderFrame(empty));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(RawPreviewRenderer, FrameRefOutlivesTheOriginal)
{
    EXPECT_FALSE(RawPreviewRenderer::makeFrameRef(nullptr));
    AVFramePtr src = patternFrame(AV_PIX_FMT_YUV420P, 64, 48);
    const uint8_t first = src->data[0][5];
    // The reference keeps the buffers alive on its own, so releasing src below must not free the
    // pixels.
    AVFramePtr ref = RawPreviewRenderer::makeFrameRef(src.get());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->data[0], src->data[0]);  // shared, not copied
    src.reset();                            // the engine lets go of its frame
    EXPECT_EQ(ref->data[0][5], first);
    EXPECT_EQ(ref->width, 64);
}
