// The program with the simulated gimbal camera under Xvfb, driven by the mouse and keyboard.
// Side panels: a side button opens its panel with the focus in it; Escape closes it and gives
// the focus back to the button; a press inside the panel leaves it open, a press beside it on
// the preview closes it; a second side button swaps one panel for the other. With the Wi-Fi
// candidates open over the device page, Escape closes them first and the page only after.
// Keyboard: Tab walks the top bar, the title-bar buttons, the side buttons and the output bar,
// each with a focus ring drawn; Space on a side button opens its page, Enter on another too.
// Tracking guide: hidden while a panel is open and back after it; once dismissed it stays away.
// Landscape tips: Record asks for them first; a click beside the dialog leaves it open and
// starts nothing, Escape cancels it without starting, and OK starts the recording. Ticked
// "do not remind me", they are saved as such and not asked again.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

// The main document with a reporter. On every tick: a numbered line with the page open, whether
// the focus is inside it, the focused item's name, the side buttons' centres and the open
// page's rectangle on the screen, the window's size, whether the Wi-Fi candidates are open,
// whether the tracking guide shows and its dismiss button's centre. Presses are logged on
// their way down, not taken.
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
  function guideShown() {
    var g = styleProbe.find(w, "trackingGuide")
    return g !== null && g.visible
  }
  function candidatesOpen() {
    var c = styleProbe.find(w, "wirelessCandidatesDialog")
    return c !== null && c.opened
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
                   + w.centre("deviceButton") + " "
                   + Math.round(r.x) + " " + Math.round(r.y) + " " + Math.round(page ? page.width : 0) + " "
                   + Math.round(page ? page.height : 0) + " " + w.width + " " + w.height + " "
                   + w.candidatesOpen() + " " + w.guideShown() + " " + w.centre("trackingGuideDismiss"))
    }
  }
}
)";

struct PanelState {
    int tick = -1;
    QString page;
    bool focusIn = false;
    QString focus;
    QPoint audio, beauty, device;
    QRect rect;
    int width = 0, height = 0;
    bool candidates = false;
    bool guide = false;
    QPoint guideDismiss;
    bool valid() const { return tick >= 0; }
};

// The last state line after `from`.
PanelState lastPanelState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[pages\] state (\d+) (\S+) (true|false) (\S+) (\d+) (\d+) (\d+) (\d+) (\d+) (\d+) (-?\d+) (-?\d+) (\d+) (\d+) (\d+) (\d+) (true|false) (true|false) (\d+) (\d+))");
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
             QPoint(n(9), n(10)),
             QRect(n(11), n(12), n(13), n(14)),
             n(15),
             n(16),
             m.captured(17) == "true",
             m.captured(18) == "true",
             QPoint(n(19), n(20))};
    }
    return s;
}

// The main document with a reporter: the centres on the screen of the record button, the
// dialog's OK and its "do not remind me" box, whether the dialog is open, whether recording
// runs and whether the box is ticked, each time that changes; and the dialog's state when a
// press beside it has been handled.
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
      var check = d.opened ? styleProbe.find(w, "noRemindCheck") : null
      var line = w.centre(rec) + " " + w.centre(ok) + " " + w.centre(check) + " " + d.opened + " "
                 + recordVM.recording + " " + (check !== null && check.checked)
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
    QPoint record, ok, noRemind;
    bool open = false, recording = false, noRemindChecked = false;
    bool valid = false;
};

// The last state line after `from`.
TipsState lastTipsState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[tips\] state (\d+) (\d+) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (true|false) (true|false) (true|false))");
    TipsState s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        const auto at = [&](int i) { return QPoint(m.captured(i).toInt(), m.captured(i + 1).toInt()); };
        s = {at(1), at(3), at(5), m.captured(7) == "true", m.captured(8) == "true", m.captured(9) == "true", true};
    }
    return s;
}

// The program in a private home with the gimbal camera scenario, in English, its main
// document wrapped by a test document.
class WrappedProgram : public ::testing::Test {
protected:
    void useRoot(const QByteArray& qml, const QString& scenario = "gimbal-camera")
    {
        const QString root = home_.writeFile("Root.qml", qml);
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario(scenario);
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnglishSession();
    }
    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }
    std::string tail() { return run_.output().right(3000).toStdString(); }
    // Starts the program and waits until its canvas has its size.
    void startAndAwaitCanvas()
    {
        ASSERT_TRUE(run_.start());
        ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << tail();
    }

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
        if (!clickAt(at))
            return false;
        qsizetype pressed = -1;
        return waitFor([&] {
            pressed = run_.output().indexOf("[pages] press ", from);
            return pressed >= 0 && (s = lastPanelState(run_.output(), pressed)).valid();
        });
    }
};

TEST_F(PagePanelsProgram, EscapeAndPressesBesideCloseThePanelAndTheFocusComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startAndAwaitCanvas());
    const QByteArray& out = run_.output();
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));
    PanelState s;
    ASSERT_TRUE(awaitState(0, s, [](const PanelState& t) { return t.audio.x() > 0 && t.beauty.x() > 0; })) << tail();
    ASSERT_EQ(s.page, "-");
    const QPoint audio = s.audio, beauty = s.beauty;

    // Opened by its button: the focus is inside the panel; Escape closes it and the button
    // has the focus again.
    qsizetype from = out.size();
    ASSERT_TRUE(clickAt(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader"; })) << tail();
    EXPECT_TRUE(s.focusIn) << s.focus.toStdString();
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "-"; })) << tail();
    EXPECT_EQ(s.focus, "audioButton");

    // A press inside the panel leaves it open; one on the preview beside it closes it and the
    // button has the focus again.
    from = out.size();
    ASSERT_TRUE(clickAt(audio));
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
    ASSERT_TRUE(clickAt(beauty));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "beautyLoader"; })) << tail();
    from = out.size();
    ASSERT_TRUE(clickAt(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader"; })) << tail();
    EXPECT_TRUE(s.focusIn);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

TEST_F(PagePanelsProgram, TrackingGuideWaitsUnderAPanelAndStaysDismissed)
{
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    const auto tail = [&] { return out.right(3000).toStdString(); };
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));
    PanelState s;
    ASSERT_TRUE(awaitState(0, s, [](const PanelState& t) { return t.audio.x() > 0 && t.guide && t.page == "-"; }))
        << tail();
    const QPoint audio = s.audio;

    // Hidden while the audio panel is open, back once it is closed.
    qsizetype from = out.size();
    ASSERT_TRUE(clickAt(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader"; })) << tail();
    EXPECT_FALSE(s.guide);
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "-"; })) << tail();
    EXPECT_TRUE(s.guide);

    // Dismissed, it stays away when a panel opens and closes again.
    from = out.size();
    ASSERT_TRUE(clickAt(s.guideDismiss));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return !t.guide; })) << tail();
    from = out.size();
    ASSERT_TRUE(clickAt(audio));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "audioLoader"; })) << tail();
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "-"; })) << tail();
    EXPECT_FALSE(s.guide);
    // Nor later.
    const int closedAt = s.tick;
    ASSERT_TRUE(awaitState(out.size(), s, [&](const PanelState& t) { return t.tick >= closedAt + 5; })) << tail();
    EXPECT_FALSE(s.guide);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

// The main document with a reporter: each focus change as a numbered line with the focused
// item's name and rectangle in the window, after the window is saved as drawn to
// `<SHOTS>/focus-<n>.png`; and the open page whenever it changes.
const char kKeysRoot[] = R"(import QtQuick
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property int changes: 0
  function report() {
    var f = w.activeFocusItem
    var n = ++w.changes
    var r = f ? f.mapToItem(null, 0, 0) : Qt.point(0, 0)
    var saved = styleProbe.saveWindow(w, "SHOTS/focus-" + n + ".png")
    console.info("[keys] focus " + n + " " + (f && f.objectName ? f.objectName : "-") + " "
                 + Math.round(r.x) + " " + Math.round(r.y) + " " + Math.round(f ? f.width : 0) + " "
                 + Math.round(f ? f.height : 0) + " " + saved)
  }
  onActiveFocusItemChanged: Qt.callLater(w.report)
  onOpenPageChanged: console.info("[keys] page " + (w.openPage ? w.openPage.objectName : "-"))
  function find(it, name) {
    if (it.objectName === name) return it
    for (var i = 0; i < it.children.length; ++i) {
      var r = find(it.children[i], name)
      if (r) return r
    }
    return null
  }
  // The format boxes take the focus only while a camera is shown.
  Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var box = w.find(w.contentItem, "resolutionBox")
      if (box && box.enabled) { console.info("[keys] camera shown"); running = false }
    }
  }
}
)";

struct FocusLine {
    int n = -1;
    QString name;
    QRect rect;
    bool saved = false;
};

QList<FocusLine> focusLines(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(R"(\[keys\] focus (\d+) (\S+) (-?\d+) (-?\d+) (\d+) (\d+) (true|false))");
    QList<FocusLine> lines;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        const auto n = [&](int i) { return m.captured(i).toInt(); };
        lines.append({n(1), m.captured(2), QRect(n(3), n(4), n(5), n(6)), m.captured(7) == "true"});
    }
    return lines;
}

// Pixels of the ring colour (near white, a little blue) along the middle of the rectangle's
// top edge, where a ring is drawn on the background's border.
int ringPixels(const QImage& shot, const QRect& r)
{
    int hits = 0;
    for (int x = r.left() + r.width() / 4; x <= r.right() - r.width() / 4; ++x)
        for (int y = r.top(); y <= r.top() + 2; ++y) {
            const QColor c = shot.pixelColor(x, y);
            hits += c.red() > 220 && c.green() > 220 && c.blue() > 235 ? 1 : 0;
        }
    return hits;
}

class KeyboardProgram : public WrappedProgram {
protected:
    void SetUp() override { useRoot(QByteArray(kKeysRoot).replace("SHOTS", home_.tmpPath().toUtf8())); }
    // A key pressed and the focus line it gave.
    bool keyAndFocus(const char* key, FocusLine& f)
    {
        const qsizetype from = run_.output().size();
        if (!xdotool({"key", key}))
            return false;
        return waitFor([&] {
            const auto lines = focusLines(run_.output(), from);
            if (lines.isEmpty())
                return false;
            f = lines.last();
            return true;
        });
    }
};

TEST_F(KeyboardProgram, TabReachesEveryBarWithARingAndSpaceOrEnterActs)
{
    ASSERT_NO_FATAL_FAILURE(startAndAwaitCanvas());
    ASSERT_TRUE(run_.waitForOutput("[keys] camera shown", 60000)) << tail();
    const QByteArray& out = run_.output();
    // The keys go to the window with the input focus.
    ASSERT_TRUE(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO", "windowfocus", "--sync", "%1"}));

    // Tab until the focus comes round to the first item again; every step moves it.
    std::set<QString> reached;
    QList<FocusLine> walk;
    for (int i = 0; i < 80; ++i) {
        FocusLine f;
        ASSERT_TRUE(keyAndFocus("Tab", f)) << "Tab " << i << "\n" << tail();
        if (!walk.isEmpty() && f.name == walk.first().name && f.rect == walk.first().rect)
            break;
        if (!walk.isEmpty()) {
            EXPECT_FALSE(f.name == walk.last().name && f.rect == walk.last().rect) << f.name.toStdString();
        }
        walk.append(f);
        reached.insert(f.name);
    }
    for (const char* name :
         {"singleViewButton", "multiViewButton", "resolutionBox", "fpsBox", "areaClipButton", "moreButton",
          "miniLayoutButton", "previewWindowButton", "settingsButton", "beautyButton", "audioButton", "deviceButton",
          "liveButton", "inspirationButton", "recordButton", "screenshotButton", "vcamButton"})
        EXPECT_TRUE(reached.count(name)) << name << " not reached\n" << tail();
    // Side bar and output bar: both Live buttons.
    EXPECT_GE(std::count_if(walk.begin(), walk.end(), [](const FocusLine& f) { return f.name == "liveButton"; }), 2);

    // The ring: on each focused button of the bars, drawn in the window as saved.
    for (const FocusLine& f : walk) {
        if (!f.name.endsWith("Button"))
            continue;
        ASSERT_TRUE(f.saved) << f.name.toStdString();
        const QImage shot(home_.tmpFile(QString("focus-%1.png").arg(f.n)));
        ASSERT_FALSE(shot.isNull());
        EXPECT_GE(ringPixels(shot, f.rect), f.rect.width() / 4) << f.name.toStdString() << " at " << f.n;
    }

    // Round to the audio button: Space opens the audio panel; Escape closes it again; round
    // to the beauty button, past every title-bar button, Enter opens that one.
    QStringList passed;
    const auto tabTo = [&](const QString& name) {
        passed.clear();
        for (int i = 0; i < 80; ++i) {
            FocusLine f;
            if (!keyAndFocus("Tab", f))
                return false;
            passed << f.name;
            if (f.name == name)
                return true;
        }
        return false;
    };
    // Each awaited up to the focus line it gives, so the next Tab is not answered by it.
    const auto focusSince = [&](qsizetype at, const QString& name) {
        const auto lines = focusLines(out, at);
        return std::any_of(lines.begin(), lines.end(), [&](const FocusLine& f) { return f.name == name; });
    };
    ASSERT_TRUE(tabTo("audioButton")) << tail();
    qsizetype from = out.size();
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitFor([&] {
        return out.indexOf("[keys] page audioLoader", from) >= 0 && focusSince(from, "audioLoader");
    })) << tail();
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return out.indexOf("[keys] page -", from) >= 0 && focusSince(from, "audioButton"); }))
        << tail();
    ASSERT_TRUE(tabTo("beautyButton")) << tail();
    for (const char* name : {"miniLayoutButton", "previewWindowButton", "settingsButton"})
        EXPECT_TRUE(passed.contains(name))
            << name << " not reached after the panel closed: " << passed.join(' ').toStdString();
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return out.indexOf("[keys] page beautyLoader", from) >= 0; })) << tail();

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

// The device page scenario: a Wi-Fi-capable camera on USB brings up the Wi-Fi candidates over
// the device page.
class DevicePageEscapeProgram : public PagePanelsProgram {
protected:
    void SetUp() override { useRoot(kPanelsRoot, "device-page"); }
};

TEST_F(DevicePageEscapeProgram, EscapeClosesTheCandidatesFirstThenThePage)
{
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    const auto tail = [&] { return out.right(3000).toStdString(); };
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));
    PanelState s;
    ASSERT_TRUE(awaitState(0, s, [](const PanelState& t) { return t.device.x() > 0; })) << tail();
    // The camera's notice opens the page itself when it is closed.
    if (s.page == "-") {
        ASSERT_TRUE(clickAt(s.device));
    }

    // The candidates over the page: the first Escape is theirs, the page stays with the focus.
    ASSERT_TRUE(awaitState(0, s, [](const PanelState& t) { return t.candidates && t.page == "deviceLoader"; }))
        << tail();
    qsizetype from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return !t.candidates; })) << tail();
    EXPECT_EQ(s.page, "deviceLoader");
    EXPECT_TRUE(s.focusIn) << s.focus.toStdString();

    // The next one closes the page.
    from = out.size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState(from, s, [](const PanelState& t) { return t.page == "-"; })) << tail();
    EXPECT_FALSE(s.candidates);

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
            if (!clickAt(s.record))
                return false;
            if (waitFor([&] { return (s = lastTipsState(run_.output(), 0)).open; }, 15000))
                return since(from, "[tips] asked") && !s.recording;
        }
        return false;
    }
};

TEST_F(LandscapeTipsProgram, KeptUntilAnsweredAndOkStartsRecording)
{
    ASSERT_NO_FATAL_FAILURE(startAndAwaitCanvas());
    const QByteArray& out = run_.output();
    TipsState s;
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).valid; })) << tail();
    ASSERT_FALSE(s.open);
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));

    // A click beside the dialog, on the preview's upper left: it stays open, nothing starts.
    ASSERT_TRUE(askTips(s)) << tail();
    qsizetype from = out.size();
    ASSERT_TRUE(clickAt(QPoint(s.record.x() - 300, 120)));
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
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return since(from, "[tips] rejected"); })) << tail();
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).open; })) << tail();
    EXPECT_FALSE(s.recording);

    // Asked again, OK starts the recording; Record then stops it without asking.
    ASSERT_TRUE(askTips(s)) << tail();
    from = out.size();
    ASSERT_TRUE(clickAt(s.ok));
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(s.open);
    ASSERT_TRUE(clickAt(s.record));
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(since(from, "[tips] asked"));
    EXPECT_FALSE(s.open);

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

TEST_F(LandscapeTipsProgram, NoRemindKeepsThemAwayAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(startAndAwaitCanvas());
    const QByteArray& out = run_.output();
    TipsState s;
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).valid; })) << tail();
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"}));

    // Ticked, then OK: the recording starts and the choice is in the settings file.
    ASSERT_TRUE(askTips(s)) << tail();
    ASSERT_FALSE(s.noRemindChecked);
    ASSERT_TRUE(clickAt(s.noRemind));
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).noRemindChecked; })) << tail();
    ASSERT_TRUE(clickAt(s.ok));
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).recording && !s.open; })) << tail();
    const auto saved = [&] {
        QFile f(home_.appDataDir() + "/globalSettingConfig.json");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QJsonValue v = QJsonDocument::fromJson(f.readAll()).object().value("landscapeModeTips");
        return v.isBool() && v.toBool();
    };
    EXPECT_TRUE(waitFor(saved)) << tail();

    // Stopped and started again: no more tips.
    ASSERT_TRUE(clickAt(s.record));
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).recording; })) << tail();
    const qsizetype from = out.size();
    ASSERT_TRUE(clickAt(s.record));
    ASSERT_TRUE(waitFor([&] { return (s = lastTipsState(out, 0)).recording; })) << tail();
    EXPECT_FALSE(since(from, "[tips] asked"));
    EXPECT_FALSE(s.open);
    ASSERT_TRUE(clickAt(s.record));
    ASSERT_TRUE(waitFor([&] { return !(s = lastTipsState(out, 0)).recording; })) << tail();

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

// The main document with a reporter: whether the first camera's area clip is being chosen,
// whether its editor shows and whether a canvas exists in the editor, on every change. Once
// the canvas has been laid out with the editor hidden for a second, choosing starts; a
// second after the outline shows, it ends.
const char kClipRoot[] = R"(import QtQuick
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property string last: ""
  property int steady: 0
  property int phase: 0
  function hasCanvas(item) {
    for (var i = 0; i < item.children.length; ++i) {
      var c = item.children[i]
      if (typeof c.getContext === "function" || w.hasCanvas(c)) return true
    }
    return false
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var item = previewVM.previewItemList.length > 0 ? previewVM.previewItemList[0] : null
      var info = item ? item.avDeviceInfo : null
      var editor = styleProbe.find(w, "areaClipEditor")
      if (!info || !editor || editor.width <= 0) return
      var line = info.areaClipSelecting + " " + editor.visible + " " + w.hasCanvas(editor)
      if (line !== w.last) { w.last = line; w.steady = 0; console.info("[clip] state " + line) }
      if (++w.steady < 10) return
      if (w.phase === 0) { w.phase = 1; info.areaClipSelecting = true }
      else if (w.phase === 1 && editor.visible) { w.phase = 2; info.areaClipSelecting = false }
      else if (w.phase === 2 && !editor.visible) { w.phase = 3; console.info("[clip] done") }
    }
  }
}
)";

class AreaClipProgram : public WrappedProgram {
protected:
    void SetUp() override { useRoot(kClipRoot); }
};

// The outline's canvas, a picture the size of the preview, exists only while the corners
// are being chosen.
TEST_F(AreaClipProgram, OutlineCanvasExistsOnlyWhileChoosing)
{
    ASSERT_NO_FATAL_FAILURE(startAndAwaitCanvas());
    ASSERT_TRUE(run_.waitForOutput("[clip] done", 60000)) << tail();
    std::string states;
    static const QRegularExpression line(R"(\[clip\] state (.*))");
    for (auto it = line.globalMatch(QString::fromUtf8(run_.output())); it.hasNext();)
        states += it.next().captured(1).trimmed().toStdString() + "; ";
    EXPECT_EQ(states, "false false false; true true true; false false false; ");
    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

}  // namespace
