// The program in a private network namespace with the device-extras scenario under Xvfb,
// driven by the mouse: the Wi-Fi-capable camera plugged in opens the candidates listing
// it, "UseNetwork" lists its networks, and a typed password goes to the camera over USB.
// The simulated access point takes only the password whose SHA-256 the test hands it, so
// the camera accepting the join shows it received exactly the typed text. A wrong
// password is refused by the camera and ends the wait with a failure; the right one keeps
// the waiting dialog until vn-devsim, started once the camera reports the join, is
// discovered under the camera's name, and the camera is then kept as a Wi-Fi camera. No
// line of the program's log holds either password.
#include "../extras/ItemReports.h"
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

const QByteArray kMicCamKey = "278_12943_VNSIMEXTR0116";
const QByteArray kWifiKey = "221_12943_VNSIMEXTR00DD";
const QByteArray kPassword = "Sekrit-Pass-42";
const QByteArray kWrongPassword = "Wrong-Pass-17";

// Screen points of the 1440x760 window (the window sits at the screen's origin).
constexpr QPoint kFirstNetwork(720, 372);
constexpr QPoint kPasswordField(720, 370);
constexpr QPoint kConnect(898, 416);
constexpr QPoint kWaitingCancel(719, 418);
// The second tile on the device page; the Status tab of a card with a MAC address row.
constexpr QPoint kWifiTile(404, 174);
constexpr QPoint kStatusTab(899, 388);
// The retry offer's Retry button.
constexpr QPoint kRetry(898, 416);
constexpr int kLogWaitMs = 120000;
constexpr int kScreenWaitMs = 60000;

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

QImage screenshot(const QString& name)
{
    return vn::test::screenshot(shotPath(name));
}

bool isAccent(const QColor& c)
{
    return c.blue() > 150 && c.blue() - c.green() > 50;
}

// Polls screenshots until most of a small patch around `at` passes `test`.
bool waitForPixel(QPoint at, const std::function<bool(const QColor&)>& test, const QString& name,
                  int ms = kScreenWaitMs)
{
    return vn::test::waitUntil(
        [&] {
            const QImage image = screenshot(name);
            if (image.isNull())
                return false;
            int hits = 0;
            for (int dy = -4; dy <= 4; dy += 2)
                for (int dx = -4; dx <= 4; dx += 2)
                    hits += test(image.pixelColor(at + QPoint(dx, dy)));
            return hits > 25 / 2;
        },
        ms);
}

// The lowercase hex SHA-256 of `text`, as Python's hashlib computes it.
QString sha256Of(const QByteArray& text)
{
    QProcess q;
    q.start("/usr/bin/python3",
            {"-c", "import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())"});
    q.write(text);
    q.closeWriteChannel();
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return {};
    return QString::fromLatin1(q.readAllStandardOutput()).trimmed();
}

// The lines of the simulated camera's command log for `function`.
QList<QByteArray> simCommands(const QByteArray& out, const QByteArray& function)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : out.split('\n'))
        if (line.contains("[sim] camera VNSIMEXTR00DD command ") && line.contains("\"" + function + "\""))
            lines.append(line);
    return lines;
}

// The saved list's keys with their connection types, as Python's json module reads it.
QString savedKeys(const vn::test::ProgramHome& home)
{
    const QString path = home.appDataDir() + "/wiressDeviceListConfig.json";
    if (!QFile::exists(path))
        return {};
    QProcess q;
    q.start(
        "/usr/bin/python3",
        {"-c",
         "import json,sys; d=json.load(open(sys.argv[1])); "
         "print(' '.join(sorted('%s:%s' % (k, v.get('connectedType')) for k,v in d.items() if isinstance(v,dict))))",
         path});
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return {};
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
}

// Beside the item reports: the waiting dialog's state and what the device card shows, as
// they change. The driver is made before the wireless model is given to QML.
const char kDriverMembers[] = R"(
  property string lastInfo: ""
  property var wait: Connections {
    target: typeof wirelessDeviceModel !== "undefined" ? wirelessDeviceModel : null
    function onIsWirelessConnDlgLoadingChanged() { console.info("[drive] waiting " + wirelessDeviceModel.isWirelessConnDlgLoading) }
  }
  property var info: Connections {
    target: deviceInfoVM
    function onDeviceInfoChanged() {
      var i = deviceInfoVM.deviceInfo
      var line = i.deviceKey + " connectedType " + i.connectedType + " connectedSta " + i.connectedSta
                 + " wifi " + (i.connWifiInfo && i.connWifiInfo.ssid ? i.connWifiInfo.ssid : "-")
      if (line !== d.lastInfo) { d.lastInfo = line; console.info("[drive] card " + line) }
    }
  }
)";

}  // namespace

TEST(WifiJoinProgram, TheCameraJoinsWithTheTypedPasswordAndBecomesAWifiCamera)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    const QString digest = sha256Of(kPassword);
    ASSERT_EQ(digest.size(), 64);
    home.setScenario("device-extras");
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    home.setEnv("VN_SIM_WIFI_KEY_SHA256", digest);
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver({"useNetwork_"}, kDriverMembers)));
    // The program starts at once; vn-devsim (the camera's network side, under the camera's
    // product name, on the network it was told to join) once start-devsim exists.
    const QString startDevsim = home.tmpFile("start-devsim");
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    app.setNetworkNamespace({{VN_DEVSIM, "--name", "R4710", "--id", "EXTR00DD", "--ssid", "SimNet"}, {}, startDevsim});
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto waitUntil = [&](const std::function<bool()>& done, int ms = kLogWaitMs) {
        return app.waitFor(done, ms);
    };
    const auto clickUntil = [&](QPoint at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!clickAt(at))
                return false;
            if (waitUntil(done, kLogWaitMs / 4))
                return true;
        }
        return false;
    };
    const auto tail = [&] { return out.right(6000).toStdString(); };
    struct LogFile {
        const QByteArray& out;
        ~LogFile()
        {
            QFile f(shotPath("wifi_join_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
        }
    } logFile{out};

    ASSERT_TRUE(waitUntil([&] { return savedKeys(home) == QString(kMicCamKey) + ":1"; })) << tail();

    // The camera plugged in again: the device page opens (if it is not up yet) with the
    // candidates listing it. Nothing is clicked before: on a loaded machine the dialog can
    // already be up, and a press outside it closes it. (Its first arrival may be gone again
    // before a loaded program has read it: the notice is awaited after the scenario's plug.)
    const QByteArray notice = "[VideoDeviceVM] wireless camera not in the list, deviceKey: \"" + kWifiKey + "\"";
    const QByteArray replug = "[sim] event at 12000 ms: plug 328f:00dd";
    ASSERT_TRUE(waitUntil([&] {
        const qsizetype at = out.indexOf(replug);
        return at >= 0 && out.indexOf(notice, at) >= 0;
    })) << tail();
    // Clicked where the dialog's row is once it has kept its place: the page under the
    // dialog is as light as the button, so a screenshot cannot tell the dialog is up.
    const vn::test::ReportedItem useNetwork = vn::test::settledItem(app, "useNetwork_0", kLogWaitMs);
    ASSERT_TRUE(useNetwork.shown) << tail();
    screenshot("wifi_join_candidates_1440x760.png");
    ASSERT_TRUE(vn::test::clickItem(useNetwork));
    ASSERT_TRUE(waitUntil([&] { return !simCommands(out, "get Wi-Fi list").isEmpty(); })) << tail();

    // Chooses the first network and connects with `password`; true once the camera
    // answered the join.
    const auto join = [&](const QByteArray& password, const QString& shot) {
        const qsizetype before = simCommands(out, "connect Wi-Fi").size();
        bool asked = false;
        for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
            if (!clickAt(kFirstNetwork))
                return false;
            asked = waitForPixel(kConnect, isAccent, shot, kScreenWaitMs / 4);
        }
        if (!asked || !clickAt(kPasswordField) || !xdotool({"key", "ctrl+a", "BackSpace"}) ||
            !xdotool({"type", "--delay", "40", QString::fromLatin1(password)}))
            return false;
        return clickUntil(kConnect, [&] { return simCommands(out, "connect Wi-Fi").size() > before; });
    };

    // A wrong password: the access point refuses it, the camera answers the join with a
    // failure and the wait ends with it.
    ASSERT_TRUE(join(kWrongPassword, "wifi_join_password_1440x760.png")) << tail();
    EXPECT_TRUE(simCommands(out, "connect Wi-Fi").last().contains("the access point refuses the key")) << tail();
    ASSERT_TRUE(waitUntil([&] {
        return out.contains("[WirelessDeviceModel] connect outcome, deviceKey: " + kWifiKey + " connected: false");
    })) << tail();
    screenshot("wifi_join_refused_1440x760.png");
    // The retry offer closed: the network list under it takes the right password.
    ASSERT_TRUE(waitForPixel(
        kRetry, [](const QColor& c) { return c.lightness() > 25; }, "wifi_join_refused_1440x760.png"));
    ASSERT_TRUE(xdotool({"key", "Escape"}));

    // The right one: the camera joins, and the waiting dialog holds while its network side
    // is not yet found.
    const qsizetype joinFrom = out.size();
    ASSERT_TRUE(join(kPassword, "wifi_join_password_again_1440x760.png")) << tail();
    EXPECT_TRUE(simCommands(out, "connect Wi-Fi").last().contains("the access point accepts the key")) << tail();
    const auto outcome = [&](bool connected) {
        return out.indexOf("[WirelessDeviceModel] connect outcome, deviceKey: " + kWifiKey +
                               (connected ? " connected: true" : " connected: false"),
                           joinFrom) >= 0;
    };
    const auto since = [&](const QByteArray& text) { return out.indexOf(text, joinFrom); };
    ASSERT_TRUE(waitUntil([&] { return since("[drive] waiting true") >= 0; })) << tail();
    // Held while the camera's network side is not found: a scan runs and ends meanwhile.
    EXPECT_TRUE(waitUntil([&] { return out.indexOf("deviceScanEndSig", joinFrom) >= 0; })) << tail();
    EXPECT_TRUE(waitForPixel(
        kWaitingCancel, [](const QColor& c) { return c.lightness() > 25; }, "wifi_join_waiting_1440x760.png"));
    app.output();
    ASSERT_LT(since("[drive] waiting false"), 0) << tail();
    ASSERT_FALSE(outcome(true) || outcome(false)) << tail();
    // The camera's network side comes up: a new scan finds it under the camera's name, the
    // link is made, and the wait ends with the success.
    const qsizetype upFrom = out.size();
    {
        QFile f(startDevsim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(waitUntil([&] { return outcome(true) || outcome(false); })) << tail();
    EXPECT_TRUE(outcome(true)) << tail();
    const qsizetype found = out.indexOf("deviceAddedSig deviceName: \"R4710\"", upFrom);
    EXPECT_GE(found, 0) << tail();
    EXPECT_LT(found, out.indexOf("[WirelessDeviceModel] connect outcome", upFrom)) << tail();
    EXPECT_TRUE(waitUntil([&] { return out.indexOf("[drive] waiting false", upFrom) >= 0; })) << tail();
    // Kept as a Wi-Fi camera (2) beside the USB one.
    const QString saved = QString("%1:2 %2:1").arg(QString(kWifiKey), QString(kMicCamKey));
    EXPECT_TRUE(waitUntil([&] { return savedKeys(home) == saved; })) << savedKeys(home).toStdString();
    screenshot("wifi_join_joined_1440x760.png");
    // Its tile opens the card of a camera connected over Wi-Fi, to the network it joined.
    const QByteArray card = "[drive] card " + kWifiKey + " connectedType 2 connectedSta 1 wifi SimNet";
    ASSERT_TRUE(clickUntil(kWifiTile, [&] { return out.indexOf(card, upFrom) >= 0; })) << tail();
    screenshot("wifi_join_wifi_card_1440x760.png");
    clickAt(kStatusTab);
    waitForPixel(kStatusTab + QPoint(0, 17), isAccent, "wifi_join_wifi_status_1440x760.png", kScreenWaitMs / 4);

    // No line of the whole run holds a password, as text or as the bytes sent.
    app.output();
    for (const QByteArray& secret : {kPassword, kWrongPassword}) {
        EXPECT_FALSE(out.contains(secret));
        EXPECT_FALSE(out.contains(secret.toHex(' ')));
        EXPECT_FALSE(out.contains(secret.toHex()));
    }
    EXPECT_TRUE(app.stop(20000));
    // Nor any file the program left in its home or its temporary folder (grep exits 1
    // when nothing matches).
    for (const QByteArray& secret : {kPassword, kWrongPassword}) {
        QProcess g;
        g.start("grep", {"-rlaF", "--", QString::fromLatin1(secret), home.path(), home.tmpPath()});
        ASSERT_TRUE(vn::test::finishProcess(g, 60000));
        EXPECT_EQ(g.exitCode(), 1) << g.readAllStandardOutput().toStdString();
    }
}
