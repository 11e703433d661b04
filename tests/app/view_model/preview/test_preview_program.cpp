// The program with the simulated gimbal camera under Xvfb, in a private home: the
// preview opens the controlled camera and shows its pattern, a 720P choice on the page
// reopens the capture at 1280x720 and is kept in Preview.json across a restart; the
// page at the window's initial and minimum size.
#include "VnTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

class PreviewProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        env_.insert("VN_SIMULATE", "gimbal-camera");
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
    }

    std::unique_ptr<QProcess> start()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(VN_APP_BINARY, {});
        return p;
    }

    bool waitFor(QProcess& p, QByteArray& out, const std::function<bool()>& done, int ms = 30000)
    {
        return vn::test::waitUntil(
                   [&] {
                       out += p.readAll();
                       return done() || p.state() == QProcess::NotRunning;
                   },
                   ms) &&
               p.state() == QProcess::Running;
    }

    void stop(QProcess& p)
    {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitCode(), 0);
    }

    static bool run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        return vn::test::finishProcess(q, 20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    }

    QImage screenshot(const QString& name)
    {
        const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
        if (!run("import", {"-window", "root", shot}))
            return {};
        return QImage(shot);
    }

    QString stateFile() const { return home_.dataHome() + "/VANTREL STUDIO/Preview.json"; }

    // "w h fps" of the first saved camera, as Python's json module reads the file.
    QString savedFormat() const
    {
        if (!QFile::exists(stateFile()))
            return {};
        QProcess q;
        q.start("/usr/bin/python3", {"-c",
                                     "import json,sys; e=json.load(open(sys.argv[1]))['AvDeviceInfoList'][0]; "
                                     "print(e['resolution_w'], e['resolution_h'], e['fps'])",
                                     stateFile()});
        if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
            return {};
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }

    static int colourDistance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
    // Most of a column of the canvas in one colour (the pattern's moving parts are thin).
    static bool columnIs(const QImage& s, int x, int height, QRgb colour)
    {
        int hits = 0;
        int total = 0;
        for (int y = 100; y < height - 100; y += 4, ++total)
            hits += colourDistance(s.pixel(x, y), colour) < 120;
        return total > 0 && hits * 10 > total * 7;
    }
    // The simulated camera's colour bars, left to right: red, then green.
    static bool showsPattern(const QImage& s, int width, int height)
    {
        return !s.isNull() && columnIs(s, 100, height, 0xff2000) && columnIs(s, width / 4, height, 0x00d000);
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
};

}  // namespace

// The resolution box of the tool bar in the 1440-wide window.
constexpr int kResolutionBox[2] = {907, 23};

TEST_F(PreviewProgram, ControlledCameraOpensAndTheChosenFormatIsKept)
{
    auto p = start();
    QByteArray out;
    ASSERT_TRUE(waitFor(*p, out, [&] {
        return out.contains("onStarVideoCapturer successed 1") && savedFormat() == "1920 1080 30";
    })) << out.right(3000).toStdString();
    EXPECT_FALSE(out.contains("Invalid camIndex"));
    QImage shot;
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("preview_1440x760.png");
        return showsPattern(shot, 1440, 760);
    }));

    // 720P from the page: the capture reopens at 1280x720 and the choice is saved.
    ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(kResolutionBox[0]), QString::number(kResolutionBox[1]),
                                "click", "1"}));
    ASSERT_TRUE(waitFor(*p, out, [&] {
        run("xdotool", {"key", "Down", "Return"});
        return out.contains("on_resolutionChanged");
    })) << out.right(3000).toStdString();
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.contains("res=1280x720") && savedFormat() == "1280 720 30"; }))
        << out.right(3000).toStdString();

    ASSERT_TRUE(
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("preview_1124x580.png");
        return !shot.isNull() && colourDistance(shot.pixel(1200, 700), 0) < 8 && showsPattern(shot, 1124, 580);
    }));
    stop(*p);

    out.clear();
    p = start();
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.contains("onStarVideoCapturer successed 1"); }))
        << out.right(3000).toStdString();
    EXPECT_TRUE(out.contains("res=1280x720"));
    EXPECT_EQ(savedFormat(), "1280 720 30");
    stop(*p);
}

namespace {

// A QML file the program runs in its root context: it drives the preview's first item
// through the view model and writes what it sees as "[drive]" lines.
QString writeDriver(const QString& folder, const QString& body)
{
    const QString path = folder + "/driver.qml";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QStringLiteral("import QtQuick\n"
                           "QtObject {\n"
                           "  id: driver\n"
                           "  property int phase: 0\n"
                           "  readonly property var item: previewVM.previewItemList.length > 0 "
                           "? previewVM.previewItemList[0] : null\n"
                           "  property var selections: Connections {\n"
                           "    target: VnGlobalSignalSlot\n"
                           "    function onSelectedCameraChanged(n, o) { console.info('[drive] sel', n, o) }\n"
                           "  }\n"
                           "  property var ticker: Timer {\n"
                           "    interval: 100; repeat: true; running: true\n"
                           "    onTriggered: {\n%1\n    }\n"
                           "  }\n"
                           "}\n")
                .arg(body)
                .toUtf8());
    return path;
}

}  // namespace

// The slider's middle on the simulated zoom control of 100 to 500: 300 is sent and the
// camera's own report brings it back into the item's zoom.
TEST_F(PreviewProgram, HalfZoomReachesTheCameraAndReadsBack)
{
    env_.insert(
        "VN_QML_DRIVER",
        writeDriver(tmp_.path(),
                    "      var it = driver.item\n"
                    "      if (!it || !it.zoom) return\n"
                    "      if (driver.phase === 0 && it.zoom.max > it.zoom.min) {\n"
                    "        console.info('[drive] range', it.zoom.min, it.zoom.max, 'mode', it.deviceZoomMode,\n"
                    "                    'available', it.deviceZoomAvailable)\n"
                    "        it.deviceZoomChanged(0.5)\n"
                    "        driver.phase = 1\n"
                    "      } else if (driver.phase === 1 && it.zoom.val === 300) {\n"
                    "        console.info('[drive] zoom', it.zoom.val)\n"
                    "        driver.phase = 2\n"
                    "      }"));
    auto p = start();
    QByteArray out;
    ASSERT_TRUE(waitFor(
        *p, out, [&] { return out.contains("[drive] zoom 300"); }, 60000))
        << out.right(4000).toStdString();
    EXPECT_TRUE(out.contains("QML driver loaded:"));
    EXPECT_TRUE(out.contains("[drive] range 100 500")) << out.right(4000).toStdString();
    stop(*p);
}

// The scenario unplugs the camera after 5 s and plugs it again after 8 s: the preview
// closes it (0, i) and, on its return, opens it again with no camera before it (j, 0).
TEST_F(PreviewProgram, UnplugClosesTheCameraAndReplugReopensIt)
{
    env_.insert("VN_SIMULATE", QStringLiteral(VN_SOURCE_DIR) + "/src/sim/scenario/samples/gimbal-camera-replug.json");
    env_.insert("VN_QML_DRIVER",
                writeDriver(tmp_.path(), "      var it = driver.item\n"
                                         "      if (it && driver.phase === 0 && it.deviceKey !== '') {\n"
                                         "        console.info('[drive] item', it.cameraIndex, 'end')\n"
                                         "        driver.phase = 1\n"
                                         "      }"));
    auto p = start();
    QByteArray out;
    const QRegularExpression itemLine("\\[drive\\] item (\\d+) end");
    ASSERT_TRUE(waitFor(
        *p, out, [&] { return itemLine.match(QString::fromUtf8(out)).hasMatch(); }, 60000))
        << out.right(4000).toStdString();
    const QString index = itemLine.match(QString::fromUtf8(out)).captured(1);
    const QByteArray closedLine = QStringLiteral("[drive] sel 0 %1").arg(index).toUtf8();
    ASSERT_TRUE(waitFor(
        *p, out, [&] { return out.contains(closedLine); }, 30000))
        << out.right(4000).toStdString();
    const qsizetype closed = out.indexOf(closedLine);
    const QRegularExpression reopen("\\[drive\\] sel (\\d+) 0");
    QString reopened;
    ASSERT_TRUE(waitFor(
        *p, out,
        [&] {
            const auto m = reopen.match(QString::fromUtf8(out.mid(closed)));
            reopened = m.captured(1);
            return m.hasMatch();
        },
        30000))
        << out.right(4000).toStdString();
    ASSERT_TRUE(waitFor(
        *p, out, [&] { return out.indexOf("onStarVideoCapturer successed " + reopened.toUtf8(), closed) > closed; },
        30000))
        << out.right(4000).toStdString();
    stop(*p);
}
