#pragma once

// BGRA to BGRA scaling with an area filter (libswscale), and the placeholder drawing.
// One scaler per thread that uses it; its context is made again only when the sizes change.

#include <QImage>

#include <cstdint>

struct SwsContext;

class FrameScaler {
public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // Scales the source image into a dw x dh region at dst (rows dstStride apart).
    // Returns 0, or a negative error code.
    int scale(const uint8_t* src, int sw, int sh, int srcStride, uint8_t* dst, int dw, int dh, int dstStride);

private:
    SwsContext* ctx_ = nullptr;
};

struct LetterboxRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// True when the source aspect differs from the target's by more than 0.001.
bool needsLetterbox(int sw, int sh, int tw, int th);
// The fitted region of an sw x sh picture in a dw x dh frame, centred.
LetterboxRegion letterboxRegion(int sw, int sh, int dw, int dh);

// Opaque black frame with `icon` (premultiplied BGRA) unscaled, mirrored left to right and
// centred; a larger icon is cut at the edges.
void drawPlaceholder(uint8_t* dst, int width, int height, int bytesPerRow, const QImage& icon);
