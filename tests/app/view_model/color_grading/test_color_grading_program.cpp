// The program with the colour-grading scenario under Xvfb, in a private home, driven
// from QML through the device page's own module and the view model its controls call:
// Green's hue moved to 150 reaches the simulated colour link as one 37-byte set; J-Film
// reaches the HID camera as LUT mode 3 and the link as the parsed table, and the saved
// device list (read with Python's json module) holds the filter; the last value of an
// intensity drag reaches the camera; both halves of a compare end with the camera's
// answer; an upgrade start (an offline file the camera cannot take) closes the link
// before the upgrade's own link opens the port (checked on the process's descriptors)
// and disables the module, and its end opens the link again, once the upgrade has let the
// port go, with the filter replayed. The sims log what they receive.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kSerial = "VNSIMCLR00FC";

// Each step waits for the state the previous one leads to, as a user would.
const char kDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property int phase: -1
  readonly property string key: "252_12943_VNSIMCLR00FC"
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      if (driver.phase === -1 && videoDeviceVM.controlledDeviceKey === driver.key) {
        // The device page's module, made as its tab makes it: it attaches itself.
        driver.gradingModule = Qt.createComponent("qrc:/qml/DeviceModules/ColorGrading/ColorGradingSimpleModule.qml")
                            .createObject(driver)
        driver.gradingModule.enabledChanged.connect(function() {
          console.info('[drive] module enabled ' + driver.gradingModule.enabled)
        })
        console.info('[drive] shown ' + (driver.gradingModule !== null) + ' ' + colorGradingVM.simpleModuleActive)
        driver.phase = 0
      } else if (driver.phase === 0 && colorGradingVM.filterIntensitySupported) {
        driver.phase = 1
      } else if (driver.phase === 1) {
        // Offsets written while the colour link is closed are lost: the hue waits for the
        // test's word, given once the camera has answered over the opened link.
        driver.ask("hue", 2)
      } else if (driver.phase === 2) {
        console.info('[drive] hue')
        colorGradingVM.selectPreset(120)
        colorGradingVM.setHueOffset(140)
        colorGradingVM.setHueOffset(145)
        colorGradingVM.setHueOffset(150)
        driver.phase = 3
      } else if (driver.phase === 3) {
        driver.phase = 31
      } else if (driver.phase === 31) {
        console.info('[drive] filter')
        colorGradingVM.applyFilter(3)
        driver.phase = 4
      } else if (driver.phase === 4 && colorGradingVM.currentFilter === 3) {
        console.info('[drive] intensity')
        colorGradingVM.beginFilterIntensityDrag()
        colorGradingVM.setFilterIntensity(20)
        colorGradingVM.setFilterIntensity(35)
        colorGradingVM.setFilterIntensity(47)
        colorGradingVM.endFilterIntensityDrag()
        driver.phase = 5
      } else if (driver.phase === 5) {
        console.info('[drive] compare')
        colorGradingVM.beginCompare()
        driver.phase = 6
      } else if (driver.phase === 6 && driver.finished.length === 1) {
        colorGradingVM.endCompare()
        driver.phase = 7
      } else if (driver.phase === 7 && driver.finished.length === 2) {
        driver.phase = 8
        console.info('[drive] done')
      } else if (driver.phase === 8) {
        // The upgrade waits for the test's word as well.
        driver.ask("go", 9)
      } else if (driver.phase === 9) {
        console.info('[drive] upgrade')
        firmwareUpgradeVM.startOfflineUpgrade(driver.key, driver.firmware)
        driver.phase = 10
      }
    }
  }
  property string firmware: "@FIRMWARE@"
  property string go: "@GO@"
  // The test's word is a file it writes; the driver moves on to `next` once it reads `word`.
  function ask(word, next) {
    var from = driver.phase
    var x = new XMLHttpRequest()
    x.onreadystatechange = function() {
      if (x.readyState === XMLHttpRequest.DONE && x.responseText.indexOf(word) === 0 && driver.phase === from)
        driver.phase = next
    }
    x.open("GET", driver.go)
    x.send()
  }
  property var finished: []
  property var gradingModule: null
  property var watch: Connections {
    target: colorGradingVM
    function onUpgradeActiveChanged() { console.info('[drive] upgradeActive ' + colorGradingVM.upgradeActive) }
    function onCompareFinished(restoringDefault) {
      console.info('[drive] compareFinished ' + restoringDefault)
      driver.finished = driver.finished.concat([restoringDefault])
    }
  }
}
)";

class ColorGradingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.setScenario("colour-grading");
        // The driver reads the test's word from a file.
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    }

    bool waitFor(const std::function<bool()>& done, int ms = 90000) { return run_.waitFor(done, ms); }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

QList<QByteArray> linkRecords(const QByteArray& out, const QString& kind)
{
    static const QRegularExpression line(
        QStringLiteral("\\[sim\\] colour link %1 (\\w+) (\\d+) bytes: ([0-9a-f ]*) \\(record \\d+\\)").arg(kSerial));
    QList<QByteArray> found;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == kind)
            found << QByteArray::number(m.captured(2).toInt()) + " " + m.captured(3).toLatin1();
    }
    return found;
}

// Payloads of one HID function the simulated camera received, in order.
QStringList hidPayloads(const QByteArray& out, const QString& function)
{
    const QRegularExpression line(
        QStringLiteral("\\[sim\\] camera %1 command [0-9a-f ]+ \"%2\" payload ([0-9a-f ]*) at").arg(kSerial, function));
    QStringList found;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        found << it.next().captured(1).trimmed();
    return found;
}

// How many of the process's descriptors are open on the terminal at `path`.
int openCount(qint64 pid, const QString& path)
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == path;
    return n;
}

}  // namespace

TEST_F(ColorGradingProgram, ControlsReachTheSimulatedCamera)
{
    const QString firmware = home_.writeFile("R6830.bin", QByteArray(4096, '\x5a'));
    ASSERT_FALSE(firmware.isEmpty());
    ASSERT_TRUE(home_.setDriver(QByteArray(kDriver)
                                    .replace("@FIRMWARE@", firmware.toUtf8())
                                    .replace("@GO@", QUrl::fromLocalFile(home_.tmpFile("go")).toString().toUtf8())));
    ASSERT_TRUE(run_.start());
    const auto word = [&](const char* text) {
        QFile go(home_.tmpFile("go"));
        return go.open(QIODevice::WriteOnly) && go.write(text) > 0;
    };
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("[ColorGradingVM] protocol detected:"); }))
        << run_.tail(8000);
    ASSERT_TRUE(word("hue\n"));
    ASSERT_TRUE(waitFor([&] {
        return run_.output().contains("[drive] done") && !linkRecords(run_.output(), "cube").isEmpty() &&
               !hidPayloads(run_.output(), "set filter intensity").isEmpty() &&
               hidPayloads(run_.output(), "set filter intensity").last().startsWith("2f");
    })) << run_.tail(8000);
    static const QRegularExpression at(QStringLiteral("\\[sim\\] colour link of %1 at (\\S+)").arg(kSerial));
    const QString pty = at.match(QString::fromUtf8(run_.output())).captured(1);
    ASSERT_FALSE(pty.isEmpty());
    // The simulated peer holds one end itself; the program's link is the second.
    EXPECT_EQ(openCount(run_.processId(), pty), 2);
    ASSERT_TRUE(word("go\n"));
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("[drive] upgradeActive true"); })) << run_.tail(8000);
    const qsizetype upgradeAt = run_.output().indexOf("[drive] upgrade\n");
    ASSERT_GT(upgradeAt, 0);
    const QByteArray before = run_.output().left(upgradeAt);

    // The hue burst: one 37-byte set, Green's record (second) at 150 (0x96).
    const QList<QByteArray> sets = linkRecords(before, "set");
    ASSERT_EQ(sets.size(), 1) << run_.tail(8000);
    EXPECT_TRUE(sets[0].startsWith("37 06 ff 00 00 80 80 80 00 ff 00 96 80 80")) << sets[0].toStdString();

    // LUT modes over HID: Origin's 1 at activation, J-Film's 3, compare's 0 and 3 again at
    // its release; each J-Film sends the table over the link.
    QStringList modes;
    for (const QString& m : hidPayloads(before, "set LUT"))
        modes << m.left(2);
    EXPECT_EQ(modes, QStringList({"01", "03", "00", "03"}));
    const QList<QByteArray> cubes = linkRecords(before, "cube");
    ASSERT_EQ(cubes.size(), 2);
    EXPECT_TRUE(cubes[0].startsWith("4374 "));
    EXPECT_EQ(cubes[1], cubes[0]);
    // Both halves of the compare end with the camera's answer, not the timeout.
    EXPECT_TRUE(before.contains("compare finished by device ack, restoringDefault: true"));
    EXPECT_TRUE(before.contains("compare finished by device ack, restoringDefault: false"));
    EXPECT_GE(before.indexOf("[drive] compareFinished true"), 0);
    EXPECT_LT(before.indexOf("[drive] compareFinished true"), before.indexOf("[drive] compareFinished false"));

    // The upgrade's start: the colour link is closed and the module is disabled, both on
    // the upgrade's start signal. The upgrade's own link then opens the same port and waits
    // for answers the peer never gives: while it does, the process holds two ends, the
    // peer's and the upgrade's (three if the colour link were still open).
    const QByteArray since = run_.output().mid(upgradeAt);
    EXPECT_TRUE(since.contains("[Lut3dCdcManage] upgrade started, release cdc for firmware upgrade"));
    EXPECT_TRUE(waitFor([&] { return run_.output().mid(upgradeAt).contains("[drive] module enabled false"); }));
    ASSERT_TRUE(waitFor([&] { return run_.output().mid(upgradeAt).contains("onUpgStaChg,from: 0 to: 4"); }))
        << run_.tail(8000);
    EXPECT_EQ(openCount(run_.processId(), pty), 2) << " ends of " << pty.toStdString() << " open";
    ASSERT_FALSE(run_.output().mid(upgradeAt).contains("[drive] upgradeActive false"))
        << "the upgrade ended too soon to look";
    EXPECT_FALSE(run_.output().mid(upgradeAt).contains("QSerialPort open err")) << run_.tail(8000);
    // Its end (the garbage file fails): the module is enabled again, attaches again, and the
    // reopened link gets J-Film's table once more.
    ASSERT_TRUE(waitFor(
        [&] {
            return run_.output().mid(upgradeAt).contains("[drive] module enabled true") &&
                   linkRecords(run_.output().mid(upgradeAt), "cube").size() == 1;
        },
        150000))
        << run_.tail(8000);
    EXPECT_EQ(linkRecords(run_.output().mid(upgradeAt), "cube").value(0), cubes[0]);
    EXPECT_EQ(openCount(run_.processId(), pty), 2);

    // The list is saved shortly after the change.
    const QString saved = home_.appDataDir() + "/wiressDeviceListConfig.json";
    EXPECT_TRUE(waitFor([&] {
        QFile f(saved);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("\"gradingFilter\": 3");
    }));
    ASSERT_TRUE(run_.terminatesWith(0));

    // The saved device list holds the filter.
    QProcess q;
    q.start("/usr/bin/python3", {"-c",
                                 "import json,sys\n"
                                 "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                 "print(d[sys.argv[2]]['gradingFilter'])\n",
                                 saved, "252_12943_VNSIMCLR00FC"});
    ASSERT_TRUE(vn::test::finishProcess(q, 20000));
    EXPECT_EQ(q.readAllStandardOutput().trimmed(), "3") << q.readAllStandardError().toStdString();
}
