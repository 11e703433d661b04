// The program itself under Xvfb: what the canvas says while it has no picture, and the area
// crop's ways back. A QML driver reports, on every change, the canvas's notices, the crop
// editor and the shown camera's stored crop, and where the crop's buttons are.
//  - chip-cameras: the camera waits in upgrade mode: the canvas says so, also once the opens
//    have failed, and never offers a refresh that cannot help;
//  - replug: after the camera is plugged in again the canvas says "Connecting…" until its
//    frames flow again, and then nothing;
//  - area crop: Escape and the Cancel button each leave the choice with the crop unchanged.
// Pictures at 1440x760 and 1124x580 land in the build folder (canvas-notices/).
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

const char kDriver[] = R"qml(import QtQuick
QtObject {
  id: d
  property string last: ""
  function find(it, name) {
    if ((it.objectName || "") === name) return it
    for (var i = 0; i < it.children.length; ++i) { var r = find(it.children[i], name); if (r) return r }
    return null
  }
  function shown(it) {
    for (var p = it; p; p = p.parent) if (!p.visible) return false
    return true
  }
  function text(root, name) {
    var it = find(root, name)
    return it && shown(it) ? it.text : "-"
  }
  function centre(root, name) {
    var it = find(root, name)
    if (!it || !shown(it)) return "- -"
    var p = it.mapToGlobal(it.width / 2, it.height / 2)
    return Math.round(p.x) + " " + Math.round(p.y)
  }
  function pt(p) { return p.x.toFixed(3) + "," + p.y.toFixed(3) }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var i = l[0].avDeviceInfo
      var editor = d.find(root, "areaClipEditor")
      var failure = d.find(root, "failureOverlay")
      var line = "notice [" + d.text(root, "canvasNoticeText") + "|" + d.text(root, "cameraStateText") + "|"
                 + (failure && d.shown(failure) ? "failed" : "-") + "] figures [" + d.text(root, "perfFigures")
                 + "] crop [" + (editor && d.shown(editor)) + " " + (i ? i.areaClip : "-") + " "
                 + (i ? d.pt(i.areaClipLT) + " " + d.pt(i.areaClipRT) + " " + d.pt(i.areaClipRB) + " " + d.pt(i.areaClipLB) : "-")
                 + "] at [" + d.centre(root, "areaClipButton") + " " + d.centre(root, "areaClipCancel") + "] win ["
                 + root.width + " " + root.height + "]"
      if (line !== d.last) { d.last = line; console.info("[drive] " + line) }
    }
  }
}
)qml";

struct Shown {
    QString notice, state, failure, figures;
    bool editor = false;
    QString clip;  // the stored crop: on/off and the four corners
    QPoint cropButton, cancelButton;
    QSize window;
};

QPoint point(const QString& x, const QString& y)
{
    return x == "-" ? QPoint(-1, -1) : QPoint(x.toInt(), y.toInt());
}

// Every state line after byte `from` of the output, oldest first. The output is decoded from
// there: its text before holds characters of more than one byte.
QList<Shown> states(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[drive\] notice \[([^|\n]*)\|([^|\n]*)\|([^\]\n]*)\] figures \[([^\]\n]*)\] crop \[(true|false) ([^\]\n]*)\] )"
        R"(at \[(\S+) (\S+) (\S+) (\S+)\] win \[(\d+) (\d+)\])");
    QList<Shown> all;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        Shown s;
        s.notice = m.captured(1);
        s.state = m.captured(2);
        s.failure = m.captured(3);
        s.figures = m.captured(4);
        s.editor = m.captured(5) == "true";
        s.clip = m.captured(6);
        s.cropButton = point(m.captured(7), m.captured(8));
        s.cancelButton = point(m.captured(9), m.captured(10));
        s.window = QSize(m.captured(11).toInt(), m.captured(12).toInt());
        all.append(s);
    }
    return all;
}

Shown lastState(const QByteArray& out, qsizetype from = 0)
{
    const QList<Shown> all = states(out, from);
    return all.isEmpty() ? Shown{} : all.last();
}

// The indicator's delivered rate above 0: frames reach the canvas.
bool flowing(const Shown& t)
{
    static const QRegularExpression rate(R"(· ([\d.]+) fps$)");
    const auto m = rate.match(t.figures);
    return m.hasMatch() && m.captured(1).toDouble() > 0;
}

const QString kConnecting = QStringLiteral("Connecting…");
const QString kUpgradeMode =
    QStringLiteral("This camera is in upgrade mode and shows no picture until its firmware is installed. "
                   "Open Devices to upgrade it.");

class CanvasNoticesProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        shotDir_ = QStringLiteral(VN_SCREENSHOT_DIR "/canvas-notices");
        ASSERT_TRUE(QDir().mkpath(shotDir_));
        home_.setEnglishSession();
        ASSERT_TRUE(home_.setDriver(kDriver));
    }
    void TearDown() override
    {
        QFile log(shotDir_ + "/" + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  ".log");
        if (log.open(QIODevice::WriteOnly))
            log.write(run_.output());
    }
    std::string shownLines()
    {
        std::string shown;
        for (const QByteArray& line : run_.output().split('\n'))
            if (line.contains("[drive]") || line.contains("[sim] event") || line.contains("retry over"))
                shown += line.mid(line.indexOf("] [") + 2).left(220).toStdString() + "\n";
        return shown;
    }
    bool await(qsizetype from, Shown& s, const std::function<bool(const Shown&)>& done, int ms = 60000)
    {
        return run_.waitFor(
            [&] {
                const QList<Shown> all = states(run_.output(), from);
                if (all.isEmpty() || !done(all.last()))
                    return false;
                s = all.last();
                return true;
            },
            ms);
    }
    // Pictures of the main window at the two sizes, each once `done` holds at that size.
    void shots(const QString& name, const std::function<bool(const Shown&)>& done)
    {
        for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
            const QString id = mainWindow();
            ASSERT_FALSE(id.isEmpty());
            ASSERT_TRUE(xdotool({"windowsize", id, QString::number(size.width()), QString::number(size.height())}));
            Shown s;
            ASSERT_TRUE(await(0, s, [&](const Shown& t) { return t.window == size && done(t); })) << shownLines();
            const QImage screen = vn::test::screenshot(shotDir_ + "/screen.png");
            ASSERT_FALSE(screen.isNull());
            EXPECT_TRUE(
                screen.copy(0, 0, size.width(), size.height())
                    .save(shotDir_ + QStringLiteral("/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }
    void shot(const QString& name, QSize size)
    {
        const QImage screen = vn::test::screenshot(shotDir_ + "/screen.png");
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(screen.copy(0, 0, size.width(), size.height()).save(shotDir_ + "/" + name + ".png"));
    }
    bool resize(QSize size)
    {
        const QString id = mainWindow();
        return !id.isEmpty() &&
               xdotool({"windowsize", id, QString::number(size.width()), QString::number(size.height())});
    }
    QString mainWindow()
    {
        QProcess q;
        q.start("xdotool", {"search", "--onlyvisible", "--name", "^VANTREL STUDIO"});
        if (!vn::test::finishProcess(q, 30000))
            return {};
        const QList<QByteArray> ids = q.readAllStandardOutput().split('\n');
        return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
    QString shotDir_;
};

TEST_F(CanvasNoticesProgram, CameraInUpgradeModeIsNamedOnTheCanvas)
{
    home_.setScenario(QStringLiteral(VN_CHIP_SCENARIO));
    ASSERT_TRUE(run_.start());
    Shown s;
    ASSERT_TRUE(await(0, s, [](const Shown& t) { return t.notice == kUpgradeMode; })) << shownLines();
    // Its opens fail and their retries run out: still the same words, no refresh offered.
    ASSERT_TRUE(run_.waitForOutput("retry over.3", 90000)) << shownLines();
    const qsizetype after = run_.output().size();
    ASSERT_TRUE(run_.waitFor([&] { return !states(run_.output(), 0).isEmpty(); }, 5000));
    s = lastState(run_.output());
    EXPECT_EQ(s.notice, kUpgradeMode) << shownLines();
    EXPECT_EQ(s.failure, "-") << shownLines();
    for (const Shown& t : states(run_.output(), after))
        EXPECT_EQ(t.notice, kUpgradeMode) << shownLines();
    shots("upgrade-mode", [](const Shown& t) { return t.notice == kUpgradeMode; });
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0));
}

TEST_F(CanvasNoticesProgram, ReplugSaysConnectingUntilTheFramesFlow)
{
    home_.setScenario(QStringLiteral(VN_REPLUG_SCENARIO));
    // Each event waits for the test: the unplug once the camera's frames flow, the plug once
    // the canvas says it is gone.
    home_.setEnv("VN_SIM_EVENT_GATE", home_.tmpFile("sim-event-"));
    ASSERT_TRUE(run_.start());
    Shown s;
    ASSERT_TRUE(await(
        0, s, [](const Shown& t) { return flowing(t) && t.notice == "-"; }, 90000))
        << shownLines();
    ASSERT_FALSE(home_.writeFile("sim-event-0", {}).isEmpty());
    ASSERT_TRUE(run_.waitForOutput("[sim] event at 5000 ms: unplug 328f:0116", 30000)) << shownLines();
    ASSERT_TRUE(await(0, s, [](const Shown& t) { return t.state != "-"; })) << shownLines();
    ASSERT_FALSE(home_.writeFile("sim-event-1", {}).isEmpty());
    const QByteArray plug = "[sim] event at 8000 ms: plug 328f:0116";
    ASSERT_TRUE(run_.waitForOutput(plug, 30000)) << shownLines();
    const qsizetype plugAt = run_.output().indexOf(plug);

    // Back: "Connecting…" first, and the frames flow before it goes.
    ASSERT_TRUE(await(plugAt, s, [](const Shown& t) { return t.notice == kConnecting; })) << shownLines();
    shot(QStringLiteral("connecting-%1x%2").arg(s.window.width()).arg(s.window.height()), s.window);
    ASSERT_TRUE(await(
        plugAt, s, [](const Shown& t) { return t.notice == "-" && flowing(t); }, 90000))
        << shownLines();
    // From the plug on: once the camera's "gone" notice left, a line without words has frames.
    bool connectingSeen = false;
    for (const Shown& t : states(run_.output(), plugAt)) {
        if (t.state != "-")
            continue;
        connectingSeen = connectingSeen || t.notice == kConnecting;
        if (t.notice == "-")
            EXPECT_TRUE(connectingSeen) << "a black canvas without words after the plug:\n" << shownLines();
    }
    EXPECT_TRUE(connectingSeen) << shownLines();
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0));
}

TEST_F(CanvasNoticesProgram, EscapeAndCancelLeaveTheAreaCropUnchanged)
{
    home_.setScenario(QStringLiteral("gimbal-camera"));
    ASSERT_TRUE(run_.start());
    Shown s;
    // The camera's capture open and its frames flowing: a reopen renews the record.
    ASSERT_TRUE(await(
        0, s, [](const Shown& t) { return flowing(t) && t.notice == "-" && t.cropButton.x() > 0; }, 90000))
        << shownLines();
    const QString before = s.clip;
    ASSERT_TRUE(before.startsWith("false ")) << before.toStdString();

    int cancelled = 0;
    for (const QSize size : {QSize(1440, 760), QSize(1124, 580)}) {
        for (const char* way : {"escape", "cancel"}) {
            SCOPED_TRACE(way);
            ASSERT_TRUE(resize(size));
            // The picture back at this size: nothing over the canvas.
            ASSERT_TRUE(await(0, s, [&](const Shown& t) { return t.window == size && t.notice == "-" && flowing(t); }))
                << shownLines();
            qsizetype from = run_.output().size();
            ASSERT_TRUE(clickAt(s.cropButton));
            ASSERT_TRUE(await(from, s, [](const Shown& t) { return t.editor && t.cancelButton.x() > 0; }))
                << shownLines();
            if (std::string(way) == "escape")
                shot(QStringLiteral("area-crop-%1x%2").arg(size.width()).arg(size.height()), size);
            from = run_.output().size();
            if (std::string(way) == "escape")
                ASSERT_TRUE(xdotool({"key", "Escape"}));
            else
                ASSERT_TRUE(clickAt(s.cancelButton));
            ASSERT_TRUE(await(
                from, s, [](const Shown& t) { return !t.editor; }, 15000))
                << shownLines();
            EXPECT_EQ(s.clip, before) << shownLines();
            EXPECT_EQ(vn::test::loggedCount(run_.output(), "[AreaClip] choice cancelled"), ++cancelled);
        }
    }
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0));
}

}  // namespace
