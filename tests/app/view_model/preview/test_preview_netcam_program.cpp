// The program in a private network namespace with vn-devsim's Wi-Fi camera (its record
// saved first) as the only camera: the camera reports 2K at 30 as its greatest preview
// format, the preview takes it for the new camera, then holds the network camera to
// 1080P at 30 and writes Preview.json in the same step rather than after its delay.

#include "VnTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
"$1" --name "Net Cam" --id NET-1 --push-formats 1280x720@30,2560x1440@30,1920x1080@30 --save-record "$3" \
  >"$2/devsim.log" 2>&1 & D=$!
until grep -q "vn-devsim: ready" "$2/devsim.log"; do kill -0 $D || exit 4; sleep 0.1; done
shift 3
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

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
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vn::test::PrivateHome home;
    const QString saved = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    const QString state = home.dataHome() + "/VANTREL STUDIO/Preview.json";
    const QString key = QStringLiteral("221_0_NET-1");  // vn-devsim's saved record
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
    QByteArray out;
    const auto start = [&] {
        out.clear();
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("unshare", {"-n", "sh", "-c", kScript, "sh", VN_DEVSIM, tmp.path(), saved, VN_APP_BINARY});
    };
    const auto waitFor = [&](const std::function<bool()>& done) {
        return vn::test::waitUntil(
                   [&] {
                       out += p.readAll();
                       return done() || p.state() == QProcess::NotRunning;
                   },
                   90000) &&
               done();
    };
    const auto stop = [&] {
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(20000));
    };

    const QByteArray highest = "Using highest resolution: name:2K";
    const QByteArray held = "init with 1080P 30fps";
    // The preview's own save line (other parts of the program log the same words).
    const QRegularExpression written(QStringLiteral("PreviewVMJson[^\\n]*write to json file\\."));
    const auto writtenAfter = [&](qsizetype from) {
        return written.match(QString::fromUtf8(out.mid(from))).hasMatch();
    };
    const auto heldAndSaved = [&] { return out.contains(held) && writtenAfter(out.indexOf(held)); };

    start();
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

    start();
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
