// Device control commands: which service each one reaches for each connection type and
// stored state, and the rules that span settings.

#include "DeviceControlFakes.h"
#include "DeviceControlManage.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Op = std::function<void(DeviceControlManage&)>;
using State = std::function<void(VideoDeviceInfo&)>;

// Device "K" (index 3) on a real registry, with every service recorded.
struct RouteFixture {
    // type 0: no device in the registry.
    explicit RouteFixture(int type, quint32 pid = 0x00C7, const State& state = {}) : reg(f.make()), ctrl(&reg)
    {
        // The recorders go in before the early return, so a test with an empty registry can still
        // show that nothing was sent.
        log = installRecorders(ctrl);
        if (type == 0)
            return;
        VideoDeviceInfo d = makeDevice("K", pid, type, 1, 3);
        // The state is applied before the device is added, so the record holds it from the start
        // and no separate registry update is needed before the command under test.
        if (state)
            state(d);
        reg.addVideoDevice(d);
    }
    void setCtrl(const std::function<void(DeviceCtrlConfig&)>& change)
    {
        auto d = *reg.findVideoDeviceByKey("K");
        DeviceCtrlConfig c = d.deviceCtrlConfig().value_or(DeviceCtrlConfig());
        change(c);
        reg.updateDeviceCtrlConfig("K", c);
    }

    // The order of these members matters: reg refers to what f makes and ctrl is given the address
    // of reg, so f has to be built first and destroyed after them.
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    std::shared_ptr<CommandLog> log;
};

// An empty change is not the same as an empty State: ctrlState([](auto&) {}) stores a config with
// default fields, while an empty State leaves the device without a config. The rows use both, for
// a setting that is unknown in a record and for a device with nothing stored.
State ctrlState(const std::function<void(DeviceCtrlConfig&)>& change)
{
    // change is captured by copy, since the returned function runs after the caller's temporary is
    // gone.
    return [change](VideoDeviceInfo& d) {
        DeviceCtrlConfig c;
        change(c);
        d.setDeviceCtrlConfig(c);
    };
}

State micState(float gainMin, float gainMax, bool mute)
{
    // The gain range given here feeds the conversion of a volume fraction to the network gain:
    // with -12 to 12, a volume of 0.25 is -12 + 0.25 * 24 = -6. The three arguments are copied, as
    // the lambda runs later.
    return [=](VideoDeviceInfo& d) {
        DeviceMicInfo m;
        m.setDeviceMicGainMin(gainMin);
        m.setDeviceMicGainMax(gainMax);
        m.setIsMute(mute);
        d.setDeviceMicInfo(m);
    };
}

QStringList split(const char* calls)
{
    // A row's "" must become an empty list to match an empty log, hence SkipEmptyParts. The other
    // test file has a function of the same name; the unnamed namespaces keep the two apart.
    return QString::fromUtf8(calls).split(';', Qt::SkipEmptyParts);
}

}  // namespace

// One row per command and stored state: the calls for a USB (1) and a Wi-Fi (2) camera;
// a user-disconnected one (3) and a key the registry lacks send nothing, unless the row
// names a call for type 3.
TEST(DeviceControlRoute, EachCommandReachesTheServiceOfItsConnectionOnlyWhenItsRuleHolds)
{
    // Commands that compare with the stored value are dropped when it matches, with two exceptions
    // in the rows: focus mode Custom and metering mode Spot are sent even when held. Those calls
    // carry an area, and an equal mode does not show that the area is the same.
    struct Row {
        const char* name;
        // The command as a function of the controller, so that one row can run against a new
        // fixture for each connection type.
        Op op;
        // What the device record holds before the command. Times are compared in seconds: with 60
        // stored, Time_1Min sends nothing; with 10 stored it sends 60. The palm and yes gestures
        // each compare their own switch, so an open yes gesture does not hold back a palm command.
        State state;
        // Gain, volume and mute go to the uac service over USB, the other commands to hid. The uac
        // calls carry the device index, 3, after the key and keep fractions, so a gain of 2.5 goes
        // out as 2.5.
        const char* usb;
        // Empty where the command makes no network call, as for low light or gimbal mode. The
        // network gain is a whole number with halves rounded away from zero: 2.5 gives 3 and -2.5
        // gives -3. Call names can differ from the USB side, as flip for reverse and audio for
        // music.
        const char* wifi;
        // The union remote row alone sets this. Its command goes to the HID service for types 1, 2
        // and 3, but it still needs the key in the registry, since type 0 expects no call for it
        // either.
        const char* disconnected = "";
    };
    // The focus and metering lambdas capture this by reference, so it must outlive the rows and
    // stays declared ahead of them.
    const SquareInfo area{1, 2, 3, 4};
    // In the volume rows 75 is taken as a percentage and 1.0 as full scale. The results without a
    // mic fit a range of -3 to 3: 0.75 gives -3 + 0.75 * 6 = 1.5, sent as 2, and -0.2 is held at
    // the lower end, -3. The uac call gets the fraction as it is, -0.2 included. A mute toggle
    // without a mic starts from unmuted and so sends 1.
    const Row rows[] = {
        {"mode, nothing stored",
         [](auto& c) { c.sendSetDeviceMode("K", DeviceMode(1)); },
         {},
         "hid:mode K 1",
         "net:mode K 1"},
        {"mode held", [](auto& c) { c.sendSetDeviceMode("K", DeviceMode(1)); },
         ctrlState([](auto& s) { s.deviceMode = DeviceMode(1); }), "", ""},
        {"mode held, standby", [](auto& c) { c.sendSetDeviceMode("K", DeviceMode(1)); }, ctrlState([](auto& s) {
             s.deviceMode = DeviceMode(1);
             // Standby lifts the comparison: mode 1 is already stored, yet the command is sent
             // again.
             s.isStandby = true;
         }),
         "hid:mode K 1", "net:mode K 1"},
        {"mode differs", [](auto& c) { c.sendSetDeviceMode("K", DeviceMode(2)); },
         ctrlState([](auto& s) { s.deviceMode = DeviceMode(1); }), "hid:mode K 2", "net:mode K 2"},
        {"mode unknown in a record", [](auto& c) { c.sendSetDeviceMode("K", DeviceMode(0)); }, ctrlState([](auto&) {}),
         "hid:mode K 0", "net:mode K 0"},
        {"hdr", [](auto& c) { c.sendSetImageHdrSwitch("K", true); }, {}, "hid:hdr K 1", "net:hdr K 1"},
        {"low light", [](auto& c) { c.sendSetLowLightSwitch("K", true); }, {}, "hid:lowLight K 1", ""},
        {"gimbal mode", [](auto& c) { c.sendSetGimbalMode("K", GimbalMode::Horizontal); }, {}, "hid:gimbal K 3", ""},
        {"follow speed",
         [](auto& c) { c.sendSetGimbalFollowSpeed("K", GimbalFollowSpeed::High); },
         {},
         "hid:follow K 3",
         ""},
        {"motor enable", [](auto& c) { c.sendSetMotorEnable("K", true, 0); }, {}, "hid:motorEnable K 1 0", ""},
        {"track",
         [](auto& c) { c.sendSetObjectTrack("K", ObjectTrackMode::Box, 7, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f); },
         {},
         "hid:track K 1 7 0.1 0.2 0.3 0.4 0.9",
         ""},
        {"track report", [](auto& c) { c.sendSetObjectTrackReport("K", false); }, {}, "hid:trackReport K 0", ""},
        {"get track", [](auto& c) { c.sendGetObjectTrack("K"); }, {}, "hid:getTrack K", ""},
        {"get track report", [](auto& c) { c.sendGetObjectTrackReport("K"); }, {}, "hid:getTrackReport K", ""},
        {"power line", [](auto& c) { c.sendSetPowerLineMode("K", true); }, {}, "hid:powerLine K 1", ""},
        {"privacy, nothing stored",
         [](auto& c) { c.sendSetPrivacyTriggerTime("K", Time_1Min); },
         {},
         "hid:privacy K 60",
         "net:privacy K 60"},
        {"privacy held", [](auto& c) { c.sendSetPrivacyTriggerTime("K", Time_1Min); },
         ctrlState([](auto& s) { s.privacyTime = 60; }), "", ""},
        {"privacy differs", [](auto& c) { c.sendSetPrivacyTriggerTime("K", Time_1Min); },
         ctrlState([](auto& s) { s.privacyTime = 10; }), "hid:privacy K 60", "net:privacy K 60"},
        {"shutdown held", [](auto& c) { c.sendSetAutoShutdownTime("K", Time_30Min); },
         ctrlState([](auto& s) { s.autoPowerOffTime = 1800; }), "", ""},
        {"shutdown unknown", [](auto& c) { c.sendSetAutoShutdownTime("K", Time_30Min); }, ctrlState([](auto&) {}),
         "hid:shutdown K 1800", "net:shutdown K 1800"},
        {"palm gesture held", [](auto& c) { c.sendSetGestureRecogSta("K", GestureType::Palm, true); },
         ctrlState([](auto& s) { s.isOpenPalmGesture = true; }), "", ""},
        {"palm gesture differs", [](auto& c) { c.sendSetGestureRecogSta("K", GestureType::Palm, true); },
         ctrlState([](auto& s) { s.isOpenYesGesture = true; }), "hid:gesture K 2 1", "net:gesture K 2 1"},
        {"yes gesture compares the yes switch", [](auto& c) { c.sendSetGestureRecogSta("K", GestureType::Yes, true); },
         ctrlState([](auto& s) { s.isOpenYesGesture = true; }), "", ""},
        {"yes gesture differs", [](auto& c) { c.sendSetGestureRecogSta("K", GestureType::Yes, false); },
         ctrlState([](auto& s) { s.isOpenYesGesture = true; }), "hid:gesture K 3 0", "net:gesture K 3 0"},
        {"other gesture always", [](auto& c) { c.sendSetGestureRecogSta("K", GestureType(1), false); },
         ctrlState([](auto&) {}), "hid:gesture K 1 0", "net:gesture K 1 0"},
        {"reverse",
         [](auto& c) { c.sendSetReverseSta("K", ReverseType::Vertical, 1); },
         {},
         "hid:reverse K 2 1",
         "net:flip K 2 1"},
        {"music held", [](auto& c) { c.sendSetMusicMode("K", MusicMode::Live); },
         ctrlState([](auto& s) { s.musicMode = MusicMode::Live; }), "", ""},
        {"music differs", [](auto& c) { c.sendSetMusicMode("K", MusicMode::Live); },
         ctrlState([](auto& s) { s.musicMode = MusicMode::Unprocessed; }), "hid:music K 2", "net:audio K 2"},
        {"denoise", [](auto& c) { c.sendSetDenoiseMode("K", DenoiseMode(5)); }, {}, "hid:denoise K 1", ""},
        {"denoise off", [](auto& c) { c.sendSetDenoiseMode("K", DenoiseMode::Off); },
         ctrlState([](auto& s) { s.denoiseMode = DenoiseMode::On; }), "hid:denoise K 0", ""},
        {"denoise held", [](auto& c) { c.sendSetDenoiseMode("K", DenoiseMode::On); },
         ctrlState([](auto& s) { s.denoiseMode = DenoiseMode::On; }), "", ""},
        {"mic switch",
         [](auto& c) { c.sendSetMicSwitch("K", DeviceMicType(2)); },
         {},
         "hid:micSwitch K 2",
         "net:micSwitch K 2"},
        {"mic gain", [](auto& c) { c.sendSetMicGain("K", 2.5f); }, {}, "uac:db K 3 2.5", "net:db K 3"},
        {"mic gain negative half", [](auto& c) { c.sendSetMicGain("K", -2.5f); }, {}, "uac:db K 3 -2.5", "net:db K -3"},
        {"mic volume percent, no mic",
         [](auto& c) { c.sendSetMicVolume("K", 75); },
         {},
         "uac:volume K 3 0.75",
         "net:db K 2"},
        {"mic volume below 0",
         [](auto& c) { c.sendSetMicVolume("K", -0.2f); },
         {},
         "uac:volume K 3 -0.2",
         "net:db K -3"},
        {"mic volume in the mic's range", [](auto& c) { c.sendSetMicVolume("K", 0.25f); }, micState(-12, 12, false),
         "uac:volume K 3 0.25", "net:db K -6"},
        {"mic volume above the range", [](auto& c) { c.sendSetMicVolume("K", 1.0f); }, micState(-12, 12, false),
         "uac:volume K 3 1", "net:db K 12"},
        {"agc", [](auto& c) { c.sendSetMicIsAgc("K", true); }, {}, "hid:agc K 1", "net:agc K 1"},
        {"mute", [](auto& c) { c.sendSetMicIsMute("K", true); }, {}, "uac:mute K 3 1", "net:mute K 1"},
        {"toggle mute, no mic", [](auto& c) { c.toggleMicIsMute("K"); }, {}, "uac:mute K 3 1", "net:mute K 1"},
        {"toggle mute, muted", [](auto& c) { c.toggleMicIsMute("K"); }, micState(-3, 3, true), "uac:mute K 3 0",
         "net:mute K 0"},
        {"power on with usb",
         [](auto& c) { c.sendSetIsPowerOnWhenUsbConnect("K", false); },
         {},
         "hid:usbPowerOn K 0",
         "net:usbPowerOn K 0"},
        {"led",
         [](auto& c) { c.sendSetLedLight("K", LedIndicatorType::BatteryLight, 9); },
         {},
         "hid:led K 3 9",
         "net:led K 3 9"},
        {"single click",
         [](auto& c) { c.sendSetSingleClickOfPower("K", SingleClickFunType::StartSdRecording); },
         {},
         "hid:click K 0 1",
         "net:click K 0 1"},
        {"get alias", [](auto& c) { c.sendGetDeviceAlias("K"); }, {}, "hid:getAlias K", "net:getAlias K"},
        {"alias", [](auto& c) { c.sendSetDeviceAlias("K", "desk"); }, {}, "hid:alias K desk", "net:alias K desk"},
        {"union remote on any connection",
         [](auto& c) { c.unionRemoteDevice("K"); },
         {},
         "hid:union K",
         "hid:union K",
         "hid:union K"},
        {"joystick",
         [](auto& c) { c.sendSetJoystickPos("K", 0.5f, -0.25f, 0.125f); },
         {},
         "hid:run K 0.5 -0.25 0.125",
         "net:run K 0.5 -0.25 0.125"},
        {"relative",
         [](auto& c) { c.sendSetMotorRelativePos("K", MotorType::Pitch, -4); },
         {},
         "hid:rel K 2 -4",
         "net:rel K 2 -4"},
        {"absolute",
         [](auto& c) { c.sendSetMotorPos("K", MotorType::Roll, 12.5f); },
         {},
         "hid:pos K 3 12.5",
         "net:pos K 3 12.5"},
        {"position query without roll axis",
         [](auto& c) { c.sendGetMotorPos("K", "p1"); },
         {},
         "hid:getPos K p1 1;hid:getPos K p1 2",
         "net:getPos K p1 1;net:getPos K p1 2"},
        {"return to centre",
         [](auto& c) { c.sendSetMotorDefaultPos("K"); },
         {},
         "hid:pos K 2 0;hid:pos K 1 0;hid:pos K 3 0",
         "net:pos K 2 0;net:pos K 1 0;net:pos K 3 0"},
        {"power-on position mode",
         [](auto& c) { c.sendSetPowerOnDefaultPosMode("K", DefaultPosMode::User); },
         {},
         "hid:powerOnPos K 1",
         "net:powerOnPos K 1"},
        {"focus mode",
         [&](auto& c) { c.sendSetFocusMode("K", FocusMode::Custom, area); },
         {},
         "hid:focus K 2 1,2,3,4",
         ""},
        {"focus mode held", [&](auto& c) { c.sendSetFocusMode("K", FocusMode::Face, area); },
         ctrlState([](auto& s) { s.focusMode = FocusMode::Face; }), "", ""},
        {"focus area held is sent", [&](auto& c) { c.sendSetFocusMode("K", FocusMode::Custom, area); },
         ctrlState([](auto& s) { s.focusMode = FocusMode::Custom; }), "hid:focus K 2 1,2,3,4", ""},
        {"meter mode",
         [&](auto& c) { c.sendSetMeterMode("K", FocusMode::Average, area); },
         {},
         "hid:meter K 3 1,2,3,4",
         "net:meter K 3 1,2,3,4"},
        {"meter mode held", [&](auto& c) { c.sendSetMeterMode("K", FocusMode::Average, area); },
         ctrlState([](auto& s) { s.meterMode = FocusMode::Average; }), "", ""},
        {"meter spot held is sent", [&](auto& c) { c.sendSetMeterMode("K", FocusMode::Spot, area); },
         ctrlState([](auto& s) { s.meterMode = FocusMode::Spot; }), "hid:meter K 4 1,2,3,4", "net:meter K 4 1,2,3,4"},
    };
    for (const Row& row : rows) {
        for (int type : {1, 2, 3, 0}) {
            SCOPED_TRACE(QStringLiteral("%1, type %2").arg(row.name).arg(type).toStdString());
            // A new fixture for each pair, so that neither the stored state nor the log carries
            // over from one connection type to the next.
            RouteFixture fx(type, 0x00C7, row.state);
            row.op(fx.ctrl);
            // What remains after types 1 to 3 is type 0, the missing key, where a call of any kind
            // fails the row.
            const char* expected = type == 1 ? row.usb : type == 2 ? row.wifi : type == 3 ? row.disconnected : "";
            EXPECT_EQ(fx.log->take(), split(expected));
        }
    }
}

// A mode command leaves the registry alone; the reply stores, and then the mode is held.
TEST(DeviceControlRoute, SetModeReachesTheRegistryOnlyThroughTheReply)
{
    RouteFixture fx(1);
    fx.ctrl.sendSetDeviceMode("K", DeviceMode(2));
    EXPECT_EQ(fx.log->take(), QStringList{"hid:mode K 2"});
    // Sending must not create the control config. If the mode were stored at once, a command the
    // device did not carry out would count as held and a second try would be dropped.
    EXPECT_FALSE(fx.reg.findVideoDeviceByKey("K")->deviceCtrlConfig().has_value());
    // The reply creates the config where there was none, so the same command now matches the
    // stored mode and is dropped.
    fx.ctrl.setDeviceModeConfig("K", DeviceMode(2));
    fx.ctrl.sendSetDeviceMode("K", DeviceMode(2));
    EXPECT_TRUE(fx.log->take().isEmpty());
}

// HDR against the capture rate, fed by the global hub: a bit-39 model supports it at 30
// fps only, 0x0135 and 0x012C not at 60; the rate is rounded, halves away from zero.
TEST(DeviceControlRoute, HdrGoesOffAtACaptureRateTheModelDoesNotSupport)
{
    struct Row {
        quint32 pid;
        bool hdrOpen;
        float fps;
        bool closes;
    };
    // The pairs around the halves pin the rounding: 30.49 becomes 30 and HDR stays, 30.5 becomes
    // 31 and it closes; for 0x0135, 59.4 becomes 59 and stays, 59.5 becomes 60 and closes. 0x00C7
    // has no rate rule, so neither 25 nor 60 closes it.
    const Row rows[] = {
        {0x00FC, true, 25.0f, true},  {0x00FC, true, 29.6f, false},  {0x00FC, true, 30.49f, false},
        {0x00FC, true, 30.5f, true},  {0x00FC, false, 25.0f, false}, {0x0135, true, 59.5f, true},
        {0x0135, true, 30.0f, false}, {0x0135, true, 59.4f, false},  {0x012C, true, 60.0f, true},
        {0x00C7, true, 60.0f, false}, {0x00C7, true, 25.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("pid %1 fps %2").arg(row.pid, 0, 16).arg(row.fps).toStdString());
        vn::test::LogCapture logs;
        // The flag comes from the stored record: with HDR stored as off, 25 fps on 0x00FC sends
        // nothing because there is nothing to close.
        RouteFixture fx(1, row.pid, ctrlState([&](auto& s) { s.isHdrOpen = row.hdrOpen; }));
        // The test connects nothing itself, so the controller must have linked itself to the hub.
        // The log is read straight afterwards, so delivery has to be direct; a queued connection
        // would leave the log empty here.
        emit VnGlobalSignalSlot::instance()->sigDeviceCaptureFpsChanged("K", row.fps);
        EXPECT_EQ(fx.log->take(), row.closes ? QStringList{"hid:hdr K 0"} : QStringList{});
        EXPECT_EQ(logs.count("close HDR (unsupported fps for device type"), row.closes ? 1 : 0);
        // Only the device's reply changes the stored flag.
        EXPECT_EQ(fx.reg.findVideoDeviceByKey("K")->deviceCtrlConfig()->isHdrOpen, row.hdrOpen);
    }
    // A Wi-Fi camera is switched off over the network; no record, no command.
    RouteFixture wifi(2, 0x0135, ctrlState([](auto& s) { s.isHdrOpen = true; }));
    // The slot is called directly here, without the hub. The log is checked once after both calls,
    // so the single entry also shows that the unknown key added nothing.
    wifi.ctrl.onDeviceCaptureFpsChanged("K", 60.0f);
    wifi.ctrl.onDeviceCaptureFpsChanged("other", 60.0f);
    EXPECT_EQ(wifi.log->take(), QStringList{"net:hdr K 0"});
}

// Colour restoration goes off only on a change from automatic to manual white balance;
// the first report of a device only records its flag.
TEST(DeviceControlRoute, WhiteBalanceToManualTurnsColourRestorationOff)
{
    // The reports differ in flags alone, 1 for automatic and 2 for manual, so the flag is what
    // must decide.
    auto wb = [](bool isAuto) {
        UVCParameter p;
        p.flags = isAuto ? 1 : 2;
        return FilterParam(FilterParamKey::WhiteBalance, p);
    };
    // Wi-Fi: the command goes to the HID service whatever the connection.
    for (int type : {1, 2}) {
        // A new controller for each type, because the remembered flag must be unset for the first
        // report. Colour restoration is stored as on throughout, so the silent steps below cannot
        // be explained by it being off already.
        RouteFixture fx(type, 0x00C7, ctrlState([](auto& s) { s.isMultiSpectralOpen = true; }));
        fx.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(false));
        EXPECT_TRUE(fx.log->take().isEmpty()) << "first report";
        fx.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(false));
        EXPECT_TRUE(fx.log->take().isEmpty()) << "manual to manual";
        // Moves the remembered flag to automatic, which the last step needs as its starting point.
        fx.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(true));
        EXPECT_TRUE(fx.log->take().isEmpty()) << "manual to automatic";
        // Carries the manual flag under another key. Were it taken for white balance, the
        // remembered flag would turn manual here and the last step would send nothing.
        fx.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::EV, wb(false));
        EXPECT_TRUE(fx.log->take().isEmpty()) << "another parameter";
        fx.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(false));
        EXPECT_EQ(fx.log->take(), QStringList{"hid:multiSpectral K 0"}) << "automatic to manual";
    }
    // Colour restoration already off: nothing to switch.
    RouteFixture off(1);
    // The same automatic-to-manual change as above, but this device has no stored control config,
    // so colour restoration counts as off.
    off.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(true));
    off.ctrl.onUvcParamChangedForLinkage("K", FilterParamKey::WhiteBalance, wb(false));
    EXPECT_TRUE(off.log->take().isEmpty());
}

// The change report carries one flag a byte from offset 8, the first the most significant
// (focus two flags, zoom, sharpness, saturation, brightness); anything else reloads all.
TEST(DeviceControlRoute, ChangeReportReloadsTheParametersItFlags)
{
    // A report whose flag bytes spell mask over count bytes, each set flag as value.
    auto report = [](quint64 mask, int count, char value = 1) {
        // The filler is non-zero, so a reader that starts before offset 8 would meet set bytes
        // there.
        QByteArray r(8, '\x55');
        // The highest bit goes out first and the last byte is bit 0: report(0x1000, 13) is eight
        // filler bytes, one set byte for bit 12 and twelve zeros, 21 bytes in all. This is why the
        // same mask bit names the same parameter in a 13-byte and a 24-byte flag list.
        for (int bit = count - 1; bit >= 0; --bit)
            r.append((mask >> bit) & 1 ? value : '\0');
        return r;
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        // The last number of uvc:single tells which parameter is reloaded. uvc:all is also the
        // answer when a report has no flag bytes or none of them is set.
        const char* calls;
    };
    // Bits 11 and 10 both mean focus and give one reload, whether one or both are set. Flag bytes
    // of 1, 2 and 0xFF count alike. Two known flags give two reloads with the lower bit first, so
    // zoom (bit 12) precedes saturation (bit 20). 0x1001 adds the unknown bit 0 to zoom, and one
    // full reload then replaces the zoom reload.
    const Row rows[] = {
        {"8 bytes", QByteArray(8, '\1'), "uvc:all K 1 3"},
        {"no flag", report(0, 24), "uvc:all K 1 3"},
        {"focus", report(0xC00, 24), "uvc:single K 3 11"},
        {"one focus flag", report(0x400, 12), "uvc:single K 3 11"},
        {"zoom", report(0x1000, 13), "uvc:single K 3 10"},
        {"sharpness", report(0x80000, 24), "uvc:single K 3 4"},
        {"saturation", report(0x100000, 24), "uvc:single K 3 5"},
        {"brightness", report(0x800000, 24), "uvc:single K 3 0"},
        {"a flag byte of 2", report(0x1000, 24, '\2'), "uvc:single K 3 10"},
        {"a flag byte of 0xFF", report(0x80000, 24, '\xFF'), "uvc:single K 3 4"},
        {"zoom and saturation", report(0x101000, 24), "uvc:single K 3 10;uvc:single K 3 5"},
        {"an unknown flag", report(0x1001, 24), "uvc:all K 1 3"},
        {"more flags than fit", report(0x1000, 80), "uvc:all K 1 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RouteFixture fx(1);
        fx.ctrl.refreshUvcArgs("K", row.bytes, size_t(row.bytes.size()));
        EXPECT_EQ(fx.log->take(), split(row.calls));
    }
    // The length given bounds the bytes read.
    RouteFixture fx(1);
    // The report proper is 8 + 13 = 21 bytes, and four set bytes follow it. If all 25 were read,
    // the zoom flag would move up four places and the low four bits would be set, 0x1000F in place
    // of 0x1000, so zoom alone would no longer be reloaded.
    const QByteArray zoomThenJunk = report(0x1000, 13) + QByteArray(4, '\1');
    fx.ctrl.refreshUvcArgs("K", zoomThenJunk, size_t(zoomThenJunk.size() - 4));
    EXPECT_EQ(fx.log->take(), QStringList{"uvc:single K 3 10"});

    vn::test::LogCapture logs;
    RouteFixture none(0);
    // The length is that of the whole report, 8 + 24 = 32, and its zoom flag is a known one, so
    // the missing device is what stops the reload.
    none.ctrl.refreshUvcArgs("K", report(0x1000, 24), 32);
    EXPECT_TRUE(none.log->take().isEmpty());
    EXPECT_TRUE(logs.contains("refreshUvcArgs: device not found, skip. deviceKey= K"));
}

TEST(DeviceControlRoute, ExtensionUnitChangesAreAnnouncedByDeviceKey)
{
    RouteFixture fx(1);
    // A spy records only what is emitted after it is made, so all four must exist before the
    // handlers are called.
    QSignalSpy exposure(&fx.ctrl, &DeviceControlManage::sigUvcExtExposureLockChanged);
    QSignalSpy wb(&fx.ctrl, &DeviceControlManage::sigUvcExtWhiteBalanceLockChanged);
    QSignalSpy focus(&fx.ctrl, &DeviceControlManage::sigUvcExtFocusLockChanged);
    QSignalSpy freq(&fx.ctrl, &DeviceControlManage::sigUvcExtPowerLineFreqChanged);
    // The handlers are given the device index and not the key: index 3 belongs to "K", and the key
    // is what the signals carry.
    fx.ctrl.onUvcExtExposureLockChanged(3, true);
    fx.ctrl.onUvcExtWhiteBalanceLockChanged(3, false);
    fx.ctrl.onUvcExtFocusLockChanged(3, true);
    fx.ctrl.onUvcExtPowerLineFreqChanged(3, true);
    // No device has index 9, so this call must announce nothing; the exposure count of 1 below
    // covers it.
    fx.ctrl.onUvcExtExposureLockChanged(9, true);
    // ASSERT ends the test when the count is wrong, which keeps the next line from indexing an
    // empty spy.
    ASSERT_EQ(exposure.count(), 1);
    EXPECT_EQ(exposure[0], (QVariantList{"K", true}));
    ASSERT_EQ(wb.count(), 1);
    EXPECT_EQ(wb[0], (QVariantList{"K", false}));
    ASSERT_EQ(focus.count(), 1);
    ASSERT_EQ(freq.count(), 1);
    EXPECT_EQ(freq[0], (QVariantList{"K", true}));
}
