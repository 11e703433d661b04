// LEDs, fill light and fill-light colours over the simulated cameras: the light queries
// of each model, the reply rules into the fill-light record, the commit of a new light
// mode with its brightness on the manual clock, and the colour tables and conversions
// checked against Python.

#include "AppConfig.h"
#include "HidConfigRig.h"
#include "VnChildProcess.h"

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// These heads are compared whole with what the simulated camera decoded, so a test fails if a
// request goes out under a neighbouring command. Deleting a favourite has no constant here; the
// tests spell its head out as {9, 2, 2, 19}.
const Bytes kSetSwitch{9, 2, 2, 0}, kGetSwitch{9, 2, 2, 1}, kSetColor{9, 2, 2, 2}, kGetColor{9, 2, 2, 3},
    kSetBright{9, 2, 2, 4}, kGetBright{9, 2, 2, 5}, kSetMode{9, 2, 2, 6}, kGetMode{9, 2, 2, 7}, kGetSupply{9, 2, 2, 8},
    kGetLimit{9, 2, 2, 12}, kSetPalette{9, 2, 2, 13}, kGetPalette{9, 2, 2, 14}, kSetType{9, 2, 2, 15},
    kGetType{9, 2, 2, 16}, kGetFavs{9, 2, 2, 17}, kSaveFav{9, 2, 2, 18};
// sentBy() cuts its list at the first request with this head, so code under test that sent it
// itself would hide whatever followed.
const Bytes kGetMusicMode{9, 5, 0, 4};  // a marker request after the ones under test

using Sent = std::vector<std::pair<Bytes, Bytes>>;

// Bytes of Python's struct.pack(fmt, *args).
Bytes pythonPack(const QString& format, const QString& args);

// Output of a Python snippet run by Debian's interpreter.
QByteArray python(const QString& code)
{
    // A missing interpreter or a process that does not finish gives an empty result, so the
    // calling test fails on its comparison instead of being skipped.
    vn::test::ChildProcess py;
    if (!py.start("/usr/bin/python3", {"-c", code}) || !py.waitForFinished())
        return {};
    return py.readAllStandardOutput();
}

// The packed bytes travel as hex text, so zero bytes and newlines survive stdout and trimmed().
// For "<HBB" with "300, 80, 50" the result is 2C 01 50 32: the hue as a little-endian 16-bit
// value, then one byte each for saturation and lightness. If Python fails the result is empty.
Bytes pythonPack(const QString& format, const QString& args)
{
    const QByteArray raw = QByteArray::fromHex(
        python(QStringLiteral("import struct,sys; sys.stdout.write(struct.pack('%1', %2).hex())").arg(format, args))
            .trimmed());
    return Bytes(raw.begin(), raw.end());
}

// Fixture with one rig for each test. The tests call make() before they plug cameras, and inject
// replies only once a manager is there to receive them. Cameras and manager belong to the rig,
// which is why several tests drop the reference make() returns.
class HidLightsTest : public ::testing::Test {
protected:
    // The simulated light state is chosen from the product id. A test with several cameras must
    // pass its own serial number and index for each, because the defaults describe just one
    // device.
    RigCamera& plug(quint16 pid, const std::string& sn = "SN-1", quint32 index = 1)
    {
        auto& c = w.plug(pid, vn::sim::simModelLight(pid), sn, index);
        return c;
    }
    // The preset source is a callback rather than a value, which lets
    // PresetColourFollowsModelAndFlag change its answer between two sends of the same manager.
    HidConfigManage& make(std::function<bool()> newPresetRgb = [] { return true; })
    {
        auto& hid = w.make();
        hid.setUseNewPresetRgbSource(std::move(newPresetRgb));
        return hid;
    }
    // Runs fn, then the marker request, and returns what the camera decoded before the marker.
    Sent sentBy(RigCamera& c, HidConfigManage& hid, const std::function<void()>& fn)
    {
        c.camera->clearRequests();
        fn();
        hid.sendGetMusicMode(c.key);
        // This expectation does not stop the helper: if the marker never arrives, the loop below
        // returns everything recorded so far and the caller's comparison prints it.
        EXPECT_TRUE(w.waitHead(c, kGetMusicMode, 1));
        Sent out;
        for (const auto& r : c.camera->requests()) {
            if (r.head == kGetMusicMode)
                break;
            out.emplace_back(r.head, r.payload);
        }
        return out;
    }
    // The result is empty both when the device has no control record and when that record has no
    // fill-light part. Tests that write *light(cam) rely on an earlier store or report having
    // created it. The camera itself must be known to the registry.
    std::optional<FillLightConfig> light(const RigCamera& c)
    {
        const auto cfg = w.record(c)->deviceCtrlConfig();
        return cfg ? cfg->fillLightConfig : std::nullopt;
    }
    // Only the fill-light part is replaced; other control settings of the device are kept. Tests
    // that count writes store their start state before they create or clear the spy, so the setup
    // stays out of the count.
    void storeLight(const RigCamera& c, const FillLightConfig& f)
    {
        DeviceCtrlConfig cfg = w.record(c)->deviceCtrlConfig().value_or(DeviceCtrlConfig());
        cfg.fillLightConfig = f;
        w.registry->updateDeviceCtrlConfig(c.key, cfg);
    }
    // The reply is injected directly and not produced by the simulated camera, so it also works on
    // a muted one. Its effect on the record can be read as soon as the call returns.
    void reply(const RigCamera& c, const Bytes& head, const Bytes& payload) { w.inject(c, v2Reply(head, payload)); }

    LogCapture log;  // before the objects that log from other threads
    // Declared last and therefore destroyed first, which ends the rig while the log capture still
    // exists.
    HidRigWorld w;
};

// ---- light queries of each model ----

TEST_F(HidLightsTest, InitLightSendsTheQueriesOfTheModel)
{
    // The expected lists are compared with their order. 0x0125 differs from 0x0129 in that it is
    // not asked for switch 3, colour type or favourites, and 0x00C7 must be asked nothing at all.
    const std::vector<std::pair<quint16, Sent>> cases{
        {0x00DD, {{kGetBright, {0}}, {kGetBright, {1}}}},
        {0x0126, {{kGetBright, {0}}, {kGetBright, {1}}}},
        {0x0116, {{kGetBright, {0}}}},
        {0x00E1, {{kGetColor, {0}}}},
        {0x013F, {{kGetColor, {0}}}},
        {0x00EF, {{kGetSwitch, {3}}, {kGetSwitch, {255}}, {kGetMode, {0}}, {kGetSupply, {}}}},
        {0x0125, {{kGetSwitch, {255}}, {kGetMode, {0}}, {kGetSupply, {}}}},
        {0x0129,
         {{kGetSwitch, {3}}, {kGetSwitch, {255}}, {kGetMode, {0}}, {kGetType, {}}, {kGetFavs, {}}, {kGetSupply, {}}}},
        {0x012D,
         {{kGetSwitch, {3}}, {kGetSwitch, {255}}, {kGetMode, {0}}, {kGetType, {}}, {kGetFavs, {}}, {kGetSupply, {}}}},
        {0x00C7, {}},
    };
    auto& hid = make();
    quint32 index = 1;
    for (const auto& [pid, expected] : cases) {
        auto& cam = plug(pid, "SN-" + std::to_string(pid), index++);
        // With replies on, a mode answer would cause a brightness request and a type answer a
        // colour request, and both could land in the list of initial queries.
        cam.camera->muteNextReplies(1000);
        EXPECT_EQ(sentBy(cam, hid, [&] { hid.initLight(cam.key, cam.ctrl); }), expected) << std::hex << pid;
        // Without a controller argument it looks the channel up itself.
        EXPECT_EQ(sentBy(cam, hid, [&] { hid.initLight(cam.key, nullptr); }), expected) << std::hex << pid;
    }
    // The two models with a supply-dependent limit start from 100.
    FillLightConfig lowered;
    // A left-over limit of 40 makes the reset visible. The camera is muted, so the 100 expected
    // below can only come from initLight() itself and not from a reply.
    lowered.limitBrightness = 40;
    auto& c125 = plug(0x0125, "SN-limit", index++);
    c125.camera->muteNextReplies(1000);
    storeLight(c125, lowered);
    hid.initLight(c125.key, nullptr);
    EXPECT_EQ(light(c125)->limitBrightness, 100);
}

TEST_F(HidLightsTest, InitLightWithoutControllerSendsNothing)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    auto& other = plug(0x0129, "SN-2", 2);
    // The list ends with the camera plugged last, so this removes the second one. Its key is still
    // valid text, but the channel lookup has nothing to find, as with the unknown key below.
    w.usb->devices.removeLast();  // the second camera has left USB
    hid.initLight(other.key, nullptr);
    hid.initLight(QStringLiteral("no-such-device"), nullptr);
    // Lets any queued send run before the writes are checked; otherwise an empty list could just
    // mean that the send had not happened yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.device->writes().empty());
    // The connected camera is checked too: a failed lookup must not fall back to another device of
    // the same model.
    EXPECT_TRUE(cam.device->writes().empty());
}

TEST_F(HidLightsTest, InitLightReadsTheWholeLightStateOfTheCamera)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    hid.initLight(cam.key, nullptr);
    // Replies are not muted here, so the whole chain runs: the mode answer leads to the brightness
    // request, and the type answer 0 leads to the colour request. The condition waits for values
    // from different replies, because any one of them alone could arrive while others are still on
    // their way.
    ASSERT_TRUE(waitUntil([&] {
        const auto l = light(cam);
        return l && l->favoriteHslColors.size() == 2 && l->rgbColor == "#fe8f00" && l->brightness == 50;
    }));
    // Closes the commit window on the manual clock, so a mode still waiting for its brightness
    // would be stored before the record is read.
    w.advance(HidConfigManage::kLightModeCommitMs);
    const auto l = *light(cam);
    EXPECT_TRUE(l.enabled);
    EXPECT_FALSE(l.ambientEnabled);
    EXPECT_EQ(l.lightMode, 1);
    EXPECT_EQ(l.colorType, 0);
    // This value is derived from the reported colour: #fe8f00 is 254, 143, 0, which the colour
    // tables hold as preset 1.
    EXPECT_EQ(l.ambientColor, 1);
    EXPECT_EQ(l.favoriteHslColors, (QStringList{"10,90,50", "300,100,40"}));
    EXPECT_EQ(l.limitBrightness, 100);
}

// ---- switches ----

TEST_F(HidLightsTest, SwitchReportsStoreTheirRule)
{
    enum Field {
        Enabled,
        Ambient,
        Breathing,
        PowerOn
    };
    struct Case {
        quint16 pid;
        Bytes report;  // LED id, red, green, blue
        Field field;
        bool before, after;
    };
    // For LED 3 the red byte picks the setting: 1 ambient, 2 breathing, 3 power-on effect.
    // Breathing counts as on only when green and blue are both 2, so {2, 2, 0} and {2, 5, 5}
    // switch it off. LED 255 has the opposite sense to ambient: green 0 means on and 1 means off.
    // LED 0 is accepted for 0x0125 but ignored for the other two models.
    const std::vector<Case> cases{
        {0x0129, {255, 1, 0, 0}, Enabled, false, true}, {0x0129, {255, 1, 1, 1}, Enabled, true, false},
        {0x0129, {3, 1, 1, 1}, Ambient, false, true},   {0x0129, {3, 1, 0, 0}, Ambient, true, false},
        {0x0129, {3, 2, 2, 2}, Breathing, false, true}, {0x0129, {3, 2, 2, 0}, Breathing, true, false},
        {0x0129, {3, 2, 5, 5}, Breathing, true, false}, {0x0129, {3, 3, 3, 3}, PowerOn, false, true},
        {0x0129, {255, 0, 2, 0}, Enabled, true, true},  {0x0125, {0, 1, 0, 0}, Enabled, false, true},
        {0x0129, {0, 1, 0, 0}, Enabled, false, false},  {0x00C7, {0, 1, 0, 0}, Enabled, false, false},
    };
    make();
    std::map<quint16, RigCamera*> cams;
    quint32 index = 1;
    // Rows of the same model share one camera, and the index advances only when a new one is
    // plugged.
    for (const Case& c : cases)
        if (!cams.count(c.pid))
            cams[c.pid] = &plug(c.pid, "SN-" + std::to_string(c.pid), index++);
    auto get = [](const FillLightConfig& l, Field f) {
        return f == Enabled     ? l.enabled
               : f == Ambient   ? l.ambientEnabled
               : f == Breathing ? l.breathingEnabled
                                : l.powerOnEffectEnabled;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        RigCamera& cam = *cams[c.pid];
        FillLightConfig start;
        // The tested field starts opposite to the other three. In the first row enabled is false
        // and the rest are true, so a report applied to a neighbour instead would leave enabled at
        // false and fail.
        start.enabled = start.ambientEnabled = start.breathingEnabled = start.powerOnEffectEnabled = !c.before;
        (c.field == Enabled     ? start.enabled
         : c.field == Ambient   ? start.ambientEnabled
         : c.field == Breathing ? start.breathingEnabled
                                : start.powerOnEffectEnabled) = c.before;
        storeLight(cam, start);
        log.clear();
        reply(cam, kGetSwitch, c.report);
        FillLightConfig expected = start;
        (c.field == Enabled     ? expected.enabled
         : c.field == Ambient   ? expected.ambientEnabled
         : c.field == Breathing ? expected.breathingEnabled
                                : expected.powerOnEffectEnabled) = c.after;
        EXPECT_EQ(get(*light(cam), c.field), c.after) << i;
        EXPECT_EQ(*light(cam), expected) << i;  // no other field moves
    }
    // The log is cleared so that the message must come from this one report. Green is 2 here,
    // which is neither on nor off for LED 255.
    log.clear();
    reply(*cams[0x0129], kGetSwitch, {255, 0, 2, 0});
    EXPECT_TRUE(log.contains("CMD_GET_LIGHT_RGB_SWITCH_VAL: out-of-range switch value, ignore. ledId: 255"));
}

TEST_F(HidLightsTest, SwitchSendersEncodeTheLight)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    cam.camera->muteNextReplies(1000);
    // Enum values are not wire ids: in switch requests type 4 goes out as LED 3 and type 1 as LED
    // 0, while 255 is unchanged. Brightness requests number differently, type 3 becoming 1. The
    // value bytes mirror the report rules, so switching on is 1, 0, 0 for LED 255 but 1, 1, 1 for
    // LED 3.
    const std::vector<std::pair<std::function<void()>, Sent>> cases{
        {[&] { hid.sendSetLedLightSwitch(cam.key, LedIndicatorType(255), true); }, {{kSetSwitch, {255, 1, 0, 0}}}},
        {[&] { hid.sendSetLedLightSwitch(cam.key, LedIndicatorType(4), true); }, {{kSetSwitch, {3, 1, 1, 1}}}},
        {[&] { hid.sendSetLedLightSwitch(cam.key, LedIndicatorType(1), false); }, {{kSetSwitch, {0, 0, 0, 0}}}},
        {[&] { hid.sendSetLightBreathingSwitch(cam.key, true); }, {{kSetSwitch, {3, 2, 2, 2}}}},
        {[&] { hid.sendSetLightBreathingSwitch(cam.key, false); }, {{kSetSwitch, {3, 2, 0, 0}}}},
        {[&] { hid.sendSetLightPowerOnEffectSwitch(cam.key, false); }, {{kSetSwitch, {3, 3, 0, 0}}}},
        {[&] { hid.sendSetLedLight(cam.key, LedIndicatorType(3), 9); }, {{kSetBright, {1, 9}}}},
        {[&] { hid.sendSetLightBrightness(cam.key, RepairLightMode(4), 70); }, {{kSetBright, {4, 70}}}},
        {[&] { hid.sendSetLightMode(cam.key, HidConfigManage::LightId::FillLight, RepairLightMode(2)); },
         {{kSetMode, {0, 2}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sentBy(cam, hid, cases[i].first), cases[i].second) << i;
}

TEST_F(HidLightsTest, AcknowledgedSwitchRereadsTheLights)
{
    auto& hid = make();
    auto& cam = plug(0x0125);
    // The set request is still acknowledged, but the three queries stay unanswered. Their replies
    // therefore cannot start more queries, and the counts of one below belong to the
    // acknowledgement alone.
    cam.camera->muteHead(kGetSwitch, -1);
    cam.camera->muteHead(kGetMode, -1);
    cam.camera->muteHead(kGetSupply, -1);
    hid.sendSetLightBreathingSwitch(cam.key, true);
    ASSERT_TRUE(w.waitHead(cam, kGetSupply, 1));
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetSwitch), 1);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMode), 1);
}

// ---- brightness and the light-mode commit ----

TEST_F(HidLightsTest, NewModeAndItsBrightnessReachTheRegistryInOneWrite)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    cam.camera->muteNextReplies(1000);
    FillLightConfig start;
    start.lightMode = 1;
    start.brightness = 10;
    storeLight(cam, start);
    QSignalSpy writes(w.registry.get(), &VideoDeviceManage::sigDeviceCtrlConfigChanged);

    // Brightness within the window: one write with both.
    EXPECT_EQ(sentBy(cam, hid, [&] { reply(cam, kGetMode, {0, 2}); }), (Sent{{kGetBright, {2}}}));
    EXPECT_EQ(writes.count(), 0);
    // One millisecond before the window closes, the latest moment at which the brightness can
    // still join the mode.
    w.advance(HidConfigManage::kLightModeCommitMs - 1);
    reply(cam, kGetBright, {2, 77});
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(light(cam)->lightMode, 2);
    EXPECT_EQ(light(cam)->brightness, 77);
    // The brightness has completed the commit, so the window running out afterwards must not write
    // a second time.
    w.advance(HidConfigManage::kLightModeCommitMs);
    EXPECT_EQ(writes.count(), 1);
    writes.clear();

    // No brightness: the mode alone when the window closes.
    reply(cam, kGetMode, {0, 0});
    w.advance(HidConfigManage::kLightModeCommitMs - 1);
    EXPECT_EQ(writes.count(), 0);
    w.advance(1);
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(light(cam)->lightMode, 0);
    // The brightness of the previous mode stays in the record, since no newer value was reported
    // for mode 0.
    EXPECT_EQ(light(cam)->brightness, 77);
    EXPECT_TRUE(log.contains("Brightness readback of new light mode timed out, commit mode only."));

    // The stored mode again: stored at once, nothing armed.
    writes.clear();
    reply(cam, kGetMode, {0, 0});
    EXPECT_EQ(writes.count(), 1);
    w.advance(HidConfigManage::kLightModeCommitMs);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(HidLightsTest, TwoCamerasKeepTheirOwnPendingModes)
{
    make();
    auto& a = plug(0x0129, "SN-A", 1);
    auto& b = plug(0x012D, "SN-B", 2);
    for (RigCamera* c : {&a, &b}) {
        c->camera->muteNextReplies(1000);
        FillLightConfig start;
        start.lightMode = 0;
        storeLight(*c, start);
    }
    // The reports are interleaved on purpose. With a single pending slot shared by all devices,
    // mode 2 of the second camera would replace mode 1 of the first before its brightness of 55
    // arrived.
    reply(a, kGetMode, {0, 1});
    reply(b, kGetMode, {0, 2});
    reply(a, kGetBright, {1, 55});
    reply(b, kGetBright, {2, 66});
    EXPECT_EQ(light(a)->lightMode, 1);
    EXPECT_EQ(light(a)->brightness, 55);
    EXPECT_EQ(light(b)->lightMode, 2);
    EXPECT_EQ(light(b)->brightness, 66);
}

TEST_F(HidLightsTest, BrightnessReportsFollowTheStoredChannel)
{
    auto& hid = make();
    auto& fill = plug(0x0129, "SN-F", 1);
    auto& leds = plug(0x00DD, "SN-L", 2);
    fill.camera->muteNextReplies(1000);
    leds.camera->muteNextReplies(1000);
    // Both stored modes take their brightness from reports on channel 3. A report on channel 0
    // belongs to another mode and must leave the 33 in place.
    for (quint8 mode : {4, 5}) {
        FillLightConfig start;
        start.lightMode = mode;
        start.brightness = 1;
        storeLight(fill, start);
        reply(fill, kGetBright, {3, 33});
        EXPECT_EQ(light(fill)->brightness, 33) << int(mode);
        reply(fill, kGetBright, {0, 44});
        EXPECT_EQ(light(fill)->brightness, 33) << int(mode);
    }
    EXPECT_TRUE(log.contains("Drop brightness report of non-current light mode channel. deviceKey: " + fill.key));

    // On this model the first byte names an LED and not a light mode: 1 is the battery light and 0
    // the status light. Other ids must change neither value.
    reply(leds, kGetBright, {1, 12});
    reply(leds, kGetBright, {0, 21});
    const auto before = *w.record(leds)->deviceCtrlConfig();
    EXPECT_EQ(before.batteryLight, 12);
    EXPECT_EQ(before.statusLight, 21);
    for (quint8 led : {2, 3, 255})
        reply(leds, kGetBright, {led, 99});
    const auto after = *w.record(leds)->deviceCtrlConfig();
    EXPECT_EQ(after.batteryLight, 12);
    EXPECT_EQ(after.statusLight, 21);

    // A brightness acknowledgement reads the stored mode's channel back.
    EXPECT_EQ(sentBy(fill, hid, [&] { reply(fill, kSetBright, {0x20, 9}); }), (Sent{{kGetBright, {5}}}));
    EXPECT_EQ(sentBy(leds, hid, [&] { reply(leds, kSetBright, {0x20, 1}); }), (Sent{{kGetBright, {1}}}));
}

TEST_F(HidLightsTest, StoringModeFourSetsTheAmbientColour)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    FillLightConfig start;
    start.ambientColor = 2;
    storeLight(cam, start);
    // Mode 3 serves as the counter-example: it leaves the stored ambient colour 2 alone, whereas
    // mode 4 replaces it with 9.
    hid.setFillLightModeConfig(cam.key, RepairLightMode(3));
    EXPECT_EQ(light(cam)->ambientColor, 2);
    hid.setFillLightModeConfig(cam.key, RepairLightMode(4));
    EXPECT_EQ(light(cam)->lightMode, 4);
    EXPECT_EQ(light(cam)->ambientColor, 9);
}

TEST_F(HidLightsTest, FillLightUpdatesCreateTheRecordAndIgnoreOtherLeds)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    QSignalSpy writes(w.registry.get(), &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    // Neither call may write: the first names an LED that is not the fill light, the second a
    // device without a registry entry.
    hid.setFillLightSwitchConfig(cam.key, HidConfigManage::HidLedIndicatorType::StatusLight, true);
    hid.setFillLightBrightnessConfig(QStringLiteral("no-such-device"), 40);
    EXPECT_EQ(writes.count(), 0);
    hid.setFillLightBrightnessConfig(cam.key, 40);
    // The record is created from defaults, so apart from the brightness it must equal a fresh
    // FillLightConfig.
    FillLightConfig expected;
    expected.brightness = 40;
    EXPECT_EQ(*light(cam), expected);
    hid.setFillLightBrightnessConfig(cam.key, 40);  // unchanged still writes
    EXPECT_EQ(writes.count(), 2);
}

TEST_F(HidLightsTest, SupplyStatusAndLimitOfTheLimitedModel)
{
    auto& hid = make();
    auto& limited = plug(0x0125, "SN-1", 1);
    auto& other = plug(0x0129, "SN-2", 2);
    limited.camera->muteNextReplies(1000);
    other.camera->muteNextReplies(1000);
    FillLightConfig start;
    start.lightMode = 2;
    start.limitBrightness = 30;
    storeLight(limited, start);
    storeLight(other, start);
    QSignalSpy supply(&hid, &HidConfigManage::sigElectricSupplyStaChanged);

    // Supply status 1 makes the limited model ask for the limit of its stored mode, 2. Status 0
    // needs no answer from the camera to take effect: the limit goes straight back to 100.
    EXPECT_EQ(sentBy(limited, hid, [&] { reply(limited, kGetSupply, {1}); }), (Sent{{kGetLimit, {2}}}));
    reply(limited, kGetLimit, {2, 45});
    EXPECT_EQ(light(limited)->limitBrightness, 45);
    reply(limited, kGetSupply, {0});
    EXPECT_EQ(light(limited)->limitBrightness, 100);
    // The other model neither asks for a limit nor stores a reported one, so its 30 survives, yet
    // its supply status is still signalled.
    EXPECT_EQ(sentBy(other, hid, [&] { reply(other, kGetSupply, {3}); }), Sent{});
    reply(other, kGetLimit, {2, 45});
    EXPECT_EQ(light(other)->limitBrightness, 30);
    // Three supply reports were injected, and each one signals the device key and the status as a
    // flag. The limit reports add nothing to the count.
    ASSERT_EQ(supply.count(), 3);
    EXPECT_EQ(supply.at(0).at(1).toBool(), true);
    EXPECT_EQ(supply.at(1).at(1).toBool(), false);
    EXPECT_EQ(supply.at(2).at(0).toString(), other.key);

    // A mode report asks the limited model for the new mode's limit while it is lowered.
    start.limitBrightness = 60;
    storeLight(limited, start);
    EXPECT_EQ(sentBy(limited, hid,
                     [&] {
                         reply(limited, kGetMode, {0, 3});
                     }),
              (Sent{{kGetBright, {3}}, {kGetColor, {0}}, {kGetLimit, {3}}}));
    EXPECT_EQ(sentBy(other, hid, [&] { reply(other, kGetMode, {0, 3}); }), (Sent{{kGetBright, {3}}, {kGetType, {}}}));
}

// ---- colours ----

TEST_F(HidLightsTest, PresetColourFollowsModelAndFlag)
{
    // A missing key and an explicit false are different cases: the table expects the new presets
    // when the key is absent.
    const AppConfig absent = AppConfig::fromDocument(QJsonDocument(QJsonObject()));
    const AppConfig off = AppConfig::fromDocument(QJsonDocument(QJsonObject{{"orvellxUseNewPresetRgb", false}}));
    struct Case {
        quint16 pid;
        std::function<bool()> flag;
        quint8 color;
        Bytes payload;
    };
    // Colour 6 is 205, 50, 55 in the old table and 163, 91, 148 in the new one. 0x0125 and 0x00E1
    // stay on the old table even with the flag on, and colour 12, which has no entry, is sent as
    // black.
    const std::vector<Case> cases{
        {0x0129, [&] { return off.orvellxUseNewPresetRgb(); }, 6, {0, 205, 50, 55}},
        {0x0129, [] { return true; }, 6, {0, 163, 91, 148}},
        {0x0129, [&] { return absent.orvellxUseNewPresetRgb(); }, 6, {0, 163, 91, 148}},
        {0x012D, [] { return true; }, 1, {0, 254, 143, 0}},
        {0x0125, [] { return true; }, 6, {0, 205, 50, 55}},
        {0x00E1, [] { return true; }, 6, {0, 205, 50, 55}},
        {0x0129, [] { return true; }, 12, {0, 0, 0, 0}},
    };
    // The manager holds a lambda that refers to this variable, so each row can swap the answer
    // without a new manager. It is empty until the first row assigns it and must not be called
    // earlier. The rows pass only if the flag is read at each send and not cached.
    std::function<bool()> flag;
    auto& hid = make([&] { return flag(); });
    quint32 index = 1;
    std::map<quint16, RigCamera*> cams;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (!cams.count(c.pid)) {
            cams[c.pid] = &plug(c.pid, "SN-" + std::to_string(c.pid), index++);
            cams[c.pid]->camera->muteNextReplies(1000);
        }
        flag = c.flag;
        EXPECT_EQ(sentBy(*cams[c.pid], hid,
                         [&] {
                             hid.sendSetLightRgbColor(cams[c.pid]->key, HidConfigManage::LightId::FillLight,
                                                      LightColor(c.color));
                         }),
                  (Sent{{kSetColor, c.payload}}))
            << i;
    }
}

TEST_F(HidLightsTest, PaletteConversionAgreesWithPython)
{
    // Hue, saturation and lightness inside their ranges, and some beyond them.
    QRandomGenerator rng(27);
    // Corner cases first: black, the upper end of the hue range, all limits exceeded or reached,
    // and full lightness. The random upper bounds are exclusive, so hue reaches 419 and the other
    // two 119, which still fits a quint8.
    std::vector<std::array<int, 3>> triples{{0, 0, 0}, {360, 100, 50}, {400, 150, 50}, {120, 100, 100}};
    for (int i = 0; i < 200; ++i)
        triples.push_back({int(rng.bounded(0, 420)), int(rng.bounded(0, 120)), int(rng.bounded(0, 120))});
    QString list;
    for (const auto& t : triples)
        list += QStringLiteral("(%1,%2,%3),").arg(t[0]).arg(t[1]).arg(t[2]);
    // Python's function takes lightness before saturation, hence the swapped order. Values above
    // the range are clamped first, so 400, 150, 50 is computed as 360, 100, 50 and gives pure red.
    const QByteArray out = python(QStringLiteral("import colorsys\n"
                                                 "for h,s,l in [%1]:\n"
                                                 "  r,g,b=colorsys.hls_to_rgb(min(h,360)/360.0,"
                                                 "min(l,100)/100.0,min(s,100)/100.0)\n"
                                                 "  print(round(r*255),round(g*255),round(b*255))\n")
                                      .arg(list));
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // Guards the indexing below: if Python fails, the split yields a single empty line instead of
    // 204.
    ASSERT_EQ(lines.size(), qsizetype(triples.size()));
    for (size_t i = 0; i < triples.size(); ++i) {
        const QList<QByteArray> v = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(v.size(), 3);
        const QColor got(
            HidConfigManage::paletteRgbText(quint16(triples[i][0]), quint8(triples[i][1]), quint8(triples[i][2])));
        const int want[3] = {v[0].toInt(), v[1].toInt(), v[2].toInt()};
        const int have[3] = {got.red(), got.green(), got.blue()};
        // One step of difference is allowed in each channel, because the two sides may round a
        // value such as 127.5 differently.
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(have[k] - want[k]), 1)
                << triples[i][0] << "," << triples[i][1] << "," << triples[i][2] << " channel " << k;
    }
}

TEST_F(HidLightsTest, ColourReportsStoreWhatTheDeviceShows)
{
    make();
    auto& c2d = plug(0x012D, "SN-1", 1);
    auto& c29 = plug(0x0129, "SN-2", 2);
    auto& led = plug(0x00E1, "SN-3", 3);
    auto& c25 = plug(0x0125, "SN-4", 4);
    for (RigCamera* c : {&c2d, &c29, &led, &c25})
        c->camera->muteNextReplies(1000);

    // The hue is little-endian, 0x0190. The text keeps the numbers as reported, while the RGB
    // colour is computed from the clamped ones. A palette colour belongs to no preset, so the
    // ambient colour becomes 255.
    reply(c2d, kGetPalette, {0x90, 0x01, 150, 50});  // hue 400
    EXPECT_EQ(light(c2d)->paletteHsl, "400,150,50");
    EXPECT_EQ(light(c2d)->rgbColor, "#ff0000");
    EXPECT_EQ(light(c2d)->ambientColor, 255);

    struct Case {
        Bytes rgb;
        quint8 ambient;
    };
    // Two RGB values are recognised as preset 1, and an unknown one gives 255. The palette report
    // before each row fills paletteHsl again, so the test can see the RGB report clear it.
    for (const Case& c : std::vector<Case>{{{254, 143, 0}, 1}, {{255, 60, 0}, 1}, {{10, 20, 30}, 255}}) {
        reply(c2d, kGetPalette, {200, 0, 80, 50});
        Bytes p{0};
        p.insert(p.end(), c.rgb.begin(), c.rgb.end());
        reply(c2d, kGetColor, p);
        EXPECT_EQ(light(c2d)->ambientColor, c.ambient) << int(c.rgb[0]);
        EXPECT_TRUE(light(c2d)->paletteHsl.isEmpty());
    }
    reply(c2d, kGetColor, {0, 254, 143, 0});
    EXPECT_EQ(light(c2d)->rgbColor, "#fe8f00");

    // The whole optional is kept, so the comparison also holds if the camera has no fill-light
    // record yet, and would catch one being created.
    const auto before29 = light(c29);
    log.clear();
    reply(c29, kGetColor, {2, 1, 2, 3});
    EXPECT_EQ(light(c29), before29);
    EXPECT_TRUE(log.contains("CMD_GET_LIGHT_RGB_COLOR_VAL: live-output report, ignore. ledId: 2"));

    // Id 2 is ignored for 0x0129 but valid for this model, where the colour goes into the LED
    // indicator part of the record. Pure green is matched to colour 4.
    reply(led, kGetColor, {2, 0, 255, 0});
    EXPECT_EQ(w.record(led)->deviceCtrlConfig()->ledIndicatorConfig->color, LightColor(4));

    QSignalSpy writes(w.registry.get(), &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    reply(c25, kGetColor, {0, 0, 255, 0});
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(HidLightsTest, ColourTypeFavouritesAndTheirReadBacks)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    cam.camera->muteNextReplies(1000);
    // Type 1 leads to the palette query, any other listed value to the RGB query. An unknown type
    // such as 7 is still stored as it came.
    const std::vector<std::pair<quint8, Sent>> types{
        {1, {{kGetPalette, {}}}}, {0, {{kGetColor, {0}}}}, {7, {{kGetColor, {0}}}}};
    for (const auto& [type, sent] : types) {
        EXPECT_EQ(sentBy(cam, hid, [&] { reply(cam, kGetType, {type}); }), sent) << int(type);
        EXPECT_EQ(light(cam)->colorType, type);
    }
    // More entries than the report below carries, so old ones left behind by a merge would show.
    FillLightConfig five;
    five.favoriteHslColors = {"1,1,1", "2,2,2", "3,3,3", "4,4,4", "5,5,5"};
    storeLight(cam, five);
    // The first byte is the number of entries, then four bytes follow for each: little-endian hue,
    // saturation, lightness. 0x2C, 1 is hue 300, so the first entry reads 300,100,40. A count of 0
    // empties the list.
    reply(cam, kGetFavs, {3, 0x2C, 1, 100, 40, 10, 0, 90, 50, 0, 0, 0, 0});
    EXPECT_EQ(light(cam)->favoriteHslColors, (QStringList{"300,100,40", "10,90,50", "0,0,0"}));
    reply(cam, kGetFavs, {0});
    EXPECT_TRUE(light(cam)->favoriteHslColors.isEmpty());

    // Every set reply, whatever its code, reads its value back once.
    const std::vector<std::pair<Bytes, Sent>> acks{
        {v2Reply(kSaveFav, {0x21}), {{kGetFavs, {}}}},       {v2Reply({9, 2, 2, 19}, {0x20}), {{kGetFavs, {}}}},
        {v2Reply(kSetPalette, {0x21}), {{kGetPalette, {}}}}, {v2Reply(kSetType, {0x20}), {{kGetType, {}}}},
        {v2Reply(kSetColor, {0x21, 0}), {{kGetColor, {0}}}}, {v2Reply(kSetMode, {0, 0x20}), {{kGetMode, {0}}}},
    };
    for (size_t i = 0; i < acks.size(); ++i)
        EXPECT_EQ(sentBy(cam, hid, [&] { w.inject(cam, acks[i].first); }), acks[i].second) << i;
}

TEST_F(HidLightsTest, EnsureColourTypeSendsOnlyADifferentType)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    cam.camera->muteNextReplies(1000);
    // The wanted type is compared with the stored record, not with the camera. Replies are muted,
    // so sending does not change the record and each step below controls the stored type itself.
    const auto ensure = [&] { hid.ensureLightColorType(cam.key, LightColorType(1)); };
    EXPECT_EQ(sentBy(cam, hid, ensure), (Sent{{kSetType, {1}}}));  // no fill-light record: 255
    FillLightConfig f;
    f.colorType = 0;
    storeLight(cam, f);
    EXPECT_EQ(sentBy(cam, hid, ensure), (Sent{{kSetType, {1}}}));
    f.colorType = 1;
    storeLight(cam, f);
    EXPECT_EQ(sentBy(cam, hid, ensure), Sent{});
}

TEST_F(HidLightsTest, ColourSendersCarryTheirPayloads)
{
    auto& hid = make();
    auto& cam = plug(0x0129);
    cam.camera->muteNextReplies(1000);
    // The expected colour payloads come from Python's packing, so the byte order is checked
    // independently of the C++ code: hue 360 must go out as 68 01. The raw RGB sender passes the
    // light id and the three channels through unchanged.
    const std::vector<std::pair<std::function<void()>, Sent>> cases{
        {[&] { hid.sendSetLightPaletteColor(cam.key, 300, 80, 50); },
         {{kSetPalette, pythonPack("<HBB", "300, 80, 50")}}},
        {[&] { hid.sendSaveLightFavoriteColor(cam.key, 360, 100, 0); },
         {{kSaveFav, pythonPack("<HBB", "360, 100, 0")}}},
        {[&] { hid.sendDeleteLightFavoriteColor(cam.key, 7, 8, 9); }, {{{9, 2, 2, 19}, pythonPack("<HBB", "7, 8, 9")}}},
        {[&] { hid.sendSetLightRgbColorRaw(cam.key, HidConfigManage::LightId(2), 1, 2, 3); },
         {{kSetColor, {2, 1, 2, 3}}}},
        {[&] { hid.sendGetLightFavoriteColors(cam.key, nullptr); }, {{kGetFavs, {}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sentBy(cam, hid, cases[i].first), cases[i].second) << i;
}

}  // namespace
