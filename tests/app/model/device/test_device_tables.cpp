#include "BackdoorDeviceConfig.h"
#include "CapabilityRows.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "ImageSourceLoader.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceInfo.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

DeviceType T(quint32 v) { return toDeviceType(v); }

struct CapRow {
    quint32 type;
    quint64 mask;
    quint64 bitsMask;
};

// Rows of the capability table, with the bit list turned into a mask.
QList<CapRow> expectedCapabilities()
{
    QList<CapRow> rows;
    for (const CapabilityRow& row : kCapabilityRows) {
        CapRow r{row.type, row.mask, 0};
        for (int b : row.bits)
            r.bitsMask |= 1ull << b;
        rows.append(r);
    }
    return rows;
}

// Starts each test without any mapping and with the supported table built.
class DeviceTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        SupportDeviceConfig::initSupportDeviceConfig();
    }
    void TearDown() override
    {
        BackdoorDeviceConfig::reset();
        BackdoorDeviceConfig::setConfigFolder(QString());
        SupportDeviceConfig::reset();
    }
    void mapDevices(const QByteArray& json)
    {
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath(QStringLiteral("deviceBackdoor.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        BackdoorDeviceConfig::setConfigFolder(dir_.path() + QLatin1Char('/'));
        SupportDeviceConfig::applyBackdoorDevices();
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(DeviceTablesTest, CapabilityMasksMatchTheirRowsAndBitLists)
{
    const auto rows = expectedCapabilities();
    ASSERT_EQ(rows.size(), 51);
    auto* caps = DeviceCapabilityConfig::Instance();
    for (const CapRow& r : rows) {
        EXPECT_EQ(r.mask, r.bitsMask) << std::hex << r.type;
        EXPECT_EQ(caps->getCapabilities(T(r.type)), r.mask) << std::hex << r.type;
    }
    EXPECT_EQ(caps->getDevicesMatchingCapabilities(0, MatchAll).size(), 51);
    // Models of the supported list without an entry have no capability.
    for (quint32 t : {0x0146u, 0x7629u, 0xC762u, 0x6377u, 0x00FEu, 0xFFFFu}) {
        EXPECT_EQ(caps->getCapabilities(T(t)), 0u) << std::hex << t;
    }
}

TEST_F(DeviceTablesTest, SharedAndDerivedMasks)
{
    auto* c = DeviceCapabilityConfig::Instance();
    EXPECT_EQ(c->getCapabilities(T(0x0126)), c->getCapabilities(T(0x00DD)));
    EXPECT_EQ(c->getCapabilities(T(0x0118)), c->getCapabilities(T(0x00C0)));
    EXPECT_EQ(c->getCapabilities(T(0x0153)), c->getCapabilities(T(0x0136)));
    EXPECT_EQ(c->getCapabilities(T(0x0102)), c->getCapabilities(T(0x00C0)) | CAP_UNION_REMOTE);
    quint64 extra = (1ull << 11) | (1ull << 24) | (1ull << 33) | (1ull << 53) | (1ull << 54);
    for (int b = 45; b <= 50; ++b) {
        extra |= 1ull << b;
    }
    EXPECT_EQ(c->getCapabilities(T(0x0116)), (c->getCapabilities(T(0x00C0)) | extra) & ~quint64(CAP_AUDIO_MODE));
}

TEST_F(DeviceTablesTest, CapabilityQueries)
{
    auto* c = DeviceCapabilityConfig::Instance();
    {
        vn::test::LogCapture log;
        EXPECT_FALSE(c->hasCapability(kUnknownDeviceType, CAP_POWER_ON_POS));
        EXPECT_EQ(log.count(QStringLiteral("[DeviceCapabilityConfig] hasCapability: type: 65535 | caps: 0 | cap: "
                                           "8000000000000 | result: false"),
                            QtInfoMsg),
                  1);
    }
    EXPECT_TRUE(c->hasCapability(T(0x00C0), CAP_POWER_ON_POS));
    EXPECT_FALSE(c->hasCapability(T(0x0128), CAP_POWER_ON_POS));
    for (quint32 t : {0x00C0u, 0xFFFFu, 0x4242u}) {
        EXPECT_TRUE(c->matchCapabilities(T(t), 0, MatchAll));
        EXPECT_TRUE(c->matchCapabilities(T(t), 0, MatchAny));
    }
    const quint64 mask = CAP_FOCUS_MODE | CAP_MULTI_SPECTRAL;
    EXPECT_TRUE(c->matchCapabilities(T(0x00FC), mask, MatchAll));
    EXPECT_FALSE(c->matchCapabilities(T(0x0128), mask, MatchAll));
    EXPECT_TRUE(c->matchCapabilities(T(0x0128), mask, MatchAny));
    EXPECT_FALSE(c->matchCapabilities(T(0x0128), mask, CapabilityMatchMode(7)));
    EXPECT_TRUE(c->hasCapability(T(0x00E1), CAP_VIRTUAL_PTZ));
    EXPECT_FALSE(c->hasCapability(T(0x00E1), CAP_PRESET_POS));
    EXPECT_TRUE(c->hasCapability(T(0x00C0), CAP_PRESET_POS));
    EXPECT_FALSE(c->hasCapability(T(0x00C0), CAP_VIRTUAL_PTZ));
    EXPECT_EQ(c->getDevicesWithCapability(CAP_ROLL_AXIS), QList<DeviceType>{T(0x0116)});
}

TEST_F(DeviceTablesTest, ModeTables)
{
    auto* h = DeviceCtrlConfigHelper::Instance();
    using F = FocusMode;
    EXPECT_EQ(h->getSupportedMeterModes(T(0x00DD)), (QSet<F>{F(0), F(3), F(4)}));
    EXPECT_EQ(h->getDefaultMeterMode(T(0x00DD)), F(3));
    EXPECT_FALSE(h->isFocusModeAvailable(T(0x00DD)));
    EXPECT_EQ(h->getDefaultFocusMode(T(0x00DD)), F(0));
    EXPECT_FALSE(h->isMeterModeAvailable(T(0x0116)));
    EXPECT_EQ(h->getSupportedFocusModes(T(0x0116)), (QSet<F>{F(0), F(1), F(2)}));
    EXPECT_EQ(h->getDefaultFocusMode(T(0x0116)), F(1));
    EXPECT_EQ(h->getSupportedMeterModes(T(0x00C7)), (QSet<F>{F(0), F(1)}));
    EXPECT_FALSE(h->isMeterModeSupported(T(0x00C7), F(4)));
    EXPECT_TRUE(h->isMeterModeSupported(T(0x00C7), F(1)));
    EXPECT_TRUE(h->getSupportedMeterModes(kUnknownDeviceType).isEmpty());
    EXPECT_TRUE(h->getSupportedFocusModes(kUnknownDeviceType).isEmpty());
    EXPECT_FALSE(h->isMeterModeAvailable(kUnknownDeviceType));
    EXPECT_FALSE(h->isFocusModeSupported(kUnknownDeviceType, F(0)));
    EXPECT_EQ(h->getMeterModeSupportedDeviceTypes(),
              (QList<DeviceType>{T(0x00C6), T(0x00C7), T(0x00C8), T(0x00DD), T(0x00FC), T(0x0126), T(0x0128)}));
    EXPECT_EQ(h->getFocusModeSupportedDeviceTypes(), (QList<DeviceType>{T(0x00FC), T(0x0116), T(0x0128)}));
}

TEST_F(DeviceTablesTest, MappedDevicesAnswerAsTheirTemplate)
{
    mapDevices(R"({"devices":[{"pid":"0x1234","templatePid":"00c0"},{"pid":"0x2345","templatePid":"0x0128"},
                              {"pid":"0x3456","templatePid":"0x0116"}]})");
    auto* c = DeviceCapabilityConfig::Instance();
    EXPECT_EQ(c->getCapabilities(T(0x1234)), c->getCapabilities(T(0x00C0)));
    EXPECT_TRUE(c->hasCapability(T(0x1234), CAP_POWER_ON_POS));
    EXPECT_TRUE(c->hasCapability(T(0x3456), CAP_ROLL_AXIS));
    EXPECT_EQ(c->getDevicesWithCapability(CAP_ROLL_AXIS), QList<DeviceType>{T(0x0116)});

    auto* h = DeviceCtrlConfigHelper::Instance();
    EXPECT_EQ(h->getSupportedMeterModes(T(0x1234)), h->getSupportedMeterModes(T(0x00C0)));
    EXPECT_EQ(h->getSupportedMeterModes(T(0x2345)), (QSet<FocusMode>{FocusMode(0), FocusMode(2)}));
    EXPECT_EQ(h->getSupportedFocusModes(T(0x2345)), (QSet<FocusMode>{FocusMode(0), FocusMode(2)}));
    EXPECT_EQ(h->getDefaultMeterMode(T(0x2345)), FocusMode(0));
    EXPECT_FALSE(h->getMeterModeSupportedDeviceTypes().contains(T(0x2345)));

    VideoDeviceInfo info;
    EXPECT_EQ(VideoDeviceInfo::generateDeviceName(T(0x1234)), QStringLiteral("DRAVIK"));
    EXPECT_EQ(info.generateDeviceImgUrl(T(0x1234)), QStringLiteral(":res2/data/image/picture/device/Dravik.png"));
    info.setDeviceType(T(0x3456));
    EXPECT_EQ(info.deviceRotateImgUrl(),
              QStringLiteral("qrc:res2/data/image/picture/device_rotate/Dravik_Pro.png"));

    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x1234)), 7);
    EXPECT_TRUE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x1234)));

    // The picture-quirk lists are not resolved.
    EXPECT_EQ(ImageSourceLoader::getFilterType(T(0x1234)), T(0x1234));
}

TEST_F(DeviceTablesTest, BuiltInPidMappedOntoAnotherModelAnswersAsTheTemplate)
{
    mapDevices(R"({"devices":[{"pid":"0x00C0","templatePid":"0x0116"}]})");
    auto* c = DeviceCapabilityConfig::Instance();
    EXPECT_EQ(c->getCapabilities(T(0x00C0)), c->getCapabilities(T(0x0116)));
    EXPECT_EQ(VideoDeviceInfo::generateDeviceName(T(0x00C0)), QStringLiteral("DRAVIK Pro"));
    EXPECT_EQ(DeviceCtrlConfigHelper::Instance()->getDefaultFocusMode(T(0x00C0)), FocusMode(1));
    // Its own supported row and upgrade row stay.
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00C0)), 7);
}

TEST(ImageSourceLoaderTest, ModelQuirks)
{
    EXPECT_EQ(ImageSourceLoader::getFilterType(T(0x0116)), T(0x0116));
    EXPECT_EQ(ImageSourceLoader::getFilterType(kUnknownDeviceType), T(0x00C0));
    EXPECT_EQ(ImageSourceLoader::getFilterType(T(0x00E5)), T(0x00E5));
    for (quint32 t : {0x00C0u, 0x00C6u, 0x00C7u, 0x00C8u, 0x00E1u, 0x00E6u, 0x0111u, 0x0137u, 0x7609u}) {
        EXPECT_EQ(ImageSourceLoader::getFilterType(T(t)), T(0x00C0)) << std::hex << t;
    }
    struct Case { quint32 type; bool oldHid; bool uvcFlip; } cases[] = {
        {0x00E6, true, true}, {0x0110, true, false}, {0x0111, false, true}, {0x009B, true, false},
        {0x00A5, true, true}, {0x00E1, false, true}, {0x0137, false, true}, {0x00C0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageSourceLoader::checkIsOldHIDProtocol(T(c.type)), c.oldHid) << std::hex << c.type;
        EXPECT_EQ(ImageSourceLoader::checkFlipIsUVCControl(T(c.type)), c.uvcFlip) << std::hex << c.type;
    }
}

TEST(ImageSourceLoaderTest, JsonListings)
{
    EXPECT_TRUE(ImageSourceLoader::getFilterJsons().isEmpty());
    EXPECT_TRUE(ImageSourceLoader::getFilterJsonsByPath(QStringLiteral("/nonexistent/folder")).isEmpty());
    QTemporaryDir dir;
    for (const char* name : {"b.json", "A.json", "c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("d.json"));
    EXPECT_EQ(ImageSourceLoader::getFilterJsonsByPath(dir.path()),
              (QStringList{dir.filePath(QStringLiteral("A.json")), dir.filePath(QStringLiteral("b.json"))}));
}

namespace {

// Values of the supported children, recursively, as the device page keeps them.
QStringList keptValues(const QList<DeviceModuleConfig>& nodes, DeviceType type)
{
    QStringList out;
    for (const DeviceModuleConfig& n : nodes) {
        if (!n.isDeviceSupported(type)) {
            continue;
        }
        out << n.value();
        for (const QString& v : keptValues(n.children(), type)) {
            out << n.value() + QLatin1Char('/') + v;
        }
    }
    return out;
}

}  // namespace

TEST_F(DeviceTablesTest, DevicePageTree)
{
    const auto groups = DeviceModuleManage::Instance()->getFullDeviceModules();
    QStringList values;
    for (const auto& g : groups) {
        values << g.value();
        EXPECT_EQ(g.icon(), QStringLiteral(":res2/data/image/icon/device_page/device_opt/") + g.value() +
                                QStringLiteral(".svg"));
    }
    EXPECT_EQ(values, (QStringList{"view", "effects", "advanced", "assistance", "status"}));
    EXPECT_EQ(groups[2].requiredCapabilities(), quint64(CAP_MULTI_SPECTRAL));
    EXPECT_EQ(groups[2].capabilityMatchMode(), MatchAny);
    EXPECT_EQ(groups[0].disConnectedChildren().size(), 1);
    EXPECT_EQ(groups[0].disConnectedChildren()[0].value(), QStringLiteral("disConnected"));
    EXPECT_EQ(groups[4].disConnectedChildren().size(), 5);
    EXPECT_EQ(groups[1].children().size(), 10);
    EXPECT_EQ(groups[3].children().size(), 15);

    // 0x0140 has bits 0, 1, 8-10, 12, 19, 26, 36, 37.
    EXPECT_EQ(keptValues(groups, T(0x0140)),
              (QStringList{"effects", "effects/uvcParamExposure", "effects/uvcAdvanceAntiFlicker",
                           "effects/uvcParamColor", "effects/uvcAdvanceTitle", "effects/effectsRestore",
                           "assistance", "assistance/microphoneWired", "status", "status/wiredDeviceStatus"}));
    // 0x00FC has the multispectral bit; 0x00C0 does not.
    EXPECT_TRUE(keptValues(groups, T(0x00FC)).contains(QStringLiteral("advanced/detailEnhancement")));
    EXPECT_FALSE(keptValues(groups, T(0x00C0)).contains(QStringLiteral("advanced")));
    EXPECT_TRUE(keptValues(groups, kUnknownDeviceType).isEmpty());
}

TEST(DeviceModuleConfigTest, LeafRules)
{
    DeviceModuleConfig open;
    EXPECT_TRUE(open.isDeviceSupported(kUnknownDeviceType));
    DeviceModuleConfig only;
    only.addPermissionDeviceType(T(0x00DD));
    only.addPermissionDeviceType(T(0x00DD));
    EXPECT_EQ(only.permissionDeviceTypes().size(), 1);
    EXPECT_TRUE(only.isDeviceSupported(T(0x00DD)));
    EXPECT_FALSE(only.isDeviceSupported(T(0x00C0)));
    DeviceModuleConfig gated;
    gated.setRequiredCapabilities(CAP_UVC_PARAM, MatchAll);
    gated.addPermissionDeviceType(T(0x00DD));
    EXPECT_TRUE(gated.isDeviceSupported(T(0x0140)));  // the mask decides, not the list
}
