/*
 * Maps pixel and sample formats between a private numbering and FFmpeg's, copies frames to and
 * from Qt images, draws test patterns and reads OpenGL framebuffers back. Conversions follow one
 * path: a switch on the frame format picks a byte order or Qt format, then a helper makes a deep
 * copy, so results do not depend on the source frame's lifetime. New frames come from one
 * allocator that sets format and size before requesting 32-byte aligned rows, and they are owned
 * by a smart pointer. The code keeps no mutable state between calls; the framebuffer readers
 * depend on the current OpenGL context.
 */
#include "VnMediaConvert.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QTransform>

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <syslog.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

// The position in this table is the private format number, so inserting or reordering entries
// renumbers formats for both lookup directions. For example, 2 is NV12 and 15 is BGRA. The first
// and last slots both hold NONE.
constexpr AVPixelFormat kPixelTable[] = {
    AV_PIX_FMT_NONE,    AV_PIX_FMT_YUV420P,     AV_PIX_FMT_NV12,    AV_PIX_FMT_NV21,     AV_PIX_FMT_NV16,
    AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGB24,    AV_PIX_FMT_0RGB,
    AV_PIX_FMT_RGB0,    AV_PIX_FMT_RGBA,        AV_PIX_FMT_ARGB,    AV_PIX_FMT_RGB555LE, AV_PIX_FMT_BGR0,
    AV_PIX_FMT_BGRA,    AV_PIX_FMT_ABGR,        AV_PIX_FMT_0BGR,    AV_PIX_FMT_BGR24,    AV_PIX_FMT_NONE,
};
constexpr int kPixelCount = int(sizeof(kPixelTable) / sizeof(kPixelTable[0]));

// The format string must hold exactly one %d, because value is the single argument handed to
// syslog.
void report(const char* fmt, int value)
{
    syslog(LOG_ERR, fmt, value);
}

// Row copy of `rows` rows of `bytes` each between two strided buffers.
void copyRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int bytes, int rows)
{
    // Row offsets are computed as ptrdiff_t, so a tall frame cannot overflow int and a negative
    // stride walks backwards through memory. Destination padding beyond `bytes` is left untouched;
    // `bytes` must fit within a row of both buffers.
    for (int y = 0; y < rows; ++y) {
        std::memcpy(dst + std::ptrdiff_t(y) * dstStride, src + std::ptrdiff_t(y) * srcStride, size_t(bytes));
    }
}

// Copy of a 4-byte-per-pixel frame into RGBA byte order; `order` gives the source byte of R, G, B, A.
QImage swizzled(const AVFrame* frame, const int order[4], bool alpha)
{
    // Without alpha the fourth source byte is ignored and 0xff is written, as RGBX8888 requires.
    // With order {1, 2, 3, 0}, a source pixel A R G B lands as R G B A: d[0] takes s[1] and d[3]
    // takes s[0].
    QImage out(frame->width, frame->height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (out.isNull()) {
        return {};
    }
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* s = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        uint8_t* d = out.scanLine(y);
        for (int x = 0; x < frame->width; ++x, s += 4, d += 4) {
            d[0] = s[order[0]];
            d[1] = s[order[1]];
            d[2] = s[order[2]];
            d[3] = alpha ? s[order[3]] : 0xff;
        }
    }
    return out;
}

// The inner QImage merely wraps the frame's memory; copy() gives the result its own pixels, so it
// stays valid after the frame is freed. The format must already match the frame's byte layout,
// since nothing is reordered.
QImage directCopy(const AVFrame* frame, QImage::Format format)
{
    return QImage(frame->data[0], frame->width, frame->height, frame->linesize[0], format).copy();
}

VnAVFramePtr allocFrame(AVPixelFormat format, int width, int height)
{
    VnAVFramePtr f(av_frame_alloc());
    if (!f) {
        return {};
    }
    // av_frame_get_buffer reads format, width and height to size the planes, so these must be set
    // first. On failure the smart pointer frees the bare frame.
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 32) < 0) {
        return {};
    }
    return f;
}

}  // namespace

void VnAVFrameFree::operator()(AVFrame* f) const
{
    av_frame_free(&f);
}

int MRPixelFormat2AV(int mrFormat)
{
    // Out-of-range numbers fall back to YUV420P, whereas 0 and 19, which are in the table, give
    // NONE.
    if (mrFormat < 0 || mrFormat >= kPixelCount) {
        return AV_PIX_FMT_YUV420P;
    }
    return kPixelTable[mrFormat];
}

int AVPixelFormat2MR(int avFormat)
{
    if (avFormat == AV_PIX_FMT_NONE) {
        return 0;
    }
    // A format missing from the table gives 0, the same answer as NONE, so callers cannot tell the
    // two apart. The other table entries are distinct and survive a round trip.
    for (int i = 0; i < kPixelCount; ++i) {
        if (kPixelTable[i] == avFormat) {
            return i;
        }
    }
    return 0;
}

// Numbers 1 to 4 mirror AVSampleFormat2MR. Unknown numbers become S16, while 0 and 5 give NONE; in
// the other direction, unlisted FFmpeg formats become 0.
int MRSampleFormat2AV(int mrFormat)
{
    switch (mrFormat) {
    case 0:
    case 5: return AV_SAMPLE_FMT_NONE;
    case 1: return AV_SAMPLE_FMT_S16;
    case 2: return AV_SAMPLE_FMT_FLT;
    case 3: return AV_SAMPLE_FMT_S16P;
    case 4: return AV_SAMPLE_FMT_FLTP;
    default: return AV_SAMPLE_FMT_S16;
    }
}

int AVSampleFormat2MR(int avFormat)
{
    switch (avFormat) {
    case AV_SAMPLE_FMT_S16: return 1;
    case AV_SAMPLE_FMT_FLT: return 2;
    case AV_SAMPLE_FMT_S16P: return 3;
    case AV_SAMPLE_FMT_FLTP: return 4;
    default: return 0;
    }
}

const char* av_pixel_fmt_to_string(int avFormat)
{
    const char* n = av_get_pix_fmt_name(AVPixelFormat(avFormat));
    return n ? n : "";
}

const char* av_sample_fmt_to_string(int avFormat)
{
    const char* n = av_get_sample_fmt_name(AVSampleFormat(avFormat));
    return n ? n : "";
}

int audio_buffer_size(const AVFrame* frame)
{
    if (!frame) {
        return -1;
    }
    // FFmpeg's buffer size with alignment 1, without its calls: the render callback asks
    // for every chunk. Sample sizes of u8 .. s64p; planar from u8p on, except s64.
    static constexpr int kBytes[] = {1, 2, 4, 4, 8, 1, 2, 4, 4, 8, 8, 8};
    const int fmt = frame->format;
    if (fmt < 0 || fmt >= int(std::size(kBytes))) {
        return AVERROR(EINVAL);
    }
    const int sampleSize = kBytes[fmt];
    const bool planar = fmt >= AV_SAMPLE_FMT_U8P && fmt != AV_SAMPLE_FMT_S64;
    const int channels = planar ? 1 : frame->ch_layout.nb_channels;
    const int samples = frame->nb_samples;
    // Dividing the limit instead of multiplying the size keeps the test itself from overflowing,
    // so the int product below is in range. For 1024 stereo samples, FLTP gives 1024 * 4 * 1 =
    // 4096 bytes per plane and interleaved FLT gives 8192.
    if (samples <= 0 || channels <= 0 || int64_t(channels) * samples > (INT_MAX - channels) / sampleSize) {
        return AVERROR(EINVAL);
    }
    return samples * sampleSize * channels;
}

void hsv2rgb(double h, double s, double v, double* r, double* g, double* b)
{
    if (s <= 0.0) {
        *r = *g = *b = v;
        return;
    }
    // A full turn is the same hue as none; wrapping it keeps the sector below in 0..5 for hues in
    // range.
    if (h >= 1.0) {
        h = 0.0;
    }
    // The hue circle is cut into six sectors: i selects the sector and ff is the position inside
    // it. For h = 0.5, s = 0.5, v = 1: hh = 3, ff = 0, p = 0.5 and q = 1, so case 3 gives (0.5, 1,
    // 1), a pale cyan.
    const double hh = h * 6.0;
    const int i = int(hh);
    const double ff = hh - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * ff);
    const double t = v * (1.0 - s * (1.0 - ff));
    switch (i) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}

QImage FFTConvertUtil::imageFromRGB32orBGR32Frame(const AVFrame* frame)
{
    if (!frame) {
        return {};
    }
    static constexpr int argb[4] = {1, 2, 3, 0};
    static constexpr int abgr[4] = {3, 2, 1, 0};
    static constexpr int rgba[4] = {0, 1, 2, 3};
    static constexpr int bgra[4] = {2, 1, 0, 3};
    // RGBA and BGRA go straight to a Qt format; Format_ARGB32 is a native 32-bit value, stored as
    // B, G, R, A on little-endian machines. The rest need reordering, or need their filler byte
    // replaced by 0xff.
    switch (frame->format) {
    case AV_PIX_FMT_ARGB: return swizzled(frame, argb, true);
    case AV_PIX_FMT_0RGB: return swizzled(frame, argb, false);
    case AV_PIX_FMT_ABGR: return swizzled(frame, abgr, true);
    case AV_PIX_FMT_0BGR: return swizzled(frame, abgr, false);
    case AV_PIX_FMT_RGBA: return directCopy(frame, QImage::Format_RGBA8888);
    case AV_PIX_FMT_RGB0: return swizzled(frame, rgba, false);
    case AV_PIX_FMT_BGRA: return directCopy(frame, QImage::Format_ARGB32);
    case AV_PIX_FMT_BGR0: return swizzled(frame, bgra, false);
    default:
        report("not support [%d] Pixel format,use ARGB/0RGB/RGBA/RGB0/ABGR/0BGR/BGRA/BGR0 please!", frame->format);
        return {};
    }
}

QImage FFTConvertUtil::imageFromRGBFrame(const AVFrame* frame)
{
    if (!frame) {
        return {};
    }
    static constexpr int argb[4] = {1, 2, 3, 0};
    static constexpr int rgba[4] = {0, 1, 2, 3};
    // Alpha is dropped here: ARGB and RGBA take the same path as their filler-byte variants and
    // come out opaque, unlike in imageFromRGB32orBGR32Frame.
    switch (frame->format) {
    case AV_PIX_FMT_RGB24: return directCopy(frame, QImage::Format_RGB888);
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_0RGB: return swizzled(frame, argb, false);
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_RGB0: return swizzled(frame, rgba, false);
    case AV_PIX_FMT_RGB555LE: return directCopy(frame, QImage::Format_RGB555);
    default:
        report("not support [%d] Pixel format,use RGB555/RGBA/RGB0/ARGB/0RGB/RGB24 please!", frame->format);
        return {};
    }
}

uint32_t FFTConvertUtil::pixelFormatCode(const AVFrame* frame)
{
    if (!frame) {
        return 0;
    }
    // Only an explicit MPEG range counts as limited; an unspecified range gets the full-range
    // code. Formats whose case does not consult this flag have one code for both ranges.
    const bool limited = frame->color_range == AVCOL_RANGE_MPEG;
    switch (frame->format) {
    case AV_PIX_FMT_RGB24: return kFormat24RGB;
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_0RGB: return kFormat32ARGB;
    case AV_PIX_FMT_YUV420P: return limited ? fourcc('y', '4', '2', '0') : fourcc('f', '4', '2', '0');
    case AV_PIX_FMT_YUYV422: return fourcc('y', 'u', 'v', 's');
    case AV_PIX_FMT_UYVY422: return limited ? fourcc('2', 'v', 'u', 'y') : fourcc('y', 'u', 'v', 'f');
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21: return limited ? fourcc('4', '2', '0', 'v') : fourcc('4', '2', '0', 'f');
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_BGR0: return fourcc('B', 'G', 'R', 'A');
    case AV_PIX_FMT_YUV444P10LE: return fourcc('v', '4', '1', '0');
    case AV_PIX_FMT_NV16: return limited ? fourcc('4', '2', '2', 'v') : fourcc('4', '2', '2', 'f');
    default: syslog(LOG_ERR, "unsupported pixel format!"); return 0;
    }
}

VnAVFramePtr FFTConvertUtil::pixelBufferFromAVFrame(const AVFrame* frame)
{
    // A zero code also acts as the filter for supported formats, so RGBA and RGB0, which have no
    // code, are refused. Passing it means FFmpeg knows the format, so the descriptor fetched below
    // is not null.
    if (!frame || pixelFormatCode(frame) == 0) {
        return {};
    }
    const auto fmt = AVPixelFormat(frame->format);
    VnAVFramePtr out = allocFrame(fmt, frame->width, frame->height);
    if (!out) {
        return {};
    }
    out->color_range = frame->color_range;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    const int planes = av_pix_fmt_count_planes(fmt);
    for (int p = 0; p < planes; ++p) {
        if (!frame->data[p]) {
            break;
        }
        // Planes 1 and 2 hold chroma, whose height is shifted down and rounded up: a 4:2:0 frame 5
        // rows high has 3 chroma rows. For packed formats there is only plane 0, at full height.
        const int rows = (p == 1 || p == 2) ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        // The two strides may differ in padding, so the smaller one bounds the copy: a source
        // stride of 1984 and a destination stride of 1920 copy 1920 bytes. The absolute value
        // allows for bottom-up sources with negative strides.
        const int bytes = std::min(std::abs(frame->linesize[p]), out->linesize[p]);
        copyRows(out->data[p], out->linesize[p], frame->data[p], frame->linesize[p], bytes, rows);
    }
    return out;
}

VnAVFramePtr FFTConvertUtil::frameFromImage(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    // Converting first gives one known layout, 4 bytes per pixel in B, G, R, A order on
    // little-endian machines, which is what a BGRA frame expects. The rows are then copied one by
    // one, because image and frame strides can differ.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    VnAVFramePtr out = allocFrame(AV_PIX_FMT_BGRA, argb.width(), argb.height());
    if (!out) {
        return {};
    }
    copyRows(out->data[0], out->linesize[0], argb.constBits(), int(argb.bytesPerLine()), argb.width() * 4,
             argb.height());
    return out;
}

VnAVFramePtr FFTConvertUtil::snowPixelBuffer(int width, int height)
{
    VnAVFramePtr f = allocFrame(AV_PIX_FMT_NV12, width, height);
    if (!f) {
        return {};
    }
    f->color_range = AVCOL_RANGE_JPEG;
    // Seeding anew on each call makes successive frames differ. The distribution uses int because
    // the standard does not allow it to be instantiated with a byte type.
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        for (int x = 0; x < width; ++x) {
            row[x] = uint8_t(byte(rng));
        }
    }
    // A chroma value of 128 is neutral, leaving gray noise. NV12 stores Cb and Cr as pairs at half
    // resolution, rounded up: a width of 5 needs 3 pairs, or 6 bytes per row.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        std::memset(f->data[1] + std::ptrdiff_t(y) * f->linesize[1], 128, size_t(((width + 1) / 2) * 2));
    }
    return f;
}

VnAVFramePtr FFTConvertUtil::grayColorBarPixelBuffer(int width, int height, int barNum)
{
    if (barNum <= 0) {
        return {};
    }
    VnAVFramePtr f = allocFrame(AV_PIX_FMT_NV12, width, height);
    if (!f) {
        return {};
    }
    f->color_range = AVCOL_RANGE_JPEG;
    // Both divisions round down. With width 10 and 4 bars, each bar is 2 pixels wide and the step
    // is 63, giving lumas 0, 63, 126 and 189.
    const int barWidth = width / barNum;
    const int step = 255 / barNum;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        for (int x = 0; x < width; ++x) {
            // Columns left over by the division join the last bar: in the 10-pixel example, x = 8
            // gives 4, clamped to 3. With more bars than pixels barWidth is 0, so the test avoids
            // dividing by zero and the row takes the last bar's luma.
            const int k = barWidth > 0 ? std::min(x / barWidth, barNum - 1) : barNum - 1;
            row[x] = uint8_t(k * step);
        }
    }
    for (int y = 0; y < (height + 1) / 2; ++y) {
        std::memset(f->data[1] + std::ptrdiff_t(y) * f->linesize[1], 128, size_t(((width + 1) / 2) * 2));
    }
    return f;
}

QImage FFTConvertUtil::ball3PixelBuffer(int width, int height, double seconds)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    // A new QImage has undefined contents; fill3Ball paints the whole rectangle white before
    // drawing the balls.
    fill3Ball(&image, seconds);
    return image;
}

void FFTConvertUtil::fill3Ball(QImage* image, double seconds)
{
    if (!image || image->isNull()) {
        syslog(LOG_ERR, "fill3Ball: no buffer memory");
        return;
    }
    // The picture depends on `seconds` alone, so equal times give equal frames. The hue swings
    // through a full cycle in 100 s; at 25 s the sine peaks, hue reaches 1 and is passed on as 0.
    const double t = seconds / 25.0;
    const double hue = std::sin(2.0 * M_PI * 0.25 * t) * 0.5 + 0.5;
    double r = 0, g = 0, b = 0;
    hsv2rgb(hue >= 1.0 ? 0.0 : hue, 0.5, 1.0, &r, &g, &b);
    QPainter painter(image);
    painter.fillRect(image->rect(), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(float(r), float(g), float(b)));
    for (int k = 0; k < 3; ++k) {
        QTransform tr;
        // Qt applies the later call to the coordinates first, so each ball is rotated about the
        // origin and then moved to the image centre. The balls sit 120 degrees apart and circle
        // once in 75 s. The orbit radius is a tenth of the width, while the diameter stays at 100
        // pixels.
        tr.translate(image->width() / 2, image->height() / 2);
        tr.rotateRadians(2.0 * M_PI * (t + k) / 3.0);
        painter.setTransform(tr);
        painter.drawEllipse(QRectF(0.1 * image->width() - 50.0, -50.0, 100.0, 100.0));
    }
}

const char* FFTConvertUtil::glErrorName(unsigned int error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case 0x0503: return "GL_STACK_OVERFLOW";
    case 0x0504: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case 0x8031: return "GL_TABLE_TOO_LARGE";
    default: return "(ERROR: Unknown Error Enum)";
    }
}

namespace {

QImage readBack(QOpenGLFunctions* gl, const QSize& size)
{
    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // Rows of a QImage are 4-byte aligned, as the pack alignment.
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // OpenGL returns the bottom row first, so the vertical flip puts the top row first, as QImage
    // expects.
    return image.mirrored(false, true);
}

}  // namespace

QImage FFTConvertUtil::snapshot(QOpenGLContext* context, const QSize& size)
{
    // Reads whatever framebuffer is bound and leaves the binding and pack settings as they are.
    if (!context || size.isEmpty())
        return {};
    return readBack(context->functions(), size);
}

QImage FFTConvertUtil::snapshotFBO(int fbo, const QSize& size)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (fbo <= 0 || !context || size.isEmpty())
        return {};
    QOpenGLFunctions* gl = context->functions();
    // Pending errors are drained before the calls below, so those logged here stem from earlier
    // OpenGL work.
    for (GLenum err = gl->glGetError(); err != GL_NO_ERROR; err = gl->glGetError())
        qWarning().noquote() << glErrorName(err);
    // The binding and the pack alignment remain set on return; a caller relying on its previous
    // framebuffer has to bind it again.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(fbo));
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return readBack(gl, size);
}
