// libobs started once in this process (under Xvfb): start-up, canvas video, the default
// scene collection and the guarded reset.
#include "GlobalSettingManage.h"
#include "ObsCanvasControl.h"
#include "ObsCompat.h"
#include "VnGlobalSignalSlot.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <obs.h>
#include <string>
#include <vector>

using vn::test::LogCapture;
using vn::test::PrivateHome;

namespace {

// Stands in for the canvas capture and records the order in which the host drives it. calls has to
// point at a list before the host can stop, start or run idle work through it, as those methods
// dereference it unchecked. isCanvasWork leaves no entry, so the recorded lists hold actions only.
struct FakeCanvas : ObsCanvasControl {
    bool working = false;
    QStringList* calls = nullptr;
    bool isCanvasWork() override { return working; }
    void stopCanvasCaptureSlot() override { calls->append("stop"); }
    void startCanvasCaptureSlot(int w, int h) override { calls->append(QStringLiteral("start %1x%2").arg(w).arg(h)); }
    bool runWhileCanvasIdle(const std::function<void()>& f) override
    {
        // A working canvas refuses the job without running f or recording anything, which is how a
        // test tells a refused release from one that ran.
        if (working)
            return false;
        calls->append("idle");
        f();
        return true;
    }
};

// Evaluates a jq filter on a JSON file; the output trimmed.
QString jq(const QString& filter, const QString& file)
{
    QProcess p;
    // The -c switch prints each result on a line of its own, so a filter with commas such as
    // ".name, .version" gives output that callers can split at the newline.
    p.start("jq", {"-c", filter, file});
    // Neither a missing jq nor a timeout is reported here. Both end in missing output, which then
    // fails the caller's comparison.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The structure starts zeroed, so if libobs has no video the failed expectation is joined by zeros
// in the caller's comparisons instead of random values. A function that returns a value cannot use
// ASSERT_TRUE, hence EXPECT_TRUE.
obs_video_info videoInfo()
{
    obs_video_info ovi{};
    EXPECT_TRUE(obs_get_video_info(&ovi));
    return ovi;
}

// One host serves the whole suite, because libobs is started once in the process. The tests
// therefore build on each other in the order they are written: the first ones look at the state
// right after start-up, those in the middle put back the size and colour settings they change, and
// the last two take the host down.
class ObsHost : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new PrivateHome();
        scenes_ = home_->dataHome() + "/VANTREL STUDIO/obs/basic/scenes";
        ASSERT_TRUE(QDir().mkpath(scenes_));
        // Broken JSON is planted under the default collection's name before the host exists, so
        // that start-up has to deal with it. The second test looks at the result.
        QFile corrupt(scenes_ + "/Untitled.json");
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("{ this is not json");
        corrupt.close();
        // Stored before the host is constructed, so the 0 reaches it as a saved setting at
        // start-up and not as a live change. The first test expects it to be raised to 1.
        VnGlobalSignalSlot::instance()->setOBSCanvasFPS(0);

        app_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app_));
        app_->initBeforeUI();
        // The capture and the spy are in place before initAfterUI, since its log lines and its
        // obsInitialized signal are what the first test examines. Messages from initBeforeUI are
        // not captured.
        log_ = new LogCapture();
        spy_ = new QSignalSpy(app_, &VnOBSApp::obsInitialized);
        first_ = app_->initAfterUI();
    }
    static void TearDownTestSuite()
    {
        // The spy and the capture go while the host is still alive. The home folder goes last,
        // after the host that keeps its files in it.
        delete spy_;
        delete log_;
        // A null handler puts libobs back on its default one, so a line logged from here on no
        // longer goes through a handler belonging to the host that is deleted next.
        base_set_log_handler(nullptr, nullptr);
        delete app_;
        delete home_;
    }

    static PrivateHome* home_;
    static QString scenes_;
    static VnOBSApp* app_;
    static LogCapture* log_;
    static QSignalSpy* spy_;
    // What initAfterUI returned, kept because the call is made once in the set-up while the
    // verdict on it belongs to the first test.
    static bool first_;
};

PrivateHome* ObsHost::home_ = nullptr;
QString ObsHost::scenes_;
VnOBSApp* ObsHost::app_ = nullptr;
LogCapture* ObsHost::log_ = nullptr;
QSignalSpy* ObsHost::spy_ = nullptr;
bool ObsHost::first_ = false;

}  // namespace

// Has to run before any test that changes the rate or the size, as it checks the values start-up
// itself chose: 1 frame per second and 1920x1080.
TEST_F(ObsHost, StartsOnceWithTheDefaultSceneBehindTheFade)
{
    ASSERT_TRUE(first_) << log_->messages().join('\n').toStdString();
    EXPECT_TRUE(app_->isInitialized());
    // Exactly one signal: listeners that set themselves up on obsInitialized would otherwise do so
    // twice.
    EXPECT_EQ(spy_->count(), 1);
    EXPECT_EQ(getVnOBSApp(), app_);
    // A stored rate of 0 starts at 1.
    EXPECT_TRUE(log_->contains("[CanvasFps] restore canvas fps before OBS init: 30 -> 1"));
    EXPECT_EQ(app_->canvasFps(), 1);
    EXPECT_EQ(videoInfo().fps_num, 1u);
    // The hub asks for the size the canvas starts at: the video is reset once, not again.
    EXPECT_TRUE(log_->contains("Canvas resolution already 1920 1080"));
    // The guarded reset logs this line when it begins, so its absence shows that start-up did not
    // go through a second video reset.
    EXPECT_FALSE(log_->contains("[AspectSwitch] aspect switch BEGIN"));
    EXPECT_EQ(videoInfo().base_width, 1920u);
    EXPECT_EQ(videoInfo().output_height, 1080u);

    // Output channel 0 holds the transition, not the scene, so the scene has to be asked for
    // through the transition. Both libobs getters hand out a new reference, which the AutoRelease
    // holders drop at the end of the test.
    OBSSourceAutoRelease ch0 = obs_get_output_source(0);
    ASSERT_TRUE(ch0);
    EXPECT_STREQ(obs_source_get_id(ch0), "fade_transition");
    OBSSourceAutoRelease shown = obs_transition_get_active_source(ch0);
    ASSERT_TRUE(shown);
    EXPECT_STREQ(obs_source_get_name(shown), "Basic.Scene");
    OBSScene current = app_->GetCurrentScene();
    ASSERT_TRUE(current);
    // obs_scene_get_source adds no reference, so its result is used directly while current keeps
    // the scene alive.
    EXPECT_STREQ(obs_source_get_name(obs_scene_get_source(current)), "Basic.Scene");

    // Only the allow-listed modules were loaded.
    EXPECT_NE(vn::obs::latestInputTypeId("image_source"), nullptr);
    // A null id means that no such input type is registered. The pair of checks shows the list
    // working both ways: one module let in, another kept out.
    EXPECT_EQ(vn::obs::latestInputTypeId("ffmpeg_source"), nullptr);
}

// Relies on nothing having saved the collection since start-up, so it must stay ahead of tests
// that save or reload it.
TEST_F(ObsHost, CorruptCollectionIsMovedAsideAndAFreshOneSaved)
{
    EXPECT_TRUE(QFile::exists(scenes_ + "/Untitled.json.invalid"));
    // Saving was blocked while start-up loaded it; a request now writes it.
    EXPECT_FALSE(QFile::exists(scenes_ + "/Untitled.json"));
    // Depth 0 means each block taken during start-up was released again. With one left over, the
    // requests below would not produce a file.
    EXPECT_EQ(app_->savingBlockDepth(), 0);
    app_->SaveProject();
    app_->SaveProject();
    // The file is waited for, because SaveProject is not expected to have written it by the time
    // it returns.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(scenes_ + "/Untitled.json"); }));
    const QString file = scenes_ + "/Untitled.json";
    // jq's keys sorts the names, so this comparison does not depend on the order in which the
    // collection was written. It fails on an additional key as well as on a missing one.
    EXPECT_EQ(jq("keys", file).toStdString(),
              R"(["canvases","current_program_scene","current_scene","current_transition","groups","name",)"
              R"("quick_transitions","saved_projectors","scene_order","sources","transition_duration",)"
              R"("transitions","version"])");
    // The results come in the order of the filter, not of the file, so the second "Basic.Scene" is
    // the program scene.
    EXPECT_EQ(jq(".current_scene, .current_program_scene, .name, .current_transition", file).split('\n'),
              QStringList({"\"Basic.Scene\"", "\"Basic.Scene\"", "\"Untitled\"", "\"Fade\""}));
    EXPECT_EQ(jq(".scene_order", file).toStdString(), R"([{"name":"Basic.Scene"}])");
    EXPECT_EQ(jq(".transition_duration, .version, .canvases", file).split('\n'), QStringList({"300", "2", "[]"}));
    // The fade is a libobs source too, but it must not turn up among the saved sources. Below, the
    // transitions list is empty as well, although current_transition names the fade.
    EXPECT_EQ(jq("[.sources[].name]", file).toStdString(), R"(["Basic.Scene"])");
    EXPECT_EQ(jq(".quick_transitions, .transitions, .saved_projectors", file).split('\n'),
              QStringList({"[]", "[]", "[]"}));
}

TEST_F(ObsHost, VideoFollowsTheSettingsAndTheFpsSignal)
{
    // The video is read straight after the signal without running an event loop, so the reset has
    // to be finished when the setter returns.
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(30);
    obs_video_info ovi = videoInfo();
    EXPECT_EQ(ovi.fps_num, 30u);
    EXPECT_EQ(ovi.fps_den, 1u);
    EXPECT_EQ(ovi.base_width, 1920u);
    EXPECT_EQ(ovi.base_height, 1080u);
    EXPECT_EQ(ovi.output_width, 1920u);
    EXPECT_EQ(ovi.output_height, 1080u);
    EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_NV12);
    EXPECT_EQ(ovi.colorspace, VIDEO_CS_709);
    EXPECT_EQ(ovi.range, VIDEO_RANGE_PARTIAL);
    EXPECT_EQ(ovi.scale_type, OBS_SCALE_BICUBIC);
    EXPECT_EQ(ovi.gpu_conversion, true);

    // A rate of 0 from the settings would fail every later reset: it is clamped.
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(0);
    EXPECT_EQ(videoInfo().fps_num, 1u);
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(30);
    EXPECT_EQ(videoInfo().fps_num, 30u);

    // Colour settings of basic.ini, matched as the profile spells them.
    config_set_string(app_->basicConfig(), "Video", "ColorFormat", "i420");
    // The four values test the exact spelling: the lower-case "i420" still gives I420 and "full"
    // gives full range, whereas "Rec709" ends as sRGB and not as the Rec. 709 colour space seen
    // above.
    config_set_string(app_->basicConfig(), "Video", "ColorSpace", "Rec709");
    config_set_string(app_->basicConfig(), "Video", "ColorRange", "full");
    config_set_string(app_->basicConfig(), "Video", "ScaleType", "Lanczos");
    ASSERT_EQ(app_->ResetVideo(), 0);
    ovi = videoInfo();
    EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_I420);
    EXPECT_EQ(ovi.colorspace, VIDEO_CS_SRGB);
    EXPECT_EQ(ovi.range, VIDEO_RANGE_FULL);
    EXPECT_EQ(ovi.scale_type, OBS_SCALE_LANCZOS);
    // Removing the keys brings the defaults back into force, and the reset below applies them, so
    // later tests do not inherit the I420 and sRGB set-up.
    for (const char* key : {"ColorFormat", "ColorSpace", "ColorRange", "ScaleType"})
        config_remove_value(app_->basicConfig(), "Video", key);
    ASSERT_EQ(app_->ResetVideo(), 0);
}

// Width and height change places for both the base and the output size: 1920x1080 becomes
// 1080x1920. Going back to landscape at the end matters to the tests that follow.
TEST_F(ObsHost, PortraitSwapsTheCanvas)
{
    GlobalSettingManage::Instance()->updateAspectRatio(AspectRatio_Portrait, false);
    obs_video_info ovi = videoInfo();
    EXPECT_EQ(ovi.base_width, 1080u);
    EXPECT_EQ(ovi.base_height, 1920u);
    EXPECT_EQ(ovi.output_width, 1080u);
    EXPECT_EQ(ovi.output_height, 1920u);
    // The size the host has noted for the canvas must agree with the one libobs runs at.
    EXPECT_EQ(app_->pendingSize(), std::make_pair(1080, 1920));
    EXPECT_TRUE(log_->contains("Aspect ratio changed to: 1"));
    GlobalSettingManage::Instance()->updateAspectRatio(AspectRatio_Landscape, false);
    EXPECT_EQ(videoInfo().base_width, 1920u);
}

TEST_F(ObsHost, ResolutionSignalRunsTheGuardedReset)
{
    QStringList calls;
    FakeCanvas canvas;
    canvas.working = true;
    canvas.calls = &calls;
    app_->setCanvasControl(&canvas);
    app_->setRenderStateRefresher([&calls] { calls.append("refresh"); });
    log_->clear();

    VnGlobalSignalSlot::instance()->setOBSCanvasResolution({1280, 720});
    // The order is the point of the guard: the capture is stopped before the video is reset, the
    // render state is refreshed for the new size, and only then does the capture start again. The
    // start call carries 0x0, not the new 1280x720.
    EXPECT_EQ(calls, QStringList({"stop", "refresh", "start 0x0"}));
    obs_video_info ovi = videoInfo();
    EXPECT_EQ(ovi.base_width, 1280u);
    EXPECT_EQ(ovi.output_height, 720u);
    QStringList guard;
    for (const QString& m : log_->messages())
        if (m.startsWith("[AspectSwitch]"))
            guard.append(m.section("t=", 0, 0).trimmed());
    EXPECT_EQ(guard, QStringList(
                         {"[AspectSwitch] aspect switch BEGIN", "[AspectSwitch] aspect switch: canvas STOPPED at",
                          "[AspectSwitch] aspect switch: ResetVideo done at",
                          "[AspectSwitch] aspect switch: render state refreshed at",
                          "[AspectSwitch] aspect switch: canvas RESTARTED at", "[AspectSwitch] aspect switch END at"}));
    EXPECT_TRUE(log_->contains("[AspectSwitch] aspect switch BEGIN t=0ms wasCanvasWorking=true"));

    // A size of 0 or below only warns.
    calls.clear();
    log_->clear();
    for (std::pair<int, int> bad : {std::make_pair(0, 720), std::make_pair(-1280, 720)}) {
        VnGlobalSignalSlot::instance()->setOBSCanvasResolution(bad);
        // The log is not cleared between the two rounds, so the count is cumulative: 1 after the
        // size 0x720 and 2 after -1280x720.
        EXPECT_EQ(log_->count("Invalid resluton ", QtWarningMsg), bad.first == 0 ? 1 : 2);
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(log_->count("[AspectSwitch]"), 0);
    // Still the width set by the valid request above, so a rejected size leaves the running video
    // alone.
    EXPECT_EQ(videoInfo().base_width, 1280u);

    // With the capture not running the guard neither stops nor starts it.
    canvas.working = false;
    VnGlobalSignalSlot::instance()->setOBSCanvasResolution({1920, 1080});
    EXPECT_EQ(calls, QStringList({"refresh"}));
    // The canvas and the list are locals of this test while the host outlives it. Both hooks are
    // taken off before the locals go, or a later reset would use dangling pointers.
    app_->setCanvasControl(nullptr);
    app_->setRenderStateRefresher({});
    EXPECT_EQ(videoInfo().base_width, 1920u);
}

// Once the canvas capture has stopped and stays so, a reset gives libobs's output frames
// back; a capture running again by then is left alone, and stops in a row make one reset.
TEST_F(ObsHost, StoppedCanvasCaptureLetsGoOfTheOutputFramesByAReset)
{
    QStringList calls;
    FakeCanvas canvas;
    canvas.calls = &calls;
    app_->setCanvasControl(&canvas);
    app_->setRenderStateRefresher([&calls] { calls.append("refresh"); });
    // A short delay keeps the test quick, yet leaves room for the three stops below to fall within
    // one waiting period. The last line sets 3000 again.
    app_->setOutputReleaseDelay(100);
    const obs_video_info before = videoInfo();
    log_->clear();

    for (int i = 0; i < 3; ++i)
        app_->onCanvasCaptureStopped();
    ASSERT_TRUE(QTest::qWaitFor([] { return log_->contains("[OutputRelease] output frames given back"); }));
    // One "idle" and one "refresh" for three stops: the requests were merged, and the reset ran
    // inside runWhileCanvasIdle. There is no "stop" or "start", as the canvas was not working.
    EXPECT_EQ(calls, QStringList({"idle", "refresh"}));
    const obs_video_info after = videoInfo();
    EXPECT_EQ(after.base_width, before.base_width);
    EXPECT_EQ(after.output_height, before.output_height);
    EXPECT_EQ(after.output_format, before.output_format);
    EXPECT_EQ(after.fps_num, before.fps_num);

    calls.clear();
    log_->clear();
    // Set before the delay runs out, so the canvas is found working when the release is due and
    // FakeCanvas refuses the job.
    canvas.working = true;
    app_->onCanvasCaptureStopped();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return log_->contains("[OutputRelease] the canvas is taken again: nothing released"); }));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(log_->count("[OutputRelease] output frames given back"), 0);
    // The refusal line is the only one with this prefix, so nothing was released before or after
    // it.
    EXPECT_EQ(log_->count("[OutputRelease]"), 1);

    app_->setCanvasControl(nullptr);
    app_->setRenderStateRefresher({});
    app_->setOutputReleaseDelay(3000);
}

TEST_F(ObsHost, DiagnosticsShowTheTransitionAndTheMainScene)
{
    log_->clear();
    app_->logCameraChainDiagnostics();
    // Joined into one text so that each check can look for its fragment without regard to which
    // message carries it.
    const QString all = log_->messages().join('\n');
    EXPECT_TRUE(all.contains("[OBS ] obs_initialized      : YES"));
    EXPECT_TRUE(all.contains("[OBS ] VnOBSApp initialized : YES"));
    EXPECT_TRUE(all.contains("[Video] graphics_module: libobs-opengl"));
    EXPECT_TRUE(all.contains("[Ch0  ] name    : Fade"));
    EXPECT_TRUE(all.contains("[Scene] name    : Basic.Scene"));
    EXPECT_TRUE(all.contains("[Scene] NO scene items - scene is empty, will render BLACK!"));
}

TEST_F(ObsHost, LoadingTheCollectionAgainKeepsOneTransitionList)
{
    const size_t before = app_->defaultTransitionCount();
    // With 0 transitions the comparison after the reload would hold for an empty list as well.
    ASSERT_GT(before, 0u);
    app_->ActivateSceneCollection(app_->GetCurrentSceneCollection());
    EXPECT_EQ(app_->defaultTransitionCount(), before);
    OBSSourceAutoRelease ch0 = obs_get_output_source(0);
    ASSERT_TRUE(ch0);
    OBSSourceAutoRelease shown = obs_transition_get_active_source(ch0);
    ASSERT_TRUE(shown);
    EXPECT_STREQ(obs_source_get_name(shown), "Basic.Scene");
    OBSScene current = app_->GetCurrentScene();
    ASSERT_TRUE(current);
    // Compares the objects, not just the names: after the reload the fade must show the new
    // current scene, and not an old one that is also called "Basic.Scene".
    EXPECT_EQ(obs_scene_get_source(current), shown.Get());
}

// From here on the host is being taken down, so tests that need a bound output belong above this
// one.
TEST_F(ObsHost, TeardownStopsTheCanvasTapAndUnbindsTheOutput)
{
    QStringList calls;
    FakeCanvas canvas;
    canvas.working = true;
    canvas.calls = &calls;
    app_->setCanvasControl(&canvas);
    // A known value to start from. The teardown is expected to raise it to 1, and the shutdown
    // test below expects this 0 to be back.
    qputenv("VANTREL_BEAUTY_EXIT_LEAK", "0");
    app_->teardownForExit();
    // A single stop with no start after it, unlike the guarded reset, which restarts a canvas that
    // was working.
    EXPECT_EQ(calls, QStringList({"stop"}));
    app_->setCanvasControl(nullptr);
    OBSSourceAutoRelease ch0 = obs_get_output_source(0);
    EXPECT_FALSE(ch0);
    EXPECT_EQ(qgetenv("VANTREL_BEAUTY_EXIT_LEAK"), "1");
}

// Last in the suite: libobs ends with nothing of the host's left in it. libobs itself
// names what it still had to free ("N source(s) were remaining").
TEST_F(ObsHost, ShutdownLetsGoOfEverythingAndEndsLibobs)
{
    ASSERT_TRUE(obs_initialized());
    ASSERT_GT(app_->defaultTransitionCount(), 0u);
    // libobs' threads log while the handler is swapped and while the shutdown runs: the
    // context stays the host's (a thread may pair either handler with it), the copy is
    // locked, and the host's handler still gets every line.
    static std::mutex linesMutex;
    static std::vector<std::string> lines;
    // The lambda below must convert to a plain function pointer and so cannot capture. That is why
    // the mutex, the lines and this handler are static.
    static std::atomic<log_handler_t> hostHandler{nullptr};
    log_handler_t handler = nullptr;
    void* hostParam = nullptr;
    base_get_log_handler(&handler, &hostParam);
    ASSERT_TRUE(handler);
    // Stored before the swap, so that the first line to reach the new handler already finds a
    // handler to pass on to.
    hostHandler.store(handler);
    base_set_log_handler(
        [](int level, const char* format, va_list args, void* param) {
            va_list copy;
            // Formatting uses up a va_list, and the host's handler still needs args afterwards, so
            // the text is made from a copy.
            va_copy(copy, args);
            // A longer line is cut in the copy only, and vsnprintf still terminates it. The host's
            // handler formats the original arguments itself.
            char text[4096];
            std::vsnprintf(text, sizeof(text), format, copy);
            va_end(copy);
            {
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.push_back(text);
            }
            hostHandler.load()(level, format, args, param);
        },
        hostParam);
    app_->shutdownLibobs();
    // Put back before the checks, so that lines logged later take their usual way again.
    base_set_log_handler(handler, hostParam);
    EXPECT_FALSE(obs_initialized());
    EXPECT_FALSE(app_->isInitialized());
    EXPECT_EQ(app_->defaultTransitionCount(), 0u);
    std::string text;
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        for (const std::string& l : lines)
            text += l + "\n";
    }
    // Proves that the shutdown's own lines were caught. Without it, the missing "were remaining"
    // below could just mean that nothing was recorded.
    EXPECT_NE(text.find("Freeing OBS context data"), std::string::npos) << text;
    EXPECT_EQ(text.find("were remaining"), std::string::npos) << text;
    EXPECT_EQ(log_->count("libobs shutdown: source still held"), 0);
    // The beauty module's exit switch is as it was before the teardown.
    EXPECT_EQ(qgetenv("VANTREL_BEAUTY_EXIT_LEAK"), "0");
    app_->shutdownLibobs();  // again: nothing to do
}
