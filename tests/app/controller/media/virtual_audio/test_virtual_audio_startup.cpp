// The start-up step publishing the virtual audio device into a private PulseAudio daemon
// for the run, and unloading it at its stop.

#include "PrivatePulse.h"
#include "VirtualAudioStartup.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the start-up step's start and stop against a private PulseAudio daemon and against a server
// address that does not exist, judging the result by pactl's sink list and the captured log.
constexpr char kUid[] = "VANTREL_VirtualAudio_next_UID";

// Compares the whole second tab-separated field, the sink name; a line without one yields an empty
// string and adds 0.
int sinksOfTheDevice()
{
    int n = 0;
    for (const QString& line : pactlOutput({"list", "short", "sinks"}).split('\n', Qt::SkipEmptyParts))
        n += line.split('\t').value(1) == kUid;
    return n;
}

TEST(VirtualAudioStartup, PublishesTheDeviceForTheRunAndNeverFailsStartUp)
{
    vn::test::PrivateHome home;
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "pulseaudio is missing: run scripts/install-deps.sh";
    ASSERT_EQ(sinksOfTheDevice(), 0);
    for (int run = 0; run < 2; ++run) {
        // A fresh capture per run, so the first run's messages cannot satisfy the second run's
        // checks.
        vn::test::LogCapture log;
        auto step = vaudio_startup::virtualAudioDevice();
        EXPECT_EQ(step.name, vaudio_startup::kVirtualAudioDevice);
        ASSERT_TRUE(step.start());
        // The sink may appear only after start() has returned, hence the polling.
        EXPECT_TRUE(vn::test::waitUntil([] { return sinksOfTheDevice() == 1; }, 10000)) << run;
        step.stop();  // waits for the publishing thread, then unloads what the run loaded
        EXPECT_TRUE(log.contains("[VirtualAudio] device published"));
        EXPECT_TRUE(log.contains("[VirtualAudio] device unpublished"));
        EXPECT_EQ(sinksOfTheDevice(), 0) << run;
    }
}

TEST(VirtualAudioStartup, WithoutASoundServerItWarnsAndGoesOn)
{
    vn::test::PrivateHome home;
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vn-no-server");
    vn::test::LogCapture log;
    auto step = vaudio_startup::virtualAudioDevice(500);
    EXPECT_TRUE(step.start());
    step.stop();
    EXPECT_EQ(log.count("[VirtualAudio] device not published", QtWarningMsg), 1);
    // qgetenv gives an empty value for an unset variable too, so empty is restored as unset.
    saved.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved);
}

}  // namespace
