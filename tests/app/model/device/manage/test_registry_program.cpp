// The program under Xvfb with the replug sample: the camera's arrival reaches the
// registry, its HID channel is open (lost at the unplug, restored at the plug, its
// heartbeat answered once the handshake has opened it), it becomes the controlled device and
// its record is saved as a USB camera; the unplug leaves the record offline, and a
// second start without the camera loads it disconnected.
#include "VnProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#ifndef VN_REPLUG_SCENARIO
#error "VN_REPLUG_SCENARIO names the sample scenario"
#endif

namespace {

const QString kKey = QStringLiteral("278_12943_VNSIM4720001");

QString savedListPath(const QString& home)
{
    QDirIterator it(home, {"wiressDeviceListConfig.json"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QJsonObject savedEntry(const QString& home)
{
    QFile f(savedListPath(home));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(kKey).toObject();
}

}  // namespace

TEST(RegistryProgram, FollowsTheCameraAcrossUnplugAndRestart)
{
    vn::test::ProgramHome home;
    home.setScenario(VN_REPLUG_SCENARIO);
    // The unplug and the plug come when the test has seen what comes before each, not at
    // their times from the start (a loaded machine may not have the camera by then).
    home.setEnv("VN_SIM_EVENT_GATE", home.tmpFile("sim-event-"));
    {
        vn::test::ProgramRun run(home, VN_APP_BINARY);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(
            run.waitForOutput("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey.toUtf8() + "\"", 30000))
            << run.output().toStdString();
        // The first save follows the arrival by the save delay.
        ASSERT_TRUE(run.waitForOutput(
            "onSaveWiressDeviceListToJson, deviceKey: \"" + kKey.toUtf8() + "\" | connectedType: 1", 10000))
            << run.output().toStdString();
        // The line comes before the file is committed.
        EXPECT_TRUE(vn::test::waitUntil(
            [&] { return savedEntry(home.dataHome()).value("connectedType").toInt(-1) == 1; }, 5000))
            << savedListPath(home.dataHome()).toStdString();
        // Unplugged: the record goes offline and stays.
        ASSERT_FALSE(home.writeFile("sim-event-0", {}).isEmpty());
        ASSERT_TRUE(run.waitForOutput("[sim] event at 5000 ms: unplug", 15000)) << run.output().toStdString();
        ASSERT_TRUE(run.waitForOutput(
            "EMIT sigDeviceConnectedStaChanged,deviceKey: \"" + kKey.toUtf8() + "\" | connectedSta: 0", 10000))
            << run.output().toStdString();
        EXPECT_EQ(savedEntry(home.dataHome()).value("deviceKey").toString(), kKey);
        // Plugged again: the channel comes back and the camera is connected again.
        ASSERT_FALSE(home.writeFile("sim-event-1", {}).isEmpty());
        ASSERT_TRUE(run.waitForOutput("[HID][Recover] channel restored, vid=12943 pid=278 sn=\"VNSIM4720001\"", 15000))
            << run.output().toStdString();
        ASSERT_TRUE(run.waitForOutput("EMIT sigDeviceConnectedStaChanged,deviceKey: \"" + kKey.toUtf8() +
                                          "\" | newConnectedType: 1 | newConnectedSta: 1",
                                      10000, 2))
            << run.output().toStdString();
        // Once the handshake has opened it again, the quiet channel's heartbeat probe is answered.
        const QByteArray alive = "[HID][Heartbeat] alive, probe answered, vid=12943, pid=278, sn=VNSIM4720001";
        ASSERT_TRUE(run.waitForOutput(alive, 30000)) << run.output().toStdString();
        EXPECT_TRUE(run.terminatesWith(0));

        const QString log = QString::fromUtf8(run.output());
        const auto at = [&](const QString& s, qsizetype from = 0) { return log.indexOf(s, from); };
        const qsizetype arrival = at("onUsbDeviceAdded generateDeviceType: 278");
        EXPECT_GE(arrival, 0) << log.toStdString();
        EXPECT_LT(at("onUsbDeviceAdded isUpgradeMode"), arrival);
        const qsizetype unplug = at("[sim] event at 5000 ms: unplug");
        EXPECT_GT(at("onUsbDeviceRemoved,vid: 12943", unplug), unplug);
        // The channel the arrival opened is the one the unplug loses.
        EXPECT_GT(at("[HID][Health] channel lost, vid=12943 pid=278 sn=\"VNSIM4720001\"", unplug), unplug);
        const qsizetype plug = at("[sim] event at 8000 ms: plug");
        EXPECT_GT(at("onUsbDeviceAdded generateDeviceType: 278", plug), plug);
        const qsizetype ready = at("[HID][Ready] status is open (active report or response), start HID "
                                   "initialization. deviceKey= " +
                                       kKey,
                                   plug);
        EXPECT_GT(ready, plug) << log.toStdString();
        EXPECT_GT(at(QString::fromUtf8(alive), ready), ready);
    }
    const QJsonObject saved = savedEntry(home.dataHome());
    EXPECT_EQ(saved.value("deviceKey").toString(), kKey);
    EXPECT_EQ(saved.value("connectedType").toInt(-1), 1);

    // Second start without the camera.
    home.setNoDevices();
    vn::test::ProgramRun again(home, VN_APP_BINARY);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForOutput(
        "setControlledDevice,not FindConnectedDevice,set firstConfiguredDevice. deviceKey: \"" + kKey.toUtf8() + "\"",
        30000))
        << again.output().toStdString();
    EXPECT_TRUE(again.terminatesWith(0));
    const QString log = QString::fromUtf8(again.output());
    EXPECT_TRUE(log.contains("loadDeviceListFromJson, deviceKey: \"" + kKey + "\" | connectedType: 1"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("onUsbDeviceAdded"));
    EXPECT_FALSE(log.contains("onnectedSta: 1")) << log.toStdString();
    EXPECT_EQ(savedEntry(home.dataHome()).value("connectedType").toInt(-1), 1);
}
