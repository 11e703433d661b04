// The program in a private network namespace with vn-devsim's Wi-Fi camera of the vntp
// model (its record saved first) as the only camera: the camera is opened over vntp, its push
// command answered, and the open reported done at its first picture.

#include "VnProgramRun.h"

#include <QProcess>

#include <gtest/gtest.h>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

TEST(MediaVntpProgram, TheWifiCameraOpensOverVntp)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    for (const QString& cmd :
         {"ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 90 -c:v libx264 -bf 0 -g 30 "
          "-bsf:v h264_mp4toannexb -f h264 " +
              home.tmpFile("v.h264"),
          "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac -ac 1 -f adts " +
              home.tmpFile("a.aac")}) {
        QProcess f;
        f.start("sh", {"-c", cmd});
        ASSERT_TRUE(f.waitForFinished(60000) && f.exitCode() == 0) << cmd.toStdString();
    }
    // No USB camera: the Wi-Fi camera is the one the preview controls.
    home.setNoDevices();
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{VN_DEVSIM, "--name", "Net Cam", "--id", "NET-1", "--vntp-model", "--vntp-push",
                              home.tmpFile("v.h264") + "," + home.tmpFile("a.aac"), "--save-record", saved},
                             "vn-devsim: ready",
                             {}});
    ASSERT_TRUE(run.start());
    const bool ok = run.waitForOutput("startVideoCapturerDone index,success,cmdCnt_ 2147483649", 90000);
    EXPECT_TRUE(run.stop(20000));
    const QByteArray out = run.output();
    ASSERT_TRUE(ok && run.exitedWith(0)) << out.toStdString();
    EXPECT_TRUE(out.contains("[Wireless] Opening stream 2147483649 transport: VNTP")) << out.toStdString();
    EXPECT_TRUE(out.contains("[VNTP] Starting device 2147483649 \"vntp://127.0.0.1:"));
    EXPECT_TRUE(out.contains("startVideoCapturerDone index,success,cmdCnt_ 2147483649 true"));
    EXPECT_FALSE(out.contains("MediaCaptureImpl::open"));
}
