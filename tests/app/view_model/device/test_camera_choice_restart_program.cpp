// The program with two simulated cameras, driven from QML through the view models the device
// page and the image-parameter page call: the camera that was not controlled at the start is
// chosen and its brightness set; after a restart that camera is controlled again and the
// simulated camera itself is set to the brightness (its own log line), while the other camera
// is not; the page shows the value.
#include "VnProgramRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray camera(const char* serial, const char* pid, const char* product, int port, const char* node,
                  const char* hidModel)
{
    return QByteArray(R"({ "vendorId": "0x328F", "productId": ")") + pid + R"(", "product": ")" + product +
           R"(", "serial": ")" + serial + R"(", "bus": 1, "ports": ")" + QByteArray::number(port) +
           R"(", "video": { "node": ")" + node + R"(", "logControls": true,
             "controls": [ { "unit": "PU", "selector": "0x02", "min": 0, "max": 255, "default": 128 },
                           { "unit": "PU", "selector": "0x03", "min": 0, "max": 255, "default": 128 } ],
             "formats": [ { "width": 1280, "height": 720, "fourcc": "MJPG", "fps": [30] } ] },
             "hid": { "model": ")" +
           hidModel + R"(", "usagePage": "0x0083", "interface": 3 } })";
}

QByteArray scenario()
{
    return "{ \"version\": 1, \"name\": \"two-kept\", \"devices\": [" +
           camera("VNSIMKEEP116", "0x0116", "R4720", 2, "/dev/video0", "gimbal-v2") + "," +
           camera("VNSIMKEEP151", "0x0151", "Webcam", 3, "/dev/video2", "webcam-v2") + "] }";
}

const QString kKeys[] = {QStringLiteral("278_12943_VNSIMKEEP116"), QStringLiteral("337_12943_VNSIMKEEP151")};

// Chooses the camera that is not controlled once the registry has chosen one, waits until the
// pages follow it, then sets its brightness and waits for the row to show the value.
const char kChooseDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property int phase: 0
  property string chosen: ""
  property int target: 0
  function row(list, key) {
    for (var i = 0; i < list.length; ++i)
      if (list[i].key === key) return list[i]
    return null
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var shown = deviceInfoVM.deviceInfo.deviceKey || ""
      var b = driver.row(uvcConfigVM.effectUvcParamList, "Brightness")
      if (driver.phase === 0 && videoDeviceVM.deviceCount >= 2 && shown !== "") {
        driver.chosen = shown === "@K0@" ? "@K1@" : "@K0@"
        console.info('[drive] first controlled', shown, 'choose', driver.chosen)
        videoDeviceVM.changeControlledDeviceKey(driver.chosen)
        driver.phase = 1
      } else if (driver.phase === 1 && shown === driver.chosen && b && b.max > b.min) {
        driver.target = b.val === 201 ? 202 : 201
        console.info('[drive] brightness', b.val, 'target', driver.target)
        uvcConfigVM.changeUvcParam("Brightness", driver.target, false)
        driver.phase = 2
      } else if (driver.phase === 2 && b && b.val === driver.target) {
        console.info('[drive] brightness row', b.val, 'of', shown)
        driver.phase = 3
      }
    }
  }
}
)";

// Logs the controlled camera and its brightness row whenever either changes.
const char kWatchDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property string last: ""
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var shown = deviceInfoVM.deviceInfo.deviceKey || ""
      var list = uvcConfigVM.effectUvcParamList
      var val = "none"
      for (var i = 0; i < list.length; ++i)
        if (list[i].key === "Brightness") val = list[i].val
      var now = shown + " " + val
      if (shown !== "" && now !== driver.last) {
        driver.last = now
        console.info('[drive] shown', now)
      }
    }
  }
}
)";

QByteArray withKeys(const char* qml)
{
    QByteArray text(qml);
    return text.replace("@K0@", kKeys[0].toUtf8()).replace("@K1@", kKeys[1].toUtf8());
}

// The brightness values the simulated camera `serial` was set to, after `from`.
QList<qint64> brightnessSets(const QByteArray& out, const QString& serial, qsizetype from = 0)
{
    const QRegularExpression line(QStringLiteral("\\[sim\\] uvc %1 set PU 0x02 value (-?\\d+)").arg(serial));
    QList<qint64> values;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();)
        values << it.next().captured(1).toLongLong();
    return values;
}

// The key of the last controlled-device change in the log.
QString lastControlled(const QByteArray& out)
{
    static const QRegularExpression line(
        QStringLiteral("EMIT controlledDeviceChanged\\.controlledDeviceKey: \"([^\"]*)\""));
    QString key;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        key = it.next().captured(1);
    return key;
}

QString serialOf(const QString& key)
{
    return key.section(QLatin1Char('_'), 2);
}

}  // namespace

TEST(CameraChoiceRestartProgram, TheChosenCameraAndItsBrightnessComeBackAfterARestart)
{
    vn::test::ProgramHome home;
    const QString file = home.writeFile("two-kept.json", scenario());
    ASSERT_FALSE(file.isEmpty());
    home.setScenario(file);
    ASSERT_TRUE(home.setDriver(withKeys(kChooseDriver)));

    QString chosen;
    qint64 target = 0;
    {
        vn::test::ProgramRun run(home, VN_APP_BINARY);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForOutput("[drive] brightness row", 90000)) << run.tail(8000);
        const QString out = QString::fromUtf8(run.output());
        const auto choice =
            QRegularExpression(QStringLiteral("\\[drive\\] first controlled (\\S+) choose (\\S+)")).match(out);
        ASSERT_TRUE(choice.hasMatch());
        chosen = choice.captured(2);
        ASSERT_NE(choice.captured(1), chosen);
        const auto set = QRegularExpression(QStringLiteral("\\[drive\\] brightness (-?\\d+) target (\\d+)")).match(out);
        ASSERT_TRUE(set.hasMatch());
        target = set.captured(2).toLongLong();
        // The camera itself took the value.
        ASSERT_TRUE(run.waitFor([&] { return brightnessSets(run.output(), serialOf(chosen)).contains(target); }, 20000))
            << run.tail(8000);
        EXPECT_EQ(lastControlled(run.output()), chosen);
        EXPECT_TRUE(run.terminatesWith(0)) << run.tail();
    }

    const QString other = chosen == kKeys[0] ? kKeys[1] : kKeys[0];
    ASSERT_TRUE(home.setDriver(kWatchDriver));
    vn::test::ProgramRun again(home, VN_APP_BINARY);
    ASSERT_TRUE(again.start());
    const QByteArray shown = QStringLiteral("[drive] shown %1 %2").arg(chosen).arg(target).toUtf8();
    ASSERT_TRUE(again.waitFor(
        [&] {
            return again.output().contains(shown) && brightnessSets(again.output(), serialOf(chosen)).contains(target);
        },
        90000))
        << again.tail(8000);
    EXPECT_EQ(lastControlled(again.output()), chosen);
    EXPECT_TRUE(brightnessSets(again.output(), serialOf(other)).isEmpty()) << again.tail(8000);
    EXPECT_TRUE(again.terminatesWith(0)) << again.tail();
    std::printf("chosen %s, brightness %lld; after the restart the camera was set to:", chosen.toUtf8().constData(),
                static_cast<long long>(target));
    for (qint64 v : brightnessSets(again.output(), serialOf(chosen)))
        std::printf(" %lld", static_cast<long long>(v));
    std::printf("\n");
}
