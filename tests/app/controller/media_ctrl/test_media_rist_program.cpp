// The program in a private network namespace with vn-devsim's Wi-Fi camera (its record
// saved first) as the only camera: the camera is opened over RIST, its pushed picture
// opens the capturer and its statistics are logged.

#include "VnProgramRun.h"

#include <gtest/gtest.h>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

TEST(MediaRistProgram, TheWifiCameraOpensOverRist)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    // No USB camera: the Wi-Fi camera is the one the preview controls.
    home.setNoDevices();
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{VN_DEVSIM, "--name", "Net Cam", "--id", "NET-1", "--rist-push", "--save-record", saved},
                             "vn-devsim: ready",
                             {}});
    ASSERT_TRUE(run.start());
    const bool ok = run.waitFor(
        [&] {
            const QByteArray out = run.output();
            return out.contains("MediaCaptureImpl::open succeeded") && out.contains("[RIST-STATS]");
        },
        90000);
    EXPECT_TRUE(run.stop(20000));
    const QByteArray out = run.output();
    ASSERT_TRUE(ok && run.exitedWith(0)) << out.toStdString();
    EXPECT_TRUE(out.contains("MediaCaptureImpl::open succeeded, url: rist://@127.0.0.1:")) << out.toStdString();
    EXPECT_TRUE(out.contains("?peer_ip=127.0.0.1"));
    EXPECT_TRUE(out.contains("[RIST-STATS]"));
    EXPECT_TRUE(out.contains("startVideoCapturerDone index,success,cmdCnt_ 2147483649 true"));
}
