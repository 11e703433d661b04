// The program itself under Xvfb: what the canvas says before it has a picture. A QML driver
// reports, every 50 ms on a change, the canvas's words with no camera shown, its notice over
// a camera, the number of cameras in the list and the performance indicator's figures.
//  - the gimbal camera plugged in at the start: "Connecting…" until its frames flow, never
//    "No camera yet" while the camera is in the list;
//  - the same camera without a video device: the canvas names it instead of asking for one.
#include "VnProgramRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The driver's helpers decide what counts as said. `find` walks the children depth first and
// returns the first item with the given objectName, and `shown` climbs the parents, so a text
// inside a hidden container reads "-", just like one that doesn't exist. Ticks before the first
// preview item exists print nothing.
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
  property var ticker: Timer {
    interval: 50; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var line = "words [" + d.text(root, "noCameraNotice") + "|" + d.text(root, "canvasNoticeText") + "] cameras "
                 + videoDeviceVM.deviceCount + " figures [" + d.text(root, "perfFigures") + "]"
      if (line !== d.last) { d.last = line; console.info("[drive] " + line) }
    }
  }
}
)qml";

// One parsed driver line. A text that was hidden or absent is held as "-", and `fps` is 0 when the
// figures give no rate.
struct Shown {
    QString words, notice;
    int cameras = 0;
    double fps = 0;
};

// Parses the whole output afresh on each call and keeps the order of printing, so `last()` is the
// newest state and the earlier entries are the history.
QList<Shown> states(const QByteArray& out)
{
    // The format has to match the line built in kDriver. The first text ends at "|" and the second
    // at "]", and no field may cross a newline: "words [-|Connecting…] cameras 1 figures [-]"
    // gives "-", "Connecting…", 1 and "-".
    static const QRegularExpression line(
        R"(\[drive\] words \[([^|\n]*)\|([^\]\n]*)\] cameras (\d+) figures \[([^\]\n]*)\])");
    // Takes the rate from the end of the figures: a text ending in "· 29.9 fps" gives 29.9, while
    // "-" doesn't match and leaves 0.
    static const QRegularExpression rate(R"(· ([\d.]+) fps$)");
    QList<Shown> all;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        const auto r = rate.match(m.captured(4));
        all.append({m.captured(1), m.captured(2), m.captured(3).toInt(), r.hasMatch() ? r.captured(1).toDouble() : 0});
    }
    return all;
}

const QString kConnecting = QStringLiteral("Connecting…");
const QString kNoCamera = QStringLiteral("No camera yet. Plug in a camera over USB or add a Wi-Fi camera.");

class CanvasWordsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.setEnglishSession();
        ASSERT_TRUE(home_.setDriver(kDriver));
    }
    std::string shownLines()
    {
        std::string shown;
        // Cuts the log prefix: in "[info] [drive] words" the "] [" starts at 5, so the copy begins
        // at 7, on "[drive]".
        for (const QByteArray& line : run_.output().split('\n'))
            if (line.contains("[drive]") || line.contains("cameras without a video device"))
                shown += line.mid(line.indexOf("] [") + 2).left(260).toStdString() + "\n";
        return shown;
    }

    vn::test::ProgramHome home_;
    // Declared after `home_` because it is built from it; members are constructed in order of
    // declaration and destroyed in reverse.
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

TEST_F(CanvasWordsProgram, CameraOpeningAtTheStartSaysConnecting)
{
    home_.setScenario("gimbal-camera");
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(run_.waitFor(
        [&] {
            // An empty list has no `last()`, so that check comes first. The wait ends when frames
            // are counted and both texts are gone, which is a running picture with nothing written
            // over it.
            const QList<Shown> all = states(run_.output());
            return !all.isEmpty() && all.last().fps > 0 && all.last().notice == "-" && all.last().words == "-";
        },
        90000))
        << shownLines();
    // The wait sees only the newest state, so the whole history is replayed here. "No camera yet"
    // is allowed while the count is 0, and "Connecting…" may have come in either text.
    bool connecting = false;
    for (const Shown& s : states(run_.output())) {
        if (s.cameras > 0)
            EXPECT_NE(s.words.toStdString(), kNoCamera.toStdString()) << shownLines();
        connecting = connecting || s.words == kConnecting || s.notice == kConnecting;
    }
    EXPECT_TRUE(connecting) << shownLines();
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0));
}

TEST_F(CanvasWordsProgram, CameraWithoutVideoIsNamed)
{
    // The device has a `hid` part and no entry for video. Its `product` is the name that the
    // expected sentence begins with.
    QJsonObject scenario = QJsonDocument::fromJson(R"({
      "version": 1,
      "name": "camera-without-video",
      "devices": [ {
        "vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIM4720001",
        "bus": 1, "ports": "2",
        "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3 }
      } ]
    })")
                               .object();
    const QString file = home_.writeFile("scenario.json", QJsonDocument(scenario).toJson());
    ASSERT_FALSE(file.isEmpty());
    home_.setScenario(file);
    ASSERT_TRUE(run_.start());
    const QString named =
        QStringLiteral("R4720 is plugged in but gives no video. Plug it in again; if it still shows no picture, "
                       "check that no other program uses it.");
    ASSERT_TRUE(run_.waitFor(
        [&] {
            const QList<Shown> all = states(run_.output());
            return !all.isEmpty() && all.last().words == named;
        },
        60000))
        << shownLines();
    // The canvas names the camera although the list doesn't count it, so its words can't depend on
    // the count alone.
    EXPECT_EQ(states(run_.output()).last().cameras, 0);
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0));
}
