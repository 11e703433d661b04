// Starts the program itself (under Xvfb, in a private home) with VN_SIMULATE: the
// scenario is named in the log, a broken one gives its critical line and the program
// still starts and ends normally; without the variable nothing is simulated.
#include "VnProgramRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run: starts, waits for the shown window, ends with SIGTERM; returns the log.
QString runProgram(const char* simulate)
{
    vn::test::ProgramHome home;
    home.setScenario(simulate ? QString::fromUtf8(simulate) : QString());
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    EXPECT_TRUE(run.start());
    EXPECT_TRUE(run.waitForOutput("Camera permission granted:", 20000)) << run.output().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));
    EXPECT_EQ(home.logFiles().size(), 1);
    return home.logText();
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
