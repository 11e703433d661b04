// The program under Xvfb with only a Wi-Fi-capable camera (0x00DD) on USB, seen for the first
// time: its arrival opens the wireless-connection dialog. Each way of leaving the provisioning
// with Cancel (the failure after a refused key, the password dialog, the list of cameras)
// leaves the camera as the failure texts offer: with its tile on the device page, its picture
// on the canvas over USB, and its record saved as a USB camera. Every click goes through
// xdotool; a QML driver only reports where the named items are.
#include "ItemReports.h"
#include "VnProgramRun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QByteArray kKey = "221_12943_VNSIMWIFI00DD";
const QByteArray kRightKey = "Right-Key-7";
const QByteArray kWrongKey = "Wrong-Key-3";
constexpr int kWaitMs = 90000;

const char kScenario[] = R"({
  "version": 1,
  "name": "wifi-cancel",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x00DD", "product": "R4710", "serial": "VNSIMWIFI00DD",
      "bus": 1, "ports": "4",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true }
    }
  ]
})";

const QStringList kReported = {"useNetwork_",         "network_",         "wirelessPassword", "wirelessJoin",
                               "wirelessRetryDialog", "candidatesCancel", "deviceTile_",      "networksCancel",
                               "perfFigures",         "devicePageClose"};

// The delivered rate the performance indicator shows ("… · N fps").
double shownFps(const QString& figures)
{
    static const QRegularExpression rate(R"(· ([\d.]+) fps$)");
    const auto m = rate.match(figures);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// The camera's saved connection type (1 USB, 2 Wi-Fi), as the file holds it; -1 for none.
int savedConnectedType(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QJsonValue record = QJsonDocument::fromJson(f.readAll()).object().value(QString::fromLatin1(kKey));
    return record.isObject() ? record.toObject().value("connectedType").toInt(-1) : -1;
}

enum class Leave {
    AfterRefusedKey,
    FromPassword,
    FromList
};

class WifiCancelProgram : public ::testing::TestWithParam<Leave> {};

}  // namespace

TEST_P(WifiCancelProgram, CancelKeepsTheCameraOnUsbWithItsTile)
{
    vn::test::ProgramHome home;
    const QString scenario = home.writeFile("scenario.json", kScenario);
    ASSERT_FALSE(scenario.isEmpty());
    home.setScenario(scenario);
    home.setEnv("VN_SIM_WIFI_KEY_SHA256",
                QString::fromLatin1(QCryptographicHash::hash(kRightKey, QCryptographicHash::Sha256).toHex()));
    home.setEnglishSession();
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
    const auto hidden = [&](const QString& name) {
        return app.waitFor([&] { return !items(out)[name].shown; }, kWaitMs);
    };

    ASSERT_TRUE(app.waitForOutput("[DevicePage] wireless-connection dialog for " + kKey, kWaitMs)) << tail();
    // Not in the camera list yet: no tile.
    EXPECT_FALSE(items(out)["deviceTile_" + kKey].shown);
    switch (GetParam()) {
    case Leave::AfterRefusedKey:
    case Leave::FromPassword: {
        ASSERT_TRUE(click(shownItem("useNetwork_0")));
        ASSERT_TRUE(click(shownItem("network_SimNet")));
        if (GetParam() == Leave::FromPassword) {
            ASSERT_TRUE(click(shownItem("wirelessPasswordCancel")));
            break;
        }
        ASSERT_TRUE(click(shownItem("wirelessPassword")));
        ASSERT_TRUE(vn::test::xdotool({"type", "--delay", "40", QString::fromLatin1(kWrongKey)}));
        ASSERT_TRUE(click(shownItem("wirelessJoin")));
        ASSERT_TRUE(app.waitForOutput("the access point refuses the key", kWaitMs)) << tail();
        const ReportedItem text = shownItem("wirelessRetryDialogText");
        EXPECT_TRUE(text.text.contains("or cancel and use the camera over USB")) << text.text.toStdString();
        ASSERT_TRUE(click(shownItem("wirelessRetryDialogReject")));
        break;
    }
    case Leave::FromList: ASSERT_TRUE(click(shownItem("candidatesCancel"))); break;
    }
    EXPECT_TRUE(hidden("networksCancel"));
    EXPECT_TRUE(hidden("candidatesCancel"));

    // Its tile on the device page, its record a USB camera's, its picture on the canvas.
    EXPECT_TRUE(shownItem("deviceTile_" + kKey).shown) << tail();
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    EXPECT_TRUE(app.waitFor([&] { return savedConnectedType(saved) == 1; }, kWaitMs))
        << savedConnectedType(saved) << "\n"
        << tail();
    ASSERT_TRUE(click(shownItem("devicePageClose")));
    EXPECT_TRUE(app.waitFor([&] { return shownFps(items(out)["perfFigures"].text) > 0; }, kWaitMs))
        << items(out)["perfFigures"].text.toStdString() << "\n"
        << tail();
    // Nothing was refused after the Cancel: no second failure.
    EXPECT_FALSE(items(out)["wirelessRetryDialogText"].shown);
    ASSERT_TRUE(app.terminatesWith(0));
}

INSTANTIATE_TEST_SUITE_P(Ways, WifiCancelProgram,
                         ::testing::Values(Leave::AfterRefusedKey, Leave::FromPassword, Leave::FromList));
