// A camera's HID configuration at connection over the simulated camera: the ready
// handshake and the post-upgrade probe on the manual clock, the query burst of every
// supported model against the capability masks of the device tables, the function-usage
// reply, the factory reset, and device control's set-up of a connected camera.

#include "HidConfigRig.h"
#include "VersionUtil.h"
#include "VnHidCmdV1Helper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <set>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

constexpr quint16 kReadyModel = 0x0116;
const Bytes kStatusHead{9, 1, 0, 0x11};
const Bytes kFuncStaHead{9, 1, 0, 8};
const Bytes kResetHead{9, 1, 0, 5};

// Capability masks of the device tables, by product id; models not listed have none.
const std::map<quint16, quint64> kMasks{
    {0x009B, 0x0000003004080443}, {0x00A5, 0x0000003004080443}, {0x00C0, 0x00080000040DD77B},
    {0x00C6, 0x00000030040C17C3}, {0x00C7, 0x00000030040C17C3}, {0x00C8, 0x00000030040C17C3},
    {0x00DB, 0x0000000004000002}, {0x00DD, 0x000800007BF19FBD}, {0x00E1, 0x0000003004083743},
    {0x00E5, 0x0000003004081743}, {0x00E6, 0x0000003004081743}, {0x00E8, 0x0000003004081743},
    {0x00E9, 0x0000003004081743}, {0x00EB, 0x0000003004081743}, {0x00EC, 0x0000003004081743},
    {0x00ED, 0x0000003004081743}, {0x00EF, 0x0000003004083743}, {0x00F1, 0x0000003004081743},
    {0x00F3, 0x0000003004081743}, {0x00FC, 0x00100BB6040A17C3}, {0x00FD, 0x0000003004083743},
    {0x0101, 0x00000030040A1743}, {0x0102, 0x00080000040FD77B}, {0x0105, 0x0000003084081743},
    {0x0110, 0x0000003004081743}, {0x0111, 0x00000030040A3743}, {0x0116, 0x006FE0020509DF7B},
    {0x0117, 0x0000000058100005}, {0x0118, 0x00080000040DD77B}, {0x0125, 0x0000003004083743},
    {0x0126, 0x000800007BF19FBD}, {0x0128, 0x00000036040A1FC3}, {0x0129, 0x0000143004083F43},
    {0x012C, 0x0000143004081F43}, {0x012D, 0x0000143004083F43}, {0x0134, 0x0000003004081743},
    {0x0135, 0x0000143004081F43}, {0x0136, 0x0000003004081743}, {0x0137, 0x00000030040A3743},
    {0x013A, 0x0000003004081743}, {0x013B, 0x0000003004081743}, {0x013C, 0x0000003004081743},
    {0x013E, 0x00000030040A3743}, {0x013F, 0x00000030040A3743}, {0x0140, 0x0000003004081703},
    {0x014E, 0x0000003004083743}, {0x0151, 0x0180003084081703}, {0x0152, 0x0180003084081703},
    {0x0153, 0x0000003004081743}, {0x1760, 0x0000000004000003}, {0x7609, 0x0000000004000003},
};
// Models with metering modes, and the old-protocol models whose flip is not a UVC control.
const std::set<quint16> kMeterModels{0x00C6, 0x00C7, 0x00C8, 0x00DD, 0x00FC, 0x0126, 0x0128};
const std::set<quint16> kLegacyFlipModels{0x009B, 0x0110};
// Models of HID protocol V1: the protocol layer refuses them every V2 command.
const std::set<quint16> kV1Models{0x00E5, 0x00E6, 0x00E8, 0x00E9, 0x00EB, 0x00EC, 0x00ED, 0x00F3,
                                  0x0110, 0x0136, 0x013A, 0x013B, 0x013C, 0x0140, 0x0153};
const Bytes kV1VersionHead{7, 2, 9, 0};

// The heads of the connection burst for a model, in their order (V2 type bytes
// without sub-device bits), as the camera receives them.
std::vector<Bytes> expectedBurst(quint16 pid, bool afterReset)
{
    if (kV1Models.count(pid))
        return kLegacyFlipModels.count(pid) ? std::vector<Bytes>{{7, 6, 0x35, 0}} : std::vector<Bytes>{};
    const auto it = kMasks.find(pid);
    const quint64 mask = it == kMasks.end() ? 0 : it->second;
    const auto bit = [mask](int n) { return (mask >> n) & 1; };
    std::vector<Bytes> h{{9, 1, 1, 1}};
    if (kMeterModels.count(pid))
        h.push_back({9, 4, 0, 4});
    if (bit(33))
        h.push_back({9, 4, 0, 2});
    if (bit(51))
        h.push_back({9, 3, 1, 0x14});
    h.push_back({9, 0, 0, 3});
    h.push_back({9, 2, 1, 1});
    h.push_back({9, 4, 2, 1});
    if (bit(50))
        h.push_back({9, 4, 2, 1});
    h.push_back(kLegacyFlipModels.count(pid) ? Bytes{7, 6, 0x35, 0} : Bytes{9, 4, 0, 7});
    h.push_back({9, 4, 0, 0x13});
    if (bit(48))
        h.push_back({9, 4, 0, 0x36});
    if (bit(47)) {
        h.push_back({9, 2, 0, 0});
        h.push_back({9, 3, 1, 0x26});
        h.push_back({9, 3, 1, 0x28});
    }
    if (afterReset && bit(53))
        h.push_back({9, 3, 1, 0x29});
    if (afterReset && bit(54))
        h.push_back({9, 3, 1, 0x12});
    if (bit(45)) {
        h.push_back({9, 4, 1, 3});
        h.push_back({9, 4, 1, 5});
    }
    if (bit(34))
        h.push_back({9, 4, 0, 0x22});
    if (bit(40)) {
        h.push_back({9, 4, 0, 0x2B});
        h.push_back({9, 4, 0, 0x2C});
    }
    if (bit(41))
        h.push_back({9, 4, 0, 0x1E});
    if (bit(42))
        h.push_back({9, 4, 0, 0x29});
    if (bit(39))
        h.push_back({9, 4, 0, 0x1C});
    if (bit(43))
        h.push_back({9, 4, 0, 0x32});
    for (Bytes b : {Bytes{9, 5, 0, 5}, Bytes{9, 5, 0, 4}, Bytes{9, 5, 0, 9}, Bytes{9, 0x0A, 0, 0}, Bytes{9, 0x0A, 0, 3},
                    Bytes{9, 0x0A, 0, 5}, Bytes{9, 0x0A, 0, 9}, Bytes{9, 0x0A, 0, 0x0A}, Bytes{9, 0, 0, 1},
                    Bytes{9, 0, 0, 5}, Bytes{9, 0, 0, 7}, Bytes{9, 2, 4, 1}, Bytes{9, 6, 1, 0x0A}, Bytes{9, 8, 1, 6}})
        h.push_back(b);
    return h;
}

// Heads of the messages the host writes to one camera, as the device sees them. The
// device's handler shares it: the channel may still write after a test's body ends.
class HeadRecorder {
public:
    static std::shared_ptr<HeadRecorder> on(const std::shared_ptr<vn::sim::SimHidDevice>& device)
    {
        auto rec = std::make_shared<HeadRecorder>();
        device->setHandler([rec](const Bytes& r) {
            if (r.size() >= 8 && ((r[0] == 9 && r[4] == 0) || r[0] == 7)) {
                std::lock_guard<std::mutex> lock(rec->mutex_);
                rec->heads_.push_back({r[0], quint8(r[0] == 9 ? r[1] & 0x1F : r[1]), r[2], r[3]});
            }
            return std::vector<Bytes>{};
        });
        return rec;
    }
    std::vector<Bytes> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Bytes> out;
        out.swap(heads_);
        return out;
    }
    bool has(const Bytes& head)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(heads_.begin(), heads_.end(), head) != heads_.end();
    }

private:
    std::mutex mutex_;
    std::vector<Bytes> heads_;
};

std::string hex(const std::vector<Bytes>& heads)
{
    std::string s;
    for (const Bytes& h : heads)
        s += QByteArray(reinterpret_cast<const char*>(h.data()), qsizetype(h.size())).toHex(' ').toStdString() + "; ";
    return s;
}

class HidConnectTest : public ::testing::Test {
protected:
    // A manager whose camera's HID start was deferred by a running upgrade, and the end of
    // that upgrade as a success.
    HidConfigManage& deferThenEndUpgrade(RigCamera& cam)
    {
        auto& hid = w.make([this](HidConfigManage::Options& o) {
            o.isUpgradingDevice = [this](const QString&) { return upgrading; };
        });
        hid.initHidConfig(cam.key);
        EXPECT_TRUE(waitUntil([&] { return HidConfigProbe::deferred(hid).contains(cam.key); }));
        upgrading = false;
        emit hid.sigUpgradeStatusChanged(cam.key, 2);
        return hid;
    }
    bool upgrading = true;
    RigCamera& plugConnected(quint16 pid, vn::sim::SimCameraState model, const std::string& sn = "SN-1",
                             quint32 index = 1)
    {
        auto& c = w.plug(pid, std::move(model), sn, index, false);
        addRecord(c, USB_CONNECTED);
        return c;
    }
    void addRecord(const RigCamera& c, ConnectedType type)
    {
        VideoDeviceInfo info;
        info.setDeviceKey(c.key);
        info.setDeviceType(toDeviceType(c.usb.productId));
        info.setProductId(c.usb.productId);
        info.setDeviceSn(QString::fromStdString(c.usb.serialNumber));
        info.setDeviceIndex(c.usb.index);
        info.setConnectedType(type);
        info.setConnectedSta(CONNECTED_STA_CONNECTED);
        info.setCustomDeviceName("Desk camera");
        w.registry->addVideoDevice(info);
    }
    static vn::sim::SimCameraState readyModel(bool silent, int openAt = 0)
    {
        auto s = vn::sim::simModelPtzV2();
        s.hidStatusSilent = silent;
        s.hidOpenAtRequest = openAt;
        return s;
    }
    int logs(const QString& needle) const { return log.count(needle); }
    // The device-control result path back into this manager, as the start-up wires it.
    void wireResetResults(HidConfigManage& hid)
    {
        DeviceControlManage::HidConfigService service;
        service.onResetFactoryResult = [&hid](const QString& key, bool ok, bool restart) {
            hid.onResetFactoryResult(key, ok, restart);
        };
        w.control->installHidConfigService(std::move(service));
    }

    LogCapture log;  // before the objects that log from other threads
    HidRigWorld w;
};

// ---- handshake ----

TEST_F(HidConnectTest, SilentReadyModelIsAskedFourTimesThenGivenUp)
{
    auto& cam = plugConnected(kReadyModel, readyModel(true));
    auto& hid = w.make();
    const QString request = "[HID][Ready] request deviceKey= " + cam.key;
    hid.initHidConfig(cam.key);
    // Requests at 0, 1, 2 and 3 s; none early.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(logs(request), n);
        EXPECT_TRUE(logs(request + " attempt= " + QString::number(n - 1) + " retryLimit= 3") == 1);
        w.advance(999);
        EXPECT_EQ(logs(request), n);
        if (n == 2)
            hid.initHidConfig(cam.key);  // a second start while the chain runs adds no chain
        w.advance(1);
    }
    EXPECT_EQ(logs(request), 4);
    EXPECT_EQ(logs("status is not open after retries, skip HID initialization. deviceKey= " + cam.key), 1);
    EXPECT_TRUE(HidConfigProbe::pending(hid).isEmpty());
    EXPECT_TRUE(HidConfigProbe::attempts(hid).isEmpty());
    EXPECT_FALSE(hid.isHidReady(cam.key));
    EXPECT_TRUE(w.waitHead(cam, kStatusHead, 4));
    w.advance(5000);
    EXPECT_EQ(logs(request), 4);
    EXPECT_EQ(w.countHead(cam, kStatusHead), 4);
    EXPECT_EQ(logs("[HID][ConfigInit] begin"), 0);
    // The gate stays closed: commands stay behind it while a later status request passes.
    hid.sendGetBatteryLevel(cam.key);
    hid.sendGetDeviceMode(cam.key);
    VnHidCmdHelper::hidCmdSendGetHidStatus(cam.ctrl.get(), false, {}, 50);
    ASSERT_TRUE(w.waitHead(cam, kStatusHead, 5));
    EXPECT_EQ(cam.camera->requests().size(), 5u);
}

TEST_F(HidConnectTest, ReadyModelOpenAtThirdRequestStartsOnce)
{
    auto& cam = plugConnected(kReadyModel, readyModel(false, 2));
    auto& hid = w.make();
    QSignalSpy ready(&hid, &HidConfigManage::sigHidReady);
    hid.initHidConfig(cam.key);
    ASSERT_TRUE(waitUntil([&] { return logs("status is not open, wait for retry") == 1; }));
    EXPECT_TRUE(log.contains("status is not open, wait for retry. deviceKey= " + cam.key + " status= 0 ret= 0"));
    w.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return logs("status is not open, wait for retry") == 2; }));
    EXPECT_FALSE(hid.isHidReady(cam.key));
    w.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }));
    EXPECT_EQ(ready[0][0].toString(), cam.key);
    EXPECT_TRUE(hid.isHidReady(cam.key));
    EXPECT_TRUE(log.contains("[HID][Ready] hid_open_received deviceKey=" + cam.key));
    EXPECT_EQ(logs("[HID][ConfigInit] begin deviceKey= " + cam.key), 1);
    EXPECT_TRUE(w.waitHead(cam, kFuncStaHead, 1));
    // The answered handshake silences its timer; a second open report changes nothing.
    w.advance(5000);
    EXPECT_EQ(w.countHead(cam, kStatusHead), 3);
    cam.camera->announceHidStatus();
    ASSERT_TRUE(waitUntil([&] { return log.contains("duplicate open report, ignore. deviceKey= " + cam.key); }));
    EXPECT_EQ(logs("[HID][ConfigInit] begin"), 1);
    EXPECT_EQ(ready.size(), 1);
}

TEST_F(HidConnectTest, UnaskedOpenReportAfterGiveUpStillStarts)
{
    auto& cam = plugConnected(kReadyModel, readyModel(true));
    auto& hid = w.make();
    hid.initHidConfig(cam.key);
    for (int i = 0; i < 4; ++i)
        w.advance(1000);
    ASSERT_EQ(logs("status is not open after retries"), 1);
    cam.camera->announceHidStatus();
    ASSERT_TRUE(waitUntil([&] { return logs("[HID][ConfigInit] finish deviceKey= " + cam.key) == 1; }));
    EXPECT_TRUE(hid.isHidReady(cam.key));
    // The commands held back by the closed gate now go out.
    EXPECT_TRUE(w.waitHead(cam, {9, 1, 1, 1}, 1));
}

TEST_F(HidConnectTest, OtherModelsStartAtOnceWithoutStatusRequest)
{
    auto& cam = plugConnected(0x00DD, vn::sim::simModelWebcamV2());
    auto rec = HeadRecorder::on(cam.device);
    auto& hid = w.make();
    hid.initHidConfig(cam.key);
    EXPECT_TRUE(hid.isHidReady(cam.key));
    EXPECT_EQ(logs("[HID][Ready] request"), 0);
    EXPECT_TRUE(log.contains("[HID][ConfigInit] begin deviceKey= " + cam.key + " deviceType= 0x00dd protocol= 2"));
    EXPECT_FALSE(w.record(cam)->supportRename());
    ASSERT_TRUE(waitUntil([&] { return rec->has({9, 8, 1, 6}); }));
    // Device version, serial numbers and alias before the burst; no status request.
    const std::vector<Bytes> heads = rec->take();
    const auto at = [&](const Bytes& h) { return std::find(heads.begin(), heads.end(), h) - heads.begin(); };
    EXPECT_LT(at({9, 1, 0, 0x0E}), at({9, 1, 0, 0x10})) << hex(heads);
    EXPECT_LT(at({9, 1, 0, 3}), at({9, 1, 0, 0x10}));
    EXPECT_LT(at({9, 1, 0, 0x10}), at({9, 1, 1, 1}));
    EXPECT_EQ(at(kStatusHead), qsizetype(heads.size()));
}

TEST_F(HidConnectTest, OpenReportDuringUpgradeDefersAndTheUpgradeEndProbes)
{
    auto& cam = plugConnected(kReadyModel, readyModel(false));
    bool upgrading = true;
    auto& hid =
        w.make([&](HidConfigManage::Options& o) { o.isUpgradingDevice = [&](const QString&) { return upgrading; }; });
    QSignalSpy ready(&hid, &HidConfigManage::sigHidReady);
    hid.initHidConfig(cam.key);
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }));
    EXPECT_TRUE(log.contains("device is upgrading, defer HID initialization. deviceKey= " + cam.key));
    EXPECT_TRUE(HidConfigProbe::deferred(hid).contains(cam.key));
    EXPECT_EQ(logs("[HID][ConfigInit] begin"), 0);
    // The upgrade ends and the camera has gone quiet: seven probes, then the time-out.
    upgrading = false;
    auto s = cam.camera->state();
    s.hidStatusSilent = true;
    cam.camera->setState(s);
    const QString probe = "[HID][Ready] hid_ready_probe deviceKey=" + cam.key + " attempt=";
    emit hid.sigUpgradeStatusChanged(cam.key, 2);
    EXPECT_TRUE(log.contains("hid_ready_probe scheduled deviceKey=" + cam.key +
                             " delayMs=300 retryIntervalMs=500 maxRetries=6"));
    EXPECT_FALSE(hid.isHidReady(cam.key));
    w.advance(299);
    EXPECT_EQ(logs(probe), 0);
    w.advance(1);
    EXPECT_EQ(logs(probe + "0/6"), 1);
    for (int n = 1; n < 7; ++n) {
        w.advance(499);
        EXPECT_EQ(logs(probe), n);
        w.advance(1);
        EXPECT_EQ(logs(probe + QString::number(n) + "/6"), 1);
    }
    w.advance(499);
    EXPECT_EQ(logs("hid_ready_timeout"), 0);
    w.advance(1);
    EXPECT_EQ(logs("[HID][Ready] hid_ready_timeout deviceKey=" + cam.key + " attempts=7"), 1);
    EXPECT_EQ(logs(probe), 7);
    EXPECT_FALSE(HidConfigProbe::deferred(hid).contains(cam.key));
    EXPECT_EQ(logs("[HID][ConfigInit] begin"), 0);
    EXPECT_EQ(w.countHead(cam, kFuncStaHead), 0);
}

TEST_F(HidConnectTest, ProbeAnsweredOpenRunsTheDeferredStart)
{
    auto& cam = plugConnected(kReadyModel, readyModel(false));
    auto& hid = deferThenEndUpgrade(cam);
    w.advance(300);
    ASSERT_TRUE(waitUntil([&] { return log.contains("[HID][Ready] hid_init_done deviceKey=" + cam.key); }));
    EXPECT_EQ(logs("upgrade finished, start deferred HID initialization. deviceKey= " + cam.key), 1);
    EXPECT_EQ(logs("[HID][ConfigInit] begin deviceKey= " + cam.key), 1);
    EXPECT_TRUE(hid.isHidReady(cam.key));
    EXPECT_TRUE(w.waitHead(cam, kFuncStaHead, 1));
    w.advance(5000);
    EXPECT_EQ(logs("[HID][Ready] hid_ready_probe deviceKey="), 1);
}

TEST_F(HidConnectTest, CameraBackOnANewChannelDuringTheProbeShowsTheNewVersion)
{
    auto& cam = plugConnected(kReadyModel, readyModel(false));
    auto& hid = deferThenEndUpgrade(cam);
    // The camera restarts into its new firmware and arrives on a channel of its own while
    // the probe still waits: its arrival finds the probe running.
    cam.camera->setVersion(0, 0x0307);
    cam.ctrl = w.openChannel(cam);
    hid.initHidConfig(cam.key);
    w.advance(300);
    ASSERT_TRUE(waitUntil([&] { return log.contains("[HID][ConfigInit] begin deviceKey= " + cam.key); }));
    const QString shown = VersionUtil::convertVersion(0x0307);
    ASSERT_TRUE(waitUntil([&] {
        const auto r = w.record(cam);
        return r && r->firmwareConfig() && r->firmwareConfig()->firmwareVersion().contains(shown);
    })) << shown.toStdString();
    EXPECT_TRUE(hid.isHidReady(cam.key));
}

// ---- query burst ----

TEST_F(HidConnectTest, BurstOfEveryModelFollowsItsCapabilities)
{
    struct Plugged {
        RigCamera* cam;
        std::shared_ptr<HeadRecorder> rec;
    };
    std::vector<Plugged> plugged;
    quint32 index = 1;
    for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable()) {
        if (row.kind != quint16(UsbSupportKind::Normal) || !(row.flags & SUPPORT_HID))
            continue;
        auto& cam = plugConnected(row.productId, vn::sim::simModelWebcamV2(), "SN-" + std::to_string(index), index);
        ++index;
        plugged.push_back({&cam, HeadRecorder::on(cam.device)});
    }
    ASSERT_GT(plugged.size(), 40u);
    auto& hid = w.make();
    // The burst follows the handshake: the handshake model's channel is open.
    for (auto& p : plugged)
        if (p.cam->usb.productId == kReadyModel)
            HidConfigProbe::ready(hid).insert(p.cam->key);
    int withLights = 0;
    for (auto& p : plugged) {
        const bool v1 = kV1Models.count(p.cam->usb.productId) != 0;
        // Everything queued before a marker has been written once the marker arrives.
        const auto written = [&] {
            if (v1)
                VnHidCmdV1Helper::hidCmdSendGetVer(p.cam->ctrl.get(), false, {}, 50);
            else
                VnHidCmdHelper::hidCmdSendGetHidStatus(p.cam->ctrl.get(), false, {}, 50);
            EXPECT_TRUE(waitUntil([&] { return p.rec->has(v1 ? kV1VersionHead : kStatusHead); }));
            std::vector<Bytes> heads = p.rec->take();
            if (!heads.empty())
                heads.pop_back();
            return heads;
        };
        // The model's light queries on their own, which close the burst.
        hid.initLight(p.cam->key, p.cam->ctrl);
        const std::vector<Bytes> light = written();
        withLights += light.empty() ? 0 : 1;
        for (bool afterReset : {false, true}) {
            SCOPED_TRACE(QString::number(p.cam->usb.productId, 16).toStdString() + (afterReset ? " after reset" : ""));
            log.clear();
            hid.refreshHidConfig(p.cam->key, afterReset);
            EXPECT_EQ(logs("[HID][ConfigInit] finish deviceKey= " + p.cam->key), 1);
            std::vector<Bytes> expected = expectedBurst(p.cam->usb.productId, afterReset);
            expected.insert(expected.end(), light.begin(), light.end());
            const std::vector<Bytes> heads = written();
            EXPECT_EQ(heads, expected) << "sent: " << hex(heads) << "\nexpected: " << hex(expected);
        }
    }
    EXPECT_GE(withLights, 10);
}

TEST_F(HidConnectTest, BurstWithoutChannelSendsAndLogsNothing)
{
    auto& hid = w.make();
    hid.refreshHidConfig("404_12943_NOPE", false);
    EXPECT_EQ(logs("[HID][ConfigInit]"), 0);
}

// ---- function usage ----

TEST_F(HidConnectTest, UsageReplyCases)
{
    auto& cam = plugConnected(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    struct Case {
        Bytes payload;
        bool used, uvc, rist;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, true, true, false},   {{0, 0, 0, 0}, false, false, false}, {{0, 1, 0, 0}, false, false, false},
        {{0, 0, 1, 0}, false, false, false}, {{0, 0, 0, 7}, true, false, true},   {{2, 0, 0, 1}, true, true, true},
    };
    for (const Case& c : cases) {
        w.inject(cam, v2Reply(kFuncStaHead, c.payload));
        const auto r = w.record(cam);
        EXPECT_EQ(r->isUsed(), c.used) << hex({c.payload});
        EXPECT_EQ(r->isUvcUsed(), c.uvc) << hex({c.payload});
        EXPECT_EQ(r->isRistUsed(), c.rist) << hex({c.payload});
    }
    // A reply that does not parse changes nothing.
    w.inject(cam, v2Reply(kFuncStaHead, {}));
    EXPECT_TRUE(w.record(cam)->isRistUsed());
}

TEST_F(HidConnectTest, UsageQueryWaitsForTheReadyModelsOpenChannel)
{
    auto& other = plugConnected(0x00C7, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& gated = plugConnected(kReadyModel, readyModel(true), "SN-B", 2);
    auto& hid = w.make();
    hid.sendGetDeviceFuncUsageSta(gated.key);
    hid.sendGetDeviceFuncUsageSta(other.key);
    EXPECT_TRUE(log.contains("defer function usage query until HID is open. deviceKey= " + gated.key));
    EXPECT_TRUE(w.waitHead(other, kFuncStaHead, 1));
    EXPECT_EQ(w.countHead(gated, kFuncStaHead), 0);
}

// ---- factory reset ----

TEST_F(HidConnectTest, ResetVariantsAndTheirResults)
{
    struct Case {
        quint16 pid;
        vn::sim::SimCameraState model;
        Bytes head;
        Bytes payload;
        bool recorded;
        bool restart;
    };
    const Case cases[] = {
        {kReadyModel, vn::sim::simModelPtzV2(), kResetHead, {1}, false, true},
        {0x00DD, vn::sim::simModelWebcamV2(), kResetHead, {1}, false, true},
        {0x00C7, vn::sim::simModelPtzV2(), kResetHead, {0}, true, false},
        {0x00E9, vn::sim::simModelV1(), {7, 2, 0x14}, {}, false, false},
    };
    std::vector<RigCamera*> cams;
    quint32 index = 1;
    for (const Case& c : cases) {
        cams.push_back(&plugConnected(c.pid, c.model, "SN-" + std::to_string(index), index));
        ++index;
    }
    auto& hid = w.make();
    QSignalSpy results(w.control.get(), &DeviceControlManage::sigResetFactoryResult);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RigCamera& cam = *cams[i];
        SCOPED_TRACE(QString::number(c.pid, 16).toStdString());
        results.clear();
        hid.sendResetFactory(cam.key);
        EXPECT_EQ(HidConfigProbe::resetAck(hid).contains(cam.key), c.recorded);
        ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
        ASSERT_TRUE(w.waitHead(cam, c.head, 1));
        for (const auto& r : cam.camera->requests()) {
            if (r.head == c.head) {
                EXPECT_EQ(r.payload, c.payload);
            }
        }
        EXPECT_EQ(results[0][0].toString(), cam.key);
        EXPECT_TRUE(results[0][1].toBool());
        EXPECT_EQ(results[0][2].toBool(), c.restart);
        EXPECT_FALSE(HidConfigProbe::resetAck(hid).contains(cam.key));
        EXPECT_EQ(w.record(cam)->customDeviceName(), QString());
    }
}

TEST_F(HidConnectTest, RefusedOrUnansweredResetIsAFailure)
{
    auto refusing = vn::sim::simModelPtzV2();
    refusing.factoryResetResult = 0x21;
    auto& refused = plugConnected(0x00C7, refusing, "SN-A", 1);
    auto& silent = plugConnected(0x00C8, vn::sim::simModelPtzV2(), "SN-B", 2);
    silent.camera->muteHead(kResetHead, -1);
    auto& hid = w.make();
    wireResetResults(hid);
    QSignalSpy results(w.control.get(), &DeviceControlManage::sigResetFactoryResult);
    hid.sendResetFactory(refused.key);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_FALSE(results[0][1].toBool());
    EXPECT_FALSE(results[0][2].toBool());
    EXPECT_EQ(w.record(refused)->customDeviceName(), "Desk camera");
    // The unanswered reset fails when its window is over, not before.
    results.clear();
    hid.sendResetFactory(silent.key);
    ASSERT_TRUE(w.waitHead(silent, kResetHead, 1));
    w.advance(HidConfigManage::kResetAckGraceMs - 1);
    EXPECT_EQ(results.size(), 0);
    w.advance(1);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), silent.key);
    EXPECT_FALSE(results[0][1].toBool());
    EXPECT_TRUE(log.contains("no ack within grace window, report failure. deviceKey= " + silent.key));
    EXPECT_FALSE(HidConfigProbe::resetAck(hid).contains(silent.key));
    // No failure re-reads anything.
    w.advance(10000);
    EXPECT_EQ(logs("[HID][ConfigInit] finish"), 0);
}

TEST_F(HidConnectTest, SuccessfulResetRereadsAtOnceAndSixSecondsLater)
{
    auto& cam = plugConnected(kReadyModel, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& gone = plugConnected(0x00C7, vn::sim::simModelPtzV2(), "SN-B", 2);
    auto& hid = w.make();
    wireResetResults(hid);
    const QString finish = "[HID][ConfigInit] finish deviceKey= " + cam.key;
    hid.sendResetFactory(cam.key);
    ASSERT_TRUE(waitUntil([&] { return logs(finish) == 1; }));
    EXPECT_TRUE(log.contains("onResetFactoryResult: refresh hid config, device: " + cam.key + " | isRestart: true"));
    // After a reset the burst asks for the soft limit and the motor enable state.
    const auto asked = [&](quint8 cmd) {
        return waitUntil([&] {
            for (const auto& r : cam.camera->requests())
                if (r.head.size() == 4 && r.head[0] == 9 && (r.head[1] & 0x1F) == 3 && r.head[2] == 1 &&
                    r.head[3] == cmd)
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(asked(0x29));
    EXPECT_TRUE(asked(0x12));
    w.advance(HidConfigManage::kResetRereadMs - 1);
    EXPECT_EQ(logs(finish), 1);
    w.advance(1);
    EXPECT_EQ(logs(finish), 2);
    EXPECT_TRUE(log.contains("delayed reread after reset factory. deviceKey: " + cam.key));
    // A device that left USB meanwhile is not read again.
    const QString goneFinish = "[HID][ConfigInit] finish deviceKey= " + gone.key;
    hid.sendResetFactory(gone.key);
    ASSERT_TRUE(waitUntil([&] { return logs(goneFinish) == 1; }));
    addRecord(gone, WIFI_CONNECTED);
    w.advance(HidConfigManage::kResetRereadMs);
    EXPECT_EQ(logs(goneFinish), 1);
    EXPECT_TRUE(log.contains("delayed reread skipped, device not on usb. deviceKey: " + gone.key));
    // A result for a network camera re-reads nothing.
    hid.onResetFactoryResult(gone.key, true, false);
    EXPECT_EQ(logs(goneFinish), 1);
}

TEST_F(HidConnectTest, NoChannelNoReset)
{
    auto& hid = w.make();
    QSignalSpy results(w.control.get(), &DeviceControlManage::sigResetFactoryResult);
    hid.sendResetFactory("404_12943_NOPE");
    EXPECT_TRUE(log.contains("sendResetFactory: no hidCtrl, skip. deviceKey= 404_12943_NOPE"));
    w.advance(HidConfigManage::kResetAckGraceMs);
    EXPECT_EQ(results.size(), 0);
}

// ---- device control ----

TEST_F(HidConnectTest, DeviceControlSetsConnectedCamerasUpByTransport)
{
    QStringList calls;
    DeviceControlManage::HidConfigService hidService;
    hidService.initHidConfig = [&](const QString& key) { calls << "hid " + key; };
    hidService.sendGetStaNetInfo = [&](const QString& key) { calls << "hid sta " + key; };
    DeviceControlManage::NetConfigService netService;
    netService.initNetConfigByIndex = [&](quint32 index) { calls << "net " + QString::number(index); };
    netService.sendGetStaNetInfo = [&](const QString& key) { calls << "net sta " + key; };
    w.control->installUacInit(
        [&](const QString& key, quint32 index) { calls << "uac " + key + " " + QString::number(index); });
    w.control->installHidConfigService(std::move(hidService));
    w.control->installNetConfigService(std::move(netService));
    const auto neighbour = w.control->registryNeighbour();
    struct Case {
        ConnectedType type;
        QStringList init, sta;
    };
    const Case cases[] = {
        {USB_CONNECTED, {"hid K", "uac K 7"}, {"hid sta K"}},
        {WIFI_CONNECTED, {"net 7"}, {"net sta K"}},
        {ConnectedType(3), {}, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        neighbour->initDeviceCtrlConfig("K", c.type, 7);
        EXPECT_EQ(calls, c.init) << int(c.type);
        calls.clear();
        neighbour->sendGetStaNetInfo("K", c.type);
        EXPECT_EQ(calls, c.sta) << int(c.type);
    }
}

TEST_F(HidConnectTest, ResetResultPromptOnlyForItsModels)
{
    auto& prompt = plugConnected(0x0128, vn::sim::simModelWebcamV2(), "SN-A", 1);
    auto& quiet = plugConnected(0x00C7, vn::sim::simModelPtzV2(), "SN-B", 2);
    QSignalSpy shown(w.control.get(), &DeviceControlManage::sigShowResetFactoryResult);
    w.control->setResetFactoryResult(prompt.key, false, false);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(w.record(prompt)->customDeviceName(), "Desk camera");
    w.control->setResetFactoryResult(quiet.key, true, false);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(log.contains("suppress reset factory result prompt for unsupported product id, device: " + quiet.key));
    EXPECT_EQ(w.record(quiet)->customDeviceName(), QString());
}

}  // namespace
