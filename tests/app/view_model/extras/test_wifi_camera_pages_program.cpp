// The program under Xvfb with only a Wi-Fi-capable camera (0x00DD) on USB and nothing
// clicked before: its arrival opens the device page with the wireless-connection dialog;
// from there the UI reaches the camera's network list (provisioning, asked of the camera)
// and, with the camera taken over USB, its SD-card recording page, whose 720P choice
// reaches the camera. The header's "Add Wi-Fi camera" opens the same dialog again. A QML
// driver only reports where the named items are; every click goes through xdotool and every
// effect is read from the simulated camera's command log.
#include "VnProgramRun.h"

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QByteArray kKey = "221_12943_VNSIMWIFI00DD";
constexpr int kWaitMs = 90000;

const char kScenario[] = R"({
  "version": 1,
  "name": "wifi-camera-pages",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x00DD", "product": "R4710", "serial": "VNSIMWIFI00DD",
      "bus": 1, "ports": "4",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": {
        "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true,
        "sdFormats": [
          { "width": 1920, "height": 1080, "fps": 30, "bitrate": 8000000 },
          { "width": 1280, "height": 720, "fps": 30, "bitrate": 4000000 }
        ]
      }
    }
  ]
})";

// Reports, as they change, the centre, visibility (inside every clipping parent) and text
// of the items whose names the test uses.
const char kDriver[] = R"(import QtQuick
QtObject {
  id: d
  property var root: null
  property var seen: ({})
  readonly property var prefixes: ["useNetwork_", "useUsb_", "network_", "deviceTab_", "sdResolution_",
                                   "addWirelessDevice", "networksCancel",
                                   "deviceModuleArea"]
  function findRoot() {
    var l = previewVM.previewItemList
    for (var i = 0; l && i < l.length; ++i) {
      var it = l[i].item
      if (!it) continue
      while (it.parent) it = it.parent
      return it
    }
    return null
  }
  function watched(name) {
    for (var i = 0; i < prefixes.length; ++i)
      if (name.indexOf(prefixes[i]) === 0) return true
    return false
  }
  function shown(it) {
    if (!it.visible || it.width <= 0 || it.height <= 0) return false
    for (var a = it.parent; a; a = a.parent) {
      if (!a.visible) return false
      if (a.clip) {
        var p = it.mapToItem(a, it.width / 2, it.height / 2)
        if (p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height) return false
      }
    }
    return true
  }
  function walk(it) {
    var name = it.objectName || ""
    if (watched(name)) {
      var c = it.mapToItem(null, it.width / 2, it.height / 2)
      var line = Math.round(c.x) + " " + Math.round(c.y) + " " + (shown(it) ? 1 : 0)
                 + (typeof it.text === "string" ? " " + it.text : "")
      visited[name] = true
      if (seen[name] !== line) { seen[name] = line; console.info("[drive] at " + name + " " + line) }
    }
    for (var i = 0; i < it.children.length; ++i) walk(it.children[i])
  }
  // An item that left the tree (a closed popup's) is reported hidden.
  property var visited: ({})
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      if (!d.root) d.root = d.findRoot()
      if (!d.root) return
      d.visited = ({})
      d.walk(d.root)
      for (var name in d.seen)
        if (!d.visited[name] && d.seen[name] !== "0 0 0") { d.seen[name] = "0 0 0"; console.info("[drive] at " + name + " 0 0 0") }
    }
  }
}
)";

bool xdo(const QStringList& args)
{
    QProcess q;
    q.start("xdotool", args);
    return vn::test::finishProcess(q, 30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

struct Item {
    QPoint centre;
    bool shown = false;
    QString text;
};

// The newest report of every item in the output.
std::map<QString, Item> items(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral("\\[drive\\] at (\\S+) (-?\\d+) (-?\\d+) ([01]) ?([^\\n]*)"));
    std::map<QString, Item> found;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        found[m.captured(1)] = {{m.captured(2).toInt(), m.captured(3).toInt()}, m.captured(4) == "1", m.captured(5)};
    }
    return found;
}

bool simCommand(const QByteArray& out, const QByteArray& function)
{
    for (const QByteArray& line : out.split('\n'))
        if (line.contains("[sim] camera VNSIMWIFI00DD command ") && line.contains("\"" + function + "\""))
            return true;
    return false;
}

}  // namespace

TEST(WifiCameraPagesProgram, ArrivalOpensTheDialogAndTheUiReachesProvisioningAndTheSdCard)
{
    vn::test::ProgramHome home;
    const QString scenario = home.writeFile("scenario.json", kScenario);
    ASSERT_FALSE(scenario.isEmpty());
    home.setScenario(scenario);
    ASSERT_TRUE(home.setDriver(kDriver));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    const auto shownItem = [&](const QString& name) {
        Item found;
        EXPECT_TRUE(app.waitFor(
            [&] {
                const auto all = items(out);
                const auto it = all.find(name);
                if (it == all.end() || !it->second.shown)
                    return false;
                found = it->second;
                return true;
            },
            kWaitMs))
            << "not shown: " << name.toStdString() << "\n"
            << tail();
        return found;
    };
    const auto click = [&](const Item& item) {
        return xdo({"mousemove", QString::number(item.centre.x()), QString::number(item.centre.y()), "click", "1"});
    };

    // Nothing clicked: the arrival itself opens the page with the dialog listing the camera.
    ASSERT_TRUE(app.waitForOutput("[DevicePage] wireless-connection dialog for " + kKey, kWaitMs)) << tail();
    const Item useNetwork = shownItem("useNetwork_0");
    ASSERT_TRUE(useNetwork.shown);

    // "Use network": the camera is asked over USB for the networks it sees, and the list
    // shows the simulated one.
    ASSERT_TRUE(click(useNetwork));
    ASSERT_TRUE(app.waitFor([&] { return simCommand(out, "get Wi-Fi list"); }, kWaitMs)) << tail();
    EXPECT_TRUE(shownItem("network_SimNet").shown);

    // Back to the candidates; "Use USB" takes the camera over USB.
    ASSERT_TRUE(click(shownItem("networksCancel")));
    ASSERT_TRUE(app.waitFor([&] { return !items(out)["network_SimNet"].shown; }, kWaitMs)) << tail();
    const Item useUsb = shownItem("useUsb_0");
    ASSERT_TRUE(click(useUsb));
    ASSERT_TRUE(app.waitFor([&] { return !items(out)["useUsb_0"].shown; }, kWaitMs)) << tail();

    // The SD-card recording page on the Assistance tab: 720P reaches the camera.
    const Item assistance = shownItem("deviceTab_assistance");
    ASSERT_TRUE(click(assistance));
    Item p720;
    ASSERT_TRUE(app.waitFor(
        [&] {
            for (const auto& [name, item] : items(out))
                if (name.startsWith("sdResolution_") && item.text == "720P") {
                    p720 = item;
                    return true;
                }
            return false;
        },
        kWaitMs))
        << tail();
    // Below the fold at first: the wheel over the module area brings it up.
    const Item area = shownItem("deviceModuleArea");
    for (int turn = 0; turn < 40 && !p720.shown; ++turn) {
        ASSERT_TRUE(
            xdo({"mousemove", QString::number(area.centre.x()), QString::number(area.centre.y()), "click", "5"}));
        app.waitFor(
            [&] {
                for (const auto& [name, item] : items(out))
                    if (name.startsWith("sdResolution_") && item.text == "720P" && item.centre != p720.centre) {
                        p720 = item;
                        return true;
                    }
                return false;
            },
            2000);
    }
    ASSERT_TRUE(p720.shown) << tail();
    ASSERT_TRUE(click(p720));
    EXPECT_TRUE(app.waitFor([&] { return simCommand(out, "set record info"); }, kWaitMs)) << tail();

    // The header's entry opens the dialog again.
    ASSERT_TRUE(click(shownItem("addWirelessDevice")));
    EXPECT_TRUE(shownItem("useNetwork_0").shown) << tail();

    ASSERT_TRUE(app.terminatesWith(0));
}
