// The perspective filter on a "vn_video_input" showing testsrc2, read back from a BGRA
// canvas and compared with FFmpeg's perspective filter.
#include "ObsModules.h"
#include "ObsPluginTestHost.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <obs.h>
#include <util/platform.h>

using namespace vn::obstest;

namespace {

constexpr int W = 640, H = 360;
// The corners run clockwise from top left, x before y. The defaults, setCorners and the property
// checks all use the same index, so the orders must stay in step.
const char* const cornerKeys[8] = {"corner_tl_x", "corner_tl_y", "corner_tr_x", "corner_tr_y",
                                   "corner_br_x", "corner_br_y", "corner_bl_x", "corner_bl_y"};
// The corners of the full frame, for which the filter leaves the picture as it is.
const double defaults[8] = {0, 0, 1, 0, 1, 1, 0, 1};

// Starts libobs once for the suite with a BGRA canvas. Frames then come back as one plane of four
// bytes per pixel and can be compared directly with FFmpeg's BGRA output, without loss from chroma
// subsampling.
class KeystoneFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started_ = startObs(W, H, VIDEO_FORMAT_BGRA);
        if (started_)
            vn::obs::loadAllowedModules();
    }
    void SetUp() override { ASSERT_TRUE(started_) << ObsLogLines::all(); }
    static bool started_;
};
bool KeystoneFilter::started_ = false;

void pushBgra(obs_source_t* src, const QByteArray& raw)
{
    obs_source_frame2 f{};
    f.data[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(raw.constData()));
    f.linesize[0] = W * 4;
    f.width = W;
    f.height = H;
    f.format = VIDEO_FORMAT_BGRA;
    // The pattern is RGB data using all of 0 to 255, so it is marked full range and needs no YUV
    // matrix.
    f.range = VIDEO_RANGE_FULL;
    f.timestamp = os_gettime_ns();
    obs_source_output_video2(src, &f);
}

// FFmpeg's picture of the corners (tl, tr, br, bl) stretched over the whole frame.
QByteArray ffmpegPerspective(const QByteArray& bgra, const std::array<double, 8>& c)
{
    // Turns a fraction into pixels: 0.86 of a width of 640 becomes "550.4000".
    auto px = [](double v, int size) { return QString::number(v * size, 'f', 4); };
    // FFmpeg's order is top-left, top-right, bottom-left, bottom-right.
    const QString vf = QStringLiteral("format=gbrp,perspective=%1:%2:%3:%4:%5:%6:%7:%8:sense=source:"
                                      "interpolation=linear,format=bgra")
                           .arg(px(c[0], W), px(c[1], H), px(c[2], W), px(c[3], H), px(c[6], W), px(c[7], H),
                                px(c[4], W), px(c[5], H));
    return ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", QStringLiteral("%1x%2").arg(W).arg(H), "-i", "-", "-vf",
                   vf, "-f", "rawvideo", "-"},
                  bgra);
}

void setCorners(obs_source_t* filter, const std::array<double, 8>& c)
{
    obs_data_t* s = obs_data_create();
    for (int i = 0; i < 8; ++i)
        obs_data_set_double(s, cornerKeys[i], c[i]);
    obs_source_update(filter, s);
    // Drops the reference held by this function once the update has been handed over.
    obs_data_release(s);
}

TEST_F(KeystoneFilter, PropertiesAreEightSlidersAndTheResetButton)
{
    EXPECT_EQ(obs_get_source_output_flags("perspective_filter"), 0x8001u);
    obs_properties_t* props = obs_get_source_properties("perspective_filter");
    ASSERT_NE(props, nullptr);
    int i = 0;
    // obs_property_next advances p and sets it to null after the last property, which ends the
    // loop; i then holds the total.
    for (obs_property_t* p = obs_properties_first(props); p; obs_property_next(&p), ++i) {
        if (i < 8) {
            SCOPED_TRACE(cornerKeys[i]);
            EXPECT_STREQ(obs_property_name(p), cornerKeys[i]);
            EXPECT_EQ(obs_property_get_type(p), OBS_PROPERTY_FLOAT);
            EXPECT_EQ(obs_property_float_type(p), OBS_NUMBER_SLIDER);
            EXPECT_EQ(obs_property_float_min(p), 0.0);
            EXPECT_EQ(obs_property_float_max(p), 1.0);
            EXPECT_EQ(obs_property_float_step(p), 0.001);
        } else {
            EXPECT_STREQ(obs_property_name(p), "reset");
            EXPECT_EQ(obs_property_get_type(p), OBS_PROPERTY_BUTTON);
        }
    }
    // Anything from index 8 on is checked as the reset button, so this count is what limits it to
    // one button after the eight sliders.
    EXPECT_EQ(i, 9);
    obs_properties_destroy(props);

    obs_data_t* d = obs_get_source_defaults("perspective_filter");
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(obs_data_get_double(d, cornerKeys[k]), defaults[k]) << cornerKeys[k];
    obs_data_release(d);
}

TEST_F(KeystoneFilter, MatchesFFmpegPerspectiveAndResets)
{
    const QByteArray pattern = testPattern(W, H, "bgra");
    ASSERT_EQ(pattern.size(), W * H * 4);

    obs_source_t* cam = obs_source_create("vn_video_input", "cam", nullptr, nullptr);
    ASSERT_NE(cam, nullptr);
    obs_source_t* filter = obs_source_create_private("perspective_filter", "keystone", nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(obs_source_get_width(filter), 0u) << "no tick yet";
    EXPECT_EQ(obs_source_get_height(filter), 0u);

    obs_source_filter_add(cam, filter);
    obs_source_set_async_unbuffered(cam, true);
    obs_set_output_source(0, cam);
    CanvasGrab grab;
    pushBgra(cam, pattern);
    // The filter learns its size while libobs runs, not when it is attached, so the width has to
    // be polled. The height can be checked right after it.
    EXPECT_TRUE(vn::test::waitUntil([&] { return obs_source_get_width(filter) == uint32_t(W); }, 10000));
    EXPECT_EQ(obs_source_get_height(filter), uint32_t(H));

    // Default corners: the input unchanged.
    QByteArray seen = grab.waitFor([&](const QByteArray& f) { return psnr(f, pattern) > 40.0; });
    ASSERT_FALSE(seen.isEmpty()) << "PSNR " << psnr(grab.waitFor([](auto&) { return true; }), pattern);
    storeImage(seen, W, H, "bgra", "keystone_default_corners");

    // A keystone quadrilateral against FFmpeg's reference; the bound allows for the
    // half-pixel sampling difference between a shader and FFmpeg's integer grid.
    const std::array<double, 8> quad = {0.10, 0.08, 0.86, 0.04, 0.93, 0.90, 0.05, 0.84};
    // In pixels, the quadrilateral's top-left corner is (64, 28.8) and its bottom-left corner (32,
    // 302.4).
    const QByteArray reference = ffmpegPerspective(pattern, quad);
    ASSERT_EQ(reference.size(), pattern.size());
    storeImage(reference, W, H, "bgra", "keystone_ffmpeg_reference");
    setCorners(filter, quad);
    constexpr double kMinPsnr = 30.0;
    seen = grab.waitFor([&](const QByteArray& f) { return psnr(f, reference) > kMinPsnr; });
    // Takes whatever frame is current, so that the image is stored and its PSNR reported even when
    // no frame matched.
    const QByteArray last = grab.waitFor([](auto&) { return true; });
    storeImage(last, W, H, "bgra", "keystone_filtered");
    ASSERT_FALSE(seen.isEmpty()) << "PSNR " << psnr(last, reference);
    // Guards against a match that proves nothing: if the filter had passed the input through, this
    // score would be far above 20 dB.
    EXPECT_LT(psnr(seen, pattern), 20.0) << "the picture changed";

    // The reset button puts the eight corners back and the picture with them.
    obs_properties_t* props = obs_source_properties(filter);
    obs_property_t* reset = obs_properties_get(props, "reset");
    ASSERT_NE(reset, nullptr);
    // The click is given the filter itself, as the object whose settings the button resets; these
    // are read back below.
    EXPECT_TRUE(obs_property_button_clicked(reset, filter));
    obs_properties_destroy(props);
    obs_data_t* s = obs_source_get_settings(filter);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(obs_data_get_double(s, cornerKeys[k]), defaults[k]) << cornerKeys[k];
    obs_data_release(s);
    // The settings change at once, but the picture follows with a later rendered frame, hence the
    // wait.
    EXPECT_FALSE(grab.waitFor([&](const QByteArray& f) { return psnr(f, pattern) > 40.0; }).isEmpty());

    // Top-right on bottom-right: degenerate, drawn with the identity.
    setCorners(filter, {0, 0, 1, 1, 1, 1, 0, 1});
    setCorners(filter, {0, 0, 1, 1, 1, 1, 0, 1});
    const uint64_t after = grab.frames();
    // The expected picture equals the one already shown, so there is no change to wait for.
    // Counting frames keeps an old one from being accepted: with after at 100, the wait ends once
    // the count reaches 104. The predicate can call frames() because waitFor does not hold the
    // mutex while running it.
    seen = grab.waitFor([&](const QByteArray&) { return grab.frames() > after + 3; });
    EXPECT_GT(psnr(seen, pattern), 40.0);

    // The canvas lets go of the source and the source of its filter before the test drops its own
    // two references.
    obs_set_output_source(0, nullptr);
    obs_source_filter_remove(cam, filter);
    obs_source_release(filter);
    obs_source_release(cam);
}

}  // namespace
