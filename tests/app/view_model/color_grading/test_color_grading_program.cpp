// The program with the colour-grading scenario under Xvfb, in a private home, driven
// from QML through the view model the page's controls call: Green's hue moved to 150
// reaches the simulated colour link as one 37-byte set; J-Film reaches the HID camera as
// LUT mode 3 and the link as the parsed table, and the saved device list (read with
// Python's json module) holds the filter; the last value of an intensity drag reaches
// the camera. The sims log what they receive.
#include "VnTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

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
        console.info('[drive] shown')
        colorGradingVM.simpleModuleActive = true
        colorGradingVM.activate()
        driver.phase = 0
      } else if (driver.phase === 0 && colorGradingVM.filterIntensitySupported) {
        driver.phase = 1
      } else if (driver.phase === 1) {
        console.info('[drive] hue')
        colorGradingVM.selectPreset(120)
        colorGradingVM.setHueOffset(140)
        colorGradingVM.setHueOffset(145)
        colorGradingVM.setHueOffset(150)
        driver.phase = 2
      } else if (driver.phase === 2) {
        driver.phase = 3
      } else if (driver.phase === 3) {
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
        console.info('[drive] done')
      }
    }
  }
}
)";

class ColorGradingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        env_.insert("VN_SIMULATE", "colour-grading");
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
    }

    bool waitFor(QProcess& p, QByteArray& out, const std::function<bool()>& done, int ms = 90000)
    {
        return vn::test::waitUntil(
                   [&] {
                       out += p.readAll();
                       return done() || p.state() == QProcess::NotRunning;
                   },
                   ms) &&
               p.state() == QProcess::Running;
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
};

QList<QByteArray> linkRecords(const QByteArray& out, const QString& kind)
{
    static const QRegularExpression line(
        QStringLiteral("\\[sim\\] colour link %1 (\\w+) (\\d+) bytes: ([0-9a-f ]*)").arg(kSerial));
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

}  // namespace

TEST_F(ColorGradingProgram, ControlsReachTheSimulatedCamera)
{
    const QString driver = tmp_.path() + "/driver.qml";
    {
        QFile f(driver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDriver);
    }
    env_.insert("VN_QML_DRIVER", driver);
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    ASSERT_TRUE(waitFor(p, out, [&] {
        return out.contains("[drive] done") && !linkRecords(out, "cube").isEmpty() &&
               !hidPayloads(out, "set filter intensity").isEmpty() &&
               hidPayloads(out, "set filter intensity").last().startsWith("2f");
    })) << out.right(8000).toStdString();

    // The hue burst: one 37-byte set, Green's record (second) at 150 (0x96).
    const QList<QByteArray> sets = linkRecords(out, "set");
    ASSERT_EQ(sets.size(), 1) << out.right(8000).toStdString();
    EXPECT_TRUE(sets[0].startsWith("37 06 ff 00 00 80 80 80 00 ff 00 96 80 80")) << sets[0].toStdString();

    // J-Film: LUT mode 3 over HID, the table over the link.
    const QStringList modes = hidPayloads(out, "set LUT");
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [](const QString& m) { return m.startsWith("03"); }))
        << modes.join(',').toStdString();
    const QList<QByteArray> cubes = linkRecords(out, "cube");
    ASSERT_EQ(cubes.size(), 1);
    EXPECT_TRUE(cubes[0].startsWith("4374 "));

    // The list is saved shortly after the change.
    const QString saved = home_.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    EXPECT_TRUE(waitFor(p, out, [&] {
        QFile f(saved);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("\"gradingFilter\": 3");
    }));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);

    // The saved device list holds the filter.
    QProcess q;
    q.start("/usr/bin/python3", {"-c",
                                 "import json,sys\n"
                                 "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                 "print(d[sys.argv[2]]['gradingFilter'])\n",
                                 saved, "252_12943_VNSIMCLR00FC"});
    ASSERT_TRUE(q.waitForFinished(20000));
    EXPECT_EQ(q.readAllStandardOutput().trimmed(), "3") << q.readAllStandardError().toStdString();
}
