/*
 * Checks how AppConfig reads appConfig.json, which defaults fill in for missing or bad input, what
 * it logs, and what its setters write back. The tests work on a real file in a PrivateHome, which
 * has to exist before the config path is used. Text goes in through writeConfig(), loadFresh()
 * turns it into an AppConfig, and readConfig() looks at the file again after a setter. Where the
 * log of a load matters, LogCapture is created before the load.
 */
#include "AppConfig.h"
#include "FileStoreManager.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The path is asked for on each call and not kept, since the tests create a new PrivateHome each
// time. It is joined without a separator, so getConfigPath() has to end in one.
QString configFile()
{
    return FileStoreManager::getConfigPath() + "appConfig.json";
}

// Replaces the whole file. The text is flushed when the QFile goes out of scope, so a load right
// after the call sees it. A failed open is recorded as a fatal failure but returns only from this
// helper, not from the calling test.
void writeConfig(const QByteArray& text)
{
    QFile f(configFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A missing file, broken JSON and a root that is not an object all come back as an empty object,
// so a comparison with expected keys fails instead of crashing.
QJsonObject readConfig()
{
    QFile f(configFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

TEST(AppConfig, NoFileGivesDefaultsAndLogsNoEffectiveValues)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture log;
    const AppConfig c = AppConfig::loadFresh();
    EXPECT_TRUE(c.isReleaseMode());
    EXPECT_TRUE(c.isTestUseWan());
    EXPECT_TRUE(c.isAccountOpen());
    // Without a file this is false, whereas a file that merely lacks GuideFlag counts as first
    // use.
    EXPECT_FALSE(c.isFirstUse());
    EXPECT_FALSE(c.isLoadedFromFile());
    EXPECT_EQ(c.ffmpegLogLevel(), -1);
    EXPECT_DOUBLE_EQ(c.macVideoOpenTimeout(), 3.0);
    EXPECT_DOUBLE_EQ(c.networkStatusWindowScale(), 1.5);
    EXPECT_FALSE(c.backgroundBlurDev().has_value());
    EXPECT_FALSE(c.beautySdkLogLevel().has_value());
    const QStringList m = log.messages();
    // Stops the test before the indexed reads below could run past the end of the list.
    ASSERT_GE(m.size(), 3);
    EXPECT_EQ(m[0], "AppConfig path: \"" + configFile() + "\"");
    // The colon after "exists" is the full-width character; an ASCII one would not match.
    EXPECT_EQ(m[1], "File not exists： \"" + configFile() + "\"");
    EXPECT_EQ(m[2], "[AppConfig] failed to load appConfig.json — using defaults");
    EXPECT_EQ(log.count("[AppConfig] effective"), 0);

    // Drops the load's messages, so that index 0 below is the first effective line.
    log.clear();
    c.logEffectiveConfig();
    const QStringList e = log.messages();
    ASSERT_EQ(e.size(), 12);
    EXPECT_EQ(e[0], "[AppConfig] effective source: defaults path: \"" + configFile() + "\"");
    EXPECT_EQ(e[1], "[AppConfig] basic isTestUseWan: true isAccountOpen: true isReleaseMode: true isUpdateAlways: false");
    EXPECT_EQ(e[3], "[AppConfig] media ffmpegLogLevel: -1 macVideoOpenTimeout: 3");
    // An unset level is printed as -1, although the accessor returns an empty optional.
    EXPECT_EQ(e[4], "[AppConfig] beauty beautySdkLogLevel: -1");
    EXPECT_EQ(e[5], "[AppConfig] window enableNetworkStatusWindow: false networkStatusWindowScale: 1.5");
    EXPECT_EQ(e[10], "[AppConfig] dev backgroundBlurDev: none");
    EXPECT_EQ(e[11], "[AppConfig] misc lastLanguageType: -1 isFirstUse: false objectTrackManualGuideHidden: false");
}

// The inputs are a cut-off object, valid JSON with an array root, and an empty file. The cut-off
// one sets ReleaseMode to false, so reading true shows that nothing is salvaged from broken text.
TEST(AppConfig, MalformedOrNonObjectFileGivesDefaults)
{
    for (const QByteArray& text : {QByteArray("{\"ReleaseMode\": false,"), QByteArray("[1,2]"), QByteArray("")}) {
        vn::test::PrivateHome home;
        writeConfig(text);
        vn::test::LogCapture log;
        const AppConfig c = AppConfig::loadFresh();
        EXPECT_TRUE(c.isReleaseMode()) << text.constData();
        EXPECT_FALSE(c.isLoadedFromFile());
        EXPECT_EQ(log.count("[AppConfig] failed to load appConfig.json — using defaults", QtWarningMsg), 1);
    }
}

TEST(AppConfig, EmptyObjectIsFirstUseAndReportsFile)
{
    vn::test::PrivateHome home;
    writeConfig("{}");
    vn::test::LogCapture log;
    const AppConfig c = AppConfig::loadFresh();
    EXPECT_TRUE(c.isFirstUse());
    EXPECT_TRUE(c.isLoadedFromFile());
    EXPECT_TRUE(c.isReleaseMode());
    EXPECT_TRUE(c.orvellxUseNewPresetRgb());
    EXPECT_EQ(log.count("[AppConfig] effective source: file path:"), 1);
    // Twelve is also the number of lines logEffectiveConfig() gives without a file, so the load
    // prints that set once and no other line with this prefix.
    EXPECT_EQ(log.count("[AppConfig] "), 12);
}

TEST(AppConfig, FieldTable)
{
    struct Case {
        const char* json;
        std::function<void(const AppConfig&)> check;
    } cases[] = {
        {R"({"ReleaseMode": false, "isUpdateRoot": true})", [](const AppConfig& c) { EXPECT_TRUE(c.isUpdateAlways()); }},
        {R"({"isUpdateRoot": true, "isForceOpenPowerOnPos": true, "showPaletteGuideRings": true,
             "backgroundBlur": {"enabled": true}})",
         [](const AppConfig& c) {
             // The isUpdateRoot that counts in the row above is ignored here: ReleaseMode is
             // absent, so it defaults to true.
             EXPECT_FALSE(c.isUpdateAlways());
             EXPECT_FALSE(c.isForceOpenPowerOnPos());
             EXPECT_FALSE(c.showPaletteGuideRings());
             EXPECT_FALSE(c.backgroundBlurDev().has_value());
         }},
        {R"({"networkStatusWindowScale": 10, "latencyStatusWindowScale": 0.1})",
         [](const AppConfig& c) {
             // A number out of range is clamped, 10 down to 4.0 and 0.1 up to 0.5. The text "abc"
             // in the next row gives the default 1.5 instead.
             EXPECT_DOUBLE_EQ(c.networkStatusWindowScale(), 4.0);
             EXPECT_DOUBLE_EQ(c.latencyStatusWindowScale(), 0.5);
         }},
        {R"({"networkStatusWindowScale": "abc"})",
         [](const AppConfig& c) { EXPECT_DOUBLE_EQ(c.networkStatusWindowScale(), 1.5); }},
        {R"({"ReleaseMode": false, "backgroundBlur": {"strength": 250}})",
         [](const AppConfig& c) {
             // The object's presence is enough for a value: enabled and model are missing and read
             // as false and empty, and strength 250 is cut to 100.
             ASSERT_TRUE(c.backgroundBlurDev().has_value());
             EXPECT_FALSE(c.backgroundBlurDev()->enabled);
             EXPECT_EQ(c.backgroundBlurDev()->strength, 100);
             EXPECT_EQ(c.backgroundBlurDev()->model, "");
         }},
        {R"({"ReleaseMode": false, "backgroundBlur": [1]})",
         [](const AppConfig& c) { EXPECT_FALSE(c.backgroundBlurDev().has_value()); }},
        {R"({"beautyLog": "WARN"})", [](const AppConfig& c) { EXPECT_EQ(c.beautySdkLogLevel(), 5); }},
        {R"({"beautyLog": "loud"})", [](const AppConfig& c) { EXPECT_FALSE(c.beautySdkLogLevel().has_value()); }},
        {R"({"isAccountOpen": "yes", "ffmpegLogLevel": "x", "macVideoOpenTimeout": "slow"})",
         [](const AppConfig& c) {
             // Present values of the wrong type read as false, 0 and 0.0 here, not as the defaults
             // true, -1 and 3.0.
             EXPECT_FALSE(c.isAccountOpen());
             EXPECT_EQ(c.ffmpegLogLevel(), 0);
             EXPECT_DOUBLE_EQ(c.macVideoOpenTimeout(), 0.0);
         }},
        {R"({"orvellxUseNewPresetRgb": "no", "showTranslationKeyEntry": 1, "GuideFlag": false, "LanguageType": 3})",
         [](const AppConfig& c) {
             EXPECT_TRUE(c.orvellxUseNewPresetRgb());  // not a boolean: the default
             EXPECT_FALSE(c.showTranslationKeyEntry());
             EXPECT_FALSE(c.isFirstUse());
             EXPECT_EQ(c.lastLanguageType(), 3);
         }},
    };
    for (const auto& c : cases) {
        // A new home for each row keeps the file of one case out of the next.
        vn::test::PrivateHome home;
        writeConfig(c.json);
        SCOPED_TRACE(c.json);
        c.check(AppConfig::loadFresh());
        // The document entry reads the same text the same way.
        c.check(AppConfig::fromDocument(QJsonDocument::fromJson(c.json)));
    }
}

// The file on disk holds values that differ from the defaults, so getting true and -1 from the
// array proves that it was not consulted.
TEST(AppConfig, DocumentEntryTouchesNoFile)
{
    vn::test::PrivateHome home;
    writeConfig(R"({"ReleaseMode": false, "LanguageType": 7})");
    vn::test::LogCapture log;
    const AppConfig fromArray = AppConfig::fromDocument(QJsonDocument::fromJson("[1,2]"));
    EXPECT_FALSE(fromArray.isLoadedFromFile());
    EXPECT_TRUE(fromArray.isReleaseMode());
    EXPECT_EQ(fromArray.lastLanguageType(), -1);
    EXPECT_EQ(log.count("[AppConfig] failed to load appConfig.json — using defaults", QtWarningMsg), 1);
    EXPECT_EQ(log.count("AppConfig path:"), 0);
    const AppConfig empty = AppConfig::fromDocument(QJsonDocument::fromJson("{}"));
    // True although no file was read: a document with an object root is what sets it.
    EXPECT_TRUE(empty.isLoadedFromFile());
    EXPECT_TRUE(empty.isFirstUse());
    EXPECT_EQ(empty.lastLanguageType(), -1);
}

TEST(AppConfig, EffectiveLinesOfALoadedFile)
{
    vn::test::PrivateHome home;
    writeConfig(R"({"ReleaseMode": false, "macVideoOpenTimeout": 2.5, "backgroundBlur": {"enabled": true}, "beautyLog": "debug"})");
    vn::test::LogCapture log;
    // The result is dropped because only the lines logged during the load are checked.
    AppConfig::loadFresh();
    EXPECT_TRUE(log.contains("[AppConfig] basic isTestUseWan: true isAccountOpen: true isReleaseMode: false isUpdateAlways: false"));
    EXPECT_TRUE(log.contains("[AppConfig] media ffmpegLogLevel: -1 macVideoOpenTimeout: 2.5"));
    // Lower-case "debug" gives 3, as upper-case "WARN" gives 5 in the field table.
    EXPECT_TRUE(log.contains("[AppConfig] beauty beautySdkLogLevel: 3"));
    EXPECT_TRUE(log.contains("[AppConfig] dev backgroundBlurDev: on"));
    EXPECT_TRUE(log.contains("[AppConfig] misc lastLanguageType: -1 isFirstUse: true objectTrackManualGuideHidden: false"));
}

TEST(AppConfig, SettersWriteOneKey)
{
    vn::test::PrivateHome home;
    writeConfig(R"({"ReleaseMode": false, "GuideFlag": true, "custom": [1]})");
    AppConfig c = AppConfig::loadFresh();
    c.setFirstUse(false);
    c.setLastLanguageType(2);
    EXPECT_FALSE(c.isFirstUse());
    // Read straight after the setters, with no separate save step. The unknown key "custom" must
    // survive, so a setter has to change its key within the existing document.
    const QJsonObject o = readConfig();
    EXPECT_EQ(o.value("GuideFlag"), QJsonValue(false));
    EXPECT_EQ(o.value("LanguageType"), QJsonValue(2));
    EXPECT_EQ(o.value("ReleaseMode"), QJsonValue(false));
    EXPECT_TRUE(o.value("custom").isArray());
}

TEST(AppConfig, SetterWithoutFileCreatesIt)
{
    vn::test::PrivateHome home;
    AppConfig c = AppConfig::loadFresh();
    c.setObjectTrackManualGuideHidden(true);
    // Whole-object equality: the new file holds only the key that was set, with no defaults
    // written out.
    EXPECT_EQ(readConfig(), (QJsonObject{{"objectTrackManualGuideHidden", true}}));
}

TEST(AppConfig, SetterKeepsAnUnreadableFileUntouched)
{
    vn::test::PrivateHome home;
    // Unreadable at load: kept beside as ".bad", the setter starts a new file.
    writeConfig("{broken");
    AppConfig c = AppConfig::loadFresh();
    vn::test::LogCapture log;
    c.setFirstUse(true);
    EXPECT_TRUE(c.isFirstUse());
    QFile bad(configFile() + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "{broken");
    EXPECT_EQ(readConfig(), (QJsonObject{{"GuideFlag", true}}));
    // Damaged after the load: the setter writes nothing, the damaged text is kept.
    writeConfig("{broken again");
    log.clear();
    // The object in memory was loaded before the damage, so the setter has to look at the file
    // again when it writes.
    c.setFirstUse(false);
    EXPECT_EQ(log.count("[AppConfig] config exists but unreadable, skip write to avoid clobbering: \"" + configFile() + "\"",
                        QtWarningMsg),
              1);
    EXPECT_FALSE(QFile::exists(configFile()));
    QFile bad2(configFile() + ".bad");
    ASSERT_TRUE(bad2.open(QIODevice::ReadOnly));
    // The second damaged text takes the place of the first under the same ".bad" name.
    EXPECT_EQ(bad2.readAll(), "{broken again");
}
