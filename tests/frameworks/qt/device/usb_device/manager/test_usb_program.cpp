// The program itself under Xvfb with the replug sample: its camera and microphone are
// registered with one index, the unplug and the plug again are followed, and the
// program ends normally with its shutdown lines.
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_REPLUG_SCENARIO
#error "VN_REPLUG_SCENARIO names the sample scenario"
#endif

TEST(UsbProgram, FollowsTheSampleScenario)
{
    QTemporaryDir tmp;
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    env.insert("VN_SIMULATE", VN_REPLUG_SCENARIO);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    // Unplugged at 5 s, plugged again at 8 s: the second attachment ends the wait.
    const bool replugged = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.count("Normal usb device attached:") >= 2 || p.state() == QProcess::NotRunning;
        },
        40000);
    EXPECT_TRUE(replugged && p.state() == QProcess::Running) << out.toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const QString logDir = home.stateHome() + "/VANTREL STUDIO/Logs";
    const QStringList logs = QDir(logDir).entryList({"VNSTUDIO_*.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(logs.size(), 1);
    QFile f(logDir + "/" + logs.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());

    const auto index = [&](const QString& prefix, int nth) {
        static const QRegularExpression re(QStringLiteral("index: (\\d+)"));
        int at = -1;
        for (int i = 0; i <= nth; ++i) {
            at = log.indexOf(prefix, at + 1);
            if (at < 0)
                return -1;
        }
        return re.match(log, at).captured(1).toInt();
    };
    const int first = index("Normal usb device attached:", 0);
    EXPECT_GT(first, 0) << log.toStdString();
    EXPECT_TRUE(log.contains("serialNumber: VNSIM4720001"));
    EXPECT_EQ(index("micAddedSig:", 0), first);
    EXPECT_TRUE(log.contains(
        QString("emit deviceAddedSig vid: 12943 , pid: 278 , sn: \"VNSIM4720001\" , index: %1").arg(first)));
    // The unplug: the camera and its microphone go with their index; back with a new one.
    EXPECT_EQ(index("Normal usb device detached:", 0), first);
    EXPECT_EQ(index("micRemovedSig:", 0), first);
    const int second = index("Normal usb device attached:", 1);
    EXPECT_GT(second, first);
    EXPECT_LT(log.indexOf("[sim] event at 5000 ms: unplug"), log.indexOf("Normal usb device detached:"));
    EXPECT_LT(log.indexOf("[sim] event at 8000 ms: plug"), log.lastIndexOf("Normal usb device attached:"));
    EXPECT_TRUE(log.contains("refreshThreadFunc exiting."));
    EXPECT_TRUE(log.contains("] APP exit 0\n"));
}
