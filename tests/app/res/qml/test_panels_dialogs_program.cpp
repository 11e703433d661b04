// The program with the simulated gimbal camera under Xvfb, driven by the mouse and keyboard.
// Side panels: a side button opens its panel with the focus in it; a press inside the panel
// leaves it open, a press beside it on the preview closes it and gives the focus back to the
// button; a second side button swaps one panel for the other.
// Landscape tips: Record asks for them first; a click beside the dialog leaves it open and
// starts nothing, Escape cancels it without starting, and OK starts the recording.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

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

// The main document with a reporter. On every tick: a numbered line with the page open, whether
// the focus is inside it, the focused item's name, the side buttons' centres and the open
// page's rectangle on the screen. Presses are logged on their way down, not taken.
const char kPanelsRoot[] = R"(import QtQuick
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property int tick: 0
  function centre(name) {
    var item = styleProbe.find(w, name)
    if (!item) return "0 0"
    var p = item.mapToGlobal(item.width / 2, item.height / 2)
    return Math.round(p.x) + " " + Math.round(p.y)
  }
  function inside(item, outer) {
    for (var i = item; i; i = i.parent)
      if (i === outer) return true
    return false
  }
  property var marker: MouseArea {
    parent: w.contentItem
    z: 1000
    anchors.fill: parent
    onPressed: mouse => { console.info("[pages] press " + mouse.x + " " + mouse.y); mouse.accepted = false }
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var page = w.openPage
      var f = w.activeFocusItem
      var r = page ? page.mapToGlobal(0, 0) : Qt.point(0, 0)
      console.info("[pages] state " + (++w.tick) + " " + (page ? page.objectName : "-") + " "
                   + (page !== null && f !== null && w.inside(f, page)) + " " + (f && f.objectName ? f.objectName : "-")
                   + " " + w.centre("audioButton") + " " + w.centre("beautyButton") + " "
                   + Math.round(r.x) + " " + Math.round(r.y) + " " + Math.round(page ? page.width : 0) + " "
                   + Math.round(page ? page.height : 0) + " " + w.width + " " + w.height)
    }
  }
}
)";

struct PanelState {
    int tick = -1;
    QString page;
    bool focusIn = false;
    QString focus;
    QPoint audio, beauty;
    QRect rect;
    int width = 0, height = 0;
    bool valid() const { return tick >= 0; }
};

// The last state line after `from`.
PanelState lastPanelState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[pages\] state (\d+) (\S+) (true|false) (\S+) (\d+) (\d+) (\d+) (\d+) (-?\d+) (-?\d+) (\d+) (\d+) (\d+) (\d+))");
    PanelState s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        const auto n = [&](int i) { return m.captured(i).toInt(); };
        s = {n(1),
             m.captured(2),
             m.captured(3) == "true",
             m.captured(4),
             QPoint(n(5), n(6)),
             QPoint(n(7), n(8)),
             QRect(n(9), n(10), n(11), n(12)),
             n(13),
             n(14)};
    }
    return s;
}

// The main document with a reporter: the record button's and the dialog's OK centres on the
// screen, whether the dialog is open and whether recording runs, each time that changes;
// and the dialog's state when a press beside it has been handled.
const char kTipsRoot[] = R"(import QtQuick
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

struct TipsState {
    QPoint record, ok;
    bool open = false, recording = false;
    bool valid = false;
};

// The last state line after `from`.
TipsState lastTipsState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(R"(\[tips\] state (\d+) (\d+) (-|\d+) (-|\d+) (true|false) (true|false))");
    TipsState s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        s = {QPoint(m.captured(1).toInt(), m.captured(2).toInt()), QPoint(m.captured(3).toInt(), m.captured(4).toInt()),
             m.captured(5) == "true", m.captured(6) == "true", true};
    }
    return s;
}

// The program in a private home with the gimbal camera scenario, in English, its main
// document wrapped by a test document.
class WrappedProgram : public ::testing::Test {
protected:
    void useRoot(const char* qml)
    {
        const QString root = home_.writeFile("Root.qml", qml);
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario("gimbal-camera");
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnglishSession();
    }
    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_FAULTS_BINARY};
};

class PagePanelsProgram : public WrappedProgram {
protected:
    void SetUp() override { useRoot(kPanelsRoot); }

    // The state once `done` holds for a state line after `from`.
    bool awaitState(qsizetype from, PanelState& s, const std::function<bool(const PanelState&)>& done)
    {
        return waitFor([&] {
            s = lastPanelState(run_.output(), from);
            return s.valid() && done(s);
        });
    }
    // A press at `at` handled: the first state line logged after its press line.
    bool pressAndState(QPoint at, PanelState& s)
    {
        const qsizetype from = run_.output().size();
        if (!click(at))
            return false;
        qsizetype pressed = -1;
        return waitFor([&] {
            pressed = run_.output().indexOf("[pages] press ", from);
            return pressed >= 0 && (s = lastPanelState(run_.output(), pressed)).valid();
        });
    }
};

TEST_F(PagePanelsProgram, PressBesideClosesThePanelAndTheFocusComesBack)
{
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    const auto tail = [&] { return out.right(3000).toStdString(); };
    ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << tail();
    ASSERT_TRUE(xdo({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));
    PanelState s;
    ASSERT_TRUE(awaitState(0, s, [](const PanelState& t) { return t.audio.x() > 0 && t.beauty.x() > 0; })) << tail();
    ASSERT_EQ(s.page, "-");
    const QPoint audio = s.audio, beauty = s.beauty;

    // Opened by its button: the focus is inside the panel. A press inside the panel leaves
    // it open; one on the preview beside it closes it and the button has the focus again.
    qsizetype from = out.size();
    ASSERT_TRUE(click(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader" && t.rect.width() > 0; }))
        << tail();
    EXPECT_TRUE(s.focusIn) << s.focus.toStdString();
    const QRect panel = s.rect;
    ASSERT_TRUE(pressAndState(panel.topLeft() + QPoint(3, 3), s)) << tail();
    EXPECT_EQ(s.page, "audioLoader");
    const QPoint beside(panel.right() + (s.width - panel.right()) / 2, panel.top() + panel.height() / 3);
    ASSERT_LT(beside.x(), s.width - 20);
    ASSERT_TRUE(pressAndState(beside, s)) << tail();
    EXPECT_EQ(s.page, "-");
    EXPECT_EQ(s.focus, "audioButton");

    // Beauty, then Audio: only the audio panel stays open.
    from = out.size();
    ASSERT_TRUE(click(beauty));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "beautyLoader"; })) << tail();
    from = out.size();
    ASSERT_TRUE(click(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader"; })) << tail();
    EXPECT_TRUE(s.focusIn);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

class LandscapeTipsProgram : public WrappedProgram {
protected:
    void SetUp() override
    {
        const QString folder = home_.path() + "/recordings";
        ASSERT_TRUE(QDir().mkpath(home_.appDataDir()));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(home_.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"recordFilePath\": \"%1\", \"landscapeModeTips\": false}").arg(folder).toUtf8());
        useRoot(kTipsRoot);
    }

    bool since(qsizetype from, const QByteArray& text) { return run_.output().indexOf(text, from) >= 0; }
    // Record clicked until the dialog is open (a program still starting may lose a click).
    bool askTips(TipsState& s)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const qsizetype from = run_.output().size();
            if (!click(s.record))
                return false;
            if (waitFor([&] { return (s = lastTipsState(run_.output(), 0)).open; }, 15000))
                return since(from, "[tips] asked") && !s.recording;
        }
        return false;
    }
};

TEST_F(LandscapeTipsProgram, KeptUntilAnsweredAndOkStartsRecording)
{
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    const auto tail = [&] { return out.right(3000).toStdString(); };
    ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << tail();
    TipsState s;
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).valid; })) << tail();
    ASSERT_FALSE(s.open);
    ASSERT_TRUE(xdo({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));

    // A click beside the dialog, on the preview's upper left: it stays open, nothing starts.
    ASSERT_TRUE(askTips(s)) << tail();
    qsizetype from = out.size();
    ASSERT_TRUE(click(QPoint(s.record.x() - 300, 120)));
    // Released beside it, or closed by the press.
    const auto closedSince = [&](qsizetype at) {
        const TipsState t = lastTipsState(out, at);
        return t.valid && !t.open;
    };
    ASSERT_TRUE(waitFor([&] { return since(from, "[tips] beside released") || closedSince(from); })) << tail();
    EXPECT_TRUE(since(from, "[tips] beside pressed")) << tail();
    EXPECT_TRUE(since(from, "[tips] beside released, open: true")) << tail();
    EXPECT_FALSE(since(from, "[tips] rejected")) << tail();
    s = lastTipsState(out, 0);
    EXPECT_TRUE(s.open);
    EXPECT_FALSE(s.recording);

    // Escape answers it: cancelled, nothing starts.
    from = out.size();
    ASSERT_TRUE(xdo({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return since(from, "[tips] rejected"); })) << tail();
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).open; })) << tail();
    EXPECT_FALSE(s.recording);

    // Asked again, OK starts the recording; Record then stops it without asking.
    ASSERT_TRUE(askTips(s)) << tail();
    from = out.size();
    ASSERT_TRUE(click(s.ok));
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(s.open);
    ASSERT_TRUE(click(s.record));
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(since(from, "[tips] asked"));
    EXPECT_FALSE(s.open);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

}  // namespace
