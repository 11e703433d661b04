// The program itself in a private network namespace beside vn-devsim, with the loopback
// switch and a saved Wi-Fi record for the simulated camera: the camera is connected and
// verified, sets its clock from the program's time server, and its record then holds the
// alias and privacy time the camera reported.

#include "VnDevSimSavedList.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

// Brings loopback up, lets the camera save its record ($3) and start, then runs the
// program; SIGTERM stops both in order.
const char kScript[] = R"(ip link set lo up || exit 3
"$1" --name "Clock Cam" --id NS-CLOCK --alias "Hall cam" --privacy-time 900 --save-record "$3" \
  >"$2/devsim.log" 2>&1 & D=$!
until grep -q "vn-devsim: ready" "$2/devsim.log"; do kill -0 $D || exit 4; sleep 0.1; done
shift 3
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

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
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    env.insert("VN_NETCAM_LOOPBACK", "1");
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    const QString saved = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    const QString key = QString::fromStdString(vn::sim::savedCameraKey("NS-CLOCK"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("unshare", {"-n", "sh", "-c", kScript, "sh", VN_DEVSIM, tmp.path(), saved, VN_APP_BINARY});
    QByteArray out;
    const auto settled = [&] {
        const QJsonObject r = savedRecord(saved, key);
        return r.value("customDeviceName").toString() == "Hall cam" &&
               r.value("deviceCtrlConfig").toObject().value("privacyTime").toInt() == 900;
    };
    const bool done = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return (out.contains("ntpSyncedSig deviceName and index: \"Clock Cam\"") && settled()) ||
                   p.state() == QProcess::NotRunning;
        },
        60000);
    EXPECT_TRUE(done && p.state() == QProcess::Running) << out.toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
    out += p.readAll();

    EXPECT_TRUE(out.contains("connStaChgSig deviceName and index: \"Clock Cam\"")) << out.toStdString();
    EXPECT_TRUE(out.contains(", to: 6")) << out.toStdString();
    // The camera's request reached the program's own time server, which answered it.
    EXPECT_TRUE(out.contains("[NTP-SYNC] exchange with 127.0.0.1")) << out.toStdString();
    const QJsonObject record = savedRecord(saved, key);
    EXPECT_EQ(record.value("customDeviceName").toString(), "Hall cam");
    EXPECT_EQ(record.value("deviceCtrlConfig").toObject().value("privacyTime").toInt(), 900);
    EXPECT_FALSE(out.contains("QORVA-STLUP-MAZ4"));
}
