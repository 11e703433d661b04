/*
 * Pins how a settings object is turned into JSON, how it reads JSON back, and when it signals a
 * change. Loading is tested through a table of small inputs, each applied to a fresh object whose
 * folder and theme were set beforehand, so an ignored key shows up as a kept value. The last test
 * counts signals, since a load or an assignment may pass through intermediate values.
 */
#include "GlobalSettingInfo.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Text that does not parse yields an empty object rather than a failure, so a typo in a literal
// would act like a load without keys.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}
}  // namespace

TEST(GlobalSettingInfo, DefaultsAsJson)
{
    GlobalSettingInfo info;
    const QJsonObject expected = obj(R"({"aspectRatio":0,"recordResolution":2,"recordFps":30,"recordBitrate":2,
        "recordQuality":0,"recordSegDuration":3600,"recordFilePath":"","liveResolution":2,"liveFps":30,
        "liveBitrate":0,"landscapeModeTips":false,"themeMode":1})");
    // Objects are compared, so key order is free, but an extra or missing key fails.
    EXPECT_EQ(info.toJson(), expected);
    EXPECT_FALSE(info.toJson().contains("language"));
    EXPECT_EQ(sizeof(VideoResolution), 1u);
    EXPECT_EQ(sizeof(VideoFps), 1u);
    EXPECT_EQ(sizeof(TimeType), 4u);
}

TEST(GlobalSettingInfo, FromJsonKeyRules)
{
    struct Case {
        const char* json;
        std::function<bool(const GlobalSettingInfo&)> check;
        const char* what;
    };
    // A wrong JSON type leaves a field alone, but a number that does not fit may still change it:
    // 257 is 0x101 and keeps its low byte, 1, while 60.5 and 1e12 store 0. Quality is stricter and
    // keeps its old value for 3 and 1.5.
    const QList<Case> cases = {
        {R"({})", [](auto& i) { return i.themeMode() == Theme_Dark && i.recordFps() == Fps_30; }, "empty: only the theme (dark)"},
        {R"({"aspectRatio":257})", [](auto& i) { return i.aspectRatio() == 1; }, "low 8 bits"},
        {R"({"recordFps":60.5})", [](auto& i) { return i.recordFps() == 0; }, "fraction gives 0"},
        {R"({"recordFps":60})", [](auto& i) { return i.recordFps() == Fps_60; }, "whole number"},
        {R"({"recordFps":"60"})", [](auto& i) { return i.recordFps() == Fps_30; }, "string ignored"},
        {R"({"recordQuality":3})", [](auto& i) { return i.recordQuality() == Quality_Lossless; }, "quality 3 ignored"},
        {R"({"recordQuality":1.5})", [](auto& i) { return i.recordQuality() == Quality_Lossless; }, "quality 1.5 ignored"},
        {R"({"recordQuality":"2"})", [](auto& i) { return i.recordQuality() == Quality_Lossless; }, "quality string ignored"},
        {R"({"recordQuality":2.0})", [](auto& i) { return i.recordQuality() == Quality_Middle; }, "quality 2.0 accepted"},
        {R"({"recordSegDuration":1234567})", [](auto& i) { return i.recordSegDuration() == 1234567; }, "32-bit stored whole"},
        {R"({"recordSegDuration":1e12})", [](auto& i) { return i.recordSegDuration() == 0; }, "out of range gives 0"},
        {R"({"landscapeModeTips":1})", [](auto& i) { return !i.landscapeModeTips(); }, "number ignored"},
        {R"({"landscapeModeTips":true})", [](auto& i) { return i.landscapeModeTips(); }, "bool accepted"},
        {R"({"recordFilePath":5})", [](auto& i) { return i.recordFilePath() == "/keep"; }, "number path ignored"},
        {R"({"recordFilePath":""})", [](auto& i) { return i.recordFilePath().isEmpty(); }, "empty path clears"},
        {R"({"language":3})", [](auto& i) { return i.language() == zh_TW; }, "language read"},
        {R"({"themeMode":2})", [](auto& i) { return i.themeMode() == Theme_Dark; }, "invalid theme gives dark"},
        {R"({"themeMode":0})", [](auto& i) { return i.themeMode() == Theme_Light; }, "light"},
    };
    for (const auto& c : cases) {
        GlobalSettingInfo info;
        // Both values differ from the defaults: "/keep" tells an ignored path from a cleared one,
        // and the light theme reveals that a missing key resets the theme to dark.
        info.setRecordFilePath("/keep");
        info.setThemeMode(Theme_Light);
        info.fromJson(obj(c.json));
        EXPECT_TRUE(c.check(info)) << c.what << " " << c.json;
    }
    GlobalSettingInfo withLanguage;
    withLanguage.fromJson(obj(R"({"language":5})"));
    EXPECT_FALSE(withLanguage.toJson().contains("language")) << "written back without the key";
}

TEST(GlobalSettingInfo, ThemeSignalsAndAssignment)
{
    GlobalSettingInfo info;
    info.setThemeMode(Theme_Light);
    QSignalSpy theme(&info, &GlobalSettingInfo::themeModeChanged);
    info.fromJson(obj(R"({"themeMode":0})"));
    // Loading first resets the theme to dark and then applies the key, so light to light still
    // signals twice.
    ASSERT_EQ(theme.count(), 2) << "dark first, then light";
    EXPECT_EQ(theme[0][0].value<ThemeMode>(), Theme_Dark);
    EXPECT_EQ(theme[1][0].value<ThemeMode>(), Theme_Light);

    GlobalSettingInfo other;
    other = info;
    // The spies start after the first assignment, so they see just the self-assignment, the
    // assignment of equal values and the one that really differs.
    QSignalSpy any(&other, &GlobalSettingInfo::recordFpsChanged);
    QSignalSpy path(&other, &GlobalSettingInfo::recordFilePathChanged);
    other = other;
    other = info;
    EXPECT_EQ(any.count(), 0);
    GlobalSettingInfo changed(info);
    changed.setRecordFps(Fps_60);
    changed.setRecordFilePath("/x");
    other = changed;
    EXPECT_EQ(any.count(), 1);
    EXPECT_EQ(path.count(), 1);
    EXPECT_EQ(other.recordFps(), Fps_60);
    EXPECT_EQ(GlobalSettingInfo(other).parent(), nullptr);
}
