// Every vector level gives the scalar level's bytes, on sizes around the vector widths.
#include "bgr_to_yuv.h"
#include "image_simd.h"
#include "image_test_util.h"
#include "isp_scaler_yuv.h"
#include "yuv_to_bgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vn::imgtest::noise;

namespace {

// The level is state shared by the whole process. The destructor puts it back on every way out of
// the scope, including the early return of a failed ASSERT, so a later test does not run at a
// leftover level.
struct LevelGuard {
    int saved = image_simd_level();
    ~LevelGuard() { image_set_simd_level(saved); }
};

// Runs fn at each level on a fresh output of n bytes and compares with the scalar bytes.
void expectSameAtEveryLevel(size_t n, const std::function<void(uint8_t *)> &fn, const std::string &what)
{
    // The guard has to come before the first change of level, because it saves the level that is
    // current when it is built.
    LevelGuard guard;
    image_set_simd_level(IMAGE_SIMD_SCALAR);
    // Reference and output start with the same fill, so bytes that neither level writes compare
    // equal, while a stray or missing write at one level normally shows up as a difference.
    std::vector<uint8_t> ref(n, 0xA5);
    fn(ref.data());
    for (int level : {IMAGE_SIMD_SSE2, IMAGE_SIMD_AVX2}) {
        // The setter returns the level really in force, which the CPU may cap. Without the check
        // below, a machine without AVX2 would run a lower level again and report it under the
        // wrong name.
        const int used = image_set_simd_level(level);
        if (used != level)
            continue;  // not on this CPU
        std::vector<uint8_t> out(n, 0xA5);
        fn(out.data());
        // A failed ASSERT leaves only this function, not the test that called it; callers with
        // long loops have to ask HasFatalFailure themselves.
        ASSERT_EQ(out, ref) << what << " at level " << used;
    }
}

// The I420 and NV12 scalers on one crop and output size.
void expectPlanarScalersSame(const crect_s &c, int sw, int sh, int dw, int dh, std::vector<uint8_t> &planar,
                             const std::string &at)
{
    // Both formats need area * 3 / 2 bytes, and the same noise serves as I420 and as NV12 input,
    // since only the arrangement of the chroma bytes differs. Output sizes must be even for this
    // count to be right.
    const size_t area = size_t(dw) * dh;
    expectSameAtEveryLevel(
        area * 3 / 2,
        [&](uint8_t *d) {
            // The null plane pointers make the scaler find U and V behind the luma in both
            // buffers. planar is passed as non-const because image_planes_s also describes outputs
            // and so holds writable pointers.
            image_planes_s s{planar.data(), nullptr, nullptr}, o{d, nullptr, nullptr};
            ASSERT_EQ(image_scale_crop_yuv420p(c, sw, sh, dw, dh, &s, &o), 0);
        },
        "i420 " + at);
    expectSameAtEveryLevel(
        area * 3 / 2, [&](uint8_t *d) { ASSERT_EQ(image_scale_crop_yuv420sp(c, sw, sh, dw, dh, planar.data(), d), 0); },
        "nv12 " + at);
}

// Widths around 16 and 32 pixels, the smallest ones, and a 1080p row.
const int kWidths[] = {2, 4, 14, 16, 18, 30, 32, 34, 48, 62, 66, 98, 1920};

TEST(SimdPaths, LevelsAreCappedByTheCpu)
{
    LevelGuard guard;
    EXPECT_EQ(image_set_simd_level(IMAGE_SIMD_SCALAR), IMAGE_SIMD_SCALAR);
    EXPECT_EQ(image_simd_level(), IMAGE_SIMD_SCALAR);
    // Requests outside the known levels are not errors: anything below becomes scalar, and 99
    // gives the best level of this CPU.
    EXPECT_EQ(image_set_simd_level(-3), IMAGE_SIMD_SCALAR);
    const int best = image_set_simd_level(99);
    EXPECT_LE(best, IMAGE_SIMD_AVX2);
#if defined(__x86_64__)
    EXPECT_GE(best, IMAGE_SIMD_SSE2);  // every x86-64 has SSE2
#endif
}

TEST(SimdPaths, YuvToBgrMatchesScalar)
{
    unsigned seed = 1;
    // Each width is run with two heights. Widths such as 18 and 34 leave two pixels after full
    // blocks of 16 or 32, so the code that finishes a row is compared as well as the vector part.
    for (int w : kWidths)
        for (int h : {2, 4}) {
            // the full byte range, so that every clamp is reached
            auto planar = noise(size_t(w) * h * 3 / 2, seed++);
            auto yuyv = noise(2 * size_t(w) * h, seed++);
            const size_t n = 3 * size_t(w) * h;
            const std::string at = std::to_string(w) + "x" + std::to_string(h);
            using Fn = int (*)(const uint8_t *, uint8_t *, int, int);
            // The four planar converters share one signature, so a table of function pointers runs
            // them on the same input; the text beside each one names it when a comparison fails.
            const std::pair<Fn, const char *> planarFns[] = {{yuv420p_to_bgr24, "i420 bgr"},
                                                             {yuv420p_to_rgb24, "i420 rgb"},
                                                             {yuv420sp_to_bgr24, "nv12 bgr"},
                                                             {yuv420sp_to_rgb24, "nv12 rgb"}};
            for (const auto &f : planarFns)
                expectSameAtEveryLevel(
                    n, [&](uint8_t *d) { ASSERT_EQ(f.first(planar.data(), d, w, h), 0); }, f.second + (" " + at));
            for (auto f : {yuyv_to_bgr24, yuyv_to_rgb24})
                expectSameAtEveryLevel(
                    n, [&](uint8_t *d) { ASSERT_EQ(f(yuyv.data(), d, w, h), 0); }, "yuyv " + at);
        }
    // a one-row YUYV image
    auto one = noise(2 * 34, 99);
    expectSameAtEveryLevel(
        3 * 34, [&](uint8_t *d) { ASSERT_EQ(yuyv_to_bgr24(one.data(), d, 34, 1), 0); }, "yuyv 34x1");
}

// Every (Y, U, V) triple once: 64 frames of 512x512 whose chroma holds each (U, V) pair and
// whose four luma samples per pair step through all 256 values; YUYV likewise in 128 frames.
TEST(SimdPaths, EveryYuvTripleMatchesScalar)
{
    // 512 x 512 has 256 x 256 = 65536 chroma samples, exactly one for each (U, V) pair. The YUYV
    // buffer holds the same number of pairs in 512 x 256 pixels, hence the division by 2 in its
    // size.
    const int w = 512, h = 512;
    std::vector<uint8_t> i420(size_t(w) * h * 3 / 2), yuyv(2 * size_t(w) * h / 2);
    uint8_t *u = i420.data() + w * h, *v = u + w * h / 4;
    // k counts through the pairs with U in its low byte and V in its high byte. The chroma stays
    // fixed from here on; only the luma changes from frame to frame.
    for (int k = 0; k < 65536; ++k) {
        u[k] = uint8_t(k & 255);
        v[k] = uint8_t(k >> 8);
        yuyv[4 * size_t(k) + 1] = uint8_t(k & 255);
        yuyv[4 * size_t(k) + 3] = uint8_t(k >> 8);
    }
    for (int f = 0; f < 128; ++f) {
        // A chroma sample covers a 2 x 2 block, whose luma values are 4f to 4f + 3. Frame 5 has
        // 20..23 and frame 63 ends at 255, so I420 is finished after 64 frames.
        if (f < 64)
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    i420[size_t(r) * w + c] = uint8_t(4 * f + 2 * (r & 1) + (c & 1));
        for (int k = 0; k < 65536; ++k) {
            // A YUYV pair has only two luma values, 2f and 2f + 1, so it takes all 128 frames to
            // get from 0 to 255.
            yuyv[4 * size_t(k)] = uint8_t(2 * f);
            yuyv[4 * size_t(k) + 2] = uint8_t(2 * f + 1);
        }
        if (f < 64) {
            expectSameAtEveryLevel(
                3 * size_t(w) * h, [&](uint8_t *d) { ASSERT_EQ(yuv420p_to_bgr24(i420.data(), d, w, h), 0); },
                "i420 frame " + std::to_string(f));
            // Without this return, one wrong converter would repeat its failure over the remaining
            // frames, each with a whole image of bytes to print from.
            if (HasFatalFailure())
                return;
        }
        // 512x256 pixels: 65536 pairs
        expectSameAtEveryLevel(
            3 * size_t(w) * h / 2, [&](uint8_t *d) { ASSERT_EQ(yuyv_to_rgb24(yuyv.data(), d, w, h / 2), 0); },
            "yuyv frame " + std::to_string(f));
        if (HasFatalFailure())
            return;
    }
}

TEST(SimdPaths, BgrToYuyvMatchesScalar)
{
    unsigned seed = 50;
    // Odd widths are allowed here, unlike in the YUYV scalers, and end each row with half a pair.
    // 7, 8, 9 and 15, 16, 17 sit on both sides of the block sizes 8 and 16.
    for (int w : {2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 65, 1921})
        for (int h : {1, 3})
            for (int pair_form : {0, 1})
                for (int four_byte : {0, 1}) {
                    auto src = noise(size_t(four_byte ? 4 : 3) * w * h, seed++);
                    // The output takes 3 bytes per pixel when pair_form is 1 and 2 otherwise,
                    // independent of whether the source has 3 or 4 bytes per pixel. All four
                    // combinations are run.
                    const size_t n = size_t(pair_form ? 3 : 2) * w * h;
                    expectSameAtEveryLevel(
                        n, [&](uint8_t *d) { ASSERT_EQ(bgr_to_yuyv(src.data(), d, w, h, pair_form, four_byte), 0); },
                        std::to_string(w) + "x" + std::to_string(h) + " form " + std::to_string(pair_form) +
                            std::to_string(four_byte));
                }
}

TEST(SimdPaths, ScalersMatchScalar)
{
    const int sw = 66, sh = 34;
    auto planar = noise(size_t(sw) * sh * 3 / 2, 70);
    auto yuyv = noise(2 * size_t(sw) * sh, 71);
    auto bgr = noise(3 * size_t(sw) * sh, 72);
    // The crops are the whole image, a single pixel, an odd origin with an odd size, the last 2 x
    // 2 corner (64 + 2 = 66, 32 + 2 = 34) and an odd width. Crops may be odd; the image and output
    // sizes may not, except for BGR.
    const crect_s crops[] = {{0, 0, sw, sh}, {1, 1, 1, 1}, {5, 3, 17, 9}, {64, 32, 2, 2}, {0, 0, 33, 34}};
    const std::pair<int, int> sizes[] = {{2, 2}, {18, 10}, {34, 18}, {130, 66}, {66, 34}};
    for (const auto &c : crops)
        for (const auto &[dw, dh] : sizes) {
            const std::string at = std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) +
                                   "x" + std::to_string(c.height) + " -> " + std::to_string(dw) + "x" +
                                   std::to_string(dh);
            const size_t area = size_t(dw) * dh;
            expectSameAtEveryLevel(
                3 * area, [&](uint8_t *d) { ASSERT_EQ(image_scale_crop_bgr(c, sw, sh, dw, dh, bgr.data(), d), 0); },
                "bgr " + at);
            expectSameAtEveryLevel(
                2 * area, [&](uint8_t *d) { ASSERT_EQ(image_scale_crop_yuyv(c, sw, sh, dw, dh, yuyv.data(), d), 0); },
                "yuyv " + at);
            expectSameAtEveryLevel(
                area, [&](uint8_t *d) { ASSERT_EQ(image_scale_crop_yuyv2grey(c, sw, sh, dw, dh, yuyv.data(), d), 0); },
                "grey " + at);
            expectPlanarScalersSame(c, sw, sh, dw, dh, planar, at);
            expectSameAtEveryLevel(
                2 * area,
                [&](uint8_t *d) {
                    // The map rectangle spans the whole destination, so every output byte is
                    // written and compared.
                    ASSERT_EQ(image_scale_crop_i420toyuyv(c, crect_s{0, 0, dw, dh}, sw, sh, dw, dh, planar.data(), d),
                              0);
                },
                "i420 to yuyv " + at);
        }
}

// Camera-sized planes, where the vector rows take most of each row: steps from upscales to
// large downscales, and crops that end on the right and bottom edges of the image.
TEST(SimdPaths, PlanarScalersMatchScalarAtCameraSizes)
{
    const int sw = 1920, sh = 1080;
    auto planar = noise(size_t(sw) * sh * 3 / 2, 73);
    // The second crop ends exactly at the lower right corner, 1886 + 34 = 1920 and 1046 + 34 =
    // 1080, and the last one takes the bottom 80 rows. Vector loads that reach beyond the pixels
    // they need are most critical there.
    const crect_s crops[] = {
        {0, 0, sw, sh}, {1886, 1046, 34, 34}, {1, 1, 1, 1}, {640, 360, 1280, 720}, {0, 1000, 1920, 80}};
    // Combined with the crops, these sizes give very different steps. The full width to 512
    // advances 1919 / 511 = 3.76 pixels per output pixel, while the 34-pixel crop to 1920 advances
    // 33 / 1919, so many neighbours share the same source pixels. 1002 is 62 * 16 + 10 and leaves
    // a remainder after the vector blocks.
    const std::pair<int, int> sizes[] = {{512, 288}, {1920, 1080}, {130, 66}, {2, 2}, {1002, 34}, {96, 54}};
    for (const auto &c : crops)
        for (const auto &[dw, dh] : sizes) {
            const std::string at = std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) +
                                   "x" + std::to_string(c.height) + " -> " + std::to_string(dw) + "x" +
                                   std::to_string(dh);
            expectPlanarScalersSame(c, sw, sh, dw, dh, planar, at);
        }
}

}  // namespace
