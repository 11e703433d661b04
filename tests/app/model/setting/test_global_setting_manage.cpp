/*
 * Runs the settings manager against real files in a private home directory, covering loading,
 * delayed saving, the separate language file and updates from other threads. An update changes the
 * value and signals at once; if saving is asked for, a request goes through the manager's event
 * queue to a debouncer, which writes after a quiet interval. Tests therefore deliver posted events
 * before they advance the manual clock. The private home is created before the manager in each
 * test, so it is still there when the manager's destructor writes.
 */
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The name is appended without a separator, so the config path has to end in one.
QString configFile(const char* name)
{
    return FileStoreManager::getConfigPath() + name;
}

// A failed ASSERT leaves this helper but not the calling test. The file is closed on return, so a
// manager created afterwards reads the full text.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Parsed by Python's json module: an independent reader of what we wrote.
QJsonObject pythonJson(const QString& path)
{
    // If Python cannot read the file it prints nothing to standard output, and the caller gets an
    // empty object.
    QProcess py;
    py.start("python3", {"-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))", path});
    py.waitForFinished(10000);
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

}  // namespace

TEST(GlobalSettingManage, FirstStartWritesDefaultsAndNoLanguageFile)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture log;
    GlobalSettingManage m;
    EXPECT_TRUE(log.contains("Failed to load or parse globalSettingFile."));
    const QJsonObject written = pythonJson(configFile("globalSettingConfig.json"));
    ASSERT_EQ(written.size(), 12);
    // A plain settings object has an empty folder by default; the manager fills in the movie path.
    EXPECT_EQ(written["recordFilePath"].toString(), FileStoreManager::getMoviePath());
    EXPECT_EQ(written["themeMode"].toInt(), 1);
    EXPECT_EQ(written["recordSegDuration"].toInt(), 3600);
    EXPECT_FALSE(QFile::exists(configFile("languageSetting.json")));
    EXPECT_EQ(m.settingInfo().language(), Language_NotChosen);
}

TEST(GlobalSettingManage, CorruptFileGivesDefaultsAndIsReplacedAtomically)
{
    vn::test::PrivateHome home;
    writeFile(configFile("globalSettingConfig.json"), "{\"recordFps\": 60, trunc");
    vn::test::LogCapture log;
    GlobalSettingManage m;
    EXPECT_TRUE(log.contains("Failed to load or parse globalSettingFile."));
    // The text breaks off after a readable recordFps of 60, yet nothing is salvaged from it: the
    // value is the default 30.
    EXPECT_EQ(m.settingInfo().recordFps(), Fps_30);
    const QJsonObject written = pythonJson(configFile("globalSettingConfig.json"));
    EXPECT_EQ(written.size(), 12) << "a complete, valid file replaced the broken one";
    // Hidden files are listed too, so a leftover temporary file would show up under either kind of
    // name.
    EXPECT_EQ(QDir(FileStoreManager::getConfigPath()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"globalSettingConfig.json", "globalSettingConfig.json.bad"}))
        << "no temporary file left";
    QFile bad(configFile("globalSettingConfig.json.bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "{\"recordFps\": 60, trunc") << "the broken one is kept beside";
}

TEST(GlobalSettingManage, BurstSavesOnceAfterTheLastChange)
{
    vn::test::PrivateHome home;
    vn::ManualClock clock;
    GlobalSettingManage m(300, clock);
    // The home is empty, so the constructor has already written the defaults; later counts are
    // taken relative to this one.
    const int base = m.globalFileWrites();
    QSignalSpy fps(&m, &GlobalSettingManage::sigRecordFpsChanged);
    QSignalSpy res(&m, &GlobalSettingManage::sigLiveResolutionChanged);
    // Each save request reaches the debouncer through the manager's event queue.
    m.updateRecordFps(Fps_60, true);
    QCoreApplication::sendPostedEvents(&m);
    clock.advance(50);
    m.updateLiveResolution(Resolution_720P, true);
    QCoreApplication::sendPostedEvents(&m);
    clock.advance(50);
    m.updateRecordFps(Fps_30, true);
    QCoreApplication::sendPostedEvents(&m);
    // The rate goes 30, 60, 30 and each step signals immediately, although the file is written
    // once and the rate ends where it began.
    ASSERT_EQ(fps.count(), 2);
    EXPECT_EQ(fps[0][0].value<VideoFps>(), Fps_60);
    EXPECT_EQ(fps[0][1].value<VideoFps>(), Fps_30) << "new value first, then the old";
    EXPECT_EQ(res.count(), 1);
    EXPECT_EQ(res[0][1].value<VideoResolution>(), Resolution_1080P);

    // Nothing written before the debounce interval after the last change.
    clock.advance(299);
    // Requests arrived at 0, 50 and 100 ms, and each restarts the 300 ms wait. The deadline is
    // thus 400, and the clock now stands at 399.
    EXPECT_EQ(m.globalFileWrites(), base);
    clock.advance(1);
    EXPECT_EQ(m.globalFileWrites(), base + 1) << "written 300 ms after the last change";
    clock.advance(5000);
    EXPECT_EQ(m.globalFileWrites(), base + 1);
    const QJsonObject written = pythonJson(configFile("globalSettingConfig.json"));
    EXPECT_EQ(written["liveResolution"].toInt(), 3);
    EXPECT_EQ(written["recordFps"].toInt(), 30);
}

TEST(GlobalSettingManage, SameValueOrNoSaveRequestsNothing)
{
    vn::test::PrivateHome home;
    vn::ManualClock clock;
    GlobalSettingManage m(50, clock);
    const int base = m.globalFileWrites();
    QSignalSpy theme(&m, &GlobalSettingManage::sigThemeModeChanged);
    m.updateThemeMode(Theme_Dark, true);
    m.updateAspectRatio(AspectRatio_Portrait, false);
    QCoreApplication::sendPostedEvents(&m);
    // Dark is already the theme, and the aspect ratio was changed without a save, so neither call
    // may start a timer. The new ratio lives in memory while the file still holds 0.
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(200);
    EXPECT_EQ(theme.count(), 0);
    EXPECT_EQ(m.globalFileWrites(), base);
    EXPECT_EQ(pythonJson(configFile("globalSettingConfig.json"))["aspectRatio"].toInt(), 0);
    EXPECT_EQ(m.settingInfo().aspectRatio(), AspectRatio_Portrait);
}

TEST(GlobalSettingManage, LoadRulesForThemeFolderAndLanguage)
{
    vn::test::PrivateHome home;
    // Lacks themeMode on purpose, and its language 4 competes with the 6 in the language file.
    writeFile(configFile("globalSettingConfig.json"), R"({"recordFilePath": "", "liveFps": 60, "language": 4})");
    writeFile(configFile("languageSetting.json"), R"({"language": 6})");
    const int before = 0;
    {
        GlobalSettingManage m;
        EXPECT_EQ(m.settingInfo().recordFilePath(), "") << "a stored empty folder replaces the default";
        EXPECT_EQ(m.settingInfo().liveFps(), Fps_60);
        EXPECT_EQ(m.settingInfo().language(), fr_FR) << "the language file wins";
        EXPECT_GT(m.globalFileWrites(), before) << "missing theme: rewritten at once";
        EXPECT_EQ(pythonJson(configFile("globalSettingConfig.json"))["themeMode"].toInt(), 1);
    }
    writeFile(configFile("languageSetting.json"), R"({"language": 3.5})");
    {
        GlobalSettingManage m;
        // 3.5 is a number, so the load counts as successful, but a fraction is stored as 0.
        EXPECT_TRUE(m.loadLanguageSettingConfig());
        EXPECT_EQ(m.settingInfo().language(), 0);
    }
    writeFile(configFile("languageSetting.json"), R"({"language": "2"})");
    {
        GlobalSettingManage m;
        // Passing false keeps the language file as it is; a save here would replace the string
        // that the next load has to reject.
        m.updateLanguage(en_US, false);
        EXPECT_FALSE(m.loadLanguageSettingConfig());
        EXPECT_EQ(m.settingInfo().language(), en_US) << "a string leaves the language unchanged";
    }
    QFile::remove(configFile("languageSetting.json"));
    {
        GlobalSettingManage m;
        EXPECT_EQ(m.settingInfo().language(), 0) << "no language file: not chosen, even with a key in the general file";
        const int writes = m.globalFileWrites();
        // The first block's rewrite put a theme into the general file, so this constructor has
        // nothing to repair.
        EXPECT_EQ(writes, 0) << "a valid theme is not rewritten";
    }
}

TEST(GlobalSettingManage, UpdateLanguageWritesLanguageFileAtOnce)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture log;
    GlobalSettingManage m;
    // Sets a known old value before the spy is attached, without creating the language file.
    m.updateLanguage(en_US, false);
    QSignalSpy lang(&m, &GlobalSettingManage::sigLanguageChanged);
    m.updateLanguage(zh_CN, true);
    ASSERT_EQ(lang.count(), 1);
    EXPECT_EQ(lang[0][0].value<LanguageType>(), zh_CN);
    EXPECT_EQ(lang[0][1].value<LanguageType>(), en_US);
    // No events are delivered and no time is awaited before this read, so the language bypasses
    // the debouncer. Comparing the whole object also proves that language is the sole key.
    EXPECT_EQ(pythonJson(configFile("languageSetting.json")), QJsonObject({{"language", 2}}));
    EXPECT_TRUE(log.contains("sigLanguageChanged"));
}

TEST(GlobalSettingManage, LanguageChangesReachTheInstalledApplierOnTheManagersThread)
{
    vn::test::PrivateHome home;
    GlobalSettingManage m;
    m.updateLanguage(en_US, false);  // no applier yet: stored and announced only
    QList<LanguageType> applied;
    QList<QThread*> threads;
    // The applier is installed through a static call and captures local lists by reference, so it
    // has to be cleared before those lists go out of scope.
    GlobalSettingManage::setLanguageApplier([&](LanguageType lang) {
        applied.append(lang);
        threads.append(QThread::currentThread());
    });
    m.updateLanguage(ja_JP, false);
    // Repeating the same language is no change and must not reach the applier again.
    m.updateLanguage(ja_JP, false);
    GlobalSettingInfo info = m.settingInfo();
    info.setLanguage(de_DE);
    m.setSettingInfo(info, false);
    std::thread([&m] { m.updateLanguage(it_IT, false); }).join();
    // The change made on the worker thread is applied on the manager's thread, which may happen
    // after join returns; hence the wait for the third entry.
    EXPECT_TRUE(vn::test::waitUntil([&] { return applied.size() == 3; }));
    GlobalSettingManage::setLanguageApplier({});
    m.updateLanguage(fr_FR, false);
    // Gives a call queued for fr_FR the chance to run, so a wrongly applied change would appear in
    // the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, (QList<LanguageType>{ja_JP, de_DE, it_IT})) << "once per change, only while installed";
    for (QThread* t : threads)
        EXPECT_EQ(t, m.thread());
}

TEST(GlobalSettingManage, PendingSaveRunsAtDestruction)
{
    vn::test::PrivateHome home;
    {
        // A minute-long interval cannot run out during the test, so the value in the file must
        // come from the destructor.
        GlobalSettingManage m(60000);
        m.updateRecordBitrate(Bitrate_Low, true);
        QCoreApplication::processEvents();  // the queued request reaches the debouncer
    }
    EXPECT_EQ(pythonJson(configFile("globalSettingConfig.json"))["recordBitrate"].toInt(), 3);
}

// An exit that runs no destructor flushes the save still waiting: the request not yet
// handed over to the manager's thread, or held by the debounce; nothing waiting, nothing written.
TEST(GlobalSettingManage, FlushWritesTheWaitingSaveAtOnce)
{
    for (const bool handedOver : {false, true}) {
        vn::test::PrivateHome home;
        GlobalSettingManage m(60000);
        const int base = m.globalFileWrites();
        m.flushPendingSave();
        EXPECT_EQ(m.globalFileWrites(), base) << handedOver;
        m.updateRecordBitrate(Bitrate_Low, true);
        // Without this delivery the request still sits in the event queue, and the flush has to
        // find it there; with it, the debouncer holds the request.
        if (handedOver)
            QCoreApplication::sendPostedEvents(&m);
        m.flushPendingSave();
        FileStoreManager::waitForWrites();
        EXPECT_EQ(m.globalFileWrites(), base + 1) << handedOver;
        EXPECT_EQ(pythonJson(configFile("globalSettingConfig.json"))["recordBitrate"].toInt(), 3) << handedOver;
        // The first flush used up the request, so a second one must not write again.
        m.flushPendingSave();
        EXPECT_EQ(m.globalFileWrites(), base + 1) << handedOver;
    }
}

TEST(GlobalSettingManage, ConcurrentUpdatesAndReads)
{
    vn::test::PrivateHome home;
    vn::ManualClock clock;
    GlobalSettingManage m(50, clock);
    // The direct connection runs the slot on whichever worker thread emits, so the counter has to
    // be atomic.
    std::atomic_int changes{0};
    QObject::connect(
        &m, &GlobalSettingManage::sigRecordSegDurationChanged, &m,
        [&](const TimeType& val, const TimeType& old) {
            EXPECT_NE(val, old);
            ++changes;
        },
        Qt::DirectConnection);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&m, t] {
            for (int i = 0; i < 200; ++i) {
                // Even and odd threads start on opposite values, two hours for t = 0 and 30
                // minutes for t = 1, which keeps real changes happening.
                m.updateRecordSegDuration((i + t) % 2 ? Time_30Min : Time_2Hour, true);
                const TimeType seen = m.settingInfo().recordSegDuration();
                EXPECT_TRUE(seen == Time_30Min || seen == Time_2Hour || seen == Time_1Hour);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // The exact number depends on how the threads interleave, so no more than one change is
    // required.
    EXPECT_GT(changes.load(), 0);
    const TimeType last = m.settingInfo().recordSegDuration();
    // After the joins all 800 updates are done. One delivery and one 50 ms interval must be enough
    // to bring the file to the final value.
    QCoreApplication::sendPostedEvents(&m);
    clock.advance(50);
    EXPECT_EQ(pythonJson(configFile("globalSettingConfig.json"))["recordSegDuration"].toInt(), int(last));
}
