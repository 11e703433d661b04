// A start-up whose graphics module is missing (one libobs start in this process).
#include "GlobalSettingManage.h"
#include "VnGlobalSignalSlot.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <obs.h>

// Starts the app with a graphics module that cannot be found and checks that initAfterUI() fails,
// logs the reason once and emits no obsInitialized, then changes aspect, FPS and resolution
// through the global singletons to show that no handler logs a reaction.
TEST(ObsNoGraphics, StartUpFailsWithTheModuleTextAndConnectsNothing)
{
    vn::test::PrivateHome home;
    VnOBSApp app;
    app.setGraphicsModule("libobs-no-such-module");
    app.initBeforeUI();
    vn::test::LogCapture log;
    // Made before the start, since a spy records only signals emitted after its construction.
    QSignalSpy spy(&app, &VnOBSApp::obsInitialized);
    EXPECT_FALSE(app.initAfterUI());
    EXPECT_FALSE(app.isInitialized());
    EXPECT_EQ(spy.count(), 0);
    // -5 is libobs's OBS_VIDEO_MODULE_NOT_FOUND, which the next message spells out.
    EXPECT_EQ(log.count("ResetVideo failed: -5", QtCriticalMsg), 1);
    EXPECT_EQ(
        log.count("OBS initialization failed: Failed to initialize video:  Graphics module not found", QtCriticalMsg),
        1)
        << log.messages().join('\n').toStdString();

    // No handler is connected: later changes reach nothing.
    log.clear();
    GlobalSettingManage::Instance()->updateAspectRatio(AspectRatio_Portrait, false);
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(25);
    VnGlobalSignalSlot::instance()->setOBSCanvasResolution({1280, 720});
    EXPECT_EQ(log.count("Aspect ratio changed to:"), 0);
    EXPECT_EQ(log.count("Forced FPS change to:"), 0);
    EXPECT_EQ(log.count("Forced resolution change to:"), 0);
    obs_video_info ovi{};
    EXPECT_FALSE(obs_get_video_info(&ovi));
    // Null puts libobs's default log handler back before the locals above are destroyed.
    base_set_log_handler(nullptr, nullptr);
}
