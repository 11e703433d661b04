// The audio layer's identity strings, and the PulseAudio backend against a private
// daemon with a null source and a null sink.
#include "PrivatePulse.h"
#include "VnTestSupport.h"
#include "linux/VnPulseAudio.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
// libpulse is not built for the thread checker: its internal locking is invisible to it.
extern "C" const char* __tsan_default_suppressions()
{
    // Each line is one suppression: a race report is dropped when its stacks name that library,
    // while races wholly inside the test's own code are still reported. The first name carries the
    // library's version, so it matches that release only.
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

TEST(AudioIdentity, UidForms)
{
    using namespace vn::os::audio;
    // The ids are written as four upper-case hex digits padded with zeros, so 0xC4 becomes 00C4.
    EXPECT_EQ(makeUsbAudioModelUid(0x1A2B, 0xC4), "usb:1A2B:00C4");
    EXPECT_EQ(makeUsbAudioUid(0x1A2B, 0xC4, "SN1", "alsa_input.usb-x"), "usb:1A2B:00C4:SN1:alsa_input.usb-x");
    // The source name is what follows the serial number; a uid without the usb: form, as in the
    // next check, comes back unchanged.
    EXPECT_EQ(sourceNameFromUid("usb:1A2B:00C4:SN1:alsa_input.usb-x"), "alsa_input.usb-x");
    EXPECT_EQ(sourceNameFromUid("alsa_input.pci-0000"), "alsa_input.pci-0000");
}

TEST(PulseAudioBackend, ListsSourcesAndReportsChanges)
{
    // The daemon must exist before the backend is made, because its constructor points
    // PULSE_SERVER at the private socket. Declared first, it is also destroyed last, so the
    // backend goes while its server is still there.
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    std::vector<vn::os::audio::AudioDeviceEntry> devices;
    // The list may still be filling after the backend is made, so it is polled. Two entries are
    // enough to go on: the null source and the monitor source that PulseAudio gives the null sink.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        devices = backend->devices();
        return devices.size() >= 2;
    }, 10000));
    // Both point into devices, which must not be refilled while they are in use.
    const vn::os::audio::AudioDeviceEntry* source = nullptr;
    const vn::os::audio::AudioDeviceEntry* monitor = nullptr;
    for (const auto& d : devices) {
        if (d.uid == "vn_test_source")
            source = &d;
        if (d.uid == "vn_test_sink.monitor")
            monitor = &d;
    }
    ASSERT_TRUE(source);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(source->hasInput);
    EXPECT_FALSE(source->name.empty());
    EXPECT_TRUE(source->modelUid.empty());  // not a USB device
    // A monitor is listed like other sources but carries what a sink plays, so it does not count
    // as an input.
    EXPECT_FALSE(monitor->hasInput);

    // Atomic because the listener may run on a thread other than the test's.
    std::atomic<int> changes{0};
    const int token = backend->addDevicesListener([&] { ++changes; });
    ASSERT_GT(token, 0);
    runProgram("pactl", {"load-module", "module-null-source", "source_name=vn_test_source2"});
    // One loaded module may be reported more than once, so the check asks for some change and not
    // for an exact number.
    EXPECT_TRUE(vn::test::waitUntil([&] { return changes.load() > 0; }, 10000));
    backend->removeDevicesListener(token);
    // Read after the removal, so calls that came before it are already in the number; from here on
    // it must stand still.
    const int seen = changes.load();
    // Given a name instead of an index, pactl unloads every instance of that module, so both null
    // sources go.
    runProgram("pactl", {"unload-module", "module-null-source"});
    // Waiting until the backend itself has dropped the source makes the last check mean something:
    // the change has been handled by then, and the removed listener was not told.
    EXPECT_TRUE(vn::test::waitUntil([&] {
        for (const auto& d : backend->devices())
            if (d.uid == "vn_test_source2")
                return false;
        return true;
    }, 10000));
    EXPECT_EQ(changes.load(), seen);
}

namespace {

QString pactlMute(const QString& source)
{
    // Yields a line such as "Mute: yes" without its newline, or an empty string when pactl failed,
    // which matches neither state.
    return pactlOutput({"get-source-mute", source}).trimmed();
}

}  // namespace

TEST(PulseAudioBackend, SourceVolumeAndMuteAgreeWithPactl)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);

    // Sets through the backend, read back with pactl.
    ASSERT_EQ(backend->setSourceVolumeScalar(id, 0.5f), 0);
    quint32 raw = 0;
    double db = 0;
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // The scalar is a plain fraction of PulseAudio's 100% volume, 65536: 0.5 * 65536 = 32768.
    EXPECT_EQ(raw, 32768u);
    ASSERT_EQ(backend->setSourceVolumeDb(id, -12.0f), 0);
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // pactl prints decibels with two decimals, hence the tolerance.
    EXPECT_NEAR(db, -12.0, 0.01);
    ASSERT_EQ(backend->setSourceMute(id, 1), 0);
    EXPECT_EQ(pactlMute("vn_test_source"), "Mute: yes");

    // Sets with pactl, read through the backend.
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "16384"}), 0);
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "0"}), 0);
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // The starting values here and for mute are ones the right answers cannot equal, so a getter
    // that returns 0 without writing its result is caught.
    float scalar = -1, volDb = 1;
    uint32_t mute = 7;
    ASSERT_EQ(backend->getSourceVolumeScalar(id, scalar), 0);
    ASSERT_EQ(backend->getSourceVolumeDb(id, volDb), 0);
    ASSERT_EQ(backend->getSourceMute(id, mute), 0);
    // 16384 / 65536 = 0.25. On PulseAudio's cubic scale that is 60 * log10(0.25), about -36.12 dB,
    // which the next check compares with pactl's own figure.
    EXPECT_FLOAT_EQ(scalar, 0.25f);
    EXPECT_NEAR(volDb, db, 0.01);
    EXPECT_EQ(mute, 0u);

    // The null source has a decibel volume: its range ends at its base volume.
    const QString list = pactlOutput({"list", "sources"});
    // The newline ends the name, so a source whose name only begins the same way does not match.
    // The search for the base volume then starts at this position and so finds the one in this
    // source's block.
    const int at = list.indexOf("Name: vn_test_source\n");
    ASSERT_GE(at, 0);
    const auto base = QRegularExpression(R"(Base Volume: \d+ / +\d+% / +(-?[0-9.]+) dB)").match(list, at);
    ASSERT_TRUE(base.hasMatch());
    // Started the wrong way round, so that a range left unwritten fails the comparison at the end.
    double minDb = 1, maxDb = -1;
    ASSERT_EQ(backend->getSourceVolumeRangeDb(id, minDb, maxDb), 0);
    EXPECT_NEAR(maxDb, base.captured(1).toDouble(), 0.01);
    EXPECT_LT(minDb, maxDb);

    // Refusals leave the source as it was.
    EXPECT_EQ(backend->setSourceVolumeScalar(id, -0.5f), -1);
    // NaN compares false with everything, so a check of the form "below 0 or above the limit"
    // would let it through; it needs a test of its own.
    EXPECT_EQ(backend->setSourceVolumeScalar(id, NAN), -1);
    // On the cubic scale 400 dB is about 4.6 million times 65536, far more than PulseAudio's
    // 32-bit volume can hold.
    EXPECT_EQ(backend->setSourceVolumeDb(id, 400.0f), -1);
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // Still the value pactl set earlier, so none of the three refused calls reached the source.
    EXPECT_EQ(raw, 16384u);
    EXPECT_EQ(backend->getSourceVolumeScalar(999999, scalar), -1);
    EXPECT_EQ(backend->setSourceMute(999999, 1), -1);
}

TEST(PulseAudioBackend, SourceListenerRunsWhenItsOwnValueChanges)
{
    using vn::os::audio::SourceProperty;
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);

    std::atomic<int> volumeCalls{0}, muteCalls{0};
    std::atomic<bool> volumeListSeen{false};
    const int vt =
        backend->addSourceListener(id, SourceProperty::VolumeScalar, [&](const std::vector<SourceProperty>& changed) {
            // The flag is stored before the counter goes up: the test waits on the counter and
            // then reads the flag at once, so the other order could show it the old value.
            volumeListSeen = changed == std::vector{SourceProperty::VolumeScalar};
            ++volumeCalls;
        });
    const int mt =
        backend->addSourceListener(id, SourceProperty::Mute, [&](const std::vector<SourceProperty>&) { ++muteCalls; });
    ASSERT_GT(vt, 0);
    ASSERT_GT(mt, 0);

    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "40%"}), 0);
    // Each change is waited for before the next command, so that every count belongs to one known
    // step.
    ASSERT_TRUE(vn::test::waitUntil([&] { return volumeCalls.load() == 1; }, 10000));
    EXPECT_TRUE(volumeListSeen.load());
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "1"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return muteCalls.load() == 1; }, 10000));
    // A set to the value it already has is no change; a later real change still counts once.
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "1"}), 0);
    // The volume change doubles as a marker: once it is counted, the repeated mute sent before it
    // has been handled too, and the mute count of 1 below is final.
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "41%"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return volumeCalls.load() == 2; }, 10000));
    EXPECT_EQ(muteCalls.load(), 1);

    backend->removeSourceListener(vt);
    backend->removeSourceListener(mt);
    // Changes are handled in order: once a later listener saw the mute change, the
    // volume change before it has gone by the removed ones.
    std::atomic<int> sentinel{0};
    const int st =
        backend->addSourceListener(id, SourceProperty::Mute, [&](const std::vector<SourceProperty>&) { ++sentinel; });
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "60%"}), 0);
    // The source is still muted from the steps above, so unmuting is a real change and reaches the
    // sentinel.
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "0"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return sentinel.load() == 1; }, 10000));
    EXPECT_EQ(volumeCalls.load(), 2);
    EXPECT_EQ(muteCalls.load(), 1);
    backend->removeSourceListener(st);
}

TEST(PulseAudioBackend, OutputDevicesDefaultAndTheirChanges)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    using vn::os::audio::OutputEvent;
    std::vector<vn::os::audio::AudioOutputEntry> outputs;
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            outputs = backend->outputDevices();
            return !outputs.empty();
        },
        10000));
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].uid, "vn_test_sink");
    vn::os::audio::AudioOutputEntry def;
    ASSERT_EQ(backend->defaultOutputDevice(def), 0);
    EXPECT_EQ(def.uid, "vn_test_sink");
    EXPECT_EQ(def.id, outputs[0].id);

    // Guards events and defaults, which the listener fills while the test reads them.
    std::mutex m;
    std::vector<OutputEvent> events;
    std::vector<std::string> defaults;  // read back inside the listener
    // The listener calls back into the backend, so the backend must not hold a lock that
    // defaultOutputDevice needs while it runs its listeners. The query is made before m is taken,
    // so the test's own lock is never held on the way into the backend.
    const int token = backend->addOutputListener([&](OutputEvent e) {
        vn::os::audio::AudioOutputEntry now;
        // The dash stands for a failed query and would show up as a wrong name in the check on
        // defaults.
        const std::string name = backend->defaultOutputDevice(now) == 0 ? now.name : std::string("-");
        std::lock_guard<std::mutex> lock(m);
        events.push_back(e);
        if (e == OutputEvent::DefaultOutputChanged)
            defaults.push_back(name);
    });
    ASSERT_GT(token, 0);
    auto count = [&](OutputEvent e) {
        std::lock_guard<std::mutex> lock(m);
        return std::count(events.begin(), events.end(), e);
    };
    ASSERT_EQ(runProgram("pactl", {"load-module", "module-null-sink", "sink_name=vn_second",
                                   "sink_properties=device.description=Second"}),
              0);
    EXPECT_TRUE(vn::test::waitUntil([&] { return count(OutputEvent::OutputDevicesChanged) > 0; }, 10000));
    // The list must already hold the new sink by the time its event has been seen; this is not
    // polled.
    EXPECT_EQ(backend->outputDevices().size(), 2u);
    EXPECT_EQ(count(OutputEvent::DefaultOutputChanged), 0);  // still the first sink
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_second"}), 0);
    EXPECT_TRUE(vn::test::waitUntil([&] { return count(OutputEvent::DefaultOutputChanged) == 1; }, 10000));
    {
        // The braces release the lock before count() is called again; std::mutex is not recursive,
        // so holding it further down would hang the test.
        std::lock_guard<std::mutex> lock(m);
        ASSERT_EQ(defaults.size(), 1u);
        // The name is the sink's description, set through device.description above, and not its
        // sink_name, vn_second.
        EXPECT_EQ(defaults[0], "Second");
    }
    ASSERT_EQ(backend->defaultOutputDevice(def), 0);
    EXPECT_EQ(def.name, "Second");
    // Setting the same default again is no change.
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_second"}), 0);
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_test_sink"}), 0);
    EXPECT_TRUE(vn::test::waitUntil([&] { return count(OutputEvent::DefaultOutputChanged) == 2; }, 10000));
    backend->removeOutputListener(token);
    // Taken after the removal, as the fixed number to compare with once the sinks are gone.
    const auto seen = count(OutputEvent::OutputDevicesChanged);
    // Unloading by module name takes both null sinks, so the list is expected to become empty and
    // not to shrink to one.
    runProgram("pactl", {"unload-module", "module-null-sink"});
    EXPECT_TRUE(vn::test::waitUntil([&] { return backend->outputDevices().size() == 0; }, 10000));
    EXPECT_EQ(count(OutputEvent::OutputDevicesChanged), seen);
}
