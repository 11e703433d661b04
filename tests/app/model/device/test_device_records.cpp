#include "ConfiguringNetInfo.h"
#include "DeviceCtrlConfig.h"
#include "DeviceMicInfo.h"
#include "FillLightConfig.h"
#include "FirmwareConfig.h"
#include "LedIndicatorConfig.h"
#include "SDCardInfo.h"
#include "VideoDeviceInfo.h"
#include "VnDeviceSetting.h"
#include "WirelessNetworkInfo.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
DeviceType T(quint32 v) { return toDeviceType(v); }
}  // namespace

TEST(WirelessNetworkInfoTest, SignalLevelBoundaries)
{
    struct Case { int strength; int level; } cases[] = {
        {0, 3},    {-50, 3},  {-51, 2},  {-65, 2},  {-66, 1},  {-75, 1},  {-76, 0}, {-120, 0},
        {1, 0},    {171, 0},  {172, 1},  {186, 1},  {187, 2},  {206, 2},  {207, 3}, {255, 3},
    };
    const QString img[] = {QStringLiteral("qrc:res2/data/image/icon/wifi/gray.svg"),
                           QStringLiteral("qrc:res2/data/image/icon/wifi/wifi_1.svg"),
                           QStringLiteral("qrc:res2/data/image/icon/wifi/wifi_2.svg"),
                           QStringLiteral("qrc:res2/data/image/icon/wifi/wifi_3.svg")};
    for (const auto& c : cases) {
        WirelessNetworkInfo w;
        w.setSignalStrength(c.strength);
        EXPECT_EQ(int(w.signalStrengthLevel()), c.level) << c.strength;
        EXPECT_EQ(w.wifiLevelImg(), img[c.level]) << c.strength;
    }
    WirelessNetworkInfo w;
    EXPECT_EQ(int(w.getSignalLevelByValue(0)), 0);
    EXPECT_EQ(int(WirelessNetworkInfo::getSignalLevelByDbmVal(0)), 3);
    EXPECT_TRUE(w.wifiLevelImg().isEmpty());  // a new record has no image yet
    w.setSignalStrengthLevel(Order(5));
    EXPECT_EQ(int(w.signalStrengthLevel()), 5);
    EXPECT_TRUE(w.wifiLevelImg().isEmpty());
}

TEST(WirelessNetworkInfoTest, JsonReaderIsTolerant)
{
    WirelessNetworkInfo w;
    w.setSignalStrength(-40);
    w.fromJson({{"signalStrength", "180"}, {"ssid", 5}, {"ssidLen", 300}});
    EXPECT_EQ(w.signalStrength(), -40);
    EXPECT_EQ(int(w.signalStrengthLevel()), 3);
    EXPECT_TRUE(w.ssid().isEmpty());
    EXPECT_EQ(w.ssidLen(), 44);
    w.fromJson({{"signalStrength", 180}});
    EXPECT_EQ(int(w.signalStrengthLevel()), 1);

    WirelessNetworkInfo full;
    full.setSsid(QStringLiteral("office"));
    full.setMacAddress(QStringLiteral("0A:1B:2C:3D:4E:5F"));
    full.setSignalStrength(-60);
    full.setIsConnected(true);
    full.setIsEncrypted(true);
    full.setBssid(QStringLiteral("aa:bb"));
    full.setSsidLen(6);
    WirelessNetworkInfo back;
    back.fromJson(full.toJson());
    EXPECT_EQ(back, full);
}

TEST(ConfiguringNetInfoTest, SsidEntries)
{
    ConfiguringNetInfo c;
    c.setSsidConfig(QString(), true, false, QStringLiteral("x"));
    EXPECT_TRUE(c.ssidConfigs.isEmpty());
    c.setSsidConfig(QStringLiteral("b"), false, true, QStringLiteral("1"));
    c.setSsidConfig(QStringLiteral("A"), false, true, QStringLiteral("2"));
    c.setSsidConfig(QStringLiteral("a"), false, true, QStringLiteral("3"));
    c.setSsidConfig(QStringLiteral("b"), true, false, QStringLiteral("4"));
    EXPECT_EQ(c.getConfiguredSsidList(), (QList<QString>{"A", "a", "b"}));
    SsidConfigInfo out;
    ASSERT_TRUE(c.getSsidConfig(QStringLiteral("b"), out));
    EXPECT_TRUE(out.isSaved);
    EXPECT_FALSE(out.isEncrypted);
    EXPECT_EQ(out.psk, QStringLiteral("4"));
    SsidConfigInfo untouched{true, false, QStringLiteral("keep")};
    EXPECT_FALSE(c.getSsidConfig(QStringLiteral("zz"), untouched));
    EXPECT_EQ(untouched.psk, QStringLiteral("keep"));

    VideoDeviceInfo rec;
    rec.setConfiguringNetInfo(c);
    ConfiguringNetInfo copy = rec.configuringNetInfo();
    copy.clearAllSsidConfig();
    EXPECT_EQ(rec.configuringNetInfo().ssidConfigs.size(), 3);
    rec.setConfiguringNetInfo(copy);
    EXPECT_TRUE(rec.configuringNetInfo().ssidConfigs.isEmpty());
}

TEST(FirmwareConfigTest, AiFirmwareThresholds)
{
    struct Case { const char* text; bool powerOn; bool tracking; } cases[] = {
        {"1.1.9", true, true},     {"1.1.8", false, true},   {"1.1.10", true, true},  {"v1.1.9", true, true},
        {"V1.1.9", true, true},    {" 1.1.9 ", true, true},  {"1.1.1", false, true},  {"1.1.0", false, false},
        {"2.0.0", true, true},     {"1.1", false, false},    {"1.1.9.0", false, false},
        {"1.1.9-beta", false, false}, {"", false, false},   {"vv1.1.9", false, false},
    };
    for (const auto& c : cases) {
        FirmwareConfig f;
        f.setFirmwareVer(FirmwareModule(2), QString::fromLatin1(c.text));
        EXPECT_EQ(f.supportsPowerOnPos(), c.powerOn) << c.text;
        EXPECT_EQ(f.supportsObjectTrackingTargetId(), c.tracking) << c.text;
        EXPECT_EQ(f.supportsGestureAvailability(), c.tracking) << c.text;
    }
    FirmwareConfig f;
    f.fromJson({{"firmwareVersion2", 119}});
    EXPECT_TRUE(f.firmwareVersion2().isEmpty());
    EXPECT_FALSE(f.isAiFirmwareAtLeast(0, 0, 0));
}

TEST(FirmwareConfigTest, CombinedVersionAndJson)
{
    FirmwareConfig f;
    const QList<FirmwareModule> r4710 = {FirmwareModule(1), FirmwareModule(2), FirmwareModule(3), FirmwareModule(4),
                                         FirmwareModule(6)};
    EXPECT_EQ(f.generateAllVersions(T(0x00DD), r4710), QStringLiteral("0.0.0/0.0.0/0.0.0/0.0.0/0.0.0"));
    f.setFirmwareVer(FirmwareModule(3), QString());
    EXPECT_EQ(f.generateAllVersions(T(0x00DD), r4710), QStringLiteral("0.0.0/0.0.0/0.0.0/0.0.0"));
    EXPECT_EQ(f.generateAllVersions(T(0x00C0), {FirmwareModule(0)}), QString());

    FirmwareConfig g;
    g.setFirmwareVer(FirmwareModule(0), QStringLiteral("2.0.1"));
    g.setFirmwareVer(FirmwareModule(8), QStringLiteral("2.0.3"));
    EXPECT_EQ(g.generateAllVersions(T(0x00C0), {}), QStringLiteral("2.0.1/0.0.0/0.0.0/0.0.0/0.0.0/0.0.0/0.0.0"));

    const QJsonObject json = FirmwareConfig().toJson();
    EXPECT_EQ(json.size(), 9);
    for (const char* k : {"firmwareVersion1", "firmwareVersion2", "firmwareVersion3", "firmwareVersion4",
                          "firmwareVersion5", "firmwareVersion6", "firmwareVersion", "newestVersion"}) {
        EXPECT_EQ(json.value(QLatin1String(k)).toString(), QStringLiteral("0.0.0")) << k;
    }
    EXPECT_EQ(json.value(QLatin1String("majorVer")), QJsonValue(QString()));
    FirmwareConfig h;
    h.setMajorVer(QStringLiteral("3.1"));
    h.fromJson({{"newestVersion", "9.9.9"}});
    EXPECT_EQ(h.majorVer(), QStringLiteral("3.1"));
    EXPECT_EQ(h.firmwareVer(FirmwareModule(8)), QStringLiteral("9.9.9"));
    EXPECT_TRUE(h.firmwareVer(FirmwareModule(0)).isEmpty());
}

TEST(SDCardInfoTest, TextsAndPercentage)
{
    SDCardInfo empty;
    const QJsonObject e = empty.toJson();
    EXPECT_EQ(e.value(QLatin1String("totalSpaceStr")).toString(), QStringLiteral("0.00 GB"));
    EXPECT_EQ(e.value(QLatin1String("usedSpaceStr")).toString(), QStringLiteral("0.00 GB"));
    EXPECT_EQ(e.value(QLatin1String("spacePercent")).toInt(), 0);
    EXPECT_FALSE(e.value(QLatin1String("isMounted")).toBool());
    EXPECT_FALSE(e.contains(QLatin1String("isLowSpeed")));

    SDCardInfo card;
    card.totalSpace = 32ll << 30;
    card.usedSpace = 8ll << 30;
    const QJsonObject j = card.toJson();
    EXPECT_EQ(j.value(QLatin1String("totalSpaceStr")).toString(), QStringLiteral("32.00 GB"));
    EXPECT_EQ(j.value(QLatin1String("usedSpaceStr")).toString(), QStringLiteral("8.00 GB"));
    EXPECT_EQ(j.value(QLatin1String("spacePercent")).toInt(), 25);
    EXPECT_EQ(j.value(QLatin1String("totalSpace")).toInteger(), 32ll << 30);

    // Half away from zero (decimal ROUND_HALF_UP of bytes / 1024^3).
    struct Case { qint64 bytes; const char* text; } cases[] = {
        {5368709, "0.00 GB"},
        {134217728, "0.13 GB"},    // exactly 0.125
        {402653184, "0.38 GB"},    // exactly 0.375
        {671088640, "0.63 GB"},    // exactly 0.625
        {1610612736, "1.50 GB"},
        {63350767616, "59.00 GB"},
        {62813896704, "58.50 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdBytesToGbString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
    SDCardInfo over;
    over.totalSpace = 100;
    over.usedSpace = 300;  // 300 % wraps to 44
    EXPECT_EQ(over.spacePercent(), 44);
    over.usedSpace = 99;
    EXPECT_EQ(over.spacePercent(), 99);
}

TEST(SDCardRecordInfoTest, RecordingTimeBookkeeping)
{
    vn::ManualClock now(1000 * 1000);
    SDCardRecordInfo::setClockForTest(now);
    SDCardRecordInfo r;
    r.setSdRecordSta(RecordSta::Recording);
    EXPECT_EQ(r.lastRecordTime(), 1000);
    now.advance(10 * 1000);
    r.setSdRecordSta(RecordSta::Recording);  // unchanged: no new stamp
    EXPECT_EQ(r.lastRecordTime(), 1000);
    r.updateRecordingTime();
    EXPECT_EQ(r.totalRecordTime(), 10);
    EXPECT_EQ(r.lastRecordTime(), 1010);
    now.advance(5 * 1000);
    r.setSdRecordSta(RecordSta::NotRecording);
    EXPECT_EQ(r.totalRecordTime(), 0);
    EXPECT_EQ(r.lastRecordTime(), 1010);
    now.advance(985 * 1000);
    r.updateRecordingTime();
    EXPECT_EQ(r.totalRecordTime(), 0);
    SDCardRecordInfo::setClockForTest(vn::Clock::wall());

    SDCardRecordInfo fresh;
    const QJsonObject j = fresh.toJson();
    EXPECT_EQ(j, (QJsonObject{{"sdRecordSegDuration", 0}, {"sdRecordSta", 0}, {"recordTimeStr", "00:00:00"}}));
    fresh.setTotalRecordTime(3725);
    EXPECT_EQ(fresh.toJson().value(QLatin1String("recordTimeStr")).toString(), QStringLiteral("01:02:05"));
    fresh.setTotalRecordTime(360000);
    EXPECT_EQ(fresh.toJson().value(QLatin1String("recordTimeStr")).toString(), QStringLiteral("100:00:00"));
}

TEST(SDCardRecordInfoTest, PropertySignalsOnlyOnChange)
{
    SDCardRecordInfo r;
    QSignalSpy spy(&r, &SDCardRecordInfo::sdRecordSegDurationChanged);
    QSignalSpy staSpy(&r, &SDCardRecordInfo::sdRecordStaChanged);
    EXPECT_TRUE(r.setProperty("sdRecordSegDuration", QVariant::fromValue<quint16>(1800)));
    r.setSdRecordSegDuration(1800);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<quint16>(), 1800);
    r.setSdRecordSta(RecordSta::Recording);
    EXPECT_EQ(staSpy.count(), 0);
    SDCardRecordInfo copy(r);
    EXPECT_EQ(copy.sdRecordSegDuration(), 1800);
    EXPECT_EQ(copy.sdRecordSta(), RecordSta::Recording);
    EXPECT_EQ(copy.parent(), nullptr);
}

TEST(DeviceMicInfoTest, DefaultsAssignmentAndSignals)
{
    DeviceMicInfo mic;
    EXPECT_EQ(mic.toJson(), (QJsonObject{{"deviceMicGain", 0},
                                         {"deviceMicGainMin", -3},
                                         {"deviceMicGainMax", 3},
                                         {"deviceVolume", 0},
                                         {"isAutoGain", true},
                                         {"isMute", false}}));
    DeviceMicInfo other;
    other.setIsMute(true);
    QSignalSpy mute(&mic, &DeviceMicInfo::isMuteChanged);
    QSignalSpy gain(&mic, &DeviceMicInfo::deviceMicGainChanged);
    QSignalSpy type(&mic, &DeviceMicInfo::deviceMicTypeChanged);
    mic = other;
    EXPECT_EQ(mute.count(), 1);
    EXPECT_EQ(gain.count(), 0);
    EXPECT_EQ(type.count(), 0);
    mic = mic;
    EXPECT_EQ(mute.count(), 1);

    mic.setDeviceMicType(DeviceMicType::BuiltIn);
    EXPECT_EQ(type.count(), 1);
    mic = DeviceMicInfo();
    EXPECT_FALSE(mic.deviceMicType().has_value());
    EXPECT_EQ(type.count(), 2);
    EXPECT_TRUE(mic.setProperty("deviceVolume", 0.5f));
    mic.setProperty("deviceVolume", 0.5f);
    EXPECT_FLOAT_EQ(mic.deviceVolume(), 0.5f);
}

TEST(LedIndicatorConfigTest, ColourReader)
{
    struct Case { QJsonValue v; int expected; } cases[] = {
        {QJsonValue(QStringLiteral("4")), 0}, {QJsonValue(260), 4}, {QJsonValue(7), 7},
        {QJsonValue(2.5), 0}, {QJsonValue(true), 0},
    };
    for (const auto& c : cases) {
        LedIndicatorConfig led;
        led.color = LightColor(9);
        led.fromJson({{"color", c.v}});
        EXPECT_EQ(int(led.color), c.expected);
    }
    LedIndicatorConfig keep;
    keep.color = LightColor(9);
    keep.fromJson({});
    EXPECT_EQ(int(keep.color), 9);
    EXPECT_EQ(keep.toJson(), (QJsonObject{{"color", 9}}));
}

TEST(FillLightConfigTest, ReaderClampsAndKeeps)
{
    struct Case { QJsonValue v; int expected; } cases[] = {
        {QJsonValue(300), 44}, {QJsonValue(-1), 255}, {QJsonValue(80), 80},
        {QJsonValue(QStringLiteral("80")), 0}, {QJsonValue(1.5), 0},
    };
    for (const auto& c : cases) {
        FillLightConfig f;
        f.brightness = 12;
        f.fromJson({{"brightness", c.v}});
        EXPECT_EQ(f.brightness, c.expected);
    }
    FillLightConfig f;
    f.favoriteHslColors = {QStringLiteral("1,2,3")};
    f.enabled = true;
    f.fromJson({{"enabled", "yes"}});
    EXPECT_FALSE(f.enabled);  // a present non-bool reads as false
    f.fromJson({});
    EXPECT_EQ(f.favoriteHslColors, QStringList{QStringLiteral("1,2,3")});
    f.fromJson({{"favoriteHslColors", QJsonArray{"0,100,50", "240,80,40", 5}}});
    EXPECT_EQ(f.favoriteHslColors, (QStringList{"0,100,50", "240,80,40", ""}));
    f.fromJson({{"favoriteHslColors", "nope"}});
    EXPECT_TRUE(f.favoriteHslColors.isEmpty());
}

TEST(DeviceCtrlConfigTest, ReaderRestoresOnlyUserPreferences)
{
    struct Case { QJsonValue v; int expected; } cases[] = {
        {QJsonValue(3), 3}, {QJsonValue(4), 0}, {QJsonValue(255), 0}, {QJsonValue(-1), 0},
        {QJsonValue(QStringLiteral("2")), 1}, {QJsonValue(1.5), 0},
    };
    for (const auto& c : cases) {
        DeviceCtrlConfig d;
        d.devicePlacementOrientation = 1;
        d.fromJson({{"devicePlacementOrientation", c.v}});
        EXPECT_EQ(d.devicePlacementOrientation, c.expected);
    }
    DeviceCtrlConfig d;
    d.fromJson({{"isReversePTZ", 1}});
    EXPECT_FALSE(d.isReversePTZ);
    d.fromJson({{"isReversePTZ", true}});
    EXPECT_TRUE(d.isReversePTZ);

    DeviceCtrlConfig standby;
    standby.isStandby = true;
    standby.palmGestureAvailable = true;
    standby.yesGestureAvailable = false;
    standby.isPowerLineAutoMode = true;
    standby.devicePostureMode = DevicePostureMode(2);
    standby.privacyTime = 900;
    EXPECT_TRUE(standby.fromJson({}));
    EXPECT_FALSE(standby.isStandby);
    EXPECT_FALSE(standby.palmGestureAvailable.has_value());
    EXPECT_FALSE(standby.yesGestureAvailable.has_value());
    EXPECT_FALSE(standby.isPowerLineAutoMode.has_value());
    EXPECT_FALSE(standby.devicePostureMode.has_value());
    EXPECT_EQ(standby.privacyTime, 900);  // other fields keep their values
}

TEST(DeviceCtrlConfigTest, GestureAvailability)
{
    struct Case { int type; std::optional<bool> palm; std::optional<bool> yes; } cases[] = {
        {0, std::nullopt, std::nullopt}, {1, true, false}, {2, std::nullopt, false}, {3, true, std::nullopt},
        {4, true, false},
    };
    for (const auto& c : cases) {
        DeviceCtrlConfig d;
        d.palmGestureAvailable = true;
        d.yesGestureAvailable = false;
        d.isOpenPalmGesture = true;
        d.updateGestureAvailability(GestureType(c.type), std::nullopt);
        EXPECT_EQ(d.palmGestureAvailable, c.palm) << c.type;
        EXPECT_EQ(d.yesGestureAvailable, c.yes) << c.type;
        EXPECT_TRUE(d.isOpenPalmGesture);
    }
}

TEST(VideoDeviceInfoTest, DefaultsAndSetters)
{
    VideoDeviceInfo r;
    EXPECT_EQ(r.deviceType(), kUnknownDeviceType);
    EXPECT_EQ(r.currentFilter(), FilterKey::None);
    EXPECT_EQ(r.gradingFilter(), ColorGrading::Filter::Origin);
    EXPECT_FALSE(r.firmwareConfig() || r.connWifiInfo() || r.deviceCtrlConfig() || r.sdCardInfo() ||
                 r.sdCardRecordInfo() || r.deviceMicInfo());
    EXPECT_TRUE(r.deviceSn().isEmpty() && r.packageSn().isEmpty() && r.deviceKey().isEmpty());
    EXPECT_EQ(r.connectedType(), ConnectedType(0));

    struct Case { QString in; QString out; } sns[] = {
        {QStringLiteral("  ABC123") + QChar(u'\0') + QChar(u'\0'), QStringLiteral("ABC123")},
        {QStringLiteral("0000"), QStringLiteral("--")},
        {QStringLiteral("AB C"), QStringLiteral("--")},
        {QString(), QString()},
        {QStringLiteral("   "), QStringLiteral("--")},
        {QStringLiteral("SN\u00e9"), QStringLiteral("--")},
        {QStringLiteral("!~"), QStringLiteral("!~")},
    };
    for (const auto& c : sns) {
        r.setPackageSn(c.in);
        EXPECT_EQ(r.packageSn(), c.out);
    }

    ConfiguringNetInfo net;
    net.configSta = 3;
    r.setConfiguringNetInfo(net);
    r.setIsInConfigWireless(true);
    EXPECT_EQ(r.configuringNetInfo().configSta, 1);
    r.setIsInConfigWireless(false);
    EXPECT_EQ(r.configuringNetInfo().configSta, 0);

    const PushPullParam a(1920, 1080, 30, 8000, 4000, 1000);
    const PushPullParam b(1280, 720, 30, 4000, 2000, 500);
    EXPECT_TRUE(r.setPushPullParam({a, b}));
    EXPECT_FALSE(r.setPushPullParam({a, b}));
    EXPECT_TRUE(r.setPushPullParam({b, a}));
}

TEST(VideoDeviceInfoTest, ModelTable)
{
    VideoDeviceInfo r;
    struct Case { quint32 type; const char* name; const char* img; } cases[] = {
        {0x00C0, "DRAVIK", "Dravik.png"},          {0x00DB, "REMOTE", nullptr},
        {0x0153, "Morrin 4K", "P220_AF.png"},      {0x00EB, "Tessal 4K", "P220_AF.png"},
        {0x013F, "Q71T 4K Dual", "Morrin_4K_Dual.png"}, {0x0105, "P220 Didoz Iduzu", "P220_Ultra_WH.png"},
        {0x0152, "P220", "P220.png"},              {0xFFFF, "", nullptr},
        {0x0117, "", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VideoDeviceInfo::generateDeviceName(T(c.type)), QString::fromUtf8(c.name)) << std::hex << c.type;
        EXPECT_EQ(r.generateDeviceImgUrl(T(c.type)),
                  c.img ? QStringLiteral(":res2/data/image/picture/device/") + QLatin1String(c.img) : QString());
    }
    r.setDeviceType(T(0x0116));
    EXPECT_EQ(r.deviceRotateImgUrl(), QStringLiteral("qrc:res2/data/image/picture/device_rotate/Dravik_Pro.png"));
    r.setDeviceType(T(0x00E6));
    EXPECT_EQ(r.deviceRotateImgUrl(), QStringLiteral("qrc:res2/data/image/picture/device/Orvel.png"));
    r.setDeviceType(kUnknownDeviceType);
    EXPECT_EQ(r.deviceRotateImgUrl(), QStringLiteral("qrc"));
    EXPECT_EQ(VideoDeviceInfo::generateDeviceType(0x00C0), T(0x00C0));
}

TEST(VideoDeviceInfoTest, PresetEdits)
{
    auto preset = [](const char* key, float yaw) {
        PresetPosConfig p;
        p.presetPosKey = QString::fromLatin1(key);
        p.yawPos = yaw;
        return p;
    };
    VideoDeviceInfo r;
    r.setPresetPosList({preset("a", 1), preset("b", 2), preset("a", 3), preset("c", 4)});
    EXPECT_TRUE(r.updatePresetPosYawByKey(QStringLiteral("a"), 9));
    EXPECT_FLOAT_EQ(r.getPresetPosList()[0].yawPos, 9);
    EXPECT_FLOAT_EQ(r.getPresetPosList()[2].yawPos, 3);
    EXPECT_TRUE(r.updatePresetPosYawByKey(QStringLiteral("a"), 9));
    EXPECT_FALSE(r.updatePresetPosYawByKey(QStringLiteral("zz"), 1));
    EXPECT_FALSE(r.getPresetPosList()[1].rollPos.has_value());
    EXPECT_TRUE(r.updatePresetPosRollByKey(QStringLiteral("b"), -2.5f));
    EXPECT_EQ(r.getPresetPosList()[1].rollPos, -2.5f);
    EXPECT_TRUE(r.updatePresetPosVirtualParams(QStringLiteral("c"), 2, 0.1f, 0.2f, 0.3f, 0.4f, 1920, 1080, 60, 77));
    EXPECT_TRUE(r.getPresetPosList()[3].isVirtualPreset);
    EXPECT_EQ(r.getPresetPosList()[3].hardwareZoom, 77);

    VideoDeviceInfo del = r;
    del.deletePresetPos(QStringLiteral("a"));
    ASSERT_EQ(del.getPresetPosList().size(), 2);
    EXPECT_EQ(del.getPresetPosList()[0].presetPosKey, QStringLiteral("b"));
    EXPECT_EQ(del.getPresetPosList()[1].presetPosKey, QStringLiteral("c"));
    del.deletePresetPos(QStringLiteral("zz"));
    EXPECT_EQ(del.getPresetPosList().size(), 2);

    EXPECT_TRUE(r.updatePresetPosByKey(QStringLiteral("b"), preset("renamed", 5)));
    EXPECT_FALSE(r.findPresetPosConfig(QStringLiteral("b")).has_value());
    EXPECT_TRUE(r.findPresetPosConfig(QStringLiteral("renamed")).has_value());

    r.addPresetPos(preset("c", 99));
    EXPECT_FLOAT_EQ(r.findPresetPosConfig(QStringLiteral("c"))->yawPos, 4);

    EXPECT_EQ(r.getUvcValueByKey(FilterParamKey::Zoom), -1);
    UVCParameter p;
    p.val = 42;
    r.setUvcParams({{FilterParamKey::Brightness, FilterParam(FilterParamKey::Brightness, p)}});
    EXPECT_EQ(r.getUvcValueByKey(FilterParamKey::Zoom), 0);
    EXPECT_EQ(r.getUvcValueByKey(FilterParamKey::Brightness), 42);
}

TEST(VnDeviceSettingTest, Defaults)
{
    VnDeviceSetting s;
    EXPECT_EQ(s.status, QStringLiteral("USB"));
    EXPECT_EQ(s.version, QStringLiteral("255.255.255/255.255.255/255.255.255"));
    for (const QString& p : s.versionParts) {
        EXPECT_EQ(p, QStringLiteral("255.255.255"));
    }
    EXPECT_EQ(s.showSn, QStringLiteral("000000000000"));
    EXPECT_EQ(s.deviceType, kUnknownDeviceType);
    EXPECT_FALSE(s.isPresent);
    EXPECT_FALSE(s.auxFlag);
    VnDeviceScene scene;
    EXPECT_TRUE(scene.sceneName.isEmpty());
    EXPECT_TRUE(scene.deviceList.isEmpty());
    EXPECT_TRUE(scene.slotLocks.isEmpty());
}

TEST(FirmwareConfigTest, CombinedVersionModulesPerModel)
{
    auto ints = [](const QList<FirmwareModule>& l) {
        QList<int> out;
        for (FirmwareModule m : l) {
            out.append(int(m));
        }
        return out;
    };
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(T(0x0118))), (QList<int>{0, 2, 3}));
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(T(0x00C6))), (QList<int>{0, 2}));
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(T(0x00DB))), (QList<int>{2}));
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(T(0x0126))), (QList<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(T(0x00E6))), (QList<int>{0}));
    EXPECT_EQ(ints(FirmwareConfig::combinedVersionModules(kUnknownDeviceType)), (QList<int>{0}));
}

TEST(WirelessNetworkInfoTest, FromStationInfo)
{
    QByteArray sta(43, '\0');
    sta[1] = char(190);
    const char mac[] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    sta.replace(4, 6, QByteArray(mac, 6));
    sta[10] = 6;
    sta.replace(11, 6, QByteArray("office"));
    const WirelessNetworkInfo w = WirelessNetworkInfo::fromStationInfo(sta);
    EXPECT_EQ(w.ssid(), QStringLiteral("office"));
    EXPECT_EQ(w.macAddress(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    EXPECT_EQ(w.ssidLen(), 6);
    EXPECT_EQ(w.signalStrength(), 190);
    EXPECT_EQ(int(w.signalStrengthLevel()), 2);
    EXPECT_TRUE(w.isConnected());
    EXPECT_FALSE(w.isEncrypted());
    EXPECT_TRUE(w.bssid().isEmpty());

    // A length byte beyond 32 or beyond the buffer reads only what is there.
    QByteArray hostile = sta.left(20);
    hostile[10] = char(200);
    const WirelessNetworkInfo h = WirelessNetworkInfo::fromStationInfo(hostile);
    EXPECT_EQ(h.ssidLen(), 9);
    EXPECT_EQ(WirelessNetworkInfo::fromStationInfo(QByteArray()).ssidLen(), 0);
}
