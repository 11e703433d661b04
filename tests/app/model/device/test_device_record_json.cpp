/*
 * Writes device records and their nested parts to JSON, compares the objects with golden files,
 * and reads JSON back to see what survives. The builders at the top fill the records whose output
 * the "full" goldens hold, so a builder and its golden must change together. A device record has
 * two forms, one for the saved file and one for the UI, and its reader restores only part of what
 * the writer puts out. The last tests feed the readers missing, mistyped and out-of-range values.
 * Tests that build whole records use the RecordJsonTest fixture, since they depend on static
 * tables and a static language provider.
 */
#include "BackdoorDeviceConfig.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceInfo.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject golden(const char* name)
{
    QFile f(QStringLiteral(VN_GOLDEN_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // The helper returns a value, so it cannot use a fatal assertion. It records the failure
        // and returns an empty object, and the comparison in the caller then goes on against that.
        ADD_FAILURE() << "missing golden " << name;
        return {};
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << name;
    return doc.object();
}

std::string dump(const QJsonObject& o) { return QJsonDocument(o).toJson().toStdString(); }

// The text dumps are built only when the comparison fails, and the arguments are then evaluated
// again. They should therefore be calls without side effects, such as toJson() or golden().
#define EXPECT_JSON_EQ(actual, expected) EXPECT_EQ(actual, expected) << dump(actual) << "\nexpected\n" << dump(expected)

// Serves both directions: its JSON must equal the golden, and reading the golden must give this
// object back.
FillLightConfig fullFillLight()
{
    FillLightConfig f;
    f.enabled = true;
    f.lightMode = 2;
    f.ambientEnabled = true;
    f.ambientColor = 6;
    f.brightness = 80;
    f.limitBrightness = 90;
    f.rgbColor = QStringLiteral("#ff8000");
    f.breathingEnabled = true;
    f.colorType = 1;
    f.paletteHsl = QStringLiteral("30,100,50");
    f.favoriteHslColors = {QStringLiteral("0,100,50"), QStringLiteral("240,80,40")};
    f.powerOnEffectEnabled = true;
    return f;
}

DeviceCtrlConfig fullCtrl()
{
    DeviceCtrlConfig c;
    c.deviceMode = DeviceMode::Tracking;
    c.meterMode = FocusMode::Average;
    c.focusMode = FocusMode::Custom;
    c.focusSquare = SquareInfo{1, 2, 3, 4};
    c.privacyTime = 1800;
    c.isPowerLineAutoMode = true;
    c.isOpenPalmGesture = true;
    c.isOpenYesGesture = true;
    c.palmGestureAvailable = true;
    // Differs from the palm value above, so two swapped availabilities would change the JSON.
    c.yesGestureAvailable = false;
    c.rollAxisAngle = -15;
    c.gimbalMode = GimbalMode::Omnidirectional;
    c.gimbalFollowSpeed = GimbalFollowSpeed::High;
    c.devicePostureMode = DevicePostureMode(2);
    c.isGimbalLimitReached = true;
    c.isGimbalProtect = true;
    c.objectTrackMode = ObjectTrackMode::Box;
    c.objectTrackReportEnable = true;
    c.isAutoRotateWhenUpDown = true;
    // This flag and the placement orientation on the next line are the two fields that reading a
    // control config restores; the others are written only.
    c.isReversePTZ = true;
    c.devicePlacementOrientation = 2;
    c.isHorizontalFlip = true;
    c.isVerticalFlip = true;
    c.musicMode = MusicMode::Live;
    c.denoiseMode = DenoiseMode::On;
    c.isHdrOpen = true;
    c.isLowLightOpen = true;
    c.isMultiSpectralOpen = true;
    c.wbFineTune = -20;
    c.isHdmiConnected = true;
    c.hdmiVideoDir = HdmiVideoDir::Rotate180;
    c.uvcVideoDir = UvcVideoDir::Landscape;
    c.autoPowerOffTime = 7200;
    c.isPowerOnWhenUsbConnect = true;
    c.statusLight = 5;
    c.batteryLight = 7;
    c.singleClickOfPower = SingleClickFunType::ShowWifiSignalInfo;
    c.ledIndicatorConfig = LedIndicatorConfig{LightColor(4)};
    c.fillLightConfig = fullFillLight();
    c.isStandby = true;
    return c;
}

VideoDeviceInfo fullRecord()
{
    VideoDeviceInfo r;
    r.setDeviceIndex(3);
    r.setPackageSn(QStringLiteral("PKG001"));
    r.setDeviceSn(QStringLiteral("SN1"));
    // The first part of the key is the product id in decimal: 0x0116 is 278.
    r.setDeviceKey(QStringLiteral("278_12943_SN1"));
    r.setDeviceType(toDeviceType(0x0116));
    r.setDeviceName(VideoDeviceInfo::generateDeviceName(r.deviceType()));
    r.setCustomDeviceName(QStringLiteral("Desk"));
    r.setProductName(QStringLiteral("Vantrel Cam"));
    r.setDeviceVersion(QStringLiteral("1.2.3"));
    r.setDeviceImgUrl(r.generateDeviceImgUrl(r.deviceType()));
    r.setProductId(0x0116);
    r.setRealProductId(0x0116);
    r.setMacAddress(QStringLiteral("not-written"));
    r.setConnectedType(USB_CONNECTED);
    r.setConnectedSta(CONNECTED_STA_CONNECTED);
    r.setDeviceCtrlConfig(fullCtrl());
    PresetPosConfig p;
    p.presetPosKey = QStringLiteral("20240305140709123");
    p.icon = QStringLiteral("/home/u/shot.png");
    // The fractions used here, such as 12.5, -3.25 and 0.125, are exact in binary, so they pass
    // from float to double to text and back without rounding.
    p.yawPos = 12.5f;
    p.pitchPos = -3.25f;
    p.rollPos = 1.5f;
    p.zoomValue = 300;
    p.isVirtualPreset = true;
    p.softZoom = 2.0f;
    p.ptzX = 0.25f;
    p.ptzY = 0.125f;
    p.ptzW = 0.5f;
    p.ptzH = 0.5f;
    p.resolutionWidth = 1920;
    p.resolutionHeight = 1080;
    p.fps = 60.0f;
    p.hardwareZoom = 150;
    r.setPresetPosList({p});
    r.setPowerOnPosScreenshotPath(QStringLiteral("/home/u/poweron.png"));
    r.setGradingFilter(ColorGrading::Filter::JFilm);
    r.setBatteryLevel(80);
    r.setIsCharging(true);
    r.setIsSaved(true);
    r.setIsUsbInserted(true);
    r.setIsUsed(true);
    WirelessNetworkInfo w;
    w.setSsid(QStringLiteral("office"));
    w.setMacAddress(QStringLiteral("0A:1B:2C:3D:4E:5F"));
    w.setSignalStrength(190);
    w.setIsConnected(true);
    w.setIsEncrypted(true);
    w.setBssid(QStringLiteral("aa:bb"));
    w.setSsidLen(6);
    r.setConnWifiInfo(w);
    FirmwareConfig fw;
    fw.setFirmwareVer(FirmwareModule(0), QStringLiteral("2.0.1"));
    fw.setFirmwareVer(FirmwareModule(2), QStringLiteral("1.1.9"));
    // Module 3 is asked for although no version was set for it, and module 8 gets its version only
    // after this text has been generated.
    fw.setFirmwareVersion(fw.generateAllVersions(r.deviceType(), {FirmwareModule(0), FirmwareModule(2), FirmwareModule(3)}));
    fw.setFirmwareVer(FirmwareModule(8), QStringLiteral("2.0.3"));
    fw.setMajorVer(QStringLiteral("2.0"));
    r.setFirmwareConfig(fw);
    r.setIsNeedUpdateFireware(true);
    // The padding and blank lines are deliberate, because the UI form splits a note into trimmed
    // lines and drops the empty ones. There is no Japanese text, so the fixture's language makes
    // the writer fall back to English.
    r.setReleaseNotesI18n({{QStringLiteral("en"), QStringLiteral("Faster focus\n\n   Fixes  \n")},
                           {QStringLiteral("de"), QStringLiteral("Schneller")}});
    SDCardInfo sd;
    // The ll suffix makes the shift 64 bits wide: 32 << 30 is 34,359,738,368, too large for an
    // int.
    sd.totalSpace = 32ll << 30;
    sd.usedSpace = 8ll << 30;
    sd.isMounted = true;
    r.setSdCardInfo(sd);
    r.setSdCardRecordInfo(SDCardRecordInfo());
    r.setDeviceMicInfo(DeviceMicInfo());
    r.setCurrentFilter(FilterKey::Bright);
    return r;
}

// The device tables and the language provider are static and outlive a test, so they are set up
// before each test and released after it.
class RecordJsonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resets come before the init so that the support table is built from a known state,
        // whatever ran earlier in the process.
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        SupportDeviceConfig::initSupportDeviceConfig();
        VideoDeviceInfo::setLanguageProvider([] { return 4; });  // Japanese
    }
    void TearDown() override
    {
        // Removes the provider so that a lambda set by one test does not choose the language in
        // another.
        VideoDeviceInfo::setLanguageProvider(nullptr);
        SupportDeviceConfig::reset();
    }
};

}  // namespace

TEST(FillLightJsonTest, GoldenAndRoundTrip)
{
    EXPECT_JSON_EQ(FillLightConfig().toJson(), golden("fill_light_default.json"));
    EXPECT_JSON_EQ(fullFillLight().toJson(), golden("fill_light_full.json"));
    FillLightConfig back;
    // Reads into a default object, so a field that the reader forgets keeps its default and breaks
    // the equality below.
    back.fromJson(golden("fill_light_full.json"));
    EXPECT_EQ(back, fullFillLight());
}

TEST(DeviceCtrlJsonTest, GoldenAndReadBack)
{
    // A default config writes exactly 17 keys. A new field that is written without a condition
    // changes this number and the golden.
    EXPECT_EQ(DeviceCtrlConfig().toJson().size(), 17);
    EXPECT_JSON_EQ(DeviceCtrlConfig().toJson(), golden("ctrl_default.json"));
    EXPECT_JSON_EQ(fullCtrl().toJson(), golden("ctrl_full.json"));

    DeviceCtrlConfig back;
    back.fromJson(golden("ctrl_full.json"));
    DeviceCtrlConfig expected;
    expected.devicePlacementOrientation = 2;
    expected.isReversePTZ = true;
    // Of the full golden only the orientation and the PTZ reversal come back. Live state such as
    // mode, gestures or HDR must start from defaults after a load.
    EXPECT_EQ(back, expected);
}

TEST_F(RecordJsonTest, NewRecordGoldens)
{
    VideoDeviceInfo r;
    // The key count guards the saved form: a field added to it by accident fails here, even before
    // the golden is compared.
    EXPECT_EQ(r.toJsonForSaveFile().size(), 14);
    EXPECT_JSON_EQ(r.toJsonForSaveFile(), golden("device_new_saved.json"));
    EXPECT_JSON_EQ(r.toJson(), golden("device_new_ui.json"));
}

TEST_F(RecordJsonTest, FullRecordGoldens)
{
    const VideoDeviceInfo r = fullRecord();
    EXPECT_JSON_EQ(r.toJsonForSaveFile(), golden("device_full_saved.json"));
    EXPECT_JSON_EQ(r.toJson(), golden("device_full_ui.json"));
}

TEST_F(RecordJsonTest, SavedFormRoundTrip)
{
    const QJsonObject saved = golden("device_full_saved.json");
    // The capture has to exist before fromJson() runs, as it is there that the message is logged.
    vn::test::LogCapture log;
    VideoDeviceInfo back;
    back.fromJson(saved);
    EXPECT_EQ(log.count(QStringLiteral("clear before read json file"), QtInfoMsg), 1);

    QJsonObject expected = saved;
    // Saving, loading and saving again must give the same file except for the control config,
    // which shrinks to the defaults plus its two restored fields. The expected object is therefore
    // the golden with that one entry replaced.
    expected.insert(QStringLiteral("deviceCtrlConfig"), [] {
        DeviceCtrlConfig c;
        c.devicePlacementOrientation = 2;
        c.isReversePTZ = true;
        return c.toJson();
    }());
    EXPECT_JSON_EQ(back.toJsonForSaveFile(), expected);
    EXPECT_EQ(back.getPresetPosList(), fullRecord().getPresetPosList());

    // The UI-only keys are not read, and Wi-Fi and firmware are ignored on a new record.
    VideoDeviceInfo fromUi;
    fromUi.fromJson(golden("device_full_ui.json"));
    // fullRecord() sets Wi-Fi, firmware and the saved flag, yet none of them arrives through the
    // UI form, while the battery level of 80 and the update flag do.
    EXPECT_FALSE(fromUi.connWifiInfo().has_value());
    EXPECT_FALSE(fromUi.firmwareConfig().has_value());
    EXPECT_EQ(fromUi.batteryLevel(), 80u);
    EXPECT_FALSE(fromUi.isSaved());
    EXPECT_TRUE(fromUi.isNeedUpdateFireware());
}

TEST_F(RecordJsonTest, ReaderKeepsFieldsForMissingOrMistypedKeys)
{
    VideoDeviceInfo base = fullRecord();
    VideoDeviceInfo r = base;
    // Each key has a value of the wrong JSON type. Even "278", the right device type written as a
    // string, is refused, and the record must stay exactly as it was.
    r.fromJson(QJsonObject{{"deviceType", "278"},
                           {"deviceSn", 5},
                           {"packageSn", false},
                           {"productId", "1"},
                           {"connectedType", QJsonArray{}},
                           {"presetPosConfig", QJsonObject{}},
                           {"deviceCtrlConfig", "x"},
                           {"isNeedUpdateFireware", 1},
                           {"gradingFilter", "2"}});
    EXPECT_JSON_EQ(r.toJson(), base.toJson());

    VideoDeviceInfo empty;
    empty.fromJson({});
    EXPECT_JSON_EQ(empty.toJson(), VideoDeviceInfo().toJson());

    VideoDeviceInfo n;
    // Numbers of the right type but outside the field. 70000 keeps its low 16 bits, 70000 - 65536
    // = 4464, and 258 keeps its low byte, 2. The fraction 1.5 and the oversized 1e12 both read as
    // 0, and a device type outside the table becomes the unknown type.
    n.fromJson({{"deviceType", 0x00DE}, {"productId", 70000}, {"realProductId", 1.5}, {"connectedType", 258},
                {"batteryLevel", 1e12}});
    EXPECT_EQ(n.deviceType(), kUnknownDeviceType);
    EXPECT_EQ(n.productId(), 4464);
    EXPECT_EQ(n.realProductId(), 0);
    EXPECT_EQ(n.connectedType(), ConnectedType(2));
    EXPECT_EQ(n.batteryLevel(), 0u);

    VideoDeviceInfo withPresets = base;
    // An empty array is a valid list and clears the presets, unlike the object used under the same
    // key above, which was ignored.
    withPresets.fromJson({{"presetPosConfig", QJsonArray{}}});
    EXPECT_TRUE(withPresets.getPresetPosList().isEmpty());
    // The new array replaces the list. An entry that is not an object becomes a default preset and
    // is not skipped, so the entries after it keep their positions.
    withPresets.fromJson({{"presetPosConfig", QJsonArray{5, QJsonObject{{"presetPosKey", "k"}}}}});
    ASSERT_EQ(withPresets.getPresetPosList().size(), 2);
    EXPECT_EQ(withPresets.getPresetPosList()[0], PresetPosConfig());
    EXPECT_EQ(withPresets.getPresetPosList()[1].presetPosKey, QStringLiteral("k"));

    VideoDeviceInfo sn;
    // A package serial of zeros with blanks around it is replaced by the placeholder "--".
    sn.fromJson({{"packageSn", "  0000 "}});
    EXPECT_EQ(sn.packageSn(), QStringLiteral("--"));
}

TEST_F(RecordJsonTest, ReleaseNotesChoice)
{
    VideoDeviceInfo r;
    r.setReleaseNotesI18n({{QStringLiteral("en"), QStringLiteral("One\n\n  Two  ")}});
    // The note is split into lines, each one is trimmed and the blank one is dropped, which leaves
    // two entries.
    EXPECT_EQ(r.toJson().value(QLatin1String("releaseNotes")).toArray(), (QJsonArray{"One", "Two"}));
    VideoDeviceInfo::setLanguageProvider([] { return 5; });
    r.setReleaseNotesI18n({{QStringLiteral("en"), QStringLiteral("One")}, {QStringLiteral("de"), QStringLiteral("Eins")}});
    EXPECT_EQ(r.toJson().value(QLatin1String("releaseNotes")).toArray(), QJsonArray{"Eins"});
    // The notes are not set again here, yet the output changes from German to English. The
    // language is thus asked for when the JSON is written, and a number without a matching text
    // falls back to English.
    VideoDeviceInfo::setLanguageProvider([] { return 99; });
    EXPECT_EQ(r.toJson().value(QLatin1String("releaseNotes")).toArray(), QJsonArray{"One"});
    r.setReleaseNotesI18n({{QStringLiteral("en"), QString()}, {QStringLiteral("de"), QString()}});
    EXPECT_FALSE(r.toJson().contains(QLatin1String("releaseNotes")));
    EXPECT_EQ(VideoDeviceInfo::releaseNoteLanguageCode(14), QStringLiteral("fil"));
    EXPECT_EQ(VideoDeviceInfo::releaseNoteLanguageCode(2), QStringLiteral("zh-hans"));
    EXPECT_EQ(VideoDeviceInfo::releaseNoteLanguageCode(0), QStringLiteral("en"));
}

TEST(PresetPosJsonTest, TolerantReader)
{
    PresetPosConfig p;
    // The fields differ in what they tolerate. The zoom values convert, so "12" gives 12 and 7.9
    // is cut to 7, not rounded. The float fields want a real number, so "1" leaves yawPos at 0,
    // and a fractional width of 1.5 reads as 0.
    p.fromJson({{"zoomValue", "12"}, {"hardwareZoom", 7.9}, {"yawPos", "1"}, {"resolutionWidth", 1.5},
                {"rollPos", "x"}, {"fps", 25}});
    EXPECT_EQ(p.zoomValue, 12);
    EXPECT_EQ(p.hardwareZoom, 7);
    EXPECT_FLOAT_EQ(p.yawPos, 0);
    EXPECT_EQ(p.resolutionWidth, 0);
    EXPECT_EQ(p.rollPos, 0.0f);  // the key makes the roll position present
    EXPECT_FLOAT_EQ(p.fps, 25);
    PresetPosConfig q;
    // For the converting fields an array gives 0 and true gives 1.
    q.fromJson({{"zoomValue", QJsonArray{}}, {"hardwareZoom", true}});
    EXPECT_EQ(q.zoomValue, 0);
    EXPECT_EQ(q.hardwareZoom, 1);
    // rollPos is optional: without the key it stays absent, which is not the same as a position of
    // 0.
    EXPECT_FALSE(q.rollPos.has_value());
    EXPECT_FALSE(PresetPosConfig().toJson().contains(QLatin1String("rollPos")));
    // A default preset writes 15 keys; rollPos would be the sixteenth and is written only when it
    // has a value.
    EXPECT_EQ(PresetPosConfig().toJson().size(), 15);
}

TEST(PresetPosJsonTest, NumbersBeyondFloatRangeAreNotRead)
{
    // A saved file with such a number once read as an infinity, which was then
    // saved as null and lost.
    const QByteArray text = R"({"presetPosKey":"k","yawPos":12.5,"pitchPos":-3.1e52,"ptzX":1e39,"rollPos":4e38,"fps":3.4e38})";
    PresetPosConfig p;
    // A start value other than 0 shows that an unusable number leaves the field alone and does not
    // reset it.
    p.pitchPos = -7.0f;
    p.fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_FLOAT_EQ(p.yawPos, 12.5f);
    EXPECT_FLOAT_EQ(p.pitchPos, -7.0f);
    EXPECT_FLOAT_EQ(p.ptzX, 0.0f);
    EXPECT_EQ(p.rollPos, 0.0f);  // as for any other unusable roll value
    EXPECT_FLOAT_EQ(p.fps, 3.4e38f);
    PresetPosConfig back;
    // Goes through real JSON text and not just the object, because an infinity would be lost only
    // when it is written out as text.
    back.fromJson(QJsonDocument::fromJson(QJsonDocument(p.toJson()).toJson()).object());
    EXPECT_EQ(back, p);
}
