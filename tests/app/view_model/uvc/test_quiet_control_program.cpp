// The program under Xvfb with its standard error apart: storing a camera control writes
// nothing there, neither when the user stores one (brightness, from QML through the view
// model the page's slider calls) nor at the later start that puts it back, nor at the start
// of the fill-light camera, which stores its light's control itself. Each run waits for the
// camera's picture and its controls' values before it is stopped.
#include "VnProgramRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reports the performance figures and the brightness row; with `store` set it moves the
// brightness once the row is there and reports the row taking it.
QByteArray driver(bool store)
{
    return QStringLiteral(R"(import QtQuick
QtObject {
  id: d
  property bool store: %1
  property int target: 0
  property string last: ""
  function find(it, name) {
    if ((it.objectName || "") === name) return it
    for (var i = 0; i < it.children.length; ++i) { var r = find(it.children[i], name); if (r) return r }
    return null
  }
  function row(list, key) {
    for (var i = 0; list && i < list.length; ++i)
      if (list[i].key === key) return list[i]
    return null
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var f = d.find(root, "perfFigures")
      var b = d.row(uvcConfigVM.effectUvcParamList, "Brightness")
      if (d.store && b && b.max > b.min && d.target === 0) {
        d.target = Math.round(b.min + (b.max - b.min) * 3 / 4)
        if (d.target === b.val || d.target === 0) d.target -= 1
        uvcConfigVM.changeUvcParam("Brightness", d.target, false)
        uvcConfigVM.commitSonixParam("Brightness")
      }
      var line = "figures [" + (f && f.visible ? f.text : "-") + "] brightness " + (b ? b.val : "-")
                 + (d.target !== 0 && b && b.val === d.target ? " stored" : "")
      if (line !== d.last) { d.last = line; console.info("[drive] " + line) }
    }
  }
}
)")
        .arg(store ? "true" : "false")
        .toUtf8();
}

bool flowing(const QByteArray& out)
{
    static const QRegularExpression rate(R"(\[drive\] figures \[[^\]\n]*· ([\d.]+) fps\] brightness (-?\d+))");
    for (auto it = rate.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        if (it.next().captured(1).toDouble() > 0)
            return true;
    return false;
}

class QuietControlProgram : public ::testing::Test {
protected:
    // One run to its end: the picture and the controls' values (and the stored brightness
    // when asked), then SIGTERM; what it wrote on standard error.
    std::string runOnce(bool store)
    {
        EXPECT_TRUE(home_.setDriver(driver(store)));
        vn::test::ProgramRun run(home_, VN_APP_BINARY);
        run.setSeparateChannels(true);
        EXPECT_TRUE(run.start());
        const QByteArray& out = run.output();
        EXPECT_TRUE(run.waitFor(
            [&] {
                return flowing(out) && out.contains("[UvcApply] write into device model") &&
                       (!store || out.contains(" stored\n") || out.contains(" stored\r\n"));
            },
            90000))
            << run.tail();
        EXPECT_TRUE(run.terminatesWith(0, 30000)) << run.tail();
        EXPECT_TRUE(run.sawExitLine()) << run.tail();
        return run.errorOutput().toStdString();
    }

    vn::test::ProgramHome home_;
};

}  // namespace

TEST_F(QuietControlProgram, StoringABrightnessAndTheStartAfterWriteNothingOnStandardError)
{
    home_.setScenario("gimbal-camera");
    EXPECT_EQ(runOnce(true), "");
    // The stored value is put back at the start.
    EXPECT_EQ(runOnce(false), "");
}

TEST_F(QuietControlProgram, TheFillLightCamerasStartWritesNothingOnStandardError)
{
    home_.setScenario("fill-light-camera");
    EXPECT_EQ(runOnce(false), "");
}
