// The program itself with two simulated cameras on a fresh home: the device view follows
// the cameras as a third one is plugged in, one leaves and comes back, and after a restart
// it holds the two again. What it holds is read from its own log line, checked against
// the cameras the scenario lists and the order of the simulator's plug events. The
// hot-plugged camera and the one that came back are each given a brightness; a start with
// all three sets each camera to its own value again (the cameras' own log lines), as the
// settings file keeps it under the camera's key (read with Python's json module).
#include "VnProgramRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kPtz = QStringLiteral("278_12943_VNSIMHOTKEY116");
const QString kWebcam = QStringLiteral("337_12943_VNSIMHOTKEY151");
const QString kThird = QStringLiteral("337_12943_VNSIMTHIRD151");

QByteArray camera(const char* serial, const char* pid, const char* product, int port, const char* node,
                  const char* hidModel)
{
    return QByteArray(R"({ "vendorId": "0x328F", "productId": ")") + pid + R"(", "product": ")" + product +
           R"(", "serial": ")" + serial + R"(", "bus": 1, "ports": ")" + QByteArray::number(port) +
           R"(", "video": { "node": ")" + node + R"(", "logControls": true,
             "controls": [ { "unit": "PU", "selector": "0x02", "min": 0, "max": 255, "default": 128 } ],
             "formats": [ { "width": 1280, "height": 720, "fourcc": "MJPG", "fps": [30] } ] },
             "hid": { "model": ")" +
           hidModel + R"(", "usagePage": "0x0083", "interface": 3 } })";
}

// The two cameras of two-cameras and a third one, with the simulator's timed events.
QByteArray threeCameras(const QByteArray& name, const QByteArray& events)
{
    return "{ \"version\": 1, \"name\": \"" + name + "\", \"devices\": [" +
           camera("VNSIMHOTKEY116", "0x0116", "R4720", 2, "/dev/video0", "gimbal-v2") + "," +
           camera("VNSIMHOTKEY151", "0x0151", "Webcam", 3, "/dev/video2", "webcam-v2") + "," +
           camera("VNSIMTHIRD151", "0x0151", "Webcam", 4, "/dev/video4", "webcam-v2") + "], \"events\": [" + events +
           "] }";
}

// The third camera is away at the start and plugged in at 25 s; the webcam leaves at 32 s and
// comes back at 38 s.
QByteArray hotPlugScenario()
{
    return threeCameras("hot-plug", R"({ "atMs": 0, "action": "unplug", "device": 2 },
             { "atMs": 25000, "action": "plug", "device": 2 },
             { "atMs": 32000, "action": "unplug", "device": 1 },
             { "atMs": 38000, "action": "plug", "device": 1 })");
}

// Through the view models the device page and the image-parameter page call: once the third
// camera is online it is chosen and set to brightness 201; once the webcam has been away and
// is back, it is chosen and set to 202.
const char kBrightnessDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property int phase: 0
  property bool webcamLeft: false
  function online(key) {
    var list = videoDeviceVM.deviceGroupData
    for (var i = 0; i < list.length; ++i)
      if (list[i].buttonKey === key) return !list[i].isOffline
    return false
  }
  function row(key) {
    var list = uvcConfigVM.effectUvcParamList
    for (var i = 0; i < list.length; ++i)
      if (list[i].key === key) return list[i]
    return null
  }
  function step(key, value, next) {
    var shown = deviceInfoVM.deviceInfo.deviceKey || ""
    var b = driver.row("Brightness")
    if (shown !== key) {
      videoDeviceVM.changeControlledDeviceKey(key)
    } else if (b && b.max > b.min && b.val !== value) {
      console.info('[drive] brightness', value, 'for', key)
      uvcConfigVM.changeUvcParam("Brightness", value, false)
    } else if (b && b.val === value) {
      console.info('[drive] brightness row', value, 'of', key)
      driver.phase = next
    }
  }
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      if (driver.phase === 0 && driver.online("@THIRD@"))
        driver.phase = 1
      else if (driver.phase === 1)
        driver.step("@THIRD@", 201, 2)
      if (driver.phase >= 2 && !driver.online("@WEBCAM@"))
        driver.webcamLeft = true
      if (driver.phase === 2 && driver.webcamLeft && driver.online("@WEBCAM@"))
        driver.step("@WEBCAM@", 202, 3)
    }
  }
}
)";

// One device list of the device view, from its log line: view order to (key, device index).
struct ViewList {
    qsizetype at = -1;  // where the line starts in the output
    QByteArray line;
    QMap<int, std::pair<QString, quint32>> devices;
    QStringList keys() const
    {
        QStringList k;
        for (const auto& d : devices)
            k.append(d.first);
        return k;
    }
};

QList<ViewList> viewLists(const QByteArray& out)
{
    static const QRegularExpression entry(QStringLiteral(R"((\d+):(\S*)@(\d+))"));
    static const QByteArray mark = "device view controller device list: devices ";
    QList<ViewList> lists;
    for (qsizetype at = out.indexOf(mark); at >= 0; at = out.indexOf(mark, at + 1)) {
        const qsizetype end = out.indexOf('\n', at);
        if (end < 0)
            break;
        ViewList l;
        l.at = at;
        l.line = out.mid(at, end - at);
        auto it = entry.globalMatch(QString::fromUtf8(l.line.mid(mark.size())));
        while (it.hasNext()) {
            const auto m = it.next();
            l.devices.insert(m.captured(1).toInt(), {m.captured(2), m.captured(3).toUInt()});
        }
        lists.append(l);
    }
    return lists;
}

// The first list at or after `from` that holds exactly `keys` (in any order), each with a
// device index, under the view orders 1..n.
std::optional<ViewList> listWith(const QByteArray& out, qsizetype from, QStringList keys)
{
    keys.sort();
    for (const ViewList& l : viewLists(out)) {
        if (l.at < from)
            continue;
        QStringList got = l.keys();
        got.sort();
        bool indexed = true;
        for (const auto& d : l.devices)
            indexed = indexed && d.second != 0;
        if (got == keys && indexed && l.devices.firstKey() == 1 && l.devices.lastKey() == keys.size())
            return l;
    }
    return std::nullopt;
}

std::string listLines(const QByteArray& out)
{
    std::string text;
    for (const ViewList& l : viewLists(out))
        text += l.line.toStdString() + "\n";
    return text;
}

// After a restart: waits until the camera chosen last (the webcam) is controlled again, then
// chooses the third camera, whose stream starts only then.
const char kRestartDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property int phase: 0
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      var shown = deviceInfoVM.deviceInfo.deviceKey || ""
      if (driver.phase === 0 && shown === "@WEBCAM@") {
        console.info('[drive] controlled again', shown, 'choose', "@THIRD@")
        driver.phase = 1
      }
      if (driver.phase === 1 && shown !== "@THIRD@")
        videoDeviceVM.changeControlledDeviceKey("@THIRD@")
    }
  }
}
)";

QByteArray withKeys(const char* qml)
{
    return QByteArray(qml).replace("@THIRD@", kThird.toUtf8()).replace("@WEBCAM@", kWebcam.toUtf8());
}

// The brightness values the simulated camera `serial` was set to.
QList<qint64> brightnessSets(const QByteArray& out, const QString& serial)
{
    const QRegularExpression line(QStringLiteral("\\[sim\\] uvc %1 set PU 0x02 value (-?\\d+)").arg(serial));
    QList<qint64> values;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        values << it.next().captured(1).toLongLong();
    return values;
}

// The stored brightness of each camera of "devicesMap" in the settings file, as Python's json
// module reads it: "key=value" in key order, "key=-" for a camera without one.
QString storedBrightness(const QString& path)
{
    QProcess p;
    p.start("python3", {"-c",
                        "import json,sys\n"
                        "m=json.load(open(sys.argv[1])).get('devicesMap', {})\n"
                        "print(' '.join('%s=%s' % (k, v.get('uvcParamsMap', {}).get('Brightness', {})"
                        ".get('UvcParameter', {}).get('val', '-')) for k, v in sorted(m.items())))",
                        path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString serialOf(const QString& key)
{
    return key.section(QLatin1Char('_'), 2);
}

}  // namespace

TEST(DeviceViewProgram, FollowsCamerasThatArriveLeaveAndComeBack)
{
    vn::test::ProgramHome home;
    const QString scenario = home.writeFile("hot-plug.json", hotPlugScenario());
    ASSERT_FALSE(scenario.isEmpty());
    home.setScenario(scenario);
    ASSERT_TRUE(home.setDriver(withKeys(kBrightnessDriver)));
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());

    const auto waitList = [&](qsizetype from, const QStringList& keys) {
        std::optional<ViewList> found;
        run.waitFor([&] { return (found = listWith(run.output(), from, keys)).has_value(); }, 90000);
        return found;
    };
    // The two cameras, before the third is plugged in.
    const auto two = waitList(0, {kPtz, kWebcam});
    ASSERT_TRUE(two) << listLines(run.output()) << run.tail();
    const qsizetype plugged = run.output().indexOf("[sim] event at 25000 ms: plug");
    EXPECT_TRUE(plugged < 0 || plugged > two->at) << "the third camera came before the two were shown\n"
                                                  << listLines(run.output());
    EXPECT_NE(two->line.indexOf("controlled "), -1);

    // The third arrives behind them.
    const auto three = waitList(two->at + 1, {kPtz, kWebcam, kThird});
    ASSERT_TRUE(three) << listLines(run.output()) << run.tail();
    EXPECT_EQ(three->devices.value(3).first, kThird);
    EXPECT_GT(three->at, run.output().indexOf("[sim] event at 25000 ms: plug"));

    // The webcam leaves: the other two move up.
    const auto left = waitList(three->at + 1, {kPtz, kThird});
    ASSERT_TRUE(left) << listLines(run.output()) << run.tail();
    EXPECT_GT(left->at, run.output().indexOf("[sim] event at 32000 ms: unplug"));

    // It comes back, last.
    const auto back = waitList(left->at + 1, {kPtz, kWebcam, kThird});
    ASSERT_TRUE(back) << listLines(run.output()) << run.tail();
    EXPECT_EQ(back->devices.value(3).first, kWebcam);
    EXPECT_GT(back->at, run.output().indexOf("[sim] event at 38000 ms: plug"));
    std::printf("%s", listLines(run.output()).c_str());

    // The hot-plugged camera and the one that came back each took their brightness.
    ASSERT_TRUE(run.waitFor(
        [&] {
            return brightnessSets(run.output(), serialOf(kThird)).contains(201) &&
                   brightnessSets(run.output(), serialOf(kWebcam)).contains(202);
        },
        60000))
        << run.tail(8000);
    EXPECT_GT(run.output().indexOf("[drive] brightness 202 for " + kWebcam.toUtf8()),
              run.output().indexOf("[sim] event at 38000 ms: plug"));
    EXPECT_TRUE(run.terminatesWith(0)) << run.tail();
    const QString settings = home.appDataDir() + "/settingViewConfig.json";
    const QString stored = storedBrightness(settings);
    EXPECT_TRUE(stored.contains(kThird + "=201") && stored.contains(kWebcam + "=202")) << stored.toStdString();
    EXPECT_FALSE(QRegularExpression(kPtz + "=\\d").match(stored).hasMatch()) << stored.toStdString();
    std::printf("stored: %s\n", stored.toUtf8().constData());

    // A restart with the two cameras finds them again.
    home.unsetEnv("VN_QML_DRIVER");
    home.setScenario("two-cameras");
    vn::test::ProgramRun again(home, VN_APP_BINARY);
    ASSERT_TRUE(again.start());
    std::optional<ViewList> found;
    ASSERT_TRUE(
        again.waitFor([&] { return (found = listWith(again.output(), 0, {kPtz, kWebcam})).has_value(); }, 90000))
        << listLines(again.output()) << again.tail();
    std::printf("after the restart:\n%s", listLines(again.output()).c_str());
    EXPECT_TRUE(again.terminatesWith(0)) << again.tail();

    // With all three plugged in from the start, the view holds the three, the webcam chosen
    // last is controlled again, and each camera is set to what the settings file keeps under its
    // key once its stream runs: the webcam at once, the third when it is chosen; the camera
    // given none gets none.
    const QString all = home.writeFile("three.json", threeCameras("three", ""));
    ASSERT_FALSE(all.isEmpty());
    home.setScenario(all);
    ASSERT_TRUE(home.setDriver(withKeys(kRestartDriver)));
    vn::test::ProgramRun third(home, VN_APP_BINARY);
    ASSERT_TRUE(third.start());
    ASSERT_TRUE(third.waitFor(
        [&] {
            return listWith(third.output(), 0, {kPtz, kWebcam, kThird}).has_value() &&
                   brightnessSets(third.output(), serialOf(kThird)).contains(201) &&
                   brightnessSets(third.output(), serialOf(kWebcam)).contains(202);
        },
        90000))
        << listLines(third.output()) << third.tail(8000);
    EXPECT_TRUE(third.terminatesWith(0)) << third.tail();
    EXPECT_TRUE(brightnessSets(third.output(), serialOf(kPtz)).isEmpty()) << third.tail(8000);
    EXPECT_EQ(brightnessSets(third.output(), serialOf(kThird)).last(), 201);
    EXPECT_EQ(brightnessSets(third.output(), serialOf(kWebcam)).last(), 202);
    const qsizetype chosen = third.output().indexOf("[drive] controlled again " + kWebcam.toUtf8());
    ASSERT_GE(chosen, 0);
    EXPECT_GT(third.output().indexOf("[sim] uvc " + serialOf(kThird).toUtf8() + " set PU 0x02 value 201"), chosen);
    std::printf("with the three:\n%s", listLines(third.output()).c_str());
}
