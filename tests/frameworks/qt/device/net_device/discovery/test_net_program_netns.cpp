// The program itself in a private network namespace beside vn-devsim: with the
// loopback switch it finds the simulated camera (default link key on both sides).

#include "VnProgramRun.h"

#include <gtest/gtest.h>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

// The camera and the program start together.
TEST(NetProgramNetns, FindsTheSimulatedCameraOnLoopback)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{VN_DEVSIM, "--name", "Namespace Cam", "--id", "NS-1"}, {}, {}});
    ASSERT_TRUE(run.start());
    run.waitForOutput("deviceAddedSig deviceName: \"Namespace Cam\"", 40000);
    const QByteArray out = run.output();
    EXPECT_TRUE(out.contains("deviceAddedSig deviceName: \"Namespace Cam\"")) << out.toStdString();
    EXPECT_TRUE(out.contains("VN_NETCAM_LOOPBACK: discovery includes the loopback interface"));
    EXPECT_FALSE(out.contains("QORVA-STLUP-MAZ4"));
    EXPECT_TRUE(run.stop(20000));
}

// The camera first saves its Wi-Fi record in the program's device list.
TEST(NetProgramNetns, ConnectsTheCameraItHasARecordFor)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace(
        {{VN_DEVSIM, "--name", "Namespace Cam", "--id", "NS-2", "--save-record", saved}, "vn-devsim: ready", {}});
    ASSERT_TRUE(run.start());
    const QByteArray verified = "connStaChgSig deviceName and index: \"Namespace Cam\"";
    run.waitFor(
        [&] {
            const QByteArray out = run.output();
            return out.contains(verified) && out.contains(", to: 6");
        },
        60000);
    const QByteArray out = run.output();
    EXPECT_TRUE(out.contains(verified) && out.contains(", to: 6")) << out.toStdString();
    EXPECT_TRUE(out.contains("updateConnStaByProductName")) << out.toStdString();
    EXPECT_TRUE(run.stop(20000));
}
