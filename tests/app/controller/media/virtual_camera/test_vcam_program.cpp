// The program with the sample scenario under Xvfb, its virtual camera switched through the
// view model, or through the output bar's button, by a QML driver: a private PipeWire daemon and the camera's extension
// program, and GStreamer's pipewiresrc reading the camera node. Switched on, the frames show the scenario camera's
// picture (FFmpeg's testsrc2 colour bars) the right way round, as the preview shows it, at
// a size the client chose (1920x1080), a new client's first frame included; switched off, the session stats line and
// the extension's placeholder picture; on again, the camera, and at exit the stats line again and status 0.

#include "PrivatePulse.h"
#include "VnProgramRun.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

const char* kNode = "VANTREL STUDIO Virtual Camera";
constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr qsizetype kFrame = qsizetype(kW) * kH * 4;
// A row below the moving parts of testsrc2, and the centres of its six bars.
constexpr int kRow = kH * 35 / 36;
constexpr int kBars = 6;
int barX(int i)
{
    return (2 * i + 1) * kW / (2 * kBars);
}

struct Bgr {
    int b, g, r;
};

Bgr at(const QByteArray& frame, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(frame.constData()) + (qsizetype(y) * kW + x) * 4;
    return {p[0], p[1], p[2]};
}

bool near(const Bgr& a, const Bgr& b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

// Whether one frame shows the bars, each in its place: a bar's colour is looked for on
// nine rows, and found where most of five points across the bar have it. testsrc2's moving
// square, checkerboard and line hide it on a few rows; a black, placeholder or mirrored
// frame shows it on none. `rows` gets the rows found per bar.
bool showsBars(const QByteArray& frame, const std::vector<Bgr>& bars, QString* rows)
{
    constexpr int kRows = 9;
    bool all = true;
    for (int i = 0; i < kBars; ++i) {
        int found = 0;
        for (int r = 0; r < kRows; ++r) {
            const int y = kH * (2 * r + 1) / (2 * kRows);
            int points = 0;
            for (int dx = -60; dx <= 60; dx += 30)
                points += near(at(frame, barX(i) + dx, y), bars[size_t(i)], 64);
            found += points >= 3;
        }
        *rows += QString(" %1/%2").arg(found).arg(kRows);
        all = all && found >= 3;
    }
    return all;
}

// Most pixels of a frame within a few levels of the reference picture.
bool looksLike(const QByteArray& frame, const QByteArray& reference)
{
    const auto* a = reinterpret_cast<const uint8_t*>(frame.constData());
    const auto* b = reinterpret_cast<const uint8_t*>(reference.constData());
    qsizetype off = 0;
    for (qsizetype i = 0; i < qsizetype(kW) * kH; ++i)
        off += std::abs(a[4 * i] - b[4 * i]) > 12 || std::abs(a[4 * i + 1] - b[4 * i + 1]) > 12 ||
               std::abs(a[4 * i + 2] - b[4 * i + 2]) > 12;
    return off * 100 < qsizetype(kW) * kH;
}

// A QML file run in the program's root context: every 100 ms it reads the requested state
// ("on" or "off") from a file and sets the virtual camera view model's `running` to it, or,
// with `button`, does what the output bar's button and its dialogs do (the landscape tips
// and the close confirmation accepted).
QByteArray driver(const QString& requestFile, bool button)
{
    return QStringLiteral("import QtQuick\n"
                          "QtObject {\n"
                          "  id: driver\n"
                          "  property string applied: ''\n"
                          "  function apply(want) {\n"
                          "    if ((want !== 'on' && want !== 'off') || want === applied) return\n"
                          "    applied = want\n"
                          "    if (!%2) vCameraVM.running = want === 'on'\n"
                          "    else if (vCameraVM.running !== (want === 'on')) outputFlowVM.toggleVcam()\n"
                          "    console.info('[drive] virtual camera', want, vCameraVM.running)\n"
                          "  }\n"
                          "  property var flow: Connections {\n"
                          "    target: outputFlowVM\n"
                          "    function onSigLandscapeTipsRequired() { console.info('[drive] tips'); "
                          "outputFlowVM.confirmPendingAction() }\n"
                          "    function onSigVcamCloseConfirmRequired() { outputFlowVM.confirmVcamClose() }\n"
                          "  }\n"
                          "  property var ticker: Timer {\n"
                          "    interval: 100; repeat: true; running: true\n"
                          "    onTriggered: {\n"
                          "      var xhr = new XMLHttpRequest()\n"
                          "      xhr.onreadystatechange = function() {\n"
                          "        if (xhr.readyState === XMLHttpRequest.DONE) driver.apply(xhr.responseText.trim())\n"
                          "      }\n"
                          "      xhr.open('GET', '%1')\n"
                          "      xhr.send()\n"
                          "    }\n"
                          "  }\n"
                          "}\n")
        .arg(QUrl::fromLocalFile(requestFile).toString(), button ? "true" : "false")
        .toUtf8();
}

// The BGRA output of an FFmpeg filter graph on the given inputs, one kW x kH frame.
QByteArray ffmpegFrame(const QStringList& inputs, const QString& graph)
{
    vn::test::ChildProcess ref;
    QStringList args{"-v", "error"};
    args += inputs;
    args += {"-frames:v", "1", "-vf", graph, "-f", "rawvideo", "-"};
    if (!ref.start("ffmpeg", args) || !ref.waitForFinished(30000))
        return {};
    return ref.readAllStandardOutput();
}

// Switched through the view model's property, or through the output bar's button.
class VcamProgram : public ::testing::TestWithParam<bool> {
protected:
    // The virtual microphone that goes on with the camera needs a sound server.
    PrivatePulse pulse_;

    void SetUp() override
    {
        ASSERT_TRUE(pulse_.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
        for (const char* tool :
             {"pipewire", "wireplumber", "dbus-run-session", "setsid", "gst-launch-1.0", "pw-cli", "ffmpeg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(runtime_.isValid());
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ASSERT_TRUE(pipewire_.start("setsid",
                                    {"dbus-run-session", "--", "sh", "-c",
                                     "pipewire & while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
                                     "exec wireplumber"}));
        ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(runtime_.path() + "/pipewire-0"); }, 15000));
        // Outside the user's own runtime folder the program does not start the extension:
        // it is started here, as a login session would.
        ASSERT_TRUE(extension_.start(VN_VCAM_PROGRAM));
        ASSERT_TRUE(vn::test::waitUntil([&] { return nodeListed(); }, 15000)) << "no PipeWire node";
    }
    void TearDown() override
    {
        // A reader still there is stopped first, then the extension: its log ends with the
        // session's end.
        stop(reader_);
        stop(extension_);
        // The whole program output, for a failed run.
        const QString run = GetParam() ? "button" : "property";
        QFile log(QStringLiteral(VN_SCREENSHOT_DIR) + "/vcam_program_" + run + ".log");
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(out_);
        // And the extension's log.
        QDirIterator logs(home_.dataHome(), {"VNSTUDIO_vcam.log"}, QDir::Files, QDirIterator::Subdirectories);
        const QString extensionLog = QStringLiteral(VN_SCREENSHOT_DIR) + "/vcam_extension_" + run + ".log";
        QFile::remove(extensionLog);
        if (logs.hasNext()) {
            const QString path = logs.next();
            QFile::copy(path, extensionLog);
            QFile text(path);
            if (HasFailure() && text.open(QIODevice::ReadOnly))
                std::printf("the extension's log:\n%s\n", text.readAll().constData());
        }
        if (app_.running()) {
            app_.kill();
            app_.waitForExit(30000);
        }
        if (pipewire_.running()) {
            ::kill(-pid_t(pipewire_.processId()), SIGTERM);
            pipewire_.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", saved_);
    }
    static void stop(vn::test::ChildProcess& p)
    {
        if (!p.running())
            return;
        p.terminate();
        if (!p.waitForFinished(10000))
            p.kill();
        p.waitForFinished();
    }
    bool nodeListed()
    {
        vn::test::ChildProcess p;
        if (!p.start("pw-cli", {"ls", "Node"}) || !p.waitForFinished(5000))
            return false;
        return p.readAllStandardOutput().contains(QByteArray("node.name = \"") + kNode + "\"");
    }
    bool startApp()
    {
        // The runtime folder of the private PipeWire server.
        home_.setEnv("TMPDIR", runtime_.path());
        home_.setEnv("XDG_RUNTIME_DIR", runtime_.path());
        home_.setScenario("gimbal-camera");
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        return home_.setDriver(driver(requestFile(), GetParam())) && app_.start();
    }
    QString requestFile() const { return runtime_.path() + "/vcam-request"; }
    // Asks the driver to switch the virtual camera on or off.
    bool request(bool on)
    {
        const QString part = requestFile() + ".part";
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly) || f.write(on ? "on\n" : "off\n") < 0)
            return false;
        f.close();
        QFile::remove(requestFile());
        return QFile::rename(part, requestFile());
    }
    bool waitForApp(const std::function<bool()>& done, int ms) { return app_.waitFor(done, ms); }
    QString framesFile() const { return runtime_.path() + "/frames.raw"; }
    // pipewiresrc writing up to `frames` BGRA frames (kW x kH unless told) to framesFile() as they come.
    bool startReader(int frames, int width = kW, int height = kH)
    {
        QFile::remove(framesFile());
        return reader_.start("gst-launch-1.0",
                             {"-q", "pipewiresrc", QString("target-object=%1").arg(kNode),
                              QString("num-buffers=%1").arg(frames), "!",
                              QString("video/x-raw,format=BGRA,width=%1,height=%2").arg(width).arg(height), "!",
                              "filesink", "buffer-mode=unbuffered", "location=" + framesFile()});
    }
    // The first frame a new kW x kH client gets, as a picture program would take it:
    // pipewiresrc num-buffers=1, videoconvert, pngenc.
    QImage firstFrame()
    {
        const QString png = runtime_.path() + "/first.png";
        QFile::remove(png);
        vn::test::ChildProcess client;
        if (!client.start("gst-launch-1.0",
                          {"-q", "pipewiresrc", QString("target-object=%1").arg(kNode), "num-buffers=1", "!",
                           QString("video/x-raw,width=%1,height=%2").arg(kW).arg(kH), "!", "videoconvert", "!",
                           "pngenc", "!", "filesink", "location=" + png}) ||
            !vn::test::waitUntil(
                [&] {
                    app_.output();
                    return !client.running();
                },
                60000) ||
            !client.waitForFinished(1000) || client.exitCode() != 0)
            return {};
        return QImage(png).convertToFormat(QImage::Format_ARGB32);
    }
    // Frame `index` of framesFile() once it is there in full.
    std::optional<QByteArray> frameAt(int index)
    {
        QFile f(framesFile());
        if (!f.open(QIODevice::ReadOnly) || f.size() < qsizetype(index + 1) * kFrame ||
            !f.seek(qsizetype(index) * kFrame))
            return std::nullopt;
        return f.read(kFrame);
    }
    // `frames` BGRA frames read by pipewiresrc.
    QByteArray readFrames(int frames, int width = kW, int height = kH)
    {
        const QString file = framesFile();
        if (!startReader(frames, width, height))
            return {};
        vn::test::waitUntil(
            [&] {
                app_.output();
                return !reader_.running();
            },
            60000);
        if (!reader_.waitForFinished(1000) || reader_.exitCode() != 0) {
            // One that gave up leaves the node to the next.
            stop(reader_);
            return {};
        }
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    vn::test::ProgramHome home_;
    QTemporaryDir runtime_;
    QByteArray saved_;
    vn::test::ChildProcess pipewire_, extension_, reader_;
    vn::test::ProgramRun app_{home_, VN_APP_BINARY};
    // The program's output so far.
    const QByteArray& out_ = app_.output();
};

}  // namespace

TEST_P(VcamProgram, OnShowsTheCameraOffThePlaceholderOnAgainTheCamera)
{
    // The oracles: FFmpeg's own testsrc2 at the node's size, its six bars on one row; and
    // the extension's placeholder picture centred on black; both the right way round.
    const QByteArray pattern = ffmpegFrame({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30"},
                                           QString("scale=%1:%2,format=bgra").arg(kW).arg(kH));
    ASSERT_EQ(pattern.size(), kFrame);
    std::vector<Bgr> bars;
    for (int i = 0; i < kBars; ++i)
        bars.push_back(at(pattern, barX(i), kRow));
    const QString program = QStringLiteral(VN_VCAM_PROGRAM);
    const QString picture =
        program.left(program.lastIndexOf('/')) + QStringLiteral("/../share/vantrel-vcam/placeholder.png");
    const QByteArray placeholder =
        ffmpegFrame({"-i", picture}, QString("pad=%1:%2:(ow-iw)/2:(oh-ih)/2:black,format=bgra").arg(kW).arg(kH));
    ASSERT_EQ(placeholder.size(), kFrame) << picture.toStdString();

    // A bar matches where most of five points across it do (testsrc2's moving cross may
    // cover one).
    auto barMatches = [&](const QByteArray& frame, int i, const Bgr& want) {
        int hits = 0;
        for (int dx = -60; dx <= 60; dx += 30)
            hits += near(at(frame, barX(i) + dx, kRow), want, 48);
        return hits >= 3;
    };
    auto mirroredCamera = [&](const QByteArray& frame) {
        for (int i = 0; i < kBars; ++i)
            if (!barMatches(frame, i, bars[kBars - 1 - i]))
                return false;
        return true;
    };
    auto unmirroredCamera = [&](const QByteArray& frame) {
        for (int i = 0; i < kBars; ++i)
            if (!barMatches(frame, i, bars[i]))
                return false;
        return true;
    };
    // Frames of the placeholder come first; then the canvas with the camera's picture.
    auto checkCamera = [&](const QString& shot) {
        int mirrored = 0, unmirrored = 0, tries = 0;
        QByteArray last;
        while (unmirrored == 0 && tries++ < 6) {
            const QByteArray got = readFrames(30);
            ASSERT_EQ(got.size(), 30 * kFrame) << reader_.readAllStandardError().toStdString();
            for (int i = 0; i < 30; ++i) {
                const QByteArray frame = got.mid(qsizetype(i) * kFrame, kFrame);
                mirrored += mirroredCamera(frame);
                unmirrored += unmirroredCamera(frame);
                last = frame;
            }
        }
        std::printf("camera frames: %d mirrored, %d not, in %d reads\n", mirrored, unmirrored, tries);
        QImage(reinterpret_cast<const uchar*>(last.constData()), kW, kH, QImage::Format_ARGB32)
            .save(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + shot);
        if (unmirrored == 0) {
            for (int i = 0; i < kBars; ++i) {
                const Bgr b = at(last, barX(i), kRow);
                std::printf("bar %d: got %d,%d,%d want %d,%d,%d\n", i, b.b, b.g, b.r, bars[i].b, bars[i].g, bars[i].r);
            }
        }
        EXPECT_GT(unmirrored, 0) << out_.right(4000).toStdString();
        EXPECT_EQ(mirrored, 0);
    };
    auto statsLines = [&] { return out_.count("virtual camera session stats:"); };
    // With the camera's picture flowing: a client at 1280x720, then a new kW x kH client,
    // whose first frame is the camera's current picture, the right way round.
    auto checkFirstFrame = [&](const QString& shot) {
        EXPECT_EQ(readFrames(5, 1280, 720).size(), 5 * 1280 * 720 * 4) << reader_.readAllStandardError().toStdString();
        const QImage first = firstFrame();
        ASSERT_EQ(first.size(), QSize(kW, kH));
        first.save(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + shot);
        const QByteArray frame(reinterpret_cast<const char*>(first.constBits()), kFrame);
        QString rows;
        const bool shown = showsBars(frame, bars, &rows);
        std::printf("%s: rows showing each bar:%s\n", qPrintable(shot), qPrintable(rows));
        EXPECT_TRUE(shown) << qPrintable(rows);
    };

    // On through the view model.
    ASSERT_TRUE(request(true));
    ASSERT_TRUE(startApp());
    ASSERT_TRUE(waitForApp([&] { return out_.contains("virtual camera stream ready"); }, 90000))
        << out_.right(4000).toStdString();
    EXPECT_TRUE(out_.contains("[drive] virtual camera on true")) << out_.right(4000).toStdString();
    if (GetParam()) {
        EXPECT_TRUE(out_.contains("[drive] tips"));
    }
    checkCamera("vcam_program_on.png");
    if (HasFatalFailure())
        return;
    checkFirstFrame("vcam_program_first.png");
    if (HasFatalFailure())
        return;

    // Off while pipewiresrc reads: the stats line, and the frames turn to the placeholder.
    ASSERT_TRUE(startReader(600));
    std::optional<QByteArray> frame;
    ASSERT_TRUE(vn::test::waitUntil([&] { return bool(frame = frameAt(0)); }, 30000));
    QString rows;
    EXPECT_TRUE(showsBars(*frame, bars, &rows)) << qPrintable(rows);
    QByteArray lastOff;
    QElapsedTimer since;
    ASSERT_TRUE(request(false));
    since.start();
    qint64 statsMs = -1, placeholderMs = -1;
    int next = 1, placeholderFrames = 0, cameraAfter = 0;
    vn::test::waitUntil(
        [&] {
            app_.output();
            if (statsMs < 0 && statsLines() == 1)
                statsMs = since.elapsed();
            while ((frame = frameAt(next))) {
                ++next;
                lastOff = *frame;
                if (looksLike(*frame, placeholder)) {
                    if (placeholderMs < 0)
                        placeholderMs = since.elapsed();
                    ++placeholderFrames;
                } else if (placeholderMs >= 0) {
                    ++cameraAfter;
                }
            }
            return (statsMs >= 0 && placeholderFrames >= 30) || !reader_.running() || !app_.running();
        },
        30000);
    std::printf("switched off: stats line after %lld ms, placeholder after %lld ms (%d frames)\n",
                static_cast<long long>(statsMs), static_cast<long long>(placeholderMs), next);
    if (lastOff.size() == kFrame)
        QImage(reinterpret_cast<const uchar*>(lastOff.constData()), kW, kH, QImage::Format_ARGB32)
            .save(QStringLiteral(VN_SCREENSHOT_DIR) + "/vcam_program_off.png");
    reader_.terminate();
    reader_.waitForFinished(10000);
    ASSERT_TRUE(app_.running()) << out_.right(4000).toStdString();
    EXPECT_TRUE(out_.contains("[drive] virtual camera off false")) << out_.right(4000).toStdString();
    // About 1 s each, with room for a loaded machine.
    EXPECT_GE(statsMs, 0) << out_.right(4000).toStdString();
    EXPECT_LT(statsMs, 4000);
    EXPECT_GE(placeholderMs, 0);
    EXPECT_LT(placeholderMs, 4000);
    EXPECT_GE(placeholderFrames, 30);
    EXPECT_EQ(cameraAfter, 0);
    EXPECT_EQ(statsLines(), 1);

    // On again: the camera, the right way round.
    ASSERT_TRUE(request(true));
    ASSERT_TRUE(waitForApp([&] { return out_.count("virtual camera stream ready") == 2; }, 60000))
        << out_.right(4000).toStdString();
    checkCamera("vcam_program_last.png");
    checkFirstFrame("vcam_program_first_again.png");

    // A closing window: the stats line again and status 0.
    ASSERT_TRUE(app_.stop(30000));
    EXPECT_EQ(statsLines(), 2) << out_.right(4000).toStdString();
    // Each session sent frames, counted from zero again after the first.
    const QRegularExpression okCount("virtual camera session stats: .*\\| ok (\\d+) ");
    auto it = okCount.globalMatch(QString::fromUtf8(out_));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_GT(m.captured(1).toInt(), 0) << m.captured(0).toStdString();
    }
    EXPECT_TRUE(app_.exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Switch, VcamProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Button") : std::string("Property");
                         });
