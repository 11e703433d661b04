// The program itself with simulated cameras: a Wi-Fi-capable camera is asked for its
// battery on arrival, and the gimbal camera is configured when it connects and has its
// firmware offer fetched from a loopback firmware server.
#include "FirmwareServer.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#ifndef VN_WIFI_SCENARIO
#error "VN_WIFI_SCENARIO names the scenario"
#endif

TEST(HidConfigProgram, WifiCameraReportsItsBatteryOnArrival)
{
    vn::test::ProgramHome home;
    home.setScenario(VN_WIFI_SCENARIO);
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.waitForOutput("[HidConfigManage] battery level in record", 40000)) << run.output().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));
    const QByteArray out = run.output();

    EXPECT_TRUE(out.contains("VnHidCmdHelper::CMD_GET_BATTERY_LEVEL_VAL success.level: 73 | ret: 0"));
    // The record the reply went into holds the level in tens.
    EXPECT_TRUE(
        out.contains("[HidConfigManage] battery level in record, deviceKey: 221_12943_VNSIM4710001 | level: 80"))
        << out.toStdString();
}

// The program with the shipped gimbal camera, the model with the HID-ready handshake:
// device control starts its configuration when it connects, the handshake opens the
// channel and the connection burst runs; the record then holds what the camera reported.
TEST(HidConfigProgram, GimbalCameraIsConfiguredWhenItConnects)
{
    vn::test::ProgramHome home;
    home.setScenario("gimbal-camera");
    const QByteArray key = "278_12943_VNSIM4720001";

    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.waitFor(
        [&] {
            const QByteArray out = run.output();
            return out.contains("[HID][ConfigInit] finish deviceKey= " + key) &&
                   out.contains("[HidConfigManage] sd card in record, deviceKey: " + key) &&
                   out.contains("VnHidCmdHelper::CMD_GET_DEVICE_ALIAS_VAL alias: R4720") &&
                   out.contains("CMD_GET_PRIVACY_TRIGGER_TIME_VAL.privacyTime: 900");
        },
        40000))
        << run.output().toStdString();
    // The list is saved a moment after the last field update, so an earlier write may hold
    // the alias without the privacy time: await the write that holds both.
    const QString listPath = home.appDataDir() + "/wiressDeviceListConfig.json";
    const auto savedRecord = [&] {
        QFile f(listPath);
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(f.readAll()).object().value(QString::fromLatin1(key)).toObject();
    };
    EXPECT_TRUE(run.waitFor(
        [&] {
            const QJsonObject record = savedRecord();
            return record.value("customDeviceName").toString() == "R4720" &&
                   record.value("deviceCtrlConfig").toObject().value("privacyTime").toInt() == 900;
        },
        60000))
        << QJsonDocument(savedRecord()).toJson().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));
    const QByteArray out = run.output();

    EXPECT_TRUE(out.contains("[HID][Ready] status is open (active report or response), start HID initialization. "
                             "deviceKey= " +
                             key));
    EXPECT_TRUE(out.contains("[HID][ConfigInit] begin deviceKey= " + key + " deviceType= 0x0116 protocol= 2"));
    // The simulated camera's card: 30 GiB.
    EXPECT_TRUE(out.contains("[HidConfigManage] sd card in record, deviceKey: " + key + " | total: 32212254720"));
    // The saved device list holds the alias as the custom name and the privacy time.
    QFile file(listPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << out.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonObject record = doc.object().value(QString::fromLatin1(key)).toObject();
    ASSERT_FALSE(record.isEmpty()) << doc.toJson().toStdString();
    EXPECT_EQ(record.value("customDeviceName").toString(), "R4720");
    EXPECT_EQ(record.value("deviceCtrlConfig").toObject().value("privacyTime").toInt(), 900);
}

// The gimbal camera's arrival asks the firmware server the program is configured with
// (upgrade.json: host, signing key, extra CA) for its model's offer; the signed request
// is accepted and the offer's version is logged and checked against the camera.
TEST(HidConfigProgram, GimbalCameraFirmwareOfferIsLogged)
{
    const QByteArray signingKey = "0123456789abcdef0123456789abcdef";
    FirmwareServer server(signingKey);
    ASSERT_GT(server.port(), 0);
    server.put("answers/R4720.json", R"({"code":0,"data":{"display_version":"9.8.7","firmwares":[]}})");

    vn::test::ProgramHome home;
    QJsonObject settings;
    settings.insert("firmwareApiHost", QStringLiteral("127.0.0.1:%1").arg(server.port()));
    settings.insert("signingKey", QString::fromLatin1(signingKey));
    settings.insert("extraCaFile", server.certPath());
    // The application's data folder: the settings step reads it before the application
    // object exists.
    const QString folder = home.appDataDir();
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(folder + "/upgrade.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(settings).toJson());
    }
    home.setScenario("gimbal-camera");
    const QByteArray key = "278_12943_VNSIM4720001";

    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.waitFor(
        [&] {
            const QByteArray out = run.output();
            return out.contains("newest Firmware Version: 9.8.7") &&
                   out.contains("[HID][ConfigInit] finish deviceKey= " + key);
        },
        40000))
        << run.output().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));
    const QByteArray out = run.output();

    EXPECT_TRUE(server.requests().contains("POST /api/v3/firmware/models/R4720"))
        << server.requests().join('\n').toStdString();
    EXPECT_FALSE(out.contains("get device upgrade json error!")) << out.toStdString();
    // The offer is newer than what the camera runs.
    QByteArray check;
    for (const QByteArray& line : out.split('\n'))
        if (line.contains("deviceKey: " + key) && line.contains("isNeedUpgrade:"))
            check = line;
    EXPECT_TRUE(check.trimmed().endsWith("isNeedUpgrade: true")) << out.toStdString();
    // No folder of the program outside the data home.
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.local/VANTREL STUDIO"));
}
