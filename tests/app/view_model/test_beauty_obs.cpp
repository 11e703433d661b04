// The beauty settings on a running libobs (one start in this process, under Xvfb) with a
// recording stand-in under the beauty filter's type id: the OBS host's start-up adds the
// filter and the panel's choices are read back from libobs.
#include "BeautyFilter.h"
#include "BeautyFilterManager.h"
#include "BeautyFilterVM.h"
#include "FileStoreManager.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <obs.h>
#include <obs.hpp>

namespace {

obs_source_info beautyType()
{
    obs_source_info info{};
    info.id = "volcengine_beauty_filter";
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = [](void*) { return "Beauty stand-in"; };
    info.create = [](obs_data_t*, obs_source_t* s) -> void* { return s; };
    info.destroy = [](void*) {};
    info.video_render = [](void* data, gs_effect_t*) {
        obs_source_skip_video_filter(static_cast<obs_source_t*>(data));
    };
    return info;
}

obs_source_t* mainSceneSource()
{
    return VnOBSManager::instance()->sceneSourcePtr(VnOBSManager::instance()->activeScene().scene);
}

}  // namespace

TEST(BeautyOnObs, HostStartAddsTheFilterAndThePanelDrivesIt)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture log;
    {
        QFile f(FileStoreManager::getConfigPath() + "/BeautyFilter.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"delicateFeaturesEnabled": true, "delicateFeaturesEyelidSize": 42})");
    }
    auto* host = new VnOBSApp();
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(host));
    host->initBeforeUI();
    static const obs_source_info beauty = beautyType();
    obs_register_source(&beauty);
    // As at start-up: the scene manager follows the host first, then the beauty settings.
    QObject::connect(host, &VnOBSApp::obsInitialized, [] { VnOBSManager::instance()->onObsInitialized(); });
    BeautyFilterManager::Instance()->initOBSConnections();
    ASSERT_TRUE(host->initAfterUI());

    obs_source_t* target = mainSceneSource();
    ASSERT_TRUE(target);
    OBSSourceAutoRelease filter = obs_source_get_filter_by_name(target, "vantrel_volcengine_beauty");
    ASSERT_TRUE(filter);
    EXPECT_STREQ(obs_source_get_id(filter), "volcengine_beauty_filter");
    EXPECT_TRUE(obs_source_enabled(filter));
    {
        OBSDataAutoRelease s = obs_source_get_settings(filter);
        EXPECT_TRUE(obs_data_get_bool(s, "big_eye_enable"));
        EXPECT_EQ(obs_data_get_int(s, "big_eye_value"), 42);
        EXPECT_FALSE(obs_data_get_bool(s, "smooth_enable"));
    }

    BeautyFilterVM* vm = BeautyFilterVM::Instance();
    vm->setBeautySelect(BeautyFilterVM::BeautySmooth);
    vm->setBeautySmooth(55);
    {
        OBSDataAutoRelease s = obs_source_get_settings(filter);
        EXPECT_TRUE(obs_data_get_bool(s, "smooth_enable"));
        EXPECT_EQ(obs_data_get_int(s, "smooth_value"), 55);
    }
    vm->setBeautySelect(BeautyFilterVM::BeautyNone);
    vm->setDelicateFeaturesSelect(BeautyFilterVM::DelicateNone);
    EXPECT_FALSE(obs_source_enabled(filter));
    EXPECT_GE(log.count("[VnOBSManager] applyBeautyFilter active = false"), 1);

    filter = nullptr;
    host->teardownForExit();
    // libobs ends before the process does: its graphics thread must not draw while the
    // process takes the GL driver down.
    host->shutdownLibobs();
    EXPECT_FALSE(obs_initialized());
    base_set_log_handler(nullptr, nullptr);
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant());
    delete host;
}
