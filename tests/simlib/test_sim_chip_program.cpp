// The program itself (under Xvfb, in a private home) with the chip-cameras sample: the
// upgrade-device search through the chip libraries lists the Sonix webcam in upgrade
// mode and the FIC760x camera in boot mode with its real product id; a malformed chip
// entry gives one critical line and the program still ends normally.
#include "VnSimFic760x.h"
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
#ifndef VN_CHIP_SCENARIO
#error "VN_CHIP_SCENARIO names the sample scenario"
#endif

namespace {

// One run until its output holds `done` `times` times (or it ends), then SIGTERM; returns the log.
QString runProgram(const QString& simulate, const QByteArray& done, int times)
{
    QTemporaryDir tmp;
    QTemporaryDir boot;
    EXPECT_TRUE(vn::sim::simFicWriteBootLoaders(boot.path().toStdString()));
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
    env.insert("VN_FIC760X_BOOT_DIR", boot.path());
    env.insert("VN_SIMULATE", simulate);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    const bool reached = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.count(done) >= times || p.state() == QProcess::NotRunning;
        },
        40000);
    EXPECT_TRUE(reached && p.state() == QProcess::Running) << out.toStdString();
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
