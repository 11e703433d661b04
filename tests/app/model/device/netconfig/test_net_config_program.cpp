// The program itself in a private network namespace beside vn-devsim, with the loopback
// switch and a saved Wi-Fi record for the simulated camera: the camera is connected and
// verified, sets its clock from the program's time server, and its record then holds the
// alias and privacy time the camera reported.

#include "VnDevSimSavedList.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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

// The process running `binary` among the descendants of `root`, 0 when there is none.
qint64 descendantRunning(qint64 root, const QString& binary)
{
    const QString want = QFileInfo(binary).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != want)
            continue;
        for (qint64 p = pid; p > 1;) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
            if (!stat.open(QIODevice::ReadOnly))
                break;
            // pid (comm) state ppid ...: the parent follows the last ')'.
            const QByteArray text = stat.readAll();
            p = text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
            if (p == root)
                return pid;
        }
    }
    return 0;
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

// Someone on the camera network answers every discovery probe with a stream of invented
// cameras while the device page keeps scanning: after 10,000 of them the program holds
// little more memory than after the first 2,000.
TEST(NetConfigProgram, ForgedDiscoveryAnswersKeepTheProgramsMemorySmall)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    // Scans back to back, as a user keeping the device page's search running would.
    ASSERT_TRUE(home.setDriver(R"(import QtQuick
Timer { interval: 6000; repeat: true; running: true; triggeredOnStart: true
        onTriggered: wirelessDeviceModel.scanNetDevice() }
)"));
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace(
        {{VN_DEVSIM, "--name", "Forger", "--id", "FORGED", "--forge-answers", "200"}, "vn-devsim: ready", {}});
    ASSERT_TRUE(run.start());
    // New cameras as the scans' summary lines count them.
    const auto added = [&] {
        int n = 0;
        static const QRegularExpression summary(
            QStringLiteral("discovery scan \\d+: \\d+ answers, (\\d+) new cameras"));
        for (auto it = summary.globalMatch(QString::fromUtf8(run.output())); it.hasNext();)
            n += it.next().captured(1).toInt();
        return n;
    };
    ASSERT_TRUE(run.waitFor([&] { return added() >= 2000; }, 90000)) << run.tail();
    const qint64 pid = descendantRunning(run.processId(), VN_APP_BINARY);
    ASSERT_NE(pid, 0);
    const qint64 before = vn::test::residentKb(pid);
    const int addedBefore = added();
    ASSERT_TRUE(run.waitFor([&] { return added() >= addedBefore + 10000; }, 240000)) << run.tail();
    const qint64 after = vn::test::residentKb(pid);
    ASSERT_GT(before, 0);
    std::printf("program RSS %lld kB after %d found cameras, %lld kB after %d (growth %lld kB)\n",
                static_cast<long long>(before), addedBefore, static_cast<long long>(after), added(),
                static_cast<long long>(after - before));
    EXPECT_LT(after - before, 20 * 1024);
    EXPECT_TRUE(run.stop(20000));
    EXPECT_TRUE(run.exitedCleanly()) << run.tail();
}
