// The remote's key table against recorded neighbours on a manual clock: taps, holds and
// their repeats, the restore window, presets, privacy, zoom, brightness, focus, the
// device keys and the placement mapping.

#include "AvDeviceInfo.h"
#include "FakeModelManagerServices.h"
#include "PeriodicCaller.h"
#include "RemoteControl.h"
#include "RemoteInterpret.h"
#include "RemoteServices.h"
#include "VnModelManager.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

namespace {

// The tests tell these types apart by what the keys do: kPtz gets motor commands, kPan moves the
// picture through a signal, and kWebcam answers a direction key with a tip.
constexpr quint32 kPtz = 0x00C0;
constexpr quint32 kPan = 0x00C7;
constexpr quint32 kWebcam = 0x0050;

// Stands in for the application behind RemoteControl. Commands are appended to calls as text, so a
// test can compare their order and arguments in one step. Some commands also change the fake's
// state, so that the next key sees the result; the others are just logged, and the test must play
// the camera's answer itself.
struct FakeRemoteServices final : RemoteServices {
    std::optional<QString> controlledKey;
    QList<VideoDeviceInfo> devices;
    std::map<quint32, std::shared_ptr<AvDeviceInfo>> pictures;
    std::map<quint32, bool> deviceZoom;
    std::map<quint64, bool> caps;
    QStringList calls;
    bool mute = false;
    bool rec = false;

    // The pointer refers into devices, so it must not be kept across a change to that list.
    VideoDeviceInfo* device(const QString& key)
    {
        for (VideoDeviceInfo& d : devices)
            if (d.deviceKey() == key)
                return &d;
        return nullptr;
    }
    // Hands out a copy, or nothing when no key is set or no device has it. Changes to the copy do
    // not reach devices.
    std::optional<VideoDeviceInfo> controlledDevice() const override
    {
        for (const VideoDeviceInfo& d : devices)
            if (controlledKey && d.deviceKey() == *controlledKey)
                return d;
        return std::nullopt;
    }
    QList<VideoDeviceInfo> allConfiguredDevices() const override { return devices; }
    QList<VideoDeviceInfo> devicesInDisplayOrder() const override { return devices; }
    void setControlledDevice(const QString& key, quint32 index) override
    {
        // Just logged: controlledKey keeps its value, so later keys still go to the camera chosen
        // by the test.
        calls << QStringLiteral("controlled %1 %2").arg(key).arg(index);
    }
    std::shared_ptr<AvDeviceInfo> previewAvDeviceInfo(quint32 i) const override
    {
        auto it = pictures.find(i);
        return it == pictures.end() ? nullptr : it->second;
    }
    bool previewDeviceZoomUsable(quint32 i) const override
    {
        auto it = deviceZoom.find(i);
        return it != deviceZoom.end() && it->second;
    }
    void changeUvcParam(const QString& key, FilterParamKey k, qint64 value, bool isAuto) override
    {
        calls << QStringLiteral("uvc %1 %2 %3 %4").arg(key).arg(int(k)).arg(value).arg(isAuto);
        // The value is written back so that consecutive taps add up, for example the lens reaching
        // 10 on the first zoom tap and being found at its maximum on the second. isAuto is logged
        // but not stored, and an unknown key leaves just the log entry.
        if (VideoDeviceInfo* d = device(key)) {
            auto params = d->uvcParams();
            params[k].setVal(value);
            d->setUvcParams(params);
        }
    }
    void sendSetDeviceMode(const QString& key, DeviceMode mode) override
    {
        calls << QStringLiteral("mode %1 %2").arg(key).arg(int(mode));
    }
    void updateRelativePos(const QString& key, CloudPlatformDirect dir, float step) override
    {
        calls << QStringLiteral("move %1 %2 %3").arg(key).arg(int(dir)).arg(double(step));
    }
    void sendSetMotorDefaultPos(const QString& key) override { calls << QStringLiteral("home %1").arg(key); }
    void confirmFactoryReset(const QString& key) override { calls << QStringLiteral("confirm reset %1").arg(key); }
    // The device type is ignored, so a capability set in caps holds for all cameras of the fake.
    // One that was not set counts as absent.
    bool hasCapability(DeviceType, DeviceCapability cap) const override
    {
        auto it = caps.find(cap);
        return it != caps.end() && it->second;
    }
    void applyVirtualPresetPos(const QString& key, const QString& p) override
    {
        calls << QStringLiteral("virtual %1 %2").arg(key, p);
    }
    void setMotorPos(const QString& key, const QString& p) override
    {
        calls << QStringLiteral("motor %1 %2").arg(key, p);
    }
    void announceAppliedPreset(const QString& key, const QString& p) override
    {
        calls << QStringLiteral("applied %1 %2").arg(key, p);
    }
    void showTips(const QString& tips) override { calls << QStringLiteral("tips %1").arg(tips); }
    bool masterMute() const override { return mute; }
    void changeMasterMute(bool m) override
    {
        calls << QStringLiteral("mute %1").arg(m);
        mute = m;
    }
    bool recording() const override { return rec; }
    void setRecording(bool on) override
    {
        calls << QStringLiteral("record %1").arg(on);
        rec = on;
    }
};

VideoDeviceInfo camera(const QString& key, quint32 index, quint32 type, bool connected = true)
{
    VideoDeviceInfo d;
    d.setDeviceKey(key);
    d.setDeviceIndex(index);
    d.setDeviceType(toDeviceType(type));
    d.setConnectedSta(connected ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL);
    return d;
}

// Works on a copy of the parameter map and sets it back, which keeps the parameters set earlier on
// the same device.
void setParam(VideoDeviceInfo& d, FilterParamKey key, qint64 lo, qint64 hi, qint64 step, qint64 val,
              bool isAuto = false)
{
    UVCParameter p;
    p.min = lo;
    p.max = hi;
    p.step = step;
    p.val = val;
    auto params = d.uvcParams();
    FilterParam f(key, p);
    f.setIsAuto(isAuto);
    params[key] = f;
    d.setUvcParams(params);
}

// Member order matters: clock and fake are built before rc, which receives both, and are still
// alive when rc is destroyed. Time moves only when a test advances the clock, so repeats and
// windows can be checked to the millisecond.
struct Fixture {
    vn::ManualClock clock;
    std::shared_ptr<FakeRemoteServices> fake = std::make_shared<FakeRemoteServices>();
    std::unique_ptr<RemoteControl> rc = std::make_unique<RemoteControl>(fake, nullptr, clock.clock());

    // Appends, so cameras added earlier stay in the list at their positions while the newest one
    // becomes the controlled one.
    void control(const VideoDeviceInfo& d)
    {
        fake->devices.append(d);
        fake->controlledKey = d.deviceKey();
    }
    std::shared_ptr<AvDeviceInfo> picture(quint32 index)
    {
        // The picture is shared with the fake under the device index, so the index must match the
        // camera's for a key to reach it. Tests then read the result from the returned pointer.
        auto av = std::make_shared<AvDeviceInfo>();
        fake->pictures[index] = av;
        return av;
    }
    void event(int key, int val)
    {
        // Calls the slot by name, so the name and argument types must match its declaration. The
        // result is not checked here: a mismatch would show up as commands that never arrive.
        QMetaObject::invokeMethod(rc.get(), "onRemoteEvent", Q_ARG(quint16, 0x328F), Q_ARG(quint16, 0xDB),
                                  Q_ARG(QString, "r"), Q_ARG(int, key), Q_ARG(int, val));
    }
    // A value of 1 is the press and 2 the release. No time passes between them.
    void tap(int key)
    {
        event(key, 1);
        event(key, 2);
    }
    void longPress(int key)
    {
        QMetaObject::invokeMethod(rc.get(), "onRemoteLongEvent", Q_ARG(quint16, 0x328F), Q_ARG(quint16, 0xDB),
                                  Q_ARG(QString, "r"), Q_ARG(int, key));
    }
    // A hold as the USB layer reports it: down, the long notice at 1.5 s, up at `ms`.
    void hold(int key, int ms)
    {
        // ms must be at least 1500, since the rest of the hold is advanced as ms - 1500. The long
        // notice comes after the clock has reached 1.5 s, so repeats are timed from there.
        event(key, 1);
        clock.advance(1500);
        longPress(key);
        clock.advance(ms - 1500);
        event(key, 2);
    }
};

}  // namespace

TEST(RemoteControl, DirectionTapMovesOnceAtRelease)
{
    Fixture f;
    f.control(camera("ptz", 3, kPtz));
    f.event(7, 1);
    // The press alone sends nothing, because it may still turn into a hold.
    EXPECT_TRUE(f.fake->calls.isEmpty());
    f.event(7, 2);
    EXPECT_EQ(f.fake->calls, QStringList{"move ptz 0 1"});
}

TEST(RemoteControl, DirectionHoldRepeatsEvery200msThenMovesOnceOnRelease)
{
    Fixture f;
    f.control(camera("ptz", 3, kPtz));
    f.hold(7, 2000);
    // 1.5 s: one at once, then 1.7, 1.9 s; the release adds 1.0.
    EXPECT_EQ(f.fake->calls, (QStringList{"move ptz 0 6", "move ptz 0 6", "move ptz 0 6", "move ptz 0 1"}));
    // Ten more periods of 200 ms pass without a command, so the release really ended the repeats.
    f.clock.advance(2000);
    EXPECT_EQ(f.fake->calls.size(), 4);
}

TEST(RemoteControl, ReleaseWhileNoCameraConnectedStillStopsTheRepeats)
{
    Fixture f;
    f.control(camera("ptz", 3, kPtz));
    f.event(8, 1);
    f.longPress(8);
    ASSERT_EQ(f.fake->calls.size(), 1);
    // The camera is away exactly when the release arrives, so the release must stop the timer even
    // though there is no camera to move. It comes back before the clock advances; otherwise a
    // timer still running could go unnoticed for lack of a target.
    f.fake->devices[0].setConnectedSta(CONNECTED_STA_INITIAL);
    f.event(8, 2);
    f.fake->devices[0].setConnectedSta(CONNECTED_STA_CONNECTED);
    f.clock.advance(1000);
    EXPECT_EQ(f.fake->calls.size(), 1);
}

TEST(RemoteControl, KeysWithoutAConnectedCameraDoNothing)
{
    Fixture f;
    f.control(camera("ptz", 3, kPtz, false));
    for (int key = 1; key <= 22; ++key)
        f.tap(key);
    // A long notice with no release would leave a repeat running if one had been started, and 500
    // ms is enough for several zoom repeats to show.
    f.longPress(14);
    f.clock.advance(500);
    EXPECT_TRUE(f.fake->calls.isEmpty());
}

TEST(RemoteControl, PicturePanAndOtherModels)
{
    Fixture f;
    f.control(camera("pan", 4, kPan));
    // For this type a direction key is answered by a signal and not by a motor command, hence the
    // spy next to the call log.
    QSignalSpy moved(f.rc.get(), &RemoteControl::sigMoveVideo);
    f.tap(7);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0].at(0).value<CloudPlatformDirect>(), Direct_PitchPlus);
    f.tap(10);
    f.tap(2);
    EXPECT_EQ(f.fake->calls, (QStringList{"tips NoPlatformTips", "tips NoPresetPosTips"}));
    f.fake->calls.clear();
    // Changing the type in place is enough, because the controlled camera is asked for again when
    // a key arrives.
    f.fake->devices[0].setDeviceType(toDeviceType(kWebcam));
    f.tap(6);
    EXPECT_EQ(f.fake->calls, QStringList{"tips NoPlatformTips"});
}

TEST(RemoteControl, ZoomInUsesTheLensThenSoftZoomWithinItsRange)
{
    Fixture f;
    VideoDeviceInfo d = camera("ptz", 3, kPtz);
    // Range 0 to 10, step 3, value 8: one step would give 11, past the end, which brings out the
    // clamp.
    setParam(d, FilterParamKey::Zoom, 0, 10, 3, 8);
    f.control(d);
    f.fake->deviceZoom[3] = true;
    auto av = f.picture(3);
    f.tap(14);
    EXPECT_EQ(f.fake->calls, QStringList{"uvc ptz 10 10 0"});  // 8 + 3 clamped to 10
    f.tap(14);                                                 // at the lens maximum
    // The fake stored 10 after the first tap, so the lens has no room left and this tap adds 0.2
    // to the soft zoom's 1.0.
    EXPECT_FLOAT_EQ(av->softZoom(), 1.2f);
    f.hold(14, 1750);  // press 0.2, then 0.1 at 1.5, 1.6, 1.7 s; release adds nothing
    EXPECT_FLOAT_EQ(av->softZoom(), 1.7f);
    // Twenty taps of 0.2 from 1.7 would reach 5.7, so the value has to stop at the 4.0 limit.
    for (int i = 0; i < 20; ++i)
        f.tap(14);
    EXPECT_FLOAT_EQ(av->softZoom(), 4.0f);
    f.fake->deviceZoom[3] = false;  // soft zoom goes down without touching the lens
    f.fake->calls.clear();
    // More taps than the way from 4.0 down to 1.0 needs, so the lower limit is tested too. The
    // empty log shows that no lens command was sent.
    for (int i = 0; i < 20; ++i)
        f.tap(15);
    EXPECT_FLOAT_EQ(av->softZoom(), 1.0f);
    EXPECT_TRUE(f.fake->calls.isEmpty());
}

TEST(RemoteControl, RestoreActsOncePerThreeSeconds)
{
    Fixture f;
    f.control(camera("ptz", 3, kPtz));
    auto av = f.picture(3);
    // Three picture settings are moved off their defaults so that the restore key has something
    // visible to undo besides the reset prompt.
    av->set_hFlip(true);
    av->set_rotation(180);
    av->set_softZoom(2.0f);
    f.tap(1);
    f.clock.advance(1000);
    f.tap(1);
    EXPECT_EQ(f.fake->calls, QStringList{"confirm reset ptz"});
    EXPECT_FALSE(av->hFlip());
    EXPECT_EQ(av->rotation(), 0);
    EXPECT_FLOAT_EQ(av->softZoom(), 1.0f);
    // The third tap comes 3.5 s after the first but just 2.5 s after the ignored one. It acts, so
    // an ignored press does not extend the window.
    f.clock.advance(2500);
    f.tap(1);
    EXPECT_EQ(f.fake->calls, (QStringList{"confirm reset ptz", "confirm reset ptz"}));
}

TEST(RemoteControl, SwitchKeyCyclesPresetsPerDevice)
{
    Fixture f;
    VideoDeviceInfo d = camera("ptz", 3, kPtz);
    QList<PresetPosConfig> presets(3);
    presets[0].presetPosKey = "p0";
    presets[1].presetPosKey = "p1";
    presets[2].presetPosKey = "p2";
    d.setPresetPosList(presets);
    f.control(d);
    // Added last, so this camera without presets is controlled first. Its tap gives a tip and does
    // not move the other camera's position in its own list.
    f.control(camera("empty", 5, kPtz));
    f.tap(2);
    EXPECT_EQ(f.fake->calls, QStringList{"tips AddPresetPosTips"});
    f.fake->calls.clear();
    f.fake->controlledKey = "ptz";
    // Four taps over three presets show the wrap: p0, p1, p2, then p0 again.
    for (int i = 0; i < 4; ++i)
        f.tap(2);
    EXPECT_EQ(f.fake->calls, (QStringList{"motor ptz p0", "applied ptz p0", "motor ptz p1", "applied ptz p1",
                                          "motor ptz p2", "applied ptz p2", "motor ptz p0", "applied ptz p0"}));
    f.fake->calls.clear();
    f.fake->caps[CAP_VIRTUAL_PTZ] = true;
    // The cycle goes on from p0 to p1 although the capability changed: it selects the command that
    // applies the preset, not the place in the list.
    f.tap(2);
    EXPECT_EQ(f.fake->calls, (QStringList{"virtual ptz p1", "applied ptz p1"}));
}

TEST(RemoteControl, PrivacyRemembersTheReplacedMode)
{
    Fixture f;
    VideoDeviceInfo d = camera("ptz", 3, kPtz);
    DeviceCtrlConfig ctrl;
    ctrl.deviceMode = DeviceMode::Tracking;
    d.setDeviceCtrlConfig(ctrl);
    f.control(d);
    f.tap(11);
    // The fake just logs mode commands, so the test has to enter the new mode itself. Without this
    // the second tap would see Tracking again and not bring the old mode back.
    ctrl.deviceMode = DeviceMode::Privacy;  // the camera reports the new mode
    f.fake->devices[0].setDeviceCtrlConfig(ctrl);
    f.tap(11);
    EXPECT_EQ(f.fake->calls, (QStringList{"mode ptz 2", "mode ptz 1"}));

    f.fake->calls.clear();
    f.control(camera("first", 6, kPtz));
    // No earlier mode is known for this camera, so leaving privacy sends mode 0 instead of a
    // remembered one.
    f.fake->devices[1].setDeviceCtrlConfig(ctrl);  // first seen in privacy
    f.tap(11);
    EXPECT_EQ(f.fake->calls, QStringList{"mode first 0"});

    f.control(camera("web", 7, kWebcam));
    auto av = f.picture(7);
    // The webcam has its picture hidden or shown instead. Comparing with the starting value keeps
    // the test independent of the default.
    const bool visible = av->userVisible();
    f.tap(11);
    EXPECT_EQ(av->userVisible(), !visible);
}

TEST(RemoteControl, BrightnessFocusFlipRotateMuteRecord)
{
    Fixture f;
    VideoDeviceInfo d = camera("cam", 3, kWebcam);
    setParam(d, FilterParamKey::Brightness, 0, 10, 1, 9);
    setParam(d, FilterParamKey::Focus, 0, 100, 1, 40, true);
    f.control(d);
    auto av = f.picture(3);
    f.tap(16);  // 9 + 2 clamped
    f.tap(16);  // unchanged, still written
    // Focus starts on automatic at 40. The key writes the same 40 with the automatic flag off, so
    // the focus is held where it is.
    f.tap(18);
    f.tap(12);
    f.tap(12);
    f.tap(13);
    EXPECT_EQ(f.fake->calls,
              (QStringList{"uvc cam 0 10 0", "uvc cam 0 10 0", "uvc cam 11 40 0", "mute 1", "mute 0", "record 1"}));
    f.tap(3);
    // Each tap turns the picture by 90 degrees, so two give 180.
    f.tap(5);
    f.tap(5);
    EXPECT_TRUE(av->hFlip());
    EXPECT_EQ(av->rotation(), 180);
    f.fake->calls.clear();
    // Brightness is 10 here. The press takes it to 8, and the repeats at 1.5, 1.6 and 1.7 s to 7,
    // 6 and 5; the one due exactly at the end of the hold still counts.
    f.hold(17, 1700);  // press 2, held 1 at 1.5 and 1.6 s
    EXPECT_EQ(f.fake->calls, (QStringList{"uvc cam 0 8 0", "uvc cam 0 7 0", "uvc cam 0 6 0", "uvc cam 0 5 0"}));
}

TEST(RemoteControl, DeviceKeysCountConnectedCameras)
{
    Fixture f;
    f.fake->devices = {camera("a", 1, kPtz), camera("off", 2, kPtz, false), camera("b", 3, kPan)};
    // With "off" skipped there are two cameras to choose from. Key 21 asks for the third and does
    // nothing; if the disconnected one counted, it would pick "b".
    f.tap(21);
    EXPECT_TRUE(f.fake->calls.isEmpty());
    // Key 20 takes the second connected camera, "b", and passes on its own device index 3, not its
    // place in the list.
    f.tap(20);
    EXPECT_EQ(f.fake->calls, QStringList{"controlled b 3"});
}

TEST(RemoteControl, PlacementMapping)
{
    struct Case {
        int orientation;
        bool reverse;
        CloudPlatformDirect in, out;
    };
    // Orientation 0 leaves directions alone, 2 turns both axes round, and 1 and 3 swap yaw with
    // pitch. Reverse then flips the outcome: at orientation 1 YawMinus gives PitchPlus, and with
    // reverse PitchMinus. Stop stays Stop.
    const Case cases[] = {
        {1, false, Direct_YawMinus, Direct_PitchPlus},
        {1, true, Direct_YawMinus, Direct_PitchMinus},
        {0, false, Direct_YawPlus, Direct_YawPlus},
        {0, true, Direct_YawPlus, Direct_YawMinus},
        {2, false, Direct_PitchPlus, Direct_PitchMinus},
        {2, false, Direct_YawPlus, Direct_YawMinus},
        {3, false, Direct_PitchPlus, Direct_YawPlus},
        {3, false, Direct_YawMinus, Direct_PitchMinus},
        {3, false, Direct_Stop, Direct_Stop},
    };
    for (const Case& c : cases) {
        VideoDeviceInfo d = camera("ptz", 3, kPtz);
        DeviceCtrlConfig ctrl;
        ctrl.devicePlacementOrientation = quint8(c.orientation);
        ctrl.isReversePTZ = c.reverse;
        d.setDeviceCtrlConfig(ctrl);
        EXPECT_EQ(RemoteControl::applyPlacementMapping(c.in, d), c.out) << c.orientation << c.reverse << int(c.in);
    }
    // A camera whose control settings were never filled in gets its direction back unchanged.
    EXPECT_EQ(RemoteControl::applyPlacementMapping(Direct_YawMinus, camera("x", 1, kPtz)), Direct_YawMinus);
    Fixture f;
    VideoDeviceInfo d = camera("ptz", 3, kPtz);
    DeviceCtrlConfig ctrl;
    ctrl.devicePlacementOrientation = 1;
    d.setDeviceCtrlConfig(ctrl);
    f.control(d);
    // Checks that the mapping is applied on the way from key to motor: at orientation 1, key 8
    // sends direction 0, the one key 7 sends with no placement set.
    f.tap(8);
    EXPECT_EQ(f.fake->calls, QStringList{"move ptz 0 1"});
}

TEST(RemoteControl, ReceiverCountShowsTheRemoteButtonAndEndsRepeats)
{
    QTemporaryDir dir;
    auto services = std::make_shared<FakeModelManagerServices>();
    services->config = dir.path() + "/";
    services->movies = dir.path() + "/";
    services->remotes = {VnRemoteDevice(0x328F, 0xDB, "/dev/hidraw3", 0)};
    // Declared before rc, which is given its address, so it outlives rc when the test ends.
    VnModelManager models(services);
    vn::ManualClock clock;
    auto fake = std::make_shared<FakeRemoteServices>();
    fake->devices = {camera("ptz", 3, kPtz)};
    fake->controlledKey = "ptz";
    RemoteControl rc(fake, &models, clock.clock());
    // The spy is attached after construction and still catches the first notice, since that one
    // waits for the event loop.
    QSignalSpy visible(&rc, &RemoteControl::sigChangeRemoteBtnVisible);
    // The receiver present at start is told once the event loop runs.
    ASSERT_TRUE(visible.wait(2000));
    EXPECT_TRUE(visible.takeFirst().at(0).toBool());

    // The long notice alone starts the repeats and sends the first move at once. No release
    // follows, so just the loss of the receiver can end them.
    QMetaObject::invokeMethod(&rc, "onRemoteLongEvent", Q_ARG(quint16, 0x328F), Q_ARG(quint16, 0xDB),
                              Q_ARG(QString, "r"), Q_ARG(int, 7));
    ASSERT_EQ(fake->calls.size(), 1);
    models.onRemoteRemoved(0x328F, 0xDB, "", 0);  // the receiver goes while the key is held
    ASSERT_EQ(visible.size(), 1);
    EXPECT_FALSE(visible.takeFirst().at(0).toBool());
    // The camera is still connected and controlled, so a repeat left running would add moves in
    // these 1000 ms.
    clock.advance(1000);
    EXPECT_EQ(fake->calls.size(), 1);
    models.onRemoteAdded(0x328F, 0xDB, "again", 4);
    EXPECT_TRUE(visible.takeFirst().at(0).toBool());
}

// The decoder's key and the repeat timer's key are one type: a decoded key comes back from
// the repeats as itself.
TEST(RemoteControl, DecodedKeyRepeatsAsItself)
{
    // Checked at compile time: a change of the key type to something else stops the build here
    // rather than altering keys at run time.
    static_assert(std::is_same_v<KeyType, quint16>);
    const unsigned char report[] = {0x09, 0x03, 0x04, 0x00, 0x00, 0x01, 0x00, 0x01, 22};
    KeyType key = 0;
    ValType val = 0;
    ASSERT_EQ(RemoteInterpretVn().interpret(reinterpret_cast<const char*>(report), sizeof report, key, val), 0);
    ASSERT_EQ(key, 22);
    ASSERT_EQ(val, 1);
    vn::ManualClock clock;
    PeriodicCaller caller(nullptr, clock);
    QList<KeyType> seen;
    QObject::connect(&caller, &PeriodicCaller::actionTriggered, [&](KeyType k) { seen << k; });
    // With a delay of 0 and a period of 100 ms, the action comes once at the start and once at 100
    // ms, so key 22 is seen twice.
    caller.startAction(key, 0, 100);
    clock.advance(100);
    EXPECT_EQ(seen, (QList<KeyType>{22, 22}));
}
