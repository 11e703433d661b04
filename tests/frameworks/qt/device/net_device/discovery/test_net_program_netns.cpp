// The program itself in a private network namespace beside vn-devsim: with the
// loopback switch it finds the simulated camera (default link key on both sides).

#include "VnTestSupport.h"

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

// Brings loopback up, starts the camera and the program; SIGTERM stops both in order.
const char kScript[] = R"(ip link set lo up || exit 3
"$1" --name "Namespace Cam" --id NS-1 >"$2/devsim.log" 2>&1 & D=$!
shift 2
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

// As above, the camera first saving its Wi-Fi record in the program's device list ($3).
const char kSavedScript[] = R"(ip link set lo up || exit 3
"$1" --name "Namespace Cam" --id NS-2 --save-record "$3" >"$2/devsim.log" 2>&1 & D=$!
until grep -q "vn-devsim: ready" "$2/devsim.log"; do kill -0 $D || exit 4; sleep 0.1; done
shift 3
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

}  // namespace

TEST(NetProgramNetns, FindsTheSimulatedCameraOnLoopback)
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
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("unshare", {"-n", "sh", "-c", kScript, "sh", VN_DEVSIM, tmp.path(), VN_APP_BINARY});
    QByteArray out;
    const bool found = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.contains("deviceAddedSig deviceName: \"Namespace Cam\"") || p.state() == QProcess::NotRunning;
        },
        40000);
    EXPECT_TRUE(found && out.contains("deviceAddedSig deviceName: \"Namespace Cam\"")) << out.toStdString();
    EXPECT_TRUE(out.contains("VN_NETCAM_LOOPBACK: discovery includes the loopback interface"));
    EXPECT_FALSE(out.contains("QORVA-STLUP-MAZ4"));
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
}

TEST(NetProgramNetns, ConnectsTheCameraItHasARecordFor)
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
    const QString saved = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("unshare", {"-n", "sh", "-c", kSavedScript, "sh", VN_DEVSIM, tmp.path(), saved, VN_APP_BINARY});
    QByteArray out;
    const QByteArray verified = "connStaChgSig deviceName and index: \"Namespace Cam\"";
    const bool connected = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return (out.contains(verified) && out.contains(", to: 6")) || p.state() == QProcess::NotRunning;
        },
        60000);
    EXPECT_TRUE(connected && out.contains(", to: 6")) << out.toStdString();
    EXPECT_TRUE(out.contains("updateConnStaByProductName")) << out.toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
}
