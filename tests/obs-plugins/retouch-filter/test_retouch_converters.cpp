// The private GL context and the colour converters against libyuv and swscale.
#define GL_GLEXT_PROTOTYPES 1
#include "GLTestContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <libyuv.h>

extern "C" {
#include <libswscale/swscale.h>
}

using namespace retouch_test;
using namespace BEF;

namespace {

// Both sizes are even, so 4:2:0 chroma is exactly 64 x 36 and an I420 picture takes 128 * 72 * 3 /
// 2 = 13824 bytes.
constexpr int W = 128, H = 72;

// swscale between packed/planar layouts at W x H, BT.601 limited range, exact rounding: chroma
// is the 2 x 2 mean on the way to YUV and the nearest sample on the way back.
std::vector<uint8_t> swsConvert(const std::vector<uint8_t>& in, AVPixelFormat from, AVPixelFormat to, size_t outBytes)
{
    const int flags =
        to == AV_PIX_FMT_RGBA ? SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND : SWS_AREA | SWS_ACCURATE_RND;
    SwsContext* sws = sws_getContext(W, H, from, W, H, to, flags, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(outBytes);
    // Fills plane pointers and strides for one tightly packed buffer. For I420 the luma takes 9216
    // bytes, so U starts at 9216 and V at 11520. YUYV rows are 256 bytes; any other format is
    // treated as 4 bytes per pixel, 512 per row. Unused planes stay null.
    auto planes = [](AVPixelFormat f, uint8_t* base, uint8_t* data[4], int ls[4]) {
        for (int i = 0; i < 4; ++i) {
            data[i] = nullptr;
            ls[i] = 0;
        }
        if (f == AV_PIX_FMT_YUV420P) {
            data[0] = base;
            data[1] = base + W * H;
            data[2] = base + W * H + W * H / 4;
            ls[0] = W;
            ls[1] = ls[2] = W / 2;
        } else {
            data[0] = base;
            ls[0] = f == AV_PIX_FMT_YUYV422 ? W * 2 : W * 4;
        }
    };
    uint8_t* sd[4];
    int sl[4];
    uint8_t* dd[4];
    int dl[4];
    // The cast only lets one helper serve both directions; sws_scale reads the source planes and
    // does not write them.
    planes(from, const_cast<uint8_t*>(in.data()), sd, sl);
    planes(to, out.data(), dd, dl);
    sws_scale(sws, sd, sl, 0, H, dd, dl);
    sws_freeContext(sws);
    return out;
}

class Converters : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok); }
    GLThreadContext gl;
};

}  // namespace

TEST(GLContext, SurfacelessCoreContextOnceUntilReleased)
{
    BEFEffectGLContext ctx;
    // Walks through the context's states: nothing can be made current before init, a second init
    // is refused while the first one stands, and after the release both another release and a
    // buffer swap fail.
    EXPECT_FALSE(ctx.makeCurrentContext());
    ASSERT_TRUE(ctx.initGLContext());
    EXPECT_FALSE(ctx.initGLContext());
    ASSERT_TRUE(ctx.makeCurrentContext());
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Version 3.2 becomes 32 and 4.6 becomes 46. The profile mask queried above exists from 3.2
    // on, so the core check relies on this minimum.
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(ctx.swapBuffers());
    EXPECT_TRUE(ctx.releaseGLContext());
    EXPECT_FALSE(ctx.releaseGLContext());
    EXPECT_FALSE(ctx.swapBuffers());
}

TEST_F(Converters, RgbaToI420MatchesLibyuvAndSwscale)
{
    const auto rgba = testImage(W, H);
    const unsigned tex = gl.upload(rgba, W, H, BEF_COLOR_RGBA);
    // The result is a texture name, or a value that is not positive on failure, so it is checked
    // before the cast to unsigned.
    const int out = gl.util.transferTextureToTexture(tex, BEF_COLOR_RGBA, BEF_COLOR_I420, W, H);
    ASSERT_GT(out, 0);
    std::vector<uint8_t> ours(W * H * 3 / 2);
    gl.util.readPixel(static_cast<unsigned>(out), ours.data(), W, H, BEF_COLOR_I420);

    std::vector<uint8_t> yuv(W * H * 3 / 2);
    // libyuv names formats by their 32-bit word, so its ABGR is R, G, B, A in memory, the order of
    // the test picture. U follows the luma at W * H and V a quarter of that later, at W * H * 5 /
    // 4.
    libyuv::ABGRToI420(rgba.data(), W * 4, yuv.data(), W, yuv.data() + W * H, W / 2, yuv.data() + W * H * 5 / 4, W / 2,
                       W, H);
    // Two independent references are used, each within two steps, so that the result is not tied
    // to the rounding habits of a single library.
    EXPECT_LE(maxDiff(ours, yuv), 2);
    EXPECT_LE(maxDiff(ours, swsConvert(rgba, AV_PIX_FMT_RGBA, AV_PIX_FMT_YUV420P, W * H * 3 / 2)), 2);
}

TEST_F(Converters, I420ToRgbaMatchesLibyuvAndSwscale)
{
    const auto rgba = testImage(W, H, 11);
    std::vector<uint8_t> yuv(W * H * 3 / 2);
    libyuv::ABGRToI420(rgba.data(), W * 4, yuv.data(), W, yuv.data() + W * H, W / 2, yuv.data() + W * H * 5 / 4, W / 2,
                       W, H);
    // The source is libyuv's own I420 output, not ours, so a mistake in our forward conversion
    // cannot cancel out one in the way back.
    const unsigned tex = gl.upload(yuv, W, H, BEF_COLOR_I420);
    const int out = gl.util.transferTextureToTexture(tex, BEF_COLOR_I420, BEF_COLOR_RGBA, W, H);
    ASSERT_GT(out, 0);
    const auto ours = gl.readRgba(static_cast<unsigned>(out), W, H);

    std::vector<uint8_t> ref(W * H * 4);
    libyuv::I420ToABGR(yuv.data(), W, yuv.data() + W * H, W / 2, yuv.data() + W * H * 5 / 4, W / 2, ref.data(), W * 4,
                       W, H);
    EXPECT_LE(maxDiff(ours, ref), 2);
    EXPECT_LE(maxDiff(ours, swsConvert(yuv, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA, W * H * 4), 4, 3), 2);
}

TEST_F(Converters, Yuy2ToRgbaMatchesLibyuvAndSwscale)
{
    const auto rgba = testImage(W, H, 5);
    std::vector<uint8_t> yuy2(W * H * 2);
    std::vector<uint8_t> argb(W * H * 4);
    // The test picture is R, G, B, A in memory while libyuv's YUY2 writer is fed its ARGB order,
    // B, G, R, A, so red and blue are swapped first.
    libyuv::ABGRToARGB(rgba.data(), W * 4, argb.data(), W * 4, W, H);
    libyuv::ARGBToYUY2(argb.data(), W * 4, yuy2.data(), W * 2, W, H);
    const unsigned tex = gl.upload(yuy2, W, H, BEF_COLOR_YUY2);

    // The converter is taken straight from the factory because transferTextureToTexture turns this
    // pair down, as RefusedPairsAndEmptySizes shows. The target texture must therefore be created
    // and sized here as well.
    std::unique_ptr<BEFColorConverter> conv(BEFColorConverterFactory::create(BEF_COLOR_YUY2, BEF_COLOR_RGBA));
    ASSERT_EQ(conv->init(), 0);
    const unsigned dst = BEImageUtil::createTexture();
    BEImageUtil::transferBufferToTexture(nullptr, W, H, dst, BEF_COLOR_RGBA);
    ASSERT_EQ(conv->convert(tex, dst, W, H), 0);
    const auto ours = gl.readRgba(dst, W, H);
    conv->release();

    std::vector<uint8_t> bgra(W * H * 4), ref(W * H * 4);
    libyuv::YUY2ToARGB(yuy2.data(), W * 2, bgra.data(), W * 4, W, H);
    libyuv::ARGBToABGR(bgra.data(), W * 4, ref.data(), W * 4, W, H);
    EXPECT_LE(maxDiff(ours, ref), 2);
    EXPECT_LE(maxDiff(ours, swsConvert(yuy2, AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGBA, W * H * 4), 4, 3), 2);

    // The two pixels of a pair differ only through their own luma.
    for (int i = 0; i < W * H; i += 2) {
        // Two pixels share four bytes, Y0 U Y1 V, so q[0] and q[2] are their lumas. If these are
        // equal, both pixels must come out identical, which would fail if chroma were blended with
        // that of a neighbouring pair.
        const uint8_t* q = &yuy2[static_cast<size_t>(i) * 2];
        if (q[0] == q[2]) {
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(ours[static_cast<size_t>(i) * 4 + c], ours[static_cast<size_t>(i + 1) * 4 + c]) << i;
        }
    }
}

TEST_F(Converters, RedBlueSwapBothWays)
{
    const auto rgba = testImage(W, H, 3);
    std::vector<uint8_t> bgra(W * H * 4);
    // libyuv supplies the swapped picture, so each direction is compared with a reference of its
    // own and not merely with a round trip, which would also succeed if neither pass swapped
    // anything.
    libyuv::ABGRToARGB(rgba.data(), W * 4, bgra.data(), W * 4, W, H);

    const unsigned fromBgra = gl.upload(bgra, W, H, BEF_COLOR_BGRA);
    const int toRgba = gl.util.transferTextureToTexture(fromBgra, BEF_COLOR_BGRA, BEF_COLOR_RGBA, W, H);
    ASSERT_GT(toRgba, 0);
    EXPECT_LE(maxDiff(gl.readRgba(static_cast<unsigned>(toRgba), W, H), rgba), 2);

    const unsigned fromRgba = gl.upload(rgba, W, H, BEF_COLOR_RGBA);
    const int toBgra = gl.util.transferTextureToTexture(fromRgba, BEF_COLOR_RGBA, BEF_COLOR_BGRA, W, H);
    ASSERT_GT(toBgra, 0);
    EXPECT_LE(maxDiff(gl.readRgba(static_cast<unsigned>(toBgra), W, H), bgra), 2);
}

TEST_F(Converters, RefusedPairsAndEmptySizes)
{
    const unsigned tex = BEImageUtil::createTexture();
    // The two refusals differ in depth: YUY2 to RGBA is turned down by this utility although the
    // factory has a converter for it, while BGRA to I420 has no converter at all and the factory
    // returns null.
    EXPECT_EQ(gl.util.transferTextureToTexture(tex, BEF_COLOR_YUY2, BEF_COLOR_RGBA, W, H), -1);
    EXPECT_EQ(gl.util.transferTextureToTexture(tex, BEF_COLOR_BGRA, BEF_COLOR_I420, W, H), -1);
    EXPECT_EQ(BEFColorConverterFactory::create(BEF_COLOR_BGRA, BEF_COLOR_I420), nullptr);
    std::unique_ptr<BEFColorConverter> conv(BEFColorConverterFactory::create(BEF_COLOR_RGBA, BEF_COLOR_BGRA));
    ASSERT_EQ(conv->init(), 0);
    // Either size being zero is enough for a refusal, even on a converter that initialised
    // correctly.
    EXPECT_EQ(conv->convert(tex, tex, 0, H), -1);
    EXPECT_EQ(conv->convert(tex, tex, W, 0), -1);
    conv->release();
}

TEST(RGBA2RGB, CompositesOverWhite)
{
    struct Case {
        uint8_t in[4];
        uint8_t out[3];
    };
    const Case cases[] = {
        {{10, 20, 30, 0}, {255, 255, 255}},    // transparent becomes white
        {{10, 20, 30, 255}, {10, 20, 30}},     // opaque keeps its colour
        {{0, 0, 0, 128}, {127, 127, 127}},     // 255 * 127 / 255
        {{255, 0, 100, 51}, {255, 204, 224}},  // 204 + v / 5, rounded down
    };
    for (const Case& c : cases) {
        uint8_t out[3];
        // One pixel at a time, too few for the blocks that the next two tests aim at. The row with
        // alpha 51 has a weight of 0.2, so 100 becomes 100 * 0.2 + 204 = 224.
        BEImageUtil::RGBA2RGB(c.in, out, 1, 1);
        EXPECT_EQ(out[0], c.out[0]);
        EXPECT_EQ(out[1], c.out[1]);
        EXPECT_EQ(out[2], c.out[2]);
    }
}

// Opaque runs take the vector path's shortcut; a block with one translucent pixel must not.
// Nothing is written past the last pixel.
TEST(RGBA2RGB, OpaqueRunsAndTheEndOfTheBuffer)
{
    const int w = 97, h = 7;  // 679 pixels: whole 32-pixel blocks, a 16-pixel block and a tail
    // 679 is 21 groups of 32 pixels and 7 left over. Rows are packed without padding, so the
    // groups run across row ends.
    const size_t pixels = static_cast<size_t>(w) * h;
    std::mt19937 rng(7);
    std::vector<uint8_t> in(pixels * 4);
    // Pixel 45 is an example of a translucent one: it lies in block 1 at position 13. Its alpha is
    // taken modulo 255, so it is at most 254 and cannot turn out opaque by chance.
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c)
            in[i * 4 + c] = static_cast<uint8_t>(rng());
        // Blocks 0, 2, 4, ... of 32 pixels opaque; in the others only pixel 13 is translucent.
        in[i * 4 + 3] = (i / 32) % 2 == 0 || i % 32 != 13 ? 255 : static_cast<uint8_t>(rng() % 255);
    }
    // Extra bytes behind the picture, prefilled with a known value. A store wider than the last
    // pixels would overwrite some of them, which the final loop detects.
    const size_t guard = 32;
    std::vector<uint8_t> out(pixels * 3 + guard, 0xAB);
    BEImageUtil::RGBA2RGB(in.data(), out.data(), w, h);
    for (size_t i = 0; i < pixels; ++i) {
        const double a = in[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c) {
            // The formula truncates, and a result that should be whole can land just below it in
            // floating point. The true values are multiples of 1/255, about 0.004, so adding 1e-9
            // repairs those cases without lifting any other over the next whole number.
            const double expect = std::floor(in[i * 4 + c] * a + (1.0 - a) * 255.0 + 1e-9);
            ASSERT_EQ(out[i * 3 + c], static_cast<uint8_t>(expect)) << "pixel " << i << " channel " << c;
        }
    }
    for (size_t i = pixels * 3; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xAB) << "byte " << i - pixels * 3 << " past the end";
}

TEST(RGBA2RGB, VectorPathEqualsTheFormula)
{
    // Odd width so the vector path has a tail; every alpha value occurs.
    const int w = 1001, h = 67;
    // 1001 * 67 is 67067 pixels: 2095 groups of 32, then 16 and 11 more. Here alpha is random as
    // well, so groups that are opaque throughout are very unlikely and the general blend does the
    // work.
    std::mt19937 rng(42);
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4);
    for (auto& v : in)
        v = static_cast<uint8_t>(rng());
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    BEImageUtil::RGBA2RGB(in.data(), out.data(), w, h);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const double a = in[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c) {
            const double expect = std::floor(in[i * 4 + c] * a + (1.0 - a) * 255.0 + 1e-9);
            ASSERT_EQ(out[i * 3 + c], static_cast<uint8_t>(expect)) << "pixel " << i << " channel " << c;
        }
    }
}
