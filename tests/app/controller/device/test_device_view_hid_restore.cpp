// A camera with both a simulated UVC control table and a simulated HID channel in the
// device view: its report of changed parameters (one flag a byte), the flips of cameras
// that flip through their UVC roll, and the PTZ restores worked off by fed replies.
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "UsbUvcCtrlMac.h"
#include "UvcTestBench.h"
#include "VideoDeviceManage.h"
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vn::os::uvc::UvcUnitKind;
using vn::sim::Bytes;
using vn::sim::simLe;
using vn::sim::SimUvcCamera;
using vn::sim::SimUvcControl;
using Queue = QList<std::pair<int, quint8>>;
using ParamMap = QMap<FilterParamKey, FilterParam>;

namespace {

// Runs the device view against a camera reachable on two channels at once: UVC requests are
// answered from a simulated control table, HID commands are recorded by a simulated camera. HID
// reports are fed by hand and drive the controller on: a change report leads to UVC reads, a
// command reply works off an entry of the sync queue. UVC reads are queued and deliver their
// results through the event loop, so tests call drain() or settled() before they check them. Flips
// and zoom are verified by the values written to the control table, not by the controller's own
// state.
constexpr UvcUnitKind CT = UvcUnitKind::CameraTerminal;
constexpr UvcUnitKind PU = UvcUnitKind::ProcessingUnit;
// A selector means something only together with its unit, which is why writes() compares both.
constexpr uint8_t kZoomSelector = 0x0B;
constexpr uint8_t kRollSelector = 0x0F;
constexpr uint8_t kSetCur = 0x01;
constexpr quint16 kVendor = 0x2E1A;

// Builds a two-byte little-endian control with a step of 1, whose default is its minimum. Negative
// limits such as -64 are stored in the same two bytes.
SimUvcControl range(int64_t lo, int64_t hi, int64_t cur)
{
    SimUvcControl c;
    c.minimum = simLe(lo, 2);
    c.maximum = simLe(hi, 2);
    c.resolution = simLe(1, 2);
    c.defaultValue = simLe(lo, 2);
    c.current = simLe(cur, 2);
    return c;
}

// Lists the values set on one control, in the order they were written. The cast to int16_t
// restores the sign: bytes C0 FF give 0xFFC0, which is -64.
std::vector<int64_t> writes(const SimUvcCamera& cam, UvcUnitKind kind, uint8_t selector)
{
    std::vector<int64_t> out;
    for (const auto& r : cam.requests())
        if (r.request == kSetCur && r.kind == kind && r.selector == selector)
            out.push_back(int16_t(r.data.at(0) | (r.data.at(1) << 8)));
    return out;
}

class FakeModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
};

// Reports the camera as ready from the start, so its HID set-up is never held back. Both
// controllers are handed out whatever device is asked for.
class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    std::shared_ptr<UsbUvcCtrl> uvc;
    std::shared_ptr<UsbHidCtrl> hid;
    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return true; }
    void initHidConfig(const QString&) override {}
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override
    {
        for (const auto& d : usb)
            if (d.index == index) {
                out = d;
                return 0;
            }
        return -1;
    }
    std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice&) override { return uvc; }
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice&) override { return hid; }
};

// Clears the high nibble of the second byte on a copy, so a head sent with a device type there
// still equals the plain one.
Bytes head(const vn::sim::SimHidRequest& r)
{
    Bytes h = r.head;
    if (h.size() > 1)
        h[1] &= 0x0F;
    return h;
}

QByteArray report(const Bytes& h, const Bytes& payload)
{
    const Bytes b = vn::sim::SimHidCamera::encodeV2(h, payload).at(0);
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
}

// A change report: `count` flag bytes spelling `mask`, each set flag written as `value`.
QByteArray flags(quint64 mask, int count = 24, quint8 value = 1)
{
    // The length is needed because of the zeros inside. This head stays the same whatever `count`
    // is.
    QByteArray r("\x09\x04\x00\x11\x00\x18\x00\x18", 8);
    // The highest bit comes first. With 24 flags, mask 0x800000 (bit 23) sets the first flag byte
    // and 0x001000 (bit 12) the twelfth.
    for (int bit = count - 1; bit >= 0; --bit)
        r.append(char((mask >> bit) & 1 ? value : 0));
    return r;
}

// One camera (device index 5), controlled, with its UVC table and its HID channel.
struct Rig {
    QTemporaryDir dir;
    vn::ManualClock clock;
    UvcTestBench bench;
    FakeModels models;
    FakeServices services;
    std::shared_ptr<SimUvcCamera> cam;
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidCamera> hidCam;
    std::unique_ptr<VnDeviceViewController> c;

    explicit Rig(quint16 pid = 0x00C0)
    {
        VnHidCmdHelper::setHidProtocolVerProvider([](quint16, quint16) { return quint16(2); });
        // The same location is used to plug the camera into the bench and to open the UVC
        // controller; this is how the two find each other.
        constexpr uint32_t location = 0x02150000;
        cam = SimUvcCamera::webcam();
        // These current values are what the tests read back: zoom 250, roll 2 (vertical flip on)
        // and brightness 42.
        cam->setControl(CT, kZoomSelector, range(0, 500, 250));
        cam->setControl(CT, kRollSelector, range(0, 3, 2));
        cam->setControl(PU, 0x02, range(-64, 64, 42));
        bench.plug(location, cam);
        services.uvc = std::make_shared<UsbUvcCtrlMac>(location);
        auto device = backend.addDevice("/dev/hidraw9", kVendor, pid, L"CAM", 0xFF00);
        hidCam = std::make_shared<vn::sim::SimHidCamera>(vn::sim::simModelPtzV2());
        hidCam->attach(device);
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        services.hid = UsbHidCtrlFactory::fromDevice(
            backend.openPath("/dev/hidraw9"), std::make_shared<VnHidCmdV2RecvFsm>(),
            [](quint16, quint16, std::string, const char*, size_t) {}, {}, timing);
        VnUsbDevice d;
        d.index = 5;
        d.vendorId = kVendor;
        d.productId = pid;
        d.realProductId = pid;
        d.serialNumber = "CAM";
        services.usb = {d};
        VnDeviceSetting s;
        s.order = 1;
        s.index = 5;
        // Setting and USB device are matched by this key, so it is generated from the same ids and
        // serial number as the device above.
        s.serialNumber = VideoDeviceManage::generateUniqueSn(kVendor, pid, "CAM", pid);
        s.realProductId = pid;
        s.isPresent = true;
        models.settings = {{1, s}};
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
        c->setControledDeviceIndex(5);
        // The camera's map arrives and its HID is set up.
        c->waitForUvcTasks();
        QCoreApplication::processEvents();
        EXPECT_TRUE(c->getUVCParamsMap(5).contains(FilterParamKey::Zoom));
        // Discards the set-up's HID commands, and the next line its UVC requests, so both logs
        // start empty for the test.
        settled();
        cam->clearRequests();
    }
    ~Rig()
    {
        // The controller goes before the channel and the fakes it uses. The protocol provider is
        // process-wide and is cleared for the tests that follow.
        c.reset();
        services.hid.reset();
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }
    // Takes the product id from the device list, so it also works for a rig built with another
    // model.
    void feed(const QByteArray& r) { c->onHidDataRecv(kVendor, services.usb[0].productId, "CAM", r, size_t(r.size())); }
    // Runs what is queued so far, delivers its results, and returns the HID commands sent
    // up to a marker query (a fresh log after).
    std::vector<vn::sim::SimHidRequest> settled()
    {
        // UVC work is finished and delivered before the marker is sent, so HID commands caused by
        // those results still land ahead of it.
        c->waitForUvcTasks();
        QCoreApplication::processEvents();
        c->getDenoiseSta(5);
        EXPECT_TRUE(vn::test::waitUntil([&] {
            const auto q = hidCam->requests();
            // Looking at the last request is enough, because each call clears the log and leaves
            // no old marker behind.
            return !q.empty() && head(q.back()) == Bytes{9, 5, 0, 1};
        }));
        auto q = hidCam->requests();
        hidCam->clearRequests();
        q.pop_back();
        return q;
    }
    // Runs the queued reads and delivers their results.
    void drain()
    {
        c->waitForUvcTasks();
        QCoreApplication::processEvents();
    }
};

// The key is the signal's second argument, after the device index and before the value.
QList<FilterParamKey> keysOf(const QSignalSpy& spy)
{
    QList<FilterParamKey> out;
    for (const auto& args : spy)
        out << args.at(1).value<FilterParamKey>();
    return out;
}

}  // namespace

// One row of the table: a report and what it must cause. A row with full reads does not have its
// number of filter announcements checked.
struct StatusCase {
    const char* name;
    QByteArray bytes;
    QList<FilterParamKey> reads;  // parameters read again, in order
    bool customFilter;            // sigActiveFilterChanged(6)
    int fullReads;                // whole maps read at once
};

class DeviceViewUvcStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DeviceViewUvcStatus, TheFlagsNameWhatIsReadAgain)
{
    const StatusCase s = GetParam();
    Rig r;
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    QSignalSpy filter(r.c.get(), &VnDeviceViewController::sigActiveFilterChanged);
    QSignalSpy loaded(r.c.get(), &VnDeviceViewController::sigUvcParamsMapLoaded);
    r.feed(s.bytes);
    r.drain();
    // Compares the order too, so a second read of the same parameter or a swapped pair fails.
    EXPECT_EQ(keysOf(changed), s.reads);
    for (const auto& args : changed)
        EXPECT_EQ(args.at(0).toUInt(), 5u);
    // A re-read map announces the camera's filter on its own arrival.
    if (s.fullReads == 0) {
        EXPECT_EQ(filter.count(), s.customFilter ? 1 : 0);
    }
    if (s.customFilter) {
        EXPECT_EQ(filter[0][0].toInt(), 6);
    }
    // Stops the test on a mismatch, so the access to the first entry below is valid. A whole map
    // has 11 parameters here.
    ASSERT_EQ(loaded.count(), s.fullReads);
    if (s.fullReads) {
        EXPECT_EQ(loaded[0][1].value<ParamMap>().size(), 11);
    }
    // Single reads and the full read happen at once; none of these reports may leave a delayed
    // refresh waiting.
    EXPECT_FALSE(r.c->isUvcRefreshPending());
}

// Focus has two flags set in 0x000C00 yet is read once. Brightness comes before zoom because its
// flag stands earlier in the report. The mask 0xFFFFFC sets all flags but the last two and gives
// one read of the whole map in place of many single ones.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceViewUvcStatus,
    testing::Values(
        StatusCase{"brightness", flags(0x800000), {FilterParamKey::Brightness}, true, 0},
        StatusCase{"saturation", flags(0x100000), {FilterParamKey::Saturation}, true, 0},
        StatusCase{"sharpness", flags(0x080000), {FilterParamKey::Sharpness}, true, 0},
        StatusCase{"zoom", flags(0x001000), {FilterParamKey::Zoom}, false, 0},
        StatusCase{"focus", flags(0x000C00), {FilterParamKey::Focus}, false, 0},
        // Any non-zero flag byte is one flag.
        StatusCase{"flagByteOf2", flags(0x800000, 24, 2), {FilterParamKey::Brightness}, true, 0},
        StatusCase{"flagByteOfFF", flags(0x001000, 24, 0xFF), {FilterParamKey::Zoom}, false, 0},
        // Two parameters at once are both read.
        StatusCase{"zoomAndBrightness", flags(0x801000), {FilterParamKey::Brightness, FilterParamKey::Zoom}, true, 0},
        StatusCase{"unknownFlag", flags(0x000001), {}, false, 0}, StatusCase{"noFlag", flags(0), {}, false, 0},
        StatusCase{"moreFlagsThanFit", flags(0x800000, 80), {}, false, 0},
        StatusCase{"resetReadsAll", flags(0xFFFFFC), {}, false, 1}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(DeviceViewUvcStatusEffects, TheReadValueIsTheCamerasAndACustomFilterStaysSilent)
{
    Rig r;
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    QSignalSpy filter(r.c.get(), &VnDeviceViewController::sigActiveFilterChanged);
    // Filter 6 is already the active one when brightness changes, so there is no switch to
    // announce. Compare the table above, where the same report raises sigActiveFilterChanged(6).
    r.c->createFilter(Filter(6, FilterKey(0), "custom", {}, true, false));
    r.c->setActiveFilterToCustom(6, 5);
    ASSERT_EQ(r.c->getActiveFilter(5), 6);
    // Drops the announcements made while the filter was being activated.
    filter.clear();
    r.feed(flags(0x800000));
    r.drain();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<UVCParameter>().val, 42);  // the camera's current brightness
    EXPECT_EQ(filter.count(), 0);
}

TEST(DeviceViewUvcStatusEffects, AFilterChangeReadsTheImageKeysOneSecondAfterTheLastReport)
{
    Rig r;
    QSignalSpy loaded(r.c.get(), &VnDeviceViewController::sigUvcParamsMapLoaded);
    // 0xFB0000 sets seven of the first eight flags. Such a set is not read at once but starts a
    // delayed refresh.
    r.feed(flags(0xFB0000));
    EXPECT_TRUE(r.c->isUvcRefreshPending());
    r.clock.advance(500);
    // The second report restarts the wait at 500 ms, so the read is due at 1500 ms. The clock is
    // then stopped at 1499 to show that the first report's deadline has lapsed.
    r.feed(flags(0xFB0000));
    r.clock.advance(999);
    r.drain();
    EXPECT_EQ(loaded.count(), 0);
    r.clock.advance(1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !loaded.isEmpty(); }));
    // Eight image parameters are read, not the 11 of a whole map.
    EXPECT_EQ(loaded[0][1].value<ParamMap>().size(), 8);
    EXPECT_FALSE(r.c->isUvcRefreshPending());
    // Another two seconds bring no second read: the delay fires once.
    r.clock.advance(2000);
    r.drain();
    EXPECT_EQ(loaded.count(), 1);
}

TEST(DeviceViewUvcStatusEffects, ARollReportAnnouncesTheCamerasFlip)
{
    Rig r;
    QSignalSpy flip(r.c.get(), &VnDeviceViewController::sigGetReverseSta);
    // No drain is needed: the roll is read and the flip announced within the call. Roll 2 is
    // reported as vertical, on.
    r.feed(flags(0x000008));
    ASSERT_EQ(flip.count(), 1);
    EXPECT_EQ(flip[0][0].value<ReverseType>(), ReverseType::Vertical);
    EXPECT_TRUE(flip[0][1].toBool());
    // Changes the camera's value behind the controller's back, so the refresh has to read it anew.
    // Roll 0 is announced as type 0, off.
    r.cam->setControl(CT, kRollSelector, range(0, 3, 0));
    r.c->refreshUVCFlip();
    ASSERT_EQ(flip.count(), 2);
    EXPECT_EQ(int(flip[1][0].value<ReverseType>()), 0);
    EXPECT_FALSE(flip[1][1].toBool());
}

TEST(DeviceViewUvcFlip, ACameraFlippingThroughUvcSetsTheAxisAsAskedNotToggled)
{
    Rig r(0x00E1);
    QSignalSpy flip(r.c.get(), &VnDeviceViewController::sigGetReverseSta);
    // Roll 2: vertical on.
    r.c->onSetToogleReverseSta(ReverseType::Horizontal, true, 5);  // 3
    r.c->onSetToogleReverseSta(ReverseType::Horizontal, true, 0);  // stays 3
    r.c->onSetToogleReverseSta(ReverseType::Vertical, false, 5);   // 1
    r.c->onSetToogleReverseSta(ReverseType::Both, false, 5);       // 0
    EXPECT_EQ(writes(*r.cam, CT, kRollSelector), (std::vector<int64_t>{3, 3, 1, 0}));
    ASSERT_EQ(flip.count(), 4);
    EXPECT_EQ(flip[2][0].value<ReverseType>(), ReverseType::Vertical);
    EXPECT_FALSE(flip[2][1].toBool());
    // Nothing goes over HID.
    EXPECT_TRUE(r.settled().empty());

    // A saved flip applied through the update queue leaves a flip that is already so.
    r.cam->setControl(CT, kRollSelector, range(0, 3, 1));
    r.cam->clearRequests();
    r.c->setHidSyncQueue({{1, 1}});
    r.c->syncUpdateHid(0, 5);
    EXPECT_EQ(writes(*r.cam, CT, kRollSelector), (std::vector<int64_t>{1}));
}

TEST(DeviceViewRestore, TheMainPageRestoreZoomsOutAndEndsWhenTheRepliesHaveWorkedItOff)
{
    Rig r;
    QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
    // Returns before the work is finished; settled() runs the queued UVC part and collects the
    // commands sent.
    r.c->restorePtzControlAsync();
    auto sent = r.settled();
    // The view's zoom minimum (100) is the camera's 0.
    EXPECT_EQ(writes(*r.cam, CT, kZoomSelector), std::vector<int64_t>{0});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(head(sent[0]), (Bytes{9, 5, 0, 3}));
    EXPECT_EQ(sent[0].payload, Bytes{2});
    // Step 14 stands behind 16 but is worked off first, by the reply to the audio mode; 16 remains
    // for the device mode's reply.
    EXPECT_EQ(r.c->getHidSyncQueue(), (Queue{{16, 0}, {14, 0}}));

    // The camera's audio mode leads to the device mode ...
    r.feed(report({9, 5, 0, 4}, {2}));
    sent = r.settled();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(head(sent[0]), (Bytes{9, 1, 1, 0}));
    EXPECT_EQ(sent[0].payload, Bytes{0});
    EXPECT_EQ(r.c->getHidSyncQueue(), (Queue{{16, 0}}));
    EXPECT_EQ(done.count(), 0);
    // ... whose reply ends it.
    r.feed(report({9, 1, 1, 1}, {0}));
    // The end is announced through the event loop, after the reply has been handled.
    ASSERT_TRUE(done.wait(2000));
    EXPECT_EQ(done[0][0].value<VnDeviceViewController::ResetType>(), VnDeviceViewController::ResetAssistant);
    EXPECT_TRUE(r.c->getHidSyncQueue().isEmpty());
}

TEST(DeviceViewRestore, ThePtzRestoreAppendsItsStepsSendsTheModeAndEnds)
{
    Rig r;
    QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
    // An entry of another kind is queued beforehand to show that this restore appends its steps
    // and does not replace what is waiting.
    r.c->setHidSyncQueue({{8, 1}});
    r.c->restorePtzControl(0, false);
    const auto sent = r.settled();
    EXPECT_EQ(writes(*r.cam, CT, kZoomSelector), std::vector<int64_t>{0});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(head(sent[0]), (Bytes{9, 1, 1, 0}));
    EXPECT_EQ(sent[0].payload, Bytes{0});
    EXPECT_EQ(r.c->getHidSyncQueue(), (Queue{{8, 1}, {16, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 0}}));
    // No reply has been fed: unlike the main page's restore, this one announces its end while its
    // steps are still queued.
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done[0][0].value<VnDeviceViewController::ResetType>(), VnDeviceViewController::ResetAssistant);

    // With true as second argument the queue is emptied first: {8, 1} and the six steps of the
    // first run are gone, and the six new ones are there once.
    r.c->restorePtzControl(5, true);
    r.settled();
    EXPECT_EQ(r.c->getHidSyncQueue(), (Queue{{16, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 0}}));
    EXPECT_EQ(done.count(), 2);
}
