// Lip sync of recordings and of the live push: the program records a camera whose picture
// flashes and whose sound beeps at the same moments, cut into files of the shortest segment
// length (10 s), or pushes it live to a private nginx, or both at once. ffmpeg finds the
// flashes by the picture's brightness and the beeps in the decoded sound of every file and of
// what nginx recorded: each beep follows its flash by the source's own offset (within 40 ms);
// the files joined by the concat demuxer have no video step of more than a frame beyond the
// frame's own; the first file's sound starts with the click (no head silence: the microphone
// was live before it) and holds the first beep after it. Two sources: the simulated USB camera
// with its microphone (scenario lip-sync-camera) and vn-devsim's network camera sending a
// flash-and-beep H.264 and AAC pair made here. One recording of the USB camera has its
// microphone unused before the click: the click opens it, and its sound starts within 0.25 s
// of the click. The network camera also with its sound delivery broken once, 5 s after the
// click: the camera holds its sound back for a while, or the program is stopped for a while (its
// vntp pump then restarts its sound on a new delivery generation); the events from 1.5 s after
// the break keep the offset they had before it.
#include "OutputDriver.h"
#include "VnProgramRun.h"
#include "VnRtmpServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

constexpr double kTolerance = 0.040;
constexpr int kRecordSeconds = 24;
constexpr qint64 kBreakAfterClickMs = 5000;

// The parent of a process (-1: gone).
pid_t parentOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? pid_t(rest[1].toInt()) : -1;
}

// The program's process below `root` (the network namespace's shell runs it); -1: none.
pid_t programBelow(pid_t root)
{
    const QString exe = QFileInfo(VN_APP_BINARY).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != exe)
            continue;
        for (pid_t p = parentOf(pid); p > 1; p = parentOf(p))
            if (p == root)
                return pid;
    }
    return -1;
}

struct Source {
    const char* name;
    bool network;
    // A recording cut into files of 10 s; a live push to a private nginx at `pushUrl`.
    bool record;
    bool push;
    // The microphone in use (monitored) before the click.
    bool micLive = true;
    // The network camera's sound delivery broken once, kBreakAfterClickMs after the click, for
    // this long (ms): the camera holds its sound back, or the program is stopped.
    int soundHeldMs = 0;
    int programStoppedMs = 0;
};

// Turns the microphone's monitoring on once the camera is up (the microphone is then live before
// the click) and adds the live destination, starts the recording and the push 3 s later, logs
// the wall clock of the click and the live card's state, and stops both when the test asks.
// Without `micLive` the microphone stays closed until the click, which comes 0.40-0.55 s after
// a whole second: the first beep after it is due 0.45-0.6 s after the click.
QString driverText(const QString& folder, const Source& src, const QString& pushUrl)
{
    const QString rec = src.record ? "true" : "false";
    const QString push = src.push ? "true" : "false";
    const QString mic = src.micLive ? "true" : "false";
    return outputtest::driverText(
        folder, QStringLiteral(
                    "      var rec = %1, push = %2, mic = %4\n"
                    "      if (d.phase === 0 && d.cameraReady) {\n"
                    "        d.phase = 1; d.mark = d.ticks; if (mic) audioVM.micMonitoring = true\n"
                    "        if (push) liveVM.customeConfirm(-1, 'Local', '%3', 'KEY')\n"
                    "      } else if (d.phase === 1 && d.ticks - d.mark >= 30 && (!push || d.card('Local') >= 0) &&\n"
                    "                 (mic || (Date.now() % 1000 >= 400 && Date.now() % 1000 < 550))) {\n"
                    "        d.phase = 2; console.info('[drive] click at ' + Date.now() + ' ms')\n"
                    "        if (rec) outputFlowVM.toggleRecording()\n"
                    "        if (push) outputFlowVM.toggleLive(d.card('Local'))\n"
                    "      } else if (d.phase >= 2) {\n"
                    "        var it = push ? liveVM.liveList[d.card('Local')] : null\n"
                    "        var s = it ? (it.playing ? 'playing' : 'idle') : ''\n"
                    "        if (s !== d.state) { d.state = s; console.info('[drive] card', s) }\n"
                    "        if (d.phase === 2 && d.stopAsked) {\n"
                    "          d.phase = 3\n"
                    "          if (rec) outputFlowVM.toggleRecording()\n"
                    "          if (push) outputFlowVM.toggleLive(d.card('Local'))\n"
                    "        }\n"
                    "      }")
                    .arg(rec, push, pushUrl, mic));
}

bool runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess q;
    q.start(program, args);
    const bool ok = vn::test::finishProcess(q, 120000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    if (out)
        *out = q.readAllStandardOutput();
    return ok;
}

// The time (s) of a file's first picture and the end of its last one (its time plus the
// mean picture step), on the time line ffmpeg reads the file on.
struct PictureSpan {
    double first = 0;
    double end = 0;
};

// Times (s) at which the picture turns bright: the first frame above the middle of the
// darkest and brightest mean luma, after one below it.
std::vector<double> flashes(const QString& file, const QStringList& inputArgs = {}, PictureSpan* span = nullptr)
{
    QByteArray out;
    if (!runTool("ffmpeg",
                 QStringList{"-v", "error", "-nostdin"} + inputArgs +
                     QStringList{"-i", file, "-map", "0:v:0", "-vf",
                                 "scale=64:36,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f",
                                 "null", "-"},
                 &out))
        return {};
    static const QRegularExpression ptsLine(R"(pts_time:([-0-9.]+))");
    static const QRegularExpression yLine(R"(lavfi\.signalstats\.YAVG=([0-9.]+))");
    std::vector<std::pair<double, double>> frames;
    double t = 0;
    for (const QString& line : QString::fromUtf8(out).split('\n')) {
        if (const auto m = ptsLine.match(line); m.hasMatch())
            t = m.captured(1).toDouble();
        else if (const auto y = yLine.match(line); y.hasMatch())
            frames.emplace_back(t, y.captured(1).toDouble());
    }
    if (frames.empty())
        return {};
    if (span && frames.size() > 1) {
        span->first = frames.front().first;
        span->end = frames.back().first + (frames.back().first - frames.front().first) / double(frames.size() - 1);
    }
    const auto [lo, hi] = std::minmax_element(frames.begin(), frames.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
    const double mid = (lo->second + hi->second) / 2;
    // The camera's picture may fill only part of the canvas.
    if (hi->second - lo->second < 10)
        return {};
    std::vector<double> onsets;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].second > mid && frames[i - 1].second <= mid)
            onsets.push_back(frames[i].first);
    return onsets;
}

// The file's sound decoded to mono 48 kHz float on the file's own time line (silence before
// its first sample, as a player renders it).
std::vector<float> sound(const QString& file)
{
    QByteArray out;
    if (!runTool("ffmpeg",
                 {"-v", "error", "-nostdin", "-i", file, "-map", "0:a:0", "-af", "aresample=48000:async=1:first_pts=0",
                  "-ac", "1", "-f", "f32le", "-"},
                 &out))
        return {};
    std::vector<float> s(size_t(out.size()) / sizeof(float));
    std::memcpy(s.data(), out.constData(), s.size() * sizeof(float));
    return s;
}

// Times (s) at which a beep starts: the sound above half its peak after 0.3 s below it.
std::vector<double> beeps(const std::vector<float>& s)
{
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    std::vector<double> onsets;
    if (peak < 0.05f)
        return onsets;
    int64_t lastLoud = -48000;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) <= peak / 2)
            continue;
        if (int64_t(i) - lastLoud > 14400)
            onsets.push_back(double(i) / 48000);
        lastLoud = int64_t(i);
    }
    return onsets;
}

// The sound's first sample that is not digital silence, in s (-1: none).
double firstSound(const std::vector<float>& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > 1e-4f)
            return double(i) / 48000;
    return -1;
}

// Beep minus flash of each flash that has a beep within half a period of it.
std::vector<double> offsets(const std::vector<double>& flash, const std::vector<double>& beep)
{
    std::vector<double> out;
    for (double f : flash) {
        double best = 1;
        for (double b : beep)
            if (std::fabs(b - f) < std::fabs(best))
                best = b - f;
        if (std::fabs(best) < 0.5)
            out.push_back(best);
    }
    return out;
}

std::string list(const std::vector<double>& v)
{
    std::string s;
    for (double x : v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%+.0f", s.empty() ? "" : " ", x * 1000);
        s += buf;
    }
    return s + " ms";
}

class LipSyncProgram : public ::testing::TestWithParam<Source> {
protected:
    // The network camera's flash-and-beep pair: 8 s of H.264 at 30 fps (a white picture for
    // 3 frames at each second) and exactly 375 AAC frames (8 s at 48 kHz) with a 1 kHz beep of
    // 100 ms at each second over a quiet hum, so that the loop keeps both on one clock.
    bool makeNetworkPair(QString* h264, QString* aac)
    {
        *h264 = home_.tmpFile("v.h264");
        *aac = home_.tmpFile("a.aac");
        const QString full = home_.tmpFile("full.aac");
        if (!runTool("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      "color=c=black:s=640x360:r=30:d=8,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
                      "enable='lt(mod(t,1),0.1)'",
                      "-c:v", "libx264", "-bf", "0", "-g", "1", "-bsf:v", "h264_mp4toannexb", "-f", "h264", *h264}) ||
            !runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                "aevalsrc='if(lt(mod(t,1),0.1),0.5*sin(2*PI*1000*t),0.02*sin(2*PI*300*t))':s=48000:d=9",
                                "-c:a", "aac", "-ac", "1", "-f", "adts", full}))
            return false;
        QFile in(full);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray a = in.readAll();
        qsizetype at = 0;
        for (int n = 0; n < 375; ++n) {
            if (at + 7 > a.size() || quint8(a[at]) != 0xFF)
                return false;
            at += (qsizetype(quint8(a[at + 3]) & 3) << 11) | (qsizetype(quint8(a[at + 4])) << 3) |
                  (quint8(a[at + 5]) >> 5);
        }
        QFile out(*aac);
        return out.open(QIODevice::WriteOnly) && out.write(a.left(at)) == at;
    }

    vn::test::ProgramHome home_;
};

// The files of one output in order (`what`: "usb", "network push", …): in each, every flash
// has its beep at the source's offset; across a join the beep of a file's last flash opens the
// next; joined by the concat demuxer, no picture step beyond a frame over the frame's own. For a
// recording (`fromClick`) the first file's sound starts with it and holds the first beep after
// the click; with `micOpenedByClick` its sound starts within 0.25 s of the click.
void expectInSync(const std::string& what, const QStringList& paths, double sourceOffset, bool fromClick, bool network,
                  qint64 clickMs, const vn::test::ProgramHome& home, bool micOpenedByClick = false, int breakMs = 0)
{
    QString concat;
    // A file's last flash whose beep falls past the file's end: the time from it to the end of
    // the file's pictures, where the next file's pictures begin (its sound runs on to the end
    // of its last sound frame, and the next file's first sound frame begins there).
    double flashBeforeJoin = -1;
    for (int i = 0; i < paths.size(); ++i) {
        const QString& file = paths[i];
        const std::string name = QFileInfo(file).fileName().toStdString();
        concat += "file '" + file + "'\n";
        const std::vector<float> s = sound(file);
        PictureSpan span;
        std::vector<double> f = flashes(file, {}, &span);
        size_t unmeasured = 0;
        if (i == 0 && breakMs > 0) {
            // The first file starts within a second after the click: its events from 1.5 s before
            // the break to 1.5 s after it are not measured.
            const double from = kBreakAfterClickMs / 1000.0 - 1.5;
            const double to = (kBreakAfterClickMs + breakMs) / 1000.0 + 1.5;
            unmeasured = std::erase_if(f, [&](double t) { return t > from && t < to; });
        }
        const std::vector<double> b = beeps(s);
        const std::vector<double> o = offsets(f, b);
        std::vector<double> err;
        for (double x : o)
            err.push_back(x - sourceOffset);
        std::printf("%s file %d (%s): %zu flashes, %zu beeps, beep after flash: %s\n", what.c_str(), i + 1,
                    name.c_str(), f.size(), b.size(), list(o).c_str());
        if (unmeasured > 0)
            std::printf("%s file %d: %zu flashes at the break not measured\n", what.c_str(), i + 1, unmeasured);
        // A file of at least 2 s has a flash and its beep for each of its seconds.
        if (i + 1 < paths.size()) {
            EXPECT_GE(o.size() + unmeasured, 8u) << name;
        } else {
            EXPECT_GE(o.size(), 3u) << name;
        }
        if (flashBeforeJoin >= 0) {
            // That flash's beep opens this file, before its first flash.
            const bool opens = !b.empty() && (f.empty() || b.front() < f.front());
            EXPECT_TRUE(opens) << name << ": the beep of the last flash before the join";
            if (opens) {
                const double across = flashBeforeJoin + b.front() - span.first;
                std::printf("%s join %d: beep after flash across it: %+.0f ms\n", what.c_str(), i, across * 1000);
                err.push_back(across - sourceOffset);
            }
            flashBeforeJoin = -1;
        }
        const double soundEnd = double(s.size()) / 48000;
        if (o.size() + 1 == f.size() && offsets({f.back()}, b).empty() &&
            soundEnd - f.back() < sourceOffset + kTolerance) {
            // Past the last file's end the beep came after the stop.
            if (i + 1 < paths.size())
                flashBeforeJoin = span.end - f.back();
        } else {
            EXPECT_EQ(o.size(), f.size()) << name << ": a flash without its beep";
        }
        for (double e : err)
            EXPECT_LE(std::fabs(e), kTolerance) << what << " " << name << ": " << list(o);
        if (i == 0 && fromClick) {
            // A microphone live before the click: the sound begins with the file.
            const double head = firstSound(s);
            std::printf("%s file 1: sound from %.3f s; click at %lld ms\n", what.c_str(), head, (long long)clickMs);
            EXPECT_GE(head, 0);
            if (!micOpenedByClick) {
                EXPECT_LE(head, 0.1) << "head silence";
            }
            // The file starts at its first picture; the flashes give the wall time of its start
            // for the simulated camera, whose events are at whole seconds.
            if (!network && !f.empty()) {
                const double clickS = clickMs / 1000.0;
                const double startWall = std::ceil(clickS + f.front() - 0.3) - f.front();
                if (micOpenedByClick) {
                    const double fromClickS = startWall + head - clickS;
                    std::printf("%s file 1: file starts %+.3f s, sound %+.3f s after the click\n", what.c_str(),
                                startWall - clickS, fromClickS);
                    EXPECT_LE(fromClickS, 0.25) << "the sound starts late after the click";
                }
                const double beepWall = std::ceil(clickS);
                if (beepWall - clickS > 0.2) {
                    const double at = beepWall - startWall + sourceOffset;
                    // Beeps are a second apart: one within 0.3 s is that beep (its lip sync is
                    // checked above).
                    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [&](double x) { return std::fabs(x - at) <= 0.3; }))
                        << "the first beep after the click, due at " << at << " s, is not in the file: " << list(b);
                }
            }
        }
    }
    if (paths.size() < 2)
        return;
    // Joined: at each join no picture step beyond one frame over the frame's own duration.
    const QString listFile = home.writeFile("concat.txt", concat.toUtf8());
    const auto videoTimes = [](const QStringList& input) {
        QByteArray pts;
        std::vector<double> times;
        if (!runTool("ffprobe",
                     QStringList{"-v", "error"} + input +
                         QStringList{"-select_streams", "v:0", "-show_entries", "packet=pts_time", "-of", "csv=p=0"},
                     &pts))
            return times;
        for (const QByteArray& line : pts.split('\n'))
            if (!line.trimmed().isEmpty())
                times.push_back(line.trimmed().toDouble());
        std::sort(times.begin(), times.end());
        return times;
    };
    const std::vector<double> joined = videoTimes({"-f", "concat", "-safe", "0", "-i", listFile});
    size_t at = 0;
    std::vector<double> steps;
    for (int i = 0; i + 1 < paths.size(); ++i) {
        at += videoTimes({"-i", paths[i]}).size();
        ASSERT_LT(at, joined.size());
        steps.push_back(joined[at] - joined[at - 1]);
    }
    std::printf("%s joined: %zu pictures, picture steps at the joins: %s\n", what.c_str(), joined.size(),
                list(steps).c_str());
    for (double step : steps)
        EXPECT_LE(step, 2.0 / 30 + 0.002) << "a hole at a join: " << list(steps);
}

// The shell command line of `args`, each quoted.
QString shellLine(const QStringList& args)
{
    QStringList quoted;
    for (QString a : args)
        quoted << "'" + a.replace("'", "'\\''") + "'";
    return quoted.join(' ');
}

TEST_P(LipSyncProgram, EveryOutputKeepsTheSourcesOffset)
{
    const Source src = GetParam();
    const QString folder = home_.tmpFile("Rec");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(home_.appDataDir()));
    {
        QFile f(home_.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"recordFilePath\": \"%1\", \"recordSegDuration\": 10}").arg(folder).toUtf8());
    }
    vn::test::RtmpServer server;
    QString pushUrl;
    if (src.push) {
        ASSERT_TRUE(vn::test::RtmpServer::available()) << "missing: nginx with its RTMP module";
        ASSERT_TRUE(server.prepare());
        pushUrl = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port());
    }
    home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    ASSERT_TRUE(home_.setDriver(driverText(home_.tmpPath(), src, pushUrl).toUtf8()));
    vn::test::ProgramRun run(home_, VN_APP_BINARY);

    // The source's own offset, beep after flash: the network pair's as ffmpeg reads the pair;
    // the simulated microphone's packets of 1024 samples at 44.1 kHz are stamped at their last
    // sample (VnSimFlashBeep.h).
    double sourceOffset = 1024.0 / 44100.0;
    if (src.network) {
        ASSERT_TRUE(vn::test::canMakeNetworkNamespace()) << "network namespaces (unshare -n, as root)";
        QString h264, aac;
        ASSERT_TRUE(makeNetworkPair(&h264, &aac));
        const std::vector<double> own = offsets(flashes(h264, {"-framerate", "30"}), beeps(sound(aac)));
        ASSERT_GE(own.size(), 7u);
        sourceOffset = own[own.size() / 2];
        home_.setNoDevices();
        home_.setEnv("VN_NETCAM_LOOPBACK", "1");
        QStringList devsim{VN_DEVSIM,       "--name",
                           "Net Cam",       "--id",
                           "NET-1",         "--vntp-model",
                           "--vntp-push",   h264 + "," + aac,
                           "--save-record", home_.appDataDir() + "/wiressDeviceListConfig.json"};
        if (src.soundHeldMs > 0)
            devsim << "--vntp-audio-pause" << home_.tmpFile("hold") + "," + QString::number(src.soundHeldMs);
        QStringList helper = devsim;
        if (src.push) {
            // nginx on the namespace's own loopback, beside the camera, ended with it.
            helper = QStringList{"bash", "-c",
                                 shellLine(server.command()) +
                                     " & N=$!; trap 'kill $N $V 2>/dev/null; wait' TERM; \"$@\" & V=$!; wait $V; "
                                     "kill $N 2>/dev/null; wait",
                                 "bash"} +
                     devsim;
        }
        run.setNetworkNamespace({helper, "vn-devsim: ready", {}});
    } else {
        home_.setScenario("lip-sync-camera");
        if (src.push) {
            ASSERT_TRUE(server.start());
        }
    }
    std::printf("%s: source offset %+.0f ms\n", src.name, sourceOffset * 1000);

    ASSERT_TRUE(run.start());
    const QByteArray& out = run.output();
    static const QRegularExpression clickLine("\\[drive\\] click at (\\d+) ms");
    QRegularExpressionMatch click;
    ASSERT_TRUE(run.waitFor([&] { return (click = clickLine.match(QString::fromUtf8(out))).hasMatch(); }, 180000))
        << run.tail(4000);
    const qint64 clickMs = click.captured(1).toLongLong();
    if (src.record) {
        ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] recording true"); }, 60000)) << run.tail(4000);
    }
    if (src.push) {
        ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] card playing"); }, 60000)) << run.tail(4000);
    }
    const int breakMs = std::max(src.soundHeldMs, src.programStoppedMs);
    if (breakMs > 0) {
        ASSERT_TRUE(run.waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= clickMs + kBreakAfterClickMs; },
                                kBreakAfterClickMs + 10000));
        const qint64 at = QDateTime::currentMSecsSinceEpoch() - clickMs;
        if (src.soundHeldMs > 0) {
            QFile f(home_.tmpFile("hold"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            const pid_t app = programBelow(pid_t(run.processId()));
            ASSERT_GT(app, 0);
            ASSERT_EQ(kill(app, SIGSTOP), 0);
            const qint64 until = QDateTime::currentMSecsSinceEpoch() + src.programStoppedMs;
            const bool waited =
                run.waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= until; }, src.programStoppedMs + 5000);
            kill(app, SIGCONT);
            ASSERT_TRUE(waited);
        }
        std::printf("%s: sound delivery broken for %d ms from %lld ms after the click\n", src.name, breakMs,
                    (long long)at);
    }
    // The test's own recording length, on its own clock.
    ASSERT_TRUE(run.waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= clickMs + kRecordSeconds * 1000; },
                            kRecordSeconds * 1000 + 10000));
    {
        QFile f(home_.tmpFile("stop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stop");
    }
    if (src.record) {
        ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] finished"); }, 60000)) << run.tail(4000);
        EXPECT_FALSE(out.contains("[drive] record error"));
    }
    if (src.push) {
        ASSERT_TRUE(run.waitFor(
            [&] { return out.lastIndexOf("[drive] card idle") > out.lastIndexOf("[drive] card playing"); }, 60000))
            << run.tail(4000);
        EXPECT_FALSE(out.contains("[drive] live failed"));
    }
    ASSERT_TRUE(run.stop(30000));
    if (src.programStoppedMs > 0) {
        // The stop broke the sound's delivery.
        EXPECT_TRUE(out.contains("[VNTP] Delivery discontinuity, reset bus"));
    }

    if (src.record) {
        QStringList files;
        for (const QString& name : QDir(folder).entryList({"*.mp4"}, QDir::Files, QDir::Name))
            files << QDir(folder).filePath(name);
        ASSERT_GE(files.size(), 2) << run.tail(4000);
        expectInSync(src.name, files, sourceOffset, true, src.network, clickMs, home_, !src.micLive, breakMs);
    }
    if (src.push) {
        // What the server received, as nginx recorded it (its stream's end was written when
        // the push stopped).
        const QString flv = server.recording("live", "KEY");
        ASSERT_TRUE(QFileInfo(flv).size() > 100000) << flv.toStdString() << "\n" << run.tail(4000);
        expectInSync(std::string(src.name) + " push", {flv}, sourceOffset, false, src.network, clickMs, home_, false,
                     breakMs);
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sources, LipSyncProgram,
                         ::testing::Values(Source{"usb", false, true, false}, Source{"network", true, true, false},
                                           Source{"usb_push", false, false, true},
                                           Source{"network_push", true, false, true},
                                           Source{"usb_record_and_push", false, true, true},
                                           Source{"usb_mic_unused", false, true, false, false},
                                           Source{"network_sound_held", true, true, false, true, 400, 0},
                                           Source{"network_program_stopped", true, true, false, true, 0, 400}),
                         [](const auto& info) { return std::string(info.param.name); });
