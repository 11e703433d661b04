#include "TestFixtures.h"
#include "UsbSupportDeviceUtils.h"
#include "VnTestSupport.h"

#include <QSet>

#include <iterator>

namespace {

DeviceType T(quint32 v) { return toDeviceType(v); }

bool sameRow(const UsbSupportDevice& a, const UsbSupportDevice& b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.kind == b.kind &&
           a.usagePage == b.usagePage && a.protocolVer == b.protocolVer && a.flags == b.flags;
}

// Records what the registered factories were asked to build.
struct FactoryLog {
    QList<UpgControllerChoice> controllers;
    QList<UpgClientEntry> clients;
    QList<QPair<DeviceType, int>> infoModels;
};

FactoryLog& installRecordingFactories()
{
    static FactoryLog log;
    log = FactoryLog{};
    UpgradeFactories f;
    f.controller = [](const UpgControllerChoice& s) {
        log.controllers.append(s);
        return reinterpret_cast<BaseDeviceUpgradeController*>(quintptr(0x1000));
    };
    f.clientService = [](const UpgClientEntry& s, DeviceType, bool, QPointer<QNetworkAccessManager>) {
        log.clients.append(s);
        return std::shared_ptr<VnDeviceClientSevice>();
    };
    f.infoModel = [](DeviceType t, int n) {
        log.infoModels.append({t, n});
        return std::shared_ptr<VnUpgradeInfoModel>();
    };
    SupportDeviceConfig::setUpgradeFactories(f);
    return log;
}

}  // namespace

TEST_F(TablesTest, SupportedListHoldsEveryRowInOrder)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    const auto expected = expectedSupportRows();
    const auto actual = SupportDeviceConfig::getSupportDevices();
    ASSERT_EQ(expected.size(), 93);
    ASSERT_EQ(actual.size(), 93);
    for (int i = 0; i < 93; ++i) {
        EXPECT_TRUE(sameRow(actual[i], expected[i])) << "row " << i + 1 << " pid " << std::hex << expected[i].productId;
    }
}

TEST_F(TablesTest, UpgradeTableMatchesItsRows)
{
    const auto table = SupportDeviceConfig::upgradeDeviceTable();
    ASSERT_EQ(std::size(kUpgradeRows), 40u);
    ASSERT_EQ(table.size(), 40);
    const auto ref = expectedSupportRows();
    const QSet<UsbSupportDevice> supported(ref.cbegin(), ref.cend());
    for (int i = 0; i < 40; ++i) {
        const UpgradeRow& c = kUpgradeRows[i];
        const UpgradeDeviceConfig& t = table[i];
        EXPECT_EQ(t.productId, c.productId) << i;
        EXPECT_EQ(t.controllerKind, c.controllerKind) << i;
        EXPECT_EQ(t.clientServiceKind, c.clientServiceKind) << i;
        EXPECT_EQ(t.fic760xParam, c.fic760xParam) << i;
        EXPECT_EQ(t.fileCount, c.fileCount) << i;
        const QString path = QString::fromUtf8(c.releasePath);
        EXPECT_TRUE(t.releaseUrl.startsWith(QLatin1String("https://"))) << i;
        EXPECT_TRUE(t.releaseUrl.endsWith(path)) << i;
        EXPECT_TRUE(t.testUrl.startsWith(QLatin1String("https://"))) << i;
        // Every upgradable model is a supported row.
        EXPECT_TRUE(supported.contains(UsbSupportDevice{0x328F, quint16(t.productId), 0, 0, 0, 0})) << i;
    }
    // Upgradable rows without an upgrade entry: the five boot-mode rows and 0x00C6.
    QSet<quint16> upgradeIds;
    for (const auto& t : table) {
        upgradeIds.insert(quint16(t.productId));
    }
    QSet<quint16> without;
    for (const auto& r : ref) {
        if ((r.flags & SUPPORT_UPGRADE) && !upgradeIds.contains(r.productId)) {
            without.insert(r.productId);
        }
    }
    EXPECT_EQ(without, (QSet<quint16>{0x1760, 0x7609, 0x7629, 0xC762, 0x6377, 0x00C6}));
}

TEST_F(TablesTest, TestServerPathRule)
{
    struct Case { const char* release; const char* test; } cases[] = {
        {"/api/v3/firmware/models/Kessa", "/v3/firmware/models/Kessa"},
        {"/device_software/VANTREL_STUDIO/morrin4k_dual/device_upgrade_morrin4k_dual.json",
         "/morrin4k_dual/device_upgrade_morrin4k_dual.json"},
        {"/device_software/Morrin/device_upgrade_Orvel_NEW.json",
         "/VantrelLink_device_json_3_0/device_upgrade_Orvel_NEW.json"},
        {"/device_software/X781/device_upgrade_X781.json", "/VantrelLink_device_json_3_0/device_upgrade_X781.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SupportDeviceConfig::testPathForReleasePath(QString::fromUtf8(c.release)), QString::fromUtf8(c.test));
    }
    SupportDeviceConfig::initSupportDeviceConfig();
    const QString rel = SupportDeviceConfig::getConfigUrlWithType(T(0x00C8), true);
    const QString tst = SupportDeviceConfig::getConfigUrlWithType(T(0x00C8), false);
    EXPECT_TRUE(rel.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(rel.endsWith(QLatin1String("/api/v3/firmware/models/Kessa")));
    EXPECT_TRUE(tst.endsWith(QLatin1String(":8383/v3/firmware/models/Kessa")));
    EXPECT_TRUE(SupportDeviceConfig::getConfigUrlWithType(T(0x00E6), false).contains(QLatin1String(":8080/")));
    EXPECT_TRUE(SupportDeviceConfig::getConfigUrlWithType(T(0x00DB), true).isEmpty());
}

TEST_F(TablesTest, FlagQueries)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    EXPECT_TRUE(SupportDeviceConfig::isUnknownDeviceType(kUnknownDeviceType));
    EXPECT_TRUE(SupportDeviceConfig::isUnknownDeviceType(T(0x00DE)));
    EXPECT_FALSE(SupportDeviceConfig::isUnknownDeviceType(T(0x00C0)));
    EXPECT_FALSE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x0117)));
    EXPECT_TRUE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x0116)));
    EXPECT_TRUE(SupportDeviceConfig::isSupportDfuDevice(0x1234, 0x0140));
    EXPECT_FALSE(SupportDeviceConfig::isSupportDfuDevice(0x328F, 0x00C0));
    EXPECT_TRUE(SupportDeviceConfig::isUpgradeFailedDevice(0x7609));
    EXPECT_FALSE(SupportDeviceConfig::isUpgradeFailedDevice(0x00C0));
    EXPECT_TRUE(SupportDeviceConfig::isSupportSonixDevice(T(0x6377)));
    EXPECT_TRUE(SupportDeviceConfig::isSupportSonixDevice(T(0x0151)));
    EXPECT_FALSE(SupportDeviceConfig::isSupportSonixDevice(T(0x00C0)));
    EXPECT_EQ(SupportDeviceConfig::getHidProtocolVer(0x328F, 0x00E6), 1);
    EXPECT_EQ(SupportDeviceConfig::getHidProtocolVer(0x328F, 0x00C0), 2);
    EXPECT_EQ(SupportDeviceConfig::getHidProtocolVer(0x1234, 0x00C0), 0);

    vn::test::LogCapture log;
    EXPECT_FALSE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x00DE)));
    EXPECT_EQ(log.count(QStringLiteral("Device type not found in support device map: de"), QtDebugMsg), 1);
    EXPECT_FALSE(SupportDeviceConfig::isSupportDfuDevice(0x328F, 0x00DE));
    EXPECT_EQ(log.count(QStringLiteral("Device type not found in support device map: de"), QtInfoMsg), 1);
}

TEST_F(TablesTest, BeforeInitEverythingIsUnknown)
{
    EXPECT_TRUE(SupportDeviceConfig::isUnknownDeviceType(T(0x00C0)));
    EXPECT_FALSE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x0116)));
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00DD)), 0);
}

TEST_F(TablesTest, SecondInitLogsEveryRowAsDuplicateAndChangesNothing)
{
    {
        vn::test::LogCapture log;
        SupportDeviceConfig::initSupportDeviceConfig();
        EXPECT_EQ(log.count(QStringLiteral("Duplicate PID found")), 0);
    }
    const auto before = SupportDeviceConfig::getSupportDevices();
    vn::test::LogCapture log;
    SupportDeviceConfig::initSupportDeviceConfig();
    EXPECT_EQ(log.count(QStringLiteral("Duplicate PID found in support device list: "), QtWarningMsg), 93);
    EXPECT_EQ(log.count(QStringLiteral("Duplicate PID found in upgrade config list: "), QtWarningMsg), 40);
    EXPECT_EQ(log.count(QStringLiteral("Duplicate PID found in support device list: c0")), 1);
    EXPECT_EQ(log.lines().size(), 133);
    const auto after = SupportDeviceConfig::getSupportDevices();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(sameRow(after[i], before[i]));
    }
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00DD)), 10);
    EXPECT_TRUE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x0116)));
}

TEST_F(TablesTest, UpgradeFactoriesAreAskedForTheTableEntries)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    FactoryLog& log = installRecordingFactories();

    EXPECT_NE(SupportDeviceConfig::createUpgController(T(0x0116)), nullptr);
    EXPECT_NE(SupportDeviceConfig::createUpgController(T(0x0135)), nullptr);
    EXPECT_NE(SupportDeviceConfig::createUpgController(T(0x00C8)), nullptr);
    EXPECT_NE(SupportDeviceConfig::createUpgController(T(0x0140)), nullptr);
    ASSERT_EQ(log.controllers.size(), 4);
    EXPECT_EQ(log.controllers[0].type, UpgControllerType::Dravik);
    EXPECT_EQ(log.controllers[0].fic760xParam, 0xFFFFFFFFu);
    EXPECT_EQ(log.controllers[0].variant, 2);
    EXPECT_EQ(log.controllers[1].type, UpgControllerType::Fic760xSingle);
    EXPECT_EQ(log.controllers[1].fic760xParam, 0x71000u);
    EXPECT_EQ(log.controllers[2].type, UpgControllerType::Kessa);
    EXPECT_EQ(log.controllers[2].variant, 1);
    EXPECT_EQ(log.controllers[3].type, UpgControllerType::Dfu);

    {
        vn::test::LogCapture cap;
        EXPECT_EQ(SupportDeviceConfig::createUpgController(T(0x00C6)), nullptr);
        EXPECT_EQ(cap.count(QStringLiteral("Device type not found in upgrade config map: c6"), QtDebugMsg), 1);
        EXPECT_EQ(log.controllers.size(), 4);
    }

    SupportDeviceConfig::genClientService(T(0x00E1), true, nullptr);
    SupportDeviceConfig::genClientService(T(0x00C0), true, nullptr);
    SupportDeviceConfig::genClientService(T(0x0137), false, nullptr);
    ASSERT_EQ(log.clients.size(), 3);
    EXPECT_EQ(log.clients[0].type, UpgClientType::Fic760x);
    EXPECT_EQ(log.clients[1].type, UpgClientType::Post);
    EXPECT_TRUE(log.clients[1].postFlag);
    EXPECT_EQ(log.clients[2].type, UpgClientType::Post);
    EXPECT_FALSE(log.clients[2].postFlag);

    SupportDeviceConfig::createUpglnfoModel(T(0x00C0));
    ASSERT_EQ(log.infoModels.size(), 1);
    EXPECT_EQ(log.infoModels[0].second, 7);

    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00DD)), 10);
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00DB)), 0);
    SupportDeviceConfig::setUpgradeFactories({});
}

TEST_F(TablesTest, WithoutRegisteredFactoryNothingIsBuilt)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    SupportDeviceConfig::setUpgradeFactories({});
    vn::test::LogCapture cap;
    EXPECT_EQ(SupportDeviceConfig::createUpgController(T(0x0116)), nullptr);
    EXPECT_EQ(SupportDeviceConfig::genClientService(T(0x0116), true, nullptr), nullptr);
    EXPECT_EQ(cap.count(QStringLiteral("no upgrade controller factory registered"), QtWarningMsg), 1);
    EXPECT_EQ(cap.count(QStringLiteral("no firmware client factory registered"), QtWarningMsg), 1);
}

TEST_F(TablesTest, UsbLookupsOverTheStandardList)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    const auto list = SupportDeviceConfig::getSupportDevices();
    const QSet<UsbSupportDevice> set(list.cbegin(), list.cend());
    using U = UsbSupportDeviceUtils;
    EXPECT_EQ(U::getDeviceType(set, 0x328F, 0x00E6), 1);
    EXPECT_EQ(U::getDeviceHidUsagePage(set, 0x328F, 0x00E6), 0xFFA0);
    EXPECT_EQ(U::getHidProtocolVer(set, 0x328F, 0x00E6), 1);
    EXPECT_TRUE(U::isSupportHid(set, 0x328F, 0x00E6));
    EXPECT_FALSE(U::isSupportSonix(set, 0x328F, 0x00E6));
    EXPECT_FALSE(U::isUpgradeFailed(set, 0x328F, 0x00E6));

    EXPECT_EQ(U::getDeviceType(set, 0x0C45, 0x6377), 2);
    EXPECT_TRUE(U::isSupportSonix(set, 0x0C45, 0x6377));
    EXPECT_TRUE(U::isUpgradeFailed(set, 0x0C45, 0x6377));
    EXPECT_EQ(U::getDeviceHidUsagePage(set, 0x0C45, 0x6377), 0);

    EXPECT_EQ(U::getDeviceType(set, 0x328F, 0x00FE), 4);

    EXPECT_FALSE(U::needSupport(set, 0x1234, 0x00C0));
    EXPECT_EQ(U::getDeviceType(set, 0x1234, 0x00C0), 0);
    EXPECT_EQ(U::getDeviceHidUsagePage(set, 0x1234, 0x00C0), 0);
    EXPECT_EQ(U::getHidProtocolVer(set, 0x1234, 0x00C0), 0);
    EXPECT_FALSE(U::isSupportHid(set, 0x1234, 0x00C0));
}
