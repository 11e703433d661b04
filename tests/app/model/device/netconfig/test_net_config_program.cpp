// The program itself in a private network namespace beside vn-devsim, with the loopback
// switch and a saved Wi-Fi record for the simulated camera: the camera is connected and
// verified, sets its clock from the program's time server, and its record then holds the
// alias and privacy time the camera reported.

#include "VnDevSimSavedList.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

QJsonObject savedRecord(const QString& path, const QString& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(key).toObject();
}

}  // namespace

TEST(NetConfigProgram, SavedCameraConnectsSyncsItsClockAndReportsItsSettings)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    const QString key = QString::fromStdString(vn::sim::savedCameraKey("NS-CLOCK"));
    // The camera saves its record in the program's device list before the program starts.
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{VN_DEVSIM, "--name", "Clock Cam", "--id", "NS-CLOCK", "--alias", "Hall cam",
                              "--privacy-time", "900", "--save-record", saved},
                             "vn-devsim: ready",
                             {}});
    ASSERT_TRUE(run.start());
    const auto settled = [&] {
        const QJsonObject r = savedRecord(saved, key);
        return r.value("customDeviceName").toString() == "Hall cam" &&
               r.value("deviceCtrlConfig").toObject().value("privacyTime").toInt() == 900;
    };
    EXPECT_TRUE(run.waitFor(
        [&] { return run.output().contains("ntpSyncedSig deviceName and index: \"Clock Cam\"") && settled(); }, 60000))
        << run.output().toStdString();
    EXPECT_TRUE(run.stop(20000));
    const QByteArray out = run.output();

    EXPECT_TRUE(out.contains("connStaChgSig deviceName and index: \"Clock Cam\"")) << out.toStdString();
    EXPECT_TRUE(out.contains(", to: 6")) << out.toStdString();
    // The camera's request reached the program's own time server, which answered it.
    EXPECT_TRUE(out.contains("[NTP-SYNC] exchange with 127.0.0.1")) << out.toStdString();
    const QJsonObject record = savedRecord(saved, key);
    EXPECT_EQ(record.value("customDeviceName").toString(), "Hall cam");
    EXPECT_EQ(record.value("deviceCtrlConfig").toObject().value("privacyTime").toInt(), 900);
    EXPECT_FALSE(out.contains("QORVA-STLUP-MAZ4"));
}
