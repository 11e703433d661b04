// The OBS frontend files without a running libobs: folders, settings files, profiles,
// the OBS log and its rotation, name helpers and the scene-collection cache.
#include "ObsFrontendUtil.h"
#include "ObsLog.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <obs.h>
#include <string>
#include <sys/resource.h>
#include <util/config-file.h>
#include <vector>

namespace fs = std::filesystem;
using vn::test::PrivateHome;

namespace {

// Settings sit under the data home and logs under the state home, so the tests need both helpers
// to find what one start writes.
QString obsConfigBase(const PrivateHome& home)
{
    return home.dataHome() + "/VANTREL STUDIO/obs";
}

QString obsLogBase(const PrivateHome& home)
{
    return home.stateHome() + "/VANTREL STUDIO/Logs/obs";
}

// Reads one INI value with Python's configparser (keys keep their case).
QString iniValue(const QString& file, const QString& section, const QString& key)
{
    // A separate parser reads the bytes on disk, so a default that libobs holds only in memory
    // cannot pass for a written value.
    QProcess p;
    // File, section and key travel as sys.argv entries and need no quoting. The utf-8-sig codec
    // drops a byte order mark if there is one, and with interpolation off a percent sign is plain
    // text. The fallback text tells an absent key from an empty value.
    p.start("python3", {"-c",
                        "import configparser,sys\n"
                        "c=configparser.ConfigParser(interpolation=None)\n"
                        "c.optionxform=str\n"
                        "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                        "print(c.get(sys.argv[2], sys.argv[3], fallback='<missing>'))\n",
                        file, section, key});
    // If Python does not start, the result is an empty string, which fails a check for "<missing>"
    // too.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    // A failed ASSERT leaves this helper but not the calling test, which carries on without the
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Text that ends in a newline splits into one extra empty piece. A single piece is dropped, so
    // a blank line at the end of a log still counts: "a\n\n" gives "a" and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString onlyNewLog(const PrivateHome& home, const QStringList& before)
{
    QStringList now = QDir(obsLogBase(home)).entryList(QDir::Files);
    for (const QString& b : before)
        now.removeAll(b);
    // No new log and several new logs both give an empty string, so callers must check for it
    // before reading.
    return now.size() == 1 ? obsLogBase(home) + "/" + now.first() : QString();
}

}  // namespace

TEST(ObsFrontend, FirstStartWritesTheFrontendFilesWithTheirDefaults)
{
    PrivateHome home;
    VnOBSApp app;
    // Set before start-up, so the sizes checked below come from this value and not from the
    // machine's monitor.
    app.setScreenSizeSource([] { return std::optional<QSize>(QSize(2560, 1440)); });
    app.initBeforeUI();
    ASSERT_TRUE(app.InitBasicConfig());

    const QString base = obsConfigBase(home);
    EXPECT_TRUE(QFileInfo(base + "/global.ini").isFile());
    EXPECT_TRUE(QFileInfo(base + "/basic/scenes").isDir());
    EXPECT_EQ(iniValue(base + "/user.ini", "Basic", "Profile"), "Untitled");
    EXPECT_EQ(iniValue(base + "/user.ini", "Basic", "ProfileDir"), "Untitled");
    const QString basic = base + "/basic/profiles/Untitled/basic.ini";
    EXPECT_EQ(iniValue(basic, "General", "Name"), "Untitled");
    // The base size is held to 1920 by 1080 although the screen is 2560 by 1440.
    EXPECT_EQ(iniValue(basic, "Video", "BaseCX"), "1920");
    EXPECT_EQ(iniValue(basic, "Video", "BaseCY"), "1080");
    EXPECT_EQ(iniValue(basic, "Video", "OutputCX"), "1280");
    EXPECT_EQ(iniValue(basic, "Video", "OutputCY"), "720");
    // Defaults are in force but not written.
    EXPECT_STREQ(config_get_string(app.basicConfig(), "Video", "ColorFormat"), "NV12");
    EXPECT_EQ(iniValue(basic, "Video", "ColorFormat"), "<missing>");
    EXPECT_EQ(config_get_uint(app.globalConfig(), "General", "MaxLogs"), 10u);

    const QStringList logs = QDir(obsLogBase(home)).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // The six numbers in the name are what logNameTimestamp needs; a name it cannot read counts as
    // undated and stays out of the rotation.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.txt$").match(logs.first()).hasMatch())
        << logs.first().toStdString();
    // The variable names the folder above the OBS logs and ends in a slash.
    EXPECT_EQ(qgetenv("VANTREL_OBS_LOG_DIR"), (home.stateHome() + "/VANTREL STUDIO/Logs/").toUtf8());
}

TEST(ObsFrontend, OutputSizeFollowsTheScreen)
{
    PrivateHome home;
    VnOBSApp app;
    app.AppInit();
    struct Case {
        QSize screen;
        int baseX, baseY, outX, outY;
    };
    // The base is the screen, held to 1920 by 1080. The output is the base scaled down where it is
    // large: 1920 by 1080 over 1.5 gives 1280 by 720, and 1440 by 900 over 1.25 gives 1152 by 720.
    // The 1280 by 720 and 1000 by 700 screens pass through unscaled.
    const Case cases[] = {
        {{2560, 1440}, 1920, 1080, 1280, 720}, {{1440, 900}, 1440, 900, 1152, 720},
        {{1920, 1080}, 1920, 1080, 1280, 720}, {{1280, 720}, 1280, 720, 1280, 720},
        {{3840, 2160}, 1920, 1080, 1280, 720}, {{1000, 700}, 1000, 700, 1000, 700},
    };
    int i = 0;
    for (const Case& c : cases) {
        app.setScreenSizeSource([s = c.screen] { return std::optional<QSize>(s); });
        // A fresh profile per screen, because sizes already stored in a profile would hide the
        // effect of the new screen.
        app.ActivateProfile(app.CreateProfile("p" + std::to_string(i++)));
        const QString basic = QString::fromStdString(
            app.GetProfileByName("p" + std::to_string(i - 1)).value_or(OBSProfile{}).profileFile.string());
        SCOPED_TRACE(c.screen.width());
        EXPECT_EQ(config_get_uint(app.basicConfig(), "Video", "BaseCX"), uint64_t(c.baseX));
        EXPECT_EQ(config_get_uint(app.basicConfig(), "Video", "BaseCY"), uint64_t(c.baseY));
        EXPECT_EQ(config_get_uint(app.basicConfig(), "Video", "OutputCX"), uint64_t(c.outX));
        EXPECT_EQ(config_get_uint(app.basicConfig(), "Video", "OutputCY"), uint64_t(c.outY));
    }
    // No screen: the report and false.
    app.setScreenSizeSource([] { return std::optional<QSize>(); });
    // The capture has to exist before the call, or the report would be missed.
    vn::test::LogCapture log;
    EXPECT_FALSE(app.InitBasicConfigDefaults());
    EXPECT_TRUE(log.contains("[OBS] There appears to be no monitors."));
}

TEST(ObsFrontend, OldProfileSettingsAreUpgraded)
{
    PrivateHome home;
    VnOBSApp app;
    app.setScreenSizeSource([] { return std::optional<QSize>(QSize(1920, 1080)); });
    app.AppInit();
    const QString dir = obsConfigBase(home) + "/basic/profiles/Old";
    ASSERT_TRUE(QDir().mkpath(dir));
    // Old keys and values in one file; the checks below follow each to its new place.
    touch(dir + "/basic.ini", "[General]\nName=Old\n[AdvOut]\nRecFormat=ts\nRecTrackIndex=3\n"
                              "[SimpleOutput]\nRecFormat=fmp4\nEnforceBitrate=false\n[Output]\nRetryDelay=0\n");
    // The folder was made by hand after AppInit, so the cache must be read again before the
    // profile can be found by name.
    app.RefreshProfileCache();
    ASSERT_TRUE(app.GetProfileByName("Old"));
    app.ActivateProfile(*app.GetProfileByName("Old"));
    const QString ini = dir + "/basic.ini";
    EXPECT_EQ(iniValue(ini, "AdvOut", "RecFormat2"), "mpegts");
    EXPECT_EQ(iniValue(ini, "SimpleOutput", "RecFormat2"), "fragmented_mp4");
    // The track number becomes a bit mask: track 3 is 1 << (3 - 1), which is 4. The old key is
    // removed, so the conversion cannot run a second time on it.
    EXPECT_EQ(iniValue(ini, "AdvOut", "RecTracks"), "4");
    EXPECT_EQ(iniValue(ini, "AdvOut", "RecTrackIndex"), "<missing>");
    // EnforceBitrate=false turns into its opposite under another section: not enforcing means
    // ignoring the recommendation.
    EXPECT_EQ(iniValue(ini, "Stream1", "IgnoreRecommended"), "true");
    // A delay of 0 is raised to 1.
    EXPECT_EQ(iniValue(ini, "Output", "RetryDelay"), "1");
}

TEST(ObsFrontend, ProfileFoldersGetSafeUnusedNames)
{
    PrivateHome home;
    VnOBSApp app;
    app.AppInit();
    app.RefreshProfileCache();
    EXPECT_EQ(app.CreateProfile("My Stream #1").directoryName, "My_Stream_1");
    // Cleaning gives My_Stream_1 again, which is taken, so a 2 is put straight after it. The
    // display names differ, which is why this call succeeds.
    EXPECT_EQ(app.CreateProfile("My Stream 1").directoryName, "My_Stream_12");
    EXPECT_EQ(app.CreateProfile("#!?").directoryName, "characters_only");
    // The display name is what must be unique: a repeat throws, even though a free folder name
    // could be found.
    EXPECT_THROW(app.CreateProfile("My Stream #1"), std::invalid_argument);
}

TEST(ObsFrontend, FileNameHelpers)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // White space turns into an underscore, other punctuation is dropped and accented letters
    // stay. Dots and slashes go as well, so a relative path shrinks to one plain name.
    const Case cases[] = {
        {"My Stream #1", "My_Stream_1"},    {"a\tb", "a_b"},
        {"Ünïcödé Scène", "Ünïcödé_Scène"}, {"../../etc/passwd", "etcpasswd"},
        {"#!?", "characters_only"},         {"a_b-c.d", "a_bcd"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(GetFileSafeName(c.in, out)) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string out;
    // Empty input is refused, unlike "#!?", which succeeds with the substitute name.
    EXPECT_FALSE(GetFileSafeName("", out));

    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/Untitled";
    // The path is both input and output: a stem goes in, and the full name with its extension
    // comes out.
    ASSERT_TRUE(GetClosestUnusedFileName(path, "json"));
    EXPECT_EQ(path, dir.path().toStdString() + "/Untitled.json");
    touch(dir.path() + "/Untitled.json");
    touch(dir.path() + "/Untitled2.json");
    // Set again because the call before replaced it. Numbering starts at 2, and with Untitled.json
    // and Untitled2.json present the first free name is Untitled3.json.
    path = dir.path().toStdString() + "/Untitled";
    GetClosestUnusedFileName(path, "json");
    EXPECT_EQ(path, dir.path().toStdString() + "/Untitled3.json");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Folder"));
    path = dir.path().toStdString() + "/Folder";
    // Without an extension the bare name is tested, which suits folders.
    GetClosestUnusedFileName(path, nullptr);
    EXPECT_EQ(path, dir.path().toStdString() + "/Folder2");

    char buf[8];
    // The result counts the untruncated length, as snprintf does: "/base/" is 6 and "name.ini" is
    // 8, so 14. The buffer of 8 holds 7 characters and the terminator, and the doubled slash is
    // reduced to one.
    EXPECT_EQ(vn::obs::joinAppPath("/base//", buf, sizeof(buf), "name.ini"), 14);
    EXPECT_STREQ(buf, "/base/n");
}

TEST(ObsFrontend, LogNamesAndRotation)
{
    EXPECT_EQ(vn::obs::logNameTimestamp("2026-03-01 09-05-07.txt"), 20260301090507ull);
    // Digits are joined as written, without padding, so this name gives 202631957, far below the
    // 14-digit value of the padded name above, and would rank as older.
    EXPECT_EQ(vn::obs::logNameTimestamp("  2026-3-1 9-5-7 anything"), 202631957ull);
    // Zero means "not a dated log". A date without a time falls in the same group.
    EXPECT_EQ(vn::obs::logNameTimestamp("notes about today.txt"), 0u);
    EXPECT_EQ(vn::obs::logNameTimestamp("2026-03-01.txt"), 0u);
    // The joined number would have 24 digits, more than 64 bits can hold, so it counts as undated
    // too.
    EXPECT_EQ(vn::obs::logNameTimestamp("99999999999999-01-01 00-00-00.txt"), 0u);

    // 15 dated logs: one goes per call, the oldest.
    QTemporaryDir dir;
    // Days 10 to 24 have two digits without padding, so the names are well formed and the first
    // one made is the oldest.
    for (int i = 0; i < 15; ++i)
        touch(dir.path() + QStringLiteral("/2025-01-%1 10-00-00.txt").arg(i + 10));
    vn::obs::deleteOldestLog(dir.path().toStdString(), 10);
    EXPECT_FALSE(QFile::exists(dir.path() + "/2025-01-10 10-00-00.txt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 14);
    vn::obs::deleteOldestLog(dir.path().toStdString(), 10);
    EXPECT_FALSE(QFile::exists(dir.path() + "/2025-01-11 10-00-00.txt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 13);
}

TEST(ObsFrontend, StartUpRemovesTheOldestOfElevenLogsAndKeepsUndatedFiles)
{
    PrivateHome home;
    const QString logs = obsLogBase(home);
    // Its date is the oldest of the lot, so it would be the one chosen if folders counted. The
    // call also creates the log folder that the files below need.
    ASSERT_TRUE(QDir().mkpath(logs + "/2000-01-01 00-00-00.txt"));  // a folder: skipped
    for (int i = 0; i < 10; ++i)
        touch(logs + QStringLiteral("/2020-01-%1 08-00-00.txt").arg(i + 10));
    // Hidden and older than the ten dated logs, so counting it would spare the log from
    // 2020-01-10.
    touch(logs + "/.2001-01-01 00-00-00.txt");
    touch(logs + "/readme of the logs.txt");
    VnOBSApp app;
    app.initBeforeUI();
    // The log opened by this start is the eleventh dated one, which pushes out the oldest of the
    // ten.
    EXPECT_FALSE(QFile::exists(logs + "/2020-01-10 08-00-00.txt"));
    EXPECT_TRUE(QFile::exists(logs + "/2020-01-11 08-00-00.txt"));
    EXPECT_TRUE(QFile::exists(logs + "/.2001-01-01 00-00-00.txt"));
    EXPECT_TRUE(QFile::exists(logs + "/readme of the logs.txt"));
    EXPECT_TRUE(QFileInfo(logs + "/2000-01-01 00-00-00.txt").isDir());
    int dated = 0;
    for (const QString& f : QDir(logs).entryList(QDir::Files))
        dated += vn::obs::logNameTimestamp(f.toUtf8().constData()) != 0 ? 1 : 0;
    // Nine old logs and the new one. The folder and the hidden file are not listed, and the readme
    // has timestamp 0.
    EXPECT_EQ(dated, 10);
}

namespace {

// A default handler that holds every caller until released, as libobs' own does when its
// standard output is a pipe that nobody reads.
struct StalledDefault {
    static inline std::mutex mutex;
    static inline std::condition_variable cv;
    // Once set it stays set, so the handler stalls for one run per process.
    static inline bool released = false;
    static inline std::vector<std::string> got;
    static void handler(int, const char* format, va_list args, void*)
    {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before waiting, so a caller that arrives after the release
        // passes straight through, and a stray wake-up does not let one out early.
        cv.wait(lock, [] { return released; });
        got.emplace_back(text);
    }
};

}  // namespace

TEST(ObsFrontend, StalledDefaultHandlerHoldsNoCallerAndDropsAreCounted)
{
    QTemporaryDir dir;
    std::fstream file(QFile::encodeName(dir.filePath("obs.txt")).toStdString(), std::ios::out | std::ios::trunc);
    ASSERT_TRUE(file.is_open());
    // The handler gets the address of the local stream, so it must be taken out again before the
    // stream is closed or destroyed.
    vn::obs::installLogHandler(&file, &StalledDefault::handler);
    // This is 100 more than the queue's 2000 places, so lines must be dropped while the handler
    // stalls.
    constexpr int kLines = 2100;
    for (int i = 0; i < kLines; ++i)
        blog(LOG_INFO, "line %04d", i);  // returns although the default handler does not
    {
        // The flag changes under the mutex. Otherwise a waiter could read false, miss the
        // notification and then sleep for good.
        std::lock_guard<std::mutex> lock(StalledDefault::mutex);
        StalledDefault::released = true;
    }
    StalledDefault::cv.notify_all();
    // The queue must drain before "after" is sent, so that there is a place for it and it arrives
    // last.
    ASSERT_TRUE(vn::obs::waitForEcho(30000));
    blog(LOG_INFO, "after");
    ASSERT_TRUE(vn::obs::waitForEcho(30000));
    // Comes before close, because a later log line would otherwise go to a closed stream.
    base_set_log_handler(nullptr, nullptr);
    file.close();

    std::vector<std::string> got;
    {
        std::lock_guard<std::mutex> lock(StalledDefault::mutex);
        got = StalledDefault::got;
    }
    // The queue's 2000 places take the first lines in order; a later line gets in only when
    // the handler's thread has freed a place, so the rest are later lines, still in order.
    ASSERT_GE(got.size(), 2001u);
    EXPECT_EQ(got.back(), "after");
    const QRegularExpression numbered("^line (\\d{4})$");
    int previous = -1;
    // Stops short of the last entry, "after", which does not fit the pattern. Writing i + 1 < size
    // also avoids the wrap of size - 1 on an empty vector.
    for (size_t i = 0; i + 1 < got.size(); ++i) {
        const auto line = numbered.match(QString::fromStdString(got[i]));
        ASSERT_TRUE(line.hasMatch()) << got[i];
        const int n = line.captured(1).toInt();
        if (i < 2000)
            ASSERT_EQ(n, int(i));
        else
            ASSERT_GT(n, previous);
        previous = n;
    }
    // readLines takes the final newline away, and the pattern below needs one to match a report on
    // the last line.
    const QString log = readLines(dir.filePath("obs.txt")).join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Each report counts the lines dropped since the one before: when the default handler's
    // thread takes its first line only after the queue was full, a report comes as soon as
    // that frees a place, and the rest with "after".
    int dropped = 0, reports = 0;
    auto it = QRegularExpression(R"(: standard output did not take (\d+) log lines\n)").globalMatch(log);
    while (it.hasNext()) {
        dropped += it.next().captured(1).toInt();
        ++reports;
    }
    ASSERT_GE(reports, 1) << log.right(300).toStdString();
    // Every numbered line is either delivered or counted as dropped, and the 1 takes out "after".
    // With 2001 entries received, the reports must add up to 100: 100 + 2001 - 1 = 2100.
    EXPECT_EQ(dropped + int(got.size()) - 1, kLines);
}

TEST(ObsFrontend, LogHandlerWritesLinesAndSummarisesRepeats)
{
    PrivateHome home;
    VnOBSApp app;
    app.initBeforeUI();
    const QString file = onlyNewLog(home, {});
    ASSERT_FALSE(file.isEmpty());
    // Start-up has already logged, so the checks skip the lines present now.
    const int start = readLines(file).size();

    for (int i = 0; i < 40; ++i)
        blog(LOG_INFO, "same message %d", 7);
    // A different message ends the run, and the summary of the held lines is written ahead of it.
    blog(LOG_DEBUG, "different %s", "text");
    // The text is split at its line breaks, and the final newline leaves an empty third entry with
    // a time prefix of its own.
    blog(LOG_INFO, "a\r\nb\n");
    // The same call site with a byte sum 765 or more away is written and restarts.
    for (int i = 0; i < 2; ++i)
        blog(LOG_INFO, "%s", i == 0 ? "x" : "xzzzzzzzzz");

    const QStringList lines = readLines(file).mid(start);
    const QRegularExpression prefix("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: ");
    for (const QString& l : lines)
        EXPECT_TRUE(prefix.match(l).hasMatch()) << l.toStdString();
    // Takes what follows the first ": ", past the time. value() gives an empty string for an index
    // out of range, so a short log fails a check instead of ending the program.
    auto text = [&](int i) { return lines.value(i).section(": ", 1); };
    // In order: 31 repeats, the summary, the debug line, three pieces of the split text and the
    // last two messages, 38 in total.
    ASSERT_EQ(lines.size(), 31 + 1 + 1 + 3 + 2) << lines.join('\n').toStdString();
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(text(i), "same message 7");
    EXPECT_EQ(text(31), "Last log entry repeated for 9 more lines");
    EXPECT_EQ(text(32), "different text");
    EXPECT_EQ(text(33), "a");
    EXPECT_EQ(text(34), "b");
    EXPECT_EQ(lines.value(35).section(": ", 1), "");
    EXPECT_EQ(text(36), "x");
    // Each z adds 122 to the byte sum, so seven of them (854) are already enough to pass 765.
    EXPECT_EQ(text(37), "xzzzzzzzzz");

    // Once exiting, nothing more is written.
    VnOBSApp::exitApp();
    blog(LOG_ERROR, "after exit");
    EXPECT_FALSE(readLines(file).join('\n').contains("after exit"));
    // The handler is shared by the whole process, so it is reset for the tests that follow.
    base_set_log_handler(nullptr, nullptr);
}

TEST(ObsFrontend, LegacyConfigIsCopiedOnceWithoutLogsOrFolderLinks)
{
    PrivateHome home;
    const QString legacy = home.configHome() + "/VANTREL-STUDIO";
    for (const char* d : {"/logs", "/crashes", "/basic/profiles/Untitled"})
        ASSERT_TRUE(QDir().mkpath(legacy + QString::fromUtf8(d)));
    // The value 5 differs from the default of 10, so finding it later proves that the file was
    // copied and read.
    touch(legacy + "/global.ini", "[General]\nMaxLogs=5\n");
    touch(legacy + "/logs/old.txt");
    touch(legacy + "/crashes/c.txt");
    touch(legacy + "/basic/profiles/Untitled/basic.ini", "[General]\nName=Untitled\n");
    // A folder link back to its parent must not recurse.
    ASSERT_TRUE(QFile::link(legacy + "/basic", legacy + "/basic/loop"));

    VnOBSApp app;
    // The copy happens during this call, so the old folder has to be complete beforehand.
    app.AppInit();
    const QString base = obsConfigBase(home);
    EXPECT_EQ(iniValue(base + "/global.ini", "General", "MaxLogs"), "5");
    EXPECT_TRUE(QFile::exists(base + "/basic/profiles/Untitled/basic.ini"));
    EXPECT_FALSE(QFileInfo::exists(base + "/logs"));
    EXPECT_FALSE(QFileInfo::exists(base + "/crashes"));
    EXPECT_FALSE(QFileInfo::exists(base + "/basic/loop"));
    EXPECT_EQ(config_get_uint(app.globalConfig(), "General", "MaxLogs"), 5u);
}

TEST(ObsFrontend, SceneCollectionCacheAndCreation)
{
    PrivateHome home;
    VnOBSApp app;
    app.AppInit();
    // The files below appear after AppInit and become visible through the refresh.
    const QString scenes = obsConfigBase(home) + "/basic/scenes";
    touch(scenes + "/a.json", R"({"name": "Shared"})");
    touch(scenes + "/b.json", R"({"name": "Shared"})");
    touch(scenes + "/Untitled.json", R"({"sources": []})");
    touch(scenes + "/broken.json", "{not json");
    touch(scenes + "/other.JSON", R"({"name": "Upper"})");
    touch(scenes + "/notes.txt", R"({"name": "Text"})");
    ASSERT_TRUE(QDir().mkpath(scenes + "/folder.json"));
    app.RefreshSceneCollectionCache();
    // Two files claim this name, and the lookup still gives one collection.
    ASSERT_TRUE(app.GetSceneCollectionByName("Shared"));
    // A file without a name goes by its stem, and so does one that is not valid JSON.
    EXPECT_TRUE(app.GetSceneCollectionByName("Untitled"));
    EXPECT_TRUE(app.GetSceneCollectionByName("broken"));
    // The extension is matched with its case, so .JSON is passed over.
    EXPECT_FALSE(app.GetSceneCollectionByName("Upper"));
    EXPECT_FALSE(app.GetSceneCollectionByName("Text"));
    EXPECT_FALSE(app.GetSceneCollectionByName("folder"));

    EXPECT_THROW(app.CreateSceneCollection("Shared"), std::invalid_argument);
    // The display name "a" is free, but a.json exists, so the file name moves on to a2.json.
    OBS::SceneCollection& made = app.CreateSceneCollection("a");
    EXPECT_EQ(made.getFileName(), "a2.json");
    EXPECT_EQ(made.getFileStem(), "a2");
    EXPECT_EQ(made.getCoordinateMode(), OBS::SceneCoordinateMode::Relative);
    EXPECT_THROW(made.setCoordinateMode(OBS::SceneCoordinateMode::Invalid), std::invalid_argument);
    EXPECT_THROW(app.SetupNewSceneCollection(""), std::logic_error);
    // Saving is blocked until start-up completes.
    app.SaveProject();
    // Gives a save waiting in the event queue the chance to run; without it the missing file would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(scenes + "/a2.json"));
    EXPECT_EQ(app.savingBlockDepth(), 1);
}

// A save that reaches the disk cut short inside its last line, as a write limit leaves it
// while libobs reports success: the previous file stays and the failure is logged.
TEST(ObsFrontend, IniSaveCutInsideItsLastLineKeepsThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/global.ini").toStdString();
    const QByteArray before = "[General]\nName=old\n";
    touch(QString::fromStdString(path), before);
    config_t* config = nullptr;
    // This mode needs the file to be there already, which is why it is written first.
    ASSERT_EQ(config_open(&config, path.c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
    config_set_string(config, "General", "Name", "new");
    // The headings and the first value take well under 200 bytes, so the limit set below falls
    // among these 400 characters.
    config_set_string(config, "Video", "Comment", std::string(400, 'x').c_str());
    // Every section is whole; only the last line's value is cut.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 200;
    // Must come before the limit: by default this signal ends the process, while ignoring it makes
    // the write fail with an error.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    vn::test::LogCapture log;
    const bool saved = vn::obs::saveConfigFile(config, path);
    // Restored before any check runs, since the limit covers every file the process writes, and
    // before the signal gets its default action back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    config_close(config);
    EXPECT_FALSE(saved);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole old content is compared, so a partly replaced file would fail as well.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(log.count(QStringLiteral("the previous file is kept")), 1);
}
