// The program's module loader brings VnVideoInput from the build's module folder into a
// libobs started once in this process; camera frames pushed into "vn_video_input" reach
// the canvas (read back as I420 and compared with the FFmpeg frame that went in).
#include "ObsModules.h"
#include "ObsPluginTestHost.h"
#include "vn-video-input.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <obs.h>
#include <util/platform.h>

using namespace vn::obstest;

namespace {

constexpr int W = 1280, H = 720;

// Starts libobs once for the whole suite, because the tests share one process-wide instance.
// Whatever a test changes in it, such as the locale or the output source, has to be put back for
// the tests that follow.
class VnVideoInput : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started_ = startObs(W, H, VIDEO_FORMAT_I420);
        // loaded_ stays null when the start failed; the assertion in SetUp then stops each test
        // before it can dereference the pointer.
        if (started_)
            loaded_ = new std::vector<std::string>(vn::obs::loadAllowedModules());
    }
    void SetUp() override { ASSERT_TRUE(started_) << ObsLogLines::all(); }

    static bool started_;
    static std::vector<std::string>* loaded_;
};

bool VnVideoInput::started_ = false;
std::vector<std::string>* VnVideoInput::loaded_ = nullptr;

bool has(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Pushes one 4:2:0 frame (I420 or NV12 planes packed one after the other).
void push(obs_source_t* src, const QByteArray& raw, video_format format)
{
    // Value-initialised, so the plane pointers and line sizes that a format does not use stay
    // zero.
    obs_source_frame2 f{};
    auto* base = reinterpret_cast<uint8_t*>(const_cast<char*>(raw.constData()));
    f.data[0] = base;
    f.linesize[0] = W;
    if (format == VIDEO_FORMAT_I420) {
        // For 1280x720, U starts at byte 921600 and V at 921600 + 230400 = 1152000.
        f.data[1] = base + W * H;
        f.data[2] = base + W * H + (W / 2) * (H / 2);
        f.linesize[1] = f.linesize[2] = W / 2;
    } else {
        // NV12 interleaves its chroma: 640 U/V pairs fill a row of 1280 bytes, so the second plane
        // has the same line size as luma.
        f.data[1] = base + W * H;
        f.linesize[1] = W;
    }
    f.width = W;
    f.height = H;
    f.format = format;
    f.range = VIDEO_RANGE_PARTIAL;
    f.timestamp = os_gettime_ns();
    // The matrix and range match the Rec. 709 partial-range canvas set in startObs; a different
    // pair would shift the colours and lower the PSNR.
    video_format_get_parameters_for_format(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, format, f.color_matrix, f.color_range_min,
                                           f.color_range_max);
    obs_source_output_video2(src, &f);
}

QByteArray lumaOf(const QByteArray& i420)
{
    // The Y plane comes first, so a plain cut is enough. left() returns a shorter buffer whole,
    // and psnr then scores it 0 for its size.
    return i420.left(W * H);
}

TEST_F(VnVideoInput, LoadsFromTheBuildModuleFolderThroughTheAllowList)
{
    EXPECT_TRUE(has(*loaded_, "VnVideoInput")) << ObsLogLines::all();
    EXPECT_TRUE(has(*loaded_, "keystone-filter"));
    EXPECT_TRUE(ObsLogLines::contains("[VnVideoInput] VnVideoInput av plugin loaded successfully (version 1.0.0)"));
    // Debian's obs-filters is found but stays out: it is not on the list.
    EXPECT_FALSE(has(*loaded_, "obs-filters"));
    EXPECT_TRUE(ObsLogLines::contains("Skipping module 'obs-filters' (not on the allow list)"));
    // A null name shows that the type was never registered, which confirms the skip independently
    // of the log text.
    EXPECT_EQ(obs_source_get_display_name("crop_filter"), nullptr);

    struct Seen {
        std::string bin;
        uint32_t ver = 0;
    } seen;
    // The callback is a plain C function pointer, so the lambda cannot capture and hands its
    // result back through the void pointer.
    obs_enum_modules(
        [](void* p, obs_module_t* m) {
            if (std::string(obs_get_module_file_name(m)) == "VnVideoInput.so")
                static_cast<Seen*>(p)->bin = obs_get_module_binary_path(m);
        },
        &seen);
    // Canonical paths resolve symbolic links and relative parts, so two spellings of the same file
    // compare equal.
    EXPECT_EQ(QFileInfo(QString::fromStdString(seen.bin)).canonicalFilePath(),
              QFileInfo(VN_OBS_MODULE_DIR "/VnVideoInput.so").canonicalFilePath());
}

TEST_F(VnVideoInput, ModulesReportTheLibobsApiTheyAreBuiltAgainst)
{
    // libobs-dev 29.0.2: major << 24 | minor << 16 | patch.
    constexpr uint32_t api29 = (29u << 24) | (0u << 16) | 2u;
    for (const char* file : {"VnVideoInput.so", "keystone-filter.so"}) {
        SCOPED_TRACE(file);
        // RTLD_NOLOAD yields a handle just for a library already in the process, so this fails
        // unless libobs has loaded that very file. The handle still adds a reference, which
        // dlclose gives back.
        void* so = dlopen((std::string(VN_OBS_MODULE_DIR "/") + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(so, nullptr) << "loaded by libobs";
        auto ver = reinterpret_cast<uint32_t (*)()>(dlsym(so, "obs_module_ver"));
        ASSERT_NE(ver, nullptr);
        EXPECT_EQ(ver(), api29);
        // The first check pins the version to 29.0.2, which packs to 0x1D000002; this one ties it
        // to the headers the test itself is built with.
        EXPECT_EQ(ver(), uint32_t(LIBOBS_API_VER));
        dlclose(so);
    }
}

TEST_F(VnVideoInput, TypeRecord)
{
    EXPECT_EQ(obs_get_source_output_flags(VN_VIDEO_INPUT_ID), 0x87u);
    EXPECT_STREQ(obs_source_get_display_name(VN_VIDEO_INPUT_ID), "VantrelVideoInput");
    obs_set_locale("de-DE");
    EXPECT_STREQ(obs_source_get_display_name(VN_VIDEO_INPUT_ID), "VantrelVideoInput");
    // Restored because later tests share this libobs.
    obs_set_locale("en-US");
    // The type keeps no settings and shows no properties.
    EXPECT_EQ(obs_get_source_properties(VN_VIDEO_INPUT_ID), nullptr);
}

TEST_F(VnVideoInput, CreatedWithAnySettingsAndNotDuplicated)
{
    obs_source_t* bare = obs_source_create(VN_VIDEO_INPUT_ID, "cam-bare", nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    obs_data_t* settings = obs_data_create_from_json(R"({"device":"x","width":-3,"nested":{"a":[1,2]}})");
    obs_source_t* withSettings = obs_source_create(VN_VIDEO_INPUT_ID, "cam-set", settings, nullptr);
    obs_data_release(settings);
    ASSERT_NE(withSettings, nullptr);
    EXPECT_EQ(obs_source_get_output_flags(withSettings), 0x87u);

    // Duplicating hands back the same source with one more reference instead of a copy. That is
    // why dup is released on its own and no source named "cam-copy" exists.
    obs_source_t* dup = obs_source_duplicate(bare, "cam-copy", false);
    EXPECT_EQ(dup, bare);
    obs_source_release(dup);
    EXPECT_EQ(obs_get_source_by_name("cam-copy"), nullptr);

    obs_source_release(withSettings);
    obs_source_release(bare);
    // There is no expectation to check here: the test passes this step if the call with null
    // simply returns.
    DestroyVnVideoInput(nullptr);
}

TEST_F(VnVideoInput, FramesReachTheCanvasAndANullFrameBlanksIt)
{
    const QByteArray i420 = testPattern(W, H, "yuv420p");
    const QByteArray nv12 = testPattern(W, H, "nv12");
    ASSERT_EQ(i420.size(), W * H * 3 / 2);
    ASSERT_EQ(nv12.size(), W * H * 3 / 2);
    // The pattern's luma is what the canvas must show (through libobs' RGB canvas and back).
    const QByteArray luma = lumaOf(i420);
    // 35 dB corresponds to a mean squared error of about 20.6, or some 4.5 levels per pixel, which
    // leaves room for the conversion to RGB and back.
    auto showsPattern = [&](const QByteArray& f) { return psnr(lumaOf(f), luma) > 35.0; };
    // Black is 16 in partial range; 17 allows one level of rounding.
    auto isBlack = [&](const QByteArray& f) {
        const QByteArray y = lumaOf(f);
        return std::all_of(y.begin(), y.end(), [](char c) { return uint8_t(c) <= 17; });
    };

    obs_source_t* cam = obs_source_create(VN_VIDEO_INPUT_ID, "cam-frames", nullptr, nullptr);
    ASSERT_NE(cam, nullptr);
    // Atomic because the callback can run on a libobs thread while the test thread owns the
    // counter.
    std::atomic<int> audio{0};
    auto onAudio = [](void* p, obs_source_t*, const audio_data*, bool) { ++*static_cast<std::atomic<int>*>(p); };
    obs_source_add_audio_capture_callback(cam, onAudio, &audio);
    obs_set_output_source(0, cam);
    CanvasGrab grab;

    // Seeing black first proves that a pattern found later comes from the push and not from an
    // earlier picture.
    ASSERT_FALSE(grab.waitFor(isBlack).isEmpty()) << "nothing pushed yet";

    // Buffered: frames are timed by their timestamps.
    push(cam, nv12, VIDEO_FORMAT_NV12);
    QByteArray seen = grab.waitFor(showsPattern);
    // Stored ahead of the assertion, with a predicate that accepts anything, so a failed match
    // still leaves an image of what the canvas showed.
    storeImage(grab.waitFor([](const QByteArray&) { return true; }), W, H, "yuv420p", "vn_video_input_nv12_buffered");
    ASSERT_FALSE(seen.isEmpty()) << "PSNR " << psnr(lumaOf(grab.waitFor([](auto&) { return true; })), luma);
    // The canvas is read back as I420 whatever was pushed, so the NV12 case is also compared with
    // the I420 reference, this time including chroma.
    EXPECT_GT(psnr(seen, i420), 33.0);

    obs_source_output_video2(cam, nullptr);
    EXPECT_FALSE(grab.waitFor(isBlack).isEmpty()) << "a null frame blanks the input";

    // Unbuffered: shown as soon as it arrives.
    obs_source_set_async_unbuffered(cam, true);
    push(cam, i420, VIDEO_FORMAT_I420);
    seen = grab.waitFor(showsPattern);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GT(psnr(seen, i420), 33.0);
    storeImage(seen, W, H, "yuv420p", "vn_video_input_i420_unbuffered");

    obs_source_output_video2(cam, nullptr);
    EXPECT_FALSE(grab.waitFor(isBlack).isEmpty());
    push(cam, nv12, VIDEO_FORMAT_NV12);
    EXPECT_FALSE(grab.waitFor(showsPattern).isEmpty()) << "the next frame shows again";

    obs_set_output_source(0, nullptr);
    // Removed before audio leaves scope, since the callback writes through its address. libobs
    // needs the same function and parameter as at registration, hence the named lambda.
    obs_source_remove_audio_capture_callback(cam, onAudio, &audio);
    obs_source_release(cam);
    EXPECT_EQ(audio.load(), 0) << "the input carries no audio";
}

// Runs last: libobs stops and the module says goodbye.
TEST_F(VnVideoInput, ZzShutdownLogsTheUnloadLine)
{
    obs_shutdown();
    // Any test run after this one then fails in SetUp instead of calling into a stopped libobs.
    started_ = false;
    EXPECT_TRUE(ObsLogLines::contains("[VnVideoInput] VnVideoInput plugin unloaded"));
}

}  // namespace
