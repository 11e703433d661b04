#include "TestFixtures.h"
#include "UsbSupportDeviceUtils.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

namespace {

DeviceType T(quint32 v) { return toDeviceType(v); }

class BackdoorTest : public TablesTest {
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        BackdoorDeviceConfig::setConfigFolder(dir_.path() + QLatin1Char('/'));
        SupportDeviceConfig::initSupportDeviceConfig();
    }
    void writeFile(const QByteArray& content)
    {
        QFile f(dir_.filePath(QStringLiteral("deviceBackdoor.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST(BackdoorIdTest, ParsesNumbersAndHexText)
{
    struct Case { QJsonValue v; quint16 expected; } cases[] = {
        {QJsonValue(4660), 0x1234},   {QJsonValue(192), 0x00C0},     {QJsonValue(301), 0x12D},
        {QJsonValue(QStringLiteral("301")), 0x301},                   {QJsonValue(QStringLiteral("0x1234")), 0x1234},
        {QJsonValue(QStringLiteral("00c0")), 0x00C0},                 {QJsonValue(QStringLiteral(" 0XFFFF ")), 0xFFFF},
        {QJsonValue(QStringLiteral("12G4")), 0},                       {QJsonValue(0), 0},
        {QJsonValue(70000), 0},       {QJsonValue(65535), 0xFFFF},   {QJsonValue(1.5), 0},
        {QJsonValue(-3), 0},          {QJsonValue(QStringLiteral("0x10000")), 0},
        {QJsonValue(QStringLiteral("")), 0},                           {QJsonValue(true), 0},
        {QJsonValue(QJsonArray{1}), 0}, {QJsonValue(QJsonValue::Undefined), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackdoorDeviceConfig::parseBackdoorId(c.v), c.expected) << c.v.toVariant().toString().toStdString();
    }
}

TEST_F(BackdoorTest, NoFileLogsOnceAndMapsNothing)
{
    vn::test::LogCapture log;
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] no backdoor file, skip:"), QtInfoMsg), 1);
    EXPECT_TRUE(BackdoorDeviceConfig::isEmpty());
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1234)), T(0x1234));
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 93);
}

TEST_F(BackdoorTest, MalformedFilesAreRefused)
{
    for (const QByteArray& content : {QByteArray("[]"), QByteArray("this is not json")}) {
        BackdoorDeviceConfig::reset();
        writeFile(content);
        vn::test::LogCapture log;
        BackdoorDeviceConfig::load();
        EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] parse failed, backdoor not applied:"), QtWarningMsg), 1)
            << content.constData();
        EXPECT_TRUE(BackdoorDeviceConfig::isEmpty());
    }
}

TEST_F(BackdoorTest, LoadReadsTheFileOnlyOnce)
{
    writeFile(R"({"devices":[{"pid":"0x1234","templatePid":"00c0"}]})");
    BackdoorDeviceConfig::load();
    writeFile(R"({"devices":[{"pid":"0x1235","templatePid":"00c0"}]})");
    BackdoorDeviceConfig::load();
    ASSERT_EQ(BackdoorDeviceConfig::entries().size(), 1);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].pid, 0x1234);
}

TEST_F(BackdoorTest, MappedDeviceIsListedAsItsTemplate)
{
    writeFile(R"({"devices":[{"pid":"0x1234","templatePid":"00c0","note":"reflashed"}]})");
    vn::test::LogCapture log;
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] backdoor device registered, vid: 328f | pid: 1234 | "
                                       "templatePid: c0 | note: reflashed"),
                        QtWarningMsg),
              1);
    EXPECT_EQ(log.count(QStringLiteral("[SupportDeviceConfig] backdoor device applied, pid: 1234 | template: c0 | "
                                       "note: reflashed"),
                        QtWarningMsg),
              1);

    ASSERT_EQ(BackdoorDeviceConfig::entries().size(), 1);
    const BackdoorDeviceEntry e = BackdoorDeviceConfig::entries()[0];
    EXPECT_EQ(e.vid, 0x328F);
    EXPECT_EQ(e.pid, 0x1234);
    EXPECT_EQ(e.templatePid, T(0x00C0));
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1234)), T(0x00C0));
    EXPECT_TRUE(BackdoorDeviceConfig::isBackdoorDevice(T(0x1234)));

    const auto list = SupportDeviceConfig::getSupportDevices();
    ASSERT_EQ(list.size(), 94);
    const UsbSupportDevice row = list.last();
    EXPECT_EQ(row.vendorId, 0x328F);
    EXPECT_EQ(row.productId, 0x1234);
    EXPECT_EQ(row.kind, 1);
    EXPECT_EQ(row.usagePage, 0x0083);
    EXPECT_EQ(row.protocolVer, 2);
    EXPECT_EQ(row.flags, 0x07);

    const QSet<UsbSupportDevice> set(list.cbegin(), list.cend());
    EXPECT_TRUE(UsbSupportDeviceUtils::needSupport(set, 0x328F, 0x1234));
    EXPECT_EQ(UsbSupportDeviceUtils::getDeviceHidUsagePage(set, 0x328F, 0x1234), 0x0083);
    EXPECT_EQ(UsbSupportDeviceUtils::getHidProtocolVer(set, 0x328F, 0x1234), 2);
    EXPECT_TRUE(UsbSupportDeviceUtils::isSupportHid(set, 0x328F, 0x1234));

    // The HID protocol of the mapped device is its template's.
    EXPECT_EQ(SupportDeviceConfig::getHidProtocolVer(0x328F, 0x1234), 2);
    EXPECT_EQ(SupportDeviceConfig::getHidProtocolVer(0x1111, 0x1234), 0);

    EXPECT_FALSE(SupportDeviceConfig::isUnknownDeviceType(T(0x1234)));
    EXPECT_TRUE(SupportDeviceConfig::isSupportUpgradeDevice(T(0x1234)));
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x1234)), 7);
    EXPECT_EQ(SupportDeviceConfig::getConfigUrlWithType(T(0x1234), true),
              SupportDeviceConfig::getConfigUrlWithType(T(0x00C0), true));
    const auto desc = SupportDeviceConfig::upgControllerSpec(T(0x1234));
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(desc->type, UpgControllerType::Dravik);
    EXPECT_EQ(desc->variant, 1);
    EXPECT_EQ(SupportDeviceConfig::upgradeConfig(T(0x1234))->productId, 0x1234u);
}

TEST_F(BackdoorTest, DecimalNumbersAndExplicitVid)
{
    writeFile(R"({"devices":[{"vid":4660,"pid":4660,"templatePid":192}]})");
    SupportDeviceConfig::applyBackdoorDevices();
    ASSERT_EQ(BackdoorDeviceConfig::entries().size(), 1);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].vid, 0x1234);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].pid, 0x1234);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].templatePid, T(0x00C0));
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().last().vendorId, 0x1234);
}

TEST_F(BackdoorTest, InvalidEqualAndDuplicateEntriesAreSkippedWithWarnings)
{
    writeFile(R"({"devices":[
        {"pid":"12G4","templatePid":"00c0"},
        {"pid":0,"templatePid":"00c0"},
        {"pid":70000,"templatePid":"00c0"},
        {"templatePid":"00c0"},
        {"pid":"0x2000","templatePid":"00c0","vid":"zz"},
        "not an object",
        {"pid":"0x00c0","templatePid":"0x00c0"},
        {"pid":"0x1234","templatePid":"00c0","note":"first"},
        {"pid":"0x1234","templatePid":"0116","note":"second"}
    ]})");
    vn::test::LogCapture log;
    BackdoorDeviceConfig::load();
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] skip invalid entry:"), QtWarningMsg), 6);
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] skip invalid entry: {\"pid\":\"12G4\""), QtWarningMsg), 1);
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] pid equals templatePid, skip: c0"), QtWarningMsg), 1);
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] duplicated pid, skip: 1234"), QtWarningMsg), 1);
    ASSERT_EQ(BackdoorDeviceConfig::entries().size(), 1);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].note, QStringLiteral("first"));
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1234)), T(0x00C0));
}

TEST_F(BackdoorTest, TemplateThatIsNoSupportedRowIsSkippedButStillResolves)
{
    writeFile(R"({"devices":[{"pid":"0x1234","templatePid":"0x00DE"}]})");
    vn::test::LogCapture log;
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(log.count(QStringLiteral("[SupportDeviceConfig] backdoor template not found, skip pid: 1234 | templatePid: de"),
                        QtWarningMsg),
              1);
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 93);
    EXPECT_TRUE(SupportDeviceConfig::isUnknownDeviceType(T(0x1234)));
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1234)), T(0x00DE));
}

TEST_F(BackdoorTest, TemplateWithoutUpgradeRowIsAppliedWithoutFlashBack)
{
    writeFile(R"({"devices":[{"pid":"0x1234","templatePid":"0x00C6"}]})");
    vn::test::LogCapture log;
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(log.count(QStringLiteral(
                  "[SupportDeviceConfig] backdoor template has no upgrade config, cannot flash back, pid: 1234"),
                        QtWarningMsg),
              1);
    EXPECT_EQ(log.count(QStringLiteral("[SupportDeviceConfig] backdoor device applied, pid: 1234")), 1);
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 94);
    EXPECT_FALSE(SupportDeviceConfig::upgradeConfig(T(0x1234)).has_value());
    EXPECT_EQ(SupportDeviceConfig::createUpgController(T(0x1234)), nullptr);
}

TEST_F(BackdoorTest, BuiltInPidIsNotReplacedButListedTwice)
{
    writeFile(R"({"devices":[{"pid":"0x00C0","templatePid":"0x0116"}]})");
    vn::test::LogCapture log;
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(log.count(QStringLiteral("[SupportDeviceConfig] backdoor pid already in support list, skip: c0"),
                        QtWarningMsg),
              1);
    const auto list = SupportDeviceConfig::getSupportDevices();
    ASSERT_EQ(list.size(), 94);
    EXPECT_EQ(list.last().productId, 0x00C0);
    EXPECT_EQ(list.last().vendorId, 0x328F);
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x00C0)), T(0x0116));
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x00C0)), 7);
}

TEST_F(BackdoorTest, ChainedTemplateResolvesOneStepOnly)
{
    writeFile(R"({"devices":[{"pid":"0x1234","templatePid":"0x00C0"},{"pid":"0x1235","templatePid":"0x1234"}]})");
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 95);
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1235)), T(0x1234));
    EXPECT_EQ(SupportDeviceConfig::getUpgradeFileCount(T(0x1235)), 7);
}

TEST_F(BackdoorTest, NoRecognisedModelStaysUnknownEvenWhenMapped)
{
    writeFile(R"({"devices":[{"pid":"0xFFFF","templatePid":"0x00C0"}]})");
    SupportDeviceConfig::applyBackdoorDevices();
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 94);
    EXPECT_TRUE(SupportDeviceConfig::isUnknownDeviceType(kUnknownDeviceType));
}

TEST_F(BackdoorTest, DocumentEntryRegistersLikeTheFileAndLoadsOnce)
{
    writeFile(R"({"devices":[{"pid":"0x1235","templatePid":"00c0"}]})");
    BackdoorDeviceConfig::loadDocument(QJsonDocument::fromJson(R"({"devices":[{"pid":"0x1234","templatePid":"00c0"}]})"));
    SupportDeviceConfig::applyBackdoorDevices();  // loads no more: the file's mapping stays out
    ASSERT_EQ(BackdoorDeviceConfig::entries().size(), 1);
    EXPECT_EQ(BackdoorDeviceConfig::entries()[0].vid, 0x328F);
    EXPECT_EQ(BackdoorDeviceConfig::resolveTemplate(T(0x1234)), T(0x00C0));
    EXPECT_FALSE(BackdoorDeviceConfig::isBackdoorDevice(T(0x1235)));
    EXPECT_EQ(SupportDeviceConfig::getSupportDevices().size(), 94);

    BackdoorDeviceConfig::reset();
    vn::test::LogCapture log;
    BackdoorDeviceConfig::loadDocument(QJsonDocument::fromJson("[]"));
    EXPECT_EQ(log.count(QStringLiteral("[BackdoorDeviceConfig] parse failed, backdoor not applied:"), QtWarningMsg), 1);
    EXPECT_TRUE(BackdoorDeviceConfig::isEmpty());
}
