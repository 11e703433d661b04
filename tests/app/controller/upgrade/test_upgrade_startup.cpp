#include "DfuUpgradeController.h"
#include "Fic760xDeviceClientSevice.h"
#include "FileStoreManager.h"
#include "PostDeviceClientSevice.h"
#include "SupportDeviceConfig.h"
#include "UpgradeStartup.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

void writeSettings(const QByteArray& json)
{
    QFile f(upgrade::UpgradeSettings::filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
}

TEST(UpgradeStartup, SettingsReachTablesModuleAndClients)
{
    vn::test::PrivateHome home;
    VnUpgradeModule::reset();
    SupportDeviceConfig::reset();
    SupportDeviceConfig::initSupportDeviceConfig();
    writeSettings(R"({"firmwareApiHost":"127.0.0.1:4443","webHost":"files.example.invalid",
                      "signingKey":"0123456789abcdef0123456789abcdef"})");
    ASSERT_TRUE(upgrade::upgradeModule().start());
    EXPECT_EQ(VnUpgradeModule::getConfigUrl(toDeviceType(0x137), true),
              "https://127.0.0.1:4443/api/v3/firmware/models/Morrin-4K-Dual-0137");
    EXPECT_TRUE(VnUpgradeModule::getConfigUrl(toDeviceType(0xE1), true).startsWith("https://files.example.invalid/"));
    EXPECT_TRUE(VnUpgradeModule::getConfigUrl(toDeviceType(0xE1), false).startsWith("https://"));
    EXPECT_EQ(VnUpgradeModule::signingKey(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(VnUpgradeModule::firmwareFolder(), FileStoreManager::getCachesPath() + "firmware/");
    EXPECT_NE(dynamic_cast<PostDeviceClientSevice*>(
                  VnUpgradeModule::genClientService(toDeviceType(0x137), true, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Fic760xDeviceClientSevice*>(
                  VnUpgradeModule::genClientService(toDeviceType(0xE1), true, nullptr).get()),
              nullptr);
    auto model = VnUpgradeModule::createUpgradeInfoModel(toDeviceType(0xC0));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->expectedFileCount(), 7);
    // The DFU kind's controller is registered.
    std::unique_ptr<BaseDeviceUpgradeController> dfu(SupportDeviceConfig::createUpgController(toDeviceType(0x140)));
    EXPECT_NE(dynamic_cast<DfuUpgradeController*>(dfu.get()), nullptr);
    SupportDeviceConfig::setUpgradeHosts(UpgradeHosts());
    SupportDeviceConfig::reset();
    VnUpgradeModule::reset();
}

TEST(UpgradeStartup, MalformedSettingsKeepDefaultsAndNeverLogTheKey)
{
    vn::test::PrivateHome home;
    VnUpgradeModule::reset();
    vn::test::LogCapture log;
    const auto s = upgrade::UpgradeSettings::fromJson(
        R"({"firmwareApiHost":"https://evil.invalid/x","signingKey":"NOT-A-KEY-but-secret-ish-0123456"})");
    EXPECT_TRUE(s.firmwareApiHost.isEmpty());
    EXPECT_TRUE(s.signingKey.isEmpty());
    EXPECT_FALSE(log.messages().join('\n').contains("NOT-A-KEY"));
    EXPECT_TRUE(VnUpgradeModule::signingKey().isEmpty());
}

}  // namespace
