// The program with the remote-control scenario under Xvfb, in a private home with three
// presets saved on the PTZ camera: the receiver's scripted keys reach the cameras, as the
// simulated camera's command log and the program's log show. Up tapped and held, zoom at
// the lens maximum, the restore window, the preset cycle, privacy and back, mute, a
// recording ffprobe reads, then the picture-pan camera and a device key beyond the
// cameras.
#include "VnProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#ifndef VN_REMOTE_SCENARIO
#error "VN_REMOTE_SCENARIO names the scenario file"
#endif

namespace {

const QString kPtzKey = QStringLiteral("278_12943_VNSIMREMOTE116");
const QString kPanKey = QStringLiteral("199_12943_VNSIMREMOTE0C7");
// The scripted keys start here (ms after the simulation starts).
constexpr int kStart = 40000;
constexpr int kRunWaitMs = 240000;

// One command the PTZ camera answered, where the log has it.
struct Command {
    QString function;
    QByteArray payload;
    qint64 atMs = 0;
    qsizetype where = 0;
};

float floatAt(const QByteArray& payload, int offset)
{
    if (payload.size() < offset + 4)
        return NAN;
    quint32 u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | quint8(payload.at(offset + i));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::vector<Command> commands(const QString& log, const QString& serial, const QString& function)
{
    static const QRegularExpression line(
        QStringLiteral(R"re(\[sim\] camera (\S+) command [0-9a-f ]+ "([^"]*)" payload ([0-9a-f ]*) at (-?\d+) ms)re"));
    std::vector<Command> found;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) != serial || m.captured(2) != function)
            continue;
        found.push_back({m.captured(2), QByteArray::fromHex(m.captured(3).toLatin1()), m.captured(4).toLongLong(),
                         m.capturedStart()});
    }
    return found;
}

// Commands logged between two places of the log.
std::vector<Command> between(const std::vector<Command>& all, qsizetype from, qsizetype to)
{
    std::vector<Command> in;
    for (const Command& c : all)
        if (c.where > from && c.where < to)
            in.push_back(c);
    return in;
}

// Where the simulation logged a key event (-1: not yet).
qsizetype eventAt(const QString& log, int atMs, int key, bool down)
{
    return log.indexOf(QStringLiteral("[sim] event at %1 ms: key %2 %3")
                           .arg(atMs)
                           .arg(key)
                           .arg(down ? QStringLiteral("down") : QStringLiteral("up")));
}

qsizetype countBetween(const QString& log, const QString& needle, qsizetype from, qsizetype to)
{
    qsizetype n = 0;
    for (qsizetype i = log.indexOf(needle, from); i >= 0 && i < to; i = log.indexOf(needle, i + 1))
        ++n;
    return n;
}

std::string tail(const QByteArray& log)
{
    return log.right(4000).toStdString();
}

// Both cameras saved, three presets on the PTZ camera, as the program saves them.
bool seedPresets(const QString& dataHome)
{
    QJsonArray presets;
    for (int i = 0; i < 3; ++i) {
        QJsonObject p;
        p.insert("presetPosKey", QStringLiteral("preset%1").arg(i));
        p.insert("icon", QString());
        p.insert("yawPos", 10.0 * (i + 1));
        p.insert("pitchPos", double(i + 1));
        p.insert("zoomValue", -1);
        p.insert("isVirtualPreset", false);
        presets.append(p);
    }
    QJsonObject device;
    device.insert("deviceKey", kPtzKey);
    device.insert("deviceSn", QStringLiteral("VNSIMREMOTE116"));
    device.insert("deviceType", 0x0116);
    device.insert("productId", 0x0116);
    device.insert("connectedType", 1);
    device.insert("presetPosConfig", presets);
    // The saved list orders the cameras (its keys sorted): the picture-pan camera is
    // device one, the PTZ camera device two.
    QJsonObject pan;
    pan.insert("deviceKey", kPanKey);
    pan.insert("deviceSn", QStringLiteral("VNSIMREMOTE0C7"));
    pan.insert("deviceType", 0x00C7);
    pan.insert("productId", 0x00C7);
    pan.insert("connectedType", 1);
    QJsonObject root;
    root.insert(kPanKey, pan);
    root.insert(kPtzKey, device);
    const QString folder = dataHome + "/VANTREL STUDIO";
    if (!QDir().mkpath(folder))
        return false;
    QFile f(folder + "/wiressDeviceListConfig.json");
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(root).toJson()) > 0;
}

QString findRecording(const QString& under)
{
    static const QStringList kinds = {"*.mp4", "*.mov", "*.mkv", "*.flv", "*.ts"};
    for (QDirIterator it(under, kinds, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        return it.next();
    return {};
}

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess q;
    q.start(program, args);
    const bool ok = q.waitForFinished(60000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    if (out)
        *out = q.readAllStandardOutput();
    return ok;
}

// Pixels of the warning colour in the top band of the screen, where messages show
// (-1: no screenshot).
int warningPixels(const QString& file)
{
    if (!run("import", {"-window", "root", file}))
        return -1;
    const QImage image(file);
    if (image.isNull())
        return -1;
    int n = 0;
    for (int y = 0; y < std::min(image.height(), 260); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - 0xe6) < 14 && std::abs(c.green() - 0xa2) < 14 && std::abs(c.blue() - 0x3c) < 14;
        }
    return n;
}

// Reports where the factory-reset confirmation's yes button is while it shows, and when it closes.
const char kConfirmDriver[] = R"(import QtQuick
QtObject {
  id: d
  property string last: ""
  function find(it) {
    if ((it.objectName || "") === "remoteResetConfirmAccept") return it
    for (var i = 0; i < it.children.length; ++i) { var r = find(it.children[i]); if (r) return r }
    return null
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var l = previewVM.previewItemList
      if (!l || !l.length || !l[0].item) return
      var root = l[0].item
      while (root.parent) root = root.parent
      var yes = d.find(root)
      var line = "closed"
      if (yes && yes.visible && yes.width > 0) {
        var c = yes.mapToItem(null, yes.width / 2, yes.height / 2)
        line = Math.round(c.x) + " " + Math.round(c.y)
      }
      if (line !== d.last) { d.last = line; console.info("[drive] reset confirm " + line) }
    }
  }
}
)";

}  // namespace

TEST(RemoteProgram, ScriptedKeysReachTheCameras)
{
    vn::test::ProgramHome home;
    ASSERT_TRUE(seedPresets(home.dataHome()));
    home.setScenario(VN_REMOTE_SCENARIO);
    ASSERT_TRUE(home.setDriver(kConfirmDriver));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    // The whole log beside the screenshots, for a failure's reader.
    const std::unique_ptr<const QByteArray, std::function<void(const QByteArray*)>> keep(
        &out, [](const QByteArray* log) {
            QFile f(QStringLiteral(VN_SCREENSHOT_DIR) + "/remote_program.log");
            if (f.open(QIODevice::WriteOnly))
                f.write(*log);
        });
    // The log so far as text: positions in it order the events and the commands.
    QString log;
    const auto waitFor = [&](const QByteArray& text, int ms = kRunWaitMs) {
        const bool found = app.waitForOutput(text, ms);
        log = QString::fromUtf8(out);
        return found;
    };

    // Both cameras are connected and the PTZ camera's mode (1) is read before the keys
    // begin.
    const QStringList ready = {
        "EMIT sigDeviceConnectedStaChanged,deviceKey: \"" + kPanKey + "\" | newConnectedType: 1 | newConnectedSta: 1",
        "EMIT sigDeviceConnectedStaChanged,deviceKey: \"" + kPtzKey + "\" | newConnectedType: 1 | newConnectedSta: 1",
        "CMD_GET_DEVICE_MODE_VAL isSucced.deviceMode: 1"};
    for (const QString& line : ready)
        ASSERT_TRUE(waitFor(line.toUtf8())) << line.toStdString() << "\n" << tail(out);
    ASSERT_TRUE(waitFor("[sim] event at 40000 ms: key 20 down")) << tail(out);
    for (const QString& line : ready)
        ASSERT_LT(log.indexOf(line), eventAt(log, kStart, 20, true))
            << "the program was not ready when the keys began: " << line.toStdString();

    // Up tapped: nothing while it is down, one move of 1.0 at the release.
    ASSERT_TRUE(waitFor("[sim] event at 44000 ms: key 7 down")) << tail(out);
    {
        const auto moves = commands(log, "VNSIMREMOTE116", "move motor by");
        EXPECT_TRUE(
            between(moves, eventAt(log, kStart + 2000, 7, true), eventAt(log, kStart + 2100, 7, false)).empty());
        const auto tap = between(moves, eventAt(log, kStart + 2100, 7, false), eventAt(log, kStart + 4000, 7, true));
        ASSERT_EQ(tap.size(), 1u) << tail(out);
        EXPECT_FLOAT_EQ(floatAt(tap[0].payload, 1), 1.0f);
    }

    // Held 2 s: 6.0 from 1.5 s on, every 200 ms, then 1.0 at the release.
    ASSERT_TRUE(waitFor("[sim] event at 48000 ms: key 14 down")) << tail(out);
    {
        const auto hold = between(commands(log, "VNSIMREMOTE116", "move motor by"),
                                  eventAt(log, kStart + 4000, 7, true), eventAt(log, kStart + 8000, 14, true));
        ASSERT_GE(hold.size(), 3u) << tail(out);
        std::string seen;
        for (const Command& c : hold)
            seen += std::to_string(floatAt(c.payload, 1)) + " @" + std::to_string(c.atMs) + "  ";
        EXPECT_FLOAT_EQ(floatAt(hold.back().payload, 1), 1.0f) << seen;
        for (size_t i = 0; i + 1 < hold.size(); ++i) {
            EXPECT_FLOAT_EQ(floatAt(hold[i].payload, 1), 6.0f) << seen;
        }
        // Every 200 ms on average: a loaded machine may hold one tick up, the next then
        // comes early.
        const double mean = double(hold[hold.size() - 2].atMs - hold.front().atMs) / double(hold.size() - 2);
        EXPECT_GE(mean, 150.0) << seen;
        EXPECT_LE(mean, 400.0) << seen;
        // 2.0 s - 1.5 s from the first repeat to the release.
        EXPECT_GE(hold.size() - 1, 2u) << seen;
        EXPECT_LE(hold.size() - 1, 4u) << seen;
        EXPECT_NEAR(double(hold.back().atMs - hold.front().atMs), 500.0, 250.0) << seen;
    }

    // Zoom in at the lens maximum: soft zoom 0.2 per press, 0.1 per repeat, up to 4.0
    // and no further; the lens is not written. The hold lasts long enough to reach 4.0
    // even when a loaded machine drops repeats.
    ASSERT_TRUE(waitFor("[sim] event at 56000 ms: key 1 down")) << tail(out);
    {
        const qsizetype from = eventAt(log, kStart + 8000, 14, true);
        const qsizetype to = eventAt(log, kStart + 16000, 1, true);
        static const QRegularExpression zoom(QStringLiteral(R"(remote soft zoom \S+ -> (\S+))"));
        std::vector<double> values;
        std::string seen;
        const QString window = log.mid(from, to - from);
        for (auto it = zoom.globalMatch(window); it.hasNext();) {
            values.push_back(it.next().captured(1).toDouble());
            seen += std::to_string(values.back()) + " ";
        }
        std::vector<double> expected = {1.2, 1.4};
        for (int i = 15; i <= 40; ++i)
            expected.push_back(i / 10.0);
        ASSERT_EQ(values.size(), expected.size()) << seen;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 0.001) << i;
        EXPECT_EQ(countBetween(log, "[sim] uvc VNSIMREMOTE116 set CT 0x0b", from, to), 0);
    }

    // Restore at 0, 1 and 3.5 s: the first and the third press ask to confirm the factory
    // reset (the second falls in the 3 s window); nothing is reset before the answer, and
    // each yes, clicked on the dialog, resets the camera once.
    {
        const QByteArray asked = "remote restore asks to confirm the factory reset of \"" + kPtzKey.toUtf8() + "\"";
        const auto resets = [&] { return commands(QString::fromUtf8(out), "VNSIMREMOTE116", "factory reset").size(); };
        const size_t before = resets();
        for (int press = 1; press <= 2; ++press) {
            ASSERT_TRUE(app.waitForOutput(asked, kRunWaitMs, press)) << tail(out);
            // The dialog's yes, where the driver saw it after the ask, once it stayed there
            // for 800 ms (the dialog's text wraps after its first layout).
            QPoint yes;
            QPoint seen(-1, -1);
            QElapsedTimer still;
            ASSERT_TRUE(app.waitFor(
                [&] {
                    static const QRegularExpression shown(
                        QStringLiteral("\\[drive\\] reset confirm (-?\\d+) (-?\\d+)\\n"));
                    const QString text = QString::fromUtf8(out.mid(out.lastIndexOf(asked)));
                    QRegularExpressionMatch m;
                    for (auto it = shown.globalMatch(text); it.hasNext();)
                        m = it.next();
                    if (!m.hasMatch() || text.lastIndexOf("[drive] reset confirm closed") > m.capturedStart())
                        return false;
                    const QPoint at(m.captured(1).toInt(), m.captured(2).toInt());
                    if (at != seen) {
                        seen = at;
                        still.start();
                        return false;
                    }
                    yes = at;
                    return still.elapsed() >= 800;
                },
                kRunWaitMs))
                << tail(out);
            EXPECT_EQ(resets(), before + press - 1) << "reset before the answer\n" << tail(out);
            ASSERT_TRUE(
                run("xdotool", {"mousemove", QString::number(yes.x()), QString::number(yes.y()), "click", "1"}));
            ASSERT_TRUE(app.waitFor([&] { return resets() == before + press; }, kRunWaitMs)) << tail(out);
        }
        ASSERT_TRUE(waitFor("[sim] event at 61000 ms: key 2 down")) << tail(out);
        EXPECT_EQ(vn::test::loggedCount(out, asked), 2) << tail(out);
        EXPECT_EQ(resets(), before + 2) << tail(out);
    }

    // The switch key: presets 0, 1, 2, then 0 again, as motor positions.
    ASSERT_TRUE(waitFor("[sim] event at 65000 ms: key 11 down")) << tail(out);
    {
        const auto positions = between(commands(log, "VNSIMREMOTE116", "set motor position"),
                                       eventAt(log, kStart + 21000, 2, true), eventAt(log, kStart + 25000, 11, true));
        std::vector<float> values;
        for (const Command& c : positions)
            values.push_back(floatAt(c.payload, 1));
        EXPECT_EQ(values, (std::vector<float>{10, 1, 20, 2, 30, 3, 10, 1})) << tail(out);
    }

    // Privacy from mode 1, then back to 1.
    ASSERT_TRUE(waitFor("[sim] event at 67000 ms: key 12 down")) << tail(out);
    {
        const qsizetype first = eventAt(log, kStart + 25000, 11, true);
        const qsizetype second = eventAt(log, kStart + 26000, 11, true);
        const qsizetype after = eventAt(log, kStart + 27000, 12, true);
        EXPECT_EQ(countBetween(log, "hidCmdSendSetDeviceMode,deviceMode: 2", first, second), 1) << tail(out);
        EXPECT_EQ(countBetween(log, "hidCmdSendSetDeviceMode,deviceMode: 1", second, after), 1) << tail(out);
    }

    // Mute toggles the master mute on, then off.
    ASSERT_TRUE(waitFor("[sim] event at 69000 ms: key 13 down")) << tail(out);
    {
        const qsizetype first = eventAt(log, kStart + 27000, 12, true);
        const qsizetype second = eventAt(log, kStart + 28000, 12, true);
        const qsizetype after = eventAt(log, kStart + 29000, 13, true);
        EXPECT_EQ(countBetween(log, "masterMute: true", first, second), 1) << tail(out);
        EXPECT_EQ(countBetween(log, "masterMute: false", second, after), 1) << tail(out);
    }

    // Device one: the picture-pan camera. Up moves its picture, no motor.
    ASSERT_TRUE(waitFor("remote moves the picture of")) << tail(out);
    const QString probe = home.tmpFile("probe.png");
    const int before = warningPixels(probe);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(waitFor("[sim] event at 80000 ms: key 2 down")) << tail(out);
    {
        const qsizetype from = eventAt(log, kStart + 39000, 7, true);
        const qsizetype to = eventAt(log, kStart + 40000, 2, true);
        EXPECT_EQ(countBetween(log, "remote moves the picture of \"" + kPanKey + "\"", from, to), 1) << tail(out);
        EXPECT_TRUE(between(commands(log, "VNSIMREMOTE116", "move motor by"), eventAt(log, kStart + 37000, 19, true),
                            log.size())
                        .empty());
    }

    // The switch key on it: the tips for a camera without presets, shown for 3 s.
    ASSERT_TRUE(waitFor("remote tips \"NoPresetPosTips\"", 30000)) << tail(out);
    EXPECT_GT(log.indexOf("remote tips \"NoPresetPosTips\""), eventAt(log, kStart + 40000, 2, true));
    const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/remote_program_tips.png";
    // A loaded machine may take a moment to draw it.
    EXPECT_TRUE(vn::test::waitUntil([&] { return warningPixels(shot) > before + 150; }, 5000))
        << "no message on screen";
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(vn::test::waitUntil([&] { return warningPixels(probe) <= before + 20; }, 15000)) << "message stays";
    EXPECT_GT(shown.elapsed(), 1500);

    // Device three with two cameras: control stays where it is. The mute key after it
    // marks the end.
    ASSERT_TRUE(waitFor("[sim] event at 86000 ms: key 12 down")) << tail(out);
    const qsizetype last = eventAt(log, kStart + 46000, 12, true);
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            log = QString::fromUtf8(app.output());
            return log.indexOf("masterMute: true", last) >= 0;
        },
        30000))
        << tail(out);
    {
        const qsizetype from = eventAt(log, kStart + 44000, 21, true);
        const qsizetype to = log.indexOf("masterMute: true", last);
        EXPECT_EQ(countBetween(log, "EMIT controlledDeviceChanged", from, to), 0) << tail(out);
    }

    // The recording of 6 s is a file ffprobe reads.
    const QString file = findRecording(home.path());
    ASSERT_FALSE(file.isEmpty()) << "no recording under " << home.path().toStdString();
    QByteArray duration;
    ASSERT_TRUE(run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}, &duration))
        << file.toStdString();
    EXPECT_GT(duration.trimmed().toDouble(), 3.0) << duration.toStdString();

    ASSERT_TRUE(app.terminatesWith(0));
}
