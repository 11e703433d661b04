// The program itself under Xvfb with the simulated gimbal camera and the hotkeys stored
// on and system-wide: xdotool types Alt+T, which toggles the camera's tracking mode; a
// second X client holding Alt+T makes only that hotkey fail to register.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#ifndef VN_GRAB_CLIENT
#error "VN_GRAB_CLIENT names the X client that holds Alt+T"
#endif

namespace {

const QByteArray kKey = "278_12943_VNSIM4720001";
const QByteArray kFailed = "Hotkey registration failed:";

// The program with the hotkeys stored on and system-wide. Its output is read by a thread of
// its own: while the test waits on xdotool the program's logging, and with it the thread
// that times the repeats, never blocks on a full pipe.
class HotkeyRun {
public:
    // The scenario the program sees; savedList, when given, is the saved device list it starts with.
    explicit HotkeyRun(const char* scenario = "gimbal-camera", const QByteArray& savedList = {})
    {
        if (!savedList.isEmpty()) {
            QDir().mkpath(home_.appDataDir());
            QFile list(home_.appDataDir() + "/wiressDeviceListConfig.json");
            EXPECT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(savedList);
        }
        QDir().mkpath(home_.configHome() + "/vantrel");
        QFile settings(home_.configHome() + "/vantrel/vantrel_app_studio.conf");
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nisHotkeyOpenV2=true\nisGlobalUsedV2=true\n");
        settings.close();
        home_.setEnv("QT_QPA_PLATFORM", "xcb");
        home_.setScenario(scenario);
        EXPECT_TRUE(run_.start());
    }

    bool waitFor(const QByteArray& text, int timeoutMs = 40000, int count = 1)
    {
        return run_.waitForOutput(text, timeoutMs, count);
    }
    // What the program printed so far.
    const QByteArray& out() { return run_.output(); }
    const QByteArray& poll() { return run_.output(); }
    bool stop()
    {
        const ::testing::AssertionResult clean = run_.terminatesWith(0);
        EXPECT_TRUE(clean);
        return clean;
    }

private:
    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

void xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

}  // namespace

TEST(HotkeyProgram, AltTTogglesTrackingOfTheControlledCamera)
{
    HotkeyRun run;
    ASSERT_TRUE(run.waitFor("[HID][ConfigInit] finish deviceKey= " + kKey)) << run.out().toStdString();
    ASSERT_TRUE(run.waitFor("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey + "\""))
        << run.out().toStdString();
    EXPECT_FALSE(run.out().contains(kFailed)) << run.out().toStdString();

    xdotool({"key", "alt+t"});
    ASSERT_TRUE(run.waitFor("hidCmdSendSetDeviceMode,deviceMode: 1", 15000)) << run.out().toStdString();
    // The camera's answer lands in the registry; the next press turns tracking off.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            xdotool({"key", "alt+t"});
            return run.waitFor("hidCmdSendSetDeviceMode,deviceMode: 0", 2000);
        },
        20000))
        << run.out().toStdString();
    EXPECT_TRUE(run.stop());
}

TEST(HotkeyProgram, KeyHeldByAnotherClientFailsOnlyThatHotkey)
{
    vn::test::ChildProcess other;
    ASSERT_TRUE(other.start(VN_GRAB_CLIENT));
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readAllStandardOutput().trimmed(), "grabbed");

    HotkeyRun run;
    ASSERT_TRUE(run.waitFor(kFailed)) << run.out().toStdString();
    ASSERT_TRUE(run.waitFor("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey + "\""))
        << run.out().toStdString();
    EXPECT_EQ(run.out().count(kFailed), 1) << run.out().toStdString();
    EXPECT_TRUE(run.out().contains("Hotkey registration failed: \"tracking\"")) << run.out().toStdString();
    EXPECT_TRUE(run.stop());
    other.terminate();
    EXPECT_TRUE(other.waitForFinished(10000));
}

namespace {

const QByteArray kPtzKey = "278_12943_VNSIMHOTKEY116";
const QByteArray kWebcamKey = "337_12943_VNSIMHOTKEY151";

// Both cameras saved, the PTZ camera with three presets (the third at yaw 30, pitch 15).
QByteArray twoCamerasSavedList()
{
    return R"({
  "278_12943_VNSIMHOTKEY116": {
    "connectedType": 1, "deviceKey": "278_12943_VNSIMHOTKEY116", "deviceSn": "VNSIMHOTKEY116",
    "deviceType": 278, "productId": 278, "realProductId": 278, "productName": "R4720",
    "presetPosConfig": [
      { "presetPosKey": "preset-a", "yawPos": 10, "pitchPos": 5, "zoomValue": -1 },
      { "presetPosKey": "preset-b", "yawPos": 20, "pitchPos": -5, "zoomValue": -1 },
      { "presetPosKey": "preset-c", "yawPos": 30, "pitchPos": 15, "zoomValue": -1 }
    ]
  },
  "337_12943_VNSIMHOTKEY151": {
    "connectedType": 1, "deviceKey": "337_12943_VNSIMHOTKEY151", "deviceSn": "VNSIMHOTKEY151",
    "deviceType": 337, "productId": 337, "realProductId": 337, "productName": "Webcam"
  }
})";
}

// One command the simulated PTZ camera answered, as it logs it.
struct CameraCommand {
    QString function;
    QString payload;  // hex bytes, space separated
    qint64 atMs = 0;
};

std::vector<CameraCommand> cameraCommands(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral(
        R"re(\[sim\] camera VNSIMHOTKEY116 command [0-9a-f ]+ "([^"]*)" payload ([0-9a-f ]*) at (\d+) ms)re"));
    std::vector<CameraCommand> list;
    auto it = line.globalMatch(QString::fromUtf8(out));
    while (it.hasNext()) {
        const auto m = it.next();
        list.push_back({m.captured(1), m.captured(2).trimmed(), m.captured(3).toLongLong()});
    }
    return list;
}

// The lines of out that contain needle, for failure messages.
std::string linesWith(const QByteArray& out, const QByteArray& needle)
{
    std::string text;
    for (const QByteArray& line : out.split('\n'))
        if (line.contains(needle))
            text += line.toStdString() + "\n";
    return text;
}

QByteArray lastControlled(const QByteArray& out)
{
    static const QByteArray mark = "EMIT controlledDeviceChanged.controlledDeviceKey: \"";
    const qsizetype at = out.lastIndexOf(mark);
    if (at < 0)
        return {};
    const qsizetype from = at + mark.size();
    return out.mid(from, out.indexOf('"', from) - from);
}

// Both cameras connected and one of them controlled, every hotkey registered.
::testing::AssertionResult bothCamerasUp(HotkeyRun& run)
{
    for (const QByteArray& line : {"[HID][ConfigInit] finish deviceKey= " + kPtzKey,
                                   "EMIT sigDeviceConnectedStaChanged,deviceKey: \"" + kWebcamKey +
                                       "\" | newConnectedType: 1 | newConnectedSta: 1",
                                   QByteArray("EMIT controlledDeviceChanged.controlledDeviceKey: \"")})
        if (!run.waitFor(line))
            return ::testing::AssertionFailure() << "no " << line.constData() << "\n"
                                                 << run.out().right(3000).constData();
    if (run.out().contains(kFailed))
        return ::testing::AssertionFailure() << run.out().constData();
    return ::testing::AssertionSuccess();
}

}  // namespace

// Two cameras, the hotkeys stored on and system-wide: Ctrl+Alt+digit picks the camera by
// display order; Alt+Up held moves the PTZ camera at the press, about 350 ms later and then
// about every 100 ms until the release (times from the camera); Alt+KP_3 recalls the third
// stored preset.
TEST(HotkeyProgram, TwoCamerasSwitchMoveAndRecall)
{
    HotkeyRun run("two-cameras", twoCamerasSavedList());
    ASSERT_TRUE(bothCamerasUp(run));

    // Ctrl+Alt+1 and Ctrl+Alt+2 pick the two cameras by display order, one each.
    const auto changes = [&] { return run.poll().count("EMIT controlledDeviceChanged.controlledDeviceKey:"); };
    qsizetype seen = changes();
    xdotool({"key", "ctrl+alt+1"});
    vn::test::waitUntil([&] { return changes() > seen; }, 3000);  // no change when it is controlled already
    const QByteArray first = lastControlled(run.out());
    xdotool({"key", "ctrl+alt+2"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return lastControlled(run.poll()) != first; }, 15000))
        << linesWith(run.out(), "ontrolledDevice");
    const QByteArray second = lastControlled(run.out());
    EXPECT_TRUE((first == kPtzKey && second == kWebcamKey) || (first == kWebcamKey && second == kPtzKey))
        << first.toStdString() << " " << second.toStdString();
    seen = changes();
    xdotool({"key", "ctrl+alt+1"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return lastControlled(run.poll()) == first; }, 15000))
        << linesWith(run.out(), "ontrolledDevice");
    EXPECT_EQ(changes(), seen + 1);
    if (first != kPtzKey) {
        xdotool({"key", "ctrl+alt+2"});
        ASSERT_TRUE(vn::test::waitUntil([&] { return lastControlled(run.poll()) == kPtzKey; }, 15000))
            << linesWith(run.out(), "ontrolledDevice");
    }

    // Alt+Up held 1.2 s.
    const qsizetype before = run.poll().size();
    xdotool({"keydown", "alt+Up", "sleep", "1.2", "keyup", "alt+Up"});
    // Alt+KP_3 afterwards: the third preset, whose motor moves also mark the end of the hold.
    xdotool({"key", "alt+KP_3"});
    ASSERT_TRUE(run.waitFor(
        "EMIT sigRemoteAppliedPresetPos, deviceKey: \"" + kPtzKey + "\" | presetPosKey: \"preset-c\"", 15000))
        << run.out().right(3000).toStdString();
    const auto commands = [&] { return cameraCommands(run.poll().mid(before)); };
    // Yaw (axis 1) to 30.0 and pitch (axis 2) to 15.0, little-endian floats.
    const auto recalled = [&] {
        bool yaw = false;
        bool pitch = false;
        for (const CameraCommand& c : commands()) {
            yaw = yaw || (c.function == "set motor position" && c.payload == "01 00 00 f0 41");
            pitch = pitch || (c.function == "set motor position" && c.payload == "02 00 00 70 41");
        }
        return yaw && pitch;
    };
    ASSERT_TRUE(vn::test::waitUntil(recalled, 15000)) << linesWith(run.out().mid(before), "[sim] camera");

    std::vector<qint64> moves;
    qint64 recallAt = -1;
    for (const CameraCommand& c : commands()) {
        if (c.function == "set motor position" && recallAt < 0)
            recallAt = c.atMs;
        if (c.function == "move motor by") {
            EXPECT_EQ(c.payload, "02 00 00 80 3f");  // pitch by +1.0
            moves.push_back(c.atMs);
        }
    }
    // Press, ~350 ms, then every ~100 ms up to the release 1.2 s after the press. The times
    // are the camera's arrivals, so a send delayed on its way shortens the gap after it;
    // a busy GUI thread (the preview under Xvfb) makes repeats late, so the upper bounds
    // are wide.
    // At least the press, the first repeat and one more (a busy GUI thread lets fewer through).
    ASSERT_GE(moves.size(), 3u) << linesWith(run.out().mid(before), "[sim] camera");
    EXPECT_LE(moves.size(), 12u);
    EXPECT_LT(moves.back(), recallAt);
    const qint64 firstGap = moves[1] - moves[0];
    EXPECT_GE(firstGap, 200);  // clearly the first delay, not a 100 ms repeat
    EXPECT_LE(firstGap, 700);
    std::vector<qint64> gaps;
    for (size_t i = 2; i < moves.size(); ++i)
        gaps.push_back(moves[i] - moves[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps.front(), 60);  // each repeat reaches the camera, none merged or doubled
    EXPECT_LT(gaps[gaps.size() / 2], firstGap);
    EXPECT_LE(gaps[gaps.size() / 2], 250);
    EXPECT_LE(moves.back() - moves.front(), 1200 + 250);  // none after the release
    EXPECT_TRUE(run.stop());
}

// On the gimbal camera's lens zoom (100 to 500, step 1) Alt+= moves the lens by 20 (5 % of
// the range) per press up to 500, and only then the soft zoom by 0.1 up to 4.0; Alt+- takes
// the soft zoom back first and the lens after it. Each lens step is the value the camera
// read back into the registry; a second registration of the shared key would make two
// steps per press.
TEST(HotkeyProgram, AltEqualsStepsTheLensThenTheSoftZoom)
{
    HotkeyRun run;
    ASSERT_TRUE(run.waitFor("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey + "\""))
        << run.out().toStdString();
    ASSERT_TRUE(run.waitFor("writeJson] Info:")) << run.out().right(3000).toStdString();
    const QByteArray lensLine = "[UvcApply] write into device model | deviceKey: \"" + kKey + "\" | uvcKey: 10 | val: ";
    ASSERT_TRUE(run.waitFor(lensLine)) << run.out().right(3000).toStdString();
    const auto lensAfter = [&](qsizetype from, int value) {
        return vn::test::waitUntil(
            [&] { return run.poll().indexOf(lensLine + QByteArray::number(value) + " ", from) >= 0; }, 15000);
    };
    const auto softAfter = [&](qsizetype from, const QByteArray& value) {
        return vn::test::waitUntil(
            [&] {
                for (const QByteArray& line : run.poll().mid(from).split('\n'))
                    if (line.contains("writeJson] Info:") && line.contains(" softZoom:" + value + " "))
                        return true;
                return false;
            },
            15000);
    };
    const auto press = [&](const char* key) {
        const qsizetype from = run.poll().size();
        xdotool({"key", key});
        return from;
    };
    const qsizetype start = run.poll().size();
    for (int lens = 120; lens <= 500; lens += 20) {
        const qsizetype from = press("alt+equal");
        ASSERT_TRUE(lensAfter(from, lens)) << lens << "\n" << linesWith(run.out().mid(start), "uvcKey: 10");
    }
    for (int tenth = 11; tenth <= 40; ++tenth) {
        const QByteArray value = tenth % 10 ? QByteArray::number(tenth / 10.0, 'g', 3) : QByteArray::number(tenth / 10);
        const qsizetype from = press("alt+equal");
        ASSERT_TRUE(softAfter(from, value)) << value.constData() << "\n" << linesWith(run.out().mid(from), "softZoom");
    }
    // Nothing moved the lens past 500 or before the soft zoom ended.
    EXPECT_EQ(run.out().mid(start).count(lensLine), 20) << linesWith(run.out().mid(start), "uvcKey: 10");

    qsizetype from = press("alt+minus");
    ASSERT_TRUE(softAfter(from, "3.9")) << linesWith(run.out().mid(from), "softZoom");
    EXPECT_EQ(run.out().mid(from).indexOf(lensLine), -1) << "the lens moved before the soft zoom";
    EXPECT_EQ(run.out().mid(start).count(" softZoom:4.1 "), 0);
    EXPECT_TRUE(run.stop());
}

namespace {

// The PTZ camera with eight presets, preset-n at yaw 5n and pitch -n, and the webcam.
QByteArray eightPresetsSavedList()
{
    QByteArray presets;
    for (int n = 1; n <= 8; ++n)
        presets += QByteArray(n > 1 ? "," : "") + "{ \"presetPosKey\": \"preset-" + QByteArray::number(n) +
                   "\", \"yawPos\": " + QByteArray::number(5 * n) + ", \"pitchPos\": " + QByteArray::number(-n) +
                   ", \"zoomValue\": -1 }";
    return R"({
  "278_12943_VNSIMHOTKEY116": {
    "connectedType": 1, "deviceKey": "278_12943_VNSIMHOTKEY116", "deviceSn": "VNSIMHOTKEY116",
    "deviceType": 278, "productId": 278, "realProductId": 278, "productName": "R4720",
    "presetPosConfig": [ )" +
           presets + R"( ]
  },
  "337_12943_VNSIMHOTKEY151": {
    "connectedType": 1, "deviceKey": "337_12943_VNSIMHOTKEY151", "deviceSn": "VNSIMHOTKEY151",
    "deviceType": 337, "productId": 337, "realProductId": 337, "productName": "Webcam"
  }
})";
}

// A motor command's payload as the camera logs it: the axis byte, then the float's bytes
// (little-endian), in lower-case hex.
QString motorPayload(int axis, float value)
{
    const auto bits = std::bit_cast<quint32>(value);
    QString text = QString::asprintf("%02x", axis);
    for (int i = 0; i < 4; ++i)
        text += QString::asprintf(" %02x", (bits >> (8 * i)) & 0xFF);
    return text;
}

}  // namespace

// Every key combination of the table, pressed once each, with the effect it must have on
// the controlled camera: the device switch by display order (main and keypad digits of the
// two cameras), each zoom-in and zoom-out combination one
// lens step of 20 (5 % of 100..500), the four PTZ moves by one degree on their axis, the
// centring, the eight presets (main and keypad digits) and tracking on and off.
TEST(HotkeyProgram, EveryHotkeyOfTheTableActsOnTheControlledCamera)
{
    HotkeyRun run("two-cameras", eightPresetsSavedList());
    ASSERT_TRUE(bothCamerasUp(run));

    // Device switch: the action names the camera it picks; the registry then makes it
    // controlled (no change when it already is).
    const auto pickAndWait = [&](const char* keys, int n) -> QByteArray {
        const qsizetype from = run.poll().size();
        xdotool({"key", keys});
        const QByteArray mark = "hotkey switch device " + QByteArray::number(n) + " \"";
        EXPECT_TRUE(vn::test::waitUntil([&] { return run.poll().indexOf(mark, from) >= 0; }, 15000))
            << keys << "\n"
            << linesWith(run.out().mid(from), "witch");
        const qsizetype at = run.out().indexOf(mark, from) + mark.size();
        const QByteArray key = run.out().mid(at, run.out().indexOf('"', at) - at);
        EXPECT_TRUE(vn::test::waitUntil([&] { return lastControlled(run.poll()) == key; }, 15000))
            << keys << " " << key.toStdString() << "\n"
            << linesWith(run.out(), "ontrolledDevice");
        return key;
    };
    const QByteArray second = pickAndWait("ctrl+alt+2", 2);
    const QByteArray first = pickAndWait("ctrl+alt+1", 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QList<QByteArray>({kPtzKey, kWebcamKey}).contains(first)) << first.toStdString();
    EXPECT_EQ(pickAndWait("ctrl+alt+KP_2", 2), second);
    EXPECT_EQ(pickAndWait("ctrl+alt+KP_1", 1), first);
    if (first != kPtzKey)
        pickAndWait("ctrl+alt+2", 2);
    ASSERT_EQ(lastControlled(run.out()), kPtzKey);

    // Zoom: each combination one lens step, read back from the camera into the registry.
    ASSERT_TRUE(run.waitFor("writeJson] Info:")) << run.out().right(3000).toStdString();
    const QByteArray lensLine =
        "[UvcApply] write into device model | deviceKey: \"" + kPtzKey + "\" | uvcKey: 10 | val: ";
    int lens = 100;
    const struct {
        const char* keys;
        int step;
    } zooms[] = {{"alt+equal", 20},  {"alt+plus", 20},   {"alt+shift+equal", 20}, {"alt+shift+plus", 20},
                 {"alt+KP_Add", 20}, {"alt+minus", -20}, {"alt+KP_Subtract", -20}};
    for (const auto& z : zooms) {
        const qsizetype from = run.poll().size();
        xdotool({"key", z.keys});
        lens += z.step;
        ASSERT_TRUE(vn::test::waitUntil(
            [&] { return run.poll().indexOf(lensLine + QByteArray::number(lens) + " ", from) >= 0; }, 15000))
            << z.keys << " to " << lens << "\n"
            << linesWith(run.out().mid(from), "uvcKey: 10");
    }

    // PTZ moves by one degree, and the centring: yaw and pitch to 0, as the camera answered them.
    const struct {
        const char* keys;
        const char* function;
        QStringList payloads;
    } moves[] = {
        {"alt+Up", "move motor by", {motorPayload(2, 1.0f)}},
        {"alt+Down", "move motor by", {motorPayload(2, -1.0f)}},
        {"alt+Left", "move motor by", {motorPayload(1, 1.0f)}},
        {"alt+Right", "move motor by", {motorPayload(1, -1.0f)}},
        {"alt+z", "set motor position", {motorPayload(1, 0.0f), motorPayload(2, 0.0f)}},
    };
    for (const auto& m : moves) {
        const qsizetype from = run.poll().size();
        xdotool({"key", m.keys});
        const auto answered = [&] {
            QStringList missing = m.payloads;
            for (const CameraCommand& c : cameraCommands(run.poll().mid(from)))
                if (c.function == m.function)
                    missing.removeAll(c.payload);
            return missing.isEmpty();
        };
        ASSERT_TRUE(vn::test::waitUntil(answered, 15000))
            << m.keys << " " << m.payloads.join(", ").toStdString() << "\n"
            << linesWith(run.out().mid(from), "[sim] camera");
    }

    // Presets: the n-th stored preset, its yaw reaching the camera.
    for (int n = 1; n <= 8; ++n) {
        for (const QString& keys : {QString("alt+%1").arg(n), QString("alt+KP_%1").arg(n)}) {
            const qsizetype from = run.poll().size();
            xdotool({"key", keys});
            const QByteArray applied = "EMIT sigRemoteAppliedPresetPos, deviceKey: \"" + kPtzKey +
                                       "\" | presetPosKey: \"preset-" + QByteArray::number(n) + "\"";
            ASSERT_TRUE(vn::test::waitUntil([&] { return run.poll().indexOf(applied, from) >= 0; }, 15000))
                << keys.toStdString() << "\n"
                << linesWith(run.out().mid(from), "resetPos");
            const QString yaw = motorPayload(1, 5.0f * float(n));
            const auto reached = [&] {
                for (const CameraCommand& c : cameraCommands(run.poll().mid(from)))
                    if (c.function == "set motor position" && c.payload == yaw)
                        return true;
                return false;
            };
            ASSERT_TRUE(vn::test::waitUntil(reached, 15000)) << keys.toStdString() << " " << yaw.toStdString() << "\n"
                                                             << linesWith(run.out().mid(from), "[sim] camera");
        }
    }

    // Tracking on, then off once the camera's read-back of its mode is in the registry.
    const auto toggle = [&](int mode) {
        const qsizetype from = run.poll().size();
        xdotool({"key", "alt+t"});
        const QByteArray sent = "hidCmdSendSetDeviceMode,deviceMode: " + QByteArray::number(mode);
        const QByteArray readBack = "CMD_GET_DEVICE_MODE_VAL isSucced.deviceMode: " + QByteArray::number(mode);
        return vn::test::waitUntil(
            [&] {
                const qsizetype at = run.poll().indexOf(sent, from);
                return at >= 0 && run.out().indexOf(readBack, at) >= 0;
            },
            15000);
    };
    ASSERT_TRUE(toggle(1)) << linesWith(run.out(), "DeviceMode");
    ASSERT_TRUE(toggle(0)) << linesWith(run.out(), "DeviceMode");
    EXPECT_TRUE(run.stop());
}
