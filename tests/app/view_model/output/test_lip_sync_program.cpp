// Lip sync of recordings: the program records a camera whose picture flashes and whose sound
// beeps at the same moments, cut into files of the shortest segment length (10 s). ffmpeg
// finds the flashes by the picture's brightness and the beeps in the decoded sound of every
// file: each beep follows its flash by the source's own offset (within 40 ms); the files
// joined by the concat demuxer have no video step of more than a frame beyond the frame's
// own; the first file's sound starts with the click (no head silence: the microphone was
// live before it) and holds the first beep after it. Two sources: the simulated USB camera
// with its microphone (scenario lip-sync-camera) and vn-devsim's network camera sending a
// flash-and-beep H.264 and AAC pair made here. The network camera also with its sound delivery
// broken once, 5 s after the click: the camera holds its sound back for a while, or the program
// is stopped for a while (its vntp pump then restarts its sound on a new delivery generation);
// the events from 1.5 s after the break keep the offset they had before it.
#include "OutputDriver.h"
#include "VnProgramRun.h"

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

// Turns the microphone's monitoring on once the camera is up (the microphone is then live before
// the click), starts a recording 3 s later, logs the wall clock of the click, and stops it when
// the test asks.
QString driverText(const QString& folder)
{
    return outputtest::driverText(
        folder,
        "      if (d.phase === 0 && d.cameraReady) { d.phase = 1; d.mark = d.ticks; audioVM.micMonitoring = true }\n"
        "      else if (d.phase === 1 && d.ticks - d.mark >= 30) {\n"
        "        d.phase = 2; console.info('[drive] click at ' + Date.now() + ' ms'); "
        "outputFlowVM.toggleRecording()\n"
        "      } else if (d.phase === 2 && d.stopAsked) { d.phase = 3; outputFlowVM.toggleRecording() }");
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

// Times (s) at which the picture turns bright: the first frame above the middle of the
// darkest and brightest mean luma, after one below it.
std::vector<double> flashes(const QString& file, const QStringList& inputArgs = {})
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
    // The network camera's sound delivery broken once, kBreakAfterClickMs after the click, for
    // this long (ms): the camera holds its sound back, or the program is stopped.
    int soundHeldMs = 0;
    int programStoppedMs = 0;
};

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

TEST_P(LipSyncProgram, EveryFileKeepsTheSourcesOffset)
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
    home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    ASSERT_TRUE(home_.setDriver(driverText(home_.tmpPath()).toUtf8()));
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
        run.setNetworkNamespace({devsim, "vn-devsim: ready", {}});
    } else {
        home_.setScenario("lip-sync-camera");
    }
    std::printf("%s: source offset %+.0f ms\n", src.name, sourceOffset * 1000);

    ASSERT_TRUE(run.start());
    const QByteArray& out = run.output();
    static const QRegularExpression clickLine("\\[drive\\] click at (\\d+) ms");
    QRegularExpressionMatch click;
    ASSERT_TRUE(run.waitFor([&] { return (click = clickLine.match(QString::fromUtf8(out))).hasMatch(); }, 180000))
        << run.tail(4000);
    const qint64 clickMs = click.captured(1).toLongLong();
    ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] recording true"); }, 60000)) << run.tail(4000);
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
    ASSERT_TRUE(run.waitFor([&] { return out.contains("[drive] finished"); }, 60000)) << run.tail(4000);
    EXPECT_FALSE(out.contains("[drive] record error"));
    ASSERT_TRUE(run.stop(30000));
    if (src.programStoppedMs > 0) {
        // The stop broke the sound's delivery.
        EXPECT_TRUE(out.contains("[VNTP] Delivery discontinuity, reset bus"));
    }

    const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2) << run.tail(4000);
    QString concat;
    // A file's last flash whose beep falls past the file's end: the time from it to the end.
    double flashBeforeJoin = -1;
    for (int i = 0; i < files.size(); ++i) {
        const QString file = QDir(folder).filePath(files[i]);
        concat += "file '" + file + "'\n";
        const std::vector<float> s = sound(file);
        std::vector<double> f = flashes(file);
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
        std::printf("%s file %d (%s): %zu flashes, %zu beeps, beep after flash: %s\n", src.name, i + 1,
                    qPrintable(files[i]), f.size(), b.size(), list(o).c_str());
        if (unmeasured > 0)
            std::printf("%s file %d: %zu flashes at the break not measured\n", src.name, i + 1, unmeasured);
        // A file of at least 2 s has a flash and its beep for each of its seconds.
        if (i + 1 < files.size()) {
            EXPECT_GE(o.size() + unmeasured, 8u) << files[i].toStdString();
        }
        if (flashBeforeJoin >= 0) {
            // That flash's beep opens this file, before its first flash.
            const bool opens = !b.empty() && (f.empty() || b.front() < f.front());
            EXPECT_TRUE(opens) << files[i].toStdString() << ": the beep of the last flash before the join";
            if (opens) {
                const double across = flashBeforeJoin + b.front();
                std::printf("%s join %d: beep after flash across it: %+.0f ms\n", src.name, i, across * 1000);
                err.push_back(across - sourceOffset);
            }
            flashBeforeJoin = -1;
        }
        const double soundEnd = double(s.size()) / 48000;
        if (o.size() + 1 == f.size() && offsets({f.back()}, b).empty() &&
            soundEnd - f.back() < sourceOffset + kTolerance) {
            // Past the last file's end the beep came after the stop.
            if (i + 1 < files.size())
                flashBeforeJoin = soundEnd - f.back();
        } else {
            EXPECT_EQ(o.size(), f.size()) << files[i].toStdString() << ": a flash without its beep";
        }
        for (double e : err)
            EXPECT_LE(std::fabs(e), kTolerance) << files[i].toStdString() << ": " << list(o);
        if (i == 0) {
            // The microphone was live before the click: the sound begins with the file.
            const double head = firstSound(s);
            std::printf("%s file 1: sound from %.3f s; click at %lld ms\n", src.name, head, (long long)clickMs);
            EXPECT_GE(head, 0);
            EXPECT_LE(head, 0.1) << "head silence";
            // The file starts at its first picture; the flashes give the wall time of its start
            // for the simulated camera, whose events are at whole seconds.
            if (!src.network && !f.empty()) {
                const double clickS = clickMs / 1000.0;
                const double startWall = std::ceil(clickS + f.front() - 0.3) - f.front();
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
    // Joined: at each join no picture step beyond one frame over the frame's own duration.
    const QString listFile = home_.writeFile("concat.txt", concat.toUtf8());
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
    for (int i = 0; i + 1 < files.size(); ++i) {
        at += videoTimes({"-i", QDir(folder).filePath(files[i])}).size();
        ASSERT_LT(at, joined.size());
        steps.push_back(joined[at] - joined[at - 1]);
    }
    std::printf("%s joined: %zu pictures, picture steps at the joins: %s\n", src.name, joined.size(),
                list(steps).c_str());
    for (double step : steps)
        EXPECT_LE(step, 2.0 / 30 + 0.002) << "a hole at a join: " << list(steps);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sources, LipSyncProgram,
                         ::testing::Values(Source{"usb", false}, Source{"network", true},
                                           Source{"network_sound_held", true, 400, 0},
                                           Source{"network_program_stopped", true, 0, 400}),
                         [](const auto& info) { return std::string(info.param.name); });
