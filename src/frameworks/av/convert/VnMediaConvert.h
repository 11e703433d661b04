#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

extern "C" {
struct AVFrame;
}

// Our own pixel- and sample-format numbers and their FFmpeg counterparts.
int MRPixelFormat2AV(int mrFormat);
int AVPixelFormat2MR(int avFormat);
int MRSampleFormat2AV(int mrFormat);
int AVSampleFormat2MR(int avFormat);
// FFmpeg's name of the format; "none" style names come from FFmpeg too (null gives "").
const char* av_pixel_fmt_to_string(int avFormat);
const char* av_sample_fmt_to_string(int avFormat);

// Bytes of one plane of an audio frame (all channels when interleaved); -1 for no frame.
int audio_buffer_size(const AVFrame* frame);

// Hue as a fraction of a turn, saturation and value in 0..1; results in 0..1.
void hsv2rgb(double h, double s, double v, double* r, double* g, double* b);

struct VnAVFrameFree {
    void operator()(AVFrame* f) const;
};
using VnAVFramePtr = std::unique_ptr<AVFrame, VnAVFrameFree>;

// Conversions between FFmpeg frames and images or aligned frame buffers. Failures are
// reported to the system log and give a null result.
class QOpenGLContext;

class FFTConvertUtil {
public:
    // 32-bit RGB frames (argb, 0rgb, rgba, rgb0, abgr, 0bgr, bgra, bgr0) as an image copy.
    static QImage imageFromRGB32orBGR32Frame(const AVFrame* frame);
    // rgb24, argb, 0rgb, rgba, rgb0 and rgb555le frames as an image copy.
    static QImage imageFromRGBFrame(const AVFrame* frame);
    // Four-character pixel-format code of the frame's format and colour range; 0 when none.
    static uint32_t pixelFormatCode(const AVFrame* frame);
    // A new frame of the same format and size with 32-byte aligned rows holding a copy
    // of every plane; null when the format has no code or allocation fails.
    static VnAVFramePtr pixelBufferFromAVFrame(const AVFrame* frame);
    // The image as a bgra frame with 32-byte aligned rows; null for a null image.
    static VnAVFramePtr frameFromImage(const QImage& image);

    // The current framebuffer of `context` (which must be current) read back as an RGBA
    // image, top row first; null for no context or an empty size.
    static QImage snapshot(QOpenGLContext* context, const QSize& size);
    // The framebuffer `fbo` of the current context read back the same way, after
    // logging each pending OpenGL error by name; null for an id of 0 or less.
    static QImage snapshotFBO(int fbo, const QSize& size);
    static const char* glErrorName(unsigned int error);

    // Test patterns. Snow and bars are full-range nv12 frames; the balls an ARGB image
    // at time `seconds` (absolute).
    static VnAVFramePtr snowPixelBuffer(int width, int height);
    static VnAVFramePtr grayColorBarPixelBuffer(int width, int height, int barNum);
    static QImage ball3PixelBuffer(int width, int height, double seconds);
    static void fill3Ball(QImage* image, double seconds);

    static constexpr uint32_t fourcc(char a, char b, char c, char d)
    {
        return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
               uint32_t(uint8_t(d));
    }
    static constexpr uint32_t kFormat24RGB = 24;
    static constexpr uint32_t kFormat32ARGB = 32;
};
