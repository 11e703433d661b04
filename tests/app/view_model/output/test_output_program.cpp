// The program with the simulated gimbal camera under Xvfb, in a private home, driven by a
// QML file through the output view models: a 5 s recording and a screenshot land in the
// settings' folder; a custom destination on a private nginx goes live, survives a server
// restart with one publisher, goes idle with the failure shown when the server stays down,
// and a port where nothing listens fails. Recordings killed under load keep all but their
// last second (a ctest entry of its own, test_record_kill_program).
#include "OutputDriver.h"
#include "VnProgramRun.h"
#include "VnRtmpServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sched.h>
#include <vector>

namespace {

// The driver body that takes the custom destination at `url` live (below).
QString liveBody(const QString& url);

class OutputProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.setScenario("gimbal-camera");
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        ASSERT_TRUE(QDir().mkpath(configDir()));
    }

    QString configDir() const { return home_.appDataDir(); }
    // The settings name `folder` as the recordings' folder, and files of `segmentSeconds`
    // (0: the default).
    void recordInto(const QString& folder, int segmentSeconds = 0)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(configDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString segments =
            segmentSeconds > 0 ? QStringLiteral(", \"recordSegDuration\": %1").arg(segmentSeconds) : QString();
        f.write(QStringLiteral("{\"recordFilePath\": \"%1\"%2}").arg(folder, segments).toUtf8());
    }
    void killRounds(int segmentSeconds, int workers, double maxLoss);

    void drive(const QString& body)
    {
        ASSERT_TRUE(home_.setDriver(outputtest::driverText(home_.tmpPath(), body).toUtf8()));
    }
    void askStop()
    {
        QFile f(home_.tmpFile("stop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stop");
    }

    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }

    // Drives the custom destination at `url` live and waits until its card shows a running time.
    bool goLive(const QString& url)
    {
        drive(liveBody(url));
        if (!run_.start())
            return false;
        const QByteArray& out = run_.output();
        const bool live = waitFor([&] { return out.contains("[drive] card playing timed"); }, 90000);
        if (!live)
            ADD_FAILURE() << out.right(4000).toStdString();
        return live;
    }

    static QString run(const QString& program, const QStringList& args, bool* ok = nullptr)
    {
        QProcess q;
        q.start(program, args);
        const bool done =
            vn::test::finishProcess(q, 30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
        if (ok)
            *ok = done;
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }

    // "codec,codec" of the streams and the duration in seconds, as ffprobe reads the file.
    static QString codecs(const QString& file)
    {
        return run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file})
            .split('\n', Qt::SkipEmptyParts)
            .join(',');
    }
    // The saturated hues (of red, yellow, green, cyan, blue, magenta) that cover at least
    // 2 % of a frame ffmpeg decodes `at` seconds into the file, scaled to 32x18.
    static int patternHues(const QString& file, double at)
    {
        QProcess q;
        q.start("ffmpeg", {"-v", "error", "-ss", QString::number(at), "-i", file, "-frames:v", "1", "-vf",
                           "scale=32:18", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        if (!vn::test::finishProcess(q, 30000) || q.exitCode() != 0)
            return -1;
        const QByteArray rgb = q.readAllStandardOutput();
        if (rgb.size() != 32 * 18 * 3)
            return -1;
        int counts[8] = {};
        for (qsizetype i = 0; i + 2 < rgb.size(); i += 3) {
            const auto on = [&](qsizetype k) { return quint8(rgb[i + k]) > 127 ? 1 : 0; };
            ++counts[on(0) << 2 | on(1) << 1 | on(2)];
        }
        int hues = 0;
        for (int c = 1; c < 7; ++c)  // black and white are not hues
            hues += counts[c] * 50 >= 32 * 18 ? 1 : 0;
        return hues;
    }
    static double duration(const QString& file)
    {
        return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}).toDouble();
    }

    void screenshot(const QString& name)
    {
        bool ok = false;
        run("import", {"-window", "root", QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name}, &ok);
        EXPECT_TRUE(ok) << name.toStdString();
    }

    // The path a "[drive] <what> ..." line names after its prefix.
    static QString pathAfter(const QByteArray& out, const QString& prefix)
    {
        const QRegularExpression line(QRegularExpression::escape(prefix) + " (/[^\\n]*)");
        return line.match(QString::fromUtf8(out)).captured(1).trimmed();
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

// A screenshot 3 s after the camera is up; 6 s later the recording starts, stopped once the
// time shows 00:00:05, and a second screenshot asked for in the same tick as the stop.
const char* const kRecordBody = "      if (d.phase === 0 && d.cameraReady) { d.phase = 1; d.mark = d.ticks }\n"
                                "      else if (d.phase === 1 && d.ticks - d.mark >= 30) {\n"
                                "        d.phase = 2; d.mark = d.ticks; recordVM.canvasScreenshot()\n"
                                "      } else if (d.phase === 2 && d.ticks - d.mark >= 60) {\n"
                                "        d.phase = 3; outputFlowVM.toggleRecording()\n"
                                "      } else if (d.phase === 3 && recordVM.recording && "
                                "recordVM.recordingDateTime >= '00:00:05') {\n"
                                "        console.info('[drive] time', recordVM.recordingDateTime)\n"
                                "        d.phase = 4; outputFlowVM.toggleRecording(); recordVM.canvasScreenshot()\n"
                                "      }";

}  // namespace

TEST_F(OutputProgram, RecordsFiveSecondsAndTakesAScreenshotIntoTheSettingsFolder)
{
    const QString folder = home_.tmpFile("Rec Out");
    ASSERT_NO_FATAL_FAILURE(recordInto(folder));
    drive(kRecordBody);
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] shot"); })) << out.right(4000).toStdString();
    EXPECT_TRUE(out.contains("[drive] shot true")) << out.right(4000).toStdString();
    const QString shot = pathAfter(out, "[drive] shot true");
    EXPECT_EQ(QDir(QFileInfo(shot).absolutePath()).canonicalPath(), QDir(folder).canonicalPath()) << shot.toStdString();
    const QImage image(shot, "PNG");
    EXPECT_FALSE(image.isNull()) << shot.toStdString();
    EXPECT_GT(image.width(), 0);

    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] recording true"); })) << out.right(4000).toStdString();
    EXPECT_TRUE(out.contains("[drive] tips"));
    screenshot("output_recording_1440x760.png");
    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] finished"); })) << out.right(4000).toStdString();
    EXPECT_TRUE(out.contains("[drive] time 00:00:05"));
    EXPECT_TRUE(out.contains("[drive] recording false"));
    EXPECT_FALSE(out.contains("[drive] record error")) << out.right(4000).toStdString();
    ASSERT_TRUE(waitFor([&] { return out.count("[drive] shot") >= 2; })) << out.right(4000).toStdString();
    EXPECT_EQ(out.count("[drive] shot true"), 2) << out.right(4000).toStdString();
    EXPECT_FALSE(out.contains("Canvas screenshot not taken"));

    const QString file = pathAfter(out, "[drive] finished");
    const QFileInfo info(file);
    EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(folder).canonicalPath()) << file.toStdString();
    EXPECT_TRUE(QRegularExpression("^VANTREL-REC-.*\\.mp4$").match(info.fileName()).hasMatch()) << file.toStdString();
    const QStringList recordings = QDir(folder).entryList({"VANTREL-REC-*.mp4"}, QDir::Files);
    EXPECT_EQ(recordings, QStringList{info.fileName()});
    EXPECT_EQ(codecs(file), "h264,aac") << file.toStdString();
    // The simulated camera's colour pattern (six saturated fields) is in the recording.
    EXPECT_GE(patternHues(file, 2.0), 5) << file.toStdString();
    const double seconds = duration(file);
    EXPECT_GT(seconds, 4.0) << file.toStdString();
    EXPECT_LT(seconds, 7.0) << file.toStdString();
    screenshot("output_recorded_1440x760.png");

    bool ok = false;
    run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}, &ok);
    EXPECT_TRUE(ok);
    screenshot("output_notice_1124x580.png");
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
}

namespace {

// Adds the destination as the custom dialog's OK does, starts it from its card, then stops it
// when the test asks.
QString liveBody(const QString& url)
{
    return QStringLiteral(
               "      if (d.phase === 0 && d.cameraReady) {\n"
               "        d.phase = 1; liveVM.customeConfirm(-1, 'Local', '%1', 'KEY')\n"
               "      } else if (d.phase === 1 && d.card('Local') >= 0) {\n"
               "        d.phase = 2; outputFlowVM.toggleLive(d.card('Local'))\n"
               "      } else if (d.phase >= 2 && d.card('Local') >= 0) {\n"
               "        var it = liveVM.liveList[d.card('Local')]\n"
               "        var s = (it.playing ? 'playing' : 'idle') + (it.connecting ? ' connecting' : '')\n"
               "        if (it.playing && it.playTimeStr !== '' && it.playTimeStr !== '00:00:00') s += ' timed'\n"
               "        if (s !== d.state) { d.state = s; console.info('[drive] card', s) }\n"
               "        if (d.phase === 2 && d.stopAsked && it.playing) { d.phase = 3; outputFlowVM.toggleLive(d.card('Local')) }\n"
               "      }")
        .arg(url);
}

// The card's last state the driver logged.
QString lastCard(const QByteArray& out)
{
    const qsizetype at = out.lastIndexOf("[drive] card ");
    if (at < 0)
        return {};
    const qsizetype end = out.indexOf('\n', at);
    return QString::fromUtf8(out.mid(at + 13, end < 0 ? -1 : end - at - 13)).trimmed();
}

// Every push the program turned on was turned off again: the AV side's count and the
// media controller's pushers are back at 0. A failed start is removed by the media
// controller and again by the stop that follows (a no-op), so removals may outnumber adds.
// Read after the exit, which writes the counts of the lines the log folded.
void expectNoActivePusher(const QByteArray& out)
{
    using vn::test::loggedCount;
    EXPECT_GT(loggedCount(out, ">>>>>>>>>>>>>>>>>>>> enablePusher true"), 0);
    EXPECT_GE(loggedCount(out, ">>>>>>>>>>>>>>>>>>>> enablePusher false"),
              loggedCount(out, ">>>>>>>>>>>>>>>>>>>> enablePusher true"));
    EXPECT_GE(loggedCount(out, "++++++++++++removePusher++++++++++++"),
              loggedCount(out, "++++++++++++addPusher++++++++++++"));
}

// The log lines of the push's failures and resumes, which a flood of statistics would push
// out of the log's tail.
std::string resumeLines(const QByteArray& out)
{
    std::string lines;
    for (const QByteArray& line : out.split('\n')) {
        if (line.contains("econnect") || line.contains("Resume") || line.contains("errType:") ||
            line.contains("onStartPushResp") || line.contains("[drive]"))
            lines += line.toStdString() + '\n';
    }
    return lines;
}

bool keyInLog(const QByteArray& out)
{
    static const QRegularExpression key("(?<![A-Za-z0-9_])KEY(?![A-Za-z0-9_])");
    return key.match(QString::fromUtf8(out)).hasMatch();
}

}  // namespace

TEST_F(OutputProgram, CustomDestinationGoesLiveAndPublishesAgainAfterAServerRestart)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    vn::test::RtmpServer server;
    server.setUniqueRecordings(true);
    ASSERT_TRUE(server.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port());
    ASSERT_TRUE(goLive(url));
    const QByteArray& out = run_.output();
    EXPECT_TRUE(out.contains("[drive] tips"));
    EXPECT_FALSE(out.contains("[drive] live failed"));

    // The destination as Python's json module reads live.json.
    EXPECT_EQ(run("/usr/bin/python3",
                  {"-c",
                   "import json,sys; e=[x for x in json.load(open(sys.argv[1]))['array'] if x['RTMPName']=='Local']; "
                   "print(len(e), e[0]['RTMPURL'], e[0]['StreamingKey'])",
                   configDir() + "/live.json"}),
              QStringLiteral("1 %1 KEY").arg(url));

    const QDir recorded(server.folder("live"));
    const auto published = [&] { return recorded.entryList({"KEY*.flv"}, QDir::Files, QDir::Name); };
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            const QStringList files = published();
            return files.size() == 1 && QFileInfo(recorded.filePath(files[0])).size() > 200000;
        },
        60000))
        << published().join(' ').toStdString();
    const QString first = recorded.filePath(published().at(0));
    EXPECT_EQ(codecs(first), "h264,aac") << first.toStdString();

    // A server restart: the push comes back once, with one publisher. The media controller's
    // attempt, and the view model's look at the network where a broken pipe started one, have
    // come and gone before the files are counted. A server killed with data it had not read
    // resets the connection instead: the write fails with -104 and only the media controller
    // resumes.
    server.kill();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitFor(
        [&] {
            return out.contains("[Reconnect] Reconnect succeeded for url:") &&
                   (!out.contains("Starting reconnect attempt for url:") ||
                    out.contains("Resume left to the media controller's reconnect for url:") ||
                    out.contains("Media controller's reconnect ended for url:"));
        },
        90000))
        << resumeLines(out);
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            run_.output();
            const QStringList files = published();
            return files.size() >= 2 && QFileInfo(recorded.filePath(files.last())).size() > 200000;
        },
        90000))
        << published().join(' ').toStdString() << out.right(4000).toStdString();
    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] card playing timed"); }));
    EXPECT_EQ(published().size(), 2) << published().join(' ').toStdString();
    EXPECT_EQ(out.count("[Reconnect] Attempting reconnect for url:"), 1);
    EXPECT_FALSE(out.contains("Pusher re-enabled for url:"));
    QFile errors(QFileInfo(server.folder("live")).absolutePath() + "/error.log");
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_FALSE(errors.readAll().contains("already publishing"));
    EXPECT_EQ(codecs(recorded.filePath(published().last())), "h264,aac");

    askStop();
    ASSERT_TRUE(waitFor([&] { return lastCard(out) == "idle"; })) << out.right(4000).toStdString();
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
    expectNoActivePusher(out);
    EXPECT_FALSE(keyInLog(out)) << out.toStdString();
}

// The user's own stop of a live stream is a normal end: the output is closed without an
// output error event, FFmpeg error report, failed-output line or reconnect, and the server
// is told the stream's end (deleteStream, in nginx's log) before the connection drops.
TEST_F(OutputProgram, UsersStopEndsTheStreamWithoutAnError)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    vn::test::RtmpServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(goLive(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port())));
    const QByteArray& out = run_.output();
    const QDir recorded(server.folder("live"));
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            run_.output();
            const QStringList files = recorded.entryList({"KEY*.flv"}, QDir::Files);
            return files.size() == 1 && QFileInfo(recorded.filePath(files[0])).size() > 200000;
        },
        60000))
        << out.right(4000).toStdString();

    const qsizetype mark = out.size();
    askStop();
    ASSERT_TRUE(waitFor([&] { return lastCard(out) == "idle" && out.indexOf("===VnMuxer::stop duration:", mark) > 0; }))
        << out.right(4000).toStdString();
    const QString stop = QString::fromUtf8(out.mid(mark));
    EXPECT_TRUE(stop.contains("++++++++++++removePusher++++++++++++"));
    for (const char* fault : {R"(Pusher event, url: [^\n]*, event: [36] ,)", R"(event:[36] errType:)", "FFmpegError",
                              R"(\[SENDER\] output write failed)", R"(\[FATAL\])", R"(\[Reconnect\])",
                              R"(\[drive\] live failed)", R"(Network disconnected error detected)"}) {
        const auto m = QRegularExpression(fault).match(stop);
        EXPECT_FALSE(m.hasMatch()) << fault << ": "
                                   << stop.mid(std::max<qsizetype>(0, m.capturedStart() - 600), 1200).toStdString();
    }
    // nginx numbers its connections ("*N"); the publisher's own lines, in order.
    const auto serverText = [&] {
        QFile f(server.logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto publish = QRegularExpression(R"((\*\d+) publish: name='KEY')").match(serverText());
    ASSERT_TRUE(publish.hasMatch()) << serverText().toStdString();
    const QString connection = publish.captured(1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return serverText().contains(connection + " disconnect"); }, 20000))
        << serverText().toStdString();
    QStringList commands;
    const QRegularExpression command(QRegularExpression::escape(connection) + R"( (deleteStream|disconnect))");
    for (auto it = command.globalMatch(serverText()); it.hasNext();)
        commands << it.next().captured(1);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.first().toStdString(), "deleteStream") << commands.join(' ').toStdString();
    EXPECT_TRUE(commands.contains("disconnect")) << commands.join(' ').toStdString();
    EXPECT_TRUE(stop.contains("[VnMuxer] stream closed with its trailer, FCUnpublish and deleteStream"));
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
    expectNoActivePusher(out);
    EXPECT_FALSE(keyInLog(out));
}

// The server killed for good: the media controller's five attempts fail, the page is told
// (the "LiveErrorText" notice) and the card goes idle with no pusher left.
TEST_F(OutputProgram, ServerLeftDownTakesTheCardIdleWithTheFailureShown)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    vn::test::RtmpServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(goLive(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port())));
    const QByteArray& out = run_.output();
    server.kill();
    // 1 s of debounce and attempts after 2, 4, 8, 16 and 30 s.
    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] live failed"); }, 150000)) << out.right(4000).toStdString();
    ASSERT_TRUE(waitFor([&] { return lastCard(out) == "idle"; }, 10000)) << out.right(4000).toStdString();
    for (const auto& [attempt, delay] :
         {std::pair{2, 4000}, std::pair{3, 8000}, std::pair{4, 16000}, std::pair{5, 30000}})
        EXPECT_EQ(
            out.count(QStringLiteral("[Reconnect] Retry %1 / 5 scheduled in %2 ms").arg(attempt).arg(delay).toUtf8()),
            1)
            << attempt;
    EXPECT_TRUE(out.contains("[Reconnect] Max retries reached for url:"));
    EXPECT_EQ(out.count("[drive] live failed"), 1);
    EXPECT_FALSE(out.contains("Pusher re-enabled for url:"));
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
    expectNoActivePusher(out);
    EXPECT_FALSE(keyInLog(out));
}

TEST_F(OutputProgram, PortWithoutServerFailsAtTheWatchdog)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    drive(liveBody(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port)));
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    ASSERT_TRUE(waitFor([&] { return out.contains("[drive] live failed"); }, 90000)) << out.right(4000).toStdString();
    ASSERT_TRUE(waitFor([&] { return lastCard(out) == "idle"; }, 10000)) << out.right(4000).toStdString();
    EXPECT_FALSE(out.contains("[drive] card playing timed"));
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
    expectNoActivePusher(out);
    EXPECT_FALSE(keyInLog(out));
}

namespace {

// Starts a recording 3 s after the camera is up; logs the wall clock of the click.
const char* const kStartRecordBody =
    "      if (d.phase === 0 && d.cameraReady) { d.phase = 1; d.mark = d.ticks }\n"
    "      else if (d.phase === 1 && d.ticks - d.mark >= 30) {\n"
    "        d.phase = 2; console.info('[drive] click at ' + Date.now() + ' ms'); outputFlowVM.toggleRecording()\n"
    "      }";

// The span of one stream of a file from its packets, as ffprobe reads them: from the first
// one presented (at 0 or later: the audio's priming before 0 is not played) to the end of
// the last one. -1 when the file cannot be read.
double streamSeconds(const QString& file, const char* stream)
{
    QProcess q;
    q.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,duration_time",
                        "-of", "csv=p=0", file});
    if (!vn::test::finishProcess(q, 60000) || q.exitCode() != 0)
        return -1;
    double first = -1;
    double end = -1;
    for (const QString& line : QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(',');
        bool okPts = false;
        bool okDur = false;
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

// The recording's own log lines of a round, for a failure's message.
std::string recordLines(const QByteArray& out)
{
    static const QRegularExpression wanted(
        R"(\[drive\]|record path|\[SEGMENT\] first|moov written|videoPtsFirst_|REC-ORIGIN|ANCHOR0|Write silence|ENC-PARAMS)");
    std::string lines;
    for (const QByteArray& line : out.split('\n')) {
        if (wanted.match(QString::fromUtf8(line)).hasMatch())
            lines += line.toStdString() + '\n';
    }
    return lines;
}

// The machine's load averages over 1, 5 and 15 minutes.
QByteArray loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').mid(0, 3).join(' ');
}

// How many cores the machine keeps busy (not idle, not waiting on I/O) over one second.
double busyCores()
{
    const auto sample = [](quint64& busy, quint64& all) {
        QFile f("/proc/stat");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> cpu = f.readLine().simplified().split(' ');
        if (cpu.size() < 6 || cpu[0] != "cpu")
            return false;
        all = 0;
        for (qsizetype i = 1; i < cpu.size(); ++i)
            all += cpu[i].toULongLong();
        busy = all - cpu[4].toULongLong() - cpu[5].toULongLong();
        return true;
    };
    quint64 busy0 = 0, all0 = 0, busy1 = 0, all1 = 0;
    if (!sample(busy0, all0))
        return 0;
    QThread::msleep(1000);
    if (!sample(busy1, all1) || all1 <= all0)
        return 0;
    return double(busy1 - busy0) / double(all1 - all0) * QThread::idealThreadCount();
}

// ffmpeg decodes every stream of the file to nothing: its error lines, empty when it plays.
QString decodeErrors(const QString& file)
{
    QProcess q;
    q.setProcessChannelMode(QProcess::MergedChannels);
    q.start("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    if (!vn::test::finishProcess(q, 120000))
        return "ffmpeg did not finish";
    const QString out = QString::fromUtf8(q.readAll()).trimmed();
    if (q.exitStatus() != QProcess::NormalExit || q.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(q.exitCode()).arg(out);
    return out;
}

// The video stream of a file as ffprobe reads it: its frame rate and either the frames
// ffmpeg decodes or, without decoding, the packets it finds (a packet cut short at the end
// of a file still being written counts). Frames -1 when it cannot read the file.
struct VideoCount {
    double fps = 0;
    int frames = -1;
    double seconds() const { return fps > 0 && frames >= 0 ? frames / fps : -1; }
};

VideoCount videoCount(const QString& file, bool decode)
{
    QProcess q;
    const QString count = decode ? "-count_frames" : "-count_packets";
    const QString entry = decode ? "nb_read_frames" : "nb_read_packets";
    q.start("ffprobe", {"-v", "quiet", "-select_streams", "v:0", count, "-show_entries",
                        "stream=" + entry + ",avg_frame_rate", "-of", "csv=p=0", file});
    VideoCount c;
    if (!vn::test::finishProcess(q, 60000) || q.exitCode() != 0)
        return c;
    const QStringList f = QString::fromUtf8(q.readAllStandardOutput()).trimmed().split(',');
    if (f.size() != 2)
        return c;
    const QStringList rate = f[0].split('/');
    c.fps = rate.size() == 2 && rate[1].toDouble() > 0 ? rate[0].toDouble() / rate[1].toDouble() : 0;
    bool ok = false;
    c.frames = f[1].toInt(&ok);
    if (!ok)
        c.frames = -1;
    return c;
}

}  // namespace

// A killed recording keeps what its writer had put on disk: fragments of at most 0.5 s, each
// written through at once. What the encoder still held (its lookahead counts frames, so its
// time depends on the frame rate the canvas manages) and the unfinished fragment are lost.
// SIGKILL once the file being written holds 3 s and 20 s of video; after a restart each
// file still decodes all of it, and no more than the writer's time until the kill.
TEST_F(OutputProgram, RecordingKilledAfterThreeAndTwentySecondsKeepsWhatWasWritten)
{
    const QString folder = home_.tmpFile("Rec Out");
    ASSERT_NO_FATAL_FAILURE(recordInto(folder));
    drive(kStartRecordBody);
    QStringList files;
    QList<double> killedAt;
    QList<int> seen;
    for (const int seconds : {3, 20}) {
        const QStringList before = QDir(folder).entryList({"VANTREL-REC-*.mp4"}, QDir::Files, QDir::Name);
        const auto added = [&] {
            QStringList now = QDir(folder).entryList({"VANTREL-REC-*.mp4"}, QDir::Files, QDir::Name);
            for (const QString& b : before)
                now.removeAll(b);
            return now;
        };
        ASSERT_TRUE(run_.start());
        const QByteArray& out = run_.output();
        ASSERT_TRUE(
            waitFor([&] { return out.contains("[VnMuxer] mux thread started, url=" + folder.toUtf8()); }, 90000))
            << run_.tail(4000);
        QElapsedTimer writing;
        writing.start();
        // The file gets its name with its first fragment.
        ASSERT_TRUE(waitFor(
            [&] {
                return out.contains("[VnMuxer] file named with its header and first fragment, url=" + folder.toUtf8());
            },
            90000))
            << run_.tail(4000);
        ASSERT_EQ(added().size(), 1) << seconds;
        const QString file = QDir(folder).filePath(added().first());
        VideoCount onDisk;
        // Under load the canvas may deliver a few frames a second, so the wait is long.
        ASSERT_TRUE(waitFor(
            [&] {
                onDisk = videoCount(file, false);
                return onDisk.seconds() >= seconds;
            },
            240000))
            << seconds << " s not written, last read " << onDisk.frames << " packets at " << onDisk.fps << " fps\n"
            << run_.tail(4000);
        run_.kill();
        killedAt << writing.elapsed() / 1000.0;
        ASSERT_TRUE(run_.waitForExit(20000));
        EXPECT_TRUE(run_.endedBySignal());
        ASSERT_EQ(added(), QStringList{QFileInfo(file).fileName()}) << seconds;
        files << file;
        seen << onDisk.frames;
    }
    // A restart leaves both as they are, and ends normally.
    {
        drive("");
        ASSERT_TRUE(run_.start());
        ASSERT_TRUE(waitFor([&] { return run_.output().contains("Camera permission granted:"); })) << run_.tail(4000);
        ASSERT_TRUE(run_.terminatesWith(0, 20000));
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(codecs(files[i]), "h264,aac") << files[i].toStdString();
        EXPECT_LE(duration(files[i]), killedAt[i]) << files[i].toStdString();
        const VideoCount decoded = videoCount(files[i], true);
        // The last packet read before the kill may have been cut short then.
        EXPECT_GE(decoded.frames, seen[i] - 1) << files[i].toStdString();
        EXPECT_LE(decoded.seconds(), killedAt[i]) << files[i].toStdString();
        // The camera's pattern is in the last second that was kept.
        EXPECT_GE(patternHues(files[i], std::max(0.0, decoded.seconds() - 1)), 5) << files[i].toStdString();
    }
}

// The program is killed (SIGKILL) at a random time 1 to 20 s after the record click, 20
// times, beside `workers` busy stress-ng processes on the cores the test runs on. Every file
// of a round plays and none is empty; together they hold pictures and sound for all but at
// most `maxLoss` seconds before the kill. `segmentSeconds` 0 keeps the settings' default.
void OutputProgram::killRounds(int segmentSeconds, int workers, double maxLoss)
{
    const QString folder = home_.tmpFile("Rec Out");
    ASSERT_NO_FATAL_FAILURE(recordInto(folder, segmentSeconds));
    drive(kStartRecordBody);
    const unsigned seed = 131;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(1000, 20000);
    QProcess load;
    if (workers > 0) {
        load.start("stress-ng", {"--cpu", QString::number(workers), "--quiet"});
        ASSERT_TRUE(load.waitForStarted()) << "stress-ng";
    }
    const auto endLoad = qScopeGuard([&] {
        load.kill();
        load.waitForFinished(10000);
    });
    const QByteArray loadStart = loadAverage();
    static const QRegularExpression clickLine("\\[drive\\] click at (\\d+) ms");
    QElapsedTimer all;
    all.start();
    std::vector<double> losses;
    int fileCount = 0;
    for (int round = 1; round <= 20; ++round) {
        const QStringList before = QDir(folder).entryList({"VANTREL-REC-*.mp4"}, QDir::Files);
        const int after = killAfterMs(random);
        ASSERT_TRUE(run_.start());
        const QByteArray& out = run_.output();
        QRegularExpressionMatch click;
        ASSERT_TRUE(waitFor([&] { return (click = clickLine.match(QString::fromUtf8(out))).hasMatch(); }, 240000))
            << run_.tail(4000);
        const qint64 clickMs = click.captured(1).toLongLong();
        // The kill is the test's own act at its chosen time; the output is read meanwhile.
        ASSERT_TRUE(waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= clickMs + after; }, after + 5000))
            << run_.tail(4000);
        const qint64 killMs = QDateTime::currentMSecsSinceEpoch();
        run_.kill();
        ASSERT_TRUE(run_.waitForExit(20000));
        EXPECT_TRUE(run_.endedBySignal());
        QStringList added = QDir(folder).entryList({"VANTREL-REC-*.mp4"}, QDir::Files, QDir::Name);
        for (const QString& b : before)
            added.removeAll(b);
        ASSERT_FALSE(added.isEmpty()) << "round " << round << ": no recording after " << after << " ms";
        if (segmentSeconds == 0) {
            ASSERT_EQ(added.size(), 1) << "round " << round;
        }
        const double wanted = (killMs - clickMs) / 1000.0;
        double video = 0;
        double audio = 0;
        QStringList sizes;
        for (const QString& name : added) {
            const QString file = QDir(folder).filePath(name);
            const qint64 bytes = QFileInfo(file).size();
            sizes << QString::number(bytes);
            EXPECT_GT(bytes, 0) << "round " << round << ": " << name.toStdString() << '\n' << recordLines(out);
            const QString errors = decodeErrors(file);
            EXPECT_TRUE(errors.isEmpty())
                << "round " << round << " " << name.toStdString() << ": " << errors.toStdString() << '\n'
                << recordLines(out);
            video += std::max(0.0, streamSeconds(file, "v:0"));
            audio += std::max(0.0, streamSeconds(file, "a:0"));
        }
        fileCount += int(added.size());
        const double loss = wanted - std::min(video, audio);
        losses.push_back(loss);
        // The first picture's capture time (the click's clock): the loss before it and after.
        static const QRegularExpression firstLine("videoPtsFirst_=(\\d+)");
        const QRegularExpressionMatch first = firstLine.match(QString::fromUtf8(out));
        const double start = first.hasMatch() ? (first.captured(1).toLongLong() - clickMs) / 1000.0 : -1;
        std::printf("round %2d: killed %.2f s after the click, %lld file(s) of %s bytes, video %.2f s, audio %.2f s, "
                    "loss %.2f s (first picture %.2f s after the click)\n",
                    round, wanted, static_cast<long long>(added.size()), qPrintable(sizes.join('+')), video, audio,
                    loss, start);
        std::fflush(stdout);
        EXPECT_GE(video, wanted - maxLoss) << "round " << round << '\n' << recordLines(out);
        EXPECT_GE(audio, wanted - maxLoss) << "round " << round << '\n' << recordLines(out);
    }
    std::vector<double> sorted = losses;
    std::sort(sorted.begin(), sorted.end());
    std::printf("seed %u, %zu rounds, %d files in %.0f s: loss median %.2f s, max %.2f s; load average %s at the "
                "start, %s at the end\n",
                seed, sorted.size(), fileCount, all.elapsed() / 1000.0,
                (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2, sorted.back(), loadStart.constData(),
                loadAverage().constData());
}

// Recording from the click, killed 20 times while every core is kept busy: stress-ng takes
// the cores that other work on the machine leaves idle, so a machine already loaded is not
// loaded twice over.
TEST_F(OutputProgram, RecordingKilledUnderLoadKeepsAllButItsLastSecond)
{
    const double busyBefore = busyCores();
    const int workers = std::max(0, QThread::idealThreadCount() - int(std::lround(busyBefore)));
    std::printf("machine busy %.1f of %d cores before the test: %d stress-ng workers\n", busyBefore,
                QThread::idealThreadCount(), workers);
    killRounds(0, workers, 1.0);
}

// The same in files of 10 s, beside three busy processes on each core the test may run on
// (its affinity, which stress-ng inherits): a kill soon after a cut finds the new file with
// its header and first pictures, or no new file at all.
TEST_F(OutputProgram, RecordingKilledUnderLoadInSegmentsKeepsAllButItsLastSecond)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    const int cores = CPU_COUNT(&set);
    std::printf("%d cores to run on: %d stress-ng workers\n", cores, 3 * cores);
    killRounds(10, 3 * cores, 1.2);
}
