// Moves pictures between memory and OpenGL textures, converts texture layouts and flattens RGBA to
// RGB. Conversions go through four slots, where a converter and its output texture are made on
// first use and kept until destroy(); readPixel() attaches a texture to one reused framebuffer.
// The texture and framebuffer methods need a current context, while RGBA2RGB() runs on the CPU,
// choosing AVX2, then SSSE3, then scalar code with the same results. The macro has to come before
// the GL headers for them to declare the framebuffer functions.
#define GL_GLEXT_PROTOTYPES 1
#include "BEImageUtil.h"

#include "BEFColorConverter.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Compiled on x86 whatever the build's instruction set, as the vector functions carry their own
// target attribute; RGBA2RGB() asks the processor before calling them.
#define VN_RGBA2RGB_SSSE3 1
#endif

using namespace BEF;

namespace {

// Indexes into BEImageUtil::slots_, whose size of 4 must grow with this list.
enum SlotIndex {
    ToRgbaFromBgr = 0,
    ToRgbaFromI420 = 1,
    RgbaToI420 = 2,
    RgbaToBgr = 3
};

// BGR and BGRA share a slot in either direction; -1 marks a pair with no slot, same-layout pairs
// included.
int slotFor(int from, int to)
{
    if (to == BEF_COLOR_RGBA && (from == BEF_COLOR_BGRA || from == BEF_COLOR_BGR))
        return ToRgbaFromBgr;
    if (to == BEF_COLOR_RGBA && from == BEF_COLOR_I420)
        return ToRgbaFromI420;
    if (from == BEF_COLOR_RGBA && to == BEF_COLOR_I420)
        return RgbaToI420;
    if (from == BEF_COLOR_RGBA && (to == BEF_COLOR_BGRA || to == BEF_COLOR_BGR))
        return RgbaToBgr;
    return -1;
}

// For v = 100 and a = 128: 12800 + 255 * 127 = 45185, and 45185 / 255 gives 177. The sum peaks at
// 255 * 255 = 65025, which lets the vector versions work in 16-bit lanes.
inline uint8_t overWhite(unsigned v, unsigned a)
{
    return static_cast<uint8_t>((v * a + 255u * (255u - a)) / 255u);
}

#ifdef VN_RGBA2RGB_SSSE3
// Sixteen pixels a step; x / 255 is (x + 1 + (x >> 8)) >> 8, exact for x <= 65025.
__attribute__((target("ssse3"))) void rgba2rgbSsse3(const uint8_t* src, uint8_t* dst, int64_t blocks)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i one = _mm_set1_epi16(1);
    // With bytes widened to 16 bits, a pixel's alpha sits at byte 6 or 14; this copies it to the
    // pixel's four lanes, -1 giving zero high bytes.
    const __m128i alphaLo = _mm_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i ones = _mm_set1_epi8(-1);
    for (int64_t b = 0; b < blocks; ++b) {
        __m128i packed[4];
        for (int q = 0; q < 4; ++q) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + b * 64 + q * 16));
            // With the colour bits forced on, alpha alone can differ from all ones, so the mask is
            // 0xFFFF exactly when the four alphas are 255.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(px, colour), ones)) == 0xFFFF) {
                // Four opaque pixels keep their colour.
                packed[q] = _mm_shuffle_epi8(px, pack);
                continue;
            }
            __m128i halves[2];
            for (int h = 0; h < 2; ++h) {
                const __m128i v = h == 0 ? _mm_unpacklo_epi8(px, zero) : _mm_unpackhi_epi8(px, zero);
                const __m128i a = _mm_shuffle_epi8(v, alphaLo);
                __m128i x = _mm_add_epi16(_mm_mullo_epi16(v, a), _mm_mullo_epi16(c255, _mm_sub_epi16(c255, a)));
                // At the peak, 65025 + 1 + 254 = 65280 still fits unsigned 16 bits and shifts down
                // to 255.
                x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
                halves[h] = x;
            }
            packed[q] = _mm_shuffle_epi8(_mm_packus_epi16(halves[0], halves[1]), pack);
        }
        // Four runs of 12 bytes (each with 4 zero bytes on top) joined into 48.
        auto* d = reinterpret_cast<__m128i*>(dst + b * 48);
        _mm_storeu_si128(d, _mm_or_si128(packed[0], _mm_slli_si128(packed[1], 12)));
        _mm_storeu_si128(d + 1, _mm_or_si128(_mm_srli_si128(packed[1], 4), _mm_slli_si128(packed[2], 8)));
        _mm_storeu_si128(d + 2, _mm_or_si128(_mm_srli_si128(packed[2], 8), _mm_slli_si128(packed[3], 4)));
    }
}

// Eight pixels to 24 bytes at the bottom of the register: within each 128-bit lane the
// shuffle packs four pixels into 12 bytes, the permute joins both lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i rgbOf8(__m256i v, bool opaque)
{
    // At alpha 255 the blend returns v unchanged, so opaque pixels go straight to packing.
    if (!opaque) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m256i one = _mm256_set1_epi16(1);
        const __m256i alphaOf = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6,
                                                 -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
        const __m256i lo = _mm256_unpacklo_epi8(v, zero);
        const __m256i hi = _mm256_unpackhi_epi8(v, zero);
        const __m256i alo = _mm256_shuffle_epi8(lo, alphaOf);
        const __m256i ahi = _mm256_shuffle_epi8(hi, alphaOf);
        __m256i xlo =
            _mm256_add_epi16(_mm256_mullo_epi16(lo, alo), _mm256_mullo_epi16(c255, _mm256_sub_epi16(c255, alo)));
        __m256i xhi =
            _mm256_add_epi16(_mm256_mullo_epi16(hi, ahi), _mm256_mullo_epi16(c255, _mm256_sub_epi16(c255, ahi)));
        xlo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(xlo, one), _mm256_srli_epi16(xlo, 8)), 8);
        xhi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(xhi, one), _mm256_srli_epi16(xhi, 8)), 8);
        // The unpacks and this pack both work within 128-bit lanes, so the pixels come back in
        // their original order.
        v = _mm256_packus_epi16(xlo, xhi);
    }
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Words 3 and 7 are the zero tails of the two lanes; moving them to the top leaves the 24
    // colour bytes together.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pack), join);
}

// Thirty-two pixels a step, in named registers: an array here would be kept in memory,
// and its half-width stores stall the full-width loads that follow.
__attribute__((target("avx2"))) void rgba2rgbAvx2(const uint8_t* src, uint8_t* dst, int64_t blocks)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int64_t b = 0; b < blocks; ++b) {
        const uint8_t* in = src + b * 128;
        uint8_t* out = dst + b * 96;
        const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64));
        const __m256i p3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 96));
        // An alpha bit survives the ANDs if it is set in all four registers, so one translucent
        // pixel in 32 sends the whole block down the blending path.
        const __m256i all = _mm256_and_si256(_mm256_and_si256(p0, p1), _mm256_and_si256(p2, p3));
        const bool opaque = _mm256_testc_si256(all, alpha) != 0;  // every alpha bit set
        // 24 bytes of each register land side by side: the first three stores write 8
        // bytes too many, which the next store covers; the last one writes exactly 24.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), rgbOf8(p0, opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), rgbOf8(p1, opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 48), rgbOf8(p2, opaque));
        const __m256i r3 = rgbOf8(p3, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 72), _mm256_castsi256_si128(r3));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 88), _mm256_extracti128_si256(r3, 1));
    }
}
#endif

}  // namespace

BEImageUtil::BEImageUtil() = default;

// Deletes the converters still held; textures and the framebuffer are freed by destroy(), which
// has to run earlier with the context current.
BEImageUtil::~BEImageUtil()
{
    for (Slot& s : slots_)
        delete s.converter;
}

void BEImageUtil::init()
{
    if (!framebuffer_)
        glGenFramebuffers(1, &framebuffer_);
}

void BEImageUtil::destroy()
{
    for (Slot& s : slots_) {
        if (s.converter) {
            s.converter->release();
            delete s.converter;
        }
        if (s.texture)
            glDeleteTextures(1, &s.texture);
        // Resetting the slot also clears failed, so after destroy() a pair that failed may be
        // tried again.
        s = Slot{};
    }
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
}

unsigned int BEImageUtil::createTexture()
{
    return BEFColorConverter::createTexture(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

void BEImageUtil::transferBufferToTexture(const void* data, int width, int height, unsigned int texture, int layout)
{
    BEFColorConverter::updateTexture(texture, data, width, height, layout);
}

// The returned texture belongs to the slot, so the next conversion through that slot overwrites
// it. A failure to create or init the converter is remembered, and later calls return -1 at once
// until destroy().
int BEImageUtil::transferTextureToTexture(unsigned int texture, int from, int to, int width, int height)
{
    const int index = slotFor(from, to);
    if (index < 0 || width < 1 || height < 1)
        return -1;
    Slot& s = slots_[index];
    if (s.failed)
        return -1;
    if (!s.converter) {
        s.converter = BEFColorConverterFactory::create(from, to);
        if (!s.converter || s.converter->init() != 0) {
            if (s.converter)
                s.converter->release();
            delete s.converter;
            s.converter = nullptr;
            s.failed = true;
            return -1;
        }
        s.texture = createTexture();
    }
    s.layout = to == BEF_COLOR_I420 ? BEF_COLOR_I420 : BEF_COLOR_RGBA;
    BEFColorConverter::updateTexture(s.texture, nullptr, width, height, s.layout);
    s.converter->convert(texture, s.texture, width, height);
    return static_cast<int>(s.texture);
}

void BEImageUtil::readPixel(unsigned int texture, void* destination, int width, int height, int layout)
{
    if (!framebuffer_)
        init();
    GLint previous = 0;
    // The caller's framebuffer binding is put back at the end; viewport and pack alignment stay as
    // set here.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // GL's default alignment of 4 would pad rows: a one-channel row of 1918 bytes would take 1920
    // in the destination.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (layout == BEF_COLOR_I420) {
        // I420 is read as a one-channel picture with the chroma rows below the luma, so 1080 lines
        // become 1620.
        glViewport(0, 0, width, height * 3 / 2);
        glReadPixels(0, 0, width, height * 3 / 2, GL_RED, GL_UNSIGNED_BYTE, destination);
    } else {
        glViewport(0, 0, width, height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// The three results are computed before the first write, so conversion in place works: pixel i
// writes from byte 3i while unread input starts at 4i + 4.
void BEImageUtil::RGBA2RGBScalar(const uint8_t* source, uint8_t* destination, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        const uint8_t* s = source + i * 4;
        const unsigned a = s[3];
        const uint8_t r = overWhite(s[0], a), g = overWhite(s[1], a), b = overWhite(s[2], a);
        destination[i * 3] = r;
        destination[i * 3 + 1] = g;
        destination[i * 3 + 2] = b;
    }
}

void BEImageUtil::RGBA2RGB(const uint8_t* source, uint8_t* destination, int width, int height)
{
    if (!source || !destination || width < 1 || height < 1)
        return;
    // Widened before multiplying, since width * height may exceed int.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Counts the pixels converted so far. With AVX2, 50 pixels give one block of 32, one SSSE3
    // block of 16 and 2 scalar pixels.
    int64_t done = 0;
#ifdef VN_RGBA2RGB_SSSE3
    // The block versions read and write many pixels at once, so overlapping buffers are left
    // wholly to the scalar loop.
    const bool overlap = destination < source + pixels * 4 && source < destination + pixels * 3;
    if (!overlap && pixels >= 32 && __builtin_cpu_supports("avx2")) {
        const int64_t blocks = pixels / 32;
        rgba2rgbAvx2(source, destination, blocks);
        done = blocks * 32;
    }
    if (!overlap && pixels - done >= 16 && __builtin_cpu_supports("ssse3")) {
        const int64_t blocks = (pixels - done) / 16;
        rgba2rgbSsse3(source + done * 4, destination + done * 3, blocks);
        done += blocks * 16;
    }
#endif
    RGBA2RGBScalar(source + done * 4, destination + done * 3, pixels - done);
}
