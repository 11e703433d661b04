// The device view's audio: the connected-microphone map over fake USB services, the
// monitor and per-microphone settings, and mute and volume written through a real
// microphone control to a private PulseAudio daemon (read back with pactl).
#include "PrivatePulse.h"
#include "UsbMicCtrl.h"
#include "UsbMicCtrlMac.h"
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnTestSupport.h"
#include "linux/VnPulseAudio.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's runtime looks this function up by its unmangled name. Each returned line hides
// race reports that involve the named PulseAudio library; races reported purely in other code
// still show.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

namespace {

// Hands out whatever the test put in settings; fill it before Rig::start() if the controller is to
// see it during start-up.
class FakeModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
};

// A microphone control whose device state is two plain fields.
class FakeMicCtrl final : public UsbMicCtrl {
public:
    // The starting state, 0.25 and muted, differs from the defaults of a microphone record (50.0,
    // not muted), so a test can tell a value read from the device from one that was never read.
    float scalar = 0.25f;
    int mute = 1;
    // While set, both setters return -1 and leave scalar and mute as they were; the getters go on
    // working.
    bool fail = false;
    int sets = 0;
    bool isInitialized() override { return true; }
    // The range and decibel calls report failure, so the scalar calls are the one working way to
    // read or write the volume.
    int getAudioDeviceVolumeRange(float&, float&, float&) override { return -1; }
    int getAudioDeviceVolumeScalar(float& s) override
    {
        s = scalar;
        return 0;
    }
    int setAudioDeviceVolumeScalar(float s) override
    {
        // Counted before the failure check, so refused writes are included in sets.
        ++sets;
        if (fail)
            return -1;
        scalar = s;
        return 0;
    }
    int getAudioDeviceVolumeDb(float&) override { return -1; }
    int setAudioDeviceVolumeDb(float) override { return -1; }
    int getAudioDeviceMute(int& m) override
    {
        m = mute;
        return 0;
    }
    int setAudioDeviceMute(bool m) override
    {
        ++sets;
        if (fail)
            return -1;
        mute = m ? 1 : 0;
        return 0;
    }
};

// Device services held in plain lists. The lookups return 0 and fill out, or return -1 and leave
// out untouched. Which microphone belongs to which camera is decided by usbOfMic alone, not by
// comparing ids or serial numbers.
class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    QList<VnMicDevice> mics;
    QList<VnMicDevice> others;
    QMap<quint32, std::shared_ptr<UsbMicCtrl>> ctrls;  // by microphone index
    QMap<quint32, quint32> usbOfMic;                   // microphone index -> USB device index

    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return true; }
    void initHidConfig(const QString&) override {}
    QList<VnMicDevice> getVnMicDevices() override { return mics; }
    QList<VnMicDevice> get3rdMicDevices() override { return others; }
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override
    {
        for (const auto& d : usb)
            if (d.index == index) {
                out = d;
                return 0;
            }
        return -1;
    }
    int getMicDeviceByIndex(quint32 index, VnMicDevice& out) override
    {
        for (const auto& m : mics)
            if (m.index == index) {
                out = m;
                return 0;
            }
        return -1;
    }
    int getMicDeviceByUsb(const VnUsbDevice& device, VnMicDevice& out) override
    {
        // Searches the map backwards, from camera to microphone, in ascending microphone index.
        // With {7, 1} and {4, 1}, camera 1 therefore gives microphone 4, whatever the order of
        // insertion.
        for (auto it = usbOfMic.constBegin(); it != usbOfMic.constEnd(); ++it)
            if (it.value() == device.index)
                return getMicDeviceByIndex(it.key(), out);
        return -1;
    }
    int getUsbDeviceByMic(const VnMicDevice& mic, VnUsbDevice& out) override
    {
        return usbOfMic.contains(mic.index) ? getDeviceByIndex(usbOfMic.value(mic.index), out) : -1;
    }
    // A microphone without an entry gives a null pointer, which stands for "no control".
    std::shared_ptr<UsbMicCtrl> getUsbMicCtrl(const VnMicDevice& mic) override { return ctrls.value(mic.index); }

    // Only extends the list and emits nothing. After Rig::start() a test has to emit micAddedSig
    // itself for the controller to hear of the microphone.
    void addMic(quint32 index, quint16 vid, quint16 pid, const char* sn, const char* name)
    {
        VnMicDevice m(name, std::string("path-") + name);
        m.index = index;
        m.vendorId = vid;
        m.productId = pid;
        m.serialNumber = sn;
        mics << m;
    }
};

// The vendor id is fixed at 11734, the middle part of the expected device keys. realPid matters
// for a camera without a serial number, whose key carries it instead.
VnUsbDevice usbDevice(quint32 index, quint16 pid, const char* sn, quint16 realPid = 0)
{
    VnUsbDevice d;
    d.index = index;
    d.vendorId = 11734;
    d.productId = pid;
    d.serialNumber = sn;
    d.realProductId = realPid;
    return d;
}

// The controller is declared last and so destroyed first, while the clock, models, services and
// folder it was given still exist. Keep c at the end when adding members.
struct Rig {
    QTemporaryDir dir;
    vn::ManualClock clock;
    FakeModels models;
    FakeServices services;
    std::unique_ptr<VnDeviceViewController> c;

    // Builds the controller from the current state of models and services. Microphones added
    // before this call are picked up during construction, so signal spies attached afterwards do
    // not see their arrival.
    void start()
    {
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
    }
};

TEST(DeviceViewMics, MapIsKeyedByTheCameraKeyWithTheDevicesValuesAndListsAKeyOnce)
{
    vn::test::LogCapture log;
    Rig r;
    // Two microphones of one camera (one key), a microphone without serial on a camera
    // whose key carries its real product id, and an outside microphone without ids.
    r.services.usb = {usbDevice(1, 0x00C0, "SN1"), usbDevice(2, 0x00E1, "", 0x0137)};
    r.services.addMic(7, 11734, 0x00C0, "SN1", "cam-a");
    r.services.addMic(4, 11734, 0x00C0, "SN1", "cam-a2");
    r.services.addMic(9, 11734, 0x00E1, "", "cam-b");
    r.services.addMic(12, 0, 0, "", "Outside Mic");
    // Index 3 is the fourth microphone added, the outside one with index 12. It is in both lists,
    // as part of all microphones and as a third-party one.
    r.services.others = {r.services.mics[3]};
    r.services.usbOfMic = {{7, 1}, {4, 1}, {9, 2}};
    auto ctrl = std::make_shared<FakeMicCtrl>();
    r.services.ctrls.insert(7, ctrl);
    VnDeviceSetting camB;
    camB.order = 1;
    camB.serialNumber = "225_11734_311";
    VnDeviceSetting camA;
    camA.order = 2;
    camA.serialNumber = "192_11734_SN1";
    r.models.settings = {{1, camB}, {2, camA}};
    r.start();

    const auto map = r.c->getMicDevicesMap();
    // QMap sorts its keys, so the order in which the microphones were added (7, 4, 9, 12) does not
    // show.
    ASSERT_EQ(map.keys(), (QList<quint32>{4, 7, 9, 12}));
    EXPECT_EQ(map[7].deviceKey, "192_11734_SN1");
    EXPECT_EQ(map[4].deviceKey, "192_11734_SN1");
    EXPECT_EQ(map[9].deviceKey, "225_11734_311");  // the camera's key, not "225_11734_"
    EXPECT_EQ(map[12].deviceKey, "Outside Mic");
    // A microphone of a camera starts by following the video; the outside one has no camera to
    // follow and starts switched off.
    EXPECT_EQ(map[7].mode, AudioFollowMode::FollowVideo);
    EXPECT_EQ(map[12].mode, AudioFollowMode::AudioOff);
    EXPECT_TRUE(map[12].flag3);
    EXPECT_FALSE(map[12].flag2);
    EXPECT_TRUE(map[7].flag2);
    // Read from the device; a microphone without a control keeps the defaults.
    EXPECT_DOUBLE_EQ(map[7].volume, 0.25);
    EXPECT_TRUE(map[7].isMuted);
    // Microphone 4 shares its key with 7 but has no control, so the device values are held per
    // microphone index and not per key.
    EXPECT_DOUBLE_EQ(map[4].volume, 50.0);
    EXPECT_FALSE(map[4].isMuted);
    EXPECT_EQ(map[7].micIndex, 7u);
    EXPECT_EQ(map[7].secondIndex, 7);
    // Camera order first (camera B, then A by its lowest index), then the rest.
    EXPECT_EQ(r.c->getSortedMicDevices(), (QList<quint32>{9, 4, 12}));
    EXPECT_EQ(log.count("onMicAdded新增麦克风设备"), 4);

    EXPECT_EQ(r.c->getMicIndexByDeviceIndex(2), 9u);
    EXPECT_EQ(r.c->getMicIndexByDeviceIndex(0x80000001u), 0u);  // a network camera
    EXPECT_EQ(r.c->getDeviceIndexByMicIndex(9), 2u);
    // 0 is the answer when a microphone has no camera, just as it is for a camera without a
    // microphone.
    EXPECT_EQ(r.c->getDeviceIndexByMicIndex(12), 0u);
}

TEST(DeviceViewMics, AddAndRemoveFollowTheServicesSignals)
{
    vn::test::LogCapture log;
    Rig r;
    r.start();
    QSignalSpy maps(r.c.get(), &VnDeviceViewController::sigGetAudCapDevicesMap);
    // The list is extended before the signal goes out; a lookup of index 3 made while the signal
    // is handled would otherwise return -1.
    r.services.addMic(3, 11734, 0x00C0, "X", "cam");
    emit r.services.micAddedSig(11734, 0x00C0, "X", 3, 0);
    ASSERT_EQ(maps.size(), 1);
    const auto first = maps[0][0].value<QMap<quint32, VnAudioDeviceConfig>>();
    EXPECT_EQ(first.keys(), QList<quint32>{3});
    r.c->setActiveSingleModeMicDeviceIndex(3, false);
    // The selection is saved by device key, while the getter below answers with the current index.
    EXPECT_EQ(r.c->getAudioConfig().activeSingleModeMicDeviceKey, "192_11734_X");

    // Removing a microphone that is not there still announces the map.
    emit r.services.micRemovedSig(0, 0, "", 99, 0);
    EXPECT_EQ(maps.size(), 2);
    EXPECT_EQ(r.c->getActiveSingleModeMicDeviceIndex(), 3u);
    // Removing the single-mode microphone, the only one, selects none.
    emit r.services.micRemovedSig(11734, 0x00C0, "X", 3, 0);
    EXPECT_EQ(maps.size(), 3);
    EXPECT_TRUE(r.c->getMicDevicesMap().isEmpty());
    EXPECT_EQ(r.c->getActiveSingleModeMicDeviceIndex(), 0u);
    // Both removals are logged, including that of the unknown index 99, but only the one that hit
    // the selected microphone logs its unplugging.
    EXPECT_EQ(log.count("onMicRemoved移除麦克风设备"), 2);
    EXPECT_EQ(log.count("onMicRemoved当前选中设备被拔出"), 1);
}

TEST(DeviceViewAudio, MonitorVolumeTruncatesAndTheDialogFlagChangesOnce)
{
    vn::test::LogCapture log;
    Rig r;
    r.start();
    QSignalSpy volume(r.c.get(), &VnDeviceViewController::sigMonitorVolumeChanged);
    // Values outside 0 to 100 are kept as given. The signal carries an int cut towards zero, so
    // -5.5 is announced as -5 while the getter still returns -5.5. Only the logged percent stays
    // within 0 and 1.
    r.c->setMonitorVolume(150.0, false);
    r.c->setMonitorVolume(-5.5, false);
    ASSERT_EQ(volume.size(), 2);
    EXPECT_EQ(volume[0][0].toInt(), 150);
    EXPECT_EQ(volume[1][0].toInt(), -5);
    EXPECT_DOUBLE_EQ(r.c->getMonitorVolume(), -5.5);
    QStringList percents;
    for (const QString& m : log.messages())
        if (m.startsWith("percent"))
            percents << m;
    EXPECT_EQ(percents, (QStringList{"percent 1", "percent 0"}));
    // While the monitor is muted, a new volume must not log a percent line.
    r.c->setIsMuteMonitor(true, false);
    log.clear();
    r.c->setMonitorVolume(20.0, false);
    EXPECT_EQ(log.count("percent"), 0);

    QSignalSpy dialog(r.c.get(), &VnDeviceViewController::sigAudioSetDialogVisibleChanged);
    r.c->setAudioSetDialogVisible(true);
    // Repeating the current state emits nothing, so three calls give two signals.
    r.c->setAudioSetDialogVisible(true);
    EXPECT_TRUE(r.c->getAudioSetDialogVisible());
    r.c->setAudioSetDialogVisible(false);
    ASSERT_EQ(dialog.size(), 2);
    EXPECT_EQ(log.count("[AudioLevel] audioSetDialogVisible changed: true", QtInfoMsg), 1);
    EXPECT_EQ(log.count("[AudioLevel] audioSetDialogVisible changed: false", QtInfoMsg), 1);
}

TEST(DeviceViewAudio, FollowModeSignalsByOutputModeAndInitResetsEveryMicrophone)
{
    vn::test::LogCapture log;
    Rig r;
    r.services.addMic(2, 11734, 0x00C0, "A", "a");
    r.services.addMic(5, 11734, 0x00C1, "B", "b");
    r.start();
    QSignalSpy follow(r.c.get(), &VnDeviceViewController::sigFollowModeChanged);
    QSignalSpy followUi(r.c.get(), &VnDeviceViewController::sigFollowModeChangedUpdateUI);
    QSignalSpy offset(r.c.get(), &VnDeviceViewController::sigAudioOffsetChanged);

    r.c->setFollowMode(2, AudioFollowMode::AudioOn, false);
    EXPECT_EQ(follow.size(), 1);
    EXPECT_EQ(followUi.size(), 1);
    // In Singer mode a change of follow mode is announced to the interface only, so follow stays
    // at 1 while followUi goes to 2.
    r.c->setAudioOutPutMode(AudioOutputMode::Singer, false);
    r.c->setFollowMode(2, AudioFollowMode::AudioOff, false);
    EXPECT_EQ(follow.size(), 1);
    EXPECT_EQ(followUi.size(), 2);
    r.c->setFollowMode(77, AudioFollowMode::AudioOff, false);  // not connected: nothing
    r.c->setOffset(77, 1.5, false);
    EXPECT_EQ(followUi.size(), 2);
    EXPECT_EQ(offset.size(), 0);
    r.c->setOffset(5, 1.5, false);
    EXPECT_EQ(r.c->getOffset(5), 1.5);

    // Cleared so that the counts below come from initAudioConfig() alone.
    follow.clear();
    followUi.clear();
    offset.clear();
    QSignalSpy output(r.c.get(), &VnDeviceViewController::sigChangeAudioOutPutMode);
    QSignalSpy single(r.c.get(), &VnDeviceViewController::sigChangeActiveSingleModeMicDeviceIndex);
    log.clear();
    // The output mode has to be back at mix before the microphones are reset; in Singer mode
    // sigFollowModeChanged would stay silent and follow.size() would be 0 instead of 2.
    r.c->initAudioConfig();
    ASSERT_EQ(output.size(), 1);
    EXPECT_EQ(output[0][0].toInt(), 0);
    EXPECT_EQ(offset.size(), 2);
    EXPECT_EQ(follow.size(), 2);  // mix mode again: both signals for each microphone
    EXPECT_EQ(followUi.size(), 2);
    for (quint32 i : {2u, 5u}) {
        EXPECT_EQ(r.c->getOffset(i), 0.0);
        EXPECT_EQ(r.c->getFollowMode(i), AudioFollowMode::FollowVideo);
    }
    // No single-mode microphone was selected, so the reset call is logged but changes nothing and
    // emits nothing.
    EXPECT_EQ(single.size(), 0);
    EXPECT_EQ(log.count("setActiveSingleModeMicDeviceIndex"), 1);
    // An index that is not connected reads as AudioOff, not as the FollowVideo given to known
    // microphones.
    EXPECT_EQ(r.c->getFollowMode(77), AudioFollowMode::AudioOff);
}

TEST(DeviceViewAudio, AFailedDeviceWriteKeepsTheHeldValue)
{
    vn::test::LogCapture log;
    Rig r;
    r.services.addMic(2, 11734, 0x00C0, "A", "a");
    auto ctrl = std::make_shared<FakeMicCtrl>();
    // Starts unmuted at 0.5, so that the refused values, muted and 0.9, cannot be mistaken for the
    // held ones.
    ctrl->mute = 0;
    ctrl->scalar = 0.5f;
    r.services.ctrls.insert(2, ctrl);
    r.start();
    QSignalSpy mute(r.c.get(), &VnDeviceViewController::sigMute);
    QSignalSpy volume(r.c.get(), &VnDeviceViewController::sigPickupVolumeChanged);

    ctrl->fail = true;
    r.c->muteMicDevice(2, true, false);
    r.c->setAudioDeviceVolume(2, 0.9, false);
    // Both writes were tried on the device; the held values stayed because it refused, not because
    // the calls were skipped.
    EXPECT_EQ(ctrl->sets, 2);
    EXPECT_FALSE(r.c->getIsMuted(2));
    EXPECT_DOUBLE_EQ(r.c->getMicDevicesMap()[2].volume, 0.5);
    // A refused change is still announced, but with the value in force, so a listener that already
    // shows the requested one can go back.
    ASSERT_EQ(mute.size(), 1);
    EXPECT_FALSE(mute[0][1].toBool());
    ASSERT_EQ(volume.size(), 1);
    EXPECT_DOUBLE_EQ(volume[0][1].toDouble(), 0.5);
    EXPECT_EQ(log.count("refused the change", QtWarningMsg), 2);

    ctrl->fail = false;
    r.c->muteMicDevice(2, true, false);
    EXPECT_TRUE(r.c->getIsMuted(2));
    EXPECT_EQ(ctrl->mute, 1);
    // An unknown microphone is not touched, and nothing is announced.
    r.c->muteMicDevice(40, true, false);
    // Two announcements in all: the refused mute and the successful one. Microphone 40 added none.
    EXPECT_EQ(mute.size(), 2);
    EXPECT_FALSE(r.c->getMicDevicesMap().contains(40));
}

// Replaces the process-wide audio backend for one scope. setAudioBackend returns the one it
// replaces, and the destructor puts that back, also when a failed ASSERT leaves the test early.
class BackendScope {
public:
    explicit BackendScope(std::shared_ptr<vn::os::audio::AudioBackend> b)
        : previous_(vn::os::audio::setAudioBackend(std::move(b)))
    {}
    ~BackendScope() { vn::os::audio::setAudioBackend(previous_); }

private:
    std::shared_ptr<vn::os::audio::AudioBackend> previous_;
};

TEST(DeviceViewAudioPulse, MuteAndVolumeReachTheAudioServer)
{
    // Declared first, so the daemon outlives the backend, the scope and the rig, which are
    // destroyed in reverse order.
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto backend = vn::os::audio::makePulseAudioBackend();
    BackendScope scope(backend);
    // The server assigns source indexes, so the index is looked up by name; UINT32_MAX means the
    // source was not found.
    const uint32_t id = sourceIndex(*backend, "vn_test_source");
    ASSERT_NE(id, UINT32_MAX);
    // PulseAudio counts full volume as 65536, so 16384 is 0.25. Volume and mute are set before the
    // controller starts, to give its first read a known result.
    ASSERT_EQ(runProgram("pactl", {"set-source-volume", "vn_test_source", "16384"}), 0);
    ASSERT_EQ(runProgram("pactl", {"set-source-mute", "vn_test_source", "0"}), 0);

    Rig r;
    r.services.addMic(6, 11734, 0x00C0, "P", "pulse mic");
    r.services.ctrls.insert(6, std::make_shared<UsbMicCtrlMac>(6, id, [](uint32_t, bool, float, float) {}));
    r.start();
    // Read from the server when it is added.
    EXPECT_DOUBLE_EQ(r.c->getMicDevicesMap()[6].volume, 0.25);
    EXPECT_FALSE(r.c->getIsMuted(6));

    r.c->muteMicDevice(6, true, false);
    // Read back through a separate program, which shows the state of the server and not the copy
    // held by the controller.
    EXPECT_EQ(pactlOutput({"get-source-mute", "vn_test_source"}).trimmed(), "Mute: yes");
    r.c->setAudioDeviceVolume(6, 0.75, false);
    quint32 raw = 0;
    double db = 0;
    ASSERT_TRUE(pactlVolume("vn_test_source", raw, db));
    // 0.75 * 65536 = 49152. The next check makes sure that writing the volume did not lift the
    // mute.
    EXPECT_EQ(raw, 49152u);
    EXPECT_TRUE(r.c->getIsMuted(6));
    EXPECT_DOUBLE_EQ(r.c->getMicDevicesMap()[6].volume, 0.75);
    r.c->muteMicDevice(6, false, false);
    EXPECT_EQ(pactlOutput({"get-source-mute", "vn_test_source"}).trimmed(), "Mute: no");
    // The controller goes first and then the map's reference to the control, both while the daemon
    // and the backend are still there.
    r.c.reset();
    r.services.ctrls.clear();
}

}  // namespace
