/*
 * Converts pictures with one swscale context per converter and one output frame that is reused.
 * create() makes the context and an empty frame; the first rescaleFrame() allocates the pixels.
 * Later calls overwrite them and set the context's colour details again only when the input's
 * matrix or range changes. A converter keeps mutable state between calls, so calls on the same one
 * must not overlap.
 */
#include "VnFFVideoScale.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QDebug>

bool VnFFVideoScale::checkCanConvert(int src, int dst)
{
    if (!sws_isSupportedInput(AVPixelFormat(src))) {
        qCritical().noquote() << QStringLiteral("%1 is not supported as input format").arg(src);
        return false;
    }
    if (!sws_isSupportedOutput(AVPixelFormat(dst))) {
        qCritical().noquote() << QStringLiteral("%1 is not supported as output format").arg(dst);
        return false;
    }
    return true;
}

std::unique_ptr<VnFFVideoScale> VnFFVideoScale::create(int srcPixFmt, int dstPixFmt, int srcWidth, int srcHeight,
                                                       int picWidth, int picHeight)
{
    std::unique_ptr<VnFFVideoScale> s(new VnFFVideoScale());
    s->dstPixFmt_ = dstPixFmt;
    s->srcPixFmt_ = srcPixFmt;
    s->picWidth_ = picWidth;
    s->picHeight_ = picHeight;
    // Nearest-neighbour sampling; the C path with full-precision colour (the SIMD one is
    // off by up to 3 levels).
    const int flags = SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND | SWS_BITEXACT;
    s->swsCtx_ = sws_getContext(srcWidth, srcHeight, AVPixelFormat(srcPixFmt), picWidth, picHeight,
                                AVPixelFormat(dstPixFmt), flags, nullptr, nullptr, nullptr);
    // On this and the next early return the destructor cleans up the half-made object;
    // sws_freeContext() accepts null.
    if (!s->swsCtx_) {
        qCritical() << "create sws ctx failed";
        return nullptr;
    }
    s->frame_ = av_frame_alloc();
    if (!s->frame_)
        return nullptr;
    return s;
}

std::unique_ptr<VnFFVideoScale> VnFFVideoScale::create(int srcPixFmt, int dstPixFmt, int picWidth, int picHeight)
{
    return create(srcPixFmt, dstPixFmt, picWidth, picHeight, picWidth, picHeight);
}

VnFFVideoScale::~VnFFVideoScale()
{
    sws_freeContext(swsCtx_);
    if (frame_) {
        // av_image_alloc() places all planes in one block that starts at data[0]. The frame holds
        // no buffer reference to it, so av_frame_free() alone would leak the pixels.
        if (frame_->data[0])
            av_freep(&frame_->data[0]);
        av_frame_free(&frame_);
    }
}

bool VnFFVideoScale::rescaleFrame(const AVFrame* in, AVFrame** out)
{
    // Copies metadata such as timestamps and colour tags, but neither the pixels nor the format
    // and size.
    av_frame_copy_props(frame_, in);
    if (!frame_->data[0]) {
        frame_->format = dstPixFmt_;
        frame_->width = picWidth_;
        frame_->height = picHeight_;
        // Alignment 1 leaves no padding between rows: at 4 bytes per pixel, a 1920-pixel row takes
        // 7680 bytes.
        if (av_image_alloc(frame_->data, frame_->linesize, picWidth_, picHeight_, AVPixelFormat(dstPixFmt_), 1) < 0)
            return false;
    }
    // The canvas is BT.709 limited unless the frame says otherwise.
    const int space = in->colorspace == AVCOL_SPC_UNSPECIFIED ? AVCOL_SPC_BT709 : in->colorspace;
    const int range = in->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // Both fields start at -1, so the first frame gets here. An untagged one gives BT.709 and
    // range 0 (limited).
    if (space != colorspace_ || range != range_) {
        int* invTable = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(swsCtx_, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            const int* coeffs = sws_getCoefficients(space);
            // The 1 after the second table asks for full-range output.
            sws_setColorspaceDetails(swsCtx_, coeffs, range, coeffs, 1, brightness, contrast, saturation);
        }
        // Recorded even when the context reports no colour details, so the query is not repeated
        // for each frame with the same tags.
        colorspace_ = space;
        range_ = range;
    }
    if (sws_scale(swsCtx_, in->data, in->linesize, 0, in->height, frame_->data, frame_->linesize) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "fail scale video\n");
        av_freep(&frame_->data[0]);
        // The other plane pointers may point into the freed block. With data[0] null, the next
        // call allocates a new picture.
        for (auto& d : frame_->data)
            d = nullptr;
        return false;
    }
    // av_frame_copy_props leaves the output's own tags: it is full-range RGB.
    frame_->color_range = AVCOL_RANGE_JPEG;
    *out = frame_;
    return true;
}
