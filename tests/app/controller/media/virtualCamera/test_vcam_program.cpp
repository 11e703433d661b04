// The program with the sample scenario under Xvfb and the virtual camera switched on: a
// private PipeWire daemon and the camera's extension program, and GStreamer's pipewiresrc
// reading the camera node. The frames show the scenario camera's picture (FFmpeg's
// testsrc2 colour bars) mirrored left to right; at exit the session stats line and status 0.

#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

// Runs the whole chain from the program's camera to a reader of the node, and judges the picture
// by the order of its colour bars. SetUp points XDG_RUNTIME_DIR at a temporary folder before
// starting any child, because the daemon, the extension, the program and the tools inherit it and
// meet at the socket there. The test then takes reference colours from ffmpeg, starts the program,
// and reads batches of raw frames through a file. The program's log gathers in one buffer, which
// the waits, the checks and the failure messages share.
const char* kNode = "VANTREL STUDIO Virtual Camera";
constexpr int kW = 1280;
constexpr int kH = 720;
// 1280 * 720 * 4 = 3686400 bytes, with rows packed without padding.
constexpr qsizetype kFrame = qsizetype(kW) * kH * 4;
// A row below the moving parts of testsrc2, and the centres of its six bars.
constexpr int kRow = 700;
constexpr int kBars = 6;
// Multiplies before dividing so that rounding stays under a pixel: bar 0 gives 1280 / 12 = 106,
// bar 5 gives 14080 / 12 = 1173.
int barX(int i)
{
    return (2 * i + 1) * kW / (2 * kBars);
}

struct Bgr {
    int b, g, r;
};

// Reads bytes in B, G, R, A order and drops alpha. Nothing is bounds-checked, so the caller must
// have verified that the frame holds kFrame bytes.
Bgr at(const QByteArray& frame, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(frame.constData()) + (qsizetype(y) * kW + x) * 4;
    return {p[0], p[1], p[2]};
}

bool near(const Bgr& a, const Bgr& b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

class VcamProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with children that were never started.
        for (const char* tool :
             {"pipewire", "wireplumber", "dbus-run-session", "setsid", "gst-launch-1.0", "pw-cli", "ffmpeg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(runtime_.isValid());
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        // setsid gives the shell and its children a process group of their own, which TearDown
        // signals as a whole. The shell loop holds wireplumber back until the daemon's socket
        // exists.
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
        // Clients go first and the daemon last. A child that ignores the polite request for 10 s
        // is killed.
        for (vn::test::ChildProcess* p : {&reader_, &extension_}) {
            if (p->running()) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
                p->waitForFinished();
            }
        }
        // app_ is null if SetUp failed. After a complete test the program has already exited, so
        // this kill serves tests that stopped early.
        if (app_ && app_->state() != QProcess::NotRunning) {
            app_->kill();
            app_->waitForFinished();
        }
        if (pipewire_.running()) {
            ::kill(-pid_t(pipewire_.processId()), SIGTERM);
            pipewire_.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", saved_);
    }
    bool nodeListed()
    {
        vn::test::ChildProcess p;
        if (!p.start("pw-cli", {"ls", "Node"}) || !p.waitForFinished(5000))
            return false;
        // The closing quote is part of the match, so a node whose name merely begins with kNode
        // does not count.
        return p.readAllStandardOutput().contains(QByteArray("node.name = \"") + kNode + "\"");
    }
    void startApp()
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", runtime_.path());
        env.insert("VN_SIMULATE", "gimbal-camera");
        env.insert("VN_VIRTUAL_DEVICES_ON", "1");
        // A leak report would end the program with a nonzero status and fail the exit check.
        // Options set by the caller are kept.
        if (!env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
        app_ = std::make_unique<QProcess>();
        app_->setProcessEnvironment(env);
        app_->setProcessChannelMode(QProcess::MergedChannels);
        app_->start(VN_APP_BINARY, {});
    }
    // Succeeds only if the program is still running: an exit ends the wait early, and even a
    // program that printed the awaited text and then quit gives false.
    bool waitForApp(const std::function<bool()>& done, int ms)
    {
        return vn::test::waitUntil(
                   [&] {
                       out_ += app_->readAll();
                       return done() || app_->state() == QProcess::NotRunning;
                   },
                   ms) &&
               app_->state() == QProcess::Running;
    }
    // `frames` 1280x720 BGRA frames read by pipewiresrc.
    QByteArray readFrames(int frames)
    {
        const QString file = runtime_.path() + "/frames.raw";
        // Without this, a pipeline that wrote nothing could leave the previous batch to be read as
        // new.
        QFile::remove(file);
        if (!reader_.start("gst-launch-1.0", {"-q", "pipewiresrc", QString("target-object=%1").arg(kNode),
                                              QString("num-buffers=%1").arg(frames), "!",
                                              QString("video/x-raw,format=BGRA,width=%1,height=%2").arg(kW).arg(kH),
                                              "!", "filesink", "location=" + file}))
            return {};
        vn::test::waitUntil(
            [&] {
                out_ += app_->readAll();
                return !reader_.running();
            },
            60000);
        if (!reader_.waitForFinished(1000) || reader_.exitCode() != 0)
            return {};
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    vn::test::PrivateHome home_;
    // Declared before the child processes, so the folder is removed only after their objects are
    // destroyed.
    QTemporaryDir runtime_;
    QByteArray saved_;
    vn::test::ChildProcess pipewire_, extension_, reader_;
    std::unique_ptr<QProcess> app_;
    QByteArray out_;
};

}  // namespace

TEST_F(VcamProgram, TheCameraNodeShowsTheMirroredScenarioCamera)
{
    // The oracle: FFmpeg's own testsrc2 at the node's size, its six bars on one row.
    vn::test::ChildProcess ref;
    ASSERT_TRUE(
        ref.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-frames:v", "1",
                             "-vf", QString("scale=%1:%2,format=bgra").arg(kW).arg(kH), "-f", "rawvideo", "-"}));
    ASSERT_TRUE(ref.waitForFinished(30000));
    const QByteArray pattern = ref.readAllStandardOutput();
    // Guards the pixel reads below, which would run past the end of a short picture.
    ASSERT_EQ(pattern.size(), kFrame);
    std::vector<Bgr> bars;
    for (int i = 0; i < kBars; ++i)
        bars.push_back(at(pattern, barX(i), kRow));

    startApp();
    ASSERT_TRUE(waitForApp([&] { return out_.contains("virtual camera stream ready"); }, 90000))
        << out_.right(4000).toStdString();

    // Frames of the placeholder come first; then the canvas with the camera's picture.
    // A bar matches where most of five points across it do (testsrc2's moving cross may
    // cover one).
    auto barMatches = [&](const QByteArray& frame, int i, const Bgr& want) {
        int hits = 0;
        // The points span 60 pixels either side of the centre, within the bar's half width of
        // about 106.
        for (int dx = -60; dx <= 60; dx += 30)
            hits += near(at(frame, barX(i) + dx, kRow), want, 48);
        return hits >= 3;
    };
    auto mirroredCamera = [&](const QByteArray& frame) {
        // Bar i must show reference bar 5 - i, so the leftmost bar carries the colour of the
        // rightmost.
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
    int mirrored = 0, unmirrored = 0, tries = 0;
    QByteArray last;
    // Reads up to six batches of 30 frames and stops after the first batch with a mirrored
    // picture, since placeholder frames match neither order.
    while (mirrored == 0 && tries++ < 6) {
        const QByteArray got = readFrames(30);
        // A failed read returns an empty array and stops the test here, before any slicing.
        ASSERT_EQ(got.size(), 30 * kFrame) << reader_.readAllStandardError().toStdString();
        for (int i = 0; i < 30; ++i) {
            const QByteArray frame = got.mid(qsizetype(i) * kFrame, kFrame);
            mirrored += mirroredCamera(frame);
            unmirrored += unmirroredCamera(frame);
            last = frame;
        }
    }
    std::printf("camera frames: %d mirrored, %d not, in %d reads\n", mirrored, unmirrored, tries);
    // On a little-endian machine Format_ARGB32 is laid out as B, G, R, A, so the bytes serve
    // unchanged. QImage borrows them, so `last` must outlive the save.
    QImage(reinterpret_cast<const uchar*>(last.constData()), kW, kH, QImage::Format_ARGB32)
        .save(QStringLiteral(VN_SCREENSHOT_DIR) + "/vcam_program_last.png");
    if (mirrored == 0) {
        for (int i = 0; i < kBars; ++i) {
            const Bgr b = at(last, barX(i), kRow);
            std::printf("bar %d: got %d,%d,%d want %d,%d,%d\n", i, b.b, b.g, b.r, bars[kBars - 1 - i].b,
                        bars[kBars - 1 - i].g, bars[kBars - 1 - i].r);
        }
    }
    EXPECT_GT(mirrored, 0) << out_.right(4000).toStdString();
    // Counts over all the frames read, so a single picture in the unmirrored order fails the test.
    EXPECT_EQ(unmirrored, 0);

    // A closing window: the stats line and status 0.
    ::kill(pid_t(app_->processId()), SIGTERM);
    ASSERT_TRUE(app_->waitForFinished(30000));
    // Collects what was printed during shutdown; the stats line would otherwise be missed.
    out_ += app_->readAll();
    EXPECT_TRUE(out_.contains("virtual camera session stats:")) << out_.right(4000).toStdString();
    // Death by the signal itself would be reported as CrashExit, so this requires the program to
    // handle SIGTERM and leave on its own.
    EXPECT_EQ(app_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_->exitCode(), 0);
}
