/*
 * Turns decoded FFmpeg frames into Qt video frames and passes them to the current sink.
 * renderFrame checks the sink, then avFrameToVideoFrame picks a Qt format and a plane layout,
 * allocates a frame with even sides and copies the rows. Planar 4:2:2 takes a separate path that
 * interleaves its three planes into one. makeFrameRef gives callers a frame reference that is
 * independent of the lifetime of their own AVFrame.
 */
#include "RawPreviewRenderer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Registered during static initialisation, so the type is known by name before a queued connection
// carries it.
const int kMetaTypeId = qRegisterMetaType<AVFramePtr>("AVFramePtr");

// Rows and bytes per row of each plane to copy.
struct PlaneCopy {
    int rows;
    int bytes;
};

// Returns the number of planes, or 0 for an unsupported format. Chroma sizes round up so that an
// odd last column or row keeps its samples: a 5x3 YUV420P picture has 3 rows of 5 luma bytes and 2
// rows of 3 bytes in each chroma plane.
int planeLayout(AVPixelFormat fmt, int w, int h, PlaneCopy out[3])
{
    const int halfW = (w + 1) / 2;
    const int halfH = (h + 1) / 2;
    switch (fmt) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        out[0] = {h, w};
        out[1] = out[2] = {halfH, halfW};
        return 3;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        out[0] = {h, w};
        // avFrameToVideoFrame uses only the plane count of this case, since it interleaves these
        // formats itself.
        out[1] = out[2] = {h, halfW};
        return 3;
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422: out[0] = {h, 2 * w}; return 1;
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
        out[0] = {h, w};
        out[1] = {halfH, w};
        return 2;
    default: return 0;
    }
}

}  // namespace

RawPreviewRenderer::RawPreviewRenderer(QObject* parent) : QObject(parent)
{
    (void)kMetaTypeId;
}

QVideoSink* RawPreviewRenderer::videoSink() const
{
    return sink_.data();
}

void RawPreviewRenderer::setVideoSink(QVideoSink* sink)
{
    // Setting the same sink again emits nothing. The QPointer turns null when its sink is
    // destroyed, so passing null after that emits nothing either.
    if (sink_.data() == sink && (sink || sink_.isNull()))
        return;
    sink_ = sink;
    emit videoSinkChanged();
}

bool RawPreviewRenderer::isReady() const
{
    return !sink_.isNull();
}

bool RawPreviewRenderer::renderFrame(const AVFramePtr& frame)
{
    // Tested before the conversion, so no frame is copied when there is nowhere to show it.
    QVideoSink* sink = sink_.data();
    if (!sink || !frame)
        return false;
    const QVideoFrame video = avFrameToVideoFrame(frame.get());
    if (!video.isValid())
        return false;
    sink->setVideoFrame(video);
    return true;
}

// Qt 6.4 maps a YUV422P frame with 4:2:0-sized chroma planes, so planar 4:2:2 is
// shown as YUYV, interleaved while copying.
QVideoFrameFormat::PixelFormat RawPreviewRenderer::qtPixelFormat(int avPixelFormat)
{
    // Keep this in step with planeLayout: a format is shown only if both functions know it.
    switch (static_cast<AVPixelFormat>(avPixelFormat)) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: return QVideoFrameFormat::Format_YUV420P;
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P: return QVideoFrameFormat::Format_YUYV;
    case AV_PIX_FMT_UYVY422: return QVideoFrameFormat::Format_UYVY;
    case AV_PIX_FMT_NV12: return QVideoFrameFormat::Format_NV12;
    case AV_PIX_FMT_NV21: return QVideoFrameFormat::Format_NV21;
    default: return QVideoFrameFormat::Format_Invalid;
    }
}

QVideoFrame RawPreviewRenderer::avFrameToVideoFrame(const AVFrame* frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return {};
    const auto fmt = static_cast<AVPixelFormat>(frame->format);
    const QVideoFrameFormat::PixelFormat qtFormat = qtPixelFormat(fmt);
    PlaneCopy planes[3] = {};
    const int count = planeLayout(fmt, frame->width, frame->height, planes);
    if (qtFormat == QVideoFrameFormat::Format_Invalid || count == 0) {
        qWarning() << "RawPreviewRenderer: Unsupported pixel format:" << frame->format;
        return {};
    }
    // Qt sizes chroma planes from an even frame size (a height of 1081 would get 540
    // chroma rows): the frame is allocated even and shows the picture as its viewport.
    const QSize picture(frame->width, frame->height);
    // Adding 1 and clearing the lowest bit rounds up to even: 1081 becomes 1082, while 1080 stays
    // 1080. A 1921x1081 picture gets a 1922x1082 frame with a 1921x1081 viewport.
    const QSize even((frame->width + 1) & ~1, (frame->height + 1) & ~1);
    QVideoFrameFormat format(even, qtFormat);
    if (even != picture)
        format.setViewport(QRect(QPoint(0, 0), picture));
    QVideoFrame video(format);
    if (!video.map(QVideoFrame::WriteOnly)) {
        qWarning() << "RawPreviewRenderer: Failed to map QVideoFrame";
        return {};
    }
    const bool planar422 = fmt == AV_PIX_FMT_YUV422P || fmt == AV_PIX_FMT_YUVJ422P;
    if (planar422) {
        uchar* dst = video.bits(0);
        const int stride = video.bytesPerLine(0);
        // Limited to the rows that fit in the mapped plane; a stride of 0 gives no rows and avoids
        // the division.
        const int rows = stride > 0 ? std::min(frame->height, video.mappedBytes(0) / stride) : 0;
        // Each pair of pixels takes 4 output bytes. A width of 5 needs 3 pairs, the last one only
        // half filled by the picture.
        const int pairs = std::min((frame->width + 1) / 2, stride / 4);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* y = frame->data[0] + static_cast<ptrdiff_t>(r) * frame->linesize[0];
            const uint8_t* u = frame->data[1] + static_cast<ptrdiff_t>(r) * frame->linesize[1];
            const uint8_t* v = frame->data[2] + static_cast<ptrdiff_t>(r) * frame->linesize[2];
            uchar* out = dst + static_cast<ptrdiff_t>(r) * stride;
            for (int i = 0; i < pairs; ++i) {
                // At width 5 the last pair has i = 2 and would read column 5; the limit makes it
                // repeat column 4 instead.
                const int x1 = std::min(2 * i + 1, frame->width - 1);
                // YUYV byte order: two luma samples share one U and one V.
                out[4 * i] = y[2 * i];
                out[4 * i + 1] = u[i];
                out[4 * i + 2] = y[x1];
                out[4 * i + 3] = v[i];
            }
        }
    } else {
        for (int p = 0; p < count && p < video.planeCount(); ++p) {
            uchar* dst = video.bits(p);
            const int dstStride = video.bytesPerLine(p);
            // Rows are copied one at a time because source and destination may pad them
            // differently, and a row never exceeds the destination stride.
            const int bytes = std::min(planes[p].bytes, dstStride);
            // Never past the end of Qt's plane.
            const int rows = dstStride > 0 ? std::min(planes[p].rows, video.mappedBytes(p) / dstStride) : 0;
            for (int r = 0; r < rows; ++r)
                std::memcpy(dst + static_cast<ptrdiff_t>(r) * dstStride,
                            frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p],
                            static_cast<size_t>(bytes));
        }
    }
    // Ends the write mapping before the frame is handed on, so that the sink can map it for
    // reading.
    video.unmap();
    return video;
}

AVFramePtr RawPreviewRenderer::makeFrameRef(const AVFrame* frame)
{
    if (!frame)
        return {};
    AVFrame* ref = av_frame_alloc();
    if (!ref)
        return {};
    // On failure the newly allocated frame has no owner yet, so it is freed here.
    if (av_frame_ref(ref, frame) < 0) {
        av_frame_free(&ref);
        return {};
    }
    // The deleter drops the buffer references along with the frame structure, which a plain delete
    // wouldn't do.
    return AVFramePtr(ref, [](AVFrame* f) { av_frame_free(&f); });
}
