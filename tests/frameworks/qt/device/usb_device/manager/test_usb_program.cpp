// The program itself under Xvfb with the replug sample: its camera and microphone are
// registered with one index, the unplug and the plug again are followed, and the
// program ends normally with its shutdown lines.
#include "VnProgramRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#ifndef VN_REPLUG_SCENARIO
#error "VN_REPLUG_SCENARIO names the sample scenario"
#endif

TEST(UsbProgram, FollowsTheSampleScenario)
{
    vn::test::ProgramHome home;
    home.setScenario(VN_REPLUG_SCENARIO);
    // The unplug and the plug come once the test has seen what comes before each, not at
    // their times from the start (a loaded machine may not have enumerated by then).
    home.setEnv("VN_SIM_EVENT_GATE", home.tmpFile("sim-event-"));
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("Normal usb device attached:", 40000)) << run.output().toStdString();
    ASSERT_TRUE(run.waitForOutput("micAddedSig:", 20000)) << run.output().toStdString();
    ASSERT_FALSE(home.writeFile("sim-event-0", {}).isEmpty());
    ASSERT_TRUE(run.waitForOutput("Normal usb device detached:", 20000)) << run.output().toStdString();
    ASSERT_TRUE(run.waitForOutput("micRemovedSig:", 20000)) << run.output().toStdString();
    ASSERT_FALSE(home.writeFile("sim-event-1", {}).isEmpty());
    EXPECT_TRUE(run.waitForOutput("Normal usb device attached:", 20000, 2)) << run.output().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));

    ASSERT_EQ(home.logFiles().size(), 1);
    const QString log = home.logText();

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
