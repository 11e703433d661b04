// Runs the program itself (under Xvfb) in a private home and a private IPC
// namespace folder, checks the single-instance rule, the shutdown path and that the
// canvas reaches the window.
#include "VnTestSupport.h"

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
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/stat.h>

#if !defined(VN_APP_BINARY) || !defined(VN_APP_FAULTS_BINARY)
#error "VN_APP_BINARY names the program under test, VN_APP_FAULTS_BINARY its fault-switch build"
#endif

namespace {

class AppProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        // The guard's lock and key files are in the runtime folder: a private one keeps
        // this test apart from any other running copy.
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("XDG_RUNTIME_DIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        // Sanitizer builds: the GL driver leaks and the uninstrumented Qt threads give
        // reports that are not ours; the unit tests check our code under the sanitizers.
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
        logDir_ = home_.stateHome() + "/VANTREL STUDIO/Logs";
    }

    std::unique_ptr<QProcess> start(QProcess::ProcessChannelMode mode = QProcess::MergedChannels,
                                    const char* program = VN_APP_BINARY)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(mode);
        p->start(program, {});
        return p;
    }

    QStringList tree() const
    {
        QStringList out;
        QDirIterator it(home_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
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

    QStringList volumes() const
    {
        return QDir(logDir_).entryList({"VNSTUDIO_*.log"}, QDir::Files, QDir::Name);
    }

    QString volumeText(const QString& name) const
    {
        QFile f(logDir_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    bool waitForShown(QProcess& p, QByteArray* output = nullptr)
    {
        // The camera-permission line comes after the window is shown and the settings are
        // loaded (a first start writes the settings file); the guard was taken first. The
        // scene collection is saved from the event loop, after the last start-up step.
        QByteArray local;
        QByteArray& out = output ? *output : local;
        const QString scenes = home_.dataHome() + "/VANTREL STUDIO/obs/basic/scenes/Untitled.json";
        return vn::test::waitUntil(
            [&] {
                out += p.readAll();
                return (out.contains("Camera permission granted:") && QFileInfo::exists(scenes)) ||
                       p.state() == QProcess::NotRunning;
            },
            20000) &&
               p.state() == QProcess::Running;
    }

    // Sends SIGTERM to a program started with separate channels and waits for its end,
    // reading both channels meanwhile. `errAfterExit` gets what reached standard error
    // after "APP exit 0" reached standard output (counted from the read before the one that
    // showed the line, so nothing written after it is missed); false when it did not end.
    bool terminateAndWait(QProcess& p, QByteArray& out, QByteArray& errAfterExit, bool& sawExitLine)
    {
        QByteArray err;
        qsizetype errAtExit = -1;
        p.terminate();
        const bool ended = vn::test::waitUntil(
            [&] {
                const bool finished = p.state() == QProcess::NotRunning;
                out += p.readAllStandardOutput();
                if (errAtExit < 0 && out.contains("] APP exit 0\n"))
                    errAtExit = err.size();
                err += p.readAllStandardError();
                return finished;
            },
            30000);
        out += p.readAllStandardOutput();
        if (errAtExit < 0 && out.contains("] APP exit 0\n"))
            errAtExit = err.size();
        err += p.readAllStandardError();
        sawExitLine = errAtExit >= 0;
        errAfterExit = sawExitLine ? err.mid(errAtExit) : QByteArray();
        return ended;
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
    QString logDir_;
};

}  // namespace

TEST_F(AppProcess, SingleInstanceKillAndGracefulTerm)
{
    auto first = start();
    ASSERT_TRUE(waitForShown(*first)) << first->readAll().toStdString();
    ASSERT_EQ(volumes().size(), 1);

    // A second copy returns -1 at once, creates nothing and logs nothing; it says why
    // on standard error. The first copy still writes two files of its own after it shows:
    // the beauty settings (saved 500 ms after start) and the beauty filter's log (once
    // the canvas renders). Let that happen before the tree is taken.
    vn::test::waitUntil(
        [&] {
            return QFileInfo::exists(logDir_ + "/retouch-filter/beautySDK.log") &&
                   QFileInfo::exists(home_.dataHome() + "/VANTREL STUDIO/BeautyFilter.json");
        },
        10000);
    const QStringList before = tree();
    auto second = start(QProcess::SeparateChannels);
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 255);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    EXPECT_EQ(second->readAllStandardError().toStdString(),
              "VANTREL STUDIO does not start: another instance is running (process " +
                  std::to_string(first->processId()) + ")\n");
    EXPECT_EQ(tree().join('\n').toStdString(), before.join('\n').toStdString());

    // After SIGKILL of the first, a new copy starts.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    auto third = start();
    ASSERT_TRUE(waitForShown(*third)) << third->readAll().toStdString();
    ASSERT_EQ(volumes().size(), 2);

    // SIGTERM takes the normal shutdown path and ends with status 0.
    third->terminate();
    ASSERT_TRUE(third->waitForFinished(15000));
    EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third->exitCode(), 0);
    const QString log = volumeText(volumes().last());
    const QStringList order = {"] initBeforeUI succeeded\n",
                               "] initAfterUI succeeded\n",
                               "] [main] termination signal: closing main window\n",
                               "] [main] mainWindow closing: nullify previewVM context property before quit\n",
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
    const QString data = home_.dataHome() + "/VANTREL STUDIO";
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    auto p = start(QProcess::SeparateChannels);
    ASSERT_TRUE(waitForShown(*p));
    QByteArray out, err;
    bool sawExit = false;
    ASSERT_TRUE(terminateAndWait(*p, out, err, sawExit));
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

TEST_F(AppProcess, SettingsFilesThatArePipesGiveDefaults)
{
    const QString config = home_.dataHome() + "/VANTREL STUDIO/";
    ASSERT_TRUE(QDir().mkpath(config));
    const QStringList files = {"globalSettingConfig.json", "languageSetting.json", "appConfig.json",
                               "deviceBackdoor.json"};
    for (const QString& f : files)
        ASSERT_EQ(::mkfifo(QFile::encodeName(config + f).constData(), 0644), 0) << f.toStdString();

    auto p = start();
    QByteArray output;
    ASSERT_TRUE(waitForShown(*p, &output)) << output.toStdString();
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(15000));
    EXPECT_EQ(p->exitCode(), 0);
    // Every line reaches the output, the ones after logging starts also the log file.
    const QString log = QString::fromLocal8Bit(output + p->readAll());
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
    QByteArray output;
    ASSERT_TRUE(waitForShown(*p, &output)) << output.right(3000).toStdString();
    // The beauty settings are saved again 500 ms after they were read.
    const QString beauty = full("data/VANTREL STUDIO/BeautyFilter.json");
    if (kind == Damage::Numbers)
        ASSERT_TRUE(vn::test::waitUntil([&] { return !read(beauty).contains("1e+300"); }, 10000));
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    // Every line reaches the output, the ones after logging starts also the log file.
    const QString log = QString::fromLocal8Bit(output + p->readAll());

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
        if (now == S_IFREG)
            EXPECT_LT(QFileInfo(path).size(), 1 << 20) << f.path;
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
    env_.insert("VN_FAIL_STEP", "main window");
    auto p = start();
    ASSERT_TRUE(p->waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(p->readAll());
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 255) << out.toStdString();
    // No window, no quit path; the log was shut down, so every line written before the
    // failure is in the file, and lines of static destructors after it still are.
    EXPECT_FALSE(out.contains("Camera permission granted:"));
    EXPECT_FALSE(out.contains("APP exit"));
    ASSERT_EQ(volumes().size(), 1);
    const QString log = volumeText(volumes().last());
    EXPECT_TRUE(log.contains("getLogPath              ():" + logDir_ + "/"));
    EXPECT_TRUE(log.endsWith("] ~VnGlobalSignalSlot()\n")) << log.right(500).toStdString();
    // The guard was released: the next start runs.
    env_.remove("VN_FAIL_STEP");
    auto next = start();
    ASSERT_TRUE(waitForShown(*next)) << next->readAll().toStdString();
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(15000));
    EXPECT_EQ(next->exitCode(), 0);
}

TEST_F(AppProcess, TestPatternReachesTheWindow)
{
    // Quadrants red, green / blue, white, shown over the whole canvas.
    QImage pattern(192, 108, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, y < 54 ? (x < 96 ? 0xFF0000 : 0x00FF00) : (x < 96 ? 0x0000FF : 0xFFFFFF));
    const QString file = tmp_.filePath("pattern.png");
    ASSERT_TRUE(pattern.save(file));
    env_.insert("VANTREL_TEST_PATTERN", file);
    env_.insert("VN_SIMULATE", "gimbal-camera");
    auto p = start();
    QByteArray out;
    ASSERT_TRUE(waitForShown(*p, &out)) << out.toStdString();
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            out += p->readAll();
            return out.contains("initQtSide COMPLETE") && out.count("[CanvasPreviewMac] updatePaintNode #") >= 20;
        },
        20000))
        << out.right(3000).toStdString();
    // The X server's own picture of the screen; the 1440 x 760 window is at its origin.
    const QString shot = tmp_.filePath("screen.png");
    QProcess grab;
    grab.start("import", {"-window", "root", shot});
    ASSERT_TRUE(grab.waitForFinished(20000));
    ASSERT_EQ(grab.exitCode(), 0) << grab.readAllStandardError().toStdString();
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    struct Probe {
        QPoint at;
        QRgb colour;
    };
    for (const Probe& probe : {Probe{{360, 190}, 0xFF0000}, Probe{{1080, 190}, 0x00FF00}, Probe{{360, 570}, 0x0000FF},
                               Probe{{1080, 570}, 0xFFFFFF}}) {
        const QRgb got = screen.pixel(probe.at);
        EXPECT_LE(std::abs(qRed(got) - qRed(probe.colour)) + std::abs(qGreen(got) - qGreen(probe.colour)) +
                      std::abs(qBlue(got) - qBlue(probe.colour)),
                  6)
            << probe.at.x() << "," << probe.at.y() << ": " << QColor(got).name().toStdString();
    }
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(15000));
    EXPECT_EQ(p->exitCode(), 0);
}

TEST_F(AppProcess, TermDuringAnOfflineUpgradeEndsCleanly)
{
    // An offline file the simulated camera cannot take: the attempt runs for about 20 s
    // before it fails, so the program is ended while the transfer is still going.
    const QString firmware = tmp_.filePath("R6830.bin");
    {
        QFile fw(firmware);
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.write(QByteArray(4096, '\x5a'));
    }
    const QString driver = tmp_.filePath("driver.qml");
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
    env_.insert("VN_SIMULATE", "colour-grading");
    env_.insert("VN_QML_DRIVER", driver);
    auto p = start(QProcess::SeparateChannels);
    QByteArray out;
    // The device has taken the start: the transfer is under way. The camera's open has
    // ended too, else the close handler takes its immediate exit.
    ASSERT_TRUE(vn::test::waitUntil(
                    [&] {
                        out += p->readAllStandardOutput();
                        return (out.contains("UartUpgradeController::onUpgStaChg,from: 0 to: 4") &&
                                out.contains("[OCCUPY][TRACE] open result")) ||
                               p->state() == QProcess::NotRunning;
                    },
                    60000) &&
                p->state() == QProcess::Running)
        << out.right(6000).toStdString();
    static const QRegularExpression ended(R"(onUpgStaChg,from: \d+ to: [123]\b)");
    ASSERT_FALSE(ended.match(QString::fromUtf8(out)).hasMatch()) << "the upgrade ended before the program did";
    QByteArray errAfterExit;
    bool sawExitLine = false;
    ASSERT_TRUE(terminateAndWait(*p, out, errAfterExit, sawExitLine));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << out.right(6000).toStdString();
    EXPECT_EQ(p->exitCode(), 0);
    ASSERT_TRUE(sawExitLine) << out.right(6000).toStdString();
    EXPECT_EQ(errAfterExit.toStdString(), "");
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
    // open is under way takes the immediate exit, which writes no exit line.
    struct Moment {
        const char* name;
        const char* scenario;  // VN_SIMULATE, or none
        const char* line;      // the output line after which the signal goes
        bool resize;           // resize the window first
    };
    const Moment moments[] = {
        {"during start-up", nullptr, "] initBeforeUI succeeded\n", false},
        {"window shown", nullptr, "] Camera permission granted:", false},
        {"camera in the canvas", "gimbal-camera", "onStarVideoCapturer successed 1", false},
        {"right after a resize", "gimbal-camera", "onStarVideoCapturer successed 1", true},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        if (m.scenario)
            env_.insert("VN_SIMULATE", m.scenario);
        else
            env_.remove("VN_SIMULATE");
        auto p = start(QProcess::SeparateChannels);
        QByteArray out;
        ASSERT_TRUE(vn::test::waitUntil(
                        [&] {
                            out += p->readAllStandardOutput();
                            p->readAllStandardError();
                            return out.contains(m.line) || p->state() == QProcess::NotRunning;
                        },
                        60000) &&
                    p->state() == QProcess::Running)
            << out.right(3000).toStdString();
        if (m.resize) {
            QProcess xdotool;
            xdotool.start("xdotool",
                          {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"});
            ASSERT_TRUE(vn::test::finishProcess(xdotool, 20000));
            ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        }
        QByteArray errAfterExit;
        bool sawExitLine = false;
        ASSERT_TRUE(terminateAndWait(*p, out, errAfterExit, sawExitLine)) << out.right(3000).toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << out.right(3000).toStdString();
        EXPECT_EQ(p->exitCode(), 0) << out.right(3000).toStdString();
        EXPECT_TRUE(sawExitLine) << out.right(3000).toStdString();
        EXPECT_EQ(errAfterExit.toStdString(), "");
        // libobs was shut down with every source let go, before the exit line.
        const qsizetype shut = out.indexOf("] [VnOBSApp] libobs shutdown: end\n");
        EXPECT_GE(shut, 0);
        EXPECT_LT(shut, out.indexOf("] APP exit 0\n"));
        EXPECT_FALSE(out.contains("libobs shutdown: source still held")) << out.right(3000).toStdString();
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
    const QString driver = tmp_.filePath("probe.qml");
    {
        QFile f(driver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(probe.toUtf8());
    }
    env_.insert("VN_QML_DRIVER", driver);
    env_.insert("VN_SIMULATE", "gimbal-camera");
    auto p = start(QProcess::SeparateChannels);
    QByteArray out;
    ASSERT_TRUE(waitForShown(*p, &out)) << out.toStdString();
    // Discovery starts after the window is shown: the scenario camera is attached and the
    // network scan has begun.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            out += p->readAll();
            return out.contains("Normal usb device attached:") && out.contains("to beginScanNetDevice");
        },
        20000))
        << out.right(3000).toStdString();

    const QString window = xclient("xwininfo", {"-name", "VANTREL STUDIO"});
    const QString hints = xclient("xprop", {"-name", "VANTREL STUDIO", "WM_NORMAL_HINTS"});
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(15000));
    EXPECT_EQ(p->exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p->readAllStandardError());

    ASSERT_EQ(volumes().size(), 1);
    const QString log = volumeText(volumes().last());
    const QStringList order = {"] av模块 专用日志\n",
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
    // The camera-extension request is made before logging starts: it is on standard error
    // and not in the log file.
    EXPECT_TRUE(err.contains("installCameraExtension: requesting camera extension activation")) << err.toStdString();
    EXPECT_FALSE(log.contains("installCameraExtension: requesting"));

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
    // The gimbal camera of the shipped scenario, whose capture never delivers: its open
    // waits for the open time-out (3 s), and the program is closed meanwhile.
    const QString scenario = tmp_.filePath("stalled.json");
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version": 1, "name": "stalled", "devices": [{"vendorId": "0x328F", "productId": "0x0116",
  "product": "R4720", "serial": "VNSIM4720001", "bus": 1, "ports": "2",
  "video": {"node": "/dev/video0", "stalls": true,
            "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30]}]},
  "hid": {"model": "gimbal-v2", "usagePage": "0x0083", "interface": 3}}]})");
    }
    env_.insert("VN_SIMULATE", scenario);
    auto p = start();
    QByteArray out;
    ASSERT_TRUE(vn::test::waitUntil(
                    [&] {
                        out += p->readAll();
                        return out.contains("<USB> Opening stream index=") || p->state() == QProcess::NotRunning;
                    },
                    30000) &&
                p->state() == QProcess::Running)
        << out.right(3000).toStdString();
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(10000));
    out += p->readAll();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    ASSERT_FALSE(out.contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    const QString log = volumeText(volumes().last());
    EXPECT_TRUE(log.contains("] [main] abnormal exit: in-flight/stuck video open exists (count=1), "
                             "hard-exit via std::_Exit(0) to avoid crash/hang\n"))
        << log.right(2000).toStdString();
    EXPECT_FALSE(log.contains("APP exit"));
    EXPECT_FALSE(log.contains("APP aboutToQuit"));
}

TEST_F(AppProcess, RootDocumentThatDoesNotParseEndsWithMinusOne)
{
    const QString root = tmp_.filePath("Main.qml");
    {
        QFile f(root);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport QtQuick.Window\nWindow {\n    width: 100\n    height: \n");
    }
    env_.insert("VN_SIMULATE", "gimbal-camera");
    env_.insert("VN_TEST_ROOT_DOCUMENT", root);
    auto p = start(QProcess::MergedChannels, VN_APP_FAULTS_BINARY);
    ASSERT_TRUE(p->waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(p->readAll());
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 255) << out.right(3000).toStdString();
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
    env_.insert("VN_SIMULATE", "gimbal-camera");
    env_.insert("VN_TEST_GRAPHICS_MODULE", "libobs-no-such-module");
    auto p = start(QProcess::MergedChannels, VN_APP_FAULTS_BINARY);
    QByteArray out;
    // Without a canvas no scene collection is saved: wait for discovery alone.
    ASSERT_TRUE(vn::test::waitUntil(
                    [&] {
                        out += p->readAll();
                        return (out.contains("Normal usb device attached:") && out.contains("to beginScanNetDevice")) ||
                               p->state() == QProcess::NotRunning;
                    },
                    30000) &&
                p->state() == QProcess::Running)
        << out.right(3000).toStdString();
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(15000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    const QString log = volumeText(volumes().last());
    const qsizetype failed = log.indexOf("] initAfterUI failed\n");
    EXPECT_GE(failed, 0) << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("initAfterUI succeeded"));
    EXPECT_GT(log.indexOf("] Camera permission granted: true\n"), failed);
    EXPECT_TRUE(log.contains("] APP exit 0\n")) << log.right(2000).toStdString();
}

TEST_F(AppProcess, DebugLogShowsTheQmlImportPaths)
{
    const QString xml = tmp_.filePath("log.xml");
    {
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0"?><log><level debug="true" info="true" warn="true"/></log>)");
    }
    env_.insert("VN_TEST_LOG_XML", xml);
    auto p = start(QProcess::MergedChannels, VN_APP_FAULTS_BINARY);
    QByteArray out;
    ASSERT_TRUE(waitForShown(*p, &out)) << out.right(3000).toStdString();
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(15000));
    EXPECT_EQ(p->exitCode(), 0);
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
