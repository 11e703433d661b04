// Own binary: AppConfig::Instance() reads the file once per process.
#include "FileStoreManager.h"
#include "VersionUtil.h"
#include "VnTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(VersionUtil, TestBuildGetsBetaSuffix)
{
    vn::test::PrivateHome home;
    QFile f(FileStoreManager::getConfigPath() + "appConfig.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"ReleaseMode\": false}");
    // Closing flushes QFile's write buffer, so the JSON is on disk before getVersionStr() runs; a
    // later write could not change the configuration already read.
    f.close();
    EXPECT_EQ(VersionUtil::getVersionStr(), "V" + VersionUtil::getVersion() + "-Beta.6");
}
