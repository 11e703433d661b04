// The camera list's connection switching in the running program, in a private network
// namespace with vn-devsim's Wi-Fi camera (its record saved first) and a simulated USB
// camera. A QML driver calls the view model's operations from lines the test appends to
// a command file; the outcomes are read from the registry's announcements in the log,
// and the link's index and the scans from the network link's own lines.
#include "VnProgramRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

const QString kUsbKey = QStringLiteral("278_12943_VNSIM4720001");

// Runs each complete new line of the command file: "<operation> <device key>".
const char kDriver[] = R"(import QtQuick
Timer {
    property int done: 0
    interval: 50; running: true; repeat: true
    onTriggered: {
        const x = new XMLHttpRequest();
        x.open("GET", "%1", false);
        x.send();
        const lines = x.responseText.split("\n");
        lines.pop();
        for (; done < lines.length; ++done) {
            const parts = lines[done].split(" ");
            // With the line's number: the log folds a line that repeats another.
            console.info("switch driver:", parts[0], parts[1], "#" + (done + 1));
            if (parts[0] === "refreshConnect")
                videoDeviceVM.refreshConnect(parts[1]);
            else if (parts[0] === "toggleConnectedType")
                videoDeviceVM.toggleConnectedType(parts[1]);
        }
    }
}
)";

QString outcomeLine(const QString& key, bool connected, int type)
{
    return QStringLiteral("Q_EMIT sigConnectedWifiResult deviceKey: \"%1\" \\| isConnected: %2 \\| type: %3")
        .arg(QRegularExpression::escape(key), connected ? "true" : "false")
        .arg(type);
}

struct SwitchRun {
    vn::test::ProgramHome home;
    vn::test::ProgramRun program{home, VN_APP_BINARY};
    QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    QString commands = home.tmpFile("commands.txt");
    // The log so far; offsets below count its characters.
    QString out;
    qsizetype read_ = 0;
    QStringDecoder utf8{QStringDecoder::Utf8};

    void read()
    {
        const QByteArray all = program.output();
        out += utf8.decode(all.mid(read_));
        read_ = all.size();
    }

    bool start(bool loopback, const QString& devsimOption)
    {
        if (home.writeFile("commands.txt", {}).isEmpty() ||
            !home.setDriver(QString::fromLatin1(kDriver).arg(QUrl::fromLocalFile(commands).toString()).toUtf8()))
            return false;
        home.setScenario("gimbal-camera");
        home.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        if (loopback)
            home.setEnv("VN_NETCAM_LOOPBACK", "1");
        else
            home.unsetEnv("VN_NETCAM_LOOPBACK");
        QStringList devsim{VN_DEVSIM, "--name", "Switch Cam", "--id", "SWITCH-1", "--save-record", saved};
        if (!devsimOption.isEmpty())
            devsim << devsimOption;
        program.setNetworkNamespace({devsim, "vn-devsim: ready", {}});
        return program.start();
    }

    QString wifiKey() const
    {
        QFile f(saved);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QString& k : QJsonDocument::fromJson(f.readAll()).object().keys())
            if (k != kUsbKey)
                return k;
        return QString();
    }

    bool waitFor(const std::function<bool()>& done, int ms = 60000)
    {
        program.waitFor(
            [&] {
                read();
                return done();
            },
            ms);
        read();
        return done();
    }

    // Appends commands and returns the log offset from which their effects count.
    qsizetype send(const QString& lines)
    {
        read();
        const qsizetype from = out.size();
        QFile f(commands);
        f.open(QIODevice::Append);
        f.write(lines.toUtf8());
        return from;
    }

    qsizetype lineAt(const QString& pattern, qsizetype from = 0) const
    {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        const auto m = re.match(out, from);
        return m.hasMatch() ? m.capturedStart() : -1;
    }

    int count(const QString& pattern, qsizetype from, qsizetype to) const
    {
        const QRegularExpression re(pattern);
        const QString text = out.mid(from, to - from);
        int n = 0;
        for (auto it = re.globalMatch(text); it.hasNext(); it.next())
            ++n;
        return n;
    }

    bool waitLine(const QString& pattern, qsizetype from = 0)
    {
        return waitFor([&] { return lineAt(pattern, from) >= 0; });
    }

    void stop() { EXPECT_TRUE(program.stop(20000)); }
};

}  // namespace

// An unknown key gives 6; the verified Wi-Fi camera gives 0 with the link's index, with
// no scan; the USB camera without saved Wi-Fi credentials gives 8.
TEST(DeviceSwitchProgram, UnknownLinkedAndUsbCameras)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    SwitchRun run;
    ASSERT_TRUE(run.start(true, ""));
    ASSERT_TRUE(run.waitLine("QML driver loaded:")) << run.out.toStdString();
    static const QRegularExpression verified(
        R"(connStaChgSig deviceName and index: "Switch Cam" (\d+) , from: \d+ , to: 6)");
    QRegularExpressionMatch m;
    ASSERT_TRUE(run.waitFor([&] { return (m = verified.match(run.out)).hasMatch(); })) << run.out.toStdString();
    const QString index = m.captured(1);
    ASSERT_TRUE(run.waitLine("\\[UvcLoad\\] loadUvcParamsByUsbAsyncCtrl, deviceKey: \"" + kUsbKey + "\""))
        << run.out.toStdString();
    const QString wifi = run.wifiKey();
    ASSERT_FALSE(wifi.isEmpty());

    qsizetype from = run.send("refreshConnect no-such-camera\n");
    EXPECT_TRUE(run.waitLine(outcomeLine("no-such-camera", false, 6), from)) << run.out.toStdString();

    from = run.send("refreshConnect " + wifi + "\n");
    const QString success = outcomeLine(wifi, true, 0) + " \\| deviceIndex: " + index + "$";
    ASSERT_TRUE(run.waitLine(success, from)) << run.out.toStdString();
    EXPECT_EQ(run.count("to beginScanNetDevice", from, run.lineAt(success, from)), 0) << run.out.toStdString();

    from = run.send("toggleConnectedType " + kUsbKey + "\n");
    EXPECT_TRUE(run.waitLine(outcomeLine(kUsbKey, false, 8), from)) << run.out.toStdString();
    run.stop();
}

// A camera that answers no probes: two reconnects in a row start one scan, and its end
// without a link gives 10 at once, not at the 15 s guard.
TEST(DeviceSwitchProgram, ScanWithoutTheCameraGivesTenAtItsEnd)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    SwitchRun run;
    ASSERT_TRUE(run.start(true, "--no-discovery"));
    ASSERT_TRUE(run.waitLine("QML driver loaded:")) << run.out.toStdString();
    // The start-up scan for the saved camera ends first.
    ASSERT_TRUE(run.waitLine("deviceScanEndSig deviceScanTid_:")) << run.out.toStdString();
    const QString wifi = run.wifiKey();
    ASSERT_FALSE(wifi.isEmpty());

    const qsizetype from = run.send("refreshConnect " + wifi + "\nrefreshConnect " + wifi + "\n");
    const QString failed = outcomeLine(wifi, false, 10);
    ASSERT_TRUE(run.waitLine(failed, from)) << run.out.toStdString();
    const qsizetype at = run.lineAt(failed, from);
    EXPECT_EQ(run.count("switch driver: refreshConnect", from, at), 2) << run.out.toStdString();
    EXPECT_EQ(run.count("to beginScanNetDevice", from, at), 1) << run.out.toStdString();
    EXPECT_EQ(run.count("deviceScanEndSig deviceScanTid_:", from, at), 1) << run.out.toStdString();

    run.stop();
}

// Without a usable local network no scan can start: the reconnect gives 5 at once.
TEST(DeviceSwitchProgram, NoLocalNetworkGivesFive)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    SwitchRun run;
    ASSERT_TRUE(run.start(false, "--no-discovery"));
    ASSERT_TRUE(run.waitLine("QML driver loaded:")) << run.out.toStdString();
    const QString wifi = run.wifiKey();
    ASSERT_FALSE(wifi.isEmpty());

    const qsizetype from = run.send("refreshConnect " + wifi + "\n");
    const QString failed = outcomeLine(wifi, false, 5);
    ASSERT_TRUE(run.waitLine(failed, from)) << run.out.toStdString();
    EXPECT_GE(run.lineAt("NetDeviceHelper::isLocalNetOk false", from), 0) << run.out.toStdString();
    run.stop();
}

// A camera that refuses verification keeps a link object that is never verified: the
// reconnect goes to the validation without a scan, and no saved credentials give 8.
TEST(DeviceSwitchProgram, RefusedCameraGivesEightWithoutAScan)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    SwitchRun run;
    ASSERT_TRUE(run.start(true, "--verify=refuse"));
    ASSERT_TRUE(run.waitLine("QML driver loaded:")) << run.out.toStdString();
    ASSERT_TRUE(run.waitLine(R"(connStaChgSig deviceName and index: "Switch Cam" \d+ , from: 5 , to: 7)"))
        << run.out.toStdString();
    ASSERT_TRUE(run.waitLine("deviceScanEndSig deviceScanTid_:")) << run.out.toStdString();
    const QString wifi = run.wifiKey();
    ASSERT_FALSE(wifi.isEmpty());

    const qsizetype from = run.send("refreshConnect " + wifi + "\n");
    const QString failed = outcomeLine(wifi, false, 8);
    ASSERT_TRUE(run.waitLine(failed, from)) << run.out.toStdString();
    EXPECT_EQ(run.count("to beginScanNetDevice", from, run.lineAt(failed, from)), 0) << run.out.toStdString();
    run.stop();
}
