// The program with the simulated gimbal camera on an X server and a sound server of the
// test's own, recording with its virtual microphone published: the X server is killed a few
// seconds into the recording. The program ends through its own exit with a non-zero status
// (no signal), the recording plays up to within 1 s of the kill as ffmpeg reads it, the
// settings file holds the last change, and none of the program's modules is left in the
// sound server (pactl).

#include "PrivatePulse.h"
#include "VnProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr char kMarker[] = "vantrel.publisher=\"vantrel-vaudio\"";

// Loaded modules whose argument carries our marker.
QStringList ourModules()
{
    QStringList out;
    for (const QString& line : pactlOutput({"list", "short", "modules"}).split('\n', Qt::SkipEmptyParts))
        if (line.contains(kMarker))
            out << line;
    return out;
}

// The virtual camera (and with it the virtual microphone) on; 3 s after the camera is up,
// the record click, with its wall-clock time; then a settings change on every tick, each
// within the 500 ms after which the settings file is saved.
constexpr char kDriver[] = R"(import QtQuick
QtObject {
  id: d
  property int phase: 0
  property int ticks: 0
  property int mark: 0
  readonly property var item: previewVM && previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0] : null
  readonly property bool cameraReady: d.item !== null && d.item.deviceKey !== ''
  property var flow: Connections {
    target: outputFlowVM
    function onSigLandscapeTipsRequired() { outputFlowVM.confirmPendingAction() }
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      d.ticks++
      if (d.phase === 0 && d.cameraReady) { d.phase = 1; d.mark = d.ticks; vCameraVM.running = true }
      else if (d.phase === 1 && d.ticks - d.mark >= 30) {
        d.phase = 2; console.info('[drive] click at ' + Date.now() + ' ms'); outputFlowVM.toggleRecording()
      } else if (d.phase === 2) {
        var id = 1 + d.ticks % 2
        cppGlobalViewModel.changeLiveBitrate(id)
        console.info('[drive] live bitrate ' + id)
      }
    }
  }
}
)";

QString probe(const QStringList& args)
{
    QProcess q;
    q.setProcessChannelMode(QProcess::MergedChannels);
    q.start(args.first(), args.mid(1));
    if (!vn::test::finishProcess(q, 120000))
        return QStringLiteral("did not finish");
    const QString out = QString::fromUtf8(q.readAll()).trimmed();
    if (q.exitStatus() != QProcess::NormalExit || q.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(q.exitCode()).arg(out);
    return out;
}

// The span of one stream from its packets as ffprobe reads them: from the first one
// presented (at 0 or later) to the end of the last one; -1 when it cannot be read.
double streamSeconds(const QString& file, const char* stream)
{
    QProcess q;
    q.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,duration_time",
                        "-of", "csv=p=0", file});
    if (!vn::test::finishProcess(q, 60000) || q.exitCode() != 0)
        return -1;
    double first = -1, end = -1;
    for (const QString& line : QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(',');
        bool okPts = false, okDur = false;
        const double pts = f.value(0).toDouble(&okPts);
        const double dur = f.value(1).toDouble(&okDur);
        if (!okPts)
            continue;
        if (first < 0 || std::max(pts, 0.0) < first)
            first = std::max(pts, 0.0);
        end = std::max(end, pts + (okDur ? dur : 0));
    }
    return first < 0 ? -1 : end - first;
}

class DisplayLossProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "pactl", "pulseaudio", "ffprobe", "ffmpeg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(runtime_.isValid());
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("HOME"), qgetenv("PULSE_SERVER")};
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("HOME", runtime_.path().toUtf8());
        qunsetenv("PULSE_SERVER");
        ASSERT_EQ(runProgram("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                                            "--load=module-null-sink sink_name=vn_test_speaker",
                                            "--load=module-native-protocol-unix"}),
                  0);
        pulse_ = true;
        ASSERT_TRUE(
            vn::test::waitUntil([] { return pactlOutput({"get-default-sink"}).trimmed() == "vn_test_speaker"; }, 30000))
            << "the sound server did not come up";

        // The X server writes its display number once it takes connections.
        ASSERT_TRUE(xserver_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}));
        QByteArray number;
        ASSERT_TRUE(vn::test::waitUntil(
            [&] {
                xserver_.waitForReadyRead(100);
                number += xserver_.readAllStandardOutput();
                return number.endsWith('\n') || !xserver_.running();
            },
            30000));
        ASSERT_TRUE(xserver_.running()) << xserver_.readAllStandardError().toStdString();
        display_ = ":" + QString::fromLatin1(number.trimmed());

        folder_ = home_.tmpFile("Rec Out");
        ASSERT_TRUE(QDir().mkpath(folder_));
        ASSERT_TRUE(QDir().mkpath(home_.appDataDir()));
        QFile settings(home_.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("{\"recordFilePath\": \"%1\"}").arg(folder_).toUtf8());
        settings.close();

        home_.setEnv("DISPLAY", display_);
        home_.setEnv("QT_QPA_PLATFORM", "xcb");
        home_.setEnv("TMPDIR", runtime_.path());
        home_.setEnv("XDG_RUNTIME_DIR", runtime_.path());
        home_.unsetEnv("PULSE_SERVER");
        home_.unsetEnv("WAYLAND_DISPLAY");
        home_.setScenario("gimbal-camera");
        ASSERT_TRUE(home_.setDriver(kDriver));
    }
    void TearDown() override
    {
        if (app_.running()) {
            app_.kill();
            app_.waitForExit(30000);
        }
        if (xserver_.running()) {
            xserver_.kill();
            xserver_.waitForFinished(10000);
        }
        if (pulse_)
            runProgram("pulseaudio", {"--kill"});
        qputenv("XDG_RUNTIME_DIR", saved_[0]);
        qputenv("HOME", saved_[1]);
        saved_[2].isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved_[2]);
    }

    QTemporaryDir runtime_;
    QList<QByteArray> saved_;
    bool pulse_ = false;
    vn::test::ChildProcess xserver_;
    QString display_;
    QString folder_;
    vn::test::ProgramHome home_;
    vn::test::ProgramRun app_{home_, VN_APP_BINARY};
};

TEST_F(DisplayLossProgram, XServerKilledUnderARecordingEndsWithoutASignalKeepingTheRecording)
{
    ASSERT_TRUE(ourModules().isEmpty());
    ASSERT_TRUE(app_.start());
    const QByteArray& out = app_.output();
    static const QRegularExpression clickLine("\\[drive\\] click at (\\d+) ms");
    QRegularExpressionMatch click;
    ASSERT_TRUE(app_.waitFor([&] { return (click = clickLine.match(QString::fromUtf8(out))).hasMatch(); }, 240000))
        << app_.tail(4000);
    const qint64 clickMs = click.captured(1).toLongLong();
    ASSERT_TRUE(
        app_.waitFor([&] { return out.contains("[VnMuxer] mux thread started, url=" + folder_.toUtf8()); }, 60000))
        << app_.tail(4000);
    ASSERT_TRUE(app_.waitForOutput("[VirtualAudio] device published", 60000)) << app_.tail(4000);
    ASSERT_FALSE(ourModules().isEmpty());
    // The kill is the test's own act, 4 s after the click; the output is read meanwhile.
    const int afterMs = 4000;
    ASSERT_TRUE(app_.waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= clickMs + afterMs; }, afterMs + 5000))
        << app_.tail(4000);
    const qint64 killMs = QDateTime::currentMSecsSinceEpoch();
    xserver_.kill();
    ASSERT_TRUE(xserver_.waitForFinished(10000));

    ASSERT_TRUE(app_.waitForExit(60000)) << app_.tail(4000);
    EXPECT_FALSE(app_.endedBySignal()) << app_.tail(4000);
    EXPECT_TRUE(app_.exitedWith(1)) << app_.tail(4000);
    EXPECT_TRUE(home_.logText().contains("] [main] display connection lost: ending as on a termination signal"))
        << home_.logText().right(3000).toStdString();
    EXPECT_EQ(ourModules(), QStringList()) << app_.tail(4000);
    // The settings file holds the last change.
    static const QRegularExpression bitrateLine("\\[drive\\] live bitrate (\\d)");
    QRegularExpressionMatch last;
    for (auto it = bitrateLine.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        last = it.next();
    ASSERT_TRUE(last.hasMatch()) << app_.tail(4000);
    QFile saved(home_.appDataDir() + "/globalSettingConfig.json");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject settings = QJsonDocument::fromJson(saved.readAll()).object();
    std::printf("last live bitrate set %s, in the settings file %d\n", qPrintable(last.captured(1)),
                settings.value("liveBitrate").toInt(-1));
    EXPECT_EQ(settings.value("liveBitrate").toInt(-1), last.captured(1).toInt());
    EXPECT_EQ(settings.value("recordFilePath").toString(), folder_);

    const QStringList files = QDir(folder_).entryList({"VANTREL-REC-*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << app_.tail(4000);
    const QString file = QDir(folder_).filePath(files.first());
    const double wanted = (killMs - clickMs) / 1000.0;
    const QString decodeErrors = probe({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    const double format =
        probe({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}).toDouble();
    const double video = streamSeconds(file, "v:0");
    const double audio = streamSeconds(file, "a:0");
    std::printf("X server killed %.2f s after the click: file %.2f s, video %.2f s, audio %.2f s; exit status 1: %s, "
                "modules left: %lld\n",
                wanted, format, video, audio, app_.exitedWith(1) ? "yes" : "no",
                static_cast<long long>(ourModules().size()));
    std::fflush(stdout);
    EXPECT_TRUE(decodeErrors.isEmpty()) << decodeErrors.toStdString();
    for (const double seconds : {format, video, audio}) {
        EXPECT_GE(seconds, wanted - 1.0) << file.toStdString();
        EXPECT_LE(seconds, wanted + 1.0) << file.toStdString();
    }
}

}  // namespace
