// The speaker listener against a private PulseAudio daemon (pactl drives it) and
// against the simulated audio backend.
#include "MacSpeakerListener.h"
#include "PrivatePulse.h"
#include "VnGlobalSignalSlot.h"
#include "VnSignalRecorder.h"
#include "VnSimAudioBackend.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's runtime looks this function up by name and ignores races it reports in the
// listed PulseAudio libraries. The entries match by library name, so the first applies only to
// that exact file name.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

using Recorder = vn::test::SignalRecorder;

TEST(MacSpeakerListener, FollowsNullSinksOfThePrivateDaemon)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto hub = VnGlobalSignalSlot::instance();
    Recorder count(hub, &VnGlobalSignalSlot::sigOutputDeviceCountChanged);
    Recorder system(hub, &VnGlobalSignalSlot::systemDefaultSpeakerChanged);
    vn::test::LogCapture log;
    {
        MacSpeakerListener listener;
        Recorder own(&listener, &MacSpeakerListener::defaultAudioDeviceChanged);
        EXPECT_EQ(MacSpeakerListener::getDefaultOutputName(), "Null Output");

        ASSERT_EQ(runProgram("pactl", {"load-module", "module-null-sink", "sink_name=vn_second",
                                       "sink_properties=device.description=Desk"}),
                  0);
        EXPECT_TRUE(vn::test::waitUntil([&] { return count.count() >= 1; }, 10000));
        EXPECT_TRUE(log.contains("Current Audio Output device: 2"));
        // A second sink changes the count but not the default, so no default change may be
        // reported.
        EXPECT_EQ(own.count(), 0);

        ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_second"}), 0);
        // PulseAudio reports the change asynchronously; both the listener's own signal and the
        // hub's must arrive, once each.
        ASSERT_TRUE(vn::test::waitUntil([&] { return own.count() == 1 && system.count() == 1; }, 10000));
        EXPECT_EQ(own.at(0).value(0).toString(), "Desk");
        EXPECT_EQ(system.at(0).value(0).toString(), "Desk");
    }
}

TEST(MacSpeakerListener, ScriptedOutputsAndAnUnreadableName)
{
    auto sim = std::make_shared<vn::sim::SimAudioBackend>();
    // The backend is global to the process; the previous one is kept and put back at the end.
    auto previous = vn::os::audio::setAudioBackend(sim);
    auto hub = VnGlobalSignalSlot::instance();
    Recorder count(hub, &VnGlobalSignalSlot::sigOutputDeviceCountChanged);
    Recorder system(hub, &VnGlobalSignalSlot::systemDefaultSpeakerChanged);
    // The inner scope ends the listener's life before the last check, which expects its
    // registration to be gone.
    vn::test::LogCapture log;
    {
        MacSpeakerListener listener;
        Recorder own(&listener, &MacSpeakerListener::defaultAudioDeviceChanged);
        EXPECT_EQ(sim->outputListenerCount(), 1);
        sim->addOutputDevice({1, "Speakers", "sink_a"});
        sim->addOutputDevice({2, "", "sink_nameless"});
        // Read without waiting, because the simulated backend notifies the listener inside each
        // call.
        EXPECT_EQ(count.count(), 2);
        EXPECT_TRUE(log.contains("Current Audio Output device: 2"));
        EXPECT_TRUE(sim->setDefaultOutput("sink_nameless"));
        // A default without a readable name yields a warning and no signal, so receivers never get
        // an empty name.
        EXPECT_EQ(own.count(), 0);
        EXPECT_EQ(log.count("Failed to get device name.", QtWarningMsg), 1);
        EXPECT_TRUE(sim->setDefaultOutput("sink_a"));
        ASSERT_EQ(own.count(), 1);
        EXPECT_EQ(own.at(0).value(0).toString(), "Speakers");
        // The hub also heard only about the named device.
        EXPECT_EQ(system.count(), 1);
        // The default removed: no default to name.
        EXPECT_TRUE(sim->removeOutputDevice(1));
        // Removing the default adds a warning, while the signal count stays at the one from
        // before.
        EXPECT_EQ(own.count(), 1);
        EXPECT_EQ(log.count("Failed to get default output device.", QtWarningMsg), 1);
        // Made by type through the meta-object system.
        QObject* made = MacSpeakerListener::staticMetaObject.newInstance();
        ASSERT_TRUE(made);
        // An instance created this way registers with the backend like the first. It has no
        // parent, so the test deletes it.
        EXPECT_EQ(sim->outputListenerCount(), 2);
        delete made;
    }
    EXPECT_EQ(sim->outputListenerCount(), 0);
    vn::os::audio::setAudioBackend(previous);
}
