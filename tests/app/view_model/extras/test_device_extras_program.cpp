// The program with the device-extras scenario under Xvfb, in a private home, driven by the
// mouse: the Wi-Fi-capable camera plugged in opens the candidates listing it, "UseNetwork"
// asks the camera for its networks and lists them, a typed password is masked and the join
// request carries it to the camera without any log line holding it; the microphone panel
// turns the level monitor on and off, and volume 55 reaches the simulated microphone as
// 0.55; the Wi-Fi camera taken over USB shows its SD card's formats, 720P is sent and the
// switch starts recording, the recording time follows the camera's and the card's space
// shows on the Status tab. With the firmware server offering a newer version the row's
// "Upgrade" opens the dialog; a package folder for another model asks for confirmation
// naming its PID, and the online upgrade fetches the offer's files and writes the offered
// image to the camera's FIC760x main chip, which restarts into it: the dialog shows
// success and the camera comes back with the new version.
#include "FirmwareServer.h"
#include "R4720Offer.h"
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

const QByteArray kMicCamKey = "278_12943_VNSIMEXTR0116";
const QByteArray kWifiKey = "221_12943_VNSIMEXTR00DD";
const QByteArray kPassword = "Sekrit-Pass-42";

// Screen points of the 1440x760 window (the window sits at the screen's origin).
constexpr QPoint kDevicesButton(55, 136);
// The candidates dialog's first row, the network list's first row, the password dialog.
constexpr QPoint kUseNetwork(804, 371);
constexpr QPoint kUseUsb(890, 371);
constexpr QPoint kFirstNetwork(720, 372);
constexpr QPoint kPasswordField(720, 370);
constexpr QPoint kConnect(898, 416);
constexpr QPoint kWaitingCancel(719, 418);
constexpr QPoint kNetworksCancel(913, 416);
// The device card's tabs and the microphone panel's volume slider at its low end.
constexpr QPoint kViewTab(676, 356);
constexpr QPoint kAssistanceTab(823, 356);
constexpr QPoint kVolumeLow(748, 463);
constexpr QPoint kWifiCamAssistanceTab(823, 388);
// The SD module on that tab in the 1440x1120 window (the rows above it drawn in Noto Sans,
// the desktop font the install script provides).
constexpr QPoint kSd1080p(670, 800);
constexpr QPoint kSd720p(725, 800);
constexpr QPoint kSd30Fps(669, 867);
constexpr QPoint kSd25Fps(735, 867);
constexpr QPoint kSdRecordSwitch(673, 993);
constexpr QPoint kWifiCamStatusTab(899, 388);
// The R4720's firmware row button, and in the upgrade dialog (1440x760): its start
// button, the package-folder entry, the progress bar; the folder chooser's first row and
// its Open; the confirmation's Cancel.
constexpr QPoint kFirmwareRowButton(1377, 227);
constexpr QPoint kUpgradeStart(895, 434);
constexpr QPoint kOfflineFolderButton(622, 386);
constexpr QPoint kUpgradeProgressBar(719, 410);
constexpr QPoint kChooserFirstRow(719, 265);
constexpr QPoint kChooserOpen(881, 560);
constexpr QPoint kChooserBody(719, 400);
constexpr QPoint kConfirmCancel(754, 421);
// The finished upgrade dialog's OK (1440x760).
constexpr QPoint kUpgradeOk(915, 410);
constexpr int kPageLeft = 180;
constexpr int kPageTop = 48;
constexpr int kLogWaitMs = 120000;
constexpr int kScreenWaitMs = 60000;

QPoint tile(int i)
{
    return {kPageLeft + 12 + 8 + 68 + i * 136, kPageTop + 48 + 12 + 8 + 58};
}

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

QImage screenshot(const QString& name)
{
    return vn::test::screenshot(shotPath(name));
}

// The accent colour, also dimmed.
bool isAccentLine(const QColor& c)
{
    return c.blue() > 150 && c.blue() - c.green() > 50;
}

// The progress bar: its track in the theme's border colour (#44454d), or its accent fill.
bool isProgressBar(const QColor& c)
{
    const auto near = [](int v, int want) { return v >= want - 8 && v <= want + 8; };
    return (near(c.red(), 0x44) && near(c.green(), 0x45) && near(c.blue(), 0x4d)) || isAccentLine(c);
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

// Polls screenshots until a row near `at` holds a line of pixels passing `test` (a tab's
// underline).
bool waitForLine(QPoint at, const std::function<bool(const QColor&)>& test, const QString& name, int ms)
{
    return vn::test::waitUntil(
        [&] {
            const QImage image = screenshot(name);
            if (image.isNull())
                return false;
            for (int dy = -3; dy <= 3; ++dy) {
                int hits = 0;
                for (int dx = -20; dx <= 20; ++dx)
                    hits += test(image.pixelColor(at + QPoint(dx, dy)));
                if (hits > 30)
                    return true;
            }
            return false;
        },
        ms);
}

// The bullets in the password field: bright runs at least 5 px wide across its middle
// (the cursor is thinner, a letter's strokes too).
int bullets(const QImage& image)
{
    if (image.isNull())
        return -1;
    int n = 0, run = 0;
    for (int x = kPasswordField.x() - 212; x < kPasswordField.x() + 210; ++x) {
        if (image.pixelColor(x, kPasswordField.y()).lightness() > 180) {
            ++run;
            continue;
        }
        n += run >= 5;
        run = 0;
    }
    return n;
}

// A line of the simulated camera's command log: the camera answered that command.
bool hasSimCommand(const QByteArray& out, const QByteArray& serial, const QByteArray& function, int atLeast = 1)
{
    int n = 0;
    for (const QByteArray& line : out.split('\n'))
        n += line.contains("[sim] camera " + serial + " command ") && line.contains("\"" + function + "\"");
    return n >= atLeast;
}

// The keys in the saved list with their connection types, as Python's json module reads
// the file.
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

// Logs what the page's SD and upgrade views show, as they change.
const char kDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property string lastCard: ""
  property string lastRecord: ""
  property var info: Connections {
    target: deviceInfoVM
    function onDeviceInfoChanged() {
      var i = deviceInfoVM.deviceInfo
      var line = i.deviceKey + " " + JSON.stringify(i.sdCardInfo || null)
      if (line !== driver.lastCard) { driver.lastCard = line; console.info("[drive] sdCardInfo " + line) }
    }
  }
  property var record: Connections {
    target: sdCardOptVM
    function onSdCardRecordInfoChanged() {
      var r = sdCardOptVM.sdCardRecordInfo
      var line = r.sdRecordSta + " " + (r.recordTimeStr || "-")
      if (line !== driver.lastRecord) { driver.lastRecord = line; console.info("[drive] record " + line) }
    }
  }
  property var upgrade: Connections {
    target: firmwareUpgradeVM
    function onUpgradingDeviceKeyChanged() { console.info("[drive] upgrading key \"" + firmwareUpgradeVM.upgradingDeviceKey + "\"") }
    function onUpgradeStatusChanged() { console.info("[drive] upgrade status " + firmwareUpgradeVM.upgradeStatusNum) }
  }
}
)";

// The recording time a "[drive] record 1 HH:MM:SS" line shows, in seconds; -1 without one.
int lastRecordSeconds(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral("\\[drive\\] record 1 (\\d\\d):(\\d\\d):(\\d\\d)"));
    int seconds = -1;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        seconds = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
    }
    return seconds;
}

// The last card record the driver saw for `key`, as Python's json module reads it.
QString cardOf(const QByteArray& out, const QByteArray& key)
{
    const QByteArray tag = "[drive] sdCardInfo " + key + " ";
    const qsizetype at = out.lastIndexOf(tag);
    if (at < 0)
        return {};
    const QByteArray json = out.mid(at + tag.size(), out.indexOf('\n', at) - at - tag.size()).trimmed();
    QProcess q;
    q.start("/usr/bin/python3",
            {"-c",
             "import json,sys; c=json.loads(sys.argv[1]); "
             "print(c['isMounted'], c['usedSpace'], c['totalSpace'], c['usedSpaceStr'], '/', c['totalSpaceStr'])",
             QString::fromUtf8(json)});
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return {};
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(DeviceExtrasProgram, WifiMicrophoneAndSdCard)
{
    vn::test::ProgramHome home;
    // The firmware server the program asks for offers (upgrade.json in the data folder).
    const QByteArray signingKey = "0123456789abcdef0123456789abcdef";
    FirmwareServer server(signingKey);
    ASSERT_GT(server.port(), 0);
    // The last file held back until the test puts "release" into the server's folder.
    writeR4720Offer(server, r4720MainChipImage(), true);
    {
        const QString folder = home.appDataDir();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + "/upgrade.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"firmwareApiHost", QStringLiteral("127.0.0.1:%1").arg(server.port())},
                                          {"signingKey", QString::fromLatin1(signingKey)},
                                          {"extraCaFile", server.certPath()}})
                    .toJson());
    }
    // A package folder for the R4710 (0x00DD) with the six files of a package, in the
    // home folder where the chooser opens, named to sort first.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/00-R4710-package"));
    {
        QFile f(home.path() + "/00-R4710-package/package.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"device":{"pid":"0x00DD"},"firmwares":[{"list":[{"name":"a"},{"name":"b"}]},)"
                R"({"list":[{"name":"c"},{"name":"d"},{"name":"e"},{"name":"f"}]}]})");
    }
    ASSERT_TRUE(home.setDriver(kDriver));
    home.setScenario("device-extras");
    home.setEnglishSession();
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto waitUntil = [&](const std::function<bool()>& done, int ms = kLogWaitMs) {
        return app.waitFor(done, ms);
    };
    // A click a held-up program may lose: clicked again until `done`.
    const auto clickUntil = [&](QPoint at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!clickAt(at))
                return false;
            if (waitUntil(done, kLogWaitMs / 4))
                return true;
        }
        return false;
    };
    const auto tail = [&] { return out.right(4000).toStdString(); };
    // The whole log lands beside the screenshots, whatever the outcome; the program's own
    // log file too, which also holds what the test had not read yet.
    struct LogFile {
        const QByteArray& out;
        const vn::test::ProgramHome& home;
        ~LogFile()
        {
            QFile f(shotPath("extras_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
            QFile own(shotPath("extras_program_file.log"));
            if (own.open(QIODevice::WriteOnly))
                own.write(home.logText().toUtf8());
        }
    } logFile{out, home};

    ASSERT_TRUE(waitUntil([&] { return savedKeys(home) == QString(kMicCamKey) + ":1"; })) << tail();
    ASSERT_TRUE(clickAt(kDevicesButton));

    // ---- Wi-Fi provisioning. The camera plugged in again while the page is up: the
    // candidates list it. (Its first arrival may be gone again before a loaded program has
    // read it: the notice is awaited after the scenario's plug.)
    const QByteArray notice = "[VideoDeviceVM] wireless camera not in the list, deviceKey: \"" + kWifiKey + "\"";
    const QByteArray replug = "[sim] event at 12000 ms: plug 328f:00dd";
    ASSERT_TRUE(waitUntil([&] {
        const qsizetype at = out.indexOf(replug);
        return at >= 0 && out.indexOf(notice, at) >= 0;
    })) << tail();
    ASSERT_TRUE(waitForPixel(
        kUseNetwork, [](const QColor& c) { return c.lightness() > 40; }, "extras_program_candidates_1440x760.png"));
    // "UseNetwork" asks the camera over USB for the networks it sees.
    ASSERT_TRUE(clickUntil(kUseNetwork, [&] { return hasSimCommand(out, "VNSIMEXTR00DD", "get Wi-Fi list"); }))
        << tail();
    // The list shows the camera's encrypted network; a click on it asks for the password.
    screenshot("extras_program_networks_1440x760.png");
    // The row shows once the camera's answer is in: clicked until the dialog opens. Connect
    // shows in the accent colour, dimmed while the field is empty.
    bool asked = false;
    for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
        ASSERT_TRUE(clickAt(kFirstNetwork));
        asked = waitForPixel(kConnect, isAccentLine, "extras_program_password_1440x760.png", kScreenWaitMs / 4);
    }
    ASSERT_TRUE(asked) << "no password dialog";
    ASSERT_TRUE(clickAt(kPasswordField));
    ASSERT_TRUE(xdotool({"type", "--delay", "40", QString::fromLatin1(kPassword)}));
    // Masked: the field shows one bullet a character, for any text.
    const auto bulletsShown = [&](int n, const QString& name) {
        return vn::test::waitUntil([&] { return bullets(screenshot(name)) == n; }, kScreenWaitMs);
    };
    EXPECT_TRUE(bulletsShown(kPassword.size(), "extras_program_password_1440x760.png"));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "40", "xW1"}));
    EXPECT_TRUE(bulletsShown(3, "extras_program_password_other_1440x760.png"));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "40", QString::fromLatin1(kPassword)}));
    ASSERT_TRUE(bulletsShown(kPassword.size(), "extras_program_password_1440x760.png"));

    // Connect: the join goes to the camera over USB and the waiting dialog holds.
    ASSERT_TRUE(clickUntil(kConnect, [&] { return hasSimCommand(out, "VNSIMEXTR00DD", "connect Wi-Fi"); })) << tail();
    EXPECT_TRUE(out.contains("[WirelessDeviceModel] connectedNetwork, deviceKey: " + kWifiKey + " ssid: SimNet"))
        << tail();
    screenshot("extras_program_waiting_1440x760.png");
    EXPECT_TRUE(waitForPixel(
        kWaitingCancel, [](const QColor& c) { return c.lightness() > 25; }, "extras_program_waiting_1440x760.png"));
    ASSERT_TRUE(clickUntil(kWaitingCancel, [&] { return out.contains("updateDeviceIsInConfigWireless false"); }))
        << tail();
    // The network list and the candidates stay under it: the list's Cancel, then "Use USB"
    // takes the camera over USB.
    ASSERT_TRUE(waitForPixel(
        kNetworksCancel, [](const QColor& c) { return c.lightness() > 25; }, "extras_program_networks_1440x760.png"));
    ASSERT_TRUE(clickAt(kNetworksCancel));
    const QString bothSaved = QString("%1:1 %2:1").arg(QString(kWifiKey), QString(kMicCamKey));
    const bool usb = clickUntil(kUseUsb, [&] { return savedKeys(home) == bothSaved; });
    screenshot("extras_program_usb_1440x760.png");
    ASSERT_TRUE(usb) << savedKeys(home).toStdString();
    // The microphone camera stays (or is made again) the controlled one.
    const QByteArray toMicCam = "[VideoDeviceVM] changeControlledDeviceKey: \"" + kMicCamKey + "\"";
    const QByteArray toWifiCam = "[VideoDeviceVM] changeControlledDeviceKey: \"" + kWifiKey + "\"";
    if (out.lastIndexOf(toWifiCam) > out.lastIndexOf(toMicCam)) {
        ASSERT_TRUE(clickUntil(tile(0), [&] { return out.lastIndexOf(toMicCam) > out.lastIndexOf(toWifiCam); }))
            << tail();
    }

    // ---- Microphone. The panel on the Assistance tab turns the level monitor on; the
    // scenario's tone makes the level rise.
    qsizetype from = out.size();
    const auto since = [&](const QByteArray& text) { return out.indexOf(text, from) >= 0; };
    ASSERT_TRUE(clickUntil(kAssistanceTab, [&] { return since("[AudioLevel] enableAudioLevelMonitor: true"); }))
        << tail();
    EXPECT_TRUE(waitUntil([&] { return since("[AudioLevel] mic level -> active"); })) << tail();
    screenshot("extras_program_mic_1440x760.png");
    // Volume 55 by the keyboard from the slider's low end.
    ASSERT_TRUE(clickAt(kVolumeLow));
    ASSERT_TRUE(xdotool({"key", "--repeat", "5", "--delay", "20", "Left"}));
    ASSERT_TRUE(xdotool({"key", "--repeat", "55", "--delay", "20", "Right"}));
    EXPECT_TRUE(waitUntil([&] { return since("to UacManage::sendSetMicVolume,volumeLevel: 0.55"); })) << tail();
    // Leaving the tab hides the panel: the monitor goes off.
    from = out.size();
    ASSERT_TRUE(clickUntil(kViewTab, [&] { return since("[AudioLevel] enableAudioLevelMonitor: false"); })) << tail();
    EXPECT_TRUE(waitUntil([&] { return since("[AudioLevel] mic level -> silent"); })) << tail();

    // ---- SD card. The Wi-Fi camera, now on USB, controlled: its card's formats.
    from = out.size();
    ASSERT_TRUE(clickUntil(tile(1), [&] { return since(toWifiCam); })) << tail();
    // Its card has one more row (the MAC address): the tabs sit lower. The Assistance tab
    // holds its (wireless) microphone panel and the SD recording module.
    // The tab is chosen once its underline shows.
    bool onTab = false;
    for (int attempt = 0; attempt < 4 && !onTab; ++attempt) {
        ASSERT_TRUE(clickAt(kWifiCamAssistanceTab));
        onTab = waitForLine(kWifiCamAssistanceTab + QPoint(0, 17), isAccentLine, "extras_program_sd_1440x760.png",
                            kScreenWaitMs / 4);
    }
    ASSERT_TRUE(onTab) << "the Assistance tab did not open";
    EXPECT_TRUE(waitUntil([&] { return since("[SdCardOptVM] support param width: 1280 height: 720 fps: 30"); }))
        << tail();
    // The SD module sits at the tab's end: a taller window shows it whole.
    // The card ends above the output bar; 1120 px (past the screen's foot) leave the SD
    // module unscrolled.
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1440", "1120"}));
    ASSERT_TRUE(waitForLine(kWifiCamAssistanceTab + QPoint(0, 17), isAccentLine, "extras_program_sd_1440x1120.png",
                            kScreenWaitMs));
    // The card's formats: 1080P and 720P (854x480 has no label), 30 and 25 FPS; the
    // camera's empty record was mended to the first of each.
    ASSERT_TRUE(waitForPixel(kSd1080p, isAccentLine, "extras_program_sd_1440x1120.png")) << "no SD resolutions";
    EXPECT_TRUE(waitForPixel(kSd30Fps, isAccentLine, "extras_program_sd_1440x1120.png")) << "no SD frame rates";
    EXPECT_TRUE(waitForPixel(
        kSd25Fps, [](const QColor& c) { return c.lightness() > 25 && !isAccentLine(c); },
        "extras_program_sd_1440x1120.png"))
        << "no 25 FPS";
    // 720P sends the record to the camera; its answer marks the button.
    from = out.size();
    ASSERT_TRUE(clickUntil(kSd720p, [&] {
        return since("hidCmdSendSetSdRecordInfo,videoFps: 30 | videoWidth: 1280 | videoHeight: 720");
    })) << tail();
    EXPECT_TRUE(waitUntil([&] { return hasSimCommand(out.mid(from), "VNSIMEXTR00DD", "set record info"); })) << tail();
    EXPECT_TRUE(waitForPixel(kSd720p, isAccentLine, "extras_program_sd_1440x1120.png")) << "720P not marked";
    // The switch starts recording on the camera.
    from = out.size();
    const auto recordStarted = [&] {
        for (const QByteArray& line : out.mid(from).split('\n'))
            if (line.contains("[sim] camera VNSIMEXTR00DD command ") && line.contains("\"set record state\" payload") &&
                line.contains(" 01 at "))
                return true;
        return false;
    };
    ASSERT_TRUE(clickUntil(kSdRecordSwitch, recordStarted)) << tail();
    QElapsedTimer recording;
    recording.start();
    screenshot("extras_program_sd_recording_1440x1120.png");
    // The recording time is the camera's: asked of it, rising, never ahead of the time
    // that has passed since the camera started.
    EXPECT_TRUE(waitUntil([&] { return lastRecordSeconds(out) >= 3; })) << tail();
    EXPECT_LE(lastRecordSeconds(out), recording.elapsed() / 1000 + 2);
    EXPECT_TRUE(hasSimCommand(out.mid(from), "VNSIMEXTR00DD", "get record duration")) << tail();

    // ---- The card's space on the Status tab: the simulated card holds 1 GiB of 30 GiB.
    bool onStatus = false;
    for (int attempt = 0; attempt < 4 && !onStatus; ++attempt) {
        ASSERT_TRUE(clickAt(kWifiCamStatusTab));
        onStatus = waitForLine(kWifiCamStatusTab + QPoint(0, 17), isAccentLine, "extras_program_status_1440x1120.png",
                               kScreenWaitMs / 4);
    }
    ASSERT_TRUE(onStatus) << "the Status tab did not open";
    EXPECT_TRUE(waitUntil([&] { return cardOf(out, kWifiKey) == "True 1073741824 32212254720 1.00 GB / 30.00 GB"; }))
        << cardOf(out, kWifiKey).toStdString();
    // The same page at the smallest window the program allows, and back; laid out again
    // once the page's own margin shows at the window's right end.
    const auto pageMargin = [](const QColor& c) { return c.lightness() > 25 && c.lightness() < 40; };
    // The same margin under a modal dialog's backdrop (black at 60 %), darker than the
    // card beside it under the backdrop (lightness 18) and the black outside the window.
    const auto dimmedPageMargin = [](const QColor& c) { return c.lightness() >= 9 && c.lightness() <= 15; };
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(waitForPixel(QPoint(1118, 300), pageMargin, "extras_program_status_1124x580.png"));
    // The narrower camera grid moves the card and its tabs to the left.
    EXPECT_TRUE(waitForLine(kWifiCamStatusTab - QPoint(108, -17), isAccentLine, "extras_program_status_1124x580.png",
                            kScreenWaitMs));
    // The microphone panel and the SD recording module there too (looked at, not measured).
    ASSERT_TRUE(clickAt(kWifiCamAssistanceTab - QPoint(108, 0)));
    EXPECT_TRUE(waitForLine(kWifiCamAssistanceTab - QPoint(108, -17), isAccentLine,
                            "extras_program_assistance_1124x580.png", kScreenWaitMs));
    ASSERT_TRUE(clickAt(kWifiCamStatusTab - QPoint(108, 0)));
    EXPECT_TRUE(waitForLine(kWifiCamStatusTab - QPoint(108, -17), isAccentLine, "extras_program_status_1124x580.png",
                            kScreenWaitMs));
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1440", "760"}));
    ASSERT_TRUE(waitForPixel(QPoint(1434, 300), pageMargin, "extras_program_status_1440x760.png"));
    ASSERT_TRUE(waitForLine(kWifiCamStatusTab + QPoint(0, 17), isAccentLine, "extras_program_status_1440x760.png",
                            kScreenWaitMs));

    // ---- Firmware upgrade of the R4720, offered 9.8.7 by the server.
    EXPECT_TRUE(server.requests().contains("POST /api/v3/firmware/models/R4720"));
    from = out.size();
    ASSERT_TRUE(clickUntil(tile(0), [&] { return since(toMicCam); })) << tail();
    const QByteArray lockedMicCam = "[drive] upgrading key \"" + kMicCamKey + "\"";
    ASSERT_TRUE(clickUntil(kFirmwareRowButton, [&] { return since(lockedMicCam); })) << tail();
    EXPECT_TRUE(waitForPixel(kUpgradeStart, isAccentLine, "extras_program_upgrade_1440x760.png")) << "no Upgrade";
    // The package folder for another model: chosen, inspected, and the confirmation names
    // the package's PID; Cancel starts nothing.
    ASSERT_TRUE(clickAt(kOfflineFolderButton));
    ASSERT_TRUE(waitForPixel(
        kChooserBody, [](const QColor& c) { return c.lightness() > 200; }, "extras_program_chooser_1440x760.png"));
    const QByteArray inspected = "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, level: modelChange blocking: true "
                                 "target: 0x00dd current: 0x0116 fileCount: 6";
    bool chosen = false;
    for (int attempt = 0; attempt < 4 && !chosen; ++attempt) {
        ASSERT_TRUE(clickAt(kChooserFirstRow));
        ASSERT_TRUE(clickAt(kChooserOpen));
        chosen = waitUntil([&] { return since("[FirmwareUpgradeVM] inspectOfflineFirmwareDir"); }, kLogWaitMs / 8);
    }
    ASSERT_TRUE(chosen && since(inspected)) << tail();
    // The warning shown: the model-change text with the package's PID in it.
    const QByteArray confirmation =
        "[DeviceExtras] offline upgrade asks for confirmation, level: modelChange pid: 0X00DD text: ";
    ASSERT_TRUE(waitUntil([&] { return since(confirmation); })) << tail();
    const qsizetype askedAt = out.indexOf(confirmation, from) + confirmation.size();
    EXPECT_TRUE(out.mid(askedAt, out.indexOf('\n', askedAt) - askedAt).contains("0X00DD")) << tail();
    screenshot("extras_program_offline_confirm_1440x760.png");
    ASSERT_TRUE(clickUntil(kConfirmCancel, [&] { return since("[DeviceExtras] offline upgrade declined"); })) << tail();
    EXPECT_TRUE(waitForPixel(kUpgradeStart, isAccentLine, "extras_program_upgrade_1440x760.png"));
    EXPECT_FALSE(since("upgradeFirmwareOfflineDir")) << tail();
    EXPECT_FALSE(since("[drive] upgrade status")) << tail();
    // The online upgrade: accepted by the framework, the dialog follows it, and the
    // offer's six files are fetched.
    ASSERT_TRUE(clickUntil(kUpgradeStart, [&] { return since("[drive] upgrade status 1"); })) << tail();
    EXPECT_TRUE(since("[HidConfigManage] upgradeFirmware localInfo: sn: VNSIMEXTR0116")) << tail();
    const auto fetched = [&] {
        int n = 0;
        for (const QString& r : server.requests())
            n += r.startsWith("GET /") && r.contains("/fw/20240607_153012_");
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return fetched() == 6; })) << server.requests().join('\n').toStdString();
    EXPECT_TRUE(waitForPixel(kUpgradeProgressBar, isProgressBar, "extras_program_upgrading_1440x760.png"))
        << "no progress bar";
    // The dialog stays centred, whole, in the smallest window.
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(waitForPixel(QPoint(1118, 500), dimmedPageMargin, "extras_program_upgrading_1124x580.png"));
    EXPECT_TRUE(waitForPixel(kUpgradeProgressBar - QPoint(720 - 562, 380 - 290), isProgressBar,
                             "extras_program_upgrading_1124x580.png"))
        << "no progress bar at 1124x580";
    // The camera still on its old main-chip version while the files come in.
    EXPECT_FALSE(since("[sim] fic760x VNSIMEXTR0116 runs firmware version 0x0987")) << tail();
    // The last file in: the main chip takes the image, restarts into it and the camera
    // comes back on the bus; the other stages are not needed, the upgrade succeeds.
    EXPECT_FALSE(since("[drive] upgrade status 3")) << "failed before its files were in";
    server.put("release", {});
    ASSERT_TRUE(waitUntil([&] { return since("[drive] upgrade status 2") || since("[drive] upgrade status 3"); }))
        << tail();
    ASSERT_TRUE(since("[drive] upgrade status 2")) << tail();
    EXPECT_FALSE(since("[drive] upgrade status 3")) << tail();
    EXPECT_TRUE(since("UsbCamera upgrade success.")) << tail();
    EXPECT_TRUE(since("device restart complete, fic760x upgrade succeed!")) << tail();
    // The simulator's own account: the chip restarted from its flash running 9.8.7.
    EXPECT_TRUE(since("[sim] fic760x VNSIMEXTR0116 runs firmware version 0x0987")) << tail();
    ASSERT_TRUE(waitUntil([&] { return since("[DeviceExtras] upgrade dialog shows: "); })) << tail();
    const QByteArray shows = "[DeviceExtras] upgrade dialog shows: ";
    const qsizetype shownAt = out.indexOf(shows, from) + shows.size();
    EXPECT_FALSE(out.mid(shownAt, out.indexOf('\n', shownAt) - shownAt).trimmed().isEmpty()) << tail();
    // The bar gone from the screen: the end state is drawn.
    EXPECT_TRUE(waitForPixel(
        kUpgradeProgressBar - QPoint(720 - 562, 380 - 290), [](const QColor& c) { return !isProgressBar(c); },
        "extras_program_upgrade_done_1124x580.png"))
        << "the bar stays";
    // Back on the bus the camera is asked its main chip's version (sub-device 1) again,
    // which it now answers from the chip's new firmware.
    const qsizetype ranAt = out.indexOf("[sim] fic760x VNSIMEXTR0116 runs firmware version 0x0987", from);
    const auto askedMainVersion = [&] {
        for (const QByteArray& line : out.mid(ranAt).split('\n'))
            if (line.contains("[sim] camera VNSIMEXTR0116 command 09 21 00 04 \"get version\""))
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(askedMainVersion)) << tail();
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1440", "760"}));
    ASSERT_TRUE(waitForPixel(QPoint(1434, 300), dimmedPageMargin, "extras_program_upgrade_done_1440x760.png"));
    screenshot("extras_program_upgrade_done_1440x760.png");
    // OK ends the session and releases the device.
    from = out.size();
    ASSERT_TRUE(clickUntil(kUpgradeOk, [&] { return since("[drive] upgrade status 0"); })) << tail();
    EXPECT_TRUE(waitUntil([&] { return since("[drive] upgrading key \"\""); })) << tail();

    // No line of the whole run holds the password.
    EXPECT_FALSE(app.output().contains(kPassword));

    ASSERT_TRUE(app.terminatesWith(0));
}
