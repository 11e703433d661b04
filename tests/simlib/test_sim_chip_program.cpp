// The program itself (under Xvfb, in a private home) with the chip-cameras sample: the
// upgrade-device search through the chip libraries lists the Sonix webcam in upgrade
// mode and the FIC760x camera in boot mode with its real product id; a malformed chip
// entry gives one critical line and the program still ends normally.
#include "VnProgramRun.h"
#include "VnSimFic760x.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef VN_CHIP_SCENARIO
#error "VN_CHIP_SCENARIO names the sample scenario"
#endif

namespace {

// One run until its output holds `done` `times` times (or it ends), then SIGTERM; returns the log.
QString runProgram(const QString& simulate, const QByteArray& done, int times)
{
    QTemporaryDir boot;
    EXPECT_TRUE(vn::sim::simFicWriteBootLoaders(boot.path().toStdString()));
    vn::test::ProgramHome home;
    home.setEnv("VN_FIC760X_BOOT_DIR", boot.path());
    home.setScenario(simulate);
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    EXPECT_TRUE(run.start());
    EXPECT_TRUE(run.waitForOutput(done, 40000, times)) << run.output().toStdString();
    EXPECT_TRUE(run.terminatesWith(0));
    EXPECT_EQ(home.logFiles().size(), 1);
    return home.logText();
}

}  // namespace

TEST(SimChipProgram, ListsTheSonixWebcamAndTheBootModeFicCamera)
{
    const QString log = runProgram(VN_CHIP_SCENARIO, "emit deviceAddedSig", 2);
    // Sonix upgrade-mode ids 0x0C45/0x6377, FIC760x boot-ROM ids 0x1D6B/0x7609; each with
    // the model's product id from its flash (0x0103, 0x0112).
    EXPECT_EQ(log.count(QRegularExpression(
                  R"(emit deviceAddedSig vid: 3141 , pid: 25463 , sn: "" , index: \d+ , product: "Sonix Webcam" , )"
                  R"(realProductId: 259\n)")),
              1)
        << log.toStdString();
    EXPECT_EQ(
        log.count(QRegularExpression(
            R"(emit deviceAddedSig vid: 7531 , pid: 30217 , sn: "" , index: \d+ , product: "" , realProductId: 274\n)")),
        1)
        << log.toStdString();
    EXPECT_TRUE(log.contains("fic760x device typeStr: \"0112\""));
    EXPECT_TRUE(log.contains("] APP exit 0\n"));
}

TEST(SimChipProgram, AMalformedChipEntryGivesOneCriticalLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chip.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version": 1, "devices": [{"vendorId": "0x328F", "productId": "0x0112", "chip": {"kind": "fic"}}]})");
    f.close();
    const QString log = runProgram(path, "Camera permission granted:", 1);
    const QString line =
        "[Backends] scenario " + path + " cannot be used: devices[0].chip.kind: not one of sonix, fic760x";
    EXPECT_EQ(log.count(line), 1) << log.toStdString();
    const int at = log.indexOf(line);
    ASSERT_GE(at, 0);
    // Logged as critical: its line carries the level.
    EXPECT_GT(log.lastIndexOf("][C][", at), log.lastIndexOf('\n', at));
    EXPECT_FALSE(log.contains("[sim] device"));
    EXPECT_FALSE(log.contains("emit deviceAddedSig"));
    EXPECT_TRUE(log.contains("] APP exit 0\n"));
}
