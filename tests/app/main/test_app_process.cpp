// Runs the program itself (under Xvfb) in a private home and a private IPC
// namespace folder, checks the single-instance rule, the shutdown path and that the
// canvas reaches the window.
#include "VnProgramRun.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#if !defined(VN_APP_BINARY) || !defined(VN_APP_FAULTS_BINARY)
#error "VN_APP_BINARY names the program under test, VN_APP_FAULTS_BINARY its fault-switch build"
#endif

namespace {

class AppProcess : public ::testing::Test {
protected:
    void SetUp() override { logDir_ = home_.logDir(); }

    // A run of the program (or of its fault-switch build), started; standard error apart
    // from standard output with `separate`.
    std::unique_ptr<vn::test::ProgramRun> start(bool separate = false, const char* program = VN_APP_BINARY)
    {
        auto p = std::make_unique<vn::test::ProgramRun>(home_, program);
        p->setSeparateChannels(separate);
        EXPECT_TRUE(p->start());
        return p;
    }

    QStringList tree() const { return treeOf(home_.path()); }
    static QStringList treeOf(const QString& root)
    {
        QStringList out;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        // The running copy keeps filling the shader and QML caches of its renderer.
        static const QRegularExpression renderCaches(R"(/\.cache/(mesa_shader_cache|qtshadercache[^/]*|vantrel-studio)(/|$))");
        while (it.hasNext()) {
            const QString p = it.next();
            if (!renderCaches.match(p).hasMatch())
                out << p;
        }
        out.sort();
        return out;
    }

    QStringList volumes() const { return home_.logFiles(); }

    QString volumeText(const QString& name) const { return home_.logText(name); }

    bool waitForShown(vn::test::ProgramRun& p)
    {
        // The camera-permission line comes after the window is shown and the settings are
        // loaded (a first start writes the settings file); the guard was taken first. The
        // scene collection is saved from the event loop, after the last start-up step. The
        // window's first expose holds the GUI thread until its first frame is swapped (over
        // 10 s under load): a signal sent before then waits for it.
        const QString scenes = home_.appDataDir() + "/obs/basic/scenes/Untitled.json";
        return p.waitFor(
            [&] {
                return p.output().contains("Camera permission granted:") && QFileInfo::exists(scenes) &&
                       p.output().contains("first frame: swapped");
            },
            60000);
    }

    // With the camera: its first open is followed by the one the preview asks for once it
    // has the camera's formats (a debounced parameter change); true once every open asked
    // for has succeeded. A close while one is under way takes the immediate exit.
    static bool cameraSettled(const QByteArray& out)
    {
        const int opens = vn::test::loggedCount(out, "<USB> Opening stream index=1,");
        const int reopens = vn::test::loggedCount(out, "forceReopenVideoCapturer cameraIndex: 1 ");
        const int done = vn::test::loggedCount(out, "onStarVideoCapturer successed 1");
        return out.contains("debounceTimer fired -> avInputParamsChanged camIndex: 1 ") && done >= 1 + reopens &&
               done == opens;
    }
    // The camera's open, reopen and success lines, for failure messages.
    static std::string cameraLines(const QByteArray& out)
    {
        QByteArray lines;
        for (const QByteArray& l : out.split('\n'))
            if (l.contains("<USB> Opening stream index=1,") || l.contains("forceReopenVideoCapturer cameraIndex: 1 ") ||
                l.contains("onStarVideoCapturer successed 1") || l.contains("avInputParamsChanged camIndex: 1 "))
                lines += l + '\n';
        return lines.toStdString();
    }

    vn::test::ProgramHome home_;
    QString logDir_;
};

}  // namespace

TEST_F(AppProcess, SingleInstanceKillAndGracefulTerm)
{
    auto first = start();
    ASSERT_TRUE(waitForShown(*first)) << first->output().toStdString();
    ASSERT_EQ(volumes().size(), 1);

    // A second copy returns -1 at once, creates nothing and logs nothing; it says why
    // on standard error. It runs with a home of its own and the first copy's runtime
    // folder, where the lock is: the first copy goes on writing files of its own after it
    // shows (the beauty and audio settings, the beauty filter's log), so the second
    // copy's untouched home is what tells that it created nothing.
    {
        vn::test::ProgramHome otherHome;
        otherHome.setEnv("TMPDIR", home_.tmpPath());
        otherHome.setEnv("XDG_RUNTIME_DIR", home_.tmpPath());
        // The guard makes its fallback lock folder whenever it looks for its folders, as the
        // first copy did in its own home (RunGuardMac::lockFolders).
        const QString runFolder = otherHome.cacheHome() + "/VANTREL STUDIO/run";
        ASSERT_TRUE(QDir().mkpath(runFolder));
        ASSERT_TRUE(QFile::setPermissions(runFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QStringList before = treeOf(otherHome.path());
        vn::test::ProgramRun second(otherHome, VN_APP_BINARY);
        second.setSeparateChannels(true);
        ASSERT_TRUE(second.start());
        ASSERT_TRUE(second.waitForExit(5000));
        EXPECT_TRUE(second.exitedWith(255));
        EXPECT_TRUE(second.output().isEmpty());
        EXPECT_EQ(second.errorOutput().toStdString(),
                  "VANTREL STUDIO does not start: another instance is running (process " +
                      std::to_string(first->processId()) + ")\n");
        EXPECT_EQ(treeOf(otherHome.path()).join('\n').toStdString(), before.join('\n').toStdString());
    }

    // After SIGKILL of the first, a new copy starts.
    first->kill();
    ASSERT_TRUE(first->waitForExit(10000));
    auto third = start();
    ASSERT_TRUE(waitForShown(*third)) << third->output().toStdString();
    ASSERT_EQ(volumes().size(), 2);

    // SIGTERM takes the normal shutdown path and ends with status 0.
    ASSERT_TRUE(third->terminatesWith(0));
    const QString log = volumeText(volumes().last());
    const QStringList order = {"] initBeforeUI succeeded\n",
                               "] initAfterUI succeeded\n",
                               "] [main] termination signal: closing main window\n",
                               "] [main] mainWindow closing: nullify previewVM context property before quit\n",
                               "] [VnOBSApp] canvas output stopped for the exit\n",
                               "] [main] shutting down preview items before quit...\n",
                               "] [CanvasPreviewMac] shutdownObsSide COMPLETE\n",
                               "] [main] preview items shutdown complete\n",
                               "] [main] normal exit: no in-flight video open (count=0), graceful app.quit()\n",
                               "] [main] detaching latency probes before quit...\n",
                               "] [main] latency probes detached\n",
                               "] [main] tearing down OBS/beauty before quit...\n",
                               "] [main] OBS/beauty teardown complete\n",
                               "] [main] stopping all VideoEffectManagers before quit...\n",
                               "] [main] all VideoEffectManagers stopped\n",
                               "] [main] shutting down MediaCtrl before quit...\n",
                               "] [main] MediaCtrl shutdown complete\n",
                               "] [main] mainWindow closing: call app.quit()\n",
                               "] APP aboutToQuit\n",
                               "] OBS_DEV exit start 0\n",
                               "] OBS_DEV exit end 0\n",
                               "] APP exit 0\n"};
    int pos = 0;
    for (const QString& l : order) {
        const int at = log.indexOf(l, pos);
        EXPECT_GE(at, 0) << l.toStdString() << log.right(1500).toStdString();
        if (at >= 0)
            pos = at;
    }
    // Every view model joined services that already existed.
    EXPECT_FALSE(log.contains("invalid nullptr parameter")) << log.toStdString().substr(
        size_t(std::max<qsizetype>(0, log.indexOf("invalid nullptr parameter") - 300)), 600);
    EXPECT_TRUE(log.contains("] av模块 专用日志\n"));
    EXPECT_TRUE(log.contains("[I][av]["));
    EXPECT_TRUE(log.contains("getLogPath              ():" + logDir_ + "/"));
    // The start-up folders exist.
    for (const QString& d : {home_.dataHome() + "/VANTREL STUDIO", home_.cacheHome() + "/VANTREL STUDIO"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
}

TEST_F(AppProcess, WrittenFilesAreTheUsersAlone)
{
    // An earlier run left the data folder open to everyone.
    const QString data = home_.appDataDir();
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    auto p = start(true);
    ASSERT_TRUE(waitForShown(*p)) << p->tail();
    ASSERT_TRUE(p->stop(30000)) << p->tail();
    int files = 0;
    for (const QString& home : {home_.dataHome(), home_.cacheHome(), home_.stateHome()}) {
        const QString own = home + "/VANTREL STUDIO";
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0) << own.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0700u) << own.toStdString();
        QDirIterator it(own, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            if (S_ISLNK(st.st_mode))
                continue;
            files += S_ISREG(st.st_mode);
            EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << path.toStdString();
        }
    }
    // Settings, scene collection and log at least.
    EXPECT_GE(files, 3);
}

TEST_F(AppProcess, LivePlatformsFileThatIsNotJsonIsNamedOnce)
{
    const QString config = home_.dataHome() + "/VANTREL STUDIO/";
    ASSERT_TRUE(QDir().mkpath(config));
    const QString path = config + "live_platforms.json";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"relayOrigin\": \"https://relay.invalid\"");
    f.close();
    auto p = start();
    ASSERT_TRUE(waitForShown(*p)) << p->tail();
    ASSERT_TRUE(p->terminatesWith(0));
    const QString log = QString::fromLocal8Bit(p->output());
    EXPECT_EQ(log.count("Settings file " + path + " not used ("), 1) << p->tail();
    EXPECT_TRUE(QFileInfo::exists(path + ".bad"));
}

TEST_F(AppProcess, SettingsFilesThatArePipesGiveDefaults)
{
    const QString config = home_.dataHome() + "/VANTREL STUDIO/";
    ASSERT_TRUE(QDir().mkpath(config));
    const QStringList files = {"globalSettingConfig.json", "languageSetting.json", "appConfig.json",
                               "deviceBackdoor.json"};
    for (const QString& f : files)
        ASSERT_EQ(::mkfifo(QFile::encodeName(config + f).constData(), 0644), 0) << f.toStdString();

    auto p = start();
    ASSERT_TRUE(waitForShown(*p)) << p->output().toStdString();
    ASSERT_TRUE(p->terminatesWith(0));
    // Every line reaches the output, the ones after logging starts also the log file.
    const QString log = QString::fromLocal8Bit(p->output());
    for (const QString& f : files) {
        // Logged once and kept beside it as "<name>.bad".
        const QString refused = "Settings file " + config + f + " not used (" + config + f +
                                " is not a regular file), defaults taken, kept as " + config + f + ".bad";
        EXPECT_EQ(log.count(refused), 1) << f.toStdString();
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(config + f + ".bad").constData(), &st), 0) << f.toStdString();
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << f.toStdString();
    }
    // The defaults are in force and saved as a regular file.
    EXPECT_TRUE(log.contains("Failed to load or parse globalSettingFile."));
    EXPECT_TRUE(QFileInfo(config + "globalSettingConfig.json").isFile());
}

namespace {

// A file the program reads at start-up, and what a file of out-of-range numbers holds there.
struct StartupFile {
    const char* path;  // under $HOME
    const char* numbers;
};

// From the start-up readers: the shell, the settings managers, the view models' saved
// state, libobs's files (checked before libobs opens them), the cloud and upgrade settings,
// the analytics cache, the network link and the hotkey store.
const StartupFile kStartupFiles[] = {
    {"data/VANTREL STUDIO/globalSettingConfig.json",
     R"({"aspectRatio": 200, "recordResolution": 255, "recordFps": 250, "recordBitrate": 99, "recordQuality": 9,)"
     R"( "recordSegDuration": 1e300, "liveResolution": 77, "liveFps": -5, "liveBitrate": 1e300, "language": 99,)"
     R"( "themeMode": 7})"},
    {"data/VANTREL STUDIO/languageSetting.json", R"({"language": 99})"},
    {"data/VANTREL STUDIO/appConfig.json", R"({"ffmpegLogLevel": 1e300, "LanguageType": -1e300})"},
    {"data/VANTREL STUDIO/deviceBackdoor.json", R"({"devices": [{"pid": 1e300, "vid": -1}]})"},
    {"data/VANTREL STUDIO/settingViewConfig.json", R"({"currentScene": 1e300, "sceneCount": -1e300})"},
    {"data/VANTREL STUDIO/scene_1.json", R"({"order": 1e300, "devices": [{"vendorId": 1e300, "order": -1e300}]})"},
    {"data/VANTREL STUDIO/positionSilder.json", R"({"x": 1e300})"},
    {"data/VANTREL STUDIO/wiressDeviceListConfig.json", R"({"array": [{"index": 1e300}]})"},
    {"data/VANTREL STUDIO/Preview.json", R"({"previewMode": 1e300, "rotation": -1e300})"},
    {"data/VANTREL STUDIO/Audio.json",
     R"({"outputSoundValue": 1e300, "outputMuteStoreValue": -1e300, "inputArray": [{"volume": 1e300}]})"},
    {"data/VANTREL STUDIO/BeautyFilter.json",
     R"({"beautySmooth": 1e300, "beautyClarity": -1, "beautySharpen": 2147483648, "beautyWhitenSelect": 1e300,)"
     R"( "delicateFeaturesFaceFaceslimmingSelect": -3.5, "delicateFeaturesEyelidSize": 100.5})"},
    {"data/VANTREL STUDIO/live.json",
     R"({"array": [{"ID": 1e300, "RTMPName": "n", "RTMPURL": "rtmp://h.invalid/a"}]})"},
    {"data/VANTREL STUDIO/live_platforms.json", R"({"timeoutMs": 1e300})"},
    {"data/VANTREL STUDIO/cloud.json", R"({"apiHostAllowList": 1e300, "timeout": -1e300})"},
    {"data/VANTREL STUDIO/upgrade.json", R"({"firmwareApiHost": 1e300})"},
    {"data/VANTREL STUDIO/netDevice.ini", "linkKey=1e300\n"},
    {"data/VANTREL STUDIO/obs/global.ini", "[General]\nMaxLogs=-1\nLastVersion=99999999999999999999\n"},
    {"data/VANTREL STUDIO/obs/user.ini", "[Video]\nAdapterIdx=99999999999\n[Basic]\nProfile=Untitled\n"},
    {"data/VANTREL STUDIO/obs/basic/profiles/Untitled/basic.ini",
     "[General]\nName=Untitled\n[AdvOut]\nFFAudioTrack=99999\nRecTrackIndex=0\n"},
    {"data/VANTREL STUDIO/obs/basic/scenes/Untitled.json", R"({"name": "Untitled", "current_scene": 1e300})"},
    {"data/group.vantrel.studio/camera-extension.json", R"({"pid": 1e300, "enabled": 1e300})"},
    {"cache/VANTREL STUDIO/upgrade.json", R"({"startupgrade": 1e300, "target_version": 1e300})"},
    {"cache/VANTREL STUDIO/analytics/analytics_pending.json", R"([{"time": 1e300, "duration": -1e300}])"},
    {"config/vantrel/vantrel_app_studio.conf", "[General]\nisHotkeyOpenV2=1e300\nisGlobalUsedV2=-1\n"},
};

enum class Damage {
    Fifo,
    Folder,
    Sparse,
    Numbers
};

}  // namespace

class DamagedStartupFiles : public AppProcess, public ::testing::WithParamInterface<Damage> {
protected:
    QString full(const char* path) const
    {
        const QString p = QString::fromUtf8(path);
        const qsizetype slash = p.indexOf('/');
        const QString root = p.left(slash);
        const QString base = root == "data"    ? home_.dataHome()
                             : root == "cache" ? home_.cacheHome()
                                               : home_.configHome();
        return base + p.mid(slash);
    }
    static mode_t typeAt(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// All files damaged at once (they are read independently): the program starts in the normal
// time, ends on SIGTERM with 0, and each unreadable file is logged once and kept beside
// itself as "<name>.bad".
TEST_P(DamagedStartupFiles, StartWithDefaultsAndEndOnTerm)
{
    const Damage kind = GetParam();
    for (const StartupFile& f : kStartupFiles) {
        const QString path = full(f.path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << f.path;
        switch (kind) {
        case Damage::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << f.path; break;
        case Damage::Folder: ASSERT_TRUE(QDir().mkpath(path + "/inside")) << f.path; break;
        case Damage::Sparse: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.path;
            ASSERT_TRUE(file.resize(qint64(2) << 30)) << f.path;
            break;
        }
        case Damage::Numbers: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.path;
            file.write(f.numbers);
            break;
        }
        }
    }
    auto p = start();
    ASSERT_TRUE(waitForShown(*p)) << p->tail();
    // The beauty settings are saved again 500 ms after they were read.
    const QString beauty = full("data/VANTREL STUDIO/BeautyFilter.json");
    if (kind == Damage::Numbers) {
        ASSERT_TRUE(p->waitFor([&] { return !read(beauty).contains("1e+300"); }, 10000)) << p->tail();
    }
    ASSERT_TRUE(p->terminatesWith(0, 20000));
    // Every line reaches the output, the ones after logging starts also the log file.
    const QString log = QString::fromLocal8Bit(p->output());

    if (kind == Damage::Numbers) {
        // Out-of-range values take the defaults; the others are kept.
        const QJsonObject o = QJsonDocument::fromJson(read(beauty)).object();
        EXPECT_EQ(o.value("beautySmooth").toDouble(), 60);
        EXPECT_EQ(o.value("beautyClarity").toDouble(), 20);
        EXPECT_EQ(o.value("beautySharpen").toDouble(), 40);
        EXPECT_EQ(o.value("beautyWhitenSelect").toDouble(), 0);
        EXPECT_EQ(o.value("delicateFeaturesFaceFaceslimmingSelect").toDouble(), 0);
        EXPECT_EQ(o.value("delicateFeaturesEyelidSize").toDouble(), 30);
        for (const char* key : {"beautySmooth", "beautyClarity", "beautySharpen", "beautyWhitenSelect",
                                "delicateFeaturesFaceFaceslimmingSelect", "delicateFeaturesEyelidSize"})
            EXPECT_EQ(log.count(QStringLiteral("BeautyFilter.json: %1 out of range, default kept").arg(key)), 1) << key;
        // One track for a track number outside 1 to 6.
        EXPECT_TRUE(
            read(full("data/VANTREL STUDIO/obs/basic/profiles/Untitled/basic.ini")).contains("FFAudioMixes=1\n"));
        EXPECT_FALSE(log.contains(" not used ("));
        return;
    }
    const mode_t type = kind == Damage::Fifo ? S_IFIFO : kind == Damage::Folder ? S_IFDIR : S_IFREG;
    for (const StartupFile& f : kStartupFiles) {
        const QString path = full(f.path);
        EXPECT_EQ(typeAt(path + ".bad"), type) << f.path;
        EXPECT_EQ(log.count("Settings file " + path + " not used ("), 1) << f.path;
        // A new sound file or nothing stands in its place.
        const mode_t now = typeAt(path);
        EXPECT_TRUE(now == 0 || now == S_IFREG) << f.path;
        if (now == S_IFREG) {
            EXPECT_LT(QFileInfo(path).size(), 1 << 20) << f.path;
        }
    }
}

std::string damageName(const ::testing::TestParamInfo<Damage>& info)
{
    static const char* const names[] = {"Fifo", "Folder", "Sparse", "Numbers"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStartupFiles,
                         ::testing::Values(Damage::Fifo, Damage::Folder, Damage::Sparse, Damage::Numbers), damageName);

TEST_F(AppProcess, ForcedStepFailureEndsWithMinusOneAndStopsWhatRan)
{
    // libobs runs before its scene manager is made; the window comes after both. A
    // termination signal during start-up takes the same way out.
    for (const char* step : {"obs manager", "main window"}) {
        SCOPED_TRACE(step);
        const int logsBefore = int(volumes().size());
        home_.setEnv("VN_FAIL_STEP", step);
        auto p = start();
        ASSERT_TRUE(p->waitForExit(20000));
        const QString out = QString::fromLocal8Bit(p->output());
        EXPECT_TRUE(p->exitedWith(255)) << p->tail();
        // No window, no quit path; the log was shut down, so every line written before the
        // failure is in the file, and lines of static destructors after it still are.
        EXPECT_FALSE(out.contains("Camera permission granted:"));
        EXPECT_FALSE(out.contains("APP exit"));
        ASSERT_EQ(volumes().size(), logsBefore + 1);
        const QString log = volumeText(volumes().last());
        EXPECT_TRUE(log.contains("getLogPath              ():" + logDir_ + "/"));
        EXPECT_TRUE(log.endsWith("] ~VnGlobalSignalSlot()\n")) << log.right(500).toStdString();
    }
    // The guard was released: the next start runs.
    home_.unsetEnv("VN_FAIL_STEP");
    auto next = start();
    ASSERT_TRUE(waitForShown(*next)) << next->output().toStdString();
    ASSERT_TRUE(next->terminatesWith(0));
}

TEST_F(AppProcess, TestPatternReachesTheWindow)
{
    // Quadrants red, green / blue, white, shown over the whole canvas.
    QImage pattern(192, 108, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, y < 54 ? (x < 96 ? 0xFF0000 : 0x00FF00) : (x < 96 ? 0x0000FF : 0xFFFFFF));
    const QString file = home_.tmpFile("pattern.png");
    ASSERT_TRUE(pattern.save(file));
    home_.setEnv("VANTREL_TEST_PATTERN", file);
    home_.setScenario("gimbal-camera");
    auto p = start();
    const QByteArray& out = p->output();
    ASSERT_TRUE(waitForShown(*p)) << out.toStdString();
    ASSERT_TRUE(p->waitFor(
        [&] { return out.contains("initQtSide COMPLETE") && out.contains("[CanvasPreviewMac] updatePaintNode #"); },
        20000))
        << p->tail();
    // The X server's own picture of the screen; the 1440 x 760 window is at its origin. Frames
    // reach the canvas at the machine's pace, so the screen is read again until the pattern is
    // there; what the last picture showed is the failure message.
    const QString shot = home_.tmpFile("screen.png");
    std::string mismatch;
    auto patternShown = [&] {
        QProcess grab;
        grab.start("import", {"-window", "root", shot});
        if (!grab.waitForFinished(20000) || grab.exitCode() != 0) {
            mismatch = "import failed: " + grab.readAllStandardError().toStdString();
            return false;
        }
        const QImage screen(shot);
        if (screen.isNull()) {
            mismatch = "no screen picture";
            return false;
        }
        struct Probe {
            QPoint at;
            QRgb colour;
        };
        mismatch.clear();
        for (const Probe& probe : {Probe{{360, 190}, 0xFF0000}, Probe{{1080, 190}, 0x00FF00},
                                   Probe{{360, 570}, 0x0000FF}, Probe{{1080, 570}, 0xFFFFFF}}) {
            const QRgb got = screen.pixel(probe.at);
            if (std::abs(qRed(got) - qRed(probe.colour)) + std::abs(qGreen(got) - qGreen(probe.colour)) +
                    std::abs(qBlue(got) - qBlue(probe.colour)) >
                6)
                mismatch += std::to_string(probe.at.x()) + "," + std::to_string(probe.at.y()) + ": " +
                            QColor(got).name().toStdString() + " ";
        }
        return mismatch.empty();
    };
    EXPECT_TRUE(p->waitFor(patternShown, 60000)) << mismatch;
    ASSERT_TRUE(p->terminatesWith(0));
}

TEST_F(AppProcess, TermDuringAnOfflineUpgradeEndsCleanly)
{
    // An offline file the simulated camera cannot take: the attempt runs for about 20 s
    // before it fails, so the program is ended while the transfer is still going.
    const QString firmware = home_.tmpFile("R6830.bin");
    {
        QFile fw(firmware);
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.write(QByteArray(4096, '\x5a'));
    }
    const QString driver = home_.tmpFile("driver.qml");
    {
        QFile f(driver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(R"(import QtQuick
Timer {
  interval: 100; repeat: true; running: true
  onTriggered: {
    if (videoDeviceVM.controlledDeviceKey === "252_12943_VNSIMCLR00FC") {
      running = false
      console.info('[drive] upgrade')
      firmwareUpgradeVM.startOfflineUpgrade(videoDeviceVM.controlledDeviceKey, "@FIRMWARE@")
    }
  }
}
)")
                    .replace("@FIRMWARE@", firmware.toUtf8()));
    }
    home_.setScenario("colour-grading");
    home_.setEnv("VN_QML_DRIVER", driver);
    auto p = start(true);
    const QByteArray& out = p->output();
    // The device has taken the start: the transfer is under way. Every camera open has
    // ended too, else the close handler takes its immediate exit.
    ASSERT_TRUE(p->waitFor(
        [&] { return out.contains("UartUpgradeController::onUpgStaChg,from: 0 to: 4") && cameraSettled(out); }, 60000))
        << p->tail(6000);
    static const QRegularExpression ended(R"(onUpgStaChg,from: \d+ to: [123]\b)");
    ASSERT_FALSE(ended.match(QString::fromUtf8(out)).hasMatch()) << "the upgrade ended before the program did";
    ASSERT_TRUE(p->terminatesWith(0, 30000));
    ASSERT_TRUE(p->sawExitLine()) << p->tail(6000);
    EXPECT_EQ(p->errorAfterExitLine().toStdString(), "");
    // The channel the upgrade still holds was closed with the device stack: the simulated
    // camera receives no command after the exit line.
    static const QRegularExpression command(R"(\[sim\] camera \S+ command )");
    const QString afterExit = QString::fromUtf8(out.mid(out.indexOf("] APP exit 0\n")));
    EXPECT_FALSE(command.match(afterExit).hasMatch()) << afterExit.toStdString();
    // The log file keeps its tail up to the last line of the after-loop steps.
    const QStringList logs = volumes();
    ASSERT_FALSE(logs.isEmpty());
    const QString text = volumeText(logs.last());
    EXPECT_TRUE(text.contains("[drive] upgrade"));
    EXPECT_TRUE(text.contains("APP exit 0"));
}

// SIGTERM at moments from start-up to a running camera, and right after a window resize:
// each run ends with status 0 and writes nothing on standard error after "APP exit 0"
// (libobs, the HID channels and the capture threads end before the application and its X
// display go). libobs' own log would show a late graphics thread there.
TEST_F(AppProcess, TermAtAnyMomentEndsCleanlyAndQuietly)
{
    // Before its camera is open a run has no simulated device: a close while a camera
    // open is under way takes the immediate exit, which writes no exit line. A signal
    // before the window is shown ends start-up there: the event loop never runs.
    struct Moment {
        const char* name;
        const char* scenario;  // VN_SIMULATE, or none
        const char* line;      // the output line after which the signal goes
        bool resize;           // resize the window first
        bool inStartUp;        // ends start-up before the window is shown
    };
    const Moment moments[] = {
        {"during start-up", nullptr, "] initBeforeUI succeeded\n", false, true},
        {"window shown", nullptr, "] Camera permission granted:", false, false},
        {"camera in the canvas", "gimbal-camera", "onStarVideoCapturer successed 1", false, false},
        {"right after a resize", "gimbal-camera", "onStarVideoCapturer successed 1", true, false},
    };
    // The moment comes when every open asked for has succeeded, so no open is under way.
    // Each run has a home of its own: a preview format saved by an earlier run can be
    // applied before the camera's formats arrive, and then no reopen follows the first open.
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        vn::test::ProgramHome home;
        home.setScenario(m.scenario ? QString::fromLatin1(m.scenario) : QString());
        auto p = std::make_unique<vn::test::ProgramRun>(home, VN_APP_BINARY);
        p->setSeparateChannels(true);
        ASSERT_TRUE(p->start());
        const QByteArray& out = p->output();
        if (m.scenario)
            ASSERT_TRUE(p->waitFor([&] { return cameraSettled(out); }, 60000)) << cameraLines(out) << p->tail();
        else
            ASSERT_TRUE(p->waitForOutput(m.line, 60000)) << p->tail();
        if (m.resize) {
            QProcess xdotool;
            xdotool.start("xdotool",
                          {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"});
            ASSERT_TRUE(vn::test::finishProcess(xdotool, 20000));
            ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        }
        ASSERT_TRUE(p->stop(30000)) << p->tail();
        EXPECT_TRUE(p->exitedWith(0));
        // libobs was shut down with every source let go, before the exit line.
        const qsizetype shut = out.indexOf("] [VnOBSApp] libobs shutdown: end\n");
        EXPECT_GE(shut, 0);
        EXPECT_FALSE(out.contains("libobs shutdown: source still held")) << p->tail();
        EXPECT_EQ(out.contains("] [main] termination signal during start-up: stopping the steps that ran\n"),
                  m.inStartUp)
            << p->tail();
        if (m.inStartUp) {
            EXPECT_FALSE(out.contains("first frame: swapped")) << p->tail();
            EXPECT_FALSE(p->sawExitLine()) << p->tail();
            continue;
        }
        EXPECT_TRUE(p->sawExitLine()) << p->tail();
        EXPECT_EQ(p->errorAfterExitLine().toStdString(), "");
        EXPECT_LT(shut, out.indexOf("] APP exit 0\n"));
    }
}

namespace {

// Runs an X client of the test's display and gives its standard output.
QString xclient(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(AppProcess, StartupLinesComeInOrderAndTheWindowIsSized)
{
    // A page of the running program reads every root-context property by name.
    const QStringList names = {"renderFailureNotifier",
                               "translator",
                               "loginVM",
                               "registerVM",
                               "accountVM",
                               "beautyFileterVM",
                               "backgroundBlurAvailable",
                               "appUpgradeVM",
                               "linkAppDownloadVM",
                               "liveVM",
                               "vCameraVM",
                               "recordVM",
                               "audioVM",
                               "videoDeviceVM",
                               "remoteDeviceVM",
                               "deviceMicInfoVM",
                               "sdCardOptVM",
                               "avDeviceManager",
                               "deviceModuleConfigVM",
                               "deviceInfoVM",
                               "firmwareUpgradeVM",
                               "ptzDeviceOptVM",
                               "uvcConfigVM",
                               "colorGradingVM",
                               "hdmiOutputVM",
                               "detailEnhancementVM",
                               "cppSwitchViewModel",
                               "cppGlobalViewModel",
                               "outputFlowVM",
                               "VnGlobalSignalSlot",
                               "previewVM",
                               "perfStatusVM",
                               "wirelessNetworkModel",
                               "wirelessDeviceModel",
                               "inspirationSceneVM"};
    ASSERT_EQ(names.size(), 35);
    // Loaded with the preview view model's row, so it reads once the event loop runs.
    QString probe = "import QtQuick\nTimer {\n  function has(f) { try { return f() !== undefined } catch (e) "
                    "{ return false } }\n  interval: 0; running: true\n  onTriggered: {\n    var missing = []\n";
    for (const QString& n : names)
        probe += QString("    if (!has(function() { return %1 })) missing.push(\"%1\")\n").arg(n);
    probe += "    console.info(\"[probe] root-context properties missing: \" + missing.length + \" \" + "
             "missing.join(\",\"))\n  }\n}\n";
    const QString driver = home_.tmpFile("probe.qml");
    {
        QFile f(driver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(probe.toUtf8());
    }
    home_.setEnv("VN_QML_DRIVER", driver);
    home_.setScenario("gimbal-camera");
    // Started under the usual soft limit of open descriptors, which the program raises.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit own = limit;
    limit.rlim_cur = std::min<rlim_t>(1024, own.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    auto p = start(true);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
    const QString raised = QStringLiteral("] [main] open-file limit: %1 (was %2, hard %3)\n")
                               .arg(std::min<rlim_t>(own.rlim_max, 65536))
                               .arg(limit.rlim_cur)
                               .arg(own.rlim_max);
    const QByteArray& out = p->output();
    ASSERT_TRUE(waitForShown(*p)) << out.toStdString();
    // Discovery starts after the window is shown: the scenario camera is attached and the
    // network scan has begun.
    ASSERT_TRUE(p->waitFor(
        [&] { return out.contains("Normal usb device attached:") && out.contains("to beginScanNetDevice"); }, 20000))
        << p->tail();

    const QString window = xclient("xwininfo", {"-name", "VANTREL STUDIO"});
    const QString hints = xclient("xprop", {"-name", "VANTREL STUDIO", "WM_NORMAL_HINTS"});
    ASSERT_TRUE(p->terminatesWith(0));
    const QString err = QString::fromLocal8Bit(p->errorOutput());

    ASSERT_EQ(volumes().size(), 1);
    const QString log = volumeText(volumes().last());
    const QStringList order = {"] av模块 专用日志\n",
                               raised,
                               "] \"getConfigPath           ():",
                               "] \"getCachesPath           ():",
                               "] \"getLogPath              ():",
                               "] \"getPicPath              ():",
                               "] \"getMoviePath            ():",
                               "] \"getAppDataPath          ():",
                               "] \"getApplicationConfigPath():",
                               "] \"getInternal             ():",
                               "] \"readInternal            ():path=",
                               "] [AppConfig] effective source:",
                               "] initBeforeUI succeeded\n",
                               "] App version: \"",
                               "] Build commits: \"",
                               "] initAfterUI succeeded\n",
                               "] Camera permission granted: true\n"};
    qsizetype pos = 0;
    for (const QString& l : order) {
        const qsizetype at = log.indexOf(l, pos);
        EXPECT_GE(at, 0) << "missing or out of order: " << l.toStdString();
        if (at >= 0)
            pos = at;
    }
    // Both discoveries' first lines come after the camera-permission line.
    const qsizetype shown = log.indexOf("] Camera permission granted: true\n");
    const qsizetype usb = log.indexOf("UsbDeviceManager::enumerateUsbDevices");
    const qsizetype net = log.indexOf("][initialize] ntpPort_:");
    EXPECT_GT(usb, shown);
    EXPECT_GT(net, shown);
    // The camera-extension request is made before logging starts: it waits for the log and
    // goes into it, in its order; an ordinary start writes nothing to standard error.
    EXPECT_TRUE(log.contains("installCameraExtension: requesting camera extension activation")) << log.toStdString();
    EXPECT_LT(log.indexOf("installCameraExtension: requesting"), log.indexOf("] av模块 专用日志\n"));
    EXPECT_EQ(err.toStdString(), "");

    // Release mode (the shipped configuration) shows the bare title; the window is
    // 1440 x 760 with a 1124 x 580 minimum.
    ASSERT_TRUE(log.contains("isReleaseMode: true")) << "the test expects the shipped release-mode configuration";
    EXPECT_TRUE(window.contains("\"VANTREL STUDIO\"")) << window.toStdString();
    EXPECT_TRUE(window.contains("Width: 1440")) << window.toStdString();
    EXPECT_TRUE(window.contains("Height: 760")) << window.toStdString();
    EXPECT_TRUE(hints.contains("minimum size: 1124 by 580")) << hints.toStdString();
    EXPECT_TRUE(log.contains("[probe] root-context properties missing: 0 \n")) << log.right(2000).toStdString();
    // The virtual camera's logs are reachable from the log folder.
    EXPECT_TRUE(QFileInfo(logDir_ + "/vcam").isSymLink());
}

TEST_F(AppProcess, CloseDuringAStalledCameraOpenEndsAtOnceWithTheWarningLogged)
{
    // The stalled camera's open waits for the open time-out (3 s), and the program is
    // closed meanwhile.
    ASSERT_TRUE(home_.setStalledCamera());
    auto p = start();
    const QByteArray& out = p->output();
    ASSERT_TRUE(p->waitForOutput("<USB> Opening stream index=", 30000)) << p->tail();
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    ASSERT_TRUE(p->terminatesWith(0, 10000));
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    const QString log = volumeText(volumes().last());
    EXPECT_TRUE(log.contains("] [main] abnormal exit: in-flight/stuck video open exists (count=1), "
                             "hard-exit via std::_Exit(0) to avoid crash/hang\n"))
        << log.right(2000).toStdString();
    EXPECT_FALSE(log.contains("APP exit"));
    EXPECT_FALSE(log.contains("APP aboutToQuit"));
}

// Two cameras whose captures never deliver: the one controlled first has its open in
// flight when the user picks the other and the program is closed at once. The immediate
// exit still writes the camera list with the pick on its entry (read by Python's json).
TEST_F(AppProcess, CloseDuringAStalledCameraOpenKeepsTheCameraJustPicked)
{
    const QString scenario = home_.tmpFile("stalled-two.json");
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version": 1, "name": "stalled-two", "devices": [
 {"vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIMSTALL116", "bus": 1, "ports": "2",
  "video": {"node": "/dev/video0", "stalls": true, "formats": [{"width": 1280, "height": 720, "fourcc": "MJPG", "fps": [30]}]},
  "hid": {"model": "gimbal-v2", "usagePage": "0x0083", "interface": 3}},
 {"vendorId": "0x328F", "productId": "0x0151", "product": "Webcam", "serial": "VNSIMSTALL151", "bus": 1, "ports": "3",
  "video": {"node": "/dev/video2", "stalls": true, "formats": [{"width": 1280, "height": 720, "fourcc": "MJPG", "fps": [30]}]},
  "hid": {"model": "webcam-v2", "usagePage": "0x0083", "interface": 3}}]})");
    }
    home_.setScenario(scenario);
    ASSERT_TRUE(home_.setDriver(R"(import QtQuick
Timer {
  interval: 100; repeat: true; running: true
  onTriggered: {
    var shown = videoDeviceVM.controlledDeviceKey || ""
    if (videoDeviceVM.deviceCount >= 2 && shown !== "") {
      running = false
      var other = shown === "278_12943_VNSIMSTALL116" ? "337_12943_VNSIMSTALL151" : "278_12943_VNSIMSTALL116"
      console.info('[drive] chose', other)
      videoDeviceVM.changeControlledDeviceKey(other)
    }
  }
}
)"));
    auto p = start();
    const QByteArray& out = p->output();
    ASSERT_TRUE(p->waitFor(
        [&] {
            return out.contains("<USB> Opening stream index=") &&
                   out.contains("[VideoDeviceVM] changeControlledDeviceKey:");
        },
        30000))
        << p->tail();
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    ASSERT_TRUE(p->terminatesWith(0, 10000));
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    const auto chose = QRegularExpression(QStringLiteral("\\[drive\\] chose (\\S+)")).match(QString::fromUtf8(out));
    ASSERT_TRUE(chose.hasMatch());
    const QString log = volumeText(volumes().last());
    ASSERT_TRUE(log.contains("] [main] abnormal exit: in-flight/stuck video open exists"))
        << log.right(2000).toStdString();

    QProcess py;
    py.start("python3", {"-c",
                         "import json,sys; d=json.load(open(sys.argv[1])); "
                         "print(','.join(sorted(k for k,v in d.items() if v.get('controlled') is True)))",
                         home_.appDataDir() + "/wiressDeviceListConfig.json"});
    ASSERT_TRUE(py.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), chose.captured(1).toStdString())
        << QString::fromUtf8(py.readAllStandardError()).toStdString();
}

TEST_F(AppProcess, RootDocumentThatDoesNotParseEndsWithMinusOne)
{
    const QString root = home_.tmpFile("Main.qml");
    {
        QFile f(root);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport QtQuick.Window\nWindow {\n    width: 100\n    height: \n");
    }
    home_.setScenario("gimbal-camera");
    home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
    auto p = start(false, VN_APP_FAULTS_BINARY);
    ASSERT_TRUE(p->waitForExit(30000));
    EXPECT_TRUE(p->exitedWith(255));
    ASSERT_EQ(volumes().size(), 1);
    const QString log = volumeText(volumes().last());
    // The failure line, then one line per error naming the document.
    const qsizetype at = log.indexOf("] QML component load failed:\n");
    ASSERT_GE(at, 0) << log.right(3000).toStdString();
    const QString next = log.mid(at).section('\n', 1, 1);
    EXPECT_TRUE(next.contains("[C]")) << next.toStdString();
    EXPECT_TRUE(next.contains("]  " + QUrl::fromLocalFile(root).toString() + ":")) << next.toStdString();
    // No window and no discovery.
    for (const char* line : {"Camera permission granted:", "initAfterUI",
                             "Normal usb device attached:", "to beginScanNetDevice", "APP exit"})
        EXPECT_FALSE(log.contains(line)) << line;
}

TEST_F(AppProcess, MissingGraphicsModuleFailsInitAfterUIAndStartupGoesOn)
{
    home_.setScenario("gimbal-camera");
    home_.setEnv("VN_TEST_GRAPHICS_MODULE", "libobs-no-such-module");
    auto p = start(false, VN_APP_FAULTS_BINARY);
    const QByteArray& out = p->output();
    // Without a canvas no scene collection is saved: wait for discovery alone.
    ASSERT_TRUE(p->waitFor(
        [&] { return out.contains("Normal usb device attached:") && out.contains("to beginScanNetDevice"); }, 30000))
        << p->tail();
    ASSERT_TRUE(p->terminatesWith(0));
    const QString log = volumeText(volumes().last());
    const qsizetype failed = log.indexOf("] initAfterUI failed\n");
    EXPECT_GE(failed, 0) << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("initAfterUI succeeded"));
    EXPECT_GT(log.indexOf("] Camera permission granted: true\n"), failed);
    EXPECT_TRUE(log.contains("] APP exit 0\n")) << log.right(2000).toStdString();
}

TEST_F(AppProcess, DebugLogShowsTheQmlImportPaths)
{
    const QString xml = home_.tmpFile("log.xml");
    {
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0"?><log><level debug="true" info="true" warn="true"/></log>)");
    }
    home_.setEnv("VN_TEST_LOG_XML", xml);
    auto p = start(false, VN_APP_FAULTS_BINARY);
    ASSERT_TRUE(waitForShown(*p)) << p->tail();
    ASSERT_TRUE(p->terminatesWith(0));
    const QString log = volumeText(volumes().last());
    ASSERT_TRUE(log.contains("debug=on")) << log.left(2000).toStdString();
    // Between the version lines and the OBS host's second half, with both import paths.
    const qsizetype build = log.indexOf("] Build commits: \"");
    const qsizetype at = log.indexOf("] QML引擎自动搜索路径:");
    ASSERT_GE(at, 0) << "no import-path line";
    EXPECT_GT(at, build);
    EXPECT_LT(at, log.indexOf("] initAfterUI succeeded\n"));
    const QString line = log.mid(at).section('\n', 0, 0);
    EXPECT_TRUE(line.contains("\"qrc:/qml\"") || line.contains("\":/qml\"")) << line.toStdString();
    EXPECT_TRUE(line.contains("/qml/View\"")) << line.toStdString();
}
