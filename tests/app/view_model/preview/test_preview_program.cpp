// The program with the simulated gimbal camera under Xvfb, in a private home: the
// preview opens the controlled camera and shows its pattern, a 720P choice on the page
// reopens the capture at 1280x720 and is kept in Preview.json across a restart; the
// page at the window's initial and minimum size.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

class PreviewProgram : public ::testing::Test {
protected:
    void SetUp() override { home_.setScenario("gimbal-camera"); }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) { return run_.waitFor(done, ms); }

    static bool run(const QString& program, const QStringList& args) { return vn::test::runTool(program, args, 20000); }

    QImage screenshot(const QString& name)
    {
        return vn::test::screenshot(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name);
    }

    QString stateFile() const { return home_.appDataDir() + "/Preview.json"; }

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

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

// The resolution box of the tool bar in the 1440-wide window.
constexpr int kResolutionBox[2] = {907, 23};

TEST_F(PreviewProgram, ControlledCameraOpensAndTheChosenFormatIsKept)
{
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] {
        return run_.output().contains("onStarVideoCapturer successed 1") && savedFormat() == "1920 1080 30";
    })) << run_.tail();
    EXPECT_FALSE(run_.output().contains("Invalid camIndex"));
    QImage shot;
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("preview_1440x760.png");
        return showsPattern(shot, 1440, 760);
    }));
    // The preview names its first frame with the camera's picture in the canvas, not an
    // earlier one with only the loading animation: after the camera's first frame.
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("first camera picture shown"); })) << run_.tail();
    const QByteArray out = run_.output();
    const qsizetype firstFrame = out.indexOf("app first frame, camIndex: 1 ");
    ASSERT_GE(firstFrame, 0) << run_.tail();
    EXPECT_GT(out.indexOf("first camera picture shown"), firstFrame);

    // 720P from the page: the capture reopens at 1280x720 and the choice is saved.
    ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(kResolutionBox[0]), QString::number(kResolutionBox[1]),
                                "click", "1"}));
    ASSERT_TRUE(waitFor([&] {
        run("xdotool", {"key", "Down", "Return"});
        return run_.output().contains("on_resolutionChanged");
    })) << run_.tail();
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("res=1280x720") && savedFormat() == "1280 720 30"; }))
        << run_.tail();

    ASSERT_TRUE(
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("preview_1124x580.png");
        return !shot.isNull() && colourDistance(shot.pixel(1200, 700), 0) < 8 && showsPattern(shot, 1124, 580);
    }));
    ASSERT_TRUE(run_.terminatesWith(0));

    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("onStarVideoCapturer successed 1"); })) << run_.tail();
    EXPECT_TRUE(run_.output().contains("res=1280x720"));
    EXPECT_EQ(savedFormat(), "1280 720 30");
    ASSERT_TRUE(run_.terminatesWith(0));
}

namespace {

// A QML file the program runs in its root context: it drives the preview's first item
// through the view model and writes what it sees as "[drive]" lines.
QByteArray driver(const QString& body)
{
    return QStringLiteral("import QtQuick\n"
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
        .toUtf8();
}

}  // namespace

// The slider's middle on the simulated zoom control of 100 to 500: 300 is sent and the
// camera's own report brings it back into the item's zoom.
TEST_F(PreviewProgram, HalfZoomReachesTheCameraAndReadsBack)
{
    ASSERT_TRUE(home_.setDriver(
        driver("      var it = driver.item\n"
               "      if (!it || !it.zoom) return\n"
               "      if (driver.phase === 0 && it.zoom.max > it.zoom.min) {\n"
               "        console.info('[drive] range', it.zoom.min, it.zoom.max, 'mode', it.deviceZoomMode,\n"
               "                    'available', it.deviceZoomAvailable)\n"
               "        it.deviceZoomChanged(0.5)\n"
               "        driver.phase = 1\n"
               "      } else if (driver.phase === 1 && it.zoom.val === 300) {\n"
               "        console.info('[drive] zoom', it.zoom.val)\n"
               "        driver.phase = 2\n"
               "      }")));
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("[drive] zoom 300"); }, 60000)) << run_.tail(4000);
    EXPECT_TRUE(run_.output().contains("QML driver loaded:"));
    EXPECT_TRUE(run_.output().contains("[drive] range 100 500")) << run_.tail(4000);
    ASSERT_TRUE(run_.terminatesWith(0));
}

// The scenario unplugs the camera and plugs it again, each once the test has seen what
// comes before it: the preview closes it (0, i) and, on its return, opens it again with
// no camera before it (j, 0).
TEST_F(PreviewProgram, UnplugClosesTheCameraAndReplugReopensIt)
{
    home_.setScenario(QStringLiteral(VN_SOURCE_DIR) + "/src/sim/scenario/samples/gimbal-camera-replug.json");
    home_.setEnv("VN_SIM_EVENT_GATE", home_.tmpFile("sim-event-"));
    ASSERT_TRUE(home_.setDriver(driver("      var it = driver.item\n"
                                       "      if (it && driver.phase === 0 && it.deviceKey !== '') {\n"
                                       "        console.info('[drive] item', it.cameraIndex, 'end')\n"
                                       "        driver.phase = 1\n"
                                       "      }")));
    ASSERT_TRUE(run_.start());
    const QRegularExpression itemLine("\\[drive\\] item (\\d+) end");
    ASSERT_TRUE(waitFor([&] { return itemLine.match(QString::fromUtf8(run_.output())).hasMatch(); }, 60000))
        << run_.tail(4000);
    const QString index = itemLine.match(QString::fromUtf8(run_.output())).captured(1);
    const QByteArray closedLine = QStringLiteral("[drive] sel 0 %1").arg(index).toUtf8();
    ASSERT_FALSE(home_.writeFile("sim-event-0", {}).isEmpty());
    ASSERT_TRUE(waitFor([&] { return run_.output().contains(closedLine); }, 30000)) << run_.tail(4000);
    const qsizetype closed = run_.output().indexOf(closedLine);
    ASSERT_FALSE(home_.writeFile("sim-event-1", {}).isEmpty());
    const QRegularExpression reopen("\\[drive\\] sel (\\d+) 0");
    QString reopened;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto m = reopen.match(QString::fromUtf8(run_.output().mid(closed)));
            reopened = m.captured(1);
            return m.hasMatch();
        },
        30000))
        << run_.tail(4000);
    ASSERT_TRUE(waitFor(
        [&] { return run_.output().indexOf("onStarVideoCapturer successed " + reopened.toUtf8(), closed) > closed; },
        30000))
        << run_.tail(4000);
    ASSERT_TRUE(run_.terminatesWith(0));
}
