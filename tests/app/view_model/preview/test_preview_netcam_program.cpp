// The program in a private network namespace with vn-devsim's Wi-Fi camera (its record
// saved first) as the only camera: the camera reports 2K at 30 as its greatest preview
// format, the preview takes it for the new camera, then holds the network camera to
// 1080P at 30 and writes Preview.json in the same step rather than after its delay.

#include "VnProgramRun.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

// "w h fps" of the saved entry of `key`, as Python's json module reads the file.
QString savedFormat(const QString& file, const QString& key)
{
    if (!QFile::exists(file))
        return {};
    QProcess q;
    q.start("/usr/bin/python3",
            {"-c",
             "import json,sys\n"
             "for e in json.load(open(sys.argv[1]))['AvDeviceInfoList']:\n"
             "    if e.get('deviceKey') == sys.argv[2]: print(e['resolution_w'], e['resolution_h'], e['fps'])\n",
             file, key});
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return {};
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
}

}  // namespace

// The first start takes the camera's greatest format, 2K at 30, and holds it to 1080P at 30
// as the camera becomes the output. The second start restores a saved 2K choice: the preview
// sets it back to 1080P at 30 and writes Preview.json in that step, not after its 500 ms delay.
TEST(PreviewNetcamProgram, TwoKIsHeldTo1080P30AndSavedAtOnce)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    const QString state = home.appDataDir() + "/Preview.json";
    const QString key = QStringLiteral("221_0_NET-1");  // vn-devsim's saved record
    // No USB camera: the Wi-Fi camera is the one the preview controls.
    home.setNoDevices();
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{VN_DEVSIM, "--name", "Net Cam", "--id", "NET-1", "--push-formats",
                              "1280x720@30,2560x1440@30,1920x1080@30", "--save-record", saved},
                             "vn-devsim: ready",
                             {}});
    const QByteArray& out = run.output();
    const auto waitFor = [&](const std::function<bool()>& done) { return run.waitFor(done, 90000); };
    const auto stop = [&] { EXPECT_TRUE(run.stop(20000)); };

    const QByteArray highest = "Using highest resolution: name:2K";
    const QByteArray held = "init with 1080P 30fps";
    // Saved while the program runs: the file itself, as the log folds a save line that
    // repeats one of the last 10 s.
    const auto heldAndSaved = [&] { return out.contains(held) && savedFormat(state, key) == "1920 1080 30"; };

    ASSERT_TRUE(run.start());
    const bool first = waitFor([&] { return out.contains(highest) && heldAndSaved(); });
    if (!first)
        stop();
    ASSERT_TRUE(first) << out.toStdString();
    EXPECT_LT(out.indexOf(highest), out.indexOf(held));
    EXPECT_EQ(savedFormat(state, key), "1920 1080 30");
    stop();

    // As if 2K had been chosen and saved before.
    QProcess edit;
    edit.start("/usr/bin/python3",
               {"-c",
                "import json,sys\n"
                "d=json.load(open(sys.argv[1]))\n"
                "for e in d['AvDeviceInfoList']:\n"
                "    if e.get('deviceKey') == sys.argv[2]: e.update(resolution_w=2560, resolution_h=1440, fps=30)\n"
                "json.dump(d, open(sys.argv[1], 'w'), indent=4)\n",
                state, key});
    ASSERT_TRUE(vn::test::finishProcess(edit, 20000) && edit.exitCode() == 0);
    ASSERT_EQ(savedFormat(state, key), "2560 1440 30");

    ASSERT_TRUE(run.start());
    const bool ok = waitFor(heldAndSaved);
    if (!ok)
        stop();
    ASSERT_TRUE(ok) << (out.contains("controlledDeviceIndex: 2147483649")
                            ? ""
                            : "the controlled camera kept index 0 after the Wi-Fi camera connected\n")
                    << out.toStdString();
    EXPECT_EQ(savedFormat(state, key), "1920 1080 30");
    stop();
}
