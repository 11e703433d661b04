// The scene manager's beauty calls reach the real filter: the program's host loads the module,
// setBeautyParams with smoothing on enables the filter and its keys reach the effect library
// once it is ready; all off disables it; the SDK log file appears below the log folder.
#include "AvObsBinding.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"
#include "VnTestSupport.h"
#include "bef_effect_test.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <obs.h>

namespace {

struct NoCameras : AvObsCameraTable {
    std::vector<quint32> cameraIndexes() const override { return {}; }
    std::optional<VnSourceRenderState> renderState(quint32) const override { return std::nullopt; }
};

std::string journal()
{
    std::string text(bef_effect_test_journal(nullptr, 0) + 1, '\0');
    bef_effect_test_journal(text.data(), text.size());
    text.resize(text.find('\0'));
    return text;
}

}  // namespace

TEST(RetouchWiring, SetBeautyParamsDrivesTheRealFilter)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture log;
    auto* host = new VnOBSApp();
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(host));
    host->initBeforeUI();
    NoCameras table;
    AvObsBinding binding(table);
    binding.connectHost(host);
    binding.setStartupOpen([] { return false; }, [] {});
    ASSERT_TRUE(host->initAfterUI());
    VnOBSManager* mgr = VnOBSManager::instance();
    ASSERT_NE(mgr, nullptr);

    bef_effect_test_clear_journal();
    mgr->addBeautyFilter();
    obs_source_t* target = mgr->sceneSourcePtr(mgr->activeScene().scene);
    ASSERT_NE(target, nullptr);
    OBSSourceAutoRelease beauty = obs_source_get_filter_by_name(target, "vantrel_volcengine_beauty");
    ASSERT_TRUE(beauty);
    EXPECT_STREQ(obs_source_get_id(beauty), "volcengine_beauty_filter");
    EXPECT_STRNE(obs_source_get_display_name("volcengine_beauty_filter"), "Beauty stand-in");

    BeautyParams p;
    p.smoothEnable = true;
    p.smoothValue = 50;
    mgr->setBeautyParams(p);
    EXPECT_TRUE(obs_source_enabled(beauty));
    ASSERT_TRUE(vn::test::waitUntil(
        [] { return journal().find("/ComposeMakeup/beauty_IOS_lite smooth 0.5000") != std::string::npos; }, 30000))
        << journal();

    const QString sdkLog = qEnvironmentVariable("VANTREL_OBS_LOG_DIR") + "/retouch-filter/beautySDK.log";
    EXPECT_TRUE(QFileInfo::exists(sdkLog)) << sdkLog.toStdString();

    mgr->setBeautyParams(BeautyParams{});
    EXPECT_FALSE(obs_source_enabled(beauty));
    beauty = nullptr;
    // As the program does on its way out: the filter, and its render thread with it, goes
    // before the process ends (a thread still drawing while the GL driver unloads crashes);
    // then libobs, whose graphics thread would otherwise still use EGL while the process
    // exits.
    host->teardownForExit();
    host->shutdownLibobs();
}
