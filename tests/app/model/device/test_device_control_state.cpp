/*
 * Passes reports to a DeviceControlManage the way a device would make them and checks the
 * DeviceCtrlConfig that a real VideoDeviceManage then holds for camera "K". A report looks up the
 * device by key, changes the device's record and stores it through the registry, whose change
 * signal the tests count with QSignalSpy. A table covers the plain updaters; the tests after it
 * cover updaters that correct a value, skip a store, log, or emit a signal of their own. Prior
 * state is stored before a spy is created, so that the counts hold only the stores made by the
 * reports under test.
 */
#include "DeviceControlManage.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A real registry holding camera "K"; 0x00DD has the metering modes 0, 3 and 4 (default 3).
struct ControlFixture {
    // The default product id offers metering modes, which the metering tests rely on; another id
    // can be passed for a model without them.
    explicit ControlFixture(quint32 pid = 0x00DD) : reg(f.make()), ctrl(&reg)
    {
        reg.addVideoDevice(makeDevice("K", pid, 1, 1, 3));
    }
    // The result is empty until a record has been stored for the device, which is how the tests
    // tell "no record" from "record with defaults". The lookup is dereferenced, so the key must be
    // registered.
    std::optional<DeviceCtrlConfig> stored(const QString& key = "K") const
    {
        return reg.findVideoDeviceByKey(key)->deviceCtrlConfig();
    }
    // Changes a copy of the device and writes it back through the registry. This also raises the
    // registry's change signals, so call it before creating a spy that counts stores.
    void setStored(const DeviceCtrlConfig& c)
    {
        auto d = *reg.findVideoDeviceByKey("K");
        d.setDeviceCtrlConfig(c);
        reg.updateVideoDeviceByKey("K", d);
    }

    // Declaration order is construction order: reg binds to what f.make() returns, and ctrl
    // receives the address of reg. Moving f below them would use it before it is built.
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
};

}  // namespace

// One row per updater: the record a first report creates from the defaults, and how
// many times two equal reports store ("always stores" 2, "skip when unchanged" 1).
TEST(DeviceControlState, EachUpdaterWritesItsFieldAndFollowsItsStoreRule)
{
    using Op = std::function<void(DeviceControlManage&, const QString&)>;
    using Expect = std::function<void(DeviceCtrlConfig&)>;
    // op takes the key as an argument so that the same report can be sent to a missing device and
    // to "K". expect edits a default DeviceCtrlConfig into the record that the report should leave
    // behind.
    struct Row {
        const char* name;
        Op op;
        Expect expect;
        int storesForTwoCalls;
    };
    // Flags given as numbers count any tested non-zero value as on: 7 for the yes gesture, 9 for
    // the vertical flip and 5 for low light all become true. Rows with an empty expect use a
    // selector that has no field, such as gesture type 1 or reverse type 3; they still create a
    // default record and store on both calls. Standby, roll axis, track mode and posture are the
    // rows that skip an equal report.
    const Row rows[] = {
        {"deviceMode", [](auto& m, auto& k) { m.setDeviceModeConfig(k, DeviceMode::Tracking); },
         [](auto& c) { c.deviceMode = DeviceMode::Tracking; }, 2},
        {"standby", [](auto& m, auto& k) { m.setDeviceStandbyConfig(k, true); }, [](auto& c) { c.isStandby = true; },
         1},
        {"privacy", [](auto& m, auto& k) { m.setPrivacyTimeConfig(k, 60); }, [](auto& c) { c.privacyTime = 60; }, 2},
        {"shutdown", [](auto& m, auto& k) { m.setAutoShutdownTimeConfig(k, 1800, true); },
         [](auto& c) { c.autoPowerOffTime = 1800; }, 2},
        {"palmGesture", [](auto& m, auto& k) { m.setGestureCtrlConfig(k, GestureType::Palm, 1, true); },
         [](auto& c) {
             c.palmGestureAvailable = true;
             c.isOpenPalmGesture = true;
         },
         2},
        {"yesGesture", [](auto& m, auto& k) { m.setGestureCtrlConfig(k, GestureType::Yes, 7, false); },
         [](auto& c) {
             // Availability and switch are independent: the gesture is reported as not available,
             // yet its switch is stored as on.
             c.yesGestureAvailable = false;
             c.isOpenYesGesture = true;
         },
         2},
        {"otherGesture", [](auto& m, auto& k) { m.setGestureCtrlConfig(k, GestureType(1), 1, true); }, [](auto&) {}, 2},
        {"horizontalFlip", [](auto& m, auto& k) { m.setReverseStaConfig(k, ReverseType(1), 1); },
         [](auto& c) { c.isHorizontalFlip = true; }, 2},
        {"verticalFlip", [](auto& m, auto& k) { m.setReverseStaConfig(k, ReverseType(2), 9); },
         [](auto& c) { c.isVerticalFlip = true; }, 2},
        {"autoRotate", [](auto& m, auto& k) { m.setReverseStaConfig(k, ReverseType(4), 1); },
         [](auto& c) { c.isAutoRotateWhenUpDown = true; }, 2},
        {"reverseType3", [](auto& m, auto& k) { m.setReverseStaConfig(k, ReverseType(3), 1); }, [](auto&) {}, 2},
        {"hdr", [](auto& m, auto& k) { m.setHdrConfig(k, 1); }, [](auto& c) { c.isHdrOpen = true; }, 2},
        {"lowLight", [](auto& m, auto& k) { m.setLowLightConfig(k, 5); }, [](auto& c) { c.isLowLightOpen = true; }, 2},
        {"rollAxis", [](auto& m, auto& k) { m.setRollAxisConfig(k, -30); }, [](auto& c) { c.rollAxisAngle = -30; }, 1},
        {"trackMode", [](auto& m, auto& k) { m.setObjectTrackModeConfig(k, ObjectTrackMode::Box); },
         [](auto& c) { c.objectTrackMode = ObjectTrackMode::Box; }, 1},
        {"trackReport", [](auto& m, auto& k) { m.setObjectTrackReportEnableConfig(k, false); },
         [](auto& c) { c.objectTrackReportEnable = false; }, 2},
        {"gimbalMode", [](auto& m, auto& k) { m.setGimbalModeConfig(k, GimbalMode(3)); },
         [](auto& c) { c.gimbalMode = GimbalMode(3); }, 2},
        {"followSpeed", [](auto& m, auto& k) { m.setGimbalFollowSpeedConfig(k, GimbalFollowSpeed(2)); },
         [](auto& c) { c.gimbalFollowSpeed = GimbalFollowSpeed(2); }, 2},
        {"posture", [](auto& m, auto& k) { m.setDevicePostureModeConfig(k, DevicePostureMode(3)); },
         [](auto& c) { c.devicePostureMode = DevicePostureMode(3); }, 1},
        {"limitReached", [](auto& m, auto& k) { m.setGimbalLimitReachedConfig(k, true); },
         [](auto& c) { c.isGimbalLimitReached = true; }, 2},
        {"protect", [](auto& m, auto& k) { m.setGimbalProtectConfig(k, true); },
         [](auto& c) { c.isGimbalProtect = true; }, 2},
        {"multiSpectral", [](auto& m, auto& k) { m.setMultiSpectralConfig(k, true); },
         [](auto& c) { c.isMultiSpectralOpen = true; }, 2},
        {"wbFineTune", [](auto& m, auto& k) { m.setWbFineTuneConfig(k, -12); }, [](auto& c) { c.wbFineTune = -12; }, 2},
        {"hdmiConnected", [](auto& m, auto& k) { m.setHdmiConnectedConfig(k, true); },
         [](auto& c) { c.isHdmiConnected = true; }, 2},
        {"hdmiDir", [](auto& m, auto& k) { m.setHdmiVideoDirConfig(k, HdmiVideoDir::Rotate90); },
         [](auto& c) { c.hdmiVideoDir = HdmiVideoDir::Rotate90; }, 2},
        {"uvcDir", [](auto& m, auto& k) { m.setUvcVideoDirConfig(k, UvcVideoDir::Portrait); },
         [](auto& c) { c.uvcVideoDir = UvcVideoDir::Portrait; }, 2},
        {"powerLine", [](auto& m, auto& k) { m.setPowerLineModeConfig(k, false); },
         [](auto& c) { c.isPowerLineAutoMode = false; }, 2},
        {"audioMode", [](auto& m, auto& k) { m.setAudioModeConfig(k, MusicMode::Live); },
         [](auto& c) { c.musicMode = MusicMode::Live; }, 2},
        {"usbPowerOn", [](auto& m, auto& k) { m.setIsUsbAutoPowerOnConfig(k, true); },
         [](auto& c) { c.isPowerOnWhenUsbConnect = true; }, 2},
        {"statusLight", [](auto& m, auto& k) { m.setLedLightConfig(k, LedIndicatorType(1), 40); },
         [](auto& c) { c.statusLight = 40; }, 2},
        {"batteryLight", [](auto& m, auto& k) { m.setLedLightConfig(k, LedIndicatorType(3), 70); },
         [](auto& c) { c.batteryLight = 70; }, 2},
        {"otherLight", [](auto& m, auto& k) { m.setLedLightConfig(k, LedIndicatorType(2), 9); }, [](auto&) {}, 2},
        {"ledColor", [](auto& m, auto& k) { m.setLedIndicatorColorConfig(k, LightColor(7)); },
         [](auto& c) { c.ledIndicatorConfig = LedIndicatorConfig{LightColor(7)}; }, 2},
        {"powerKeyClick",
         [](auto& m, auto& k) { m.setDeviceSingleClickConfig(k, SingleClickKeyType(0), SingleClickFunType(2)); },
         [](auto& c) { c.singleClickOfPower = SingleClickFunType(2); }, 2},
        {"otherKeyClick",
         [](auto& m, auto& k) { m.setDeviceSingleClickConfig(k, SingleClickKeyType(1), SingleClickFunType(1)); },
         [](auto&) {}, 2},
        {"meterMode", [](auto& m, auto& k) { m.setMeterModeConfig(k, FocusMode::Spot, SquareInfo{}); },
         [](auto& c) { c.meterMode = FocusMode::Spot; }, 2},
    };
    for (const Row& row : rows) {
        // The row needs a device without a record, since it checks the record that the first
        // report creates.
        ControlFixture fx;
        QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
        // The unknown key goes first, while the spy is still at zero and "K" has no record, so a
        // store into the wrong device would show up at once.
        row.op(fx.ctrl, "absent");
        EXPECT_EQ(stores.count(), 0) << row.name << ": an unknown key stores nothing";
        // A failed ASSERT leaves the whole test, so the rows after it are not run.
        ASSERT_FALSE(fx.stored().has_value());
        row.op(fx.ctrl, "K");
        DeviceCtrlConfig expected;
        row.expect(expected);
        ASSERT_TRUE(fx.stored().has_value()) << row.name << ": the first report creates the record";
        // The whole record is compared, not one field, so an updater that also touches a
        // neighbouring field fails its row.
        EXPECT_TRUE(*fx.stored() == expected) << row.name;
        row.op(fx.ctrl, "K");
        // The count covers both calls for "K". The first one stores in each row, so 1 means that
        // the second was skipped and 2 that it was stored again.
        EXPECT_EQ(stores.count(), row.storesForTwoCalls) << row.name;
        // A second equal report must leave the record as it was, which rules out updaters that
        // toggle or add up.
        EXPECT_TRUE(*fx.stored() == expected) << row.name;
    }
}

TEST(DeviceControlState, StandbyModeIsStoredAsManualAndAnnouncedAsReported)
{
    ControlFixture fx;
    DeviceCtrlConfig prior;
    // Both prior values differ from the expected result, so the test sees the report clear
    // isStandby and replace the mode, and not just leave defaults in place.
    prior.isStandby = true;
    prior.deviceMode = DeviceMode::Privacy;
    fx.setStored(prior);
    QSignalSpy modes(&fx.ctrl, &DeviceControlManage::sigDeviceModeChanged);
    fx.ctrl.setDeviceModeConfig("K", DeviceMode(3));
    ASSERT_TRUE(fx.stored()->deviceMode.has_value());
    // The record and the signal differ on purpose: a reported mode 3 is stored as 0, while
    // listeners receive 3. Code that needs the reported value must take it from the signal.
    EXPECT_EQ(quint8(*fx.stored()->deviceMode), 0);
    EXPECT_FALSE(fx.stored()->isStandby);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toString(), "K");
    EXPECT_EQ(quint8(modes.at(0).at(1).value<DeviceMode>()), 3);
    // An unknown device must not announce a mode either, so the count stays at 1.
    fx.ctrl.setDeviceModeConfig("absent", DeviceMode(1));
    EXPECT_EQ(modes.count(), 1);
}

TEST(DeviceControlState, GimbalProtectStoresEveryTimeSignalsOnChange)
{
    ControlFixture fx;
    DeviceCtrlConfig prior;
    // The start value is set explicitly so that the first report is a real change from false to
    // true.
    prior.isGimbalProtect = false;
    fx.setStored(prior);
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    QSignalSpy protect(&fx.ctrl, &DeviceControlManage::sigGimbalProtectChanged);
    fx.ctrl.setGimbalProtectConfig("K", true);
    fx.ctrl.setGimbalProtectConfig("K", true);
    // The two equal reports are both stored, but only the first one changes the value and raises
    // the signal. The later report of false is the second change.
    EXPECT_EQ(stores.count(), 2);
    ASSERT_EQ(protect.count(), 1);
    EXPECT_TRUE(protect.at(0).at(1).toBool());
    fx.ctrl.setGimbalProtectConfig("K", false);
    EXPECT_EQ(protect.count(), 2);
}

TEST(DeviceControlState, UnchangedPostureLogsAndStoresNothing)
{
    ControlFixture fx;
    DeviceCtrlConfig prior;
    prior.devicePostureMode = DevicePostureMode(2);
    fx.setStored(prior);
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    vn::test::LogCapture log;
    fx.ctrl.setDevicePostureModeConfig("K", DevicePostureMode(2));
    EXPECT_EQ(stores.count(), 0);
    // The log line is written even when the posture is unchanged; only the store is skipped.
    EXPECT_EQ(log.count("[DeviceControlManage][Posture] deviceKey:", QtInfoMsg), 1);
    EXPECT_TRUE(log.contains("| mode: 2 | gimbalModeReady: false | postureChanged: false"));
    // Drops the first posture line, so the next check can only match text written after this
    // point.
    log.clear();
    // The log's gimbalModeReady turns true once a gimbal mode has been reported for the device.
    // Posture 4 differs from the stored 2, so postureChanged turns true as well.
    fx.ctrl.setGimbalModeConfig("K", GimbalMode(1));
    fx.ctrl.setDevicePostureModeConfig("K", DevicePostureMode(4));
    EXPECT_TRUE(log.contains("| mode: 4 | gimbalModeReady: true | postureChanged: true"));
    EXPECT_EQ(quint8(*fx.stored()->devicePostureMode), 4);
}

TEST(DeviceControlState, StandbyFalseWithoutRecordDoesNothing)
{
    ControlFixture fx;
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    vn::test::LogCapture log;
    fx.ctrl.setDeviceStandbyConfig("K", false);
    // A device without a record already counts as not in standby, so a report of false has nothing
    // to change and must not create a record. The report of true below does create one and writes
    // the log line.
    EXPECT_EQ(stores.count(), 0);
    EXPECT_FALSE(log.contains("setDeviceStandbyConfig"));
    fx.ctrl.setDeviceStandbyConfig("K", true);
    EXPECT_EQ(log.count("DEVICE_MODE,setDeviceStandbyConfig deviceKey: \"K\" isStandby: true", QtInfoMsg), 1);
    EXPECT_EQ(stores.count(), 1);
}

TEST(DeviceControlState, PrivacyAndShutdownTimesOutsideTheirSetsBecomeNever)
{
    // seconds and enabled are the report, shutdown selects the updater, stored is the value
    // expected in the record, and logged tells whether the reset message is expected. The privacy
    // updater takes no enabled flag, so that column has no effect in its rows.
    struct Case {
        int seconds;
        bool enabled;
        bool shutdown;
        qint32 stored;
        bool logged;
    };
    // The two updaters accept different sets: 10 s is kept as a privacy time but becomes 0 as a
    // shutdown time. A disabled shutdown stores 0 whatever its seconds, so 900 with false gives 0
    // without a log line. A reported 0 is already "never" and is not logged as a reset.
    const Case cases[] = {
        {120, true, false, 0, true},  {10, true, false, 10, false},  {3600, true, false, 3600, false},
        {900, false, true, 0, false}, {600, true, true, 0, true},    {7200, true, true, 7200, false},
        {10, true, true, 0, true},    {900, true, true, 900, false}, {0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        ControlFixture fx;
        vn::test::LogCapture log;
        if (c.shutdown)
            fx.ctrl.setAutoShutdownTimeConfig("K", c.seconds, c.enabled);
        else
            fx.ctrl.setPrivacyTimeConfig("K", c.seconds);
        // stored() returns a temporary, so the chosen field is copied into a variable of its own
        // before the checks use it.
        const auto stored = c.shutdown ? fx.stored()->autoPowerOffTime : fx.stored()->privacyTime;
        ASSERT_TRUE(stored.has_value()) << c.seconds;
        EXPECT_EQ(*stored, c.stored) << c.seconds << (c.shutdown ? " shutdown" : " privacy");
        // The texts must match the product's log word for word. The privacy message ends with the
        // rejected seconds, for 120 with "privacyTime: 120"; the shutdown message carries no
        // number.
        const QString line =
            c.shutdown ? QStringLiteral("AUTO_SHUTDOWN_TIME,不在枚举中，重置为Never")
                       : QStringLiteral("PRIVACY_TRIGGER_TIME,不在枚举中，重置为Never.privacyTime: %1").arg(c.seconds);
        EXPECT_EQ(log.count(line, QtInfoMsg), c.logged ? 1 : 0) << c.seconds;
    }
}

TEST(DeviceControlState, PowerLineModeForUnknownKeyLogsAndEmitsNothing)
{
    ControlFixture fx;
    QSignalSpy modes(&fx.ctrl, &DeviceControlManage::sigPowerLineModeChanged);
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    vn::test::LogCapture log;
    fx.ctrl.setPowerLineModeConfig("absent", true);
    // The call is logged before the device is known to exist, so an unknown key leaves this line
    // and a warning as well.
    EXPECT_EQ(
        log.count("[DeviceControlManage] setPowerLineModeConfig deviceKey: \"absent\" , isAutoMode: true", QtInfoMsg),
        1);
    EXPECT_EQ(
        log.count("[DeviceControlManage] setPowerLineModeConfig skipped, device not found: \"absent\"", QtWarningMsg),
        1);
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(stores.count(), 0);
    // The same call for a known device shows that the zero counts above come from the key and not
    // from a spy that is not connected.
    fx.ctrl.setPowerLineModeConfig("K", true);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_TRUE(modes.at(0).at(1).toBool());
    EXPECT_EQ(stores.count(), 1);
}

TEST(DeviceControlState, GestureTypeZeroSetsBothAvailabilitiesAndNoSwitch)
{
    ControlFixture fx;
    DeviceCtrlConfig prior;
    // The yes switch starts on and the palm switch off, so a type 0 report that wrote either
    // switch would be noticed: the value 1 would turn palm on.
    prior.isOpenYesGesture = true;
    fx.setStored(prior);
    fx.ctrl.setGestureCtrlConfig("K", GestureType(0), 1, true);
    // Compared with a filled optional, because the field has three states: available, not
    // available and not reported.
    EXPECT_EQ(fx.stored()->palmGestureAvailable, std::optional<bool>(true));
    EXPECT_EQ(fx.stored()->yesGestureAvailable, std::optional<bool>(true));
    EXPECT_FALSE(fx.stored()->isOpenPalmGesture);
    EXPECT_TRUE(fx.stored()->isOpenYesGesture);
    // An empty availability empties the field again.
    fx.ctrl.setGestureCtrlConfig("K", GestureType::Palm, 0, std::nullopt);
    EXPECT_FALSE(fx.stored()->palmGestureAvailable.has_value());
    // Type Palm touches only its own availability; the one for the yes gesture keeps the value
    // from the earlier report.
    EXPECT_EQ(fx.stored()->yesGestureAvailable, std::optional<bool>(true));
}

TEST(DeviceControlState, ClearGestureAvailabilityOnlyForAnExistingRecord)
{
    ControlFixture fx;
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    // Without a record there is nothing to clear, and the call must not create one.
    fx.ctrl.clearGestureAvailabilityConfig("K");
    EXPECT_EQ(stores.count(), 0);
    EXPECT_FALSE(fx.stored().has_value());
    // Stores false for both gestures, which is a known answer and not an empty field, so the clear
    // below has something to remove.
    fx.ctrl.setGestureCtrlConfig("K", GestureType(0), 0, false);
    fx.ctrl.clearGestureAvailabilityConfig("K");
    EXPECT_FALSE(fx.stored()->palmGestureAvailable.has_value());
    EXPECT_FALSE(fx.stored()->yesGestureAvailable.has_value());
    fx.ctrl.clearGestureAvailabilityConfig("K");
    // One store from the gesture report and one from each of the two clears. The second clear
    // stores too, although both fields were already empty.
    EXPECT_EQ(stores.count(), 3);
}

TEST(DeviceControlState, WbFineTuneMarksTheDeviceFirst)
{
    ControlFixture fx;
    QStringList order;
    // The context object ties the connections to its own lifetime. It is declared after order, so
    // it is destroyed first and the lambdas cannot run once order is gone.
    QObject ctx;
    QObject::connect(
        &fx.reg, &VideoDeviceManage::sigSupportWbFineTuneChanged, &ctx,
        [&](const QString& key, bool support) { order << QStringLiteral("support %1 %2").arg(key).arg(support); });
    QObject::connect(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged, &ctx,
                     [&](const QString& key) { order << "ctrl " + key; });
    fx.ctrl.setWbFineTuneConfig("K", 7);
    // The support flag has to be stored before the value: a listener that reacts to the control
    // signal then already finds the device marked as supporting the fine tune.
    EXPECT_EQ(order, QStringList({"support K 1", "ctrl K"}));
    EXPECT_TRUE(fx.reg.findVideoDeviceByKey("K")->supportWbFineTune());
    EXPECT_EQ(fx.stored()->wbFineTune, std::optional<qint32>(7));
}

TEST(DeviceControlState, EmptyKeyStoresIntoTheControlledDevice)
{
    ControlFixture fx;
    fx.reg.setControlledDevice({"K", 3});
    fx.f.advance(500);
    // The empty key is resolved through the controlled device, so the test stops here if "K" has
    // not become that device after the 500 step.
    ASSERT_EQ(fx.reg.controlledDeviceKey(), "K");
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    QSignalSpy protect(&fx.ctrl, &DeviceControlManage::sigGimbalProtectChanged);
    fx.ctrl.setGimbalProtectConfig("", true);
    EXPECT_TRUE(fx.stored()->isGimbalProtect);
    ASSERT_EQ(stores.count(), 1);
    // The store is made and announced under the resolved key, while the protect signal further
    // down passes on the empty key as it was given. A listener of that signal must be ready for an
    // empty key.
    EXPECT_EQ(stores.at(0).at(0).toString(), "K");
    ASSERT_EQ(protect.count(), 1);
    EXPECT_EQ(protect.at(0).at(0).toString(), "");
}

TEST(DeviceControlState, MeterModeStoresSupportedAndCorrectsTheRest)
{
    ControlFixture fx;
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    // Average is one of the modes this model offers, so it is stored directly, without a sender
    // installed.
    fx.ctrl.setMeterModeConfig("K", FocusMode::Average, SquareInfo{});
    ASSERT_EQ(stores.count(), 1);
    EXPECT_EQ(fx.stored()->meterMode, std::optional<FocusMode>(FocusMode::Average));

    // Face metering is not offered by 0x00DD: its default (average) goes out with the
    // reported area, and a report arriving during that send is ignored.
    struct Sent {
        // Keeps a copy of the arguments of each send, so they can be checked after the call has
        // returned.
        QString key;
        FocusMode mode;
        SquareInfo area;
    };
    QList<Sent> sent;
    // The sender reports back from within the send. It uses Spot because that mode is supported
    // and would be stored at any other time, so an unchanged store count proves that the report
    // was ignored and not merely refused.
    fx.ctrl.installMeterModeSender([&](const QString& key, FocusMode mode, const SquareInfo& area) {
        sent.append({key, mode, area});
        fx.ctrl.setMeterModeConfig("K", FocusMode::Spot, SquareInfo{});
    });
    // Four different numbers, so that swapped or dropped fields in the forwarded area would show.
    const SquareInfo area{10, 20, 30, 40};
    fx.ctrl.setMeterModeConfig("K", FocusMode::Face, area);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].key, "K");
    EXPECT_EQ(sent[0].mode, FocusMode::Average);
    EXPECT_EQ(sent[0].area, area);
    // The correction only sends. The record still holds the average from the first report and
    // changes when the device answers with a supported mode.
    EXPECT_EQ(stores.count(), 1);
    EXPECT_EQ(fx.stored()->meterMode, std::optional<FocusMode>(FocusMode::Average));

    // The correction is over: the device's answer is stored.
    fx.ctrl.setMeterModeConfig("K", FocusMode::Spot, SquareInfo{});
    // The ignore state must end with the send. If it stayed set, this second store would be
    // missing and later reports would be lost.
    EXPECT_EQ(stores.count(), 2);
    EXPECT_EQ(fx.stored()->meterMode, std::optional<FocusMode>(FocusMode::Spot));
}

TEST(DeviceControlState, MeterModeOfAModelWithoutMeterModesDoesNothing)
{
    ControlFixture fx(0x012D);
    int sent = 0;
    // A sender is installed here too, so that a correction sent to a model without metering modes
    // would be counted.
    fx.ctrl.installMeterModeSender([&](const QString&, FocusMode, const SquareInfo&) { ++sent; });
    QSignalSpy stores(&fx.reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    fx.ctrl.setMeterModeConfig("K", FocusMode::Center, SquareInfo{});
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(stores.count(), 0);
    // The report is dropped before a record is created, not stored with an empty metering mode.
    EXPECT_FALSE(fx.stored().has_value());
}
