/*
 * Table-driven checks of the formatting and conversion helpers: times, byte sizes, versions, build
 * information and the light type derived from a colour. The rows lean towards edges such as zero,
 * negative and oversized input. Where an argument gets corrected, a log capture counts the
 * warnings as well.
 */
#include "AppConfig.h"
#include "CommonUtils.h"
#include "TimeStrUtils.h"
#include "TypeConversion.h"
#include "VersionUtil.h"
#include "VnTestSupport.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(TimeStr, RecordTimeTable)
{
    // Hours neither wrap at a day nor stop at two digits: 360000 seconds are 100 hours. 3661 is
    // 3600 + 60 + 1, one of each part.
    const std::pair<int, const char*> cases[] = {{0, "00:00:00"}, {3661, "01:01:01"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(TimeStrUtils::instance()->getRecordTimeStr(s), text) << s;
    // Date and time down to the second take 14 digits and the milliseconds three more, so the
    // shape can be checked without knowing the time.
    EXPECT_TRUE(QRegularExpression("^\\d{17}$").match(TimeStrUtils::instance()->getCurrentTimeWithMs()).hasMatch());
}

TEST(TypeConversion, BytesToUnitTable)
{
    // Units step by 1024: 1610612736 / 1073741824 is 1.50 GB. Decimals outside 0 to 10 are
    // corrected with one warning, so 12 prints ten places and -1 prints none. A negative size
    // becomes "0 GB" with a warning, yet passes unchanged in Bytes.
    struct Case {
        qint64 bytes;
        TypeConversion::StorageUnit unit;
        int decimals;
        const char* text;
        int warnings;
    } cases[] = {
        {1610612736, TypeConversion::GB, 2, "1.50 GB", 0},
        {0, TypeConversion::GB, 2, "0.00 GB", 0},
        {1536, TypeConversion::KB, 0, "2 KB", 0},
        {1536, TypeConversion::KB, 12, "1.5000000000 KB", 1},
        {1536, TypeConversion::KB, -1, "2 KB", 1},
        {-1, TypeConversion::GB, 2, "0 GB", 1},
        {-5, TypeConversion::Bytes, 0, "-5 Bytes", 0},
        {1099511627776ll * 3, TypeConversion::TB, 1, "3.0 TB", 0},
        {1048576 + 5243, TypeConversion::MB, 2, "1.01 MB", 0},
        {7, TypeConversion::StorageUnit(5), 0, "7 Unknown", 0},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps earlier warnings out of the count.
        vn::test::LogCapture log;
        EXPECT_EQ(TypeConversion::bytesToUnitString(c.bytes, c.unit, c.decimals), c.text) << c.bytes;
        EXPECT_EQ(log.count("[TypeConversion] ", QtWarningMsg), c.warnings) << c.text;
    }
    EXPECT_STREQ(QMetaEnum::fromType<TypeConversion::StorageUnit>().valueToKey(3), "GB");
}

TEST(TypeConversion, ClampWarnings)
{
    vn::test::LogCapture log;
    EXPECT_EQ(TypeConversion::clampDecimalPlaces(-3), 0);
    EXPECT_EQ(TypeConversion::clampDecimalPlaces(11), 10);
    // Ten is the limit itself and passes silently, so the two log lines come from -3 and 11.
    EXPECT_EQ(TypeConversion::clampDecimalPlaces(10), 10);
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.contains("小数位数不能为负数，已修正为0"));
    EXPECT_TRUE(log.contains("小数位数超过最大限制(10)，已修正为10"));
}

TEST(VersionUtil, ConvertVersionTable)
{
    // The parts are hexadecimal digits. Up to three digits give one digit per part, 0x123 as
    // 1.2.3; with four, the last two form one part without its leading zero, so 0x1203 is also
    // 1.2.3 and 0x1213 is 1.2.13.
    const std::pair<quint16, const char*> cases[] = {
        {0x5, "0.0.5"},     {0x0, "0.0.0"},     {0x23, "0.2.3"},     {0x123, "1.2.3"},    {0x1203, "1.2.3"},
        {0x1213, "1.2.13"}, {0xabcd, "a.b.cd"}, {0x0100, "1.0.0"},   {0x010a, "1.0.a"},   {0xffff, "f.f.ff"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(VersionUtil::convertVersion(v), text) << v;
}

TEST(VersionUtil, VersionFromTheBuildAndReleaseSuffix)
{
    vn::test::PrivateHome home;  // no appConfig.json: release mode
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(VersionUtil::getVersion()).hasMatch());
    EXPECT_EQ(VersionUtil::getVersionStr(), "V" + VersionUtil::getVersion());
    const QStringList parts = VersionUtil::getBuildInfoStr().split(' ');
    const QStringList names = {"main", "app", "qt", "av", "base", "usb", "upgrade", "netinfo",
                               "platform", "upgrade_sdk", "prebuilt", "scripts", "test", "tools", "style"};
    // The loop indexes both lists with one counter, so a different length has to stop the test
    // here.
    ASSERT_EQ(parts.size(), names.size());
    for (int i = 0; i < parts.size(); ++i)
        EXPECT_TRUE(QRegularExpression("^" + names[i] + ":([0-9a-f]{4,}(-dirty)?|unknown)$").match(parts[i]).hasMatch())
            << parts[i].toStdString();
}

TEST(CommonUtils, MorrinTable)
{
    struct Case {
        quint8 r, g, b;
        int type;
    } cases[] = {{255, 0, 0, 2}, {0, 145, 255, 0}, {0, 255, 0, 1}, {255, 255, 255, 2}};
    for (const auto& c : cases) {
        MorrinLightType t = MorrinLightType::Cool;
        CommonUtils::morrinFromRgbVal(t, c.r, c.g, c.b);
        EXPECT_EQ(int(t), c.type);
    }
}
