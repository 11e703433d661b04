// The program with the device-extras scenario under Xvfb, in a private home, driven by the
// mouse: the Wi-Fi-capable camera plugged in opens the candidates listing it, "UseNetwork"
// asks the camera for its networks and lists them, a typed password is masked and the join
// request carries it to the camera without any log line holding it; the microphone panel
// turns the level monitor on and off, and volume 55 reaches the simulated microphone as
// 0.55; the Wi-Fi camera taken over USB shows its SD card's formats, 720P is sent and the
// switch starts recording.
#include "VnTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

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
constexpr QPoint kVolumeLow(748, 443);
constexpr QPoint kWifiCamAssistanceTab(823, 388);
// The SD module on that tab in the 1440x1060 window.
constexpr QPoint kSd1080p(670, 783);
constexpr QPoint kSd720p(725, 783);
constexpr QPoint kSd30Fps(669, 849);
constexpr QPoint kSd25Fps(735, 849);
constexpr QPoint kSdRecordSwitch(673, 953);
constexpr int kPageLeft = 180;
constexpr int kPageTop = 48;
constexpr int kLogWaitMs = 120000;
constexpr int kScreenWaitMs = 60000;

QPoint tile(int i)
{
    return {kPageLeft + 12 + 8 + 68 + i * 136, kPageTop + 48 + 12 + 8 + 58};
}

bool run(const QString& program, const QStringList& args)
{
    QProcess q;
    q.start(program, args);
    return q.waitForFinished(60000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

bool xdo(const QStringList& args)
{
    return run("xdotool", args);
}

bool click(QPoint at)
{
    return xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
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

// The accent colour, also dimmed.
bool isAccentLine(const QColor& c)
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
QString savedKeys(const vn::test::PrivateHome& home)
{
    const QString path = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    if (!QFile::exists(path))
        return {};
    QProcess q;
    q.start(
        "/usr/bin/python3",
        {"-c",
         "import json,sys; d=json.load(open(sys.argv[1])); "
         "print(' '.join(sorted('%s:%s' % (k, v.get('connectedType')) for k,v in d.items() if isinstance(v,dict))))",
         path});
    if (!q.waitForFinished(20000) || q.exitCode() != 0)
        return {};
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(DeviceExtrasProgram, WifiMicrophoneAndSdCard)
{
    QTemporaryDir tmp;
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    env.insert("VN_SIMULATE", "device-extras");
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    const auto waitUntil = [&](const std::function<bool()>& done, int ms = kLogWaitMs) {
        return vn::test::waitUntil(
                   [&] {
                       out += p.readAll();
                       return done() || p.state() == QProcess::NotRunning;
                   },
                   ms) &&
               done();
    };
    // A click a held-up program may lose: clicked again until `done`.
    const auto clickUntil = [&](QPoint at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click(at))
                return false;
            if (waitUntil(done, kLogWaitMs / 4))
                return true;
        }
        return false;
    };
    const auto tail = [&] { return out.right(4000).toStdString(); };
    // The whole log lands beside the screenshots, whatever the outcome.
    struct LogFile {
        const QByteArray& out;
        ~LogFile()
        {
            QFile f(shotPath("extras_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
        }
    } logFile{out};

    ASSERT_TRUE(waitUntil([&] { return savedKeys(home) == QString(kMicCamKey) + ":1"; })) << tail();
    ASSERT_TRUE(click(kDevicesButton));

    // ---- Wi-Fi provisioning. The camera plugged in again while the page is up: the
    // candidates list it.
    const QByteArray notice = "[VideoDeviceVM] wireless camera not in the list, deviceKey: \"" + kWifiKey + "\"";
    ASSERT_TRUE(waitUntil([&] { return out.count(notice) >= 2; })) << tail();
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
        ASSERT_TRUE(click(kFirstNetwork));
        asked = waitForPixel(kConnect, isAccentLine, "extras_program_password_1440x760.png", kScreenWaitMs / 4);
    }
    ASSERT_TRUE(asked) << "no password dialog";
    ASSERT_TRUE(click(kPasswordField));
    ASSERT_TRUE(xdo({"type", "--delay", "40", QString::fromLatin1(kPassword)}));
    // Masked: the field shows one bullet a character, for any text.
    const auto bulletsShown = [&](int n, const QString& name) {
        return vn::test::waitUntil([&] { return bullets(screenshot(name)) == n; }, kScreenWaitMs);
    };
    EXPECT_TRUE(bulletsShown(kPassword.size(), "extras_program_password_1440x760.png"));
    ASSERT_TRUE(xdo({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdo({"type", "--delay", "40", "xW1"}));
    EXPECT_TRUE(bulletsShown(3, "extras_program_password_other_1440x760.png"));
    ASSERT_TRUE(xdo({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdo({"type", "--delay", "40", QString::fromLatin1(kPassword)}));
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
    ASSERT_TRUE(click(kNetworksCancel));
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
    screenshot("extras_program_mic_1440x760.png");
    EXPECT_TRUE(waitUntil([&] { return since("[AudioLevel] mic level -> active"); })) << tail();
    // Volume 55 by the keyboard from the slider's low end.
    ASSERT_TRUE(click(kVolumeLow));
    ASSERT_TRUE(xdo({"key", "--repeat", "5", "--delay", "20", "Left"}));
    ASSERT_TRUE(xdo({"key", "--repeat", "55", "--delay", "20", "Right"}));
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
        ASSERT_TRUE(click(kWifiCamAssistanceTab));
        onTab = waitForLine(kWifiCamAssistanceTab + QPoint(0, 17), isAccentLine, "extras_program_sd_1440x760.png",
                            kScreenWaitMs / 4);
    }
    ASSERT_TRUE(onTab) << "the Assistance tab did not open";
    EXPECT_TRUE(waitUntil([&] { return since("[SdCardOptVM] support param width: 1280 height: 720 fps: 30"); }))
        << tail();
    // The SD module sits at the tab's end: a taller window shows it whole.
    ASSERT_TRUE(xdo({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1440", "1060"}));
    ASSERT_TRUE(waitForLine(kWifiCamAssistanceTab + QPoint(0, 17), isAccentLine, "extras_program_sd_1440x1060.png",
                            kScreenWaitMs));
    // The card's formats: 1080P and 720P (854x480 has no label), 30 and 25 FPS; the
    // camera's empty record was mended to the first of each.
    ASSERT_TRUE(waitForPixel(kSd1080p, isAccentLine, "extras_program_sd_1440x1060.png")) << "no SD resolutions";
    EXPECT_TRUE(waitForPixel(kSd30Fps, isAccentLine, "extras_program_sd_1440x1060.png")) << "no SD frame rates";
    EXPECT_TRUE(waitForPixel(
        kSd25Fps, [](const QColor& c) { return c.lightness() > 25 && !isAccentLine(c); },
        "extras_program_sd_1440x1060.png"))
        << "no 25 FPS";
    // 720P sends the record to the camera; its answer marks the button.
    from = out.size();
    ASSERT_TRUE(clickUntil(kSd720p, [&] {
        return since("hidCmdSendSetSdRecordInfo,videoFps: 30 | videoWidth: 1280 | videoHeight: 720");
    })) << tail();
    EXPECT_TRUE(waitUntil([&] { return hasSimCommand(out.mid(from), "VNSIMEXTR00DD", "set record info"); })) << tail();
    EXPECT_TRUE(waitForPixel(kSd720p, isAccentLine, "extras_program_sd_1440x1060.png")) << "720P not marked";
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
    screenshot("extras_program_sd_recording_1440x1060.png");

    // No line of the whole run holds the password.
    out += p.readAll();
    EXPECT_FALSE(out.contains(kPassword));

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);
}
