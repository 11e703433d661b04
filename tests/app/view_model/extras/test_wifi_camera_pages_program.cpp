// The program under Xvfb with only a Wi-Fi-capable camera (0x00DD) on USB and nothing
// clicked before: its arrival opens the device page with the wireless-connection dialog;
// from there the UI reaches the camera's network list (provisioning, asked of the camera)
// and, with the camera taken over USB, its SD-card recording page, whose 720P choice
// reaches the camera. The header's "Add Wi-Fi camera" opens the same dialog again. A QML
// driver only reports where the named items are; every click goes through xdotool and every
// effect is read from the simulated camera's command log.
#include "ItemReports.h"
#include "VnProgramRun.h"

#include <QStringList>

#include <gtest/gtest.h>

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

const QStringList kReported = {"useNetwork_",   "useUsb_",           "network_",       "deviceTab_",
                               "sdResolution_", "addWirelessDevice", "networksCancel", "deviceModuleArea"};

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
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported)));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    using vn::test::ReportedItem;
    const auto items = [](const QByteArray& text) { return vn::test::reportedItems(text); };
    const auto shownItem = [&](const QString& name) {
        const ReportedItem found = vn::test::settledItem(app, name, kWaitMs);
        EXPECT_TRUE(found.shown) << "not shown: " << name.toStdString() << "\n" << tail();
        return found;
    };
    const auto click = [](const ReportedItem& item) { return vn::test::clickItem(item); };
    const auto xdo = [](const QStringList& args) { return vn::test::xdotool(args); };

    // Nothing clicked: the arrival itself opens the page with the dialog listing the camera.
    ASSERT_TRUE(app.waitForOutput("[DevicePage] wireless-connection dialog for " + kKey, kWaitMs)) << tail();
    const ReportedItem useNetwork = shownItem("useNetwork_0");
    ASSERT_TRUE(useNetwork.shown);

    // "Use network": the camera is asked over USB for the networks it sees, and the list
    // shows the simulated one.
    ASSERT_TRUE(click(useNetwork));
    ASSERT_TRUE(app.waitFor([&] { return simCommand(out, "get Wi-Fi list"); }, kWaitMs)) << tail();
    EXPECT_TRUE(shownItem("network_SimNet").shown);

    // Back to the candidates; "Use USB" takes the camera over USB.
    ASSERT_TRUE(click(shownItem("networksCancel")));
    ASSERT_TRUE(app.waitFor([&] { return !items(out)["network_SimNet"].shown; }, kWaitMs)) << tail();
    const ReportedItem useUsb = shownItem("useUsb_0");
    ASSERT_TRUE(click(useUsb));
    ASSERT_TRUE(app.waitFor([&] { return !items(out)["useUsb_0"].shown; }, kWaitMs)) << tail();

    // The SD-card recording page on the Assistance tab: 720P reaches the camera.
    const ReportedItem assistance = shownItem("deviceTab_assistance");
    ASSERT_TRUE(click(assistance));
    ReportedItem p720;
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
    const ReportedItem area = shownItem("deviceModuleArea");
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
