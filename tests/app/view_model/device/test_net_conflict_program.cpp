// The program in a private network namespace under Xvfb with a saved network camera
// (vn-devsim on 127.0.0.1). Once the camera is linked, a second vn-devsim on 127.0.0.2
// answers discovery with the same id while the device page's search keeps running: the
// main window shows the conflict notice once, with both addresses and, the camera not
// being bound to a MAC on loopback, how to make it trusted; the second address never gets
// a control link.
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

constexpr int kWaitMs = 90000;

// The camera at once; the one answering with its id from 127.0.0.2 once `$2` exists
// (its output in `$3`). SIGTERM ends both.
const char kCameras[] = R"(trap 'kill $R $G 2>/dev/null; wait; exit 0' TERM
"$0" --name "Hall Cam" --id CONFLICT-1 --save-record "$1" & R=$!
until [ -e "$2" ]; do kill -0 $R || exit 1; sleep 0.1; done
"$0" --name "Hall Cam" --id CONFLICT-1 --address 127.0.0.2 >"$3" 2>&1 & G=$!
wait
)";

// Searches back to back, as a user keeping the device page's search running would.
const char kDriver[] = R"(import QtQuick
Timer { interval: 6000; repeat: true; running: true; triggeredOnStart: true
        onTriggered: wirelessDeviceModel.scanNetDevice() }
)";

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

QImage screenshot(const QString& name)
{
    QProcess q;
    q.start("import", {"-window", "root", shotPath(name)});
    if (!vn::test::finishProcess(q, 30000) || q.exitCode() != 0)
        return {};
    return QImage(shotPath(name));
}

// Pixels of the notice's amber mark and border in the band below the title bar.
int amberPixels(const QImage& image)
{
    int n = 0;
    for (int y = 40; y < std::min(image.height(), 120); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 140 && c.green() < 185 && c.blue() < 90 ? 1 : 0;
        }
    return n;
}

}  // namespace

TEST(NetConflictProgram, AnotherAddressAnsweringForALinkedCameraIsShownOnceAndNotLinked)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setNoDevices();
    home.setEnglishSession();
    home.setEnv("VN_NETCAM_LOOPBACK", "1");
    ASSERT_TRUE(home.setDriver(kDriver));
    const QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    const QString startRogue = home.tmpFile("start-rogue");
    const QString rogueLog = home.tmpFile("rogue.log");
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    run.setNetworkNamespace({{"bash", "-c", kCameras, VN_DEVSIM, saved, startRogue, rogueLog}, "vn-devsim: ready", {}});
    ASSERT_TRUE(run.start());
    const QByteArray& out = run.output();
    struct LogFile {
        const QByteArray& out;
        ~LogFile()
        {
            QFile f(shotPath("net_conflict_program.log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
        }
    } logFile{out};
    const auto stop = [&] { EXPECT_TRUE(run.stop(20000)); };

    const QByteArray verified = "connStaChgSig deviceName and index: \"Hall Cam\"";
    const bool linked = run.waitFor([&] { return out.contains(verified) && out.contains(", to: 6"); }, kWaitMs);
    if (!linked)
        stop();
    ASSERT_TRUE(linked) << run.tail();
    const int amberBefore = amberPixels(screenshot("net_conflict_before_1440x760.png"));

    ASSERT_TRUE(QFile(startRogue).open(QIODevice::WriteOnly));
    const QByteArray shown = "[Main] conflict notice shows: ";
    const bool noticed = run.waitFor([&] { return out.contains(shown); }, kWaitMs);
    if (!noticed)
        stop();
    ASSERT_TRUE(noticed) << run.tail();
    // The notice stays 10 s; the frame that shows it may come a moment after the line.
    const QString name = QStringLiteral("net_conflict_notice_1440x760.png");
    EXPECT_TRUE(vn::test::waitUntil([&] { return amberPixels(screenshot(name)) > amberBefore + 200; }, 8000))
        << "no notice on " << shotPath(name).toStdString();
    const qsizetype at = out.indexOf(shown);
    EXPECT_EQ(out.mid(at + shown.size(), out.indexOf('\n', at) - at - shown.size()),
              "Another device at 127.0.0.2 answered as the camera \u201cHall Cam\u201d, which is connected at "
              "127.0.0.1. It was not connected. To let only your own camera connect as \u201cHall Cam\u201d, "
              "remove the camera and add it again.");

    // Two more searches, each answered from both addresses: nothing more is shown.
    const int scans = out.mid(at).count("deviceScanEndSig");
    const bool searched = run.waitFor([&] { return out.mid(at).count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    stop();
    ASSERT_TRUE(searched) << run.tail();
    EXPECT_EQ(out.count(shown), 1);
    EXPECT_EQ(vn::test::loggedCount(out, "discovery conflict: camera"), 1);
    EXPECT_TRUE(out.contains("also answered from 127.0.0.2 - not linked"));

    QFile rogue(rogueLog);
    ASSERT_TRUE(rogue.open(QIODevice::ReadOnly));
    const QByteArray rogueOut = rogue.readAll();
    EXPECT_TRUE(rogueOut.contains("vn-devsim: ready")) << rogueOut.toStdString();
    EXPECT_FALSE(rogueOut.contains("control link from")) << rogueOut.toStdString();
    QFile camera(home.tmpFile("devsim.log"));
    ASSERT_TRUE(camera.open(QIODevice::ReadOnly));
    EXPECT_EQ(camera.readAll().count("control link from 127.0.0.1"), 1);
}
