// Textures, uploads, conversions through converters made on first use, read-back, and RGBA over white.
#pragma once

#include <cstdint>
#include <memory>

namespace BEF {
class BEFColorConverter;
}

class BEImageUtil {
public:
    BEImageUtil();
    ~BEImageUtil();
    BEImageUtil(const BEImageUtil&) = delete;
    BEImageUtil& operator=(const BEImageUtil&) = delete;

    void init();
    // Deletes the converters, their output textures and the read-back framebuffer (context current).
    void destroy();

    static unsigned int createTexture();
    static void transferBufferToTexture(const void* data, int width, int height, unsigned int texture, int layout);
    // The converted texture (owned by this object), or -1 when the pair has no converter or its program failed.
    int transferTextureToTexture(unsigned int texture, int from, int to, int width, int height);
    void readPixel(unsigned int texture, void* destination, int width, int height, int layout);

    // RGBA composited over white into RGB: v * a / 255 + (255 - a), rounded down.
    static void RGBA2RGB(const uint8_t* source, uint8_t* destination, int width, int height);
    // The per-pixel form of the same, used for tails and overlapping buffers.
    static void RGBA2RGBScalar(const uint8_t* source, uint8_t* destination, int64_t pixels);

private:
    struct Slot {
        BEF::BEFColorConverter* converter = nullptr;
        unsigned int texture = 0;
        int layout = 0;
        bool failed = false;
    };
    Slot slots_[4];
    unsigned int framebuffer_ = 0;
};
