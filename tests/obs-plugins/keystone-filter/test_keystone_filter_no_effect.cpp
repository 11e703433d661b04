// A copy of keystone-filter whose data folder has no effect file: creating the filter fails.
#include "ObsPluginTestHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <obs-module.h>
#include <obs.h>

using namespace vn::obstest;

namespace {

TEST(KeystoneFilterNoEffect, CreationFails)
{
    ASSERT_TRUE(startObs(320, 180, VIDEO_FORMAT_BGRA)) << ObsLogLines::all();
    QTemporaryDir dir;
    const QString bin = dir.path() + "/keystone-filter.so";
    const QString data = dir.path() + "/keystone-filter/data";
    ASSERT_TRUE(QFile::copy(VN_OBS_MODULE_DIR "/keystone-filter.so", bin));
    ASSERT_TRUE(QDir().mkpath(data + "/locale"));
    ASSERT_TRUE(QFile::copy(VN_OBS_MODULE_DIR "/keystone-filter/data/locale/en-US.ini", data + "/locale/en-US.ini"));
    ASSERT_FALSE(QFile::exists(data + "/keystone_warp.effect"));

    obs_module_t* module = nullptr;
    ASSERT_EQ(obs_open_module(&module, bin.toUtf8().constData(), data.toUtf8().constData()), MODULE_SUCCESS);
    ASSERT_TRUE(obs_init_module(module));
    ASSERT_EQ(obs_get_source_output_flags("perspective_filter"), 0x8001u);
    // libobs keeps a source without a filter context and reports the failed creation.
    obs_source_t* filter = obs_source_create_private("perspective_filter", "keystone", nullptr);
    EXPECT_EQ(obs_obj_get_data(filter), nullptr);
    EXPECT_TRUE(ObsLogLines::contains("Failed to create source 'keystone'!"));
    obs_source_release(filter);
    obs_shutdown();
}

}  // namespace
