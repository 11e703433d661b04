// The program with the sample scenario and the virtual microphone on, beside a private
// sound server started here: PipeWire with wireplumber and pipewire-pulse (only its
// fallback sink), PulseAudio with its fallback sink, and PulseAudio with a sink of its
// own. Another program's view, through pactl and parec: the server's default sink and
// source stay what they were before, during and after a run; the microphone is a source
// of its own, not a monitor, and carries the scenario microphone's tone; monitoring with
// "Follow System" never plays into the virtual sink; after the exit, and after a SIGKILL
// and the next run's exit, no module of ours is left; a SIGTERM during start-up ends it
// there, with no window drawn and no module left.

#include "PrivatePulse.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr char kSink[] = "VANTREL_VirtualAudio_next_UID";
constexpr char kMicrophone[] = "VANTREL_VirtualAudio_next_Microphone";
constexpr char kMarker[] = "vantrel.publisher=\"vantrel-vaudio\"";

enum class Server {
    PipeWire,       // pipewire, wireplumber, pipewire-pulse: its fallback sink only
    PulseFallback,  // pulseaudio with module-always-sink: its fallback sink only
    PulseSink,      // pulseaudio with a null sink of its own
};

std::string serverName(const ::testing::TestParamInfo<Server>& info)
{
    switch (info.param) {
    case Server::PipeWire: return "PipeWire";
    case Server::PulseFallback: return "PulseAudioFallback";
    case Server::PulseSink: return "PulseAudioSink";
    }
    return "unknown";
}

struct Defaults {
    QString sink, source;
    bool operator==(const Defaults& o) const { return sink == o.sink && source == o.source; }
};

std::ostream& operator<<(std::ostream& os, const Defaults& d)
{
    return os << "sink " << d.sink.toStdString() << ", source " << d.source.toStdString();
}

Defaults defaults()
{
    return {pactlOutput({"get-default-sink"}).trimmed(), pactlOutput({"get-default-source"}).trimmed()};
}

QJsonArray pactlList(const QString& what)
{
    return QJsonDocument::fromJson(pactlOutput({"-f", "json", "list", what}).toUtf8()).array();
}

// Loaded modules whose argument carries our marker.
QStringList ourModules()
{
    QStringList out;
    for (const QString& line : pactlOutput({"list", "short", "modules"}).split('\n', Qt::SkipEmptyParts))
        if (line.contains(kMarker))
            out << line;
    return out;
}

// The driver: switches the virtual camera (and with it the virtual microphone) on, and
// monitoring, with the speaker left at "Follow System".
constexpr char kDriver[] = "import QtQuick\n"
                           "QtObject {\n"
                           "  property var t: Timer { interval: 100; running: true; onTriggered: {\n"
                           "    vCameraVM.running = true\n"
                           "    audioVM.micMonitoring = true\n"
                           "    console.info('[drive] on', vCameraVM.running, audioVM.micMonitoring,\n"
                           "                 audioVM.outputDeviceSelect)\n"
                           "  } }\n"
                           "}\n";

class VirtualMicProgram : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pactl", "parec", "pulseaudio", "pipewire", "pipewire-pulse", "wireplumber",
                                 "dbus-run-session", "setsid"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(runtime_.isValid());
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("HOME"), qgetenv("PULSE_SERVER")};
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("HOME", runtime_.path().toUtf8());
        qunsetenv("PULSE_SERVER");
        if (GetParam() == Server::PipeWire) {
            ASSERT_TRUE(pipewire_.start(
                "setsid", {"dbus-run-session", "--", "sh", "-c",
                           "pipewire & while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
                           "wireplumber & exec pipewire-pulse"}));
        } else {
            QStringList args{"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes"};
            args << (GetParam() == Server::PulseFallback ? "--load=module-always-sink"
                                                         : "--load=module-null-sink sink_name=vn_test_speaker");
            args << "--load=module-native-protocol-unix";
            ASSERT_EQ(runProgram("pulseaudio", args), 0);
            pulse_ = true;
        }
        const QString speaker = GetParam() == Server::PulseSink ? "vn_test_speaker" : "auto_null";
        ASSERT_TRUE(vn::test::waitUntil([&] { return defaults().sink == speaker; }, 30000))
            << "the sound server did not come up: " << defaults();

        home_.setEnv("TMPDIR", runtime_.path());
        home_.setEnv("XDG_RUNTIME_DIR", runtime_.path());
        home_.unsetEnv("PULSE_SERVER");
        home_.setScenario("gimbal-camera");
        ASSERT_TRUE(home_.setDriver(kDriver));
    }
    void TearDown() override
    {
        if (app_.running()) {
            app_.kill();
            app_.waitForExit(30000);
        }
        if (pipewire_.running()) {
            ::kill(-pid_t(pipewire_.processId()), SIGTERM);
            pipewire_.waitForFinished(5000);
        }
        if (pulse_)
            runProgram("pulseaudio", {"--kill"});
        qputenv("XDG_RUNTIME_DIR", saved_[0]);
        qputenv("HOME", saved_[1]);
        saved_[2].isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved_[2]);
    }
    bool waitForLine(const QByteArray& text, int ms = 90000) { return app_.waitForOutput(text, ms); }
    // The run's virtual audio lines, for a failure.
    std::string audioLines()
    {
        QByteArray lines;
        for (const QByteArray& line : app_.output().split('\n'))
            if (line.contains("[VirtualAudio]") || line.contains("Virtual microphone"))
                lines += line + '\n';
        return lines.toStdString();
    }

    QTemporaryDir runtime_;
    QList<QByteArray> saved_;
    bool pulse_ = false;
    vn::test::ChildProcess pipewire_;
    vn::test::ProgramHome home_;
    vn::test::ProgramRun app_{home_, VN_APP_BINARY};
};

TEST_P(VirtualMicProgram, AMicrophoneForOthersThatNeverTakesTheSoundSetUp)
{
    const Defaults before = defaults();
    ASSERT_TRUE(ourModules().isEmpty());

    // A run with the virtual microphone and monitoring on.
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("[VirtualAudio] device published")) << audioLines();
    ASSERT_TRUE(waitForLine("Virtual microphone device found")) << app_.tail();
    ASSERT_TRUE(waitForLine("Monitor output started")) << app_.tail();
    EXPECT_EQ(defaults(), before);

    // Listed as a microphone: a source of its own with the device's name, not a monitor.
    QJsonObject mic;
    for (const auto& v : pactlList("sources"))
        if (v.toObject().value("name").toString() == kMicrophone)
            mic = v.toObject();
    ASSERT_FALSE(mic.isEmpty()) << pactlOutput({"list", "short", "sources"}).toStdString();
    EXPECT_EQ(mic.value("description").toString(), "VANTREL Virtual Audio");
    // pactl names the sink a monitor source monitors "monitor_source".
    EXPECT_EQ(mic.value("monitor_source").toString(), "");
    EXPECT_NE(mic.value("properties").toObject().value("device.class").toString(), "monitor");

    // Another program records 3 s of it: the scenario microphone's 1 kHz sine of amplitude
    // 1/8 (FFmpeg's sine source), mono into stereo at -3 dB: RMS 1/16 on each channel.
    QString out;
    ASSERT_EQ(runProgram("/usr/bin/python3", {VN_MONITOR_TONE, kMicrophone, "3"}, &out), 0);
    const QStringList w = out.split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(w.size(), 8) << out.toStdString();
    const double rms = w[1].toDouble(), hz = w[5].toDouble(), near = w[7].toDouble();
    const double db = rms > 0 ? 20 * std::log10(rms) : -INFINITY;
    std::printf("virtual microphone: %.2f dBFS RMS, strongest at %.1f Hz with %.4f of the energy (3 s through "
                "parec)\n",
                db, hz, near);
    EXPECT_NEAR(db, 20 * std::log10(1.0 / 16), 1.5);
    EXPECT_NEAR(hz, 1000, 10);
    EXPECT_GT(near, 0.9);
    EXPECT_EQ(defaults(), before);

    // Monitoring follows the system onto another sink; only the renderer plays into ours.
    int sinkIndex = -1;
    for (const auto& v : pactlList("sinks"))
        if (v.toObject().value("name").toString() == kSink)
            sinkIndex = v.toObject().value("index").toInt();
    ASSERT_GE(sinkIndex, 0);
    // Sampled until both streams are there (the monitoring stream is remade as its speaker
    // settles): every look finds the monitoring stream elsewhere.
    int monitors = 0, renderers = 0, monitorsIntoOurs = 0;
    auto look = [&] {
        monitors = renderers = 0;
        for (const auto& v : pactlList("sink-inputs")) {
            const QJsonObject input = v.toObject();
            const QJsonObject props = input.value("properties").toObject();
            if (props.value("application.process.id").toString().toLongLong() != app_.processId())
                continue;
            const bool intoOurs = input.value("sink").toInt() == sinkIndex;
            if (props.value("media.name").toString() == "virtual microphone") {
                renderers += intoOurs;
            } else {
                ++monitors;
                monitorsIntoOurs += intoOurs;
            }
        }
        return monitors >= 1 && renderers == 1;
    };
    EXPECT_TRUE(vn::test::waitUntil(look, 15000)) << pactlOutput({"list", "sink-inputs"}).toStdString();
    EXPECT_EQ(monitorsIntoOurs, 0) << "the monitoring stream plays into the virtual sink";
    EXPECT_FALSE(app_.output().contains("Follow System(VANTREL"));

    ASSERT_TRUE(app_.terminatesWith(0, 30000)) << app_.tail();
    EXPECT_TRUE(app_.output().contains("[VirtualAudio] device unpublished")) << audioLines();
    EXPECT_EQ(ourModules(), QStringList()) << audioLines();
    EXPECT_TRUE(vn::test::waitUntil([&] { return defaults() == before; }, 15000)) << defaults();

    // A crashed run leaves its modules; the next run removes them, and its own at its exit.
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("[VirtualAudio] device published")) << audioLines();
    app_.kill();
    ASSERT_TRUE(app_.waitForExit(30000));
    EXPECT_FALSE(ourModules().isEmpty());
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("[VirtualAudio] device published")) << audioLines();
    EXPECT_TRUE(app_.output().contains("modules left by an earlier run")) << audioLines();
    EXPECT_EQ(defaults(), before) << audioLines() << ourModules().join("\n").toStdString();
    ASSERT_TRUE(app_.terminatesWith(0, 30000)) << app_.tail();
    EXPECT_TRUE(app_.output().contains("[VirtualAudio] device unpublished")) << audioLines();
    EXPECT_EQ(ourModules(), QStringList()) << audioLines();
    EXPECT_TRUE(vn::test::waitUntil([&] { return defaults() == before; }, 15000)) << defaults();
}

TEST_P(VirtualMicProgram, TermDuringStartUpEndsThereAndLeavesNoModule)
{
    const Defaults before = defaults();
    ASSERT_TRUE(ourModules().isEmpty());
    // Logging starts after the signal handler and long before the window is shown. The
    // device is published meanwhile on a thread of its own, which the stop waits for.
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("][LogInit] ")) << app_.tail();
    app_.terminate();
    ASSERT_TRUE(app_.waitForExit(60000)) << app_.tail();
    EXPECT_TRUE(app_.exitedWith(0)) << app_.tail();
    const QByteArray& out = app_.output();
    EXPECT_TRUE(out.contains("[main] termination signal during start-up: stopping the steps that ran")) << app_.tail();
    // No window was drawn, and the steps that ran were stopped, the log last.
    EXPECT_FALSE(out.contains("first frame: swapped")) << app_.tail();
    EXPECT_FALSE(out.contains("Camera permission granted:"));
    EXPECT_TRUE(home_.logText().endsWith("] ~VnGlobalSignalSlot()\n")) << home_.logText().right(500).toStdString();
    EXPECT_TRUE(out.contains("[VirtualAudio] device unpublished")) << audioLines();
    EXPECT_EQ(ourModules(), QStringList()) << audioLines();
    EXPECT_TRUE(vn::test::waitUntil([&] { return defaults() == before; }, 15000)) << defaults();
}

// A close while a camera's open is still running leaves at once, running no stops: the
// device goes out of the sound server all the same.
TEST_P(VirtualMicProgram, ACloseDuringAStalledCameraOpenLeavesNoModule)
{
    const Defaults before = defaults();
    ASSERT_TRUE(ourModules().isEmpty());
    ASSERT_TRUE(home_.setStalledCamera());
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("[VirtualAudio] device published")) << audioLines();
    ASSERT_TRUE(waitForLine("<USB> Opening stream index=")) << app_.tail();
    ASSERT_FALSE(app_.output().contains("[OCCUPY][TRACE] open result")) << "the open ended before the close";
    ASSERT_TRUE(app_.terminatesWith(0, 30000)) << app_.tail();
    EXPECT_TRUE(home_.logText().contains("] [main] abnormal exit: in-flight/stuck video open exists"))
        << home_.logText().right(2000).toStdString();
    EXPECT_TRUE(app_.output().contains("[VirtualAudio] device unpublished")) << audioLines();
    EXPECT_EQ(ourModules(), QStringList()) << audioLines();
    EXPECT_TRUE(vn::test::waitUntil([&] { return defaults() == before; }, 15000)) << defaults();
}

// The virtual devices switched on by the start itself (VN_VIRTUAL_DEVICES_ON=1, nothing
// clicked): the virtual microphone carries the scenario microphone's tone, though the device
// is published on a thread of its own while the output is made.
TEST_P(VirtualMicProgram, VirtualDevicesOnAtTheStartCarryTheTone)
{
    ASSERT_TRUE(home_.setDriver("import QtQuick\nQtObject {}\n"));
    home_.setEnv("VN_VIRTUAL_DEVICES_ON", "1");
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(waitForLine("VN_VIRTUAL_DEVICES_ON: switching the virtual devices on")) << app_.tail();
    ASSERT_TRUE(waitForLine("[VirtualAudio] device published")) << audioLines();
    // The virtual camera's frames flow, so the microphone sink runs: the tone is there once
    // the output plays into the device.
    ASSERT_TRUE(waitForLine("Virtual microphone device found")) << audioLines();
    QString out;
    ASSERT_EQ(runProgram("/usr/bin/python3", {VN_MONITOR_TONE, kMicrophone, "3"}, &out), 0);
    const QStringList w = out.split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(w.size(), 8) << out.toStdString();
    const double rms = w[1].toDouble(), hz = w[5].toDouble();
    const double db = rms > 0 ? 20 * std::log10(rms) : -INFINITY;
    std::printf("virtual microphone, devices on at the start: %.2f dBFS RMS, strongest at %.1f Hz\n", db, hz);
    EXPECT_NEAR(db, 20 * std::log10(1.0 / 16), 1.5) << audioLines();
    EXPECT_NEAR(hz, 1000, 10);
    ASSERT_TRUE(app_.terminatesWith(0, 30000)) << app_.tail();
    EXPECT_EQ(ourModules(), QStringList()) << audioLines();
}

INSTANTIATE_TEST_SUITE_P(Servers, VirtualMicProgram,
                         ::testing::Values(Server::PipeWire, Server::PulseFallback, Server::PulseSink), serverName);

}  // namespace
