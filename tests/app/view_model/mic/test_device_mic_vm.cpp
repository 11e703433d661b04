// The microphone view model over the real registry: state JSON, input choices, the level
// meter and its panels, and the volume scale.
#include "DeviceMicInfoVM.h"
#include "RegistryFakes.h"
#include "VnTestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Commands go as text into one list, so a single comparison checks both their arguments and the
// order between different kinds of command. The index lookup answers without leaving a line there.
class FakeMicPeers final : public DeviceMicPeers {
public:
    void sendSetMicSwitch(const QString& key, DeviceMicType type) override
    {
        calls << QStringLiteral("switch %1 %2").arg(key).arg(int(type));
    }
    void sendSetMicGain(const QString& key, float gain) override
    {
        calls << QStringLiteral("gain %1 %2").arg(key).arg(gain);
    }
    void sendSetMicVolume(const QString& key, float volume) override
    {
        // Four fixed decimals keep float rounding out of the expected text: 0.55f reads "0.5500".
        calls << QStringLiteral("volume %1 %2").arg(key).arg(double(volume), 0, 'f', 4);
    }
    void sendSetMicIsAgc(const QString& key, bool on) override
    {
        calls << QStringLiteral("agc %1 %2").arg(key).arg(on);
    }
    void toggleMicIsMute(const QString& key) override { calls << "mute " + key; }
    // Index 4 is the one device with a microphone here, number 77; others get 0. Tests that feed
    // the meter therefore put the camera at index 4 and report levels for 77.
    quint32 getMicIndexByDeviceIndex(quint32 deviceIndex) override { return deviceIndex == 4 ? 77 : 0; }
    void setAudioSetDialogVisible(bool visible) override { calls << QStringLiteral("dialog %1").arg(visible); }
    void enableAudioLevelMonitor(bool on) override { calls << QStringLiteral("monitor %1").arg(on); }
    QStringList calls;
};

// Member order matters: the registry comes from the fixture, and the view model takes pointers to
// the registry and the peers. Members are destroyed in reverse, so the view model goes before what
// it points to.
struct Rig {
    Rig() { fx.installAll(*registry); }
    // The microphone state is set before the device enters the registry, so it is already there
    // when the device becomes the controlled one. Without `mic` the device carries no state at
    // all. The clock step at the end lets timed work run before the test looks.
    void addControlled(const QString& key, quint32 pid, quint32 index, std::optional<DeviceMicInfo> mic = {})
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, index);
        d.setDeviceMicInfo(mic);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, index});
        fx.advance(500);
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = &fx.make();
    FakeMicPeers peers;
    DeviceMicInfoVM vm{registry, &peers, false};
};

// Type and gain range are fixed, so two calls with the same gain and volume describe the same
// state; the test of repeated reports relies on that.
DeviceMicInfo mic(float gain, float volume)
{
    DeviceMicInfo m;
    m.setDeviceMicType(DeviceMicType(2));
    m.setDeviceMicGain(gain);
    m.setDeviceMicGainMin(-10);
    m.setDeviceMicGainMax(30);
    m.setDeviceVolume(volume);
    return m;
}

}  // namespace

TEST(DeviceMicInfoVM, LevelsFromBothChannels)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    struct Case {
        int l, r, level;
    };
    // The louder channel gives the level, held within 0 to 100: 30 and 70 give 70, 120 and 5 give
    // 100, -5 and -1 give 0.
    const Case cases[] = {{30, 70, 70}, {120, 5, 100}, {0, 0, 0}, {-5, -1, 0}, {45, 12, 45}};
    for (const Case& c : cases) {
        // Back to zero first, so the level left by the case before cannot pass for this one's
        // result.
        r.vm.setMicLevel(0);
        r.vm.onVolumeChanged(77, c.l, c.r);
        EXPECT_EQ(r.vm.micLevel(), c.level) << c.l << " " << c.r;
    }
}

TEST(DeviceMicInfoVM, LevelReportsOfTheControlledCameraOnly)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    r.vm.onVolumeChanged(78, 50, 50);  // another microphone
    EXPECT_EQ(r.vm.micLevel(), 0);
    r.vm.onVolumeChanged(77, 50, 50);  // the camera's microphone
    EXPECT_EQ(r.vm.micLevel(), 50);
    r.vm.onVolumeChanged(4, 60, 0);  // the network capture reports with the device index
    EXPECT_EQ(r.vm.micLevel(), 60);
}

TEST(DeviceMicInfoVM, LogsOnlyTheSwitchBetweenSilentAndActive)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    vn::test::LogCapture log;
    for (int level : {40, 55, 60, 0, 0})
        r.vm.onVolumeChanged(77, level, 0);
    EXPECT_EQ(log.count("[AudioLevel] mic level -> active"), 1);
    EXPECT_EQ(log.count("[AudioLevel] mic level -> silent"), 1);
    // The shared prefix matches both lines counted above, so a total of two rules out a further
    // line for 55, 60 or the second 0.
    EXPECT_EQ(log.count("[AudioLevel] mic level"), 2);
}

// Hiding the last panel silences the meter with its log line; a report still on its way
// then does not raise the hidden meter again, the next shown panel takes reports again.
TEST(DeviceMicInfoVM, LateReportAfterTheMonitorWentOff)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    QObject panel;
    vn::test::LogCapture log;
    r.vm.setAudioPanelVisible(&panel, true);
    r.vm.onVolumeChanged(77, 9, 9);
    r.vm.setAudioPanelVisible(&panel, false);
    EXPECT_EQ(r.vm.micLevel(), 0);
    // The same values were accepted while the panel was shown, so its being hidden is what makes
    // the difference.
    r.vm.onVolumeChanged(77, 9, 9);
    EXPECT_EQ(r.vm.micLevel(), 0);
    EXPECT_EQ(log.count("[AudioLevel] mic level -> active"), 1);
    EXPECT_EQ(log.count("[AudioLevel] mic level -> silent"), 1);
    r.vm.setAudioPanelVisible(&panel, true);
    r.vm.onVolumeChanged(77, 20, 0);
    EXPECT_EQ(r.vm.micLevel(), 20);
}

TEST(DeviceMicInfoVM, PanelsKeepTheMeterOnUntilTheLastGoes)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    QObject a, b;
    r.vm.setAudioPanelVisible(&a, true);
    // Showing a panel twice counts once, so a single hide is enough to remove it further down.
    r.vm.setAudioPanelVisible(&a, true);
    r.vm.setAudioPanelVisible(&b, true);
    EXPECT_EQ(r.peers.calls, (QStringList{"dialog 1", "monitor 1"}));
    r.vm.onVolumeChanged(77, 30, 0);
    r.vm.setAudioPanelVisible(&a, false);
    EXPECT_EQ(r.vm.micLevel(), 30);
    EXPECT_EQ(r.peers.calls.size(), 2);
    r.vm.setAudioPanelVisible(&b, false);
    EXPECT_EQ(r.peers.calls, (QStringList{"dialog 1", "monitor 1", "dialog 0", "monitor 0"}));
    EXPECT_EQ(r.vm.micLevel(), 0);
    // A null panel is not counted; otherwise nothing could ever take it out of the set again.
    r.vm.setAudioPanelVisible(nullptr, true);
    EXPECT_EQ(r.vm.visiblePanelCount(), 0);
}

TEST(DeviceMicInfoVM, DestroyedPanelLeavesTheSet)
{
    Rig r;
    r.addControlled("CAM", 0x00DD, 4);
    auto* old = new QObject;
    QObject fresh;
    r.vm.setAudioPanelVisible(old, true);
    // A rebuilt page registers its new panel before the old one goes: the meter stays on.
    r.vm.setAudioPanelVisible(&fresh, true);
    // Deleted without being hidden first: the view model has to drop the pointer by itself, and
    // with `fresh` still shown no command goes out.
    delete old;
    EXPECT_EQ(r.vm.visiblePanelCount(), 1);
    EXPECT_EQ(r.peers.calls, (QStringList{"dialog 1", "monitor 1"}));
    r.vm.setAudioPanelVisible(&fresh, false);
    auto* last = new QObject;
    r.vm.setAudioPanelVisible(last, true);
    delete last;
    // The first two calls were checked above. Hiding `fresh` gives the first off pair, showing
    // `last` the on pair, and deleting `last` the same off pair as a hide.
    EXPECT_EQ(r.peers.calls.mid(2),
              (QStringList{"dialog 0", "monitor 0", "dialog 1", "monitor 1", "dialog 0", "monitor 0"}));
}

TEST(DeviceMicInfoVM, StateAndOptionsFollowTheControlledDevice)
{
    Rig r;
    // Attached before the camera is added, so the one signal expected below covers adding it,
    // selecting it and the clock step together.
    QSignalSpy info(&r.vm, &DeviceMicInfoVM::deviceMicInfoChanged);
    r.addControlled("W", 0x00DD, 4, mic(12, 0.5f));
    ASSERT_EQ(r.vm.deviceMicOptions().size(), 2);
    EXPECT_EQ(r.vm.deviceMicOptions()[0]->value().toInt(), 1);
    EXPECT_EQ(r.vm.deviceMicOptions()[0]->label(), "BuildInMic");
    EXPECT_EQ(r.vm.deviceMicOptions()[1]->label(), "ExternalMic");
    EXPECT_EQ(r.vm.deviceMicInfo().value("deviceMicGain").toDouble(), 12);
    EXPECT_EQ(r.vm.deviceMicInfo().value("deviceVolume").toDouble(), 0.5);
    EXPECT_EQ(info.size(), 1);

    // The same state again emits nothing; another device's report is ignored.
    r.vm.onDeviceMicInfoChanged("W", mic(12, 0.5f));
    r.vm.onDeviceMicInfoChanged("OTHER", mic(3, 0.1f));
    EXPECT_EQ(info.size(), 1);

    // A plain model keeps the options last published and shows its own (absent) state.
    const auto published = r.vm.deviceMicOptions();
    // Raises the meter first, so the zero at the end shows that changing the device reset it.
    r.vm.onVolumeChanged(77, 40, 0);
    r.addControlled("P", 0x00E1, 5);
    EXPECT_EQ(r.vm.deviceMicOptions(), published);
    EXPECT_TRUE(r.vm.deviceMicInfo().isEmpty());
    EXPECT_EQ(r.vm.micLevel(), 0);
}

TEST(DeviceMicInfoVM, LanguageChangeFreesOldOptionsAfterTheRebind)
{
    Rig r;
    r.addControlled("W", 0x00DD, 4);
    // QPointer turns null when its object is deleted, so the test can ask whether the old option
    // lives without touching freed memory.
    QPointer<ListItemConfig> old = r.vm.deviceMicOptions().first();
    QSignalSpy options(&r.vm, &DeviceMicInfoVM::deviceMicOptionsChanged);
    bool aliveAtRebind = false;
    // Runs inside the emission, the moment at which a bound view switches lists and may still read
    // the old items.
    QObject::connect(&r.vm, &DeviceMicInfoVM::deviceMicOptionsChanged, [&] { aliveAtRebind = !old.isNull(); });
    r.vm.retranslateOptions();
    ASSERT_EQ(options.size(), 1);
    EXPECT_TRUE(aliveAtRebind);
    EXPECT_NE(r.vm.deviceMicOptions().first(), old.data());
    // Waiting runs the event loop, deferred deletes included; the old option must be gone within 2
    // s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000));
}

TEST(DeviceMicInfoVM, CommandsReachDeviceControl)
{
    Rig r;
    // The volume arrives on a scale of 100 and is passed on as a fraction: 55 becomes 0.55 and 100
    // becomes 1.
    r.vm.changeDeviceVolume("", 55);
    r.vm.changeDeviceVolume("", 100);
    r.vm.changeActiveDeviceMic("", 2);
    r.vm.changeDeviceMicGain("", 7.5f);
    r.vm.changeIsAutoGain("", true);
    r.vm.toggleMicIsMute("");
    EXPECT_EQ(r.peers.calls,
              (QStringList{"volume  0.5500", "volume  1.0000", "switch  2", "gain  7.5", "agc  1", "mute "}));
}
