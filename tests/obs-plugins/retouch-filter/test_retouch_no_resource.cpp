// The beauty filter from a module folder whose data has no "resource": it passes its target
// through for ever and never starts the effect library.
#include "ObsModules.h"
#include "ObsPluginTestHost.h"
#include "VnTestSupport.h"
#include "bef_effect_test.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <obs.h>
#include <util/platform.h>

using namespace vn::obstest;

namespace {

// Sends one BGRA pattern through an async source that carries the beauty filter and compares
// canvas grabs with it, once at the start and once after the module's clock has moved on. Both
// grabs must reach a PSNR above 45, and neither the OBS log nor the effect journal may show an
// init. The journal is cleared before the filter is created, so an entry found at the end comes
// from this run.
constexpr int W = 320, H = 180;

// Asks for the length with a null buffer, adds one byte for the terminator, then cuts the text at
// its first NUL.
std::string journal()
{
    std::string text(bef_effect_test_journal(nullptr, 0) + 1, '\0');
    bef_effect_test_journal(text.data(), text.size());
    text.resize(text.find('\0'));
    return text;
}

}  // namespace

TEST(RetouchFilterWithoutResource, PassesThroughForEver)
{
    ASSERT_TRUE(startObs(W, H, VIDEO_FORMAT_BGRA)) << ObsLogLines::all();
    vn::obs::loadAllowedModules();
    bef_effect_test_clear_journal();
    const QByteArray pattern = testPattern(W, H, "bgra");
    obs_source_t* cam = obs_source_create("vn_video_input", "cam", nullptr, nullptr);
    ASSERT_NE(cam, nullptr);
    obs_source_set_async_unbuffered(cam, true);
    obs_data_t* s = obs_data_create();
    obs_data_set_bool(s, "smooth_enable", true);
    obs_source_t* filter = obs_source_create_private("volcengine_beauty_filter", "beauty", s);
    obs_data_release(s);
    ASSERT_NE(filter, nullptr);
    obs_source_filter_add(cam, filter);
    obs_set_output_source(0, cam);
    CanvasGrab grab;

    obs_source_frame2 f{};
    f.data[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(pattern.constData()));
    f.linesize[0] = W * 4;
    f.width = W;
    f.height = H;
    f.format = VIDEO_FORMAT_BGRA;
    f.range = VIDEO_RANGE_FULL;
    f.timestamp = os_gettime_ns();
    obs_source_output_video2(cam, &f);

    ASSERT_FALSE(grab.waitFor([&](const QByteArray& c) { return psnr(c, pattern) > 45.0; }).isEmpty());
    // Past the retry time: still nothing started.
    void* module = dlopen((std::string(VN_OBS_MODULE_DIR_OWN) + "/retouch-filter.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the module is loaded already, so the clock shifted is the
    // one the running filter uses.
    ASSERT_NE(module, nullptr);
    // 31000000000 ns is 31 seconds.
    reinterpret_cast<void (*)(int64_t)>(dlsym(module, "retouch_filter_shift_clock_ns"))(31000000000LL);
    dlclose(module);
    const uint64_t n = grab.frames();
    // Ten more frames must pass, so the picture compared was drawn after the clock shift.
    const QByteArray later = grab.waitFor([&](const QByteArray&) { return grab.frames() > n + 10; });
    EXPECT_GT(psnr(later, pattern), 45.0);
    EXPECT_FALSE(ObsLogLines::contains("obs_module_file(resource)"));
    EXPECT_FALSE(ObsLogLines::contains("SDK init"));
    EXPECT_FALSE(ObsLogLines::contains("Retrying SDK init"));
    EXPECT_EQ(journal().find("init "), std::string::npos) << journal();

    obs_set_output_source(0, nullptr);
    obs_source_filter_remove(cam, filter);
    obs_source_release(filter);
    obs_source_release(cam);
}
