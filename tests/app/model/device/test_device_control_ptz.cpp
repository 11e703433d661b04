// Gimbal moves, focus and metering on a manual clock: the debounced PTZ buttons, the
// side-mounted yaw block and the 500 ms throttles.

#include "DeviceControlFakes.h"
#include "DeviceControlManage.h"
#include "VnClock.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <gtest/gtest.h>

namespace {

struct PtzFixture {
    explicit PtzFixture(quint32 pid = 0x0116) : reg(f.make()), ctrl(&reg, nullptr, clock)
    {
        log = installRecorders(ctrl);
        reg.addVideoDevice(makeDevice("A", pid, 1, 1, 3));
        reg.addVideoDevice(makeDevice("B", pid, 1, 1, 4));
        reg.addVideoDevice(makeDevice("W", pid, 2, 1, 5));
    }
    void setCtrl(const QString& key, const std::function<void(DeviceCtrlConfig&)>& change)
    {
        DeviceCtrlConfig c = reg.findVideoDeviceByKey(key)->deviceCtrlConfig().value_or(DeviceCtrlConfig());
        change(c);
        reg.updateDeviceCtrlConfig(key, c);
    }
    void setPosture(const QString& key, int posture, int gimbal)
    {
        setCtrl(key, [&](DeviceCtrlConfig& c) {
            c.devicePostureMode = DevicePostureMode(posture);
            c.gimbalMode = GimbalMode(gimbal);
        });
    }

    vn::ManualClock clock;
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    std::shared_ptr<CommandLog> log;
};

}  // namespace

TEST(DeviceControlPtz, ShortPressesBecomeOneMove200MsAfterTheLast)
{
    PtzFixture fx;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            fx.clock.advance(150);
        emit fx.ctrl.sigUpdateRelativePos("A", Direct_PitchPlus, 2.0f + float(i), false);
        EXPECT_TRUE(fx.log->take().isEmpty());
    }
    fx.clock.advance(199);
    EXPECT_TRUE(fx.log->take().isEmpty());
    fx.clock.advance(1);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:rel A 2 6"});
    fx.clock.advance(1000);
    EXPECT_TRUE(fx.log->take().isEmpty());

    // A held button moves on every repeat, at once.
    emit fx.ctrl.sigUpdateRelativePos("A", Direct_YawMinus, 3.0f, true);
    emit fx.ctrl.sigUpdateRelativePos("A", Direct_YawMinus, 3.0f, true);
    EXPECT_EQ(fx.log->take(), (QStringList{"hid:rel A 1 -3", "hid:rel A 1 -3"}));
}

TEST(DeviceControlPtz, DirectionsMapToAxesAndStop)
{
    PtzFixture fx;
    fx.ctrl.updateRelativePos("A", Direct_PitchPlus, 5);
    fx.ctrl.updateRelativePos("A", Direct_PitchMinus, 5);
    fx.ctrl.updateRelativePos("A", Direct_YawPlus, 5);
    fx.ctrl.updateRelativePos("A", Direct_YawMinus, 5);
    fx.ctrl.updateRelativePos("A", Direct_Stop, 5);
    fx.ctrl.updateRelativePos("A", CloudPlatformDirect(9), 5);
    fx.ctrl.updateRelativePos("W", Direct_YawPlus, 5);
    EXPECT_EQ(fx.log->take(), (QStringList{"hid:rel A 2 5", "hid:rel A 2 -5", "hid:rel A 1 5", "hid:rel A 1 -5",
                                           "hid:run A 0 0 0", "net:rel W 1 5"}));
}

// A camera on its side (posture 4 or 5) stabilising pitch only (gimbal mode 2 to 4, a
// model with stabilisation) takes no yaw.
TEST(DeviceControlPtz, SideMountedPitchOnlyCameraTakesNoYaw)
{
    struct Row {
        quint32 pid;
        std::optional<int> posture;
        std::optional<int> gimbal;
        bool blocked;
    };
    const Row rows[] = {
        {0x0116, 4, 3, true},
        {0x0116, 5, 2, true},
        {0x0116, 4, 4, true},
        {0x0116, 4, 1, false},
        {0x0116, 3, 3, false},
        {0x0116, std::nullopt, 3, false},
        {0x0116, 4, std::nullopt, false},
        {0x00C7, 4, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("pid %1 posture %2 gimbal %3")
                         .arg(row.pid, 0, 16)
                         .arg(row.posture.value_or(-1))
                         .arg(row.gimbal.value_or(-1))
                         .toStdString());
        PtzFixture fx(row.pid);
        fx.setCtrl("A", [&](DeviceCtrlConfig& c) {
            if (row.posture)
                c.devicePostureMode = DevicePostureMode(*row.posture);
            if (row.gimbal)
                c.gimbalMode = GimbalMode(*row.gimbal);
        });
        EXPECT_EQ(DeviceControlManage::isSideMountStabilizePitchOnly(*fx.reg.findVideoDeviceByKey("A")), row.blocked);
        vn::test::LogCapture logs;
        fx.ctrl.updateRelativePos("A", Direct_YawPlus, 5);
        fx.ctrl.updateRelativePos("A", Direct_PitchMinus, 5);
        EXPECT_EQ(fx.log->take(),
                  row.blocked ? QStringList{"hid:rel A 2 -5"} : (QStringList{"hid:rel A 1 5", "hid:rel A 2 -5"}));
        EXPECT_EQ(logs.count("[DeviceControlManage][Posture] blocked yaw button. deviceKey: A | direction: 2"),
                  row.blocked ? 1 : 0);
    }
}

TEST(DeviceControlPtz, JoystickYawIsClearedOnASideMountedPitchOnlyCamera)
{
    PtzFixture fx;
    fx.setPosture("A", 4, 3);
    vn::test::LogCapture logs;
    emit fx.ctrl.sigUpdateJoystickPos("A", 0.5f, 0.25f, -0.75f);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:run A 0 0.25 -0.75"});
    EXPECT_EQ(logs.count("cleared yaw joystick input. deviceKey: A | yawPos: 0.5 | pitchPos: 0.25 | rollPos: -0.75"),
              1);
    fx.ctrl.sendSetJoystickPos("A", 0.000001f, 0.25f, 0);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:run A 0 0.25 0"});
    EXPECT_EQ(logs.count("cleared yaw joystick input"), 1);
    // Gimbal mode 1 stabilises all axes: yaw goes out.
    fx.setPosture("A", 4, 1);
    fx.ctrl.sendSetJoystickPos("A", 0.5f, 0, 0);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:run A 0.5 0 0"});
}

TEST(DeviceControlPtz, PositionQueryAsksForRollOnlyOnARollAxisModel)
{
    PtzFixture roll(0x0116);
    roll.ctrl.sendGetMotorPos("A", "p");
    EXPECT_EQ(roll.log->take(), (QStringList{"hid:getPos A p 1", "hid:getPos A p 2", "hid:getPos A p 3"}));
    PtzFixture plain(0x00C7);
    plain.ctrl.sendGetMotorPos("W", "p");
    EXPECT_EQ(plain.log->take(), (QStringList{"net:getPos W p 1", "net:getPos W p 2"}));
}

// Three focus requests within 100 ms: the first at once, the last when the window ends,
// the middle one never.
TEST(DeviceControlPtz, FocusRequestsAreThrottledLeadingAndTrailing)
{
    PtzFixture fx;
    vn::test::LogCapture logs;
    fx.ctrl.sendSetFocusMode("A", FocusMode::Custom, SquareInfo{1, 1, 1, 1});
    EXPECT_EQ(fx.log->take(), QStringList{"hid:focus A 2 1,1,1,1"});
    fx.clock.advance(50);
    fx.ctrl.sendSetFocusMode("A", FocusMode::Custom, SquareInfo{2, 2, 2, 2});
    fx.clock.advance(50);
    fx.ctrl.sendSetFocusMode("A", FocusMode::Custom, SquareInfo{3, 3, 3, 3});
    fx.clock.advance(399);
    EXPECT_TRUE(fx.log->take().isEmpty());
    fx.clock.advance(1);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:focus A 2 3,3,3,3"});
    fx.clock.advance(2000);
    EXPECT_TRUE(fx.log->take().isEmpty());
    EXPECT_EQ(logs.count("[DeviceControlManage] doSendSetFocusMode (throttled): deviceKey: A mode: 2 square: 3 3 3 3"),
              1);

    // A new burst after the window closed goes out at once again.
    fx.ctrl.sendSetFocusMode("A", FocusMode::Center, SquareInfo{});
    EXPECT_EQ(fx.log->take(), QStringList{"hid:focus A 0 0,0,0,0"});
}

// A request for device B first sends A's pending request, then B's, both at once; for
// focus and for metering alike.
TEST(DeviceControlPtz, ARequestForAnotherDeviceFlushesThePendingOne)
{
    using Send = void (DeviceControlManage::*)(const QString&, FocusMode, const SquareInfo&);
    for (auto [send, name] : {std::pair<Send, const char*>{&DeviceControlManage::sendSetFocusMode, "focus"},
                              std::pair<Send, const char*>{&DeviceControlManage::sendSetMeterMode, "meter"}}) {
        SCOPED_TRACE(name);
        const QString kind = QStringLiteral("hid:%1 ").arg(name);
        PtzFixture fx;
        (fx.ctrl.*send)("A", FocusMode::Custom, SquareInfo{1, 1, 1, 1});
        fx.clock.advance(10);
        (fx.ctrl.*send)("A", FocusMode::Custom, SquareInfo{2, 2, 2, 2});
        fx.clock.advance(10);
        (fx.ctrl.*send)("B", FocusMode::Center, SquareInfo{});
        EXPECT_EQ(fx.log->take(), (QStringList{kind + "A 2 1,1,1,1", kind + "A 2 2,2,2,2", kind + "B 0 0,0,0,0"}));
        fx.clock.advance(1000);
        EXPECT_TRUE(fx.log->take().isEmpty());

        // Without a pending request the switch sends only the new one.
        (fx.ctrl.*send)("A", FocusMode::Custom, SquareInfo{5, 5, 5, 5});
        fx.clock.advance(10);
        (fx.ctrl.*send)("B", FocusMode::Custom, SquareInfo{6, 6, 6, 6});
        EXPECT_EQ(fx.log->take(), (QStringList{kind + "A 2 5,5,5,5", kind + "B 2 6,6,6,6"}));
    }
}

TEST(DeviceControlPtz, NetworkCameraGetsMeteringButNoFocusMode)
{
    PtzFixture fx;
    fx.ctrl.sendSetFocusMode("W", FocusMode::Custom, SquareInfo{1, 2, 3, 4});
    fx.ctrl.sendSetMeterMode("W", FocusMode::Custom, SquareInfo{1, 2, 3, 4});
    EXPECT_EQ(fx.log->take(), QStringList{"net:meter W 2 1,2,3,4"});
    // The Wi-Fi focus request held the window: a second one inside it is remembered and
    // at its end still sends nothing.
    fx.ctrl.sendSetFocusMode("W", FocusMode::Face, SquareInfo{});
    fx.clock.advance(500);
    EXPECT_TRUE(fx.log->take().isEmpty());
}

// A trailing request whose device went away sends nothing.
TEST(DeviceControlPtz, TrailingRequestOfARemovedDeviceIsDropped)
{
    PtzFixture fx;
    fx.ctrl.sendSetFocusMode("A", FocusMode::Custom, SquareInfo{1, 1, 1, 1});
    fx.ctrl.sendSetFocusMode("A", FocusMode::Custom, SquareInfo{2, 2, 2, 2});
    EXPECT_EQ(fx.log->take(), QStringList{"hid:focus A 2 1,1,1,1"});
    fx.reg.removeVideoDeviceByKey("A");
    fx.clock.advance(500);
    EXPECT_TRUE(fx.log->take().isEmpty());
}

// An unsupported metering mode a camera reports is corrected to the model's default
// through the throttle, even when the registry already holds that default.
TEST(DeviceControlPtz, UnsupportedMeterModeIsCorrectedThroughTheThrottle)
{
    PtzFixture fx(0x00DD);  // metering 0, 3 and 4; default 3
    fx.ctrl.setMeterModeConfig("A", FocusMode::Average, SquareInfo{});
    EXPECT_TRUE(fx.log->take().isEmpty());
    const SquareInfo area{9, 8, 7, 6};
    fx.ctrl.setMeterModeConfig("A", FocusMode::Face, area);
    EXPECT_EQ(fx.log->take(), QStringList{"hid:meter A 3 9,8,7,6"});
    EXPECT_EQ(fx.reg.findVideoDeviceByKey("A")->deviceCtrlConfig()->meterMode, std::optional(FocusMode::Average));
    // A user request for the held mode is still skipped.
    fx.clock.advance(500);
    fx.ctrl.sendSetMeterMode("A", FocusMode::Average, SquareInfo{});
    EXPECT_TRUE(fx.log->take().isEmpty());
}
