// Starts the program itself (under Xvfb, in a private home) with VN_SIMULATE: the
// scenario is named in the log, a broken one gives its critical line and the program
// still starts and ends normally; without the variable nothing is simulated.
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

// One run: starts, waits for the shown window, ends with SIGTERM; returns the log.
QString runProgram(const char* simulate)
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
    env.remove("VN_SIMULATE");
    if (simulate)
        env.insert("VN_SIMULATE", QString::fromUtf8(simulate));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    const bool shown = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.contains("Camera permission granted:") || p.state() == QProcess::NotRunning;
        },
        20000);
    EXPECT_TRUE(shown && p.state() == QProcess::Running) << out.toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const QString logDir = home.stateHome() + "/VANTREL STUDIO/Logs";
    const QStringList logs = QDir(logDir).entryList({"VNSTUDIO_*.log"}, QDir::Files, QDir::Name);
    EXPECT_EQ(logs.size(), 1);
    QFile f(logDir + "/" + logs.value(0));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(SimProgram, ShippedScenario)
{
    const QString log = runProgram("gimbal-camera");
    EXPECT_TRUE(log.contains("[I][") &&
                log.contains("] [Backends] simulated devices of scenario gimbal-camera (VN_SIMULATE=gimbal-camera)\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("] [sim] device 328f:0116 \"R4720\" serial VNSIM4720001"));
    EXPECT_TRUE(log.contains("] Camera permission granted: true\n"));
}

TEST(SimProgram, BrokenScenarioStillStarts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version": 1, "devices": [)");
    f.close();
    const QString log = runProgram(path.toUtf8().constData());
    const QString line = "[Backends] scenario " + path + " cannot be used: not JSON";
    EXPECT_EQ(log.count(line), 1) << log.toStdString();
    const int at = log.indexOf(line);
    ASSERT_GE(at, 0);
    // A critical line.
    EXPECT_NE(log.lastIndexOf("][C][", at), -1);
    EXPECT_GT(log.lastIndexOf("][C][", at), log.lastIndexOf('\n', at));
    EXPECT_FALSE(log.contains("[sim] device"));
    EXPECT_TRUE(log.contains("] APP exit 0\n"));
}

TEST(SimProgram, WithoutTheVariableNothingIsSimulated)
{
    const QString log = runProgram(nullptr);
    EXPECT_FALSE(log.contains("[Backends]")) << log.toStdString();
    EXPECT_FALSE(log.contains("[sim]"));
    EXPECT_TRUE(log.contains("] APP exit 0\n"));
}
