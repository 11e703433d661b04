/*
 * Scales BGRA pictures through a cached libswscale context, works out where a picture fits inside
 * a frame of another shape, and paints the placeholder frame. needsLetterbox and letterboxRegion
 * are pure arithmetic; the region's size and offset suit the destination arguments of scale(). The
 * scaler's context is its one piece of state, so calls on the same object must not overlap.
 */
#include "FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

FrameScaler::~FrameScaler()
{
    if (ctx_)
        sws_freeContext(ctx_);
}

int FrameScaler::scale(const uint8_t* src, int sw, int sh, int srcStride, uint8_t* dst, int dw, int dh, int dstStride)
{
    if (!src || !dst || sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return -22;
    // Reuses the context when the sizes match, otherwise frees it and makes another. The result
    // must replace ctx_ even when null, because the old pointer may already be freed.
    ctx_ = sws_getCachedContext(ctx_, sw, sh, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr,
                                nullptr);
    if (!ctx_)
        return -12;
    const uint8_t* srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    uint8_t* dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    const int rows = sws_scale(ctx_, srcPlanes, srcStrides, 0, sh, dstPlanes, dstStrides);
    // Writing fewer rows than asked for counts as a failure too.
    return rows == dh ? 0 : (rows < 0 ? rows : -5);
}

bool needsLetterbox(int sw, int sh, int tw, int th)
{
    // 1366x768 against 1280x720 differs by about 0.0009, so it passes as the same shape. The max()
    // calls avoid division by zero.
    const double diff = std::fabs(double(sw) / std::max(sh, 1) - double(tw) / std::max(th, 1));
    return diff > 0.001;
}

LetterboxRegion letterboxRegion(int sw, int sh, int dw, int dh)
{
    // The smaller ratio wins, so both sides fit: 1024x768 in 1920x1080 scales by 1.40625 to
    // 1440x1080 at x 240, y 0.
    const double s = std::min(double(dh) / std::max(sh, 1), double(dw) / std::max(sw, 1));
    // At least one pixel survives per side, even when a very flat picture rounds to 0.
    const int fw = std::clamp(int(std::round(sw * s)), 1, std::max(dw, 1));
    const int fh = std::clamp(int(std::round(sh * s)), 1, std::max(dh, 1));
    return {(dw - fw) / 2, (dh - fh) / 2, fw, fh};
}

namespace {
constexpr uint32_t kOpaqueBlack = 0xff000000u;  // BGRA 0, 0, 0, 255 in memory
}  // namespace

void drawPlaceholder(uint8_t* dst, int width, int height, int bytesPerRow, const QImage& icon)
{
    // Opaque black: a consumer that honours alpha shows the border as the live frames' black.
    for (int y = 0; y < height; ++y) {
        uint8_t* line = dst + size_t(y) * size_t(bytesPerRow);
        // Clears the whole row, including padding beyond the last pixel.
        std::memset(line, 0, size_t(bytesPerRow));
        std::fill_n(reinterpret_cast<uint32_t*>(line), width, kOpaqueBlack);
    }
    if (icon.isNull())
        return;
    const QImage img = icon.format() == QImage::Format_ARGB32_Premultiplied
                           ? icon
                           : icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int iw = img.width();
    const int ih = img.height();
    // Placed at ((w - iw) / 2, (h - ih) / 2) from the bottom-left, mirrored left to right.
    const int x0 = (width - iw) / 2;
    const int y0 = (height - ih) / 2;
    // Converts the bottom-left offset to a top row: height 11 with icon height 4 gives y0 3 and
    // top 4, so the odd row goes above.
    const int top = height - y0 - ih;
    for (int r = 0; r < ih; ++r) {
        const int row = top + r;
        if (row < 0 || row >= height)
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(img.constScanLine(r));
        auto* out = reinterpret_cast<uint32_t*>(dst + size_t(row) * size_t(bytesPerRow));
        // Icon column c lands on width - 1 - x0 - c.
        for (int c = 0; c < iw; ++c) {
            // With width 10, icon width 4 and x0 3, columns 0 to 3 land on 6 down to 3.
            const int col = width - 1 - x0 - c;
            if (col < 0 || col >= width)
                continue;
            // Premultiplied over opaque black: the colour stays, the alpha is full.
            out[col] = in[c] | kOpaqueBlack;
        }
    }
}
