// The device view's HID commands recorded by a simulated HID camera: the set-up
// queries, the direct PTZ and device-mode commands with the direction debounce and
// the move block, the meter and focus ways, the flip debounce and the update queue.
// Command heads are the protocol's numbers.
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

using vn::sim::Bytes;

namespace {

// Drives a real VnDeviceViewController against an in-memory HID camera and checks both directions:
// which commands reach the camera, in what order and with what payload, and what a fed report
// changes in the controller. A Rig wires the fakes, a manual clock and the simulated channel
// together. Sends arrive asynchronously, so tests read them through settled(), which uses a marker
// query as a fence, while debounced sends go out only once the test has advanced the clock.
// Reports to the controller do not travel over the channel: feed() and the tests hand them
// straight to onHidDataRecv.
class FakeModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
};

// Stands in for the USB side. The device argument of getUsbHidCtrl is ignored, so a camera key
// that is not in the list still sends to the one simulated camera.
class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    std::shared_ptr<UsbHidCtrl> hid;
    // Set to false before the set-up, this makes the controller hold the camera back.
    // initHidConfig then just notes the key, so the test itself has to emit sigHidReady.
    bool ready = true;
    QStringList handshakes;
    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return ready; }
    void initHidConfig(const QString& key) override { handshakes << key; }
    // Returns 0 and fills `out` on a match; on -1 `out` is left as it was.
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override
    {
        for (const auto& d : usb)
            if (d.index == index) {
                out = d;
                return 0;
            }
        return -1;
    }
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice&) override { return hid; }
};

// Copies the bytes instead of casting, because the float starts at offset 1 of a payload and may
// be unaligned. A payload too short for four bytes gives 0 instead of a read past its end.
float floatAt(const Bytes& b, size_t at)
{
    float f = 0;
    if (b.size() >= at + 4)
        std::memcpy(&f, b.data() + at, 4);
    return f;
}

// The head with the function type of the type byte (its low nibble); the sender may put
// a device type in the high nibble.
Bytes command(const Bytes& head)
{
    // Works on a copy, so the recorded request keeps its full head. A head {9, 0x14, 0, 2} becomes
    // {9, 4, 0, 2} and compares equal to the literals in the tests.
    Bytes h = head;
    if (h.size() > 1)
        h[1] &= 0x0F;
    return h;
}

// Drops the payloads so that a whole sequence can be compared in one expectation; payloads are
// checked by position afterwards.
std::vector<Bytes> heads(const std::vector<vn::sim::SimHidRequest>& r)
{
    std::vector<Bytes> out;
    for (const auto& x : r)
        out.push_back(command(x.head));
    return out;
}

// A V2 gimbal camera (product id 0x00C0) behind a real HID channel.
struct Rig {
    QTemporaryDir dir;
    // The controller's options take a copy of this clock, yet the tests advance this one: the
    // copies share one time.
    vn::ManualClock clock;
    FakeModels models;
    FakeServices services;
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidCamera> camera;
    std::unique_ptr<VnDeviceViewController> c;
    std::mutex repliesMutex;
    std::vector<QByteArray> replies;  // what the camera answered, in order

    explicit Rig(quint16 pid = 0x00C0, vn::sim::SimCameraState state = vn::sim::simModelPtzV2())
    {
        // The provider is process-wide, so it is installed before the controller exists and
        // cleared again in the destructor. Version 2 for all ids matches the V2 receive state
        // machine given to the channel below.
        VnHidCmdHelper::setHidProtocolVerProvider([](quint16, quint16) { return quint16(2); });
        auto device = backend.addDevice("/dev/hidraw7", 11734, pid, L"CAM", 0xFF00);
        camera = std::make_shared<vn::sim::SimHidCamera>(std::move(state));
        camera->attach(device);
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        // The empty callback drops what the camera answers over the channel, so the controller
        // sees no replies except those a test feeds by hand.
        services.hid = UsbHidCtrlFactory::fromDevice(
            backend.openPath("/dev/hidraw7"), std::make_shared<VnHidCmdV2RecvFsm>(),
            [](quint16, quint16, std::string, const char*, size_t) {}, {}, timing);
        VnUsbDevice d;
        d.index = 5;
        d.vendorId = 11734;
        d.productId = pid;
        d.serialNumber = "CAM";
        services.usb = {d};
        VnDeviceSetting s;
        s.order = 1;
        s.index = 5;
        // The key is product id, vendor id and serial number in decimal: 0x00C0 is 192, which
        // gives the "192_11734_CAM" used in the tests. Key and index must agree with the USB
        // device above for the controller to match the two.
        s.serialNumber = QStringLiteral("%1_11734_CAM").arg(pid);
        s.isPresent = true;
        models.settings = {{1, s}};
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
    }
    ~Rig()
    {
        // The controller goes first because it was given plain pointers to the fakes and uses the
        // HID channel. Leaving the provider installed would carry protocol version 2 into later
        // tests.
        c.reset();
        services.hid.reset();
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }
    // Records the channel and waits until the set-up's queries have arrived.
    void setUp()
    {
        c->setControledDeviceIndex(5);
        c->initHidConfig(services.usb[0].serialNumber.c_str(), 5, 0);
        // Seven queries and the light colour; a gimbal camera adds seven more.
        EXPECT_TRUE(waitFor(services.usb[0].productId == 0x00C0 ? 15 : 8));
        // Without this the set-up's queries would be counted among the commands a test checks.
        camera->clearRequests();
    }
    // A lower bound: it proves that `count` requests have arrived, not that no more will follow.
    // Exact checks go through settled().
    bool waitFor(size_t count)
    {
        return vn::test::waitUntil([&] { return camera->requests().size() >= count; });
    }
    // Sends a query as a marker and waits for it: whatever was sent before it has arrived.
    // Returns those and starts a fresh record.
    std::vector<vn::sim::SimHidRequest> settled()
    {
        const Bytes marker{9, 5, 0, 1};
        // The record must have grown past this size and end in the marker, so a denoise query left
        // from earlier cannot be taken for the new one.
        const size_t before = camera->requests().size();
        c->getDenoiseSta(5);
        // Sends go out in order: once the marker is in, so is everything before it.
        EXPECT_TRUE(vn::test::waitUntil([&] {
            const auto r = camera->requests();
            return r.size() > before && command(r.back().head) == marker;
        }));
        auto r = camera->requests();
        camera->clearRequests();
        // The marker itself is removed: two commands and the marker make a record of three, of
        // which two are returned. An empty result therefore means that nothing was sent.
        r.pop_back();
        return r;
    }
};

TEST(DeviceViewHid, SetUpOfAGimbalCameraQueriesItsSettingsInOrder)
{
    Rig r;
    r.c->setControledDeviceIndex(5);
    r.camera->clearRequests();
    r.c->initHidConfig("192_11734_CAM", 5, 0);
    ASSERT_TRUE(r.waitFor(15));
    // {9, 3, 1, 22} appears three times, once for each preset slot, and {9, 4, 0, 7} twice, once
    // for each flip axis. Heads alone cannot tell these apart, so the payloads are checked below
    // by their positions in this list.
    const std::vector<Bytes> expected{
        {9, 4, 0, 2},  {9, 4, 0, 7},  {9, 4, 0, 7}, {9, 4, 0, 14}, {9, 5, 0, 4},
        {9, 4, 0, 10}, {9, 4, 0, 12}, {9, 2, 2, 3}, {9, 3, 1, 22}, {9, 1, 1, 1},
        {9, 2, 1, 1},  {9, 3, 1, 22}, {9, 4, 2, 1}, {9, 3, 1, 22}, {9, 3, 1, 20},
    };
    const auto got = r.camera->requests();
    EXPECT_EQ(heads(got), expected);
    // Flip queries: horizontal then vertical; preset slots 1, 2, 3; gesture type 2.
    EXPECT_EQ(got[1].payload.at(0), 1);
    EXPECT_EQ(got[2].payload.at(0), 2);
    EXPECT_EQ(got[8].payload.at(0), 1);
    EXPECT_EQ(got[11].payload.at(0), 2);
    EXPECT_EQ(got[13].payload.at(0), 3);
    EXPECT_EQ(got[12].payload.at(0), 2);
    // Index 0 resolves to the controlled device, here 5.
    EXPECT_EQ(r.c->getHidCtrlByDeviceIndex(0), r.services.hid);
}

TEST(DeviceViewHid, ControllingAGimbalCameraSendsItsEightQueries)
{
    Rig r;
    r.setUp();
    // The set-up left device 5 controlled. Moving to 0 first makes the later call a real change of
    // device.
    r.c->setControledDeviceIndex(0);
    r.camera->clearRequests();
    r.c->setControledDeviceIndex(5);
    const auto got = r.settled();
    const std::vector<Bytes> expected{{9, 3, 1, 22}, {9, 1, 1, 1},  {9, 2, 1, 1},  {9, 3, 1, 22},
                                      {9, 4, 2, 1},  {9, 3, 1, 22}, {9, 3, 1, 20}, {9, 4, 0, 7}};
    // Guards the iterator arithmetic below: with fewer than eight requests, end minus eight would
    // lie before the beginning.
    ASSERT_GE(got.size(), expected.size());
    // The view's own re-lock queries may come first; the eight close the change.
    const std::vector<vn::sim::SimHidRequest> tail(got.end() - expected.size(), got.end());
    EXPECT_EQ(heads(tail), expected);
    // The closing flip query carries 4, whereas the flip queries of the set-up carry 1 and 2.
    EXPECT_EQ(tail.back().payload.at(0), 4);
}

// The moves come at 0, 50 and 100 ms and each restarts the 200 ms wait, so nothing has gone out at
// 299 ms and one command goes out at 300 ms. The steps are not added up: 5 + 5 - 5 would give 5,
// but the camera gets the last move, -5. The payload is an axis byte followed by a float.
TEST(DeviceViewHid, DirectionBurstSendsTheLastMoveAfterTheDebounceAndStopGoesHomeAtOnce)
{
    Rig r;
    r.setUp();
    r.c->updateRelativePos(Direct_PitchPlus, 5.0f);
    r.clock.advance(50);
    r.c->updateRelativePos(Direct_PitchPlus, 5.0f);
    r.clock.advance(50);
    r.c->updateRelativePos(Direct_PitchMinus, 5.0f);
    r.clock.advance(199);
    EXPECT_TRUE(r.settled().empty());
    r.camera->clearRequests();
    r.clock.advance(1);
    auto got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 3, 1, 25}));
    EXPECT_EQ(got[0].payload.at(0), 2);  // pitch
    EXPECT_FLOAT_EQ(floatAt(got[0].payload, 1), -5.0f);

    r.camera->clearRequests();
    // A stop ignores the step of 5 and needs no clock advance. It uses another command than the
    // relative move and sends one for pitch, then one for yaw.
    r.c->updateRelativePos(Direct_Stop, 5.0f);
    got = r.settled();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 3, 1, 0}));
    EXPECT_EQ(command(got[1].head), (Bytes{9, 3, 1, 0}));
    EXPECT_EQ(got[0].payload.at(0), 2);
    EXPECT_FLOAT_EQ(floatAt(got[0].payload, 1), 0.0f);
    EXPECT_EQ(got[1].payload.at(0), 1);
}

TEST(DeviceViewHid, TrackingOrPrivacyBlocksRemoteMovesOfTheGimbalCamera)
{
    Rig r;
    r.setUp();
    QSignalSpy preset(r.c.get(), &VnDeviceViewController::sigCycleTogglePresetPos);
    // Both modes are tried without settling in between; the one check after the loop covers the
    // two of them.
    for (quint8 mode : {1, 2}) {
        r.c->getHidConfigImpl(0).setDeviceMode(DeviceMode(mode));
        // Reads true in both modes in which the moves are blocked.
        EXPECT_TRUE(r.c->isEnabledClounPlatform());
        r.c->onUpdateRelativePos(Direct_YawPlus);
        r.c->onSwitchPresetPosForHotkey(2);
        // 300 ms is longer than the 200 ms debounce, so a move that was merely delayed, not
        // blocked, would show up in the record.
        r.clock.advance(300);
    }
    EXPECT_TRUE(r.settled().empty());
    EXPECT_EQ(preset.count(), 0);
    r.c->getHidConfigImpl(0).setDeviceMode(DeviceMode(0));
    // Mode 0 lifts the block. This slot takes no step, and the camera receives 1.0 degree-less as
    // a plain float after the yaw byte.
    r.c->onUpdateRelativePos(Direct_YawPlus);
    r.clock.advance(200);
    const auto got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload.at(0), 1);  // yaw
    EXPECT_FLOAT_EQ(floatAt(got[0].payload, 1), 1.0f);
    // The preset switch is announced at once, with no debounce to wait for.
    r.c->onSwitchPresetPosForHotkey(2);
    EXPECT_EQ(preset.count(), 1);
}

TEST(DeviceViewHid, PresetButtonCyclesAndDeviceModeLandsInTheRecord)
{
    Rig r;
    r.setUp();
    QSignalSpy preset(r.c.get(), &VnDeviceViewController::sigCycleTogglePresetPos);
    // The signal carries the slot to go to next: 2 leads to 3, 3 wraps to 0, and 255 leads to 0 as
    // well.
    for (quint8 index : {2, 3, 255}) {
        r.c->setPresetBtnIndex(index);
        r.c->onSwitchPresetPos(0);
    }
    ASSERT_EQ(preset.count(), 3);
    EXPECT_EQ(preset[0][0].value<quint8>(), 3);
    EXPECT_EQ(preset[1][0].value<quint8>(), 0);
    EXPECT_EQ(preset[2][0].value<quint8>(), 0);

    // The 5 ends up in the payload and in the remembered index; the third argument, 9, appears in
    // neither.
    r.c->setPresetPosMode(DefaultPosMode::User, 5, 9);
    EXPECT_EQ(r.c->getLastPresetModeIndex(), 5);
    r.c->onSetActiveDeviceMode(DeviceMode(1), 5);
    const auto got = r.settled();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 3, 1, 21}));
    EXPECT_EQ(got[0].payload, (Bytes{5, 1}));
    EXPECT_EQ(command(got[1].head), (Bytes{9, 1, 1, 0}));
    EXPECT_EQ(got[1].payload, (Bytes{1}));
    // The mode is in the record although no reply has been fed: sending it is enough.
    EXPECT_EQ(r.c->getDevicesMap().first().hidConfig->getDeviceMode(), DeviceMode(1));
}

TEST(DeviceViewHid, MeterWayThenItsQueueStepAndNoneSendsNothing)
{
    Rig r;
    r.setUp();
    // Two steps are queued so that the test can tell a call that works off the front entry from
    // one that leaves the queue alone or empties it.
    r.c->setHidSyncQueue({{13, 0}, {8, 1}});
    r.c->setToogleMeterMode(FocusWay::None, 5);
    EXPECT_TRUE(r.settled().empty());
    EXPECT_EQ(r.c->getHidSyncQueue().size(), 2);
    // Besides the meter command, this runs the step at the front of the queue and removes it. {13,
    // 0} becomes the second command and {8, 1} stays for later.
    r.c->setToogleMeterMode(FocusWay::Face, 5);
    const auto got = r.settled();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 4, 0, 3}));
    EXPECT_EQ(got[0].payload, (Bytes{1, 0, 0, 0, 0}));
    // Step 13 switches the focus lock off.
    EXPECT_EQ(command(got[1].head), (Bytes{9, 4, 0, 13}));
    EXPECT_EQ(got[1].payload.at(0), 0);
    EXPECT_EQ(r.c->getHidSyncQueue(), (QList<std::pair<int, quint8>>{{8, 1}}));
}

TEST(DeviceViewHid, UpdateQueueSteps)
{
    Rig r;
    r.setUp();
    QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
    r.c->syncUpdateHid(3, 0);  // empty: nothing
    r.c->setHidSyncQueue({{4, 0}});
    // Running step 4 leaves its entry in the queue: syncUpdateHid carries out a step but does not
    // remove it. The payload {1, 0} names preset slot 1 and the queued value 0, and the slot is
    // remembered as the last one.
    r.c->syncUpdateHid(3, 0);
    auto got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 3, 1, 21}));
    EXPECT_EQ(got[0].payload, (Bytes{1, 0}));
    EXPECT_EQ(r.c->getHidSyncQueue(), (QList<std::pair<int, quint8>>{{4, 0}}));
    EXPECT_EQ(r.c->getLastPresetPosIndex(), 1u);

    r.c->setHidSyncQueue({{16, 0}});
    r.c->syncUpdateHid(3, 0);
    // Step 16 sends nothing to wait for; its completion signal arrives through the event loop,
    // hence the wait of up to two seconds.
    ASSERT_TRUE(done.wait(2000));
    EXPECT_EQ(done[0][0].value<VnDeviceViewController::ResetType>(), VnDeviceViewController::ResetAssistant);
    EXPECT_EQ(r.c->getHidSyncQueue().size(), 1);
    r.c->setHidSyncQueue({});
    // With an empty queue the step number does not matter. Events are processed before the count
    // is read, as a queued signal would otherwise go unnoticed.
    r.c->syncUpdateHid(17, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
}

TEST(DeviceViewHid, TwoVerticalFlipsWithin200MsSendOneAfterTheMirrorGoesOff)
{
    Rig r;
    r.setUp();
    // The mirror starts switched on so that its switching off can be observed.
    r.c->setIsVerticalFlip(true);
    QStringList order;
    QObject::connect(r.c.get(), &VnDeviceViewController::sigVerticalFlipToggled,
                     [&](bool on) { order << QStringLiteral("mirror %1").arg(int(on)); });
    r.c->setToogleReverseSta(ReverseType::Vertical, false, 5);
    r.clock.advance(100);
    r.c->setToogleReverseSta(ReverseType::Vertical, true, 5);
    // The first call switches the mirror off and announces it; the second finds it off already and
    // stays silent.
    EXPECT_EQ(order, QStringList{"mirror 0"});
    EXPECT_FALSE(r.c->getIsVerticalFlip());
    // The flips came at 0 and 100 ms, so the wait ends at 300 ms; this stops at 299. The command
    // then sent, {2, 1}, is the vertical axis with the value asked for last, and the same pair is
    // left in the queue.
    r.clock.advance(199);
    EXPECT_TRUE(r.settled().empty());
    r.clock.advance(1);
    const auto got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 4, 0, 8}));
    EXPECT_EQ(got[0].payload, (Bytes{2, 1}));
    EXPECT_EQ(r.c->getHidSyncQueue(), (QList<std::pair<int, quint8>>{{2, 1}}));

    // The remote's flip key for both axes does nothing.
    QSignalSpy h(r.c.get(), &VnDeviceViewController::sigHorizontalFlipToggled);
    r.c->onToggleReverseSta(ReverseType::Both);
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(order.size(), 1);
    EXPECT_TRUE(r.settled().empty());
}

// Takes the first encoded packet, so the payload must fit into one report. QByteArray copies the
// bytes, which lets the result outlive the local buffer.
QByteArray report(const Bytes& head, const Bytes& payload)
{
    const Bytes b = vn::sim::SimHidCamera::encodeV2(head, payload).at(0);
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
}

// Vendor and serial number are fixed, so `pid` has to be the rig's own or the report matches no
// device. The length passed is the true one; tests of wrong lengths call onHidDataRecv themselves.
void feed(VnDeviceViewController& c, quint16 pid, const QByteArray& r)
{
    c.onHidDataRecv(11734, pid, "CAM", r, size_t(r.size()));
}

TEST(DeviceViewHid, RepliesLandInTheCamerasRecord)
{
    Rig r;
    r.setUp();
    QSignalSpy mode(r.c.get(), &VnDeviceViewController::sigActiveDeviceModeChanged);
    QSignalSpy lock(r.c.get(), &VnDeviceViewController::sigGetLockSta);
    feed(*r.c, 0x00C0, report({9, 4, 0, 2}, {5, 0, 0, 255, 255}));  // a focus mode without a way of its own
    feed(*r.c, 0x00C0, report({9, 4, 0, 10}, {1}));
    feed(*r.c, 0x00C0, report({9, 1, 1, 1}, {1}));
    // A copy taken after the three reports. No event processing is needed, as they are handled
    // within the call.
    const VnHidConfig hid = *r.c->getDevicesMap().first().hidConfig;
    EXPECT_EQ(hid.getFocusWay(), FocusWay::Center);
    EXPECT_TRUE(hid.getIsWbLocked());
    EXPECT_EQ(hid.getDeviceMode(), DeviceMode(1));
    ASSERT_EQ(mode.count(), 1);
    ASSERT_EQ(lock.count(), 1);
    EXPECT_TRUE(lock[0][1].toBool());
    // A camera that reports no audio mode is set to the live mode.
    r.settled();
    feed(*r.c, 0x00C0, report({9, 5, 0, 4}, {0}));
    const auto sent = r.settled();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(command(sent[0].head), (Bytes{9, 5, 0, 3}));
    EXPECT_EQ(sent[0].payload, Bytes{2});
    // The record keeps the reported 0 although 2 has just been sent: it follows what the camera
    // says, not what was asked of it.
    EXPECT_EQ(r.c->getDevicesMap().first().hidConfig->getMusicMode(), MusicMode{0});
}

TEST(DeviceViewHid, CalibrationEndAloneAndReportsOfUnknownOrShortOrigin)
{
    // Created before the rig, so that it captures the warning which the unknown serial number
    // causes below.
    vn::test::LogCapture log;
    Rig r;
    r.setUp();
    QSignalSpy over(r.c.get(), &VnDeviceViewController::sigWBCalibrateOver);
    QSignalSpy lock(r.c.get(), &VnDeviceViewController::sigGetLockSta);
    QSignalSpy saves(r.c.get(), &VnDeviceViewController::sigSaveDeviceConfig);
    // The length is given because the bytes contain zeros, at which a plain string constructor
    // would stop.
    const QByteArray calibrated("\x07\x06\x74\x00\x00\x00\x00\x20", 8);
    r.c->onHidDataRecv(11734, 0x00C0, "CAM", calibrated, 8);
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over[0][1].toUInt(), 5u);
    EXPECT_TRUE(over[0][2].toBool());
    // The calibration report must not be taken for a lock reply as well, nor cause the
    // configuration to be saved.
    EXPECT_EQ(lock.count() + saves.count(), 0);
    // Shorter than a report, or a length past the bytes: nothing read.
    r.c->onHidDataRecv(11734, 0x00C0, "CAM", calibrated.left(7), 7);
    // The claimed 64 bytes exceed the four that exist, so trusting the length would read past the
    // array.
    r.c->onHidDataRecv(11734, 0x00C0, "CAM", calibrated.left(4), 64);
    EXPECT_EQ(over.count(), 1);
    r.c->onHidDataRecv(11734, 0x00C0, "OTHER", calibrated, 8);
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(log.count("无法找到匹配的设备，可能是一个未知设备", QtWarningMsg), 1);
}

TEST(DeviceViewHid, GestureSequenceAndReadOnlyFlips)
{
    Rig r;
    r.setUp();
    // One command goes out, for gesture type 1; the other three steps wait in the queue with the
    // same value.
    r.c->setAllGestureRecogSta(true, 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !r.camera->requests().empty(); }));
    const auto got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 4, 2, 0}));
    EXPECT_EQ(got[0].payload.at(0), 1);  // gesture type 1
    EXPECT_EQ(r.c->getHidSyncQueue(), (QList<std::pair<int, quint8>>{{8, 1}, {9, 1}, {10, 1}}));

    feed(*r.c, 0x00C0, report({9, 4, 0, 7}, {2, 1}));
    EXPECT_EQ(r.c->getFlipSta(ReverseType::Vertical, 5), std::optional<bool>(true));
    // An empty optional separates "no such flip state" and "no such device" from a flip that is
    // off, which would be false.
    EXPECT_EQ(r.c->getFlipSta(ReverseType::ReversePtz, 5), std::nullopt);
    EXPECT_EQ(r.c->getFlipSta(ReverseType::Vertical, 77), std::nullopt);
    EXPECT_FALSE(r.c->isOriginModeAsLiveMode(5));
}

TEST(DeviceViewHid, ACameraNotYetReadyIsSetUpOnceWhenItReportsReady)
{
    Rig r;
    r.c->setControledDeviceIndex(5);
    r.services.ready = false;
    r.c->setUpHidOrPend("192_11734_CAM", 5);
    // The camera is held back: a handshake is started under its key, and no controller is
    // available for it until readiness is reported.
    EXPECT_EQ(r.services.handshakes, QStringList{"192_11734_CAM"});
    EXPECT_EQ(r.c->getHidCtrlByDeviceIndex(5), nullptr);
    emit r.services.sigHidReady("192_11734_CAM");
    EXPECT_EQ(r.c->getHidCtrlByDeviceIndex(5), nullptr);  // queued
    QCoreApplication::processEvents();
    // Set-up runs when the queued signal is delivered and sends the same fifteen queries as a
    // camera that was ready from the start.
    EXPECT_EQ(r.c->getHidCtrlByDeviceIndex(5), r.services.hid);
    ASSERT_TRUE(r.waitFor(15));
    // A second report finds nothing pending.
    r.settled();
    emit r.services.sigHidReady("192_11734_CAM");
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.settled().empty());
}

TEST(DeviceViewHid, ADeviceModeReplyOfAnotherModelIsIgnored)
{
    // Another product id at the same device index. The report matches the device, so it is the
    // model that makes the mode reply count for nothing: no signal, and the mode stays 0.
    Rig r(0x00C4);
    r.setUp();
    QSignalSpy mode(r.c.get(), &VnDeviceViewController::sigActiveDeviceModeChanged);
    feed(*r.c, 0x00C4, report({9, 1, 1, 1}, {2}));
    EXPECT_EQ(mode.count(), 0);
    EXPECT_EQ(r.c->getHidConfigImpl(5).getDeviceMode(), DeviceMode(0));
}

}  // namespace

namespace {

TEST(DeviceViewHid, TheLightColourReplyNamesTheLight)
{
    Rig r;
    r.setUp();
    QSignalSpy light(r.c.get(), &VnDeviceViewController::sigUpdateLightStatus);
    // The three full replies give three names. The last two differ in their final byte alone, 30
    // against 255, and that turns Warm into Cool.
    feed(*r.c, 0x00C0, report({9, 2, 2, 3}, {0, 255, 200, 100}));
    feed(*r.c, 0x00C0, report({9, 2, 2, 3}, {0, 10, 20, 30}));
    feed(*r.c, 0x00C0, report({9, 2, 2, 3}, {0, 10, 20, 255}));
    // Too short for a colour.
    QByteArray shortReply = report({9, 2, 2, 3}, {0, 255});
    // The length of 10 is passed by hand, and the count of three below shows that this reply
    // raised no signal.
    r.c->onHidDataRecv(11734, 0x00C0, "CAM", shortReply, 10);
    ASSERT_EQ(light.count(), 3);
    EXPECT_EQ(light[0][0].value<MorrinLightType>(), MorrinLightType::Balanced);
    EXPECT_EQ(light[1][0].value<MorrinLightType>(), MorrinLightType::Warm);
    EXPECT_EQ(light[2][0].value<MorrinLightType>(), MorrinLightType::Cool);
}

TEST(DeviceViewHid, InASceneTheSavedSettingsAreSentAndTheRepliesApplyTheSavedFlips)
{
    Rig r;
    r.c->setControledDeviceIndex(5);
    // Creates the scene with order 1, the same number under which the JSON stores its devices and
    // which is made active afterwards.
    emit r.models.sigInsertSceneMap(1, VnDeviceScene{"S", 1, {}, {}});
    QFile f(r.dir.filePath("deviceView.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"1": {"devicesMap": {"192_11734_CAM": {"deviceKey": "192_11734_CAM", "hidConfig": {
                "focusWay": "Custom", "focusWaySquareInfo": {"x": 1, "y": 2, "w": 3, "h": 4},
                "isHorizontalFliped": true, "isVerticalFliped": false,
                "musicMode": "Denoise", "musicModeForUI": "None"}}}}})");
    f.close();
    r.c->loadScenesFromJson(f.fileName());
    r.c->setActiveSceneOrder(1);
    r.camera->clearRequests();
    r.c->initHidConfig("192_11734_CAM", 5, 0);
    // Three commands replace the fifteen queries: the saved focus way with its square, {2, 1, 2,
    // 3, 4}, the meter way, and the audio mode. The two flips are not sent yet but wait in the
    // queue, horizontal on and vertical off.
    auto got = r.settled();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 4, 0, 1}));
    EXPECT_EQ(got[0].payload, (Bytes{2, 1, 2, 3, 4}));
    EXPECT_EQ(command(got[1].head), (Bytes{9, 4, 0, 3}));
    EXPECT_EQ(got[1].payload, (Bytes{2, 0, 0, 0, 0}));
    EXPECT_EQ(command(got[2].head), (Bytes{9, 5, 0, 3}));
    EXPECT_EQ(got[2].payload, Bytes{1});
    EXPECT_EQ(r.c->getHidSyncQueue(), (QList<std::pair<int, quint8>>{{1, 1}, {2, 0}}));

    // The audio mode's reply sends the saved horizontal flip, its reply the vertical one.
    feed(*r.c, 0x00C0, report({9, 5, 0, 4}, {1}));
    got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(command(got[0].head), (Bytes{9, 4, 0, 8}));
    EXPECT_EQ(got[0].payload, (Bytes{1, 1}));
    feed(*r.c, 0x00C0, report({9, 4, 0, 7}, {1, 1}));
    got = r.settled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, (Bytes{2, 0}));
    // The reply to the last flip empties the queue, so nothing more is sent.
    feed(*r.c, 0x00C0, report({9, 4, 0, 7}, {2, 0}));
    EXPECT_TRUE(r.c->getHidSyncQueue().isEmpty());
    EXPECT_TRUE(r.settled().empty());

    // A camera the scene holds no HID settings for is asked for its own.
    r.c->initHidConfig("192_11734_OTHER", 5, 0);
    EXPECT_EQ(r.settled().size(), 15u);
}

}  // namespace
