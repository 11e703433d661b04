// The program under Xvfb in a private network namespace beside vn-devsim's Wi-Fi camera,
// with no record of it saved and no USB camera: from the device page the user opens
// "Add Wi-Fi camera", then the cameras on this network; the camera discovery found is
// listed and added with a click; once its link is verified its test pattern reaches the
// preview, and after a restart it is linked again from the saved list with no click. A QML
// driver only reports where the named items are; every click goes through xdotool.
#include "VnProgramRun.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

constexpr int kWaitMs = 90000;
const QString kKey = QStringLiteral("221_0_NET-7");  // the R4710's type, no USB vendor, its id

// Reports, as they change, the centre, visibility and text of the named items, and the
// window rectangle of the first preview item.
const char kDriver[] = R"(import QtQuick
QtObject {
  id: d
  property var root: null
  property var seen: ({})
  property var visited: ({})
  property string previewSeen: ""
  readonly property var prefixes: ["deviceButton", "addWirelessDevice", "showFoundNetCameras", "foundNetCamera_",
                                   "addFoundNetCamera_", "noFoundNetCamera", "foundNetCamerasClose",
                                   "devicePageClose", "deviceTile_"]
  function firstPreview() {
    if (typeof previewVM === "undefined" || !previewVM) return null
    var l = previewVM.previewItemList
    return l && l.length > 0 ? l[0].item : null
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
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      var p = d.firstPreview()
      if (!p) return
      if (!d.root) { d.root = p; while (d.root.parent) d.root = d.root.parent }
      var o = p.mapToItem(null, 0, 0)
      var rect = Math.round(o.x) + " " + Math.round(o.y) + " " + Math.round(p.width) + " " + Math.round(p.height)
      if (rect !== d.previewSeen) { d.previewSeen = rect; console.info("[drive] preview " + rect) }
      d.visited = ({})
      d.walk(d.root)
      for (var name in d.seen)
        if (!d.visited[name] && d.seen[name] !== "0 0 0") { d.seen[name] = "0 0 0"; console.info("[drive] at " + name + " 0 0 0") }
    }
  }
}
)";

bool run(const QString& program, const QStringList& args)
{
    QProcess q;
    q.start(program, args);
    return vn::test::finishProcess(q, 30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

bool xdo(const QStringList& args)
{
    return run("xdotool", args);
}

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

QImage screenshot(const QString& name)
{
    if (!run("import", {"-window", "root", shotPath(name)}))
        return {};
    return QImage(shotPath(name));
}

// A screenshot of the window alone (it sits at the screen's origin).
bool windowShot(const QString& name, QSize size)
{
    const QImage shot = screenshot(name);
    return !shot.isNull() && shot.copy(QRect(QPoint(0, 0), size)).save(shotPath(name));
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

QRect previewRect(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral("\\[drive\\] preview (-?\\d+) (-?\\d+) (\\d+) (\\d+)"));
    QRect rect;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        rect = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return rect;
}

// The saturated colour family of a pixel (0 red … 5 magenta by hue sextant), -1 for grey, dark or light.
int family(const QColor& c)
{
    if (c.hsvSaturation() < 150 || c.value() < 120 || c.hsvHue() < 0)
        return -1;
    return ((c.hsvHue() + 30) % 360) / 60;
}

// The families along a row, runs shorter than `minRun` pixels (edges, the diagonal band) left out.
QList<int> rowFamilies(const QImage& image, QRect area, double atHeight, int minRun)
{
    QList<int> out;
    const int y = area.top() + int(area.height() * atHeight);
    int current = -2;
    int run = 0;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        const int f = x <= area.right() ? family(image.pixelColor(x, y)) : -2;
        if (f == current) {
            ++run;
            continue;
        }
        if (current >= 0 && run >= minRun && (out.isEmpty() || out.last() != current))
            out << current;
        current = f;
        run = 1;
    }
    return out;
}

// The bars of vn-devsim's pattern (FFmpeg's testsrc2) from left to right, as FFmpeg draws them.
QList<int> referenceBars()
{
    const QString file = shotPath("add_found_camera_reference.png");
    if (!run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360",
                        "-frames:v", "1", file}))
        return {};
    const QImage image(file);
    return image.isNull() ? QList<int>() : rowFamilies(image, image.rect(), 0.92, 20);
}

// Whether some row of the preview shows the bars in their order.
bool previewShowsBars(const QImage& shot, QRect preview, const QList<int>& bars)
{
    if (shot.isNull() || preview.isEmpty() || bars.isEmpty())
        return false;
    const QRect area = preview.intersected(shot.rect());
    for (double h = 0.60; h < 0.99; h += 0.03) {
        const QList<int> row = rowFamilies(shot, area, h, std::max(4, area.width() / 40));
        for (qsizetype at = 0; at + bars.size() <= row.size(); ++at)
            if (row.mid(at, bars.size()) == bars)
                return true;
    }
    return false;
}

QJsonObject savedRecord(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(kKey).toObject();
}

}  // namespace

TEST(AddFoundCameraProgram, AFoundCameraIsAddedFromTheDevicePageShowsItsPictureAndIsFoundAgain)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    const QList<int> bars = referenceBars();
    // Red, green, yellow, blue, magenta, cyan.
    ASSERT_EQ(bars, QList<int>({0, 2, 1, 4, 5, 3}));

    vn::test::ProgramHome home;
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    home.setNoDevices();
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    ASSERT_TRUE(home.setDriver(kDriver));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    app.setNetworkNamespace({{VN_DEVSIM, "--name", "Garden Cam", "--id", "NET-7", "--model", "R4710", "--rist-push"},
                             "vn-devsim: ready",
                             {}});
    // The whole log of the last run lands beside the screenshots, whatever the outcome.
    struct KeepLog {
        vn::test::ProgramRun& app;
        ~KeepLog()
        {
            QFile f(shotPath("add_found_camera_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(app.output());
        }
    } keepLog{app};
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(5000).toStdString(); };
    const auto shownItem = [&](const QString& name, const std::function<bool(const Item&)>& also = {}) {
        Item found;
        EXPECT_TRUE(app.waitFor(
            [&] {
                const auto all = items(out);
                const auto it = all.find(name);
                if (it == all.end() || !it->second.shown || (also && !also(it->second)))
                    return false;
                found = it->second;
                return true;
            },
            kWaitMs))
            << "not shown: " << name.toStdString() << "\n"
            << tail();
        // Settled: no new place for a second (a popup grows into its size as it opens).
        for (int turn = 0; turn < 50 && found.shown; ++turn) {
            const Item before = found;
            if (!app.waitFor([&] { return items(out)[name].centre != before.centre; }, 1000))
                break;
            found = items(out)[name];
        }
        return found;
    };
    const auto click = [&](const Item& item) {
        return item.shown &&
               xdo({"mousemove", QString::number(item.centre.x()), QString::number(item.centre.y()), "click", "1"});
    };
    const auto resize = [&](int w, int h) {
        return xdo({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", QString::number(w),
                    QString::number(h)});
    };

    // Found by discovery, but with no record nothing links it.
    ASSERT_TRUE(app.waitForOutput("onNetDeviceAdded.not find videoDevice", kWaitMs)) << tail();
    ASSERT_TRUE(click(shownItem("deviceButton")));
    ASSERT_TRUE(click(shownItem("addWirelessDevice")));
    ASSERT_TRUE(click(shownItem("showFoundNetCameras")));
    const Item row = shownItem("foundNetCamera_0", [](const Item& i) { return i.text == "Garden Cam"; });
    ASSERT_EQ(row.text, "Garden Cam");
    EXPECT_FALSE(QFile::exists(saved) && !savedRecord(saved).isEmpty());

    // The list at both window sizes; its row moves with the window.
    ASSERT_TRUE(resize(1124, 580));
    const Item small = shownItem("addFoundNetCamera_0", [&](const Item& i) { return i.centre != row.centre; });
    ASSERT_TRUE(windowShot("add_found_camera_list_1124x580.png", {1124, 580}));
    ASSERT_TRUE(resize(1440, 760));
    const Item add = shownItem("addFoundNetCamera_0", [&](const Item& i) { return i.centre != small.centre; });
    ASSERT_TRUE(windowShot("add_found_camera_list_1440x760.png", {1440, 760}));

    // Added: the link is opened and verified, then the record is made, saved and linked.
    ASSERT_TRUE(click(add));
    ASSERT_TRUE(app.waitForOutput("addFoundNetDevice: add the record, deviceKey: \"" + kKey.toUtf8() + "\"", kWaitMs))
        << tail();
    EXPECT_LT(out.indexOf("addFoundNetDevice: to connectManually"), out.indexOf("addFoundNetDevice: add the record"));
    ASSERT_TRUE(app.waitFor([&] { return !items(out)["foundNetCamera_0"].shown; }, kWaitMs)) << tail();
    ASSERT_TRUE(app.waitFor([&] { return savedRecord(saved).value("connectedType").toInt() == 2; }, kWaitMs)) << tail();
    const QJsonObject record = savedRecord(saved);
    EXPECT_EQ(record.value("productName").toString(), "Garden Cam");
    EXPECT_EQ(record.value("deviceSn").toString(), "NET-7");
    EXPECT_EQ(record.value("deviceType").toInt(), 0x00DD);
    EXPECT_TRUE(shownItem("deviceTile_" + kKey).shown);

    // The pattern's bars in the preview once the page is closed.
    ASSERT_TRUE(click(shownItem("foundNetCamerasClose")));
    ASSERT_TRUE(click(shownItem("devicePageClose")));
    const auto picture = [&](const QString& name) {
        return vn::test::waitUntil([&] { return previewShowsBars(screenshot(name), previewRect(app.output()), bars); },
                                   kWaitMs);
    };
    EXPECT_TRUE(picture("add_found_camera_preview_1440x760.png")) << previewRect(out).width() << "\n" << tail();
    ASSERT_TRUE(app.terminatesWith(0));

    // After a restart the saved camera is linked again and shows its picture, nothing clicked.
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("onNetDeviceAdded, find videoDevice,deviceIndex updated", kWaitMs)) << tail();
    EXPECT_TRUE(picture("add_found_camera_restart_1440x760.png")) << tail();
    EXPECT_FALSE(out.contains("addFoundNetDevice:"));
    ASSERT_TRUE(app.terminatesWith(0));
}
