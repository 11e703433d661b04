// The program under Xvfb with only a Wi-Fi-capable camera (0x00DD) on USB whose access
// point takes one key. The camera's arrival opens the wireless-connection dialog; the
// camera unplugged closes it, plugged in again reopens it. A wrong key ends in the failure
// with what to do, Cancel and Retry, over one backdrop; Retry starts from an empty key; the
// right key is taken by the camera, which then never shows on the network: the waiting dialog
// counts down the connect's time limit and ends in a failure that says so, whose one Cancel
// leaves the dialogs. Every click goes through
// xdotool; a QML driver only reports where the named items are.
#include "ItemReports.h"
#include "VnProgramRun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QByteArray kKey = "221_12943_VNSIMWIFI00DD";
const QByteArray kRightKey = "Right-Key-7";
const QByteArray kWrongKey = "Wrong-Key-3";
constexpr int kWaitMs = 90000;
// The connect's own limit (180 s) and the time to show its outcome.
constexpr int kLimitWaitMs = 180000 + 60000;

const char kScenario[] = R"({
  "version": 1,
  "name": "wifi-outcome",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x00DD", "product": "R4710", "serial": "VNSIMWIFI00DD",
      "bus": 1, "ports": "4",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true }
    }
  ],
  "events": [
    { "atMs": 0, "action": "unplug", "device": 0 },
    { "atMs": 0, "action": "plug", "device": 0 }
  ]
})";

const QStringList kReported = {"useNetwork_",         "showFoundNetCameras",   "network_",
                               "wirelessPassword",    "wirelessJoin",          "wirelessTimeLeft",
                               "wirelessRetryDialog", "wirelessWaitingCancel", "networksCancel"};

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

// The window alone (it sits at the screen's origin), saved under `name`.
QImage windowShot(const QString& name, QSize size)
{
    const QImage shot = vn::test::screenshot(shotPath(name));
    if (shot.isNull())
        return {};
    const QImage window = shot.copy(QRect(QPoint(0, 0), size));
    window.save(shotPath(name));
    return window;
}

bool simCommand(const QByteArray& out, const QByteArray& function, qsizetype from = 0)
{
    for (const QByteArray& line : out.mid(from).split('\n'))
        if (line.contains("[sim] camera VNSIMWIFI00DD command ") && line.contains("\"" + function + "\""))
            return true;
    return false;
}

}  // namespace

TEST(WifiOutcomeProgram, ArrivalOpensTheListAndEveryConnectEndsInAnOutcome)
{
    vn::test::ProgramHome home;
    const QString scenario = home.writeFile("scenario.json", kScenario);
    ASSERT_FALSE(scenario.isEmpty());
    home.setScenario(scenario);
    const QString gate = home.tmpFile("event-");
    home.setEnv("VN_SIM_EVENT_GATE", gate);
    home.setEnv("VN_SIM_WIFI_KEY_SHA256",
                QString::fromLatin1(QCryptographicHash::hash(kRightKey, QCryptographicHash::Sha256).toHex()));
    home.setEnglishSession();
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported)));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    struct KeepLog {
        vn::test::ProgramRun& app;
        ~KeepLog()
        {
            QFile f(shotPath("wifi_outcome_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(app.output());
        }
    } keepLog{app};
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    using vn::test::ReportedItem;
    const auto items = [](const QByteArray& text) { return vn::test::reportedItems(text); };
    const auto shownItem = [&](const QString& name, int ms = kWaitMs,
                               const std::function<bool(const ReportedItem&)>& also = {}) {
        const ReportedItem found = vn::test::settledItem(app, name, ms, also);
        EXPECT_TRUE(found.shown) << "not shown: " << name.toStdString() << "\n" << tail();
        return found;
    };
    const auto hidden = [&](const QString& name) {
        return app.waitFor([&] { return !items(out)[name].shown; }, kWaitMs);
    };
    const auto click = [](const ReportedItem& item) { return vn::test::clickItem(item); };
    const auto xdo = [](const QStringList& args) { return vn::test::xdotool(args); };
    const auto resize = [&](int w, int h) {
        return xdo({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", QString::number(w),
                    QString::number(h)});
    };
    const auto openGate = [&](int event) {
        QFile f(gate + QString::number(event));
        return f.open(QIODevice::WriteOnly);
    };
    // The page's margin at the window's right end under one backdrop (black at 60 %), not
    // under two or more, which turn it almost black.
    const auto oneBackdrop = [&](const QString& name, QSize size) {
        return vn::test::waitUntil(
            [&] {
                const QImage shot = windowShot(name, size);
                if (shot.isNull())
                    return false;
                const int l = shot.pixelColor(size.width() - 6, size.height() / 2).lightness();
                return l >= 9 && l <= 15;
            },
            20000);
    };
    // The failure's text, its Cancel and Retry, at both window sizes.
    // Each failure in its own words: a refused key asks to check it, a key taken by a camera
    // that never joined asks to move it closer; neither says the other.
    const auto failureShown = [&](const char* what, int ms) {
        const ReportedItem text = shownItem("wirelessRetryDialogText", ms);
        const bool refused = std::string(what) == "refused";
        EXPECT_TRUE(text.text.contains("SimNet")) << what << ": " << text.text.toStdString();
        EXPECT_EQ(text.text.contains("refused the password"), refused) << what << ": " << text.text.toStdString();
        EXPECT_EQ(text.text.contains("did not join"), !refused) << what << ": " << text.text.toStdString();
        EXPECT_EQ(shownItem("wirelessRetryDialogReject").text.toStdString(), "Cancel") << what;
        EXPECT_EQ(shownItem("wirelessRetryDialogAccept").text.toStdString(), "Retry") << what;
        EXPECT_TRUE(resize(1124, 580));
        shownItem("wirelessRetryDialogReject", kWaitMs, [&](const ReportedItem& i) { return i.centre.x() < 700; });
        EXPECT_TRUE(oneBackdrop(QStringLiteral("dialogs-wifi-%1-1124x580.png").arg(what), {1124, 580})) << what;
        EXPECT_TRUE(resize(1440, 760));
        shownItem("wirelessRetryDialogReject", kWaitMs, [&](const ReportedItem& i) { return i.centre.x() > 700; });
        EXPECT_TRUE(oneBackdrop(QStringLiteral("dialogs-wifi-%1-1440x760.png").arg(what), {1440, 760})) << what;
    };
    const auto typeKey = [&](const QByteArray& key) {
        ASSERT_TRUE(click(shownItem("wirelessPassword")));
        ASSERT_TRUE(xdo({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(xdo({"type", "--delay", "40", QString::fromLatin1(key)}));
        ASSERT_TRUE(click(shownItem("wirelessJoin", kWaitMs, [](const ReportedItem& i) { return i.shown; })));
    };

    // The arrival opens the list with the camera; unplugged, the list it opened closes.
    ASSERT_TRUE(app.waitForOutput("[DevicePage] wireless-connection dialog for " + kKey, kWaitMs)) << tail();
    ASSERT_TRUE(shownItem("useNetwork_0").shown);
    ASSERT_TRUE(openGate(0));
    ASSERT_TRUE(app.waitForOutput("[sim] event at 0 ms: unplug", kWaitMs)) << tail();
    EXPECT_TRUE(hidden("showFoundNetCameras")) << "the list stays open without a camera\n" << tail();
    EXPECT_FALSE(items(out)["useNetwork_0"].shown);

    // Plugged in again: the list opens with it.
    ASSERT_TRUE(openGate(1));
    ASSERT_TRUE(app.waitForOutput("[DevicePage] wireless-connection dialog for " + kKey, kWaitMs, 2)) << tail();
    ASSERT_TRUE(click(shownItem("useNetwork_0")));
    ASSERT_TRUE(app.waitFor([&] { return simCommand(out, "get Wi-Fi list"); }, kWaitMs)) << tail();
    ASSERT_TRUE(click(shownItem("network_SimNet")));

    // A wrong key: the access point refuses it, the failure says what to do.
    qsizetype from = out.size();
    typeKey(kWrongKey);
    ASSERT_TRUE(app.waitFor([&] { return simCommand(out, "connect Wi-Fi", from); }, kWaitMs)) << tail();
    EXPECT_TRUE(out.indexOf("the access point refuses the key", from) >= 0) << tail();
    failureShown("refused", kWaitMs);

    // Retry with the right key: taken, but the camera never shows on the network; the
    // waiting dialog counts the time limit down and ends in the failure.
    ASSERT_TRUE(click(shownItem("wirelessRetryDialogAccept")));
    // The retry starts from an empty key.
    EXPECT_EQ(shownItem("wirelessPassword").text.toStdString(), "");
    from = out.size();
    typeKey(kRightKey);
    ASSERT_TRUE(app.waitFor([&] { return simCommand(out, "connect Wi-Fi", from); }, kWaitMs)) << tail();
    EXPECT_TRUE(out.indexOf("the access point accepts the key", from) >= 0) << tail();
    const ReportedItem left = shownItem("wirelessTimeLeft");
    EXPECT_TRUE(left.text.contains("at most 3:00") || left.text.contains("at most 2:5")) << left.text.toStdString();
    EXPECT_TRUE(shownItem("wirelessWaitingCancel").shown);
    windowShot("dialogs-wifi-waiting-1440x760.png", {1440, 760});
    failureShown("time-limit", kLimitWaitMs);
    EXPECT_TRUE(out.indexOf("[WirelessDeviceModel] connect wait expired, deviceKey: " + kKey, from) >= 0) << tail();
    EXPECT_FALSE(items(out)["wirelessTimeLeft"].shown);

    // One Cancel leaves the provisioning: the failure and the network list below it close.
    ASSERT_TRUE(click(shownItem("wirelessRetryDialogReject")));
    EXPECT_TRUE(hidden("wirelessRetryDialogText"));
    EXPECT_TRUE(hidden("networksCancel"));

    // No line of the program holds a key (the driver reports the field's text).
    for (const QByteArray& line : out.split('\n'))
        if (!line.contains("[drive] at wirelessPassword "))
            EXPECT_FALSE(line.contains(kRightKey) || line.contains(kWrongKey)) << line.toStdString();
    ASSERT_TRUE(app.terminatesWith(0));
}
