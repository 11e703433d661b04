// The effect library's passes against CPU references of each effect, its node checks, its log
// thread and its journal.
#define GL_GLEXT_PROTOTYPES 1
#include "GLTestContext.h"
#include "bef_effect_ai_api.h"
#include "bef_effect_test.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace retouch_test;

namespace {

// Img and the references have this size built in, so the pictures passed to reference() must hold
// W * H * 4 bytes, 24576 here.
constexpr int W = 96, H = 64;
const std::string kResource = VN_RETOUCH_RESOURCE_DIR;
const std::string kModel = kResource + "/model";
const std::string kCompose = kResource + "/ComposeMakeup/";

// The picture as floats 0..1, sampled with clamping at the edges.
struct Img {
    std::vector<double> v;
    // Coordinates outside the picture read the nearest edge pixel, so at(-2, 70, c) returns column
    // 0 of row 63. The filters below can therefore walk their full window at the borders without
    // changing their weights.
    double at(int x, int y, int c) const
    {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        return v[(static_cast<size_t>(y) * W + x) * 4 + c];
    }
    // Positions are in texel units with pixel centres at .5: sx = 0.5 is exactly column 0, and sx
    // = 1.0 lies halfway between columns 0 and 1.
    double bil(double sx, double sy, int c) const
    {
        const double fx = sx - 0.5, fy = sy - 0.5;
        // It has to be floor, not a cast, for positions left of the first centre. With sx = 0.25,
        // fx is -0.25, floor gives -1 and tx is 0.75; both columns clamp to 0. A cast would give
        // column 0 and a negative tx.
        const double bx = std::floor(fx), by = std::floor(fy);
        const double tx = fx - bx, ty = fy - by;
        const int ix = static_cast<int>(bx), iy = static_cast<int>(by);
        const double top = at(ix, iy, c) * (1 - tx) + at(ix + 1, iy, c) * tx;
        const double bottom = at(ix, iy + 1, c) * (1 - tx) + at(ix + 1, iy + 1, c) * tx;
        return top * (1 - ty) + bottom * ty;
    }
};

using PixelFn = std::function<void(const Img&, int x, int y, double out[4])>;

// Runs a pixel function over the whole picture. The source is copied into floats first, so each
// pixel sees unprocessed neighbours. Results are clamped and then rounded to the nearest step, so
// 0.5 becomes 128.
std::vector<uint8_t> reference(const std::vector<uint8_t>& in, const PixelFn& fn)
{
    Img img;
    img.v.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        img.v[i] = in[i] / 255.0;
    std::vector<uint8_t> out(in.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Not initialised, so a PixelFn must write all four channels, alpha included.
            double o[4];
            fn(img, x, y, o);
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * W + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(std::clamp(o[c], 0.0, 1.0) * 255.0));
        }
    return out;
}

// A bilateral filter over 5 x 5 pixels, blended with the source by k: 0 keeps the source, 1 gives
// the full average. The colour distance is summed over the three channels, so they share one
// weight and edges get no colour fringes. A direct neighbour that differs by 0.12 in one channel
// weighs exp(-0.222 - 0.5), about 0.49.
PixelFn smooth(double k)
{
    return [k](const Img& im, int x, int y, double o[4]) {
        double acc[3] = {0, 0, 0}, ws = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                double d2 = 0;
                for (int c = 0; c < 3; ++c) {
                    const double d = im.at(x + dx, y + dy, c) - im.at(x, y, c);
                    d2 += d * d;
                }
                // Spatial sigma 1.5 and range sigma 0.12.
                const double w = std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5) - d2 / (2 * 0.12 * 0.12));
                for (int c = 0; c < 3; ++c)
                    acc[c] += w * im.at(x + dx, y + dy, c);
                // The centre pixel contributes a weight of exactly 1, so the sum cannot be zero
                // when it divides below.
                ws += w;
            }
        for (int c = 0; c < 3; ++c)
            o[c] = im.at(x, y, c) + k * (acc[c] / ws - im.at(x, y, c));
        o[3] = im.at(x, y, 3);
    };
}

PixelFn whiten(double k, const double tint[3])
{
    // The lambda outlives this call and captures by value. Capturing the parameter would copy only
    // a pointer to the caller's array, hence the copy into an array of its own.
    const double t[3] = {tint[0], tint[1], tint[2]};
    return [k, t](const Img& im, int x, int y, double o[4]) {
        for (int c = 0; c < 3; ++c) {
            const double v = im.at(x, y, c);
            // The curve lifts mid-tones most, then the tint scales the result. With v = 0.5, tint
            // 0.96 and k = 0.7 it is 0.75 * 0.96 = 0.72, and the output is 0.654. A tint below 1
            // darkens highlights: v = 1 with 0.92 gives 0.944.
            const double lifted = (1 - (1 - v) * (1 - v)) * t[c];
            o[c] = v + k * (lifted - v);
        }
        o[3] = im.at(x, y, 3);
    };
}

// Raises local contrast by adding part of the distance from the 5 x 5 mean. A pixel of 0.5 over a
// mean of 0.4 becomes 0.5 + 0.9 * 0.6 * 0.1 = 0.554 at k = 0.9. The value may leave 0..1;
// reference() clamps it.
PixelFn clearPass(double k)
{
    return [k](const Img& im, int x, int y, double o[4]) {
        for (int c = 0; c < 3; ++c) {
            double m = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    m += im.at(x + dx, y + dy, c);
            m /= 25;
            o[c] = im.at(x, y, c) + k * 0.6 * (im.at(x, y, c) - m);
        }
        o[3] = im.at(x, y, 3);
    };
}

PixelFn sharp(double k)
{
    return [k](const Img& im, int x, int y, double o[4]) {
        // The products of the row and column weights are 1 at the corners, 2 at the sides and 4 in
        // the middle. They add up to 16, which is the divisor below.
        static const int w[3] = {1, 2, 1};
        for (int c = 0; c < 3; ++c) {
            double g = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    g += w[dx + 1] * w[dy + 1] * im.at(x + dx, y + dy, c);
            g /= 16;
            o[c] = im.at(x, y, c) + k * 1.5 * (im.at(x, y, c) - g);
        }
        o[3] = im.at(x, y, 3);
    };
}

// Source position of a warp about the centre, in pixel units.
PixelFn warp(std::function<void(double qx, double qy, double r2, double& sx, double& sy)> at)
{
    // The callback receives the offset from the centre in pixels and r2, the squared distance
    // scaled by the half sizes, so r2 is 1 on the ellipse that touches the picture's edges. It
    // answers where to read from, not where the pixel goes.
    return [at](const Img& im, int x, int y, double o[4]) {
        const double cx = W / 2.0, cy = H / 2.0, qx = x + 0.5, qy = y + 0.5;
        const double nx = (qx - cx) / cx, ny = (qy - cy) / cy;
        // Starts as the pixel's own centre, so a callback that leaves a coordinate alone keeps it
        // unmoved.
        double sx = qx, sy = qy;
        at(qx - cx, qy - cy, nx * nx + ny * ny, sx, sy);
        for (int c = 0; c < 4; ++c)
            o[c] = im.bil(sx, sy, c);
    };
}

PixelFn slim(double k, double strength)
{
    return warp([k, strength](double dx, double dy, double r2, double& sx, double& sy) {
        // Reading further out than the pixel itself makes the content narrower. With k = 0.8,
        // strength 1 and dx = 24 on the middle axis, r2 is 0.25, the factor is 1.15 and column
        // position 75.6 is read. The effect fades to nothing at r2 = 1, and rows do not move.
        sx = W / 2.0 + dx * (1 + 0.25 * k * strength * std::max(0.0, 1 - r2));
        sy = H / 2.0 + dy;
    });
}

PixelFn eye(double k)
{
    return warp([k](double dx, double dy, double r2, double& sx, double& sy) {
        // Reading closer to the centre enlarges the content. At k = 1 the factor is 0.7 in the
        // middle, 0.85 at r2 = 0.125 and 1 from r2 = 0.25 on, so only the inner half of each axis
        // is affected.
        const double m = 1 - 0.3 * k * std::max(0.0, 1 - r2 / 0.25);
        sx = W / 2.0 + dx * m;
        sy = H / 2.0 + dy * m;
    });
}

// Every test gets a fresh context and an initialised library. The instance is destroyed in
// TearDown, before the members go, so the GL context still exists at that point.
class EffectLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok);
        ASSERT_EQ(bef_effect_ai_create(&sdk), 0);
        ASSERT_EQ(bef_effect_ai_init(sdk, W, H, kModel.c_str(), ""), 0);
        ASSERT_EQ(bef_effect_ai_composer_set_mode(sdk, 1, 0), 0);
        input = testImage(W, H, 21);
        src = gl.upload(input, W, H, BEF::BEF_COLOR_RGBA);
        dst = BEImageUtil::createTexture();
        // Passing no pixels only gives the target its size and format, which it needs before a
        // pass can render into it.
        BEImageUtil::transferBufferToTexture(nullptr, W, H, dst, BEF::BEF_COLOR_RGBA);
    }
    void TearDown() override { bef_effect_ai_destroy(sdk); }

    // Sets one node, loads it, applies the intensity, draws src into dst and reads dst back. The
    // node has to be set before its intensity, since update_node refuses a node that is not in the
    // list.
    std::vector<uint8_t> run(const std::string& node, const std::string& key, float k)
    {
        // Kept in a named string because the arrays below hold only pointers into it and into key.
        const std::string path = kCompose + node;
        const char* paths[] = {path.c_str()};
        const char* tags[] = {key.c_str()};
        EXPECT_EQ(bef_effect_ai_composer_set_nodes_with_tags(sdk, paths, tags, 1), 0);
        EXPECT_EQ(bef_effect_ai_load_resource_with_timeout(sdk, -1), 0);
        EXPECT_EQ(bef_effect_ai_composer_update_node(sdk, path.c_str(), key.c_str(), k), 0);
        EXPECT_EQ(bef_effect_ai_set_width_height(sdk, W, H), 0);
        EXPECT_EQ(bef_effect_ai_process_texture(sdk, src, dst, 0.0), 0);
        return gl.readRgba(dst, W, H);
    }

    GLThreadContext gl;
    bef_effect_handle_t sdk = nullptr;
    std::vector<uint8_t> input;
    unsigned src = 0, dst = 0;
};

}  // namespace

TEST_F(EffectLibrary, EveryNodeMatchesItsCpuReference)
{
    // Tints for the whitening nodes. The natural one is all ones, so that variant lifts brightness
    // without shifting the colour.
    const double natural[3] = {1, 1, 1}, fair[3] = {0.96, 0.98, 1.0}, pink[3] = {1.0, 0.95, 0.97},
                 rosy[3] = {1.0, 0.92, 0.92};
    struct Case {
        const char* node;
        const char* key;
        float k;
        PixelFn ref;
    };
    // The same float literal goes to the library and to the reference, so 0.8f carries the same
    // rounding error on both sides. The three face variants share one warp and differ only in its
    // strength.
    const Case cases[] = {
        {"beauty_IOS_lite", "smooth", 0.8f, smooth(0.8f)},
        {"whiten_clear_IOS_lite", "whiten", 0.5f, whiten(0.5f, natural)},
        {"beauty_IOS_lengbai_lite", "whiten", 0.7f, whiten(0.7f, fair)},
        {"beauty_IOS_fenbai_lite", "whiten", 0.7f, whiten(0.7f, pink)},
        {"beauty_IOS_rosy_lite", "whiten", 0.7f, whiten(0.7f, rosy)},
        {"whiten_clear_IOS_lite", "clear", 0.9f, clearPass(0.9f)},
        {"sharpen_IOS_lite", "sharp", 0.6f, sharp(0.6f)},
        {"reshape_v8_lite", "Face_ALL_nature", 0.8f, slim(0.8f, 1.0)},
        {"reshape_v8_lite", "Face_ALL_girl", 0.8f, slim(0.8f, 1.4)},
        {"reshape_v8_lite", "Face_ALL_boy", 0.8f, slim(0.8f, 0.7)},
        {"reshape_v8_lite", "Internal_Deform_Eye", 1.0f, eye(1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.key);
        const auto out = run(c.node, c.key, c.k);
        const auto expect = reference(input, c.ref);
        // Two steps of tolerance cover the different arithmetic of GPU and CPU. The second check
        // keeps the first one meaningful: if the effect barely altered this picture, a pass that
        // did nothing would match its reference too.
        EXPECT_LE(maxDiff(out, expect), 2);
        EXPECT_GT(maxDiff(out, input), 5) << "the pass changed nothing";
    }
}

TEST_F(EffectLibrary, IntensityZeroAndNoNodesLeaveTheFrameUnchanged)
{
    // Compared exactly, without a tolerance: at zero intensity the blend has to return the source,
    // and the warp has to read each pixel at its own centre.
    EXPECT_EQ(run("beauty_IOS_lite", "smooth", 0.0f), input);
    EXPECT_EQ(run("reshape_v8_lite", "Internal_Deform_Eye", 0.0f), input);
    ASSERT_EQ(bef_effect_ai_composer_set_nodes(sdk, nullptr, 0), 0);
    ASSERT_EQ(bef_effect_ai_process_texture(sdk, src, dst, 0.0), 0);
    EXPECT_EQ(gl.readRgba(dst, W, H), input);
}

TEST_F(EffectLibrary, NodesAreCheckedAgainstTheComposerFolder)
{
    struct Case {
        std::string path;
        int result;
    };
    // An existing folder outside the composer folder is refused, and so is the composer folder's
    // parent. A path that contains ".." but leads back to a valid node is accepted, so the check
    // goes by where the path ends up and not by its spelling.
    const Case cases[] = {
        {kCompose + "beauty_IOS_lite", 0},      {kCompose + "no_such_node", BEF_RESULT_BAD_NODE},
        {kModel, BEF_RESULT_BAD_NODE},          {kCompose + "../ComposeMakeup/beauty_IOS_lite", 0},
        {kCompose + "..", BEF_RESULT_BAD_NODE}, {"", BEF_RESULT_BAD_NODE},
    };
    for (const Case& c : cases) {
        const char* p[] = {c.path.c_str()};
        EXPECT_EQ(bef_effect_ai_composer_set_nodes(sdk, p, 1), c.result) << c.path;
    }
    // This node exists on disk but was not set by the loop above, which shows that an intensity
    // needs a listed node and not merely a valid path.
    EXPECT_EQ(bef_effect_ai_composer_update_node(sdk, (kCompose + "sharpen_IOS_lite").c_str(), "sharp", 1.0f),
              BEF_RESULT_BAD_NODE);
}

TEST(EffectLibraryInit, NeedsTheModelFileAndObeysTheFailSwitch)
{
    const int before = bef_effect_test_live_instances();
    bef_effect_handle_t sdk = nullptr;
    ASSERT_EQ(bef_effect_ai_create(&sdk), 0);
    EXPECT_EQ(bef_effect_test_live_instances(), before + 1);
    // A folder without a model and an empty path give different results. The same handle is used
    // for all the attempts, so a failed init must leave it fit for another one.
    EXPECT_EQ(bef_effect_ai_init(sdk, 64, 64, kCompose.c_str(), ""), BEF_RESULT_NO_MODEL);
    EXPECT_EQ(bef_effect_ai_init(sdk, 64, 64, "", ""), BEF_RESULT_INVALID_ARG);
    bef_effect_test_set_fail_init(1);
    // Only failure is required here; the code returned under the switch is not fixed by this test.
    EXPECT_NE(bef_effect_ai_init(sdk, 64, 64, kModel.c_str(), ""), 0);
    bef_effect_test_set_fail_init(0);
    EXPECT_EQ(bef_effect_ai_init(sdk, 64, 64, kModel.c_str(), ""), 0);
    bef_effect_ai_destroy(sdk);
    EXPECT_EQ(bef_effect_test_live_instances(), before);
}

namespace {
// Guards g_lines and g_logThread, which are written on the library's log thread and read by the
// test. The lines are not cleared between uses, so another test that installs collectLine would
// upset the count of one below.
std::mutex g_logMutex;
std::vector<std::pair<int, std::string>> g_lines;
std::thread::id g_logThread;
int collectLine(int level, const char* text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lines.emplace_back(level, text);
    g_logThread = std::this_thread::get_id();
    return 0;
}
}  // namespace

TEST(EffectLibraryLog, LinesComeFromTheLibrarysThreadAboveTheLevel)
{
    bef_effect_ai_set_log_level(5);
    bef_effect_ai_set_log_callback(collectLine);
    bef_effect_test_log(4, "below the level");
    bef_effect_test_log(6, "[render.cc:10] an error");
    // Delivery is asynchronous, so the queue is flushed before the callback goes away; otherwise
    // the expected line could be lost. The second flush gives a line logged after removal its
    // chance to show up before the count.
    bef_effect_test_flush_log();
    bef_effect_ai_remove_log_callback();
    bef_effect_test_log(6, "after removal");
    bef_effect_test_flush_log();
    // Locked only after the last flush. If the test held the mutex while waiting for the log
    // thread, collectLine would block on it and the flush could not finish.
    std::lock_guard<std::mutex> lock(g_logMutex);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].first, 6);
    EXPECT_EQ(g_lines[0].second, "[render.cc:10] an error");
    EXPECT_NE(g_logThread, std::this_thread::get_id());
}

TEST(EffectLibraryJournal, CallsWithoutPictureEffectAreRecorded)
{
    bef_effect_handle_t sdk = nullptr;
    ASSERT_EQ(bef_effect_ai_create(&sdk), 0);
    // Cleared after the create, so the journal holds just the calls below. No init or GL context
    // is needed to record them.
    bef_effect_test_clear_journal();
    bef_effect_ai_set_color_filter_v2(sdk, "/f/lut");
    bef_effect_ai_set_intensity(sdk, 12, 0.5f);
    bef_effect_ai_set_effect(sdk, "/s/sticker");
    bef_effect_ai_set_render_cache_texture(sdk, "k", "/p.png");
    bef_effect_ai_process_touch(sdk, 1, 0.5f, 0.25f, 1, 2, 3, 1);
    bef_effect_ai_process_gesture(sdk, 2, 0.5f, 0.5f, 0.1f, 0.2f, 1.5f);
    std::string text(bef_effect_test_journal(nullptr, 0) + 1, '\0');
    // The buffer is not cut at its terminator here, which does no harm because the checks only
    // search for entries. The expected texts fix the number formats: four decimals for the
    // intensity, three for touch and gesture values.
    bef_effect_test_journal(text.data(), text.size());
    EXPECT_NE(text.find("set_color_filter_v2 /f/lut\n"), std::string::npos) << text;
    EXPECT_NE(text.find("set_intensity 12 0.5000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("set_effect /s/sticker\n"), std::string::npos) << text;
    EXPECT_NE(text.find("set_render_cache_texture k /p.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("process_touch 1 0.500 0.250 1.000 2.000 3 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("process_gesture 2 0.500 0.500 0.100 0.200 1.500\n"), std::string::npos) << text;
    bef_effect_ai_destroy(sdk);
}
