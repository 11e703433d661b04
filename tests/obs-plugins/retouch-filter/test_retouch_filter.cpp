// The beauty filter inside libobs (under Xvfb): pass-through until the effect library is ready,
// the retry schedule after a failed init, the processed canvas against the library's own output
// for the same picture, size changes, a stalled library, the shared manager and the SDK log.
#include "GLTestContext.h"
#include "ObsModules.h"
#include "ObsPluginTestHost.h"
#include "VnTestSupport.h"
#include "bef_effect_ai_api.h"
#include "bef_effect_test.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <obs.h>
#include <util/platform.h>

using namespace vn::obstest;

namespace {

constexpr int W = 320, H = 180;
const std::string kCompose = std::string(VN_RETOUCH_RESOURCE_DIR) + "/ComposeMakeup/";

// The log only grows during the run, so tests take a count before an action and compare it with
// the count afterwards.
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Asks for the length first, then fetches the text and cuts it at the terminator.
std::string journal()
{
    std::string text(bef_effect_test_journal(nullptr, 0) + 1, '\0');
    bef_effect_test_journal(text.data(), text.size());
    text.resize(text.find('\0'));
    return text;
}

// Calls an exported function of the filter module by name. Fn must match the function's real
// signature, since dlsym returns an untyped address. The ASSERTs leave only this helper, so a
// calling test carries on after a failure here.
template <typename Fn, typename Arg> void callFilterHook(const char* name, Arg arg)
{
    const std::string path = std::string(VN_OBS_MODULE_DIR) + "/retouch-filter.so";
    // RTLD_NOLOAD yields a handle only if the module is already in the process. The hook therefore
    // acts on the very copy libobs runs, and a wrong path fails instead of bringing in a second
    // one. The dlclose below merely returns this extra reference.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto hook = reinterpret_cast<Fn*>(dlsym(module, name));
    ASSERT_NE(hook, nullptr) << name;
    hook(arg);
    dlclose(module);
}

void shiftFilterClock(int64_t ns)
{
    callFilterHook<void(int64_t)>("retouch_filter_shift_clock_ns", ns);
}

// Held, the filter's clock moves only by shifts, so a retry window is measured on it alone.
void holdFilterClock(bool hold)
{
    callFilterHook<void(bool)>("retouch_filter_hold_clock", hold);
}

// Sends one tightly packed BGRA picture as an async frame; raw must hold w * h * 4 bytes. The
// timestamp is the current time, so each pushed frame is newer than the one before.
void pushBgra(obs_source_t* src, const QByteArray& raw, int w, int h)
{
    obs_source_frame2 f{};
    f.data[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(raw.constData()));
    f.linesize[0] = static_cast<uint32_t>(w) * 4;
    f.width = static_cast<uint32_t>(w);
    f.height = static_cast<uint32_t>(h);
    f.format = VIDEO_FORMAT_BGRA;
    f.range = VIDEO_RANGE_FULL;
    f.timestamp = os_gettime_ns();
    obs_source_output_video2(src, &f);
}

std::vector<uint8_t> swapRb(const QByteArray& in)
{
    std::vector<uint8_t> out(in.begin(), in.end());
    // Written as i + 3 < size and not as size - 3, which would wrap around for an empty buffer. An
    // incomplete pixel at the end is left alone.
    for (size_t i = 0; i + 3 < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

// The effect library's smoothing of the picture, run in a context of the test's own.
QByteArray librarySmoothing(const QByteArray& bgra, float k)
{
    // Declared first so that its context is there for the library calls and outlives the instance,
    // which is destroyed before the function returns.
    retouch_test::GLThreadContext gl;
    EXPECT_TRUE(gl.ok);
    bef_effect_handle_t sdk = nullptr;
    bef_effect_ai_create(&sdk);
    EXPECT_EQ(bef_effect_ai_init(sdk, W, H, VN_RETOUCH_RESOURCE_DIR "/model", ""), 0);
    const std::string node = kCompose + "beauty_IOS_lite";
    const char* paths[] = {node.c_str()};
    const char* tags[] = {"smooth"};
    bef_effect_ai_composer_set_nodes_with_tags(sdk, paths, tags, 1);
    bef_effect_ai_load_resource_with_timeout(sdk, -1);
    bef_effect_ai_composer_update_node(sdk, node.c_str(), "smooth", k);
    // The library works on RGBA while the canvas is BGRA, so red and blue are swapped on the way
    // in and again on the way out. Without the second swap the result could not be compared with a
    // grabbed frame.
    const unsigned src = gl.upload(swapRb(bgra), W, H, BEF::BEF_COLOR_RGBA);
    const unsigned dst = BEImageUtil::createTexture();
    BEImageUtil::transferBufferToTexture(nullptr, W, H, dst, BEF::BEF_COLOR_RGBA);
    EXPECT_EQ(bef_effect_ai_process_texture(sdk, src, dst, 0.0), 0);
    auto out = gl.readRgba(dst, W, H);
    bef_effect_ai_destroy(sdk);
    QByteArray result(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size()));
    for (int i = 0; i + 3 < result.size(); i += 4)
        std::swap(result[i], result[i + 2]);
    return result;
}

// Largest difference over the colour channels; alpha is ignored. Pictures of different size give
// 1000, beyond any real difference, so a grab of the wrong size cannot pass as a match.
int maxDiff(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return 1000;
    int m = 0;
    for (int i = 0; i < a.size(); ++i) {
        if (i % 4 == 3)
            continue;
        // The casts matter because char may be signed: a byte of 200 would otherwise read as -56
        // and differ from 100 by 156 instead of 100.
        m = std::max(m, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
    }
    return m;
}

// libobs is started once for all tests of this suite, so they share its log, its modules and the
// loaded library. Sources, switches and the clock must be put back by the test that changed them.
class RetouchFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder goes into the environment before libobs starts and the modules load, so that
        // the filter's SDK log ends up where the first long test looks for it.
        logDir_ = new QTemporaryDir;
        qputenv("VANTREL_OBS_LOG_DIR", logDir_->path().toUtf8());
        started_ = startObs(W, H, VIDEO_FORMAT_BGRA);
        if (started_)
            vn::obs::loadAllowedModules();
    }
    // A failed start makes each test fail here with the collected log, before it touches libobs.
    void SetUp() override { ASSERT_TRUE(started_) << ObsLogLines::all(); }
    static bool started_;
    static QTemporaryDir* logDir_;
};
bool RetouchFilter::started_ = false;
QTemporaryDir* RetouchFilter::logDir_ = nullptr;

// Returns a filter that the caller must release. The strength is set to 60 even when smoothing is
// off, so the two uses differ only in the enable switch. The settings object is released as soon
// as the source has been created from it.
obs_source_t* makeFilter(const char* name, bool smooth)
{
    obs_data_t* s = obs_data_create();
    obs_data_set_bool(s, "smooth_enable", smooth);
    obs_data_set_int(s, "smooth_value", 60);
    obs_data_set_bool(s, "sdk_log_enable", true);
    obs_data_set_int(s, "sdk_log_level", 2);
    obs_source_t* f = obs_source_create_private("volcengine_beauty_filter", name, s);
    obs_data_release(s);
    return f;
}

}  // namespace

TEST_F(RetouchFilter, RegistrationDefaultsAndProperties)
{
    EXPECT_TRUE(ObsLogLines::contains("[retouch-filter] 插件加载成功 v1.0.0")) << ObsLogLines::all();
    EXPECT_EQ(obs_get_source_output_flags("volcengine_beauty_filter"), static_cast<uint32_t>(OBS_SOURCE_VIDEO));
    EXPECT_STREQ(obs_source_get_display_name("volcengine_beauty_filter"), "Beauty");
    const char* keys[] = {"smooth_enable",  "smooth_value",     "whiten_enable",  "whiten_type",
                          "whiten_value",   "sharpen_enable",   "sharpen_value",  "clarity_enable",
                          "clarity_value",  "slim_face_enable", "slim_face_type", "slim_face_value",
                          "big_eye_enable", "big_eye_value",    "sdk_log_enable", "sdk_log_level"};
    // Belongs to keys by position: entry 4, whiten_value, has the default 30. Switches are listed
    // as 0 or 1 so that they fit into the same table as the numbers.
    const long long defaults[] = {0, 60, 0, 0, 30, 0, 40, 0, 20, 0, 0, 30, 0, 30, 0, 5};
    obs_properties_t* props = obs_get_source_properties("volcengine_beauty_filter");
    obs_data_t* d = obs_get_source_defaults("volcengine_beauty_filter");
    int i = 0;
    // Checks names and order together. The bound inside the loop protects the two arrays if a
    // property is added, and the count after it notices one that has gone missing.
    for (obs_property_t* p = obs_properties_first(props); p; obs_property_next(&p), ++i) {
        ASSERT_LT(i, 16);
        EXPECT_STREQ(obs_property_name(p), keys[i]);
        const bool isBool = obs_property_get_type(p) == OBS_PROPERTY_BOOL;
        EXPECT_EQ(isBool ? (obs_data_get_bool(d, keys[i]) ? 1 : 0) : obs_data_get_int(d, keys[i]), defaults[i])
            << keys[i];
    }
    EXPECT_EQ(i, 16);
    obs_property_t* levels = obs_properties_get(props, "sdk_log_level");
    ASSERT_EQ(obs_property_list_item_count(levels), 5u);
    EXPECT_EQ(obs_property_list_item_int(levels, 0), 2);
    EXPECT_EQ(obs_property_list_item_int(levels, 4), 6);
    obs_data_release(d);
    obs_properties_destroy(props);
}

TEST_F(RetouchFilter, PassThroughUntilReadyRetriedAfterThirtySecondsThenProcessed)
{
    const QByteArray pattern = testPattern(W, H, "bgra");
    ASSERT_EQ(pattern.size(), W * H * 4);
    obs_source_t* cam = obs_source_create("vn_video_input", "cam", nullptr, nullptr);
    ASSERT_NE(cam, nullptr);
    // Unbuffered, the source shows a pushed frame at once instead of pacing it by its timestamp.
    obs_source_set_async_unbuffered(cam, true);

    holdFilterClock(true);
    // Lets the clock run again however the test ends. A failing ASSERT returns early, and a clock
    // that stayed held would carry over into the following tests.
    struct Release {
        ~Release() { holdFilterClock(false); }
    } release;
    // Switched on before the filter exists, so that its very first init is certain to fail.
    bef_effect_test_set_fail_init(1);
    obs_source_t* filter = makeFilter("beauty", true);  // smoothing set before the library is ready
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(ObsLogLines::contains("[volcengine-beauty] EffectManager created"));
    EXPECT_TRUE(ObsLogLines::contains("[volcengine-beauty] 'beauty' Filter created"));
    obs_source_filter_add(cam, filter);
    obs_set_output_source(0, cam);
    CanvasGrab grab;
    pushBgra(cam, pattern, W, H);

    ASSERT_TRUE(vn::test::waitUntil(
        [] { return ObsLogLines::contains("SDK handle init failed, beauty effects disabled, retry in 30 seconds"); },
        20000))
        << ObsLogLines::all();
    // From here on an init would succeed. Only the clock, which is still held, keeps the filter
    // from trying again, so the pass-through checks below really test the waiting time.
    bef_effect_test_set_fail_init(0);
    QByteArray seen = grab.waitFor([&](const QByteArray& f) { return psnr(f, pattern) > 45.0; });
    ASSERT_FALSE(seen.isEmpty()) << "the failed filter passes its target through";

    // 29 s later: still no retry.
    shiftFilterClock(29000000000LL);
    // Waiting for more than five further canvas frames gives the filter several chances to retry
    // too early before the log is searched.
    const uint64_t n = grab.frames();
    seen = grab.waitFor([&](const QByteArray&) { return grab.frames() > n + 5; });
    EXPECT_GT(psnr(seen, pattern), 45.0);
    EXPECT_FALSE(ObsLogLines::contains("Retrying SDK init after previous failure"));

    // 29 s and 1 s make exactly 30 s on the held clock, so the retry has to happen at the limit
    // itself and not only beyond it.
    shiftFilterClock(1000000000LL);
    ASSERT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("[volcengine-beauty] SDK init done"); }, 20000))
        << ObsLogLines::all();
    EXPECT_TRUE(ObsLogLines::contains("Retrying SDK init after previous failure"));

    // The setting of 60 corresponds to an intensity of 0.6 in the library.
    const QByteArray reference = librarySmoothing(pattern, 0.6f);
    ASSERT_GT(maxDiff(reference, pattern), 10) << "smoothing changes the picture";
    // Init runs beside the canvas, so some unprocessed frames may still come first. The wait ends
    // with the first frame within two steps of the reference.
    seen = grab.waitFor([&](const QByteArray& f) { return maxDiff(f, reference) <= 2; });
    // Takes whatever the canvas shows next, even if the wait above timed out, so that a failure
    // comes with a stored picture and the measured difference.
    const QByteArray last = grab.waitFor([](auto&) { return true; });
    storeImage(last, W, H, "bgra", "retouch_smoothed");
    ASSERT_FALSE(seen.isEmpty()) << "max difference " << maxDiff(last, reference);

    // A smaller picture: the new size is logged once and processed.
    const int w2 = 240, h2 = 136;
    const QByteArray small = testPattern(w2, h2, "bgra");
    // The small picture is pushed three times, with canvas frames in between, so a message
    // repeated for every frame would show up as a count above one.
    for (int i = 0; i < 3; ++i) {
        const uint64_t before = grab.frames();
        pushBgra(cam, small, w2, h2);
        grab.waitFor([&](const QByteArray&) { return grab.frames() > before + 2; });
    }
    EXPECT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("per-frame AI resolution = 240x136"); }));
    const std::string log = ObsLogLines::all();
    EXPECT_EQ(countOf(log, "Canvas (filter input) resolution = 240x136"), 1) << log;
    EXPECT_EQ(countOf(log, "per-frame AI resolution = 240x136"), 1);
    // Going back to the first size must give the first reference again. It also leaves a processed
    // picture on the canvas, which the stall check below depends on.
    pushBgra(cam, pattern, W, H);
    ASSERT_FALSE(grab.waitFor([&](const QByteArray& f) { return maxDiff(f, reference) <= 2; }).isEmpty());

    // A library slower than a frame's wait (Mesa's software rasteriser under load) but making
    // progress keeps the effect: the last processed picture stays and nothing is given up.
    const int warnings = countOf(ObsLogLines::all(), "(possible SDK stall)");
    bef_effect_test_set_process_stall_ms(400);
    int sampled = 0, unprocessed = 0;
    grab.waitFor(
        [&](const QByteArray& f) {
            // The predicate does the measuring: it sees each grabbed frame, counts those that
            // differ from the reference and ends the wait after six new warnings. As the wait may
            // also end by its time limit, the number is checked again afterwards.
            ++sampled;
            unprocessed += maxDiff(f, reference) > 2;
            return countOf(ObsLogLines::all(), "(possible SDK stall)") >= warnings + 6;
        },
        30000);
    bef_effect_test_set_process_stall_ms(0);
    EXPECT_GE(countOf(ObsLogLines::all(), "(possible SDK stall)"), warnings + 6);
    EXPECT_EQ(unprocessed, 0) << "of " << sampled << " canvas frames";
    // Six slow frames alone must not switch the effect off, since each of them did finish in the
    // end.
    EXPECT_FALSE(ObsLogLines::contains("SDK stalled on")) << ObsLogLines::all();

    // A stalled library holds the graphics thread only for a bounded time and is then given up.
    bef_effect_test_set_process_stall_ms(3000);
    // With 3000 ms per frame the same warning appears, but now the library counts as stuck and the
    // filter gives it up after three frames.
    ASSERT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("SDK stalled on 3 frames"); }, 30000))
        << ObsLogLines::all();
    EXPECT_TRUE(ObsLogLines::contains("(possible SDK stall)"));
    bef_effect_test_set_process_stall_ms(0);
    seen = grab.waitFor([&](const QByteArray& f) { return psnr(f, pattern) > 45.0; });
    EXPECT_FALSE(seen.isEmpty()) << "a given-up library passes the target through";

    // The SDK log file below the log folder got the library's lines.
    const QString sdkLog = logDir_->path() + "/retouch-filter/beautySDK.log";
    // The file may be written later than the canvas frames, so its size is polled and not read
    // once.
    EXPECT_TRUE(vn::test::waitUntil([&] { return QFileInfo(sdkLog).size() > 0; })) << sdkLog.toStdString();

    // Taken apart from the outside in: the canvas lets go of the source, the source lets go of the
    // filter, and then the test returns its own two references.
    obs_set_output_source(0, nullptr);
    obs_source_filter_remove(cam, filter);
    obs_source_release(filter);
    obs_source_release(cam);
}

TEST_F(RetouchFilter, InstancesShareOneManagerAndTheLastRemovesTheLogCallback)
{
    // Sources go through libobs's destroy queue: start when every earlier filter is gone.
    ASSERT_TRUE(vn::test::waitUntil([] {
        const std::string log = ObsLogLines::all();
        return countOf(log, "Filter created") == countOf(log, "Filter destroyed");
    }));
    // With no filter left there is no manager either, so the first of the two new filters must
    // create one and the second must join it. One more creation message is therefore the exact
    // expectation.
    const int createdBefore = countOf(ObsLogLines::all(), "EffectManager created");
    obs_source_t* a = makeFilter("a", false);
    obs_source_t* b = makeFilter("b", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(countOf(ObsLogLines::all(), "EffectManager created"), createdBefore + 1);
    const int destroyedBefore = countOf(ObsLogLines::all(), "EffectManager destroyed");
    obs_source_release(a);
    // The release returns before the filter is gone. Its own message shows that the destroy has
    // run, and only then does it mean something that the manager's count has not moved.
    ASSERT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("'a' Filter destroyed"); }));
    EXPECT_EQ(countOf(ObsLogLines::all(), "EffectManager destroyed"), destroyedBefore);
    // Cleared between the two releases, so the remove_log_callback entry found at the end can only
    // stem from the last filter.
    bef_effect_test_clear_journal();
    obs_source_release(b);
    ASSERT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("'b' Filter destroyed"); }));
    EXPECT_EQ(countOf(ObsLogLines::all(), "EffectManager destroyed"), destroyedBefore + 1);
    EXPECT_NE(journal().find("remove_log_callback"), std::string::npos);
}

TEST_F(RetouchFilter, DestroyDuringInitWaitsForTheInitTask)
{
    ASSERT_TRUE(vn::test::waitUntil([] {
        const std::string log = ObsLogLines::all();
        return countOf(log, "Filter created") == countOf(log, "Filter destroyed");
    }));
    // The picture only needs to make the source render, which sets the filter's init going; its
    // content is not checked in this test.
    const QByteArray pattern = testPattern(W, H, "bgra");
    obs_source_t* cam = obs_source_create("vn_video_input", "cam-slow", nullptr, nullptr);
    ASSERT_NE(cam, nullptr);
    obs_source_set_async_unbuffered(cam, true);
    obs_source_t* filter = makeFilter("slow", true);
    ASSERT_NE(filter, nullptr);
    bef_effect_test_clear_journal();
    // Keeps the init busy for 800 ms, long enough to remove and release the filter while it is
    // still running. It is set before the filter is attached and gets its first frame.
    bef_effect_test_set_init_stall_ms(800);
    obs_source_filter_add(cam, filter);
    obs_set_output_source(0, cam);
    pushBgra(cam, pattern, W, H);
    // The leading line break makes the search match an entry that starts with the word, not one
    // that merely contains it. Once it is there the library is inside the stalled init, and the
    // teardown below overlaps with it.
    ASSERT_TRUE(vn::test::waitUntil([] { return journal().find("\ninit ") != std::string::npos; }, 20000)) << journal();
    obs_set_output_source(0, nullptr);
    obs_source_filter_remove(cam, filter);
    obs_source_release(filter);
    obs_source_release(cam);
    ASSERT_TRUE(vn::test::waitUntil([] { return ObsLogLines::contains("'slow' Filter destroyed"); }, 20000));
    bef_effect_test_set_init_stall_ms(0);
    const std::string log = ObsLogLines::all();
    // The log also holds the inits of earlier tests, so the last one is taken. The filter's name
    // occurs only in this test, which is why a plain find is enough for its destroy message.
    const size_t initEnd = log.rfind("SDK handle reinitialized at");
    ASSERT_NE(initEnd, std::string::npos) << log;
    // A smaller offset means an earlier line: the init task has to finish before the filter
    // reports its end.
    EXPECT_LT(initEnd, log.find("'slow' Filter destroyed"));
}
