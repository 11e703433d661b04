// The program with a camera that is unplugged and plugged in again (the replug sample): while
// it is gone the preview says that it is disconnected instead of a black picture, and the
// notice goes when it is back. A QML driver reports the notice's state and text as they change.
#include "VnProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char kDriver[] = R"(import QtQuick
QtObject {
  id: d
  property string last: ""
  function find(it) {
    if ((it.objectName || "") === "cameraStateNotice") return it
    for (var i = 0; i < it.children.length; ++i) { var r = find(it.children[i]); if (r) return r }
    return null
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var n = d.find(root)
      var line = n ? (n.visible ? "shown " + n.children[0].text : "hidden") : "none"
      if (line !== d.last) { d.last = line; console.info("[drive] camera state " + line) }
    }
  }
}
)";

}  // namespace

TEST(PreviewStateProgram, AnUnpluggedCameraIsSaidToBeDisconnectedUntilItIsBack)
{
    vn::test::ProgramHome home;
    home.setScenario(QStringLiteral(VN_REPLUG_SCENARIO));
    home.setEnglishSession();
    // The unplug comes once the preview shows the camera, the plug once the notice is up, not
    // at their times from the start (a loaded machine may show no preview by then).
    home.setEnv("VN_SIM_EVENT_GATE", home.tmpFile("sim-event-"));
    ASSERT_TRUE(home.setDriver(kDriver));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    const QByteArray unplug = "[sim] event at 5000 ms: unplug 328f:0116";
    const QByteArray plug = "[sim] event at 8000 ms: plug 328f:0116";
    const QByteArray shown = "[drive] camera state shown The camera is disconnected.";
    const QByteArray hidden = "[drive] camera state hidden";
    // No notice before the unplug.
    ASSERT_TRUE(app.waitForOutput(hidden, 90000)) << tail();
    ASSERT_FALSE(home.writeFile("sim-event-0", {}).isEmpty());
    ASSERT_TRUE(app.waitForOutput(unplug, 30000)) << tail();
    EXPECT_EQ(out.indexOf(shown), -1) << tail();
    // Gone: said so.
    ASSERT_TRUE(app.waitForOutput(shown, 30000)) << tail();
    ASSERT_FALSE(home.writeFile("sim-event-1", {}).isEmpty());
    // Back: the notice goes.
    ASSERT_TRUE(app.waitFor(
        [&] {
            const qsizetype at = out.indexOf(plug);
            return at >= 0 && out.indexOf(hidden, std::max(at, out.indexOf(shown))) >= 0;
        },
        30000))
        << tail();
    ASSERT_TRUE(app.terminatesWith(0));
}
