// The program with the scenario's camera and a microphone of another maker, under a
// private PulseAudio daemon with two sinks and Xvfb, driven by the mouse on the audio
// page: monitoring on plays the camera's tone on the speaker chosen in the list (parec
// records that sink's monitor, the default sink stays silent), the row's slider at 50
// halves the level, "All Mute" silences it and releasing restores it, in the smallest
// window too; after a restart Audio.json brings the row's level and the speaker back.
#include "PrivatePulse.h"
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Screen points of the 1440x760 window at the screen's origin (the page at 180,56 in it).
constexpr QPoint kAudioButton(55, 103);
constexpr QPoint kOutputSection(236, 83);
constexpr QPoint kInputSection(320, 83);
constexpr QPoint kMonitoring(208, 188);
constexpr QPoint kSpeakerList(495, 119);
// The list's third entry (rows of 29 px from y 139), after "Follow System(Null Output)" and "Null Output".
constexpr QPoint kSecondSpeakerEntry(249, 211);
constexpr QPoint kAllMute(222, 122);
// The camera's row (first) and the other maker's microphone (second).
constexpr QPoint kCameraSliderMiddle(390, 170);
constexpr QPoint kOtherMicMute(516, 220);
const QString kCamera = QStringLiteral("R4720");
const QString kOtherMic = QStringLiteral("USB Audio Microphone");
// The second sink, not the default one.
const QString kSecondSink = QStringLiteral("vn_second_sink");
const QString kSecondSpeaker = QStringLiteral("SecondSpeaker");

class AudioPageProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pulse_.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(run("pactl", {"load-module", "module-null-sink", "sink_name=" + kSecondSink,
                                  "sink_properties=device.description=" + kSecondSpeaker}));
        ASSERT_TRUE(pactlOutput({"list", "short", "sinks"}).contains(kSecondSink));
        home_.setScenario(QStringLiteral(VN_SCENARIO));
    }

    bool start() { return run_.start(); }
    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return run_.waitFor(done, ms); }
    static bool run(const QString& program, const QStringList& args) { return vn::test::runTool(program, args, 20000); }
    static bool click(QPoint at) { return vn::test::clickAt(at); }
    void screenshot(const QString& name)
    {
        run("import", {"-window", "root", QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name});
    }
    // The main window resized (no window manager: the size is taken as asked), as X reports it.
    static QString resizeWindow(int width, int height)
    {
        const QStringList find{"search", "--name", "^VANTREL STUDIO"};
        run("xdotool", find + QStringList{"windowsize", "%1", QString::number(width), QString::number(height)});
        QString out;
        vn::test::waitUntil(
            [&] {
                QProcess q;
                q.start("xdotool", find + QStringList{"getwindowgeometry", "%1"});
                vn::test::finishProcess(q, 10000);
                out = QString::fromUtf8(q.readAllStandardOutput());
                return out.contains(QStringLiteral("Geometry: %1x%2").arg(width).arg(height));
            },
            10000);
        return out;
    }

    // The tone's level on a sink's monitor over 2 s, as NumPy measures it. The program's
    // output is read meanwhile: a full pipe would stop its logging, and with it the program.
    double level(const QString& sink)
    {
        QProcess q;
        q.start("/usr/bin/python3", {VN_MONITOR_LEVEL, sink + ".monitor", "2"});
        vn::test::waitUntil([&] { return q.state() == QProcess::NotRunning; }, 30000);
        if (q.state() != QProcess::NotRunning || q.exitCode() != 0)
            return -1;
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed().toDouble();
    }
    // The level once the tone plays steadily: two readings within 10 % of each other. The
    // monitor may rebuild its output after a change, silent meanwhile.
    double soundLevel(const QString& sink = kSecondSink)
    {
        double last = 0;
        for (int i = 0; i < 12; ++i) {
            const double now = level(sink);
            if (now > 0 && last > 0 && std::abs(now - last) <= 0.1 * std::max(now, last))
                return now;
            last = now;
        }
        return last;
    }
    bool silent(const QString& sink = kSecondSink)
    {
        for (int i = 0; i < 6; ++i)
            if (level(sink) == 0)
                return true;
        return false;
    }
    QJsonObject audioJson() const
    {
        QFile f(home_.appDataDir() + "/Audio.json");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QJsonObject row(const QString& name) const
    {
        for (const QJsonValue& v : audioJson().value("inputArray").toArray())
            if (v.toObject().value("name").toString() == name)
                return v.toObject();
        return {};
    }
    int rowValue(const QString& name) const { return row(name).value("value").toInt(-1); }

    PrivatePulse pulse_;
    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

TEST_F(AudioPageProgram, MonitoringLevelsAllMuteAndARestart)
{
    const auto rowsUp = [&] {
        return run_.output().contains("Speaker init sync on startup") &&
               (run_.output().contains("add 3rd mic:") || run_.output().contains("update 3rd mic index:"));
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitFor(rowsUp)) << run_.tail(3000);
    ASSERT_TRUE(click(kAudioButton));
    ASSERT_TRUE(click(kOutputSection));
    ASSERT_TRUE(click(kMonitoring));
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("Monitor output started:"); })) << run_.tail(3000);
    // The other maker's microphone starts "Audio Off": its capture is not opened.
    EXPECT_TRUE(run_.output().contains("audioInit: mic switched off, not opened:")) << run_.tail(3000);

    // The second sink chosen in the speaker list: the monitor moves there.
    ASSERT_TRUE(click(kSpeakerList));
    screenshot("audio_program_speakers.png");
    ASSERT_TRUE(click(kSecondSpeakerEntry));
    ASSERT_TRUE(
        vn::test::waitUntil([&] { return audioJson().value("outputSelect").toString() == kSecondSpeaker; }, 10000))
        << QJsonDocument(audioJson()).toJson().toStdString();
    screenshot("audio_program_output.png");

    // Only the camera's tone: the other maker's microphone (the same tone) muted.
    ASSERT_TRUE(click(kInputSection));
    ASSERT_TRUE(click(kOtherMicMute));
    ASSERT_TRUE(vn::test::waitUntil([&] { return row(kOtherMic).value("isMute").toBool(); }, 10000));
    const double full = soundLevel();
    screenshot("audio_program_rows.png");
    ASSERT_GT(full, 0.01) << "the camera's tone on the chosen sink\n"
                          << QJsonDocument(audioJson()).toJson().toStdString() << run_.tail(6000);
    const int fullValue = rowValue(kCamera);
    ASSERT_GT(fullValue, 0);
    EXPECT_TRUE(silent("vn_test_sink")) << "the default sink, not chosen";

    // The camera's slider about half way: the level in proportion.
    ASSERT_TRUE(click(kCameraSliderMiddle));
    ASSERT_TRUE(vn::test::waitUntil([&] { return rowValue(kCamera) != fullValue; }, 10000));
    const int halfValue = rowValue(kCamera);
    EXPECT_NEAR(halfValue, 50, 10);
    screenshot("audio_program_input.png");
    const double half = soundLevel();
    EXPECT_NEAR(half / full, double(halfValue) / fullValue, 0.05) << full << " " << half;

    // The smallest window: the same page, the same points; All Mute silences the tone,
    // released, the level comes back.
    const QString geometry = resizeWindow(1124, 580);
    ASSERT_TRUE(geometry.contains("Geometry: 1124x580")) << geometry.toStdString();
    screenshot("audio_program_input_1124x580.png");
    ASSERT_TRUE(click(kAllMute));
    ASSERT_TRUE(vn::test::waitUntil([&] { return audioJson().value("masterMute").toBool(); }, 10000));
    EXPECT_TRUE(silent());
    ASSERT_TRUE(click(kAllMute));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !audioJson().value("masterMute").toBool(); }, 10000));
    EXPECT_NEAR(soundLevel(), half, 0.05 * half);
    ASSERT_TRUE(click(kOutputSection));
    screenshot("audio_program_output_1124x580.png");
    ASSERT_TRUE(run_.terminatesWith(0, 30000));

    // A restart: the rows and the speaker come back from Audio.json, so monitoring plays
    // the same level on the second sink.
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitFor(rowsUp)) << run_.tail(3000);
    ASSERT_TRUE(click(kAudioButton));
    ASSERT_TRUE(click(kOutputSection));
    ASSERT_TRUE(click(kMonitoring));
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("Monitor output started:"); })) << run_.tail(3000);
    screenshot("audio_program_restart_output.png");
    EXPECT_EQ(audioJson().value("outputSelect").toString(), kSecondSpeaker);
    ASSERT_TRUE(click(kInputSection));
    screenshot("audio_program_restart.png");
    EXPECT_EQ(rowValue(kCamera), halfValue);
    EXPECT_TRUE(row(kOtherMic).value("isMute").toBool());
    EXPECT_NEAR(soundLevel(), half, 0.05 * half);
    ASSERT_TRUE(run_.terminatesWith(0, 30000));
}
