/*
 * Checks HidConfigManage against simulated cameras by what it sends, stores, logs and signals. A
 * test plugs its cameras and makes the manager, then issues requests and looks at what the camera
 * decoded, or injects reply bytes and looks at the registry record. Real waits cover the channel
 * threads, while retries, fallbacks and polls follow the manual clock, so a deadline can be tested
 * one millisecond early and then exactly. A wait can show only that something happened; to show
 * that nothing more does, tests advance further and count again.
 */
#include "FakeUvcCtrl.h"
#include "HidConfigRig.h"
#include "VnChildProcess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

const Bytes kGetVerHead{9, 1, 0, 4};
// Puts the order in the top three bits of the type byte and leaves 1 in the low bits: order 0
// gives 0x01, order 2 gives 0x41 and order 6 gives 0xC1. Orders above 7 would not fit.
Bytes verHead(int order)
{
    return {9, quint8(order << 5 | 1), 0, 4};
}

class HidConfigTest : public ::testing::Test {
protected:
    LogCapture log;  // before the objects that log from other threads
    HidRigWorld w;
};

// ---- reply intake and dispatch ----

TEST_F(HidConfigTest, SubDeviceBitsReachTheSameCase)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    // 0x24 is 0x04 with order 1 in the upper bits. Both must reach the focus-mode handler, so
    // dispatch has to ignore those bits. The log is cleared each round to make the count apply to
    // one type byte.
    for (quint8 type : {0x04, 0x24}) {
        log.clear();
        // Focus-mode reply: mode 1, area 0.
        w.inject(cam, v2Reply({9, type, 0, 2}, {1, 0, 0, 0, 0}));
        EXPECT_EQ(log.count("VnHidCmdHelper::CMD_GET_FOCUS_MODE_VAL"), 1) << int(type);
    }
}

TEST_F(HidConfigTest, ShortPacketIsDroppedBeforeDispatch)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    // Seven bytes are one short of the header that v2Reply builds: four of head, one index, two of
    // total and one chunk length. Eight bytes do get through, as the short calibration report
    // further down shows.
    w.inject(cam, {9, 0, 0, 1, 0, 1, 0});
    EXPECT_TRUE(log.contains("[HID][Recv] drop invalid packet length= 7"));
    EXPECT_FALSE(log.contains("[HID][Parse] begin"));
}

TEST_F(HidConfigTest, ReplyLengthBeyondTheBytesIsNotRead)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    // Claims 300 bytes, carries 9: parsed as 9.
    w.inject(cam, v2Reply({9, 0, 0, 1}, {55}), 300);
    EXPECT_TRUE(log.contains("[HID][Parse] begin deviceKey= " + cam.key + " length= 9"));
    // The reported 55 is stored as 60, so the record doesn't hold the raw byte. That it changed at
    // all shows the payload was read despite the false length.
    EXPECT_EQ(w.record(cam)->batteryLevel(), 60u);
    // A reply longer than 255 bytes keeps its whole length.
    w.inject(cam, v2Reply({9, 4, 0, 0x29}, Bytes(256, 0)));
    // 8 header bytes plus 256 of payload. Cut down to one byte, the length would read 8.
    EXPECT_TRUE(log.contains("[HID][Parse] begin deviceKey= " + cam.key + " length= 264"));
}

TEST_F(HidConfigTest, UnlistedDeviceIsDispatchedAsV2AndLegacyModelIgnoresV2)
{
    // A product id without a configuration entry is treated as V2, while a known legacy model must
    // not have a V2 reply applied to it.
    auto& unlisted = w.plug(0x7777, vn::sim::simModelWebcamV2(), "SN-U", 1);
    auto& legacy = w.plug(0x009B, vn::sim::simModelLegacy(), "SN-L", 2);
    w.make();
    w.inject(unlisted, v2Reply({9, 0, 0, 1}, {55}));
    w.inject(legacy, v2Reply({9, 0, 0, 1}, {55}));
    EXPECT_EQ(w.record(unlisted)->batteryLevel(), 60u);
    // The same bytes leave the legacy record at 0, and the single log line below shows that its
    // reply never got as far as the battery handler.
    EXPECT_EQ(w.record(legacy)->batteryLevel(), 0u);
    EXPECT_EQ(log.count("VnHidCmdHelper::CMD_GET_BATTERY_LEVEL_VAL"), 1);
}

TEST_F(HidConfigTest, WhiteBalanceCalibrationReport)
{
    auto& v2 = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& legacy = w.plug(0x009B, vn::sim::simModelLegacy(), "SN-L", 2);
    auto& hid = w.make();
    QSignalSpy spy(&hid, &HidConfigManage::sigWBCalibrateOver);
    struct Case {
        RigCamera* cam;
        quint8 state;
        bool success;
    };
    // Both protocols run through the same table because this report has its own format and is
    // accepted from either kind of camera.
    for (const Case& c : {Case{&v2, 0x20, true}, Case{&v2, 0x21, false}, Case{&legacy, 0x20, true}}) {
        spy.clear();
        // Byte 7 is the result, 0x20 for success. Two 16-bit values follow, low byte first: 0x10,
        // 0x27 is 0x2710 or 10000, and 0x20, 0x4E is 0x4E20 or 20000.
        Bytes r{7, 6, 0x74, 0, 0, 0, 0, c.state, 0x10, 0x27, 0x20, 0x4E};
        r.resize(32);
        w.inject(*c.cam, r);
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].toString(), c.cam->key);
        EXPECT_EQ(spy[0][1].value<FilterParamKey>(), FilterParamKey::WhiteBalance);
        EXPECT_EQ(spy[0][2].toBool(), c.success);
    }
    EXPECT_TRUE(log.contains("success.beforeVal: 10000 | afterVal: 20000"));
    // An 8-byte report: the values it does not carry count as 0.
    spy.clear();
    // Ends right after the result byte. The report must still be announced, without reading past
    // its end for the two values.
    w.inject(v2, {7, 6, 0x74, 0, 0, 0, 0, 0x20});
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(log.contains("success.beforeVal: 0 | afterVal: 0"));
}

TEST_F(HidConfigTest, LegacyFlipRepliesOnlyForLegacyModels)
{
    auto& v2 = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& legacy = w.plug(0x009B, vn::sim::simModelLegacy(), "SN-L", 2);
    w.make();
    for (auto* cam : {&v2, &legacy}) {
        // Both cameras get the same bytes, with 1 as the flip state, so the difference in the
        // records comes from the model alone.
        Bytes r{7, 6, 0x35, 0, 0, 0, 0, 1};
        r.resize(32);
        w.inject(*cam, r);
    }
    // The V2 camera may have no control configuration at all; the first operand covers that, and
    // otherwise the flag must be off.
    EXPECT_FALSE(w.record(v2)->deviceCtrlConfig() && w.record(v2)->deviceCtrlConfig()->isVerticalFlip);
    ASSERT_TRUE(w.record(legacy)->deviceCtrlConfig());
    EXPECT_TRUE(w.record(legacy)->deviceCtrlConfig()->isVerticalFlip);
}

// ---- device lifecycle ----

TEST_F(HidConfigTest, LifecycleSignalsChangeExactlyTheirContainers)
{
    // Two cameras of one model: the signals are sent for the first, and the second shows whether
    // an entry of another device was hit.
    auto& a = w.plug(0x0118, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& b = w.plug(0x0118, vn::sim::simModelPtzV2(), "SN-B", 2);
    auto& hid = w.make();
    using P = HidConfigProbe;
    struct Case {
        const char* name;
        std::function<void()> emitIt;
        // ready, pending, attempts, deferred still holding a's key
        bool ready, pending, attempts, deferred;
    };
    const quint16 pid = a.usb.productId;
    const QString sn = "SN-A";
    // Removal and loss clear all four entries. An unavailable channel keeps the deferred
    // configuration, and a restored one is left pending with an attempt recorded, but not ready:
    // readiness has to be earned again.
    const std::vector<Case> cases{
        {"removed", [&] { emit w.usbSignals.deviceRemovedSig(HidRigWorld::kVid, pid, sn, 1, 0); }, false, false, false,
         false},
        {"lost", [&] { emit w.usbSignals.hidChannelLostSig(HidRigWorld::kVid, pid, sn, 0, "io"); }, false, false, false,
         false},
        {"unavailable", [&] { emit w.usbSignals.hidChannelUnavailableSig(HidRigWorld::kVid, pid, sn, 0); }, false,
         false, false, true},
        {"restored", [&] { emit w.usbSignals.hidChannelRestoredSig(HidRigWorld::kVid, pid, sn, 0); }, false, true, true,
         true},
    };
    for (const Case& c : cases) {
        // Seeds both devices afresh for each case, so a container emptied by the previous signal
        // can't make the next one pass.
        for (const QString& key : {a.key, b.key}) {
            P::ready(hid).insert(key);
            P::pending(hid).insert(key);
            P::attempts(hid).insert(key, 1);
            // An empty weak pointer is enough, since only the presence of the key is checked.
            P::deferred(hid).insert(key, std::weak_ptr<UsbHidCtrl>());
            P::firmwareQueries(hid).insert(key + "#0", 0);
            P::modeReadback(hid).insert(key);
            P::standbyPoll(hid).insert(key);
        }
        c.emitIt();
        QCoreApplication::processEvents();
        EXPECT_EQ(P::ready(hid).contains(a.key), c.ready) << c.name;
        EXPECT_EQ(P::pending(hid).contains(a.key), c.pending) << c.name;
        EXPECT_EQ(P::attempts(hid).contains(a.key), c.attempts) << c.name;
        EXPECT_EQ(P::deferred(hid).contains(a.key), c.deferred) << c.name;
        // Never touched by these signals, and never for the other device.
        EXPECT_TRUE(P::firmwareQueries(hid).contains(a.key + "#0")) << c.name;
        EXPECT_TRUE(P::modeReadback(hid).contains(a.key) && P::standbyPoll(hid).contains(a.key)) << c.name;
        EXPECT_TRUE(P::ready(hid).contains(b.key) && P::pending(hid).contains(b.key) &&
                    P::attempts(hid).contains(b.key) && P::deferred(hid).contains(b.key))
            << c.name;
    }
    // Comes from the "lost" case: the reason text of the signal is carried into the log, together
    // with the fact that the device had been ready.
    EXPECT_TRUE(log.contains("[HID][Health] ready cleared, deviceKey=" + a.key + " wasReady=true reason=io"));
    EXPECT_TRUE(log.contains("[HID][Recover] re-init HID channel, deviceKey=" + a.key));
}

TEST_F(HidConfigTest, OnlyTheReadyModelWaitsForItsOpenReport)
{
    auto& ready = w.plug(0x0116, vn::sim::simModelPtzV2(), "SN-R", 1);
    auto& other = w.plug(0x0118, vn::sim::simModelPtzV2(), "SN-O", 2);
    auto& hid = w.make();
    // Neither key is in the ready set at this point. The first model needs an entry there, the
    // second counts as ready without one.
    EXPECT_FALSE(hid.isHidReady(ready.key));
    EXPECT_TRUE(hid.isHidReady(other.key));
    // Puts the key in by hand, in place of handling the report that would do so.
    HidConfigProbe::ready(hid).insert(ready.key);
    EXPECT_TRUE(hid.isHidReady(ready.key));
}

// ---- firmware versions ----

TEST_F(HidConfigTest, SilentOrderIsAskedThreeTimesThenWarned)
{
    auto state = vn::sim::simModelPtzV2();
    state.versions = {{0, 0x0102}, {1, 0x0103}, {3, 0x0104}, {4, 0x0105}, {6, 0x0106}};  // order 2 never answers
    auto& cam = w.plug(0x00C7, state);
    auto& hid = w.make();
    hid.sendGetFirmwareVer(cam.key);
    ASSERT_TRUE(w.waitHead(cam, verHead(2), 1));
    for (int second : {6, 12}) {
        // Each order is asked again 6 s after its last request. In the first round the count is 6
        // / 6 = 1 until the last millisecond and then 2; in the second it is 12 / 6 = 2 and then
        // 3.
        w.advance(5999);
        EXPECT_EQ(HidRigWorld::countHead(cam, verHead(2)), second / 6) << second;
        w.advance(1);
        ASSERT_TRUE(w.waitHead(cam, verHead(2), second / 6 + 1)) << second;
    }
    // The third request has just gone out at 12 s. The warning belongs to the end of its own
    // waiting time, at 18 s, not to the moment of sending.
    EXPECT_FALSE(log.contains("timeout after retries"));
    w.advance(6000);
    EXPECT_TRUE(log.contains("[HidConfigManage] firmware version query timeout after retries deviceKey: " + cam.key +
                             " order: 2"));
    // After giving up, the order must stay quiet, and orders that answered were asked just once.
    // The query map ends empty, so nothing remains to be retried.
    w.advance(20000);
    EXPECT_EQ(HidRigWorld::countHead(cam, verHead(2)), 3);
    for (int order : {0, 1, 3, 4, 6})
        EXPECT_EQ(HidRigWorld::countHead(cam, verHead(order)), 1) << order;
    EXPECT_TRUE(HidConfigProbe::firmwareQueries(hid).isEmpty());
}

TEST_F(HidConfigTest, RetriedOrderAnsweredOnSecondTryJoinsTheCombinedVersion)
{
    auto state = vn::sim::simModelPtzV2();
    // The high byte is the first number and the two halves of the low byte are the others, so
    // 0x0203 reads as 2.0.3 and 0x0304 as 3.0.4.
    state.versions = {{0, 0x0102}, {2, 0x0203}, {3, 0x0304}};
    auto& cam = w.plug(0x0118, state);
    // Swallows the first answer only, so the retry succeeds.
    cam.camera->muteHead(verHead(3), 1);
    auto& hid = w.make();
    hid.sendGetFirmwareVer(cam.key);
    ASSERT_TRUE(waitUntil([&] {
        // The combined text appears before all parts are known: the order still outstanding shows
        // as 0.0.0 until its answer arrives.
        const auto r = w.record(cam);
        return r && r->firmwareConfig() && r->firmwareConfig()->firmwareVersion() == "1.0.2/2.0.3/0.0.0";
    })) << w.record(cam)->firmwareConfig().value_or(FirmwareConfig()).firmwareVersion().toStdString();
    w.advance(6000);
    ASSERT_TRUE(waitUntil([&] { return w.record(cam)->firmwareConfig()->firmwareVersion() == "1.0.2/2.0.3/3.0.4"; }));
    w.advance(12000);
    // Only the silent order was asked twice. An answer ends the retries for its own order and
    // leaves the others alone.
    EXPECT_EQ(HidRigWorld::countHead(cam, verHead(3)), 2);
    EXPECT_EQ(HidRigWorld::countHead(cam, verHead(0)), 1);
    EXPECT_EQ(HidRigWorld::countHead(cam, verHead(2)), 1);
    EXPECT_FALSE(log.contains("timeout after retries"));
}

TEST_F(HidConfigTest, R4710SkipsOrderZeroAndShowsItsDeviceVersion)
{
    auto state = vn::sim::simModelPtzV2();
    // The camera has no version for order 0, and this model must not be asked for it. The count of
    // 0 below checks that.
    state.versions = {{1, 0x0111}, {2, 0x0112}, {3, 0x0113}, {4, 0x0114}, {6, 0x0116}};
    state.deviceVersion = "3.4.5";
    auto& cam = w.plug(0x00DD, state);
    auto& hid = w.make();
    hid.initFirmwareVer(cam.key);
    ASSERT_TRUE(waitUntil([&] {
        // Waits for two separate answers: the device version, shown as the major version, and the
        // five module versions, recognised by the four slashes that join them.
        const auto r = w.record(cam);
        return r && r->firmwareConfig() && r->firmwareConfig()->majorVer() == "3.4.5" &&
               r->firmwareConfig()->firmwareVersion().count('/') == 4;
    }));
    EXPECT_EQ(HidRigWorld::countHead(cam, verHead(0)), 0);
    EXPECT_EQ(HidRigWorld::countHead(cam, {9, 1, 0, 0x0E}), 1);
    EXPECT_EQ(w.record(cam)->firmwareConfig()->firmwareVersion(), "1.1.1/1.1.2/1.1.3/1.1.4/1.1.6");
}

TEST_F(HidConfigTest, V1CameraGetsOneV1QueryAndKeepsItsVersionText)
{
    auto state = vn::sim::simModelV1();
    // V1 versions come as separate numbers, so the 10 stays whole in "2.10.5". A V2 version has
    // only half a byte for its second number.
    state.v1Versions = {{2, 10, 5}, {1, 2, 3}};
    auto& cam = w.plug(0x00F3, state);
    auto& hid = w.make();
    hid.sendGetFirmwareVer(cam.key);
    ASSERT_TRUE(log.waitFor("VnHidCmdV1Helper::CMD_GET_VER_VAL deviceKey: " + cam.key + " | ver: 2.10.5"));
    w.advance(20000);
    const auto requests = cam.camera->requests();
    // Counts all requests, not just those with the version head, after enough time for several
    // retries. V1 is asked once, without orders.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, (Bytes{7, 2, 9}));
    EXPECT_EQ(w.record(cam)->firmwareConfig()->firmwareVer(FirmwareModule(0)), "2.10.5");
}

TEST_F(HidConfigTest, V1LockRepliesLogTheStateTheyCarry)
{
    struct Row {
        quint8 cmd;
        const char* line;
    };
    const Row rows[] = {
        {110, "VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA_VAL deviceKey: %1 | sta: 1 | ret:"},
        {112, "VnHidCmdV1Helper::CMD_GET_EV_LOCK_STA_VAL deviceKey: %1 | sta: 1 | ret:"},
        {114, "VnHidCmdV1Helper::CMD_GET_FOCUS_LOCK_STA_VAL deviceKey: %1 | sta: 1 | ret:"},
        {113, "VnHidCmdV1Helper::CMD_SET_EV_LOCK_STA_VAL deviceKey: %1 | code: 1 | ret:"},
    };
    auto& cam = w.plug(0x00F3, vn::sim::simModelV1());
    w.make();
    for (const Row& row : rows) {
        // The encoder returns a list of reports, so all of them are injected in sequence. The one
        // payload byte, 1, has to turn up in the logged line.
        for (const Bytes& report : vn::sim::SimHidCamera::encodeV1({7, 6, row.cmd}, {1}))
            w.inject(cam, report);
        EXPECT_TRUE(log.waitFor(QString::fromLatin1(row.line).arg(cam.key))) << int(row.cmd);
    }
}

TEST_F(HidConfigTest, UpdateRootFlagsEveryUpgradableDevice)
{
    auto& a = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& b = w.plug(0x0118, vn::sim::simModelPtzV2(), "SN-B", 2);
    auto& hid = w.make();
    for (bool root : {false, true}) {
        w.updateRoot = root;
        for (auto* cam : {&a, &b}) {
            // The same version is set in both rounds, so only updateRoot can explain the changed
            // flag. It must apply to every plugged camera, not just to the first.
            hid.setFirmwareConfig(cam->key, FirmwareModule(0), 0x0102);
            EXPECT_EQ(w.record(*cam)->isNeedUpdateFireware(), root) << cam->key.toStdString() << root;
        }
    }
}

TEST_F(HidConfigTest, UpgradeStartsOnlyWithItsHandle)
{
    auto& cam = w.plug(0x0118, vn::sim::simModelPtzV2());
    bool handle = false;
    auto& hid = w.make(
        [&](HidConfigManage::Options& o) { o.takeUpgradeHandle = [&](const QString&, bool) { return handle; }; });
    QSignalSpy spy(&hid, &HidConfigManage::sigStartUpgradeFirmware);
    // Without the handle the call is refused and no start signal goes out; a signal here would
    // launch an upgrade that holds no handle.
    EXPECT_FALSE(hid.upgradeFirmware(cam.key));
    EXPECT_EQ(spy.size(), 0);
    handle = true;
    EXPECT_TRUE(hid.upgradeFirmware(cam.key));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][1].value<VnDeviceLocalInfo>().sn, "SN-1");
    // The handle is granted by now, so this refusal is due to the unknown key alone.
    EXPECT_FALSE(hid.upgradeFirmware("no-such-device"));
}

// ---- identity and power ----

TEST_F(HidConfigTest, AutoShutdownEncoding)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    // The first byte switches the timer on and the second carries the minutes, so two hours is {1,
    // 120, 0}. "Never" clears the switch but still sends 15 as minutes.
    const std::vector<std::pair<TimeType, Bytes>> cases{
        {Time_Never, {0, 15, 0}}, {Time_15Min, {1, 15, 0}}, {Time_1Hour, {1, 60, 0}}, {Time_2Hour, {1, 120, 0}}};
    int n = 0;
    for (const auto& [time, payload] : cases) {
        hid.sendSetAutoShutdownTime(cam.key, time);
        ASSERT_TRUE(w.waitHead(cam, {9, 0, 0, 2}, ++n));
        const auto reqs = cam.camera->requests();
        // Searches from the end for the latest request with this head, because the list also holds
        // those of earlier rounds.
        auto it = std::find_if(reqs.rbegin(), reqs.rend(), [](const auto& r) { return r.head == Bytes{9, 0, 0, 2}; });
        EXPECT_EQ(it->payload, payload) << int(time);
    }
}

TEST_F(HidConfigTest, AliasLengthLimitAndSetResult)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    // The camera never answers the alias command, so each result signal below comes from an
    // injected reply.
    cam.camera->muteHead({9, 1, 0, 0x0F}, -1);
    auto& hid = w.make();
    QSignalSpy result(&hid, &HidConfigManage::sigSetDeviceAliasResult);
    // 256 characters are refused before anything is sent; 255 is the most that the one-byte length
    // in front of the text can express.
    hid.sendSetDeviceAlias(cam.key, QString(256, QLatin1Char('a')));
    hid.sendSetDeviceAlias(cam.key, QString(255, QLatin1Char('b')));
    ASSERT_TRUE(w.waitHead(cam, {9, 1, 0, 0x0F}, 1));
    w.advance(100);
    EXPECT_EQ(HidRigWorld::countHead(cam, {9, 1, 0, 0x0F}), 1);
    // One length byte plus 255 characters. The first byte is 255, which also shows that the
    // request which went out was the second alias.
    EXPECT_EQ(cam.camera->requests().back().payload.size(), 256u);
    EXPECT_EQ(cam.camera->requests().back().payload[0], 255);
    EXPECT_EQ(result.size(), 0);

    struct Case {
        quint8 status;
        bool success;
        int readBacks;
    };
    int reads = 0;
    // A successful set is followed by one read of the alias, a failed one by none. The expected
    // count is cumulative and stays at 1 through the second case.
    for (const Case& c : {Case{0x20, true, 1}, Case{0x21, false, 0}}) {
        result.clear();
        w.inject(cam, v2Reply({9, 1, 0, 0x0F}, {c.status}));
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0][1].toBool(), c.success);
        reads += c.readBacks;
        if (c.readBacks) {
            ASSERT_TRUE(w.waitHead(cam, {9, 1, 0, 0x10}, reads));
        }
        w.advance(100);
        EXPECT_EQ(HidRigWorld::countHead(cam, {9, 1, 0, 0x10}), reads);
    }
}

TEST_F(HidConfigTest, SerialNumberRequestsPerProtocol)
{
    auto& v1 = w.plug(0x00F3, vn::sim::simModelV1(), "SN-1", 1);
    auto& v2 = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-2", 2);
    auto& hid = w.make();
    hid.sendGetPackageSn(v1.key);
    hid.sendGetPackageSn(v2.key);
    ASSERT_TRUE(w.waitHead(v1, {7, 2, 0x12}, 1));
    // V2 asks three units, one request each. Advancing afterwards gives a surplus request the
    // chance to appear, and the V1 camera must still have only one.
    ASSERT_TRUE(waitUntil([&] { return v2.camera->requests().size() == 3; }));
    w.advance(100);
    EXPECT_EQ(v1.camera->requests().size(), 1u);
    std::vector<Bytes> heads;
    for (const auto& r : v2.camera->requests())
        heads.push_back(r.head);
    // The type bytes 0x01, 0x21 and 0x41 are orders 0, 1 and 2 in the upper three bits.
    EXPECT_EQ(heads, (std::vector<Bytes>{{9, 1, 0, 3}, {9, 0x21, 0, 3}, {9, 0x41, 0, 3}}));
    // The package serial number is the main unit's, whatever order the answers come in.
    w.inject(v2, v2Reply({9, 1, 0, 3}, {'M', 'A', 'I', 'N'}));
    // Arrives after the main unit's number and must not overwrite it.
    w.inject(v2, v2Reply({9, 0x41, 0, 3}, {'S', 'U', 'B', '2'}));
    EXPECT_EQ(w.record(v2)->packageSn(), "MAIN");
}

TEST_F(HidConfigTest, ClockTextMatchesDateInTheSameZone)
{
    // Set in the environment so that the child process inherits the zone, and followed by tzset so
    // that this process uses it too. Both are undone at the end because later tests may share the
    // process.
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    const qint64 epoch = 1709615229;  // 2024-03-05 14:07:09 in Tokyo
    vn::test::ChildProcess date;
    ASSERT_TRUE(date.start("date", {"-d", QStringLiteral("@%1").arg(epoch), "+%Y-%m-%d %H:%M:%S"}));
    ASSERT_TRUE(date.waitForFinished());
    const QByteArray expected = date.readAllStandardOutput().trimmed();
    // Checks the reference itself first, so a date tool without this zone fails here and not as a
    // wrong camera payload.
    ASSERT_EQ(expected, "2024-03-05 14:07:09");
    vn::ManualClock wall(epoch * 1000);
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    // The wall clock is an option apart from the rig's clock, in milliseconds, hence the factor
    // 1000 above.
    auto& hid = w.make([&](HidConfigManage::Options& o) { o.wallClock = wall.clock(); });
    hid.sendSetRtcTime(cam.key);
    ASSERT_TRUE(w.waitHead(cam, {9, 8, 1, 6}, 1));
    const Bytes payload = cam.camera->requests().back().payload;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size())), expected);
    qunsetenv("TZ");
    tzset();
}

// ---- device mode ----

TEST_F(HidConfigTest, ModeReadbackAfterSet)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    const Bytes get{9, 1, 1, 1};
    auto& hid = w.make();
    // The set's reply comes: one read, from the reply.
    hid.sendSetDeviceMode(cam.key, DeviceMode::Tracking);
    ASSERT_TRUE(w.waitHead(cam, get, 1));
    // Passes the 800 ms at which the fallback would be due. The read triggered by the reply must
    // have cancelled it, so the count stays at 1.
    w.advance(800);
    w.advance(100);
    EXPECT_EQ(HidRigWorld::countHead(cam, get), 1);
    EXPECT_FALSE(log.contains("fallback after SET"));
    // No reply: two sets within 800 ms arm one read, at 800 ms.
    cam.camera->muteHead({9, 1, 1, 0}, -1);
    hid.sendSetDeviceMode(cam.key, DeviceMode::Privacy);
    w.advance(400);
    hid.sendSetDeviceMode(cam.key, DeviceMode::Manual);
    // One set from the first part and two from this one. All three have reached the camera before
    // the deadline is tested.
    ASSERT_TRUE(w.waitHead(cam, {9, 1, 1, 0}, 3));
    // 400 + 399 = 799 ms after the first of the two sets. The read comes at 800 ms, so the second
    // set neither moves the deadline nor adds a read of its own.
    w.advance(399);
    EXPECT_EQ(HidRigWorld::countHead(cam, get), 1);
    w.advance(1);
    ASSERT_TRUE(w.waitHead(cam, get, 2));
    EXPECT_TRUE(log.contains("[HID][Send] GET_DEVICE_MODE fallback after SET, deviceKey= " + cam.key));
    w.advance(2000);
    EXPECT_EQ(HidRigWorld::countHead(cam, get), 2);
}

TEST_F(HidConfigTest, StandbyPollWhileLastModeIsPrivacy)
{
    auto state = vn::sim::simModelPtzV2();
    // The simulated camera reports standby to each read, which keeps the poll going until its
    // state is changed below.
    state.deviceMode = 3;
    auto& cam = w.plug(0x00C7, state);
    const Bytes get{9, 1, 1, 1};
    auto& hid = w.make();
    w.control->setDeviceModeConfig(cam.key, DeviceMode::Privacy);
    w.inject(cam, v2Reply(get, {3}));
    // Standby is kept in a flag of its own: the reply sets it and the stored mode remains Privacy.
    EXPECT_TRUE(w.record(cam)->deviceCtrlConfig()->isStandby);
    EXPECT_EQ(w.record(cam)->deviceCtrlConfig()->deviceMode, DeviceMode::Privacy);
    for (int n = 1; n <= 3; ++n) {
        // Polls come at 800 ms intervals, each checked one millisecond early and then on time.
        w.advance(799);
        EXPECT_EQ(HidRigWorld::countHead(cam, get), n - 1);
        w.advance(1);
        ASSERT_TRUE(w.waitHead(cam, get, n));
        // The answer to one poll arms the next. Moving the clock before that answer is handled
        // would start the next interval too late.
        ASSERT_TRUE(waitUntil([&] { return HidConfigProbe::standbyPoll(hid).contains(cam.key); }));
    }
    // The camera leaves standby. The next poll is still due, reads mode 0, stores Manual and arms
    // no further one, so the count ends at 4.
    auto s = cam.camera->state();
    s.deviceMode = 0;
    cam.camera->setState(s);
    w.advance(800);
    ASSERT_TRUE(w.waitHead(cam, get, 4));
    ASSERT_TRUE(waitUntil([&] { return !w.record(cam)->deviceCtrlConfig()->isStandby; }));
    EXPECT_EQ(w.record(cam)->deviceCtrlConfig()->deviceMode, DeviceMode::Manual);
    w.advance(3000);
    EXPECT_EQ(HidRigWorld::countHead(cam, get), 4);
    // Standby while the last mode is not privacy arms nothing.
    w.inject(cam, v2Reply(get, {3}));
    EXPECT_TRUE(w.record(cam)->deviceCtrlConfig()->isStandby);
    EXPECT_FALSE(HidConfigProbe::standbyPoll(hid).contains(cam.key));
}

TEST_F(HidConfigTest, StandbyPollIsOnePerDevice)
{
    auto& a = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-1", 1);
    auto& b = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-2", 2);
    const Bytes get{9, 1, 1, 1};
    auto& hid = w.make();
    // The reads go unanswered: only the injected standby answers arm a poll.
    a.camera->muteHead(get, -1);
    b.camera->muteHead(get, -1);
    w.control->setDeviceModeConfig(a.key, DeviceMode::Privacy);
    w.control->setDeviceModeConfig(b.key, DeviceMode::Privacy);
    // Counts send lines in the log, which name the device key and so separate two cameras of the
    // same model.
    const auto reads = [&](const RigCamera& c) { return log.count("[HID][Send] GET_DEVICE_MODE deviceKey= " + c.key); };
    // At 0 and 400 ms: standby from A, A again, B; at 800 ms A's poll is over and A answers standby again.
    struct Step {
        const char* what;
        qint64 advanceMs;
        RigCamera* standby;  // answers standby after the advance, or none
        int readsA, readsB;
    };
    // A is armed at 0 ms and its second reply at 400 ms doesn't postpone the read at 800 ms. B is
    // armed at 400 ms and read at 1200 ms, independent of A. A is armed again at 800 ms and read
    // at 1600 ms. Steps that advance by 0 only run queued work.
    const std::vector<Step> steps{
        {"A standby", 0, &a, 0, 0},
        {"A again while armed", 400, &a, 0, 0},
        {"B while A armed", 0, &b, 0, 0},
        {"A's poll not yet", 399, nullptr, 0, 0},
        {"A's poll at 800 ms", 1, nullptr, 1, 0},
        {"A polled again", 0, &a, 1, 0},
        {"B's poll not yet", 399, nullptr, 1, 0},
        {"B's poll at 1200 ms", 1, nullptr, 1, 1},
        {"A's second poll", 400, nullptr, 2, 1},
        {"nothing more", 2000, nullptr, 2, 1},
    };
    for (const Step& s : steps) {
        w.advance(s.advanceMs);
        if (s.standby)
            w.inject(*s.standby, v2Reply(get, {3}));
        EXPECT_EQ(reads(a), s.readsA) << s.what;
        EXPECT_EQ(reads(b), s.readsB) << s.what;
    }
    // A poll removes its entry when it fires. With no answers coming back, none is left at the
    // end.
    EXPECT_TRUE(HidConfigProbe::standbyPoll(hid).isEmpty());
}

TEST_F(HidConfigTest, PrivacyTimeAndModeValues)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    hid.sendSetPrivacyTriggerTime(cam.key, Time_10Sec);
    ASSERT_TRUE(w.waitHead(cam, {9, 2, 1, 0}, 1));
    // The time goes out as four bytes, low byte first, so 10 seconds is 0x0A followed by zeros.
    EXPECT_EQ(cam.camera->requests().front().payload, (Bytes{0x0A, 0, 0, 0}));
    // A reported 7 is stored as 0, while 6 and 1 are kept unchanged.
    for (const auto& [reported, stored] : std::vector<std::pair<quint8, quint8>>{{7, 0}, {6, 6}, {1, 1}}) {
        w.inject(cam, v2Reply({9, 1, 1, 1}, {reported}));
        EXPECT_EQ(quint8(*w.record(cam)->deviceCtrlConfig()->deviceMode), stored) << int(reported);
    }
}

// ---- focus, metering, orientation ----

TEST_F(HidConfigTest, ChosenAreaWithoutAreaSendsTheWholePicture)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    hid.sendSetFocusMode(cam.key, FocusMode::Custom, SquareInfo{});
    hid.sendSetFocusMode(cam.key, FocusMode::Center, SquareInfo{});
    ASSERT_TRUE(w.waitHead(cam, {9, 4, 0, 1}, 2));
    std::vector<Bytes> payloads;
    for (const auto& r : cam.camera->requests())
        if (r.head == Bytes{9, 4, 0, 1})
            payloads.push_back(r.payload);
    // An empty area in Custom mode would select nothing, so it is replaced by 0, 0, 255, 255.
    // Center needs no area and sends the zeros as they are, without a warning.
    EXPECT_EQ(payloads, (std::vector<Bytes>{{2, 0, 0, 255, 255}, {0, 0, 0, 0, 0}}));
    EXPECT_EQ(
        log.count("[HidConfigManage] sendSetFocusMode: User mode with empty square, fallback to full-frame: " + cam.key,
                  QtWarningMsg),
        1);
}

TEST_F(HidConfigTest, FocusReplyStoresTheAreaOnlyForTheChosenArea)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    w.inject(cam, v2Reply({9, 4, 0, 2}, {2, 10, 20, 30, 40}));
    // Mode 1 arrives with other numbers in the area bytes. The mode is stored, but the area chosen
    // before stays, so switching modes doesn't lose it.
    w.inject(cam, v2Reply({9, 4, 0, 2}, {1, 50, 60, 70, 80}));
    auto cfg = *w.record(cam)->deviceCtrlConfig();
    EXPECT_EQ(cfg.focusMode, FocusMode::Face);
    EXPECT_EQ(cfg.focusSquare, (SquareInfo{10, 20, 30, 40}));
    // Mode and three of four area values: 8 + 4 bytes. The reply is dropped whole, so not even its
    // mode is taken over.
    w.inject(cam, v2Reply({9, 4, 0, 2}, {2, 1, 2, 3}));  // 12 bytes
    EXPECT_EQ(w.record(cam)->deviceCtrlConfig()->focusMode, FocusMode::Face);
}

TEST_F(HidConfigTest, LegacyVerticalFlipGetIsOneFixedReport)
{
    auto& cam = w.plug(0x009B, vn::sim::simModelLegacy());
    auto& hid = w.make();
    // Both kinds of request lead to the same 32-byte report. The test compares raw writes because
    // the entire report, padding included, has to match.
    hid.sendGetReverseSta(cam.key, ReverseType::Vertical);
    hid.sendGetReverseSta(cam.key, ReverseType::ReversePtz);
    ASSERT_TRUE(waitUntil([&] { return cam.device->writeCount() == 2; }));
    Bytes expected{7, 6, 0x35, 0};
    expected.resize(32);
    for (const auto& report : cam.device->writes())
        EXPECT_EQ(report.bytes, expected);
}

TEST_F(HidConfigTest, UvcFlipWritesTheWantedStateAndReportsTheCamerasOwn)
{
    auto& cam = w.plug(0x00E1, vn::sim::simModelWebcamV2(), "SN-1", 3);
    auto uvc = std::make_shared<FakeUvcCtrl>();
    bool hasUvc = true;
    auto& hid = w.make([&](HidConfigManage::Options& o) {
        // Checks that the index given to plug is the one used to find the UVC control. The result
        // depends on hasUvc at call time, so the control can be taken away later.
        o.uvcCtrl = [&](quint32 index) -> std::shared_ptr<UsbUvcCtrl> {
            EXPECT_EQ(index, 3u);
            return hasUvc ? uvc : nullptr;
        };
    });
    QSignalSpy spy(&hid, &HidConfigManage::sigGetReverseSta);
    struct Case {
        long current;
        ReverseType type;
        quint8 sta;
        long readOffset;  // what the camera keeps differs from what it was given
        long written;
        bool reported;
    };
    // Bit 0 is horizontal and bit 1 vertical, and only the requested bit may change: 3 with
    // horizontal off is written as 2, and 1 with vertical on as 3. In the last row the camera
    // reads back 3 - 2 = 1, so vertical is reported as off although it was asked for.
    const Case cases[] = {
        {3, ReverseType::Horizontal, 1, 0, 3, true},  // already on: stays on
        {3, ReverseType::Horizontal, 0, 0, 2, false},
        {0, ReverseType::Vertical, 1, 0, 2, true},
        {1, ReverseType::Vertical, 1, -2, 3, false},  // the camera did not take it
    };
    for (const Case& c : cases) {
        spy.clear();
        uvc->configure(UvcKind::Roll, {c.current, 1, 0, c.readOffset});
        uvc->clearCalls();
        hid.sendSetReverseSta(cam.key, c.type, c.sta);
        EXPECT_TRUE(uvc->calls().contains(QStringLiteral("set %1 %2 0").arg(quint16(UvcKind::Roll)).arg(c.written)))
            << uvc->calls().join(',').toStdString();
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].value<ReverseType>(), c.type);
        EXPECT_EQ(spy[0][1].toBool(), c.reported) << c.current << int(c.sta);
    }
    // This model flips through UVC alone, so no HID flip request may accompany it.
    EXPECT_EQ(HidRigWorld::countHead(cam, {9, 4, 0, 8}), 0);
    // No roll control: nothing is announced.
    hasUvc = false;
    spy.clear();
    hid.sendSetReverseSta(cam.key, ReverseType::Horizontal, 1);
    // Without a control there is no state to read back, so a signal here would announce a flip
    // that nobody confirmed.
    EXPECT_EQ(spy.size(), 0);
    EXPECT_TRUE(log.contains("[HidConfigManage] sendSetReverseSta: no UVC roll control"));
}

TEST_F(HidConfigTest, ZoomReportRereadsZoomTwice)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-1", 4);
    std::vector<std::pair<qint64, quint32>> reads;
    auto& hid = w.make([&](HidConfigManage::Options& o) {
        o.loadSingleUvcParam = [&](const QString&, quint32 index, FilterParamKey key) {
            EXPECT_EQ(key, FilterParamKey::Zoom);
            // Keeps the manual clock's time with each read, so the test can check when it happened
            // and not just how often.
            reads.emplace_back(w.clock.nowMs(), index);
        };
    });
    (void)hid;
    const qint64 t0 = w.clock.nowMs();
    w.inject(cam, v2Reply({9, 4, 3, 18}, {1}));
    // The first read comes with the report itself. The second is due 500 ms later and must not
    // have happened at 499.
    w.advance(499);
    EXPECT_EQ(reads.size(), 1u);
    w.advance(1);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], std::make_pair(t0, 4u));
    EXPECT_EQ(reads[1], std::make_pair(t0 + 500, 4u));
}

// ---- secrets ----

TEST_F(HidConfigTest, NoWifiPasswordInAnyLogLine)
{
    auto& cam = w.plug(0x00DD, vn::sim::simModelPtzV2());
    w.make();
    const std::string password = "Pa55-Secret-Key";
    Bytes payload{1, 0, 6, 'H', 'o', 'm', 'e', 'N', 'e', 't', quint8(password.size())};
    payload.insert(payload.end(), password.begin(), password.end());
    // The same payload goes in under two different heads, since each is a separate path on which
    // the bytes could reach the log.
    w.inject(cam, v2Reply({9, 6, 1, 9}, payload));
    w.inject(cam, v2Reply({9, 0x26, 1, 1}, payload));
    // Proves that the replies got as far as parsing. Without this, a log free of the password
    // would say nothing.
    EXPECT_TRUE(log.contains("[HID][Parse] begin deviceKey= " + cam.key));
    // A dump of the raw bytes would reveal the password as spaced hex pairs, so that form is
    // searched for as well as the plain text.
    const QByteArray hex = QByteArray::fromStdString(password).toHex(' ');
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(QString::fromStdString(password))) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(hex))) << line.toStdString();
    }
}

}  // namespace
