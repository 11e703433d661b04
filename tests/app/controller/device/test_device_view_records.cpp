// View records, the HID settings record and the scene file's JSON forms. Expected
// objects are written out from the documented file layout, not from the code.
#include "VnDeviceViewRecords.h"
#include "VnTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A function that returns a value cannot use ASSERT, so a malformed text is reported as a failure
// and the test goes on with an empty object.
QJsonObject parse(const char* text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

TEST(DeviceViewRecords, DefaultDeviceRecordJson)
{
    const QJsonObject expected = parse(R"({"deviceKey": "", "uvcParamsMap": {}, "customFilters": [],
        "scalingFactor": 1.0, "rotationType": 0, "horizontalFlip": false, "verticalFlip": false})");
    // Comparing whole objects also catches an extra member: a default record must not write
    // hidConfig, for one.
    EXPECT_EQ(VnDeviceViewConfig().toJson(), expected);
}

TEST(DeviceViewRecords, DeviceRecordReadsTolerantly)
{
    VnDeviceViewConfig c;
    c.fromJson(parse(R"({"scalingFactor": "2.0", "rotationType": 90, "horizontalFlip": 1,
        "uvcParamsMap": {"a": {"key": "Zoom", "UvcParameter": {"val": 120}},
                         "b": {"key": "Zoom", "UvcParameter": {"val": 130}},
                         "c": {"key": "Unknown", "UvcParameter": {"val": 7}}},
        "customFilters": [{"key": 0, "value": 12.9, "isAuto": true}]})"));
    // A value of the wrong type leaves the default: the string "2.0" gives 1.0, and the number 1
    // for a flag gives false. The rotation 90 has the right type and is taken as it is.
    EXPECT_EQ(c.getScalingFactor(), 1.0);
    EXPECT_EQ(int(c.getRotationType()), 90);
    EXPECT_FALSE(c.getHorizontalFlip());
    // Two members of one parameter: the one later in name order wins; "Unknown" is none.
    ASSERT_EQ(c.uvcParamsMap.size(), 1);
    // The map is keyed by the inner "key", not by the member name. QJsonObject iterates in name
    // order, so "b" overwrites "a" and 130 stays.
    EXPECT_EQ(c.uvcParamsMap.value(FilterParamKey::Zoom).getVal(), 130);
    ASSERT_EQ(c.customFilters.size(), 1);
    // The fraction is cut off, not rounded: 12.9 becomes 12.
    EXPECT_EQ(c.customFilters[0].getValue(), 12);
    EXPECT_FALSE(c.hidConfig.has_value());
    EXPECT_FALSE(c.toJson().contains("hidConfig"));

    // Memory-only fields do not travel.
    c.setWhiteBoardStatus(true);
    // A HID record that is present is written even if it holds only defaults, so it is present
    // again after the round trip; the whiteboard status is not written.
    c.hidConfig = VnHidConfig();
    VnDeviceViewConfig back;
    back.fromJson(c.toJson());
    EXPECT_FALSE(back.getWhiteBoardStatus());
    EXPECT_TRUE(back.hidConfig.has_value());
    EXPECT_FALSE(c.toJson().contains("activeFilterIndex"));
    QJsonObject partial;
    // The active filter index reaches JSON only through this separate call, which adds it to the
    // object passed in; -1 is its value when none was set.
    c.setActiveFilterJson(partial);
    EXPECT_EQ(partial.value("activeFilterIndex").toInt(), -1);
}

TEST(DeviceViewRecords, MicrophoneRecords)
{
    VnAudioDeviceConfig mic;
    EXPECT_EQ(mic.micIndex, 1u);
    EXPECT_EQ(mic.offset3, 3.0);
    EXPECT_TRUE(mic.flag1);
    mic.fromJson(parse(R"({"volume": 33.3333, "mode": 2, "isMuted": true, "deviceKey": "k"})"));
    // The volume is rounded to two decimals on reading: 33.3333 becomes 33.33.
    EXPECT_DOUBLE_EQ(mic.volume, 33.33);
    EXPECT_EQ(mic.mode, AudioFollowMode::AudioOff);
    // keys() returns the names sorted, so the list is in alphabetical order. micIndex, offset3 and
    // flag1 are not among the written members.
    EXPECT_EQ(mic.toJson().keys(), (QStringList{"deviceKey", "isMuted", "mode", "offset", "volume"}));

    VnAudioConfig audio;
    // A microphone under an empty key may sit in the map but is left out on writing; reading skips
    // one in the same way.
    audio.micDevicesMap.insert("", VnAudioDeviceConfig());
    audio.micDevicesMap.insert("m1", VnAudioDeviceConfig());
    const QJsonObject written = audio.toJson();
    EXPECT_EQ(written.value("micDevicesMap").toObject().keys(), QStringList{"m1"});
    EXPECT_EQ(audio.outputModeOptions.value(AudioOutputMode::Singer).key, "singer");

    // An unnamed member is skipped; its neighbours still load.
    VnAudioConfig read;
    read.fromJson(parse(R"({"audioOutPutMode": 1, "micDevicesMap": {"": {"volume": 10}, "m2": {"volume": 20}}})"));
    EXPECT_EQ(read.audioOutPutMode, AudioOutputMode::Singer);
    ASSERT_EQ(read.micDevicesMap.size(), 1);
    EXPECT_EQ(read.micDevicesMap.value("m2").volume, 20.0);
}

TEST(DeviceViewRecords, PositionRecord)
{
    VnDevicePositionConfig p;
    p.fromJson(parse(R"({"deviceKey": 5, "positionSliderMap": {"3": 0.5, "x": 0.7}})"));
    EXPECT_EQ(p.getDeviceKey(), "");
    // The numeric deviceKey reads as an empty string. The slider key "x" is no number and lands
    // under 0, while "3" keeps its place.
    EXPECT_EQ(p.getSliders(), (QMap<int, double>{{0, 0.7}, {3, 0.5}}));
    // Removing a key that is not there changes nothing.
    p.removeSliderKey(9);
    EXPECT_EQ(p.getSliders().size(), 2);
}

TEST(HidConfigRecord, DefaultsAndNames)
{
    const QJsonObject expected = parse(R"({"musicMode": "None", "musicModeForUI": "None",
        "smartComposition": "None", "focusWay": "None",
        "focusWaySquareInfo": {"x": 0, "y": 0, "w": 0, "h": 0}, "reverseType": "Normal",
        "isHorizontalFliped": false, "isVerticalFliped": false, "isWbLocked": false,
        "isEvLocked": false, "isFocusLocked": false})");
    EXPECT_EQ(VnHidConfig().toJson(), expected);

    // Names must match exactly, and the accepted spelling is "Horizonal"; "Horizontal" falls back
    // to 0. Enums are read from names only, so the number 2 for musicMode gives 0 although "Live"
    // is 2. Square values keep their low 8 bits: 300 - 256 = 44.
    struct Case {
        const char* json;
        int reverse;
        int music;
        SquareInfo square;
    } cases[] = {
        {R"({"reverseType": "Horizonal"})", 1, 0, {}},
        {R"({"reverseType": "Horizontal"})", 0, 0, {}},
        {R"({"musicMode": "Live"})", 0, 2, {}},
        {R"({"musicMode": "Denoise"})", 0, 1, {}},
        {R"({"musicMode": 2})", 0, 0, {}},
        {R"({"focusWaySquareInfo": {"x": 300}})", 0, 0, {44, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        VnHidConfig h;
        h.fromJson(parse(c.json));
        EXPECT_EQ(int(h.getReverseType()), c.reverse) << c.json;
        EXPECT_EQ(int(h.getMusicMode()), c.music) << c.json;
        EXPECT_EQ(h.getFocusWaySquareInfo(), c.square) << c.json;
    }
    // Writing uses the same name that reading accepts, not the number.
    VnHidConfig live;
    live.setMusicMode(MusicMode::Live);
    EXPECT_EQ(live.toJson().value("musicMode").toString(), "Live");
}

TEST(FilterNames, TranslatedPresetName)
{
    EXPECT_EQ(Filter::getTranslatedName("Bright"), "Bright");
    // The lookup is case-sensitive, and a name it does not find becomes "Unknown".
    EXPECT_EQ(Filter::getTranslatedName("bright"), "Unknown");
}

TEST(SceneRecords, SceneReadAndMerge)
{
    vn::test::LogCapture log;
    VnDeviceViewSceneConfig s;
    s.fromJson(parse(R"({"order": 3, "withVideoConfig": false, "videoConfig": {"resolutionId": 4},
        "devicesMap": {"a": {"deviceKey": "a"}, "b": "oops", "c": {"deviceKey": "c"}}})"));
    EXPECT_FALSE(s.withVideoConfig);  // the stored flag decides
    EXPECT_FALSE(s.withAudioConfig);
    VnDeviceViewSceneConfig old;
    old.fromJson(parse(R"({"videoConfig": {}})"));
    EXPECT_TRUE(old.withVideoConfig);  // a file without the flag: presence decides
    EXPECT_EQ(s.videoConfig.getResolutionId(), 4);
    // Entry "b" is a string, not an object: it is logged and skipped, and the entries on both
    // sides of it still load.
    EXPECT_EQ(s.devicesMap.keys(), (QStringList{"a", "c"}));
    EXPECT_EQ(log.count("[SceneConfig] Invalid device entry: \"b\""), 1);

    QMap<int, VnDeviceViewSceneConfig> scenes{{0, {0, "general", 2}}, {2, {2, "two", 1}}};
    const QJsonDocument doc(parse(R"({"0": {"order": 5, "sceneName": "x", "devicesMap": {"k0": {}}},
        "2": {"audioConfig": {"isMonitorOn": true}}, "9": {"devicesMap": {"k9": {}}},
        "abc": {"devicesMap": {"kabc": {}}}})"));
    EXPECT_TRUE(vn::device_view::mergeScenesFromDocument(doc, scenes));
    // The merge fills scenes that are already in the map and adds none, so "9" is dropped. "abc"
    // must not count as 0, or its devices would replace those of scene 0.
    EXPECT_EQ(scenes.keys(), (QList<int>{0, 2}));
    // Order, name and device count stay as they were in memory, although the file says 5 and "x"
    // for scene 0.
    EXPECT_EQ(scenes[0].order, 0);
    EXPECT_EQ(scenes[0].sceneName, "general");
    EXPECT_EQ(scenes[0].deviceCount, 2);
    EXPECT_EQ(scenes[0].devicesMap.keys(), QStringList{"k0"});
    EXPECT_TRUE(scenes[2].audioConfig.isMonitorOn);
    // The document has no flag for scene 2, so the presence of audioConfig turns it on.
    EXPECT_TRUE(scenes[2].withAudioConfig);

    // A root that is not an object is refused with false and one log line.
    EXPECT_FALSE(vn::device_view::mergeScenesFromDocument(QJsonDocument(QJsonArray()), scenes));
    EXPECT_EQ(log.count("Failed to load or parse JSON document."), 1);
}

// Writes the scene map, lets Python read the file, reads it back into a fresh map and
// writes again: Python must see the documented layout and two equal documents.
TEST(SceneRecords, FileRoundTripCheckedByPython)
{
    QTemporaryDir dir;
    QMap<int, VnDeviceViewSceneConfig> scenes{{0, {0, "general", 1}}, {2, {2, "two", 1}}};
    VnDeviceViewConfig dev;
    dev.deviceKey = "192_11734_SN1";
    // The braces zero the members that are not set below, so none of them is written with an
    // undefined value.
    UVCParameter p{};
    p.min = 100;
    p.max = 500;
    p.val = 250;
    p.flags = 2;
    dev.uvcParamsMap.insert(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom, p));
    dev.customFilters.append(PresetFilterParam(FilterParamKey::Brightness, 40, false));
    dev.hidConfig = VnHidConfig();
    dev.hidConfig->setFocusWay(FocusWay::Custom);
    dev.setScalingFactor(1.5);
    scenes[2].devicesMap.insert(dev.deviceKey, dev);
    scenes[2].audioConfig.micDevicesMap.insert("mic1", VnAudioDeviceConfig());
    scenes[2].audioConfig.audioOutPutMode = AudioOutputMode::Singer;
    // The flag is set by hand because filling audioConfig does not set it; withVideoConfig stays
    // false, and the script expects both.
    scenes[2].withAudioConfig = true;

    // The file is closed when the lambda returns, so the data is on disk before it is read again.
    // A failed ASSERT leaves only the lambda, not the test.
    auto write = [](const QMap<int, VnDeviceViewSceneConfig>& s, const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(vn::device_view::scenesToJson(s)).toJson());
    };
    const QString first = dir.filePath("a.json");
    const QString second = dir.filePath("b.json");
    write(scenes, first);

    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The fresh map needs scenes 0 and 2 in advance, since the merge would leave an empty map
    // empty.
    QMap<int, VnDeviceViewSceneConfig> again{{0, {0, "general", 1}}, {2, {2, "two", 1}}};
    ASSERT_TRUE(vn::device_view::mergeScenesFromDocument(QJsonDocument::fromJson(f.readAll()), again));
    write(again, second);

    // The two files are compared first, so the layout checks on the first hold for the second as
    // well. Values set nowhere above, such as volume 50 and resolutionId 2, are the records'
    // defaults.
    const char* script = R"(
import json, sys
a = json.load(open(sys.argv[1])); b = json.load(open(sys.argv[2]))
assert a == b, json.dumps(a, sort_keys=True) + "\n" + json.dumps(b, sort_keys=True)
assert sorted(a) == ["0", "2"]
s = a["2"]
assert sorted(s) == ["audioConfig", "devicesMap", "order", "sceneName", "videoConfig", "withAudioConfig", "withVideoConfig"], sorted(s)
d = s["devicesMap"]["192_11734_SN1"]
assert d["uvcParamsMap"]["Zoom"]["UvcParameter"]["val"] == 250
assert d["customFilters"] == [{"isAuto": False, "key": 0, "value": 40}]
assert d["hidConfig"]["focusWay"] == "Custom"
assert d["scalingFactor"] == 1.5 and "activeFilterIndex" not in d
assert s["audioConfig"]["audioOutPutMode"] == 1
assert s["withAudioConfig"] is True and s["withVideoConfig"] is False
assert s["audioConfig"]["micDevicesMap"]["mic1"]["volume"] == 50
assert s["videoConfig"] == {"resolutionId": 2, "isRotationAntiClockWiseOpened_": False, "isRotationClockWiseOpened_": False, "isVertical": False}
assert "devicesMap" in a["0"] and a["0"]["devicesMap"] == {}
print("ok")
)";
    QProcess py;
    py.start("python3", {"-c", script, first, second});
    // Stops here if Python cannot be started or does not finish within 30 s, as there would be no
    // exit code to judge.
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The script prints this after its last assert, so it shows that every check was reached.
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "ok");
}

TEST(SceneRecords, PositionFile)
{
    vn::test::LogCapture log;
    QList<VnDevicePositionConfig> list;
    // The list starts with one record to show that a failed load empties it instead of leaving old
    // entries.
    list.append(VnDevicePositionConfig());
    EXPECT_FALSE(vn::device_view::positionsFromDocument(QJsonDocument(QJsonObject()), list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(log.count("Failed to loadPosAndSliderFromJson or parse JSON document."), 1);
    const QJsonDocument doc = QJsonDocument::fromJson(R"([7, {"deviceKey": "k", "positionSliderMap": {"1": 0.25}}])");
    EXPECT_TRUE(vn::device_view::positionsFromDocument(doc, list));
    // The 7 is not an object but still takes a place, as a record with an empty key, so later
    // entries keep their index. The scene's device map, by contrast, skips such entries.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].getDeviceKey(), "");
    EXPECT_EQ(list[1].getSliders().value(1), 0.25);
    // Only the second element is compared, because the 7 is written back as a record and not as a
    // number.
    EXPECT_EQ(QJsonDocument(vn::device_view::positionsToJson(list)).array().at(1).toObject(),
              doc.array().at(1).toObject());
}

}  // namespace
