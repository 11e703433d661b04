// The speaker list against a private PulseAudio daemon whose null sinks pactl loads,
// unloads and makes default; the merge timer runs on a manual clock and the counted
// enumeration can be held to change the sinks while it runs.
#include "AudioVMTestSupport.h"
#include "PrivatePulse.h"
#include "VnTestSupport.h"

#include <QMediaDevices>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// Counts the enumerations; while held, an enumeration waits until released.
class Enumerator {
public:
    std::pair<QAudioDevice, QList<QAudioDevice>> operator()()
    {
        std::unique_lock lock(mutex_);
        ++entered_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return !held_; });
        lock.unlock();
        return {QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs()};
    }
    void hold(bool on)
    {
        std::lock_guard lock(mutex_);
        held_ = on;
        cv_.notify_all();
    }
    int entered() const
    {
        std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool held_ = false;
    int entered_ = 0;
};

QString loadSink(const QString& name)
{
    return pactlOutput(
               {"load-module", "module-null-sink", "sink_name=" + name, "sink_properties=device.description=" + name})
        .trimmed();
}

bool listed(const QString& description)
{
    for (const QAudioDevice& d : QMediaDevices::audioOutputs())
        if (d.description() == description)
            return true;
    return false;
}

QStringList labels(const AudioVM& vm)
{
    QStringList out;
    for (const ListItemConfig* e : vm.outputDeviceList())
        out << e->label();
    return out;
}

}  // namespace

// The enumerations run on Qt's global pool: each test ends with none of them left.
class AudioVMSpeakers : public ::testing::Test {
protected:
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
};

TEST_F(AudioVMSpeakers, FollowsTheNullSinksOfThePrivateDaemon)
{
    PrivatePulse& pulse = privatePulseForQtMultimedia();
    VN_REQUIRE_OR_SKIP(pulse.started(), "a private PulseAudio daemon (package pulseaudio)");
    ASSERT_TRUE(
        vn::test::waitUntil([] { return listed("vn_test_sink") || !QMediaDevices::audioOutputs().isEmpty(); }, 10000));

    AudioVMHarness h;
    auto enumerator = std::make_shared<Enumerator>();
    std::vector<QAudioDevice> speakers;
    AudioVM::Neighbours n = h.neighbours();
    n.watchOutputs = true;
    n.enumerateOutputs = [enumerator] { return (*enumerator)(); };
    n.speakerChanged = [&speakers](const QAudioDevice& d) { speakers.push_back(d); };
    AudioVM vm(n);
    ASSERT_EQ(enumerator->entered(), 1);
    EXPECT_TRUE(vm.outputDeviceSelect().startsWith("Follow System(")) << vm.outputDeviceSelect().toStdString();
    QSignalSpy applied(&vm, &AudioVM::outputDeviceListChanged);

    // Three changes before the merge timer ends: one enumeration.
    // Qt 6.4's device list follows the daemon but sends no change notification here:
    // the test gives the view model the notification the system would.
    const auto awaitNotification = [&] {
        vm.on_outputDeviceListChanged();
        return true;
    };
    const QString a = loadSink("vn_a"), b = loadSink("vn_b"), c = loadSink("vn_c");
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([] { return listed("vn_a") && listed("vn_b") && listed("vn_c"); }, 10000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(awaitNotification());
        h.clock.advance(100);
    }
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 1; }, 10000));
    h.clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(enumerator->entered(), 2);
    EXPECT_TRUE(labels(vm).contains("vn_b"));

    // A change while an enumeration runs: exactly one more after it is applied.
    enumerator->hold(true);
    vm.setOutputDeviceSelect("vn_b");
    ASSERT_EQ(speakers.back().description(), "vn_b");
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return enumerator->entered() == 3; }, 10000));
    ASSERT_FALSE(loadSink("vn_d").isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([] { return listed("vn_d"); }, 10000));
    ASSERT_TRUE(awaitNotification());
    h.clock.advance(300);
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    enumerator->hold(false);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 3; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(enumerator->entered(), 4);
    EXPECT_TRUE(labels(vm).contains("vn_d"));

    // Nothing changed: no announcement, the list rebuilt; while monitoring is unavailable
    // every enumeration announces.
    const size_t before = speakers.size();
    const ListItemConfig* firstEntry = vm.outputDeviceList().first();
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 4; }, 10000));
    EXPECT_EQ(speakers.size(), before);
    EXPECT_NE(vm.outputDeviceList().first(), firstEntry);
    vm.setMonitorUnavailable(true);
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 5; }, 10000));
    ASSERT_EQ(speakers.size(), before + 1);
    EXPECT_EQ(speakers.back().description(), "vn_b");
    vm.setMonitorUnavailable(false);

    // The chosen sink unloaded: back to following the system, announced with the default.
    ASSERT_EQ(runProgram("pactl", {"unload-module", b}), 0);
    ASSERT_TRUE(vn::test::waitUntil([] { return !listed("vn_b"); }, 10000));
    ASSERT_TRUE(awaitNotification());
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 6; }, 10000));
    EXPECT_TRUE(vm.outputDeviceSelect().startsWith("Follow System(")) << vm.outputDeviceSelect().toStdString();
    const QString defaultSink = pactlOutput({"get-default-sink"}).trimmed();
    EXPECT_EQ(QString::fromUtf8(speakers.back().id()), defaultSink);
}

TEST_F(AudioVMSpeakers, NewDefaultSinkRelabelsTheFirstEntry)
{
    PrivatePulse& pulse = privatePulseForQtMultimedia();
    VN_REQUIRE_OR_SKIP(pulse.started(), "a private PulseAudio daemon (package pulseaudio)");
    ASSERT_FALSE(loadSink("vn_c").isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([] { return listed("vn_c"); }, 10000));
    AudioVMHarness h;
    std::vector<QAudioDevice> speakers;
    AudioVM::Neighbours n = h.neighbours();
    n.enumerateOutputs = [] {
        return std::make_pair(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    };
    n.speakerChanged = [&speakers](const QAudioDevice& d) { speakers.push_back(d); };
    AudioVM vm(n);
    QSignalSpy applied(&vm, &AudioVM::outputDeviceListChanged);
    // A new default sink relabels the first entry and is announced.
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_c"}), 0);
    // Qt 6.4 marks a sink as the default only when it reads that sink's own details, not on
    // the daemon's change of default: a volume change on the new and the old default has
    // both read again (later Qt versions follow at once and read the same).
    ASSERT_EQ(runProgram("pactl", {"set-sink-volume", "vn_c", "90%"}), 0);
    ASSERT_EQ(runProgram("pactl", {"set-sink-volume", "vn_test_sink", "90%"}), 0);
    ASSERT_TRUE(vn::test::waitUntil([] { return QMediaDevices::defaultAudioOutput().description() == "vn_c"; }, 10000))
        << QMediaDevices::defaultAudioOutput().description().toStdString();
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() == 1; }, 10000));
    EXPECT_EQ(labels(vm).first(), "Follow System(vn_c)");
    EXPECT_EQ(vm.outputDeviceSelect(), "Follow System(vn_c)");
    EXPECT_EQ(speakers.back().description(), "vn_c");
}

// The virtual microphone's sink, known by its sink name or by its description, is never
// offered: monitoring into it would loop the mix into the virtual microphone.
TEST_F(AudioVMSpeakers, OwnVirtualSinkIsNotOffered)
{
    PrivatePulse& pulse = privatePulseForQtMultimedia();
    VN_REQUIRE_OR_SKIP(pulse.started(), "a private PulseAudio daemon (package pulseaudio)");
    const QString byId = pactlOutput({"load-module", "module-null-sink", "sink_name=VANTREL_VirtualAudio_next_UID",
                                      "sink_properties=device.description=vn_own_by_id"})
                             .trimmed();
    const QString byName = pactlOutput({"load-module", "module-null-sink", "sink_name=vn_own_by_name",
                                        "sink_properties='device.description=\"VANTREL Virtual Audio\"'"})
                               .trimmed();
    ASSERT_FALSE(byId.isEmpty() || byName.isEmpty() || loadSink("vn_other").isEmpty());
    ASSERT_TRUE(vn::test::waitUntil(
        [] { return listed("vn_own_by_id") && listed("VANTREL Virtual Audio") && listed("vn_other"); }, 10000));
    AudioVMHarness h;
    AudioVM::Neighbours n = h.neighbours();
    n.enumerateOutputs = [] {
        return std::make_pair(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    };
    AudioVM vm(n);
    QSignalSpy applied(&vm, &AudioVM::outputDeviceListChanged);
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() >= 1; }, 10000));
    const QStringList offered = labels(vm);
    EXPECT_TRUE(offered.contains("vn_other")) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains("vn_own_by_id")) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains("VANTREL Virtual Audio")) << offered.join(", ").toStdString();
    // A stored choice of the virtual sink falls back to following the system.
    vm.setOutputDeviceSelect("vn_own_by_id");
    vm.on_outputDeviceListChanged();
    h.clock.advance(300);
    ASSERT_TRUE(vn::test::waitUntil([&] { return applied.count() >= 2; }, 10000));
    EXPECT_TRUE(vm.outputDeviceSelect().startsWith("Follow System(")) << vm.outputDeviceSelect().toStdString();
}

// With the virtual microphone's sink as the system's default, "Follow System" follows a
// real sink instead, and the speaker handed on is that one.
TEST_F(AudioVMSpeakers, FollowSystemSkipsTheOwnVirtualSinkAsDefault)
{
    PrivatePulse& pulse = privatePulseForQtMultimedia();
    VN_REQUIRE_OR_SKIP(pulse.started(), "a private PulseAudio daemon (package pulseaudio)");
    ASSERT_FALSE(pactlOutput({"load-module", "module-null-sink", "sink_name=VANTREL_VirtualAudio_next_UID",
                              "sink_properties=device.description=vn_own_default"})
                     .trimmed()
                     .isEmpty());
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "VANTREL_VirtualAudio_next_UID"}), 0);
    ASSERT_TRUE(vn::test::waitUntil(
        [] { return QMediaDevices::defaultAudioOutput().id() == "VANTREL_VirtualAudio_next_UID"; }, 10000));
    AudioVMHarness h;
    AudioVM::Neighbours n = h.neighbours();
    n.enumerateOutputs = [] {
        return std::make_pair(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    };
    std::vector<QAudioDevice> speakers;
    n.speakerChanged = [&speakers](const QAudioDevice& d) { speakers.push_back(d); };
    AudioVM vm(n);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !speakers.empty(); }, 10000));
    EXPECT_EQ(vm.outputDeviceSelect(), "Follow System(" + speakers.back().description() + ")");
    EXPECT_EQ(speakers.back().id().toStdString(), "vn_test_sink");
}
