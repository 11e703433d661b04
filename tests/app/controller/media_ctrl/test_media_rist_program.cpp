// The program in a private network namespace with vn-devsim's Wi-Fi camera (its record
// saved first) as the only camera: the camera is opened over RIST, its pushed picture
// opens the capturer and its statistics are logged.

#include "VnTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

const char kScript[] = R"(ip link set lo up || exit 3
"$1" --name "Net Cam" --id NET-1 --rist-push --save-record "$3" >"$2/devsim.log" 2>&1 & D=$!
until grep -q "vn-devsim: ready" "$2/devsim.log"; do kill -0 $D || exit 4; sleep 0.1; done
shift 3
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

}  // namespace

TEST(MediaRistProgram, TheWifiCameraOpensOverRist)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vn::test::PrivateHome home;
    const QString saved = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    // No USB camera: the Wi-Fi camera is the one the preview controls.
    const QString scenario = tmp.path() + "/no-usb.json";
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({ "version": 1, "name": "no-usb", "devices": [] })");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    env.insert("VN_NETCAM_LOOPBACK", "1");
    env.insert("VN_SIMULATE", scenario);
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("unshare", {"-n", "sh", "-c", kScript, "sh", VN_DEVSIM, tmp.path(), saved, VN_APP_BINARY});
    QByteArray out;
    const bool ok = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return (out.contains("MediaCaptureImpl::open succeeded") && out.contains("[RIST-STATS]")) ||
                   p.state() == QProcess::NotRunning;
        },
        90000);
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
    out += p.readAll();
    ASSERT_TRUE(ok && p.exitCode() == 0) << out.toStdString();
    EXPECT_TRUE(out.contains("MediaCaptureImpl::open succeeded, url: rist://@127.0.0.1:")) << out.toStdString();
    EXPECT_TRUE(out.contains("?peer_ip=127.0.0.1"));
    EXPECT_TRUE(out.contains("[RIST-STATS]"));
    EXPECT_TRUE(out.contains("startVideoCapturerDone index,success,cmdCnt_ 2147483649 true"));
}
