// The program with a camera that is unplugged and plugged in again (the replug sample): the
// side bar's performance indicator and the tool bar's resolution and frame-rate boxes show the
// camera's figures while it is there, say that it is offline while it is gone, and show its
// figures again once it is back. A QML driver reports the texts shown as they change.
#include "VnProgramRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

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
  function box(root, name) {
    var it = find(root, name)
    return it && shown(it) ? it.displayText + (it.enabled ? "" : " (off)") : "-"
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var line = "indicator [" + d.text(root, "perfTitle") + "|" + d.text(root, "perfFigures") + "] boxes [" +
                 d.box(root, "resolutionBox") + "|" + d.box(root, "fpsBox") + "]"
      if (line !== d.last) { d.last = line; console.info("[drive] " + line) }
    }
  }
}
)qml";

// Where the first line at or after `from` that matches ends in `text`; -1 when none.
qsizetype findLine(const QString& text, const QRegularExpression& re, qsizetype from)
{
    const auto m = re.match(text, std::max<qsizetype>(from, 0));
    return m.hasMatch() && from >= 0 ? m.capturedEnd() : -1;
}

}  // namespace

TEST(StatusReplugProgram, IndicatorAndFormatBoxesFollowTheCamera)
{
    vn::test::ProgramHome home;
    home.setScenario(QStringLiteral(VN_REPLUG_SCENARIO));
    home.setEnglishSession();
    // Each event waits for the test: the unplug once the camera's figures are shown, the plug
    // once the window says it is gone.
    home.setEnv("VN_SIM_EVENT_GATE", home.tmpFile("sim-event-"));
    ASSERT_TRUE(home.setDriver(kDriver));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    // What the window showed, with the camera's events.
    const auto tail = [&] {
        std::string shown;
        for (const QByteArray& line : out.split('\n'))
            if (line.contains("[drive]") || line.contains("[sim] event"))
                shown += line.mid(line.indexOf("] [") + 2).left(120).toStdString() + "\n";
        return shown;
    };
    // The camera's own figures: a grade with its rate, its size and rate in the boxes.
    const QRegularExpression figures(
        R"(\[drive\] indicator \[(Good|Limited|Poor)\|\d+% · [\d.]+ fps\] boxes \[1080P\|30\][^\n]*)");
    const QRegularExpression offline(
        R"(\[drive\] indicator \[Offline\|-\] boxes \[Offline \(off\)\|Offline \(off\)\])");
    const QByteArray unplug = "[sim] event at 5000 ms: unplug 328f:0116";
    const QByteArray plug = "[sim] event at 8000 ms: plug 328f:0116";

    // Offsets into the program's output, read as text.
    const auto text = [&] { return QString::fromUtf8(out); };
    const auto at = [&](const QByteArray& event) { return text().indexOf(QString::fromUtf8(event)); };

    ASSERT_TRUE(app.waitFor([&] { return findLine(text(), figures, 0) >= 0; }, 90000)) << tail();
    ASSERT_FALSE(home.writeFile("sim-event-0", {}).isEmpty());
    ASSERT_TRUE(app.waitForOutput(unplug, 30000)) << tail();
    // Gone: no figures of the camera are shown any more, and each place says it is offline.
    ASSERT_TRUE(app.waitFor([&] { return findLine(text(), offline, at(unplug)) >= 0; }, 30000)) << tail();
    const qsizetype goneAt = findLine(text(), offline, at(unplug));
    ASSERT_FALSE(home.writeFile("sim-event-1", {}).isEmpty());
    ASSERT_TRUE(app.waitForOutput(plug, 30000)) << tail();
    // Between the unplug and the plug nothing showed the old figures.
    const qsizetype plugAt = at(plug);
    const qsizetype stale = findLine(text(), figures, goneAt);
    EXPECT_TRUE(stale < 0 || stale > plugAt) << "figures shown while the camera was gone:\n" << tail();
    // Back: its figures again, those of its new capture: the indicator first waits for them.
    const QRegularExpression waiting(R"(\[drive\] indicator \[-\|-\] boxes \[1080P\|30\])");
    ASSERT_TRUE(app.waitFor([&] { return findLine(text(), figures, plugAt) >= 0; }, 60000)) << tail();
    const qsizetype waitedAt = findLine(text(), waiting, plugAt);
    EXPECT_TRUE(waitedAt >= 0 && waitedAt < findLine(text(), figures, plugAt))
        << "the figures from before the unplug came back with the camera:\n"
        << tail();
    std::printf("%s", tail().c_str());
    ASSERT_TRUE(app.terminatesWith(0));
}
