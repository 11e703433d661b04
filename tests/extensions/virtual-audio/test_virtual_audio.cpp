// The virtual audio device as a null sink in a private PulseAudio daemon, checked with
// pactl, pacat and parec (levels by numpy).

#include "PrivatePulse.h"
#include "VirtualAudioPublisher.h"
#include "VirtualAudioVolume.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vn::vaudio;

// The curve is linear in decibels over a 96 dB range, so scalar = 1 + dB / 96. Gains outside 0 to
// 1 and decibels outside -96 to 0 have to clamp, because the volume commands pass on whatever
// number they are given.
TEST(VirtualAudioVolume, CurveAndConversions)
{
    // The scalar column follows from the decibels: -48 gives 1 - 48/96 = 0.5 and -6 gives 1 - 6/96
    // = 0.9375. A gain of 1e-6 would be -120 dB, so that row tests the clamp at the -96 dB floor.
    struct Row {
        float gain, decibels, scalar;
    };
    // Gains by 10^(dB/20): -48 dB is 0.0039810717.
    for (const Row& r : {Row{1.0f, 0.0f, 1.0f}, Row{0.0039810717f, -48.0f, 0.5f}, Row{0.0f, -96.0f, 0.0f},
                         Row{1e-6f, -96.0f, 0.0f}, Row{0.5011872f, -6.0f, 0.9375f}}) {
        EXPECT_NEAR(decibelsOfGain(r.gain), r.decibels, 1e-4) << r.gain;
        EXPECT_NEAR(scalarOfGain(r.gain), r.scalar, 1e-5) << r.gain;
    }
    EXPECT_NEAR(gainOfScalar(0.5f), 0.0039810717f, 1e-8);
    // The two ends are compared exactly: full scale must be unity gain and zero must be true
    // silence, not just a small number.
    EXPECT_EQ(gainOfScalar(1.0f), 1.0f);
    EXPECT_EQ(gainOfScalar(0.0f), 0.0f);
    EXPECT_EQ(gainOfScalar(2.0f), 1.0f);
    EXPECT_EQ(gainOfDecibels(-100.0f), 0.0f);
    // The floor itself already maps to zero gain, not to 10^(-96/20), which would be about
    // 0.000016.
    EXPECT_EQ(gainOfDecibels(-96.0f), 0.0f);
    EXPECT_EQ(gainOfDecibels(3.0f), 1.0f);
    EXPECT_NEAR(gainOfDecibels(-48.0f), 0.0039810717f, 1e-8);
    // One curve for the conversions too: a converted scalar shows the control's decibels.
    EXPECT_FLOAT_EQ(scalarToDecibels(0.5f), -48.0f);
    // 1 - 72/96 = 0.25. The two lines after it clamp at the ends of the range.
    EXPECT_FLOAT_EQ(decibelsToScalar(-72.0f), 0.25f);
    EXPECT_FLOAT_EQ(scalarToDecibels(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(decibelsToScalar(-200.0f), 0.0f);
    // The round trip goes scalar, gain, decibels. Scalar 0 is compared with the floor directly,
    // since a gain of zero has no finite logarithm.
    for (float s : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(decibelsOfGain(gainOfScalar(s)), s > 0 ? scalarToDecibels(s) : -96.0f, 1e-4);
}

namespace {

// Output that does not parse as a JSON array gives an empty array, so callers then see no entries
// rather than an error.
QJsonArray pactlJson(const QStringList& what)
{
    return QJsonDocument::fromJson(pactlOutput(QStringList{"-f", "json", "list"} + what).toUtf8()).array();
}

// An empty object means that no sink has the name, which the tests use as their sign that the
// device is gone.
QJsonObject sinkNamed(const QString& name)
{
    for (const auto& v : pactlJson({"sinks"}))
        if (v.toObject().value("name").toString() == name)
            return v.toObject();
    return {};
}

// Null-sink modules that carry the device's name.
int modulesOfTheDevice()
{
    int n = 0;
    // Both conditions are needed: the module type alone would also count null sinks with other
    // names. Each match adds 1, as the bool is converted to int.
    for (const auto& v : pactlJson({"modules"}))
        n += v.toObject().value("name") == "module-null-sink" &&
             v.toObject().value("argument").toString().contains(QString("sink_name=") + kDeviceUid);
    return n;
}

// The -1 defaults mean "not measured". No real level is negative, so a failed reading cannot pass
// for the silence that the mute and zero gain checks expect.
struct Level {
    double rms = -1;
    double peak = -1;
};

// The tone through the sink, as its monitor records it.
Level loopbackLevel()
{
    QString out;
    if (runProgram("/usr/bin/python3", {VN_VAUDIO_LEVEL, kDeviceUid, "1.0"}, &out) != 0) {
        ADD_FAILURE() << "the level script failed";
        return {};
    }
    // The script has to print exactly four words, with the RMS second and the peak fourth. With
    // any other count the -1 defaults are returned and the caller's comparison fails.
    const QStringList w = out.split(' ', Qt::SkipEmptyParts);
    if (w.size() != 4)
        return {};
    return {w[1].toDouble(), w[3].trimmed().toDouble()};
}

// The RMS of a sine with peak 0.5 is 0.5 / sqrt(2), about 0.354.
constexpr double kToneRms = 0.5 / 1.4142135623730951;

}  // namespace

// GoogleTest builds a new fixture for each test, so sinks loaded in one daemon are not seen by the
// next test. Tests act both through the command program and through a publisher in this process,
// then ask the server itself through pactl what came of it.
class VirtualAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        pulse_ = std::make_unique<PrivatePulse>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // daemon.
        ASSERT_TRUE(pulse_->started()) << "pulseaudio is missing: run scripts/install-deps.sh";
    }
    // A new daemon, as after a restart of the sound server.
    void restartDaemon()
    {
        // The reset comes first because make_unique would otherwise start the second daemon while
        // the first still runs. home_ is kept, so what is stored on disk outlasts the restart.
        pulse_.reset();
        pulse_ = std::make_unique<PrivatePulse>();
        ASSERT_TRUE(pulse_->started());
    }
    // Each command is a process of its own and carries nothing over in memory: what it knows of
    // earlier commands comes from the server or from disk. Returns the exit code.
    int command(const QStringList& args, QString* out = nullptr) { return runProgram(VN_VAUDIO_PROGRAM, args, out); }

    // Declared before pulse_ and so destroyed after it: the home is still there while the daemon
    // shuts down.
    vn::test::PrivateHome home_;
    std::unique_ptr<PrivatePulse> pulse_;
};

TEST_F(VirtualAudio, PublishesOneSinkWithTheDeviceIdentity)
{
    VirtualAudioPublisher publisher;
    std::string error;
    ASSERT_EQ(publisher.publish(&error), Result::Ok) << error;
    const QJsonObject sink = sinkNamed(kDeviceUid);
    ASSERT_FALSE(sink.isEmpty());
    EXPECT_EQ(sink.value("sample_specification").toString(), "float32le 2ch 48000Hz");
    EXPECT_EQ(sink.value("description").toString(), "VANTREL Virtual Audio");
    const QJsonObject props = sink.value("properties").toObject();
    // The name PipeWire's mixers show.
    EXPECT_EQ(props.value("node.description").toString(), "VANTREL Virtual Audio");
    EXPECT_EQ(props.value("device.vendor.name").toString(), "VANTREL");
    EXPECT_EQ(props.value("device.model_uid").toString(), "VANTREL_VirtualAudio_next_ModelUID");
    EXPECT_EQ(sink.value("monitor_source").toString(), QString(kDeviceUid) + ".monitor");
    // The default sink ("speakers") is left alone.
    EXPECT_EQ(pactlOutput({"get-default-sink"}).trimmed(), "vn_test_sink");
    // Publishing again, also from another process, loads nothing.
    ASSERT_EQ(publisher.publish(&error), Result::Ok) << error;
    ASSERT_EQ(command({"publish"}), 0);
    EXPECT_EQ(modulesOfTheDevice(), 1);
    // The state must agree with pactl although another process has published in between.
    const auto s = publisher.state(&error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->present && s->ours && s->acquired);
    EXPECT_EQ(s->rate, 48000);
}

TEST_F(VirtualAudio, ReleaseUnloadsAndStaysSoAcquireRestores)
{
    ASSERT_EQ(command({"publish"}), 0);
    ASSERT_EQ(command({"release"}), 0);
    EXPECT_TRUE(sinkNamed(kDeviceUid).isEmpty());
    // The flag in the storage file, by an independent reader.
    QString stored;
    ASSERT_EQ(runProgram("/usr/bin/python3",
                         {"-c", "import json,sys; print(json.load(open(sys.argv[1]))['box acquired'])",
                          VirtualAudioPublisher::defaultStoragePath()},
                         &stored),
              0);
    EXPECT_EQ(stored.trimmed(), "False");
    // Still released when published again, and after the sound server restarts.
    ASSERT_EQ(command({"publish"}), 0);
    EXPECT_TRUE(sinkNamed(kDeviceUid).isEmpty());
    // The new daemon has no sink at all, so only the stored flag can keep the next publish from
    // loading one.
    restartDaemon();
    ASSERT_EQ(command({"publish"}), 0);
    EXPECT_TRUE(sinkNamed(kDeviceUid).isEmpty());
    QString out;
    ASSERT_EQ(command({"status"}, &out), 0);
    EXPECT_TRUE(out.contains("acquired: no")) << out.toStdString();
    // Acquire brings the sink back by itself; no publish follows before the check.
    ASSERT_EQ(command({"acquire"}), 0);
    EXPECT_FALSE(sinkNamed(kDeviceUid).isEmpty());
    EXPECT_EQ(modulesOfTheDevice(), 1);
}

TEST_F(VirtualAudio, RateReloadsTheSinkAndKeepsItsGain)
{
    ASSERT_EQ(command({"publish"}), 0);
    ASSERT_EQ(command({"volume", "scalar", "0.5"}), 0);
    // A missing sink or field reads as -1, which the next assertion catches. The server gives a
    // newly loaded module a new index, so a changed index proves a reload and an equal one proves
    // that nothing was reloaded.
    const int before = sinkNamed(kDeviceUid).value("owner_module").toInt(-1);
    ASSERT_GE(before, 0);
    ASSERT_EQ(command({"rate", "44100"}), 0);
    const QJsonObject sink = sinkNamed(kDeviceUid);
    EXPECT_EQ(sink.value("sample_specification").toString(), "float32le 2ch 44100Hz");
    EXPECT_NE(sink.value("owner_module").toInt(-1), before);  // reloaded
    EXPECT_EQ(modulesOfTheDevice(), 1);
    QString out;
    ASSERT_EQ(command({"volume"}, &out), 0);
    // The gain belongs to the sink's monitor, which goes away with the old module, so the reload
    // has to set it again.
    EXPECT_TRUE(out.startsWith("0.50")) << out.toStdString();
    // The same rate reloads nothing; 96000 is refused and changes nothing.
    const int reloaded = sink.value("owner_module").toInt(-1);
    ASSERT_EQ(command({"rate", "44100"}), 0);
    // Exit code 2 stands for a refusal, unlike 1 for a failure and 64 for wrong usage.
    EXPECT_EQ(command({"rate", "96000"}, &out), 2);
    const QJsonObject after = sinkNamed(kDeviceUid);
    EXPECT_EQ(after.value("owner_module").toInt(-1), reloaded);
    EXPECT_EQ(after.value("sample_specification").toString(), "float32le 2ch 44100Hz");
    ASSERT_EQ(command({"rate", "48000"}), 0);
    EXPECT_EQ(sinkNamed(kDeviceUid).value("sample_specification").toString(), "float32le 2ch 48000Hz");
}

// The server unloads a module after it has answered: a reload that loads at once finds the
// old sink still holding the name, and the new one comes up under another name.
TEST_F(VirtualAudio, RateFlipsKeepTheDeviceName)
{
    ASSERT_EQ(command({"publish"}), 0);
    // The device starts at 48000 and the first pass asks for 44100, so each of the twelve passes
    // changes the rate and forces a reload.
    for (int i = 0; i < 12; ++i) {
        const QString rate = i % 2 ? "48000" : "44100";
        ASSERT_EQ(command({"volume", "scalar", "0.5"}), 0);
        QString status;
        ASSERT_EQ(command({"status"}, &status), 0);
        ASSERT_EQ(command({"rate", rate}), 0) << i;
        QStringList names;
        for (const auto& v : pactlJson({"sinks"}))
            names << v.toObject().value("name").toString();
        // The whole list is compared, so a renamed new sink fails here, and so does an old one
        // left behind.
        ASSERT_EQ(names, (QStringList{"vn_test_sink", kDeviceUid})) << i;
        ASSERT_EQ(sinkNamed(kDeviceUid).value("sample_specification").toString(), "float32le 2ch " + rate + "Hz");
    }
}

TEST_F(VirtualAudio, AForeignSinkOfTheNameIsUsedNeverUnloaded)
{
    // Loaded by pactl with only a name and a rate, so it lacks the publisher's own properties and
    // float format. That makes it possible to tell below whether it was replaced.
    ASSERT_FALSE(
        pactlOutput({"load-module", "module-null-sink", QString("sink_name=") + kDeviceUid, "rate=44100"}).isEmpty());
    VirtualAudioPublisher publisher;
    std::string error;
    ASSERT_EQ(publisher.publish(&error), Result::Ok) << error;
    EXPECT_EQ(modulesOfTheDevice(), 1);
    const auto s = publisher.state(&error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->present);
    EXPECT_FALSE(s->ours);
    EXPECT_EQ(publisher.setRate(48000, &error), Result::Refused);
    // Still s16le at 44100: the refused rate change left the other owner's sink as it was.
    EXPECT_EQ(sinkNamed(kDeviceUid).value("sample_specification").toString(), "s16le 2ch 44100Hz");
    // Its monitor is the microphone all the same.
    EXPECT_EQ(publisher.setScalar(0.5f, &error), Result::Ok) << error;
    EXPECT_NEAR(publisher.state()->gain, 0.0039810717f, 0.0039810717f * 0.01f);
    // Giving up the device succeeds, but the sink stays loaded because the publisher did not load
    // it.
    ASSERT_EQ(publisher.setAcquired(false, &error), Result::Ok) << error;
    EXPECT_FALSE(sinkNamed(kDeviceUid).isEmpty());
    EXPECT_EQ(modulesOfTheDevice(), 1);
}

TEST_F(VirtualAudio, GainAndMuteActOnTheMonitorOnly)
{
    ASSERT_EQ(command({"publish"}), 0);
    VirtualAudioPublisher publisher;
    std::string error;
    // Measured at unity gain and used as the divisor below, so the ratio depends on the gain alone
    // and not on the exact level of the tone.
    const Level full = loopbackLevel();
    EXPECT_NEAR(full.rms, kToneRms, kToneRms * 0.01);
    // Returns void because ASSERT_TRUE needs that; a failed assertion leaves only the lambda. The
    // tolerances fit together: 0.05 dB is 0.05/96, about 0.0005 of the scalar.
    auto reads = [&](float decibels, float scalar) {
        const auto s = publisher.state(&error);
        ASSERT_TRUE(s) << error;
        EXPECT_NEAR(decibelsOfGain(s->gain), decibels, 0.05) << decibels;
        EXPECT_NEAR(scalarOfGain(s->gain), scalar, 0.001) << decibels;
    };
    reads(0.0f, 1.0f);

    ASSERT_EQ(publisher.setScalar(0.5f, &error), Result::Ok) << error;
    reads(-48.0f, 0.5f);
    const Level half = loopbackLevel();
    EXPECT_NEAR(half.rms / full.rms, 0.00398, 0.00398 * 0.01);

    // -96 is the floor and -100 lies below it; both must read back as -96 and give digital
    // silence, hence the exact comparison of the peak with 0.
    for (float d : {-96.0f, -100.0f}) {
        ASSERT_EQ(publisher.setDecibels(d, &error), Result::Ok) << error;
        reads(-96.0f, 0.0f);
        EXPECT_EQ(loopbackLevel().peak, 0.0) << d;
    }
    ASSERT_EQ(publisher.setScalar(0.0f, &error), Result::Ok) << error;
    EXPECT_EQ(loopbackLevel().peak, 0.0);

    ASSERT_EQ(publisher.setDecibels(3.0f, &error), Result::Ok) << error;
    reads(0.0f, 1.0f);
    EXPECT_NEAR(loopbackLevel().rms, kToneRms, kToneRms * 0.01);

    // Set by another process and read back by this publisher, so the state cannot come from a
    // cached value. After unmuting, the old level has to return without setting the gain again.
    ASSERT_EQ(command({"mute", "on"}), 0);
    EXPECT_TRUE(publisher.state()->muted);
    EXPECT_EQ(loopbackLevel().peak, 0.0);
    ASSERT_EQ(command({"mute", "off"}), 0);
    EXPECT_NEAR(loopbackLevel().rms, kToneRms, kToneRms * 0.01);
}

TEST_F(VirtualAudio, CommandRefusesAndFailsWithItsExitCodes)
{
    QString out;
    EXPECT_EQ(command({"rate", "44100"}, &out), 2);  // nothing published yet
    EXPECT_EQ(command({"volume", "loud", "1"}), 64);
    EXPECT_EQ(command({"bogus"}), 64);
    ASSERT_EQ(command({"publish"}), 0);
    ASSERT_EQ(command({"status"}, &out), 0);
    EXPECT_TRUE(out.contains("published: yes")) << out.toStdString();
    EXPECT_TRUE(out.contains("format: float32le 2 ch 48000 Hz")) << out.toStdString();
    // No sound server: a failure, not a success.
    pulse_.reset();
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Points at a socket that does not exist, so the command cannot reach some other sound server
    // running on the machine.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    EXPECT_EQ(command({"status"}), 1);
    // qgetenv returns an empty array for an unset variable, so an empty value is restored by
    // unsetting it.
    saved.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved);
}
