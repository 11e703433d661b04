/*
 * Feeds single device reports (microphone, battery, charging, serial numbers, firmware version,
 * name, power-on mode) into device control and checks what ends up in the registry. Each test
 * builds its own fixture with one device "K", calls a setter, reads the record back and counts the
 * change signals. The key "absent" shows which setters need a registered device and which do not.
 * For the gain, the range has to be set first, because both the stored gain and the derived volume
 * depend on it.
 */
#include "DeviceControlManage.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// "K" is registered without a microphone or firmware record, so the tests can watch the first
// setter create one.
struct RecordsFixture {
    RecordsFixture() : reg(f.make()), ctrl(&reg) { reg.addVideoDevice(makeDevice("K", 0x00DD, 1, 1, 3)); }
    VideoDeviceInfo device() const { return *reg.findVideoDeviceByKey("K"); }
    // Dereferences the optional record, so it may be called only after a microphone setter has
    // stored one.
    DeviceMicInfo mic() const { return *device().deviceMicInfo(); }
    void setRange(float min, float max) { ctrl.setDeviceMicGainRangeConfig("K", min, max); }

    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
};

// One decimal with halves away from zero, as Python's decimal module computes it.
QStringList pythonOneDecimal(const QStringList& values)
{
    // What follows the script text arrives as sys.argv[1:]. The values stay text all the way into
    // Decimal, so 2.25 is an exact half and becomes 2.3, with no binary rounding in between.
    QStringList args = {"-c",
                        "import sys\n"
                        "from decimal import Decimal, ROUND_HALF_UP\n"
                        "for v in sys.argv[1:]: print(Decimal(v).quantize(Decimal('0.1'), rounding=ROUND_HALF_UP))\n"};
    args << values;
    QProcess py;
    py.start("/usr/bin/python3", args);
    // A failed start, a timeout and a non-zero exit all give an empty list, which the caller
    // notices by its size.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(DeviceControlRecords, GainKeepsOneDecimalHalvesAwayFromZero)
{
    // Several values are halves that a float cannot hold exactly: -0.35 is stored as about
    // -0.34999999 and 7.45 as about 7.4499998, yet -0.4 and 7.5 are expected. Rounding the raw
    // float value would miss them.
    const QStringList gains = {"3.14159", "2.25", "-2.25", "0.05", "-0.35", "7.45", "12", "-6.04", "1.96", "-0.04"};
    const QStringList expected = pythonOneDecimal(gains);
    ASSERT_EQ(expected.size(), gains.size()) << "python3 with the decimal module is needed";
    RecordsFixture fx;
    // The range is wide enough to contain every gain in the list, so rounding is the only change
    // under test.
    fx.setRange(-100, 100);
    for (int i = 0; i < gains.size(); ++i) {
        // A volume other than 0 is stored as given, which keeps the volume calculation out of this
        // test.
        fx.ctrl.setDeviceMicGainConfig("K", gains[i].toFloat(), 0.5f);
        EXPECT_FLOAT_EQ(fx.mic().deviceMicGain(), expected[i].toFloat()) << gains[i].toStdString();
    }
}

TEST(DeviceControlRecords, GainFoldAndVolumeFromTheGainRange)
{
    struct Case {
        // A volume of 0 asks for one derived from the gain's place in the range.
        float min, max, gain, volume;
        float storedGain, storedVolume;
    };
    // A gain above 127 that exceeds the maximum is read as a signed byte: 250 - 256 = -6, and the
    // volume is (-6 + 12) / 24 = 0.25. Clamping affects only the volume: gain 20 stays 20 while
    // its volume becomes 1. With 5..5 the span is 0, so there is nothing to divide by.
    const Case cases[] = {
        {-12, 12, 250, 0, -6, 0.25f},  // a signed byte the range does not reach
        {0, 250, 250, 0, 250, 1.0f},   // the range reaches it: kept
        {-12, 300, 250, 0.5f, 250, 0.5f},
        {-12, 12, 3, 0.5f, 3, 0.5f},  // a given volume is kept whatever the gain
        {-12, 12, 20, 0, 20, 1.0f},   // clamped to the range
        {-12, 12, -20, 0, -20, 0.0f},
        {-12, 12, 0, 0, 0, 0.5f},
        {5, 5, 3, 0, 3, 0.0f},         // an empty range keeps volume 0
        {-12, 12, 127, 0, 127, 1.0f},  // not above 127: no fold
    };
    for (const Case& c : cases) {
        RecordsFixture fx;
        // Must come before the gain, since the fold and the volume use the stored range.
        fx.setRange(c.min, c.max);
        vn::test::LogCapture log;
        fx.ctrl.setDeviceMicGainConfig("K", c.gain, c.volume);
        EXPECT_FLOAT_EQ(fx.mic().deviceMicGain(), c.storedGain) << c.gain << " in " << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(fx.mic().deviceVolume(), c.storedVolume) << c.gain << " in " << c.min << ".." << c.max;
        EXPECT_EQ(log.count("gain:", QtInfoMsg), 1);
        EXPECT_EQ(log.count("setDeviceMicGainConfig, volume:", QtInfoMsg), 1);
    }
    RecordsFixture fx;
    vn::test::LogCapture log;
    // The capture already runs here, unlike in the loop, so the range's own log line can be
    // checked too.
    fx.setRange(-12, 12);
    fx.ctrl.setDeviceMicGainConfig("K", 250, 0);
    EXPECT_TRUE(log.contains("gain: 250 | realGain: -6"));
    EXPECT_TRUE(log.contains("setDeviceMicGainConfig, volume: 0 | newVolume: 0.25"));
    EXPECT_TRUE(log.contains("setDeviceMicGainRangeConfig, gainMin: -12 | gainMax: 12"));
}

// Each setter is called for an unknown key, then twice for "K" with the same value.
TEST(DeviceControlRecords, MicrophoneMembersCreateTheRecordAndAlwaysStore)
{
    using Op = std::function<void(DeviceControlManage&, const QString&)>;
    using Check = std::function<bool(const DeviceMicInfo&)>;
    struct Row {
        const char* name;
        Op op;
        Check check;
    };
    const Row rows[] = {
        {"type", [](auto& m, auto& k) { m.setDeviceMicTypeConfig(k, DeviceMicType::External); },
         [](const DeviceMicInfo& i) { return i.deviceMicType() == DeviceMicType::External; }},
        {"gain", [](auto& m, auto& k) { m.setDeviceMicGainConfig(k, 1.5f, 0.75f); },
         [](const DeviceMicInfo& i) { return i.deviceMicGain() == 1.5f && i.deviceVolume() == 0.75f; }},
        {"range", [](auto& m, auto& k) { m.setDeviceMicGainRangeConfig(k, -8, 9); },
         [](const DeviceMicInfo& i) { return i.deviceMicGainMin() == -8 && i.deviceMicGainMax() == 9; }},
        {"autoGain", [](auto& m, auto& k) { m.setDeviceMicIsAutoGainConfig(k, false); },
         [](const DeviceMicInfo& i) { return !i.isAutoGain(); }},
        {"mute", [](auto& m, auto& k) { m.setDeviceMicIsMuteConfig(k, true); },
         [](const DeviceMicInfo& i) { return i.isMute(); }},
    };
    for (const Row& row : rows) {
        RecordsFixture fx;
        ASSERT_FALSE(fx.device().deviceMicInfo().has_value());
        QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceMicInfoChanged);
        row.op(fx.ctrl, "absent");
        EXPECT_EQ(stores.count(), 0) << row.name;
        row.op(fx.ctrl, "K");
        ASSERT_TRUE(fx.device().deviceMicInfo().has_value()) << row.name;
        EXPECT_TRUE(row.check(fx.mic())) << row.name;
        row.op(fx.ctrl, "K");
        // The second call changed nothing but was stored and announced as well: these setters do
        // not filter out equal values.
        ASSERT_EQ(stores.count(), 2) << row.name;
        EXPECT_EQ(stores.at(1).at(0).toString(), "K");
        EXPECT_TRUE(row.check(*stores.at(1).at(1).value<std::optional<DeviceMicInfo>>())) << row.name;
    }
}

TEST(DeviceControlRecords, BatteryLevelRoundsUpToTens)
{
    // Levels round up to the next ten and stop at 100: 11 gives 20, 95 gives 100. The last value
    // guards the order of steps: adding 9 to 0xFFFFFFFF in 32 bits wraps to 8, which would round
    // to 0, so large levels have to be capped first.
    const std::pair<unsigned int, int> cases[] = {{0, 0},     {5, 10},  {10, 10},  {11, 20},          {95, 100},
                                                  {150, 100}, {90, 90}, {91, 100}, {0xFFFFFFFFu, 100}};
    RecordsFixture fx;
    QSignalSpy levels(&fx.reg, &VideoDeviceManage::sigDeviceBatteryLevelChanged);
    for (const auto& [level, stored] : cases) {
        fx.ctrl.setBatteryLevelConfig("K", level);
        EXPECT_EQ(int(fx.device().batteryLevel()), stored) << level;
        EXPECT_EQ(int(levels.last().at(1).value<quint8>()), stored) << level;
    }
    fx.ctrl.setBatteryLevelConfig("absent", 50);
    // One signal per case, even where the stored level repeats, as with 5 and 10 or 95 and 150.
    // The unknown key adds none.
    EXPECT_EQ(levels.count(), qsizetype(std::size(cases)));
}

TEST(DeviceControlRecords, ChargingAndUsbInsertedOnlyForRegisteredDevices)
{
    RecordsFixture fx;
    QSignalSpy charging(&fx.reg, &VideoDeviceManage::sigDeviceIsChargingChanged);
    QSignalSpy inserted(&fx.reg, &VideoDeviceManage::sigDeviceIsUsbInsertedChanged);
    fx.ctrl.setChargeStatusConfig("absent", true);
    fx.ctrl.setUsbInsertStatusConfig("absent", true);
    // Counts cannot be negative, so a sum of 0 means that neither signal came.
    EXPECT_EQ(charging.count() + inserted.count(), 0);
    fx.ctrl.setChargeStatusConfig("K", true);
    fx.ctrl.setUsbInsertStatusConfig("K", true);
    EXPECT_TRUE(fx.device().isCharging());
    EXPECT_TRUE(fx.device().isUsbInserted());
    EXPECT_EQ(charging.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
}

TEST(DeviceControlRecords, SerialNumbers)
{
    // Five NUL characters, so the text is not empty although it shows nothing.
    const QString nuls(5, QChar(0));
    RecordsFixture fx;
    QSignalSpy sns(&fx.reg, &VideoDeviceManage::sigDeviceSnChanged);
    fx.ctrl.setSnConfig("K", nuls, SnType::Device);
    EXPECT_EQ(fx.device().deviceSn(), "000000000000");
    // NULs are dropped inside the text as well as at its end.
    fx.ctrl.setSnConfig("K", QStringLiteral("AB") + QChar(0) + "C" + QChar(0), SnType::Device);
    EXPECT_EQ(fx.device().deviceSn(), "ABC");
    // A package serial number goes to the registry as sent; the registry's own rule
    // turns a text of NULs into "--", where the device rule above gives twelve zeros.
    fx.ctrl.setSnConfig("K", "PKG123", SnType::Package);
    EXPECT_EQ(fx.device().packageSn(), "PKG123");
    fx.ctrl.setSnConfig("K", nuls, SnType::Package);
    EXPECT_EQ(fx.device().packageSn(), "--");
    EXPECT_EQ(fx.device().deviceSn(), "ABC");
    // Both kinds of serial number share this signal: two device sets and two package sets.
    ASSERT_EQ(sns.count(), 4);
    // A type that is neither Device nor Package stores nothing, even for a registered key.
    fx.ctrl.setSnConfig("K", "X", SnType(2));
    fx.ctrl.setSnConfig("absent", "X", SnType::Device);
    EXPECT_EQ(sns.count(), 4);
}

TEST(DeviceControlRecords, MajorVersionCreatesTheFirmwareRecordAndStoresEveryCall)
{
    RecordsFixture fx;
    QSignalSpy configs(&fx.reg, &VideoDeviceManage::sigFirewareConfigChanged);
    QSignalSpy majors(&fx.reg, &VideoDeviceManage::sigMajorVerChanged);
    fx.ctrl.setDeviceMajorVerConfig("absent", "2");
    EXPECT_EQ(configs.count(), 0);
    fx.ctrl.setDeviceMajorVerConfig("K", "2");
    fx.ctrl.setDeviceMajorVerConfig("K", "2");
    ASSERT_TRUE(fx.device().firmwareConfig().has_value());
    EXPECT_EQ(fx.device().firmwareConfig()->majorVer(), "2");
    // The whole record is stored on both calls, but the version signal comes only when the version
    // differs from the stored one.
    EXPECT_EQ(configs.count(), 2);
    EXPECT_EQ(majors.count(), 1);
}

TEST(DeviceControlRecords, NameAndPowerOnModeNeedNoRegisteredDevice)
{
    RecordsFixture fx;
    QSignalSpy names(&fx.reg, &VideoDeviceManage::sigCustomDeviceNameChanged);
    // This signal comes from device control, whereas the name signal above comes from the
    // registry.
    QSignalSpy modes(&fx.ctrl, &DeviceControlManage::sigPowerOnDefaultPosModeChanged);
    fx.ctrl.setCustomDeviceNameConfig("absent", "Desk");
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), "absent");
    fx.ctrl.setCustomDeviceNameConfig("K", "Desk");
    EXPECT_EQ(fx.device().customDeviceName(), "Desk");
    fx.ctrl.setPowerOnDefaultPosModeConfig("absent", DefaultPosMode::User);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toString(), "absent");
    EXPECT_EQ(modes.at(0).at(1).value<DefaultPosMode>(), DefaultPosMode::User);
}
