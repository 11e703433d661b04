/*
 * Copies a YUV420P picture plane by plane, or makes one frame a reference to another's buffers.
 * Frames that do not fit the plain planar case are handed to av_frame_copy before a byte is
 * written.
 */
#include "VnPictureCopy.h"

#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

void copyPlane(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, ptrdiff_t width, int height)
{
    // A negative stride never equals the width, so bottom-up planes take the row loop.
    if (dstStride == width && srcStride == width) {
        std::memcpy(dst, src, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
        std::memcpy(dst, src, static_cast<size_t>(width));
}

}  // namespace

int vnCopyI420Picture(AVFrame* dst, const AVFrame* src)
{
    // dst may be larger than src; only src's size is copied.
    const bool plain = dst && src && dst->format == AV_PIX_FMT_YUV420P && src->format == AV_PIX_FMT_YUV420P &&
                       !dst->hw_frames_ctx && !src->hw_frames_ctx && src->width > 0 && src->height > 0 &&
                       dst->width >= src->width && dst->height >= src->height;
    if (!plain)
        return av_frame_copy(dst, src);
    for (int p = 0; p < 3; ++p) {
        // strides too short for a row: av_frame_copy's own checks answer
        const ptrdiff_t width = p ? (src->width + 1) >> 1 : src->width;
        if (!dst->data[p] || !src->data[p] || (dst->linesize[p] < 0 ? -dst->linesize[p] : dst->linesize[p]) < width ||
            (src->linesize[p] < 0 ? -src->linesize[p] : src->linesize[p]) < width)
            return av_frame_copy(dst, src);
    }
    for (int p = 0; p < 3; ++p) {
        // Chroma halves round up: a 5x3 picture has 3x2 chroma planes.
        const ptrdiff_t width = p ? (src->width + 1) >> 1 : src->width;
        const int height = p ? (src->height + 1) >> 1 : src->height;
        copyPlane(dst->data[p], dst->linesize[p], src->data[p], src->linesize[p], width, height);
    }
    return 0;
}

int vnReferPicture(AVFrame* dst, const AVFrame* src)
{
    // av_frame_ref expects an empty destination; without the unref, what dst held would leak.
    av_frame_unref(dst);
    return av_frame_ref(dst, src);
}
