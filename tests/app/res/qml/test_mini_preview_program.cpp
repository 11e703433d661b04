// The program with the simulated gimbal camera under Xvfb and openbox, driven by the mouse and
// keyboard through the title bar's compact-layout and separate-preview buttons:
//  - compact layout: the main window hides and a small bar with the output controls shows, the
//    output flow is in quick mode, the bar's record button starts and stops a recording without
//    the landscape tips, its live list opens and closes, and its close button brings the main
//    window back;
//  - separate preview: a second window shows the canvas with a moving picture, the title-bar
//    button's tool tip says it closes it, and the window's close button puts the picture back
//    into the main window, where it keeps moving;
//  - the program quits cleanly with the bar and the preview window both open.
// Pictures of both at two window sizes land in the build folder (mini-preview/).
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

// The main document with a reporter: on every change, the main window, the compact bar and the
// preview window (shown, rectangle), quick mode, recording, where the canvas is, the centres of
// the title-bar buttons and of the bar's record button, and the preview button's tool tip.
const char kRoot[] = R"(import QtQuick
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property string last: ""
  function centre(root, name) {
    var item = styleProbe.find(root, name)
    if (!item || !item.visible) return "- -"
    var p = item.mapToGlobal(item.width / 2, item.height / 2)
    return Math.round(p.x) + " " + Math.round(p.y)
  }
  function rect(win) { return win.visible + " " + win.x + " " + win.y + " " + win.width + " " + win.height }
  function inside(item, outer) {
    for (var i = item; i; i = i.parent)
      if (i === outer) return true
    return false
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var bar = styleProbe.find(w, "miniBar")
      var pw = styleProbe.find(w, "previewWindow")
      var canvas = styleProbe.find(w, "canvasPreview")
      var tip = styleProbe.find(w, "previewWindowButton")
      if (!bar || !pw || !canvas || !tip) return
      var line = w.rect(w) + " " + w.rect(bar) + " " + w.rect(pw) + " " + outputFlowVM.quickMode + " "
                 + recordVM.recording + " " + w.inside(canvas, pw.contentItem) + " " + w.inside(canvas, w.contentItem)
                 + " " + w.centre(w, "miniLayoutButton") + " " + w.centre(w, "previewWindowButton") + " "
                 + w.centre(bar, "miniRecordButton") + " " + w.centre(bar, "miniLiveButton") + " "
                 + (styleProbe.find(bar, "miniAddLiveButton") || {}).visible + " " + tip.tooltip
      if (line !== w.last) { w.last = line; console.info("[mini] state " + line) }
      var rec = styleProbe.find(bar, "miniRecordButton")
      if (rec) {
        var r = rec.text + " | " + bar.width + " " + bar.height + " " + w.centre(bar, "miniLiveButton")
        if (r !== w.lastRecord) { w.lastRecord = r; console.info("[mini] record " + r) }
      }
      var area = styleProbe.find(w, "pageArea")
      if (area) {
        var a = area.mapToGlobal(0, 0)
        var at = Math.round(a.x) + " " + Math.round(a.y) + " " + Math.round(area.width) + " " + Math.round(area.height)
        if (at !== w.lastArea) { w.lastArea = at; console.info("[mini] area " + at) }
      }
      // The test asks for a theme by writing its number into a file.
      if (w.themeFile !== "") {
        var x = new XMLHttpRequest()
        x.open("GET", "file://" + w.themeFile, false)
        x.send()
        var want = parseInt(x.responseText)
        if (!isNaN(want) && want !== w.themeAsked) { w.themeAsked = want; cppGlobalViewModel.changeThemeMode(want) }
      }
    }
  }
  property string lastArea: ""
  property string lastRecord: ""
  property string themeFile: "%THEME_FILE%"
  property int themeAsked: -1
}
)";

struct Shown {
    bool visible = false;
    QRect rect;
};

struct State {
    Shown main, bar, preview;
    bool quick = false, recording = false, canvasInPreview = false, canvasInMain = false;
    QPoint miniButton, previewButton, barRecord, barLive;
    bool addLiveShown = false;
    QString previewTip;
    bool valid = false;
};

QPoint point(const QString& x, const QString& y)
{
    return x == "-" ? QPoint(-1, -1) : QPoint(x.toInt(), y.toInt());
}

// The last state line after `from`.
State lastState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[mini\] state (true|false) (-?\d+) (-?\d+) (\d+) (\d+) (true|false) (-?\d+) (-?\d+) (\d+) (\d+) )"
        R"((true|false) (-?\d+) (-?\d+) (\d+) (\d+) (true|false) (true|false) (true|false) (true|false) )"
        R"((\S+) (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) ([^\r\n]*))");
    State s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        const auto n = [&](int i) { return m.captured(i).toInt(); };
        const auto shown = [&](int i) {
            return Shown{m.captured(i) == "true", QRect(n(i + 1), n(i + 2), n(i + 3), n(i + 4))};
        };
        s.main = shown(1);
        s.bar = shown(6);
        s.preview = shown(11);
        s.quick = m.captured(16) == "true";
        s.recording = m.captured(17) == "true";
        s.canvasInPreview = m.captured(18) == "true";
        s.canvasInMain = m.captured(19) == "true";
        s.miniButton = point(m.captured(20), m.captured(21));
        s.previewButton = point(m.captured(22), m.captured(23));
        s.barRecord = point(m.captured(24), m.captured(25));
        s.barLive = point(m.captured(26), m.captured(27));
        s.addLiveShown = m.captured(28) == "true";
        s.previewTip = m.captured(29).trimmed();
        s.valid = true;
    }
    return s;
}

// The last picture area reported after `from` (global, logical pixels).
QRect lastArea(const QByteArray& out, qsizetype from = 0)
{
    static const QRegularExpression line(R"(\[mini\] area (-?\d+) (-?\d+) (\d+) (\d+))");
    QRect r;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        r = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return r;
}

// The record button's texts with the bar's size while each was shown, after `from`.
QList<std::pair<QString, QSize>> recordLines(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(R"(\[mini\] record ([^|\n]*) \| (\d+) (\d+) )");
    QList<std::pair<QString, QSize>> all;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        all.append({m.captured(1).trimmed(), QSize(m.captured(2).toInt(), m.captured(3).toInt())});
    }
    return all;
}

class MiniPreviewProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        shotDir_ = QStringLiteral(VN_SCREENSHOT_DIR "/mini-preview");
        QDir(shotDir_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shotDir_));
        themeFile_ = home_.tmpFile("theme");
        const QString root =
            home_.writeFile("Root.qml", QByteArray(kRoot).replace("%THEME_FILE%", themeFile_.toUtf8()));
        // The reporter reads the theme the test asks for from that file.
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario("gimbal-camera");
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnglishSession();
        ASSERT_NO_FATAL_FAILURE(startOpenbox());
    }
    void TearDown() override
    {
        QFile log(shotDir_ + "/program.log");
        if (log.open(QIODevice::WriteOnly))
            log.write(run_.output());
        if (wm_) {
            wm_->terminate();
            wm_->waitForFinished(10000);
        }
    }

    static QString run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        const bool ok = vn::test::finishProcess(q, 30000) && q.exitCode() == 0;
        return ok ? QString::fromUtf8(q.readAllStandardOutput()) : QString();
    }
    bool wmRunning()
    {
        static const QRegularExpression idLine("window id # (0x[0-9a-fA-F]+)");
        const auto m = idLine.match(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}));
        return m.hasMatch() && !run("xwininfo", {"-id", m.captured(1)}).isEmpty();
    }
    // The window's close button is the window manager's: openbox runs on the display.
    void startOpenbox()
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("openbox").isEmpty()) << "openbox: scripts/install-deps.sh";
        ASSERT_FALSE(QStandardPaths::findExecutable("wmctrl").isEmpty()) << "wmctrl: scripts/install-deps.sh";
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessChannelMode(QProcess::MergedChannels);
        wm_->start("openbox", {"--sm-disable"});
        ASSERT_TRUE(wm_->waitForStarted(10000));
        ASSERT_TRUE(vn::test::waitUntil([&] { return wmRunning(); }, 20000))
            << "openbox did not start: " << wm_->readAll().toStdString();
    }

    std::string tail() { return run_.tail(3000); }
    // The state once `done` holds for a state line after `from`.
    bool await(qsizetype from, State& s, const std::function<bool(const State&)>& done, int ms = 30000)
    {
        return run_.waitFor(
            [&] {
                s = lastState(run_.output(), from);
                return s.valid && done(s);
            },
            ms);
    }
    // The program's shown window of the size of `rect`, the one nearest to its place when two
    // have that size (xdotool and Qt count the place from slightly different origins).
    QString windowWith(const QRect& rect, bool report = true, int* distanceOut = nullptr)
    {
        static const QRegularExpression pos(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
                                            QRegularExpression::DotMatchesEverythingOption);
        const QStringList ids =
            run("xdotool", {"search", "--onlyvisible", "--name", "^VANTREL STUDIO"}).split('\n', Qt::SkipEmptyParts);
        seen_.clear();
        QString best;
        int bestDistance = 0;
        for (const QString& id : ids) {
            const QString geometry = run("xdotool", {"getwindowgeometry", id.trimmed()});
            seen_ += geometry;
            const auto m = pos.match(geometry);
            if (!m.hasMatch() || QSize(m.captured(3).toInt(), m.captured(4).toInt()) != rect.size())
                continue;
            const int distance =
                (QPoint(m.captured(1).toInt(), m.captured(2).toInt()) - rect.topLeft()).manhattanLength();
            if (best.isEmpty() || distance < bestDistance) {
                best = id.trimmed();
                bestDistance = distance;
            }
        }
        if (distanceOut)
            *distanceOut = bestDistance;
        if (best.isEmpty() && report)
            ADD_FAILURE() << "no window of " << rect.width() << "x" << rect.height() << " among:\n"
                          << seen_.toStdString();
        return best;
    }
    // A window of the size of `rect` is shown at its place: the window manager has placed it.
    bool placed(const QRect& rect)
    {
        int distance = -1;
        return !windowWith(rect, false, &distance).isEmpty() && distance <= 40;
    }
    // Closes the window as its close button does: the window manager is asked to close it
    // (_NET_CLOSE_WINDOW) and sends the window its close request. A key press would depend on
    // which window has the keyboard at that moment.
    bool closeWindow(const QRect& rect)
    {
        const QString id = windowWith(rect);
        if (id.isEmpty())
            return false;
        QProcess q;
        q.start("wmctrl", {"-i", "-c", id});
        return vn::test::finishProcess(q, 30000) && q.exitCode() == 0;
    }
    // The program's lines of the compact mode after `from`, for a failure's message.
    std::string miniLines(qsizetype from)
    {
        std::string lines;
        for (const QByteArray& line : run_.output().mid(from).split('\n'))
            if (line.contains("[MiniMode]") || line.contains("[mini] state"))
                lines += line.toStdString() + "\n";
        return lines;
    }
    bool resizeWindow(const QRect& rect, QSize size)
    {
        const QString id = windowWith(rect);
        return !id.isEmpty() &&
               xdotool({"windowsize", id, QString::number(size.width()), QString::number(size.height())});
    }
    // The screen's picture within `rect`.
    QImage shot(const QRect& rect, const QString& name)
    {
        const QImage screen = vn::test::screenshot(shotDir_ + "/screen-" + name + ".png");
        return screen.isNull() ? QImage() : screen.copy(rect);
    }
    // Two pictures of `rect` that differ (a moving picture), the first saved as `name`.
    bool moving(const QRect& rect, const QString& name)
    {
        const QImage first = shot(rect, name);
        if (first.isNull() || !first.save(shotDir_ + "/" + name + ".png"))
            return false;
        return vn::test::waitUntil([&] { return shot(rect, name + "-next") != first; }, 15000);
    }

    // An X property of a window as xprop prints it after "=", or "" when it is not set.
    static QString xprop(const QString& id, const char* property)
    {
        const QString out = run("xprop", {"-id", id, property});
        const int eq = out.indexOf('=');
        return eq < 0 ? QString() : out.mid(eq + 1).trimmed();
    }
    // Asks the reporter for a theme (0 light, 1 dark) and waits until each window's variant
    // property says it.
    bool themeIs(int mode, const QList<QRect>& windows)
    {
        QFile f(themeFile_);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(mode)) < 0)
            return false;
        f.close();
        const QString want = mode == 1 ? "\"dark\"" : "\"light\"";
        return run_.waitFor(
            [&] {
                for (const QRect& r : windows)
                    if (xprop(windowWith(r), "_GTK_THEME_VARIANT") != want)
                        return false;
                return true;
            },
            15000);
    }
    void saveShot(const QString& name)
    {
        const QImage screen = vn::test::screenshot(shotDir_ + "/screen-" + name + ".png");
        EXPECT_TRUE(!screen.isNull() && screen.save(shotDir_ + "/" + name + ".png"));
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_FAULTS_BINARY};
    std::unique_ptr<QProcess> wm_;
    QString shotDir_;
    QString seen_;  // the windows the last search saw
    QString themeFile_;
};

TEST_F(MiniPreviewProgram, CompactBarAndSeparatePreviewWindowDoWhatTheirButtonsSay)
{
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << tail();
    State s;
    ASSERT_TRUE(await(0, s, [](const State& t) { return t.main.visible && t.miniButton.x() > 0; })) << tail();
    EXPECT_EQ(s.previewTip, "Open Separate Preview Window");

    for (const QSize size : {QSize(1440, 760), QSize(1124, 580)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        ASSERT_TRUE(resizeWindow(s.main.rect, size));
        ASSERT_TRUE(await(0, s, [&](const State& t) { return t.main.rect.size() == size; })) << tail();
        qsizetype from = run_.output().size();

        // Compact layout: the main window gives way to the bar.
        ASSERT_TRUE(clickAt(s.miniButton));
        ASSERT_TRUE(await(from, s, [](const State& t) {
            return t.bar.visible && !t.main.visible && t.barRecord.x() > 0;
        })) << tail();
        EXPECT_TRUE(s.quick);
        EXPECT_LT(s.bar.rect.height(), 120);
        EXPECT_LT(s.bar.rect.width(), size.width());
        const QRect mainRect = s.main.rect;
        const QRect barRect = s.bar.rect;
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.bar.rect); }, 10000)) << "bar not mapped where it says";
        const QImage barShot = shot(mainRect, "bar-" + tag);
        ASSERT_FALSE(barShot.isNull());
        ASSERT_TRUE(barShot.save(shotDir_ + "/mini-bar-" + tag + ".png"));

        // Record from the bar: no landscape tips in quick mode, the recording starts and stops.
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barRecord));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.recording; })) << tail();
        EXPECT_TRUE(s.bar.visible && !s.main.visible);
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barRecord));
        ASSERT_TRUE(await(from, s, [&](const State& t) { return !t.recording && t.bar.rect == barRect; })) << tail();

        // Its live list: no destination yet, so the way to add one; the bar grows for it and
        // shrinks back.
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barLive));
        ASSERT_TRUE(await(from, s, [&](const State& t) {
            return t.addLiveShown && t.bar.rect.height() > barRect.height();
        })) << tail();
        EXPECT_TRUE(run_.waitFor([&] { return placed(s.bar.rect); }, 10000)) << "the bar did not grow on the screen";
        EXPECT_TRUE(shot(mainRect, "bar-live-" + tag).save(shotDir_ + "/mini-bar-live-" + tag + ".png"));
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barLive));
        ASSERT_TRUE(await(from, s, [&](const State& t) { return !t.addLiveShown && t.bar.rect == barRect; })) << tail();
        EXPECT_TRUE(run_.waitFor([&] { return placed(s.bar.rect); }, 10000)) << "the bar did not shrink on the screen";

        // The bar's close button brings the main window back.
        from = run_.output().size();
        ASSERT_TRUE(closeWindow(s.bar.rect));
        ASSERT_TRUE(await(from, s, [](const State& t) {
            return t.main.visible && !t.bar.visible && t.miniButton.x() > 0;
        })) << miniLines(from);
        EXPECT_FALSE(s.quick);
        EXPECT_EQ(s.main.rect, mainRect) << "the main window came back elsewhere";

        // Separate preview: a second window with the moving picture.
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.previewButton));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.preview.visible && t.canvasInPreview; })) << tail();
        EXPECT_FALSE(s.canvasInMain);
        EXPECT_TRUE(s.main.visible);
        EXPECT_EQ(s.previewTip, "Close Separate Preview Window");
        // Any size the user gives it.
        ASSERT_TRUE(resizeWindow(s.preview.rect, size));
        ASSERT_TRUE(await(0, s, [&](const State& t) { return t.preview.rect.size() == size; })) << tail();
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.preview.rect); }, 10000)) << "preview window not placed";
        ASSERT_TRUE(xdotool({"windowactivate", "--sync", windowWith(s.preview.rect)}));
        EXPECT_TRUE(moving(s.preview.rect, "mini-preview-" + tag)) << "no moving picture in the preview window";

        // Its close button puts the picture back into the main window, moving there too.
        from = run_.output().size();
        ASSERT_TRUE(closeWindow(s.preview.rect));
        ASSERT_TRUE(await(from, s, [](const State& t) {
            return !t.preview.visible && t.canvasInMain && t.main.visible;
        })) << tail();
        EXPECT_EQ(s.previewTip, "Open Separate Preview Window");
        const QRect picture = s.main.rect.adjusted(200, 60, -200, -140);
        EXPECT_TRUE(moving(picture, "main-after-" + tag)) << "the picture stopped in the main window";
    }

    // Quit with both open: the preview detached, then the compact bar.
    qsizetype from = run_.output().size();
    ASSERT_TRUE(clickAt(s.previewButton));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.preview.visible && t.canvasInPreview; })) << tail();
    from = run_.output().size();
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", windowWith(s.main.rect)}));
    ASSERT_TRUE(clickAt(s.miniButton));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.bar.visible && !t.main.visible && t.preview.visible; }))
        << tail();
    ASSERT_TRUE(run_.stop(60000)) << tail();
    EXPECT_TRUE(run_.exitedCleanly()) << tail();
    for (const char* bad : {"ReferenceError", "is not defined", "is not a type"})
        EXPECT_EQ(vn::test::loggedCount(run_.output(), bad), 0) << bad << "\n" << tail();
}

// The separate preview window opens over the main window's picture area at its size the first
// time, then where and as large as the user left it, after a restart too; the theme switch
// gives each shown window the dark or light variant; the compact bar is a tool window of a
// fixed size without maximize whose size does not change while it records.
TEST_F(MiniPreviewProgram, WindowsKeepTheirPlacesAndTellTheirVariant)
{
    for (const QSize size : {QSize(1440, 760), QSize(1124, 580)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        QFile::remove(home_.appDataDir() + "/WindowPlaces.json");
        QFile::remove(themeFile_);
        ASSERT_TRUE(run_.start());
        State s;
        ASSERT_TRUE(await(
            0, s, [](const State& t) { return t.main.visible && t.miniButton.x() > 0; }, 90000))
            << tail();
        ASSERT_TRUE(resizeWindow(s.main.rect, size));
        ASSERT_TRUE(await(0, s, [&](const State& t) { return t.main.rect.size() == size; })) << tail();
        QRect area;
        ASSERT_TRUE(run_.waitFor(
            [&] {
                return (area = lastArea(run_.output())).width() < size.width() && area.height() < size.height() &&
                       area.isValid();
            },
            10000));

        // First opening: over the picture area, at its size, inside the main window.
        qsizetype from = run_.output().size();
        ASSERT_TRUE(clickAt(s.previewButton));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.preview.visible && t.canvasInPreview; })) << tail();
        EXPECT_EQ(s.preview.rect, area);
        EXPECT_TRUE(s.main.rect.contains(s.preview.rect)) << "main " << s.main.rect.x() << "," << s.main.rect.y();
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.preview.rect); }, 10000)) << "not where it says:\n"
                                                                                 << seen_.toStdString();
        saveShot("preview-first-" + tag);

        // The theme: each shown window's variant follows the switch, both ways.
        const QList<QRect> shown = {s.main.rect, s.preview.rect};
        EXPECT_TRUE(themeIs(0, shown)) << "no light variant";
        EXPECT_TRUE(themeIs(1, shown)) << "no dark variant";
        EXPECT_TRUE(themeIs(0, shown)) << "no light variant";

        // Moved and resized by the user, closed, and opened again: where it was left.
        const QSize moved(640, 380);
        ASSERT_TRUE(resizeWindow(s.preview.rect, moved));
        ASSERT_TRUE(await(0, s, [&](const State& t) { return t.preview.rect.size() == moved; })) << tail();
        const QPoint to = s.main.rect.topLeft() + QPoint(40, 70);
        ASSERT_TRUE(xdotool(
            {"windowmove", "--sync", windowWith(s.preview.rect), QString::number(to.x()), QString::number(to.y())}));
        ASSERT_TRUE(await(0, s, [&](const State& t) {
            return t.preview.rect.size() == moved && (t.preview.rect.topLeft() - to).manhattanLength() <= 60;
        })) << tail();
        const QRect left = s.preview.rect;
        from = run_.output().size();
        ASSERT_TRUE(closeWindow(s.preview.rect));
        ASSERT_TRUE(await(from, s, [](const State& t) { return !t.preview.visible && t.canvasInMain; })) << tail();
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.previewButton));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.preview.visible && t.canvasInPreview; })) << tail();
        EXPECT_EQ(s.preview.rect, left);
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.preview.rect); }, 10000)) << seen_.toStdString();
        saveShot("preview-left-" + tag);

        // The compact bar: a tool window that the window manager offers no maximize for, whose
        // size stays while it records.
        from = run_.output().size();
        ASSERT_TRUE(xdotool({"windowactivate", "--sync", windowWith(s.main.rect)}));
        ASSERT_TRUE(clickAt(s.miniButton));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.bar.visible && t.barRecord.x() > 0; })) << tail();
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.bar.rect); }, 10000)) << seen_.toStdString();
        const QString barId = windowWith(s.bar.rect);
        EXPECT_TRUE(xprop(barId, "_NET_WM_WINDOW_TYPE").startsWith("_NET_WM_WINDOW_TYPE_UTILITY"))
            << xprop(barId, "_NET_WM_WINDOW_TYPE").toStdString();
        const QString actions = xprop(barId, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();
        EXPECT_FALSE(actions.contains("MAXIMIZE")) << actions.toStdString();
        EXPECT_EQ(xprop(barId, "_GTK_THEME_VARIANT"), "\"light\"");
        const QRect barRect = s.bar.rect;
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barRecord));
        // Two seconds of a recording's time on the button.
        ASSERT_TRUE(run_.waitFor(
            [&] {
                const auto lines = recordLines(run_.output(), from);
                return !lines.isEmpty() && lines.last().first.endsWith("00:00:02");
            },
            30000))
            << tail();
        saveShot("bar-recording-" + tag);
        for (const auto& [text, barSize] : recordLines(run_.output(), from))
            EXPECT_EQ(barSize, barRect.size()) << text.toStdString();
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.barRecord));
        ASSERT_TRUE(await(from, s, [&](const State& t) { return !t.recording; })) << tail();
        EXPECT_EQ(s.bar.rect, barRect);

        // A restart: the preview opens where it was left, the windows in the stored theme.
        ASSERT_TRUE(run_.stop(60000)) << tail();
        ASSERT_TRUE(QFile::remove(themeFile_));
        ASSERT_TRUE(run_.start());
        ASSERT_TRUE(await(
            0, s, [](const State& t) { return t.main.visible && t.miniButton.x() > 0; }, 90000))
            << tail();
        ASSERT_TRUE(resizeWindow(s.main.rect, size));
        ASSERT_TRUE(await(0, s, [&](const State& t) { return t.main.rect.size() == size; })) << tail();
        from = run_.output().size();
        ASSERT_TRUE(clickAt(s.previewButton));
        ASSERT_TRUE(await(from, s, [](const State& t) { return t.preview.visible && t.canvasInPreview; })) << tail();
        EXPECT_EQ(s.preview.rect, left);
        ASSERT_TRUE(run_.waitFor([&] { return placed(s.preview.rect); }, 10000)) << seen_.toStdString();
        EXPECT_EQ(xprop(windowWith(s.main.rect), "_GTK_THEME_VARIANT"), "\"light\"");
        EXPECT_EQ(xprop(windowWith(s.preview.rect), "_GTK_THEME_VARIANT"), "\"light\"");
        // A camera open may still run: the program then leaves at once, with 0 as well.
        ASSERT_TRUE(run_.stop(60000)) << tail();
        EXPECT_TRUE(run_.exitedWith(0)) << tail();
    }
}

// The compact bar moved by the user opens where it was left: closed and opened again, and
// after a restart. The bar's window sets up without a binding loop.
TEST_F(MiniPreviewProgram, CompactBarKeepsItsPlace)
{
    QFile::remove(home_.appDataDir() + "/WindowPlaces.json");
    ASSERT_TRUE(run_.start());
    State s;
    ASSERT_TRUE(await(
        0, s, [](const State& t) { return t.main.visible && t.miniButton.x() > 0; }, 90000))
        << tail();
    ASSERT_TRUE(resizeWindow(s.main.rect, QSize(1124, 580)));
    ASSERT_TRUE(await(0, s, [&](const State& t) { return t.main.rect.size() == QSize(1124, 580); })) << tail();
    const QRect mainRect = s.main.rect;

    // Opened: at the main window's top; moved by the user.
    qsizetype from = run_.output().size();
    ASSERT_TRUE(clickAt(s.miniButton));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.bar.visible && t.barRecord.x() > 0; })) << tail();
    ASSERT_TRUE(run_.waitFor([&] { return placed(s.bar.rect); }, 10000)) << seen_.toStdString();
    EXPECT_LE(std::abs(s.bar.rect.top() - mainRect.top()), 40) << s.bar.rect.top() << " " << mainRect.top();
    const QPoint to = mainRect.topLeft() + QPoint(310, 230);
    ASSERT_TRUE(
        xdotool({"windowmove", "--sync", windowWith(s.bar.rect), QString::number(to.x()), QString::number(to.y())}));
    ASSERT_TRUE(await(0, s, [&](const State& t) {
        return t.bar.visible && (t.bar.rect.topLeft() - to).manhattanLength() <= 60;
    })) << tail();
    const QRect left = s.bar.rect;
    ASSERT_TRUE(run_.waitFor([&] { return placed(left); }, 10000)) << seen_.toStdString();

    // Closed and opened again: where it was left.
    from = run_.output().size();
    ASSERT_TRUE(closeWindow(s.bar.rect));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.main.visible && !t.bar.visible; })) << tail();
    EXPECT_EQ(s.main.rect, mainRect);
    from = run_.output().size();
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", windowWith(s.main.rect)}));
    ASSERT_TRUE(clickAt(s.miniButton));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.bar.visible && t.barRecord.x() > 0; })) << tail();
    EXPECT_EQ(s.bar.rect, left);
    EXPECT_TRUE(run_.waitFor([&] { return placed(left); }, 10000)) << seen_.toStdString();
    saveShot("bar-left-1124x580");

    // A restart: the bar opens where it was left.
    ASSERT_TRUE(run_.stop(60000)) << tail();
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(await(
        0, s, [](const State& t) { return t.main.visible && t.miniButton.x() > 0; }, 90000))
        << tail();
    from = run_.output().size();
    ASSERT_TRUE(clickAt(s.miniButton));
    ASSERT_TRUE(await(from, s, [](const State& t) { return t.bar.visible && t.barRecord.x() > 0; })) << tail();
    EXPECT_EQ(s.bar.rect, left);
    EXPECT_TRUE(run_.waitFor([&] { return placed(left); }, 10000)) << seen_.toStdString();
    EXPECT_EQ(vn::test::loggedCount(run_.output(), "Binding loop detected"), 0) << tail();
    ASSERT_TRUE(run_.stop(60000)) << tail();
    EXPECT_TRUE(run_.exitedWith(0)) << tail();
}

}  // namespace
