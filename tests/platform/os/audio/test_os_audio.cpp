// The audio layer's identity strings, and the PulseAudio backend against a private
// daemon with a null source and a null sink.
#include "linux/VnPulseAudio.h"

#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>

#if defined(__SANITIZE_THREAD__)
// libpulse is not built for the thread checker: its internal locking is invisible to it.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libpulsecommon-16.1.so\n"
           "called_from_lib:libpulse.so.0\n"
           "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

TEST(AudioIdentity, UidForms)
{
    using namespace vn::os::audio;
    EXPECT_EQ(makeUsbAudioModelUid(0x1A2B, 0xC4), "usb:1A2B:00C4");
    EXPECT_EQ(makeUsbAudioUid(0x1A2B, 0xC4, "SN1", "alsa_input.usb-x"), "usb:1A2B:00C4:SN1:alsa_input.usb-x");
    EXPECT_EQ(sourceNameFromUid("usb:1A2B:00C4:SN1:alsa_input.usb-x"), "alsa_input.usb-x");
    EXPECT_EQ(sourceNameFromUid("alsa_input.pci-0000"), "alsa_input.pci-0000");
}

namespace {

class PrivatePulse {
public:
    PrivatePulse()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || !dir_.isValid())
            return;
        saved_ = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("HOME"), qgetenv("PULSE_SERVER")};
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("PULSE_SERVER", ("unix:" + dir_.path() + "/pulse/native").toUtf8());
        const int rc = QProcess::execute(
            "pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                           "--load=module-null-sink sink_name=vn_test_sink",
                           "--load=module-null-source source_name=vn_test_source",
                           "--load=module-native-protocol-unix"});
        started_ = rc == 0;
    }
    ~PrivatePulse()
    {
        if (started_)
            QProcess::execute("pulseaudio", {"--kill"});
        if (!saved_.isEmpty()) {
            qputenv("XDG_RUNTIME_DIR", saved_[0]);
            qputenv("HOME", saved_[1]);
            saved_[2].isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved_[2]);
        }
    }
    bool started() const { return started_; }

private:
    QTemporaryDir dir_;
    QList<QByteArray> saved_;
    bool started_ = false;
};

}  // namespace

TEST(PulseAudioBackend, ListsSourcesAndReportsChanges)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    std::vector<vn::os::audio::AudioDeviceEntry> devices;
    ASSERT_TRUE(vn::test::waitUntil([&] {
        devices = backend->devices();
        return devices.size() >= 2;
    }, 10000));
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
    EXPECT_FALSE(monitor->hasInput);

    std::atomic<int> changes{0};
    const int token = backend->addDevicesListener([&] { ++changes; });
    ASSERT_GT(token, 0);
    QProcess::execute("pactl", {"load-module", "module-null-source", "source_name=vn_test_source2"});
    EXPECT_TRUE(vn::test::waitUntil([&] { return changes.load() > 0; }, 10000));
    backend->removeDevicesListener(token);
    const int seen = changes.load();
    QProcess::execute("pactl", {"unload-module", "module-null-source"});
    EXPECT_TRUE(vn::test::waitUntil([&] {
        for (const auto& d : backend->devices())
            if (d.uid == "vn_test_source2")
                return false;
        return true;
    }, 10000));
    EXPECT_EQ(changes.load(), seen);
}
