// The program with the image-parameters scenario under Xvfb, in a private home, driven
// from QML through the view models the page's controls call: a brightness drag reaches
// the simulated camera's table and the row shows the camera's answer, manual exposure
// writes the gain, 60 Hz writes 2 and "Flip Vertically" reaches the HID camera as HDMI
// direction 3, and the "Bright" preset writes the preset file's values. The sims log what
// they receive; the preset file is read with Python's json module. On the Sonix webcam a
// burst of slider releases gives one stream reopen 300 ms after the last, and the exposure
// lock switch flips only once the simulated unit has taken the write (it ignores the first).
#include "VnProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QString kSerial = "VNSIMIMG0116";

// Each step waits for the view model's state before the next call, as a user would. The
// gimbal camera is chosen first (the scenario's last camera is controlled at the start).
const char kDriver[] = R"(import QtQuick
QtObject {
  id: driver
  property int phase: -1
  readonly property string key: "278_12943_VNSIMIMG0116"
  property int target: 0
  function row(list, key) {
    for (var i = 0; i < list.length; ++i)
      if (list[i].key === key) return list[i]
    return null
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var b = driver.row(uvcConfigVM.effectUvcParamList, "Brightness")
      if (driver.phase === -1 && videoDeviceVM.deviceCount >= 3) {
        if (videoDeviceVM.controlledDeviceKey === driver.key) {
          console.info('[drive] controlled', driver.key)
          driver.phase = 0
        } else {
          videoDeviceVM.changeControlledDeviceKey(driver.key)
        }
      } else if (driver.phase === 0 && b && b.max > b.min) {
        driver.target = Math.round(b.min + (b.max - b.min) * 3 / 4)
        if (driver.target === b.val) driver.target -= 1
        console.info('[drive] brightness', b.min, b.max, b.val, 'target', driver.target)
        uvcConfigVM.changeUvcParam("Brightness", Math.round((b.min + driver.target) / 2), false)
        uvcConfigVM.changeUvcParam("Brightness", driver.target, false)
        uvcConfigVM.commitSonixParam("Brightness")
        driver.phase = 1
      } else if (driver.phase === 1 && b && b.val === driver.target) {
        console.info('[drive] brightness row', b.val)
        var ev = driver.row(uvcConfigVM.exposureParamList, "EV")
        if (!ev || !ev.isAuto) { console.info('[drive] ev not automatic'); driver.phase = 99; return }
        console.info('[drive] ev manual')
        uvcConfigVM.changeUvcParam("EV", ev.val, false)
        uvcConfigVM.commitSonixParam("EV")
        driver.phase = 2
      } else if (driver.phase === 2 && !uvcConfigVM.exposureIsAuto) {
        console.info('[drive] preset Bright')
        uvcConfigVM.changeActiveFilterKey("Bright")
        driver.phase = 3
      } else if (driver.phase === 3 && uvcConfigVM.activeFilterKey === "Bright") {
        console.info('[drive] anti-flicker auto', uvcConfigVM.antiFlickerAutoMode, 'active', uvcConfigVM.activeAntiFlicker)
        uvcConfigVM.changeActiveAntiFlicker("60Hz")
        driver.phase = 4
      } else if (driver.phase === 4 && uvcConfigVM.activeAntiFlicker === "60Hz") {
        console.info('[drive] orientation', qsTranslate("VANTRELSTUDIO", hdmiOutputVM.orientationList()[3].labelKey))
        hdmiOutputVM.setOrientation(3)
        driver.phase = 5
        console.info('[drive] done')
      } else if (driver.phase === 5) {
        // The page has switched once the lock switches show (the gimbal has none).
        if (videoDeviceVM.controlledDeviceKey !== driver.sonixKey) {
          videoDeviceVM.changeControlledDeviceKey(driver.sonixKey)
        } else if (uvcConfigVM.supportsUvcExtLock) {
          console.info('[drive] sonix controlled, locks', uvcConfigVM.supportsUvcExtLock, uvcConfigVM.exposureLock)
          driver.phase = 6
        }
      } else if (driver.phase === 6) {
        // A drag released twice in one burst.
        var v = b ? Math.round((b.min + b.max) / 2) : 0
        uvcConfigVM.changeUvcParam("Brightness", v + 1, false)
        uvcConfigVM.commitSonixParam("Brightness")
        uvcConfigVM.changeUvcParam("Brightness", v + 2, false)
        uvcConfigVM.commitSonixParam("Brightness")
        console.info('[drive] sonix released')
        driver.released = Date.now()
        driver.phase = 7
      } else if (driver.phase === 7 && Date.now() - driver.released > 1500) {
        // The unit ignores the first lock write and takes the second.
        for (var i = 1; i <= 2; ++i) {
          console.info('[drive] exposure lock set', i)
          uvcConfigVM.exposureLock = true
          console.info('[drive] exposure lock after', i, uvcConfigVM.exposureLock)
        }
        driver.phase = 8
        console.info('[drive] sonix done')
      }
    }
  }
  readonly property string sonixKey: "261_12943_VNSIMIMG0105"
  property double released: 0
  property var locks: Connections {
    target: uvcConfigVM
    function onExposureLockChanged() { console.info('[drive] exposure lock changed', uvcConfigVM.exposureLock) }
  }
}
)";

class UvcProgram : public ::testing::Test {
protected:
    void SetUp() override { home_.setScenario("image-parameters"); }

    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

// Values the simulated camera was set to after `from` in the log: "<unit> 0x<sel>" -> values.
std::map<QString, QList<qint64>> uvcSets(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        QStringLiteral("\\[sim\\] uvc %1 set (CT|PU|XU) 0x([0-9a-f]{2}) value (-?\\d+)").arg(kSerial));
    std::map<QString, QList<qint64>> sets;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        sets[m.captured(1) + " 0x" + m.captured(2)] << m.captured(3).toLongLong();
    }
    return sets;
}

// The "Bright" filter of the preset file for 0x0116, as Python's json module reads it:
// key -> (value, automatic).
std::map<QString, std::pair<qint64, bool>> brightPreset()
{
    QProcess q;
    q.start("/usr/bin/python3", {"-c",
                                 "import json,glob,sys\n"
                                 "for f in sorted(glob.glob(sys.argv[1] + '/*.json')):\n"
                                 "  d = json.load(open(f, encoding='utf-8-sig'))\n"
                                 "  if isinstance(d, dict) and '0x0116' in d.get('DeviceType', []):\n"
                                 "    for p in [x for x in d['filters'] if x['key'] == 'Bright'][0]['filterParams']:\n"
                                 "      print(p['key'], p['value'], int(p['isAuto']))\n"
                                 "    break\n",
                                 QStringLiteral(VN_SOURCE_DIR) + "/src/app/res/res2/etc"});
    std::map<QString, std::pair<qint64, bool>> preset;
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return preset;
    for (const QString& l : QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = l.split(' ');
        if (f.size() == 3)
            preset[f[0]] = {f[1].toLongLong(), f[2] == "1"};
    }
    return preset;
}

qsizetype at(const QByteArray& out, const char* marker)
{
    return out.indexOf(marker);
}

}  // namespace

TEST_F(UvcProgram, PageControlsReachTheSimulatedCamera)
{
    ASSERT_TRUE(home_.setDriver(kDriver));
    ASSERT_TRUE(run_.start());
    const QByteArray& out = run_.output();
    ASSERT_TRUE(
        waitFor([&] { return out.contains("[drive] brightness row") || out.contains("[drive] ev not"); }, 90000))
        << out.right(6000).toStdString();
    EXPECT_TRUE(out.contains("QML driver loaded:"));

    // The drag's last value reached the camera's table, and the row showed it. (The
    // simulator logs a set after it returns, on its own thread, so its line may come
    // after the row's.)
    static const QRegularExpression begin(
        QStringLiteral("\\[drive\\] brightness (-?\\d+) (-?\\d+) (-?\\d+) target (-?\\d+)"));
    const auto m = begin.match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch());
    const qint64 target = m.captured(4).toLongLong();
    ASSERT_FALSE(out.contains("[drive] ev not automatic")) << out.right(6000).toStdString();
    const QByteArray rowLine = QStringLiteral("[drive] brightness row %1").arg(target).toUtf8();
    ASSERT_TRUE(out.contains(rowLine)) << out.right(6000).toStdString();
    const QList<qint64> dragged = uvcSets(out, at(out, "[drive] brightness"))["PU 0x02"];
    ASSERT_FALSE(dragged.isEmpty()) << out.right(6000).toStdString();
    EXPECT_EQ(dragged.last(), target);

    const auto preset = brightPreset();
    ASSERT_FALSE(preset.empty());
    const std::map<QString, QString> controls{{"Brightness", "PU 0x02"}, {"Contrast", "PU 0x03"},
                                              {"Hue", "PU 0x06"},        {"Saturation", "PU 0x07"},
                                              {"Sharpness", "PU 0x08"},  {"WhiteBalance", "PU 0x0a"}};
    static const QRegularExpression hdmi(
        QStringLiteral("\\[sim\\] camera %1 command [0-9a-f ]+ \"set HDMI direction\" payload ([0-9a-f ]*) at")
            .arg(kSerial));
    // What each step wrote, once everything has arrived (or the wait ends).
    std::map<QString, QList<qint64>> manual, presetSets, flicker;
    QString direction;
    const auto collect = [&] {
        manual = uvcSets(out, at(out, "[drive] ev manual"));
        presetSets = uvcSets(out, at(out, "[drive] preset Bright"));
        flicker = uvcSets(out, at(out, "[drive] anti-flicker"));
        const qsizetype o = at(out, "[drive] orientation");
        direction = o < 0 ? QString() : hdmi.match(QString::fromUtf8(out.mid(o))).captured(1);
        bool presetDone = true;
        for (const auto& [key, control] : controls) {
            const auto it = preset.find(key);
            if (it != preset.end() && !it->second.second)
                presetDone = presetDone && presetSets.count(control) && presetSets[control].last() == it->second.first;
        }
        return out.contains("[drive] done") && manual.count("PU 0x04") && presetDone && flicker.count("PU 0x05") &&
               flicker["PU 0x05"].last() == 2 && !direction.isEmpty();
    };
    const bool arrived = waitFor(collect);
    {
        QFile log(QStringLiteral(VN_LOG_DIR) + "/test_uvc_program.log");
        if (log.open(QIODevice::WriteOnly))
            log.write(out);
    }
    EXPECT_TRUE(arrived) << "the program's log is in " VN_LOG_DIR;

    // Manual exposure: automatic exposure off (mode 1, manual), then the gain written manual.
    ASSERT_TRUE(manual.count("CT 0x02")) << out.right(8000).toStdString();
    EXPECT_EQ(manual["CT 0x02"].first(), 1);
    EXPECT_TRUE(manual.count("PU 0x04"));
    for (const auto& [key, control] : controls) {
        const auto it = preset.find(key);
        if (it == preset.end() || it->second.second)
            continue;
        ASSERT_TRUE(presetSets.count(control)) << key.toStdString();
        EXPECT_EQ(presetSets[control].last(), it->second.first) << key.toStdString();
    }
    // 60 Hz: power-line frequency 2.
    ASSERT_TRUE(flicker.count("PU 0x05"));
    EXPECT_EQ(flicker["PU 0x05"].last(), 2);
    // "Flip Vertically": HDMI direction 3 at the HID camera.
    EXPECT_TRUE(out.contains("[drive] orientation Flip Vertically")) << out.right(6000).toStdString();
    EXPECT_EQ(direction, "03");

    // The Sonix webcam: the burst of two releases gives one stream reopen, 300 ms after the
    // last; the exposure lock flips only once the unit has taken the write.
    const bool sonixDone = waitFor([&] { return out.contains("[drive] sonix done"); });
    {
        QFile log(QStringLiteral(VN_LOG_DIR) + "/test_uvc_program.log");
        if (log.open(QIODevice::WriteOnly))
            log.write(out);
    }
    ASSERT_TRUE(sonixDone) << out.right(8000).toStdString();
    ASSERT_TRUE(run_.terminatesWith(0));
    EXPECT_TRUE(out.contains("[drive] sonix controlled, locks true false")) << out.right(8000).toStdString();
    // At connect the unit was read through the chip: its package serial number from the flash.
    EXPECT_TRUE(out.contains("initUvcExtLockConfig got packageSn: VNSIMIMG0105"));

    const QString text = QString::fromUtf8(out);
    const QString sonixKey = QStringLiteral("\"261_12943_VNSIMIMG0105\"");
    const auto times = [&](const QString& pattern, bool keyed = true) {
        static const QRegularExpression stamp(QStringLiteral("^\\[(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})\\]"));
        QList<qint64> ms;
        for (const QString& l : text.split('\n')) {
            if (!l.contains(pattern) || (keyed && !l.contains(sonixKey)))
                continue;
            const auto m = stamp.match(l);
            if (m.hasMatch())
                ms << ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
                       m.captured(3).toLongLong()) *
                              1000 +
                          m.captured(4).toLongLong();
        }
        return ms;
    };
    // Both releases were committed; the log folds the second (the same line), so the reopen
    // is timed from the driver's line written right after it.
    EXPECT_EQ(vn::test::loggedCount(out, "commitSonixParam: (re)start reopen debounce for Sonix device, deviceKey: " +
                                             sonixKey.toUtf8()),
              2)
        << out.right(8000).toStdString();
    const QList<qint64> released = times("[drive] sonix released", false);
    const QList<qint64> reopens = times("scheduleSonixReopen: debounce elapsed, force reopen");
    ASSERT_EQ(released.size(), 1) << out.right(8000).toStdString();
    ASSERT_EQ(reopens.size(), 1) << out.right(8000).toStdString();
    // (A coarse timer may fire up to 5% early.)
    const qint64 delay = reopens[0] - released[0];
    EXPECT_GE(delay, 284) << "the reopen came early";
    EXPECT_LE(delay, 1000) << "the reopen came late";
    const qsizetype reopenAt = out.indexOf("scheduleSonixReopen: debounce elapsed");
    EXPECT_GT(out.indexOf("forceReopenVideoCapturer cameraIndex:", reopenAt), reopenAt);

    // Lock: log order of the driver's steps and the unit's answers.
    const auto pos = [&](const char* s, qsizetype from = 0) { return out.indexOf(s, from); };
    const qsizetype set1 = pos("[drive] exposure lock set 1");
    const qsizetype set2 = pos("[drive] exposure lock set 2");
    ASSERT_GE(set1, 0);
    ASSERT_GT(set2, set1);
    const qsizetype ignored = pos("[sim] sonix VNSIMIMG0105 lock register write 0x01 ignored", set1);
    EXPECT_GT(ignored, set1);
    EXPECT_LT(ignored, set2);
    EXPECT_GT(pos("[drive] exposure lock after 1 false", set1), ignored);
    const qsizetype changed = pos("[drive] exposure lock changed");
    EXPECT_GT(changed, set2) << "the switch flipped before the unit confirmed";
    const qsizetype taken = pos("[sim] sonix VNSIMIMG0105 lock register write 0x01 taken", set2);
    EXPECT_GT(taken, set2);
    EXPECT_LT(taken, changed);
    EXPECT_GT(pos("[drive] exposure lock changed true", taken), taken);
    EXPECT_GT(pos("[drive] exposure lock after 2 true", taken), taken);
}
