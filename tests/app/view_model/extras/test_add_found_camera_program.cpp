// The program under Xvfb in a private network namespace beside vn-devsim's Wi-Fi camera,
// with no record of it saved and no USB camera: from the device page the user opens
// "Add Wi-Fi camera", then the cameras on this network; the camera discovery found is
// listed and added with a click; once its link is verified its test pattern reaches the
// preview, and after a restart it is linked again from the saved list with no click. A QML
// driver only reports where the named items are; every click goes through xdotool.
#include "ItemReports.h"
#include "VnProgramRun.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

constexpr int kWaitMs = 90000;
const QString kKey = QStringLiteral("221_0_NET-7");  // the R4710's type, no USB vendor, its id

const QStringList kReported = {"deviceButton",         "addWirelessDevice",  "showFoundNetCameras",
                               "foundNetCamera_",      "addFoundNetCamera_", "noFoundNetCamera",
                               "foundNetCamerasClose", "devicePageClose",    "deviceTile_"};

// Logs the controlled camera's information rows as "key=value" pairs whenever they change.
const char kInfoRows[] = R"(  property var infoRows: Connections {
    target: deviceInfoVM
    function onInfoOptionsChanged() {
      var l = deviceInfoVM.infoOptions, parts = []
      for (var i = 0; i < l.length; ++i) parts.push(l[i].key + "=" + (l[i].children || ""))
      console.info("[drive] info " + parts.join(" "))
    }
  }
)";

// The value of a row in the last info line, "-" without one.
QString infoRow(const QByteArray& out, const QString& key)
{
    const qsizetype at = out.lastIndexOf("[drive] info ");
    if (at < 0)
        return "-";
    const QString line = QString::fromUtf8(out.mid(at, out.indexOf('\n', at) - at));
    for (const QString& part : line.split(' '))
        if (part.startsWith(key + "="))
            return part.mid(key.size() + 1);
    return "-";
}

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

QImage screenshot(const QString& name)
{
    return vn::test::screenshot(shotPath(name));
}

// A screenshot of the window alone (it sits at the screen's origin).
bool windowShot(const QString& name, QSize size)
{
    const QImage shot = screenshot(name);
    return !shot.isNull() && shot.copy(QRect(QPoint(0, 0), size)).save(shotPath(name));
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
    if (!vn::test::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc2=size=640x360", "-frames:v", "1", file}))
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
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported, kInfoRows)));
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
    using vn::test::ReportedItem;
    const auto items = [](const QByteArray& text) { return vn::test::reportedItems(text); };
    const auto shownItem = [&](const QString& name, const std::function<bool(const ReportedItem&)>& also = {}) {
        const ReportedItem found = vn::test::settledItem(app, name, kWaitMs, also);
        EXPECT_TRUE(found.shown) << "not shown: " << name.toStdString() << "\n" << tail();
        return found;
    };
    const auto click = [](const ReportedItem& item) { return vn::test::clickItem(item); };
    const auto resize = [&](int w, int h) {
        return vn::test::xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize",
                                  QString::number(w), QString::number(h)});
    };

    // Found by discovery, but with no record nothing links it.
    ASSERT_TRUE(app.waitForOutput("deviceAddedSig deviceName: \"Garden Cam\"", kWaitMs)) << tail();
    ASSERT_TRUE(click(shownItem("deviceButton")));
    ASSERT_TRUE(click(shownItem("addWirelessDevice")));
    ASSERT_TRUE(click(shownItem("showFoundNetCameras")));
    const ReportedItem row =
        shownItem("foundNetCamera_0", [](const ReportedItem& i) { return i.text == "Garden Cam"; });
    ASSERT_EQ(row.text, "Garden Cam");
    EXPECT_FALSE(QFile::exists(saved) && !savedRecord(saved).isEmpty());

    // The list at both window sizes; its row moves with the window.
    const ReportedItem large = shownItem("addFoundNetCamera_0");
    ASSERT_TRUE(resize(1124, 580));
    const ReportedItem small =
        shownItem("addFoundNetCamera_0", [&](const ReportedItem& i) { return i.centre != large.centre; });
    ASSERT_TRUE(windowShot("add_found_camera_list_1124x580.png", {1124, 580}));
    ASSERT_TRUE(resize(1440, 760));
    const ReportedItem add =
        shownItem("addFoundNetCamera_0", [&](const ReportedItem& i) { return i.centre != small.centre; });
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
    // The list has done its work: it closes.
    EXPECT_TRUE(app.waitFor([&] { return !items(out)["foundNetCamerasClose"].shown; }, kWaitMs)) << tail();
    // The new camera's card shows what its record holds.
    EXPECT_TRUE(app.waitFor([&] { return infoRow(out, "packageSn") == "NET-7"; }, kWaitMs))
        << infoRow(out, "packageSn").toStdString();
    ASSERT_TRUE(windowShot("dialogs-add-found-camera-1440x760.png", {1440, 760}));
    ASSERT_TRUE(resize(1124, 580));
    ASSERT_TRUE(app.waitFor([&] { return items(out)["devicePageClose"].centre.x() < 1124; }, kWaitMs));
    ASSERT_TRUE(windowShot("dialogs-add-found-camera-1124x580.png", {1124, 580}));
    ASSERT_TRUE(resize(1440, 760));
    ASSERT_TRUE(app.waitFor([&] { return items(out)["devicePageClose"].centre.x() > 1124; }, kWaitMs));

    // The pattern's bars in the preview once the page is closed.
    ASSERT_TRUE(click(shownItem("devicePageClose")));
    const auto picture = [&](const QString& name) {
        return vn::test::waitUntil(
            [&] { return previewShowsBars(screenshot(name), vn::test::reportedPreview(app.output()), bars); }, kWaitMs);
    };
    EXPECT_TRUE(picture("add_found_camera_preview_1440x760.png")) << vn::test::reportedPreview(out).width() << "\n"
                                                                  << tail();
    ASSERT_TRUE(app.terminatesWith(0));

    // After a restart the saved camera is linked again and shows its picture, nothing clicked.
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("onNetDeviceAdded, find videoDevice,deviceIndex updated", kWaitMs)) << tail();
    EXPECT_TRUE(picture("add_found_camera_restart_1440x760.png")) << tail();
    EXPECT_FALSE(out.contains("addFoundNetDevice:"));
    ASSERT_TRUE(app.terminatesWith(0));
}
