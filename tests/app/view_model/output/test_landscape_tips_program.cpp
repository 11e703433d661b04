// The program with the simulated gimbal camera under Xvfb, driven by the mouse and keyboard:
// Record asks for the landscape tips first; a click beside the dialog leaves it open and
// starts nothing, Escape cancels it without starting, and OK starts the recording.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main document with a reporter: the record button's and the dialog's OK centres on the
// screen, whether the dialog is open and whether recording runs, each time that changes;
// and the dialog's state when a press beside it has been handled.
const char kRoot[] = R"(import QtQuick
import QtQuick.Controls
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property string last: ""
  function centre(item) {
    if (!item || !item.visible) return "- -"
    var p = item.mapToGlobal(item.width / 2, item.height / 2)
    return Math.round(p.x) + " " + Math.round(p.y)
  }
  function dialog() { return styleProbe.find(w, "landscapeTipsDialog") }
  property bool hooked: false
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var rec = styleProbe.find(w, "recordButton")
      var d = w.dialog()
      if (!rec || !d) return
      if (!w.hooked) {
        w.hooked = true
        d.rejected.connect(function() { console.info("[tips] rejected") })
        // The dialog's parent is the window's overlay, which takes the presses beside it.
        d.parent.pressed.connect(function() { console.info("[tips] beside pressed") })
        d.parent.released.connect(function() { console.info("[tips] beside released, open: " + d.opened) })
      }
      var ok = d.opened ? d.standardButton(Dialog.Ok) : null
      var line = w.centre(rec) + " " + w.centre(ok) + " " + d.opened + " " + recordVM.recording
      if (line !== w.last) { w.last = line; console.info("[tips] state " + line) }
    }
  }
  property var flow: Connections {
    target: outputFlowVM
    function onSigLandscapeTipsRequired() { console.info("[tips] asked") }
  }
}
)";

bool xdo(const QStringList& args)
{
    QProcess q;
    q.start("xdotool", args);
    return vn::test::finishProcess(q, 30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

bool click(QPoint at)
{
    return xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

struct State {
    QPoint record, ok;
    bool open = false, recording = false;
    bool valid = false;
};

// The last state line after `from`.
State lastState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(R"(\[tips\] state (\d+) (\d+) (-|\d+) (-|\d+) (true|false) (true|false))");
    State s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        s = {QPoint(m.captured(1).toInt(), m.captured(2).toInt()), QPoint(m.captured(3).toInt(), m.captured(4).toInt()),
             m.captured(5) == "true", m.captured(6) == "true", true};
    }
    return s;
}

class LandscapeTipsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = home_.path() + "/recordings";
        ASSERT_TRUE(QDir().mkpath(home_.appDataDir()));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(home_.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"recordFilePath\": \"%1\", \"landscapeModeTips\": false}").arg(folder).toUtf8());
        const QString root = home_.writeFile("Root.qml", kRoot);
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario("gimbal-camera");
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnv("LANG", "en_US.UTF-8");
        home_.setEnv("LC_ALL", "en_US.UTF-8");
        home_.setEnv("LANGUAGE", "en_US");
    }

    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }
    bool since(qsizetype from, const QByteArray& text) { return run_.output().indexOf(text, from) >= 0; }
    // Record clicked until the dialog is open (a program still starting may lose a click).
    bool askTips(State& s)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const qsizetype from = run_.output().size();
            if (!click(s.record))
                return false;
            if (waitFor([&] { return (s = lastState(run_.output(), 0)).open; }, 15000))
                return since(from, "[tips] asked") && !s.recording;
        }
        return false;
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_FAULTS_BINARY};
};

TEST_F(LandscapeTipsProgram, KeptUntilAnsweredAndOkStartsRecording)
{
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    const auto tail = [&] { return out.right(3000).toStdString(); };
    ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << tail();
    State s;
    ASSERT_TRUE(waitFor([&] { return (s = lastState(out, 0)).valid; })) << tail();
    ASSERT_FALSE(s.open);
    ASSERT_TRUE(xdo({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));

    // A click beside the dialog, on the preview's upper left: it stays open, nothing starts.
    ASSERT_TRUE(askTips(s)) << tail();
    qsizetype from = out.size();
    ASSERT_TRUE(click(QPoint(s.record.x() - 300, 120)));
    // Released beside it, or closed by the press.
    const auto closedSince = [&](qsizetype at) {
        const State t = lastState(out, at);
        return t.valid && !t.open;
    };
    ASSERT_TRUE(waitFor([&] { return since(from, "[tips] beside released") || closedSince(from); })) << tail();
    EXPECT_TRUE(since(from, "[tips] beside pressed")) << tail();
    EXPECT_TRUE(since(from, "[tips] beside released, open: true")) << tail();
    EXPECT_FALSE(since(from, "[tips] rejected")) << tail();
    s = lastState(out, 0);
    EXPECT_TRUE(s.open);
    EXPECT_FALSE(s.recording);

    // Escape answers it: cancelled, nothing starts.
    from = out.size();
    ASSERT_TRUE(xdo({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return since(from, "[tips] rejected"); })) << tail();
    ASSERT_TRUE(waitFor([&] { return !(s = lastState(out, 0)).open; })) << tail();
    EXPECT_FALSE(s.recording);

    // Asked again, OK starts the recording; Record then stops it without asking.
    ASSERT_TRUE(askTips(s)) << tail();
    from = out.size();
    ASSERT_TRUE(click(s.ok));
    ASSERT_TRUE(waitFor([&] { return (s = lastState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(s.open);
    ASSERT_TRUE(click(s.record));
    ASSERT_TRUE(waitFor([&] { return !(s = lastState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(since(from, "[tips] asked"));
    EXPECT_FALSE(s.open);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

}  // namespace
