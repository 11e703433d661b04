// The device view's image parameters against simulated UVC control tables: the zoom
// conversion per camera, the queued writes and their read-backs, the pool and partial
// reads, a failed read, the arrival of a camera's map with its HID set-up, the re-lock
// of a locked white balance, and the hotkey step rules.
#include "MediatorController.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "UsbUvcCtrlMac.h"
#include "UvcTestBench.h"
#include "VideoDeviceManage.h"
#include "VnChildProcess.h"
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using vn::os::uvc::UvcUnitKind;
using vn::sim::simLe;
using vn::sim::SimUvcCamera;
using vn::sim::SimUvcControl;
using ParamMap = QMap<FilterParamKey, FilterParam>;
using IntPair = std::pair<int, int>;

namespace {

constexpr UvcUnitKind CT = UvcUnitKind::CameraTerminal;
constexpr UvcUnitKind PU = UvcUnitKind::ProcessingUnit;
constexpr uint8_t kZoomSelector = 0x0B;
constexpr uint8_t kBrightnessSelector = 0x02;
constexpr uint8_t kContrastSelector = 0x03;
constexpr uint8_t kPowerLineSelector = 0x05;
// The two request codes serve different ends: this one selects the reads that a test makes fail,
// the next one picks writes out of the camera's log.
constexpr uint8_t kGetCur = 0x81;
constexpr uint8_t kSetCur = 0x01;

// Builds a control table with step 1. The default equals the lower bound, so a write of the
// minimum and a write of the default look the same in these tests. All five values share one
// width, two bytes unless told otherwise.
SimUvcControl range(int64_t lo, int64_t hi, int64_t cur, size_t width = 2)
{
    SimUvcControl c;
    c.minimum = simLe(lo, width);
    c.maximum = simLe(hi, width);
    c.resolution = simLe(1, width);
    c.defaultValue = simLe(lo, width);
    c.current = simLe(cur, width);
    return c;
}

// Turns little-endian bytes into a signed number: {0xF4, 0x01} is 500, {0xFF, 0xFF} is -1. No
// bytes give 0, and more than eight would shift past the result's width.
int64_t le(const std::vector<uint8_t>& bytes)
{
    int64_t v = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        v |= int64_t(bytes[i]) << (8 * i);
    if (!bytes.empty() && bytes.size() < 8 && (v >> (8 * bytes.size() - 1)) & 1)
        v -= int64_t(1) << (8 * bytes.size());
    return v;
}

// Values written to one control, in order.
std::vector<int64_t> writes(const SimUvcCamera& cam, UvcUnitKind kind, uint8_t selector)
{
    // All three fields are checked because a selector is only unique within its unit, and reads
    // share the log with writes. An empty result means that no write has reached the control since
    // the log was last cleared.
    std::vector<int64_t> out;
    for (const auto& r : cam.requests())
        if (r.request == kSetCur && r.kind == kind && r.selector == selector)
            out.push_back(le(r.data));
    return out;
}

class FakeModels final : public VnAppModels {
public:
    // Keyed by the setting's order, which starts at 1 in the rig. It has to be filled before the
    // controller is built if the controller is to find its cameras at the start.
    QMap<int, VnDeviceSetting> settings;
    // Keeps each announced row in call order, so a test can check both the row and that a repeated
    // choice announces nothing further.
    QList<int> announcedRows;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
    void resolutionChangedToSetting(int position) override { announcedRows << position; }
};

class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    QMap<quint32, std::shared_ptr<UsbUvcCtrl>> uvc;
    std::shared_ptr<UsbHidCtrl> hid;
    // Atomic, like the lookup counter below, so a test may change or read it while another thread
    // uses it.
    std::atomic<bool> ready{true};
    QStringList handshakes;
    std::atomic<int> hidLookups{0};
    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return ready; }
    void initHidConfig(const QString& key) override { handshakes << key; }
    // Returns 0 and fills the record when the index is known. For an unknown index it returns -1
    // and leaves the caller's record untouched.
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override
    {
        for (const auto& d : usb)
            if (d.index == index) {
                out = d;
                return 0;
            }
        return -1;
    }
    // An index without an entry yields a null pointer, as QMap's value() gives a
    // default-constructed one.
    std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice& d) override { return uvc.value(d.index); }
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice&) override
    {
        // The count rises even when no channel was given and null is returned, so tests without a
        // HID camera can still see how often a set-up asked for one.
        ++hidLookups;
        return hid;
    }
    // One effect stage.
    std::pair<int, int> resolution{0, 0}, origin{0, 0}, space{0, 0};
    // The list is the history of moves, while the single origin above holds the latest. Both
    // change together, so the next move starts from where the last one ended. The camera index is
    // ignored throughout.
    QList<std::pair<int, int>> origins;
    QList<std::pair<double, quint32>> scales;
    std::pair<int, int> getInputResolution(quint32) override { return resolution; }
    std::pair<int, int> getOutputOrigin(quint32) override { return origin; }
    std::pair<int, int> getScaledSpace(quint32) override { return space; }
    void setOutputOrigin(quint32, std::pair<int, int> o) override
    {
        origin = o;
        origins << o;
    }
    void onScalingFactorChanged(double scale, quint32 index) override { scales << std::make_pair(scale, index); }
};

struct CameraSpec {
    // The index is not 0 because the controller's calls take 0 to mean the controlled camera. With
    // 5, a test can tell the resolved index from the one it passed in.
    quint32 index = 5;
    quint16 productId = 0x4C01;  // also the record's device type
    int64_t zoomMin = 0, zoomMax = 500, zoom = 0;
};

// Cameras on a simulated bus, each with its control table, in a device view; the
// first one is controlled.
struct Rig {
    // Members are destroyed from the last to the first, so the spy and the controller go before
    // the services, models and simulated bus that the controller points to. Keep the controller
    // declared after them.
    QTemporaryDir dir;
    // The controller's delays run on this clock and pass only when a test advances it. Queued
    // camera work and the HID channels do not follow it and need real waiting.
    vn::ManualClock clock;
    UvcTestBench bench;
    FakeModels models;
    FakeServices services;
    std::vector<std::shared_ptr<SimUvcCamera>> cams;
    std::unique_ptr<VnDeviceViewController> c;
    std::unique_ptr<QSignalSpy> loaded;

    // With start false the controller is not built yet, so a test can still change control tables,
    // plan failing reads or supply a HID channel before the first read of the cameras takes place.
    explicit Rig(const std::vector<CameraSpec>& specs = {CameraSpec{}}, bool start = true)
    {
        int order = 1;
        for (const CameraSpec& s : specs) {
            // Gives each camera its own place on the simulated bus: index 5 becomes 0x02150000 and
            // index 6 becomes 0x02160000. The control object below is opened with the same number,
            // which is what ties it to this camera's table.
            const uint32_t location = 0x02100000 + (s.index << 16);
            auto cam = SimUvcCamera::webcam();
            // Only the zoom table is replaced. The other controls keep the values of the stock
            // simulated webcam, among them the brightness of 0 that later tests start from.
            cam->setControl(CT, kZoomSelector, range(s.zoomMin, s.zoomMax, s.zoom));
            bench.plug(location, cam);
            cams.push_back(cam);
            services.uvc.insert(s.index, std::make_shared<UsbUvcCtrlMac>(location));
            VnUsbDevice d;
            d.index = s.index;
            d.vendorId = 0x2E1A;
            d.productId = s.productId;
            d.realProductId = s.productId;
            d.serialNumber = "SN" + std::to_string(location);
            services.usb << d;
            VnDeviceSetting setting;
            setting.order = order;
            setting.index = int(s.index);
            // The serial number is derived from the same four values as the USB record above, so
            // the setting and the device name one camera. Tests also use it as the key for
            // per-camera values in the models.
            setting.serialNumber = VideoDeviceManage::generateUniqueSn(
                d.vendorId, d.productId, QString::fromStdString(d.serialNumber), d.realProductId);
            setting.realProductId = s.productId;
            setting.isPresent = true;
            // The order is stored in the setting before it is incremented here, so the map key and
            // the setting's own order agree. The first camera gets 1.
            models.settings.insert(order++, setting);
        }
        if (start)
            this->start();
    }
    void start()
    {
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
        // The spy is attached before the test processes any events, so maps delivered through the
        // event loop are counted from the first one on.
        loaded = std::make_unique<QSignalSpy>(c.get(), &VnDeviceViewController::sigUvcParamsMapLoaded);
    }
    // Waits until the reads started so far have arrived and clears the request logs.
    void awaitMaps()
    {
        // The tasks have to finish first, and then the event loop hands their results to the
        // controller. Processing events without the wait could run before there is anything to
        // deliver.
        c->waitForUvcTasks();
        QCoreApplication::processEvents();
        // This is a lower bound because the spy keeps earlier maps as well, so after a second load
        // the count is higher than the number of cameras. A failure here leaves this helper only,
        // not the calling test.
        ASSERT_GE(loaded->size(), int(cams.size()));
        for (auto& cam : cams)
            cam->clearRequests();
    }
    QMap<FilterParamKey, FilterParam> mapOf(quint32 index) { return c->getUVCParamsMap(index); }
    // Runs one write and returns what came back.
    UVCParameter writeAndAwait(FilterParamKey key, qint64 value, bool isAuto, quint32 index)
    {
        // The spy lives for this one write, so an earlier change cannot satisfy the wait. On a
        // timeout the test is marked as failed and an empty parameter comes back, which avoids
        // reading from an empty list.
        QSignalSpy changed(c.get(), &VnDeviceViewController::sigUvcChanged);
        c->updateFilterParam(key, value, isAuto, false, false, index);
        EXPECT_TRUE(changed.wait(5000));
        return changed.isEmpty() ? UVCParameter{} : changed.last().at(2).value<UVCParameter>();
    }
};

}  // namespace

struct ZoomCase {
    const char* name;
    quint16 type;
    int64_t camMin, camMax, camValue;
    // The view values use 100..150 for the converted cameras. For the types that pass through they
    // are the camera's own numbers.
    qint64 readValue, readMin, readMax;  // what the view reads
    qint64 viewWrite;
    int64_t written;  // what reaches the camera
};

class DeviceViewZoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(DeviceViewZoom, ReadsAndWritesConvertWithTheCamerasOwnRange)
{
    const ZoomCase z = GetParam();
    // The braces fill index, type and zoom range in the order of the fields in the spec, so a
    // field added between them would shift the values.
    Rig r({CameraSpec{5, z.type, z.camMin, z.camMax, z.camValue}});
    r.awaitMaps();
    const UVCParameter read = r.mapOf(5).value(FilterParamKey::Zoom).getParam();
    EXPECT_EQ(read.val, z.readValue);
    EXPECT_EQ(read.min, z.readMin);
    EXPECT_EQ(read.max, z.readMax);
    // The reported range stays in camera units even when the view's parameter runs from 100 to
    // 150, since the conversion needs the raw limits.
    EXPECT_EQ(r.c->getZoomRange(5), std::make_pair(qint64(z.camMin), qint64(z.camMax)));

    r.writeAndAwait(FilterParamKey::Zoom, z.viewWrite, false, 0);
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{z.written});
}

// The converted rows fit these sums: 250 on 0..500 reads as 100 + 250 * 50 / 500 = 125. On
// 100..500, 101 reads as 100 + 1 * 50 / 400, cut to 100, while writing 101 gives 100 + 1 * 400 /
// 50 = 108. The row with equal limits covers a range of width zero, which cannot be divided by.
// Row names become test names, so they need to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, DeviceViewZoom,
                         testing::Values(ZoomCase{"range0to500", 0x4C01, 0, 500, 250, 125, 100, 150, 125, 250},
                                         ZoomCase{"range100to500Truncates", 0x4C01, 100, 500, 101, 100, 100, 150, 101,
                                                  108},
                                         ZoomCase{"type00E1PassesThrough", 0x00E1, 0, 500, 250, 250, 0, 500, 125, 125},
                                         ZoomCase{"type0137PassesThrough", 0x0137, 0, 500, 250, 250, 0, 500, 125, 125},
                                         // A camera with one zoom value: one view value, and that value written.
                                         ZoomCase{"oneValue", 0x4C01, 300, 300, 300, 100, 100, 100, 120, 300}),
                         [](const testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

TEST(DeviceViewUvc, AZoomWriteUsesItsOwnCamerasRangeNotTheLastOneRead)
{
    // Both cameras are converted types with different lower limits, so using the wrong range would
    // give a different number for the same view value.
    Rig r({CameraSpec{5, 0x4C01, 0, 500, 0}, CameraSpec{6, 0x4C01, 100, 500, 100}});
    r.awaitMaps();
    // Whichever was read last, each camera converts with its own range.
    r.writeAndAwait(FilterParamKey::Zoom, 125, false, 5);
    r.writeAndAwait(FilterParamKey::Zoom, 125, false, 6);
    // The view value 125 is halfway: 0 + 25 * 500 / 50 = 250 for the first camera and 100 + 25 *
    // 400 / 50 = 300 for the second.
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{250});
    EXPECT_EQ(writes(*r.cams[1], CT, kZoomSelector), std::vector<int64_t>{300});
    // The read-back of camera 6's 300 is 125 in the view range.
    EXPECT_EQ(r.mapOf(6).value(FilterParamKey::Zoom).getVal(), 125);
}

TEST(DeviceViewUvc, WritesRunInQueueOrderAndComeBackAsChanges)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    // The three writes are queued without waiting in between. The first and last go to the same
    // control and both must arrive, so a merge of pending writes per key would fail here. Index 0
    // and index 5 reach the same camera.
    r.c->updateFilterParam(FilterParamKey::Brightness, 10, false, false, false, 0);
    r.c->updateFilterParam(FilterParamKey::Contrast, 40, false, false, false, 5);
    r.c->updateFilterParam(FilterParamKey::Brightness, -20, false, false, false, 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return changed.size() >= 3; }));
    const QList<std::pair<FilterParamKey, qint64>> got = {
        {changed[0].at(1).value<FilterParamKey>(), changed[0].at(2).value<UVCParameter>().val},
        {changed[1].at(1).value<FilterParamKey>(), changed[1].at(2).value<UVCParameter>().val},
        {changed[2].at(1).value<FilterParamKey>(), changed[2].at(2).value<UVCParameter>().val},
    };
    const QList<std::pair<FilterParamKey, qint64>> expected = {
        {FilterParamKey::Brightness, 10}, {FilterParamKey::Contrast, 40}, {FilterParamKey::Brightness, -20}};
    EXPECT_EQ(got, expected);
    // Each change carries the real index 5, also for the two writes that were addressed with 0.
    for (const auto& args : changed)
        EXPECT_EQ(args.at(0).toUInt(), 5u);
    EXPECT_EQ(writes(*r.cams[0], PU, kBrightnessSelector), (std::vector<int64_t>{10, -20}));
    // The change is stored in the camera's map.
    EXPECT_EQ(r.mapOf(5).value(FilterParamKey::Brightness).getVal(), -20);
    EXPECT_EQ(r.mapOf(5).value(FilterParamKey::Contrast).getVal(), 40);
}

TEST(DeviceViewUvc, AnAutomaticWriteCarriesTheSavedValueAndPowerLineIsNeverWritten)
{
    // The start is held back so that the contrast of 37 is in the table before the first read.
    // That read is where the controller's saved value comes from.
    Rig r({CameraSpec{}}, false);
    r.cams[0]->setControl(PU, kContrastSelector, range(0, 100, 37));
    r.start();
    r.awaitMaps();
    ASSERT_EQ(r.mapOf(5).value(FilterParamKey::Contrast).getVal(), 37);
    // The 90 passed here is not what reaches the camera. In an automatic write the saved 37 is
    // sent instead, which is why the line above first makes sure that 37 was loaded.
    r.writeAndAwait(FilterParamKey::Contrast, 90, true, 0);
    EXPECT_EQ(writes(*r.cams[0], PU, kContrastSelector), std::vector<int64_t>{37});

    // The power-line frequency is not written by the central write; setUvc writes it.
    r.c->updateFilterParam(FilterParamKey::PowerLineFrequency, 2, false, false, false, 0);
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    r.c->setUvc(FilterParamKey::PowerLineFrequency, 1, false, 5);
    ASSERT_TRUE(changed.wait(5000));
    // Writes run in the order they were queued, so a 2 from the earlier call would stand before
    // the 1. A list with the 1 alone shows that the first call wrote nothing.
    EXPECT_EQ(writes(*r.cams[0], PU, kPowerLineSelector), std::vector<int64_t>{1});
}

TEST(DeviceViewUvc, ThePoolReadGivesTwelveKeysAndThePartialReadEight)
{
    Rig r;
    r.awaitMaps();
    const auto map = r.loaded->first().at(1).value<ParamMap>();
    // A QMap returns its keys sorted, so the expected list of keys 0 to 11 can be compared
    // directly, whatever order the reads came back in.
    QList<FilterParamKey> expected;
    for (int k = 0; k < 12; ++k)
        expected << FilterParamKey(k);
    EXPECT_EQ(map.keys(), expected);

    r.loaded->clear();
    QSignalSpy saves(r.c.get(), &VnDeviceViewController::sigSaveDeviceConfig);
    // Passing true selects the short read, keys 0 to 7, and is followed by a request to save the
    // UVC parameters.
    r.c->loadSyncUvcParamsByDevice(5, true);
    ASSERT_TRUE(r.loaded->wait(5000));
    EXPECT_EQ(r.loaded->first().at(1).value<ParamMap>().keys(), expected.mid(0, 8));
    // The save request may already have come in while the map was awaited. Polling the spy accepts
    // that, whereas waiting for another signal would time out.
    ASSERT_TRUE(vn::test::waitUntil([&] { return !saves.isEmpty(); }));
    EXPECT_EQ(saves.first().at(1).value<SceneConfigType>(), SceneConfigType::UvcParams);

    r.loaded->clear();
    // Passing false reads all twelve keys but one, so eleven entries are expected.
    r.c->loadSyncUvcParamsByDevice(5, false);
    ASSERT_TRUE(r.loaded->wait(5000));
    EXPECT_EQ(r.loaded->first().at(1).value<ParamMap>().size(), 11) << "no backlight";
}

TEST(DeviceViewUvc, AFailedReadIsNeitherStoredNorAnnounced)
{
    Rig r({CameraSpec{}}, false);
    // Every brightness read of the camera fails.
    r.cams[0]->failNext(PU, kBrightnessSelector, kGetCur, vn::os::uvc::kIOReturnNoDevice, 1000);
    r.start();
    r.awaitMaps();
    const auto map = r.mapOf(5);
    EXPECT_FALSE(map.contains(FilterParamKey::Brightness));
    // One failed key costs only itself: the other 11 of the 12 are still loaded and stored.
    EXPECT_EQ(map.size(), 11);

    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    // The failing read is queued ahead of the good one. Once the contrast has arrived, the
    // brightness has had its turn, so a single change proves that the failure was dropped and not
    // just late.
    r.c->getUvc(FilterParamKey::Brightness, 0);
    r.c->getUvc(FilterParamKey::Contrast, 0);
    ASSERT_TRUE(changed.wait(5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].at(1).value<FilterParamKey>(), FilterParamKey::Contrast);
    EXPECT_FALSE(r.c->getUvcParamByDeviceAndKey(0, FilterParamKey::Roll).has_value()) << "key no control serves";
}

TEST(DeviceViewUvc, TheControlledCamerasMapIsAnnouncedInKeyOrderThenItsFilter)
{
    Rig r({CameraSpec{}}, false);
    r.start();
    QStringList events;
    QObject::connect(r.c.get(), &VnDeviceViewController::sigUvcParamsMapChanged,
                     [&](FilterParamKey key, UVCParameter) { events << QString::number(int(key)); });
    QObject::connect(r.c.get(), &VnDeviceViewController::sigActiveFilterChanged,
                     [&](int id) { events << QStringLiteral("filter %1").arg(id); });
    // The first load is finished and its events are thrown away, so the list compared below comes
    // from the one explicit load that follows.
    r.awaitMaps();
    events.clear();
    r.c->loadUvcParamsByDevice(5);
    r.awaitMaps();
    QStringList expected;
    for (int k = 0; k < 12; ++k)
        expected << QString::number(k);
    // No filter has been created in this test, so the match ends with -1. The filter comes after
    // the last key because it is matched against the finished map.
    expected << QStringLiteral("filter -1");
    EXPECT_EQ(events, expected);
}

TEST(DeviceViewUvc, ACameraWhoseHidIsNotReadyIsSetUpWhenItReportsReady)
{
    Rig r({CameraSpec{}}, false);
    // The flag is cleared before the controller exists, so the first map already finds the channel
    // not ready.
    r.services.ready = false;
    r.start();
    r.awaitMaps();
    // One handshake per map that arrives while the channel is not ready.
    r.services.handshakes.clear();
    r.c->loadUvcParamsByDevice(5);
    r.awaitMaps();
    EXPECT_EQ(r.services.handshakes, QStringList{r.models.settings[1].serialNumber});
    // A camera that is still waiting gets a handshake request but its HID channel is not fetched.
    // That happens only after the ready report below, which is matched by the serial number.
    EXPECT_EQ(r.services.hidLookups.load(), 0);
    r.services.ready = true;
    emit r.services.sigHidReady(r.models.settings[1].serialNumber);
    // The set-up may run after the signal returns, so the count is polled. The test then checks
    // that it stays at 1 after a second report, which shows that the waiting entry was removed by
    // the first.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.services.hidLookups.load() == 1; }));
    // A second report finds nothing pending.
    emit r.services.sigHidReady(r.models.settings[1].serialNumber);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.services.hidLookups.load(), 1);
    EXPECT_EQ(r.services.handshakes.size(), 1);
}

TEST(DeviceViewUvc, AReadyCameraIsSetUpAtOnceWhenItsMapArrives)
{
    Rig r;
    r.awaitMaps();
    // The map loaded at the start has already caused a set-up of its own, so the counter goes back
    // to 0 to measure the next load alone. The handshake list needs no reset, as the channel was
    // ready all along.
    r.services.hidLookups = 0;
    r.c->loadUvcParamsByDevice(5);
    r.awaitMaps();
    EXPECT_TRUE(r.services.handshakes.isEmpty());
    EXPECT_EQ(r.services.hidLookups.load(), 1);
}

TEST(DeviceViewUvc, ALockedWhiteBalanceIsLockedAgainOnTheControlledCameraOnly)
{
    // The provider is shared by the whole process. It is installed before any controller or
    // channel exists and replaced at the end, after the inner block has destroyed them.
    VnHidCmdHelper::setHidProtocolVerProvider([](quint16, quint16) { return quint16(2); });
    vn::sim::SimHidBackend backend;
    auto device = backend.addDevice("/dev/hidraw7", 11734, 0x4C01, L"CAM", 0xFF00);
    auto camera = std::make_shared<vn::sim::SimHidCamera>(vn::sim::simModelPtzV2());
    camera->attach(device);
    {
        Rig r({CameraSpec{5}, CameraSpec{6}}, false);
        UsbHidCtrlTiming timing;
        // This channel is paced by real time, not by the rig's manual clock, so short intervals
        // keep the waits below brief.
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        // Both cameras get this one channel, because the fake services return the same object for
        // any device. A lock sent on behalf of camera 6 would therefore show in the same log and
        // be caught by the count below.
        r.services.hid = UsbHidCtrlFactory::fromDevice(
            backend.openPath("/dev/hidraw7"), std::make_shared<VnHidCmdV2RecvFsm>(),
            [](quint16, quint16, std::string, const char*, size_t) {}, {}, timing);
        r.start();
        r.awaitMaps();
        // The set-ups' queries are in once a marker query sent after them is.
        r.c->getDenoiseSta(5);
        ASSERT_TRUE(vn::test::waitUntil([&] {
            const auto q = camera->requests();
            return !q.empty() && q.back().head == vn::sim::Bytes{9, 5, 0, 1};
        }));
        camera->clearRequests();
        // Both records are marked as locked, so the only difference left between the two cameras
        // is which one is controlled.
        r.c->getHidConfig(5).setIsWbLocked(true);
        r.c->getHidConfig(6).setIsWbLocked(true);
        UVCParameter wb;
        wb.val = 4600;
        // Three changes are reported: white balance on the other camera, white balance on the
        // controlled one, and contrast on the controlled one. Only the second may cause a command.
        r.c->onUvcChanged(6, FilterParamKey::WhiteBalance, wb);
        r.c->onUvcChanged(5, FilterParamKey::WhiteBalance, wb);
        r.c->onUvcChanged(5, FilterParamKey::Contrast, wb);
        // A query as a marker: what was sent before it has arrived when it has.
        r.c->getDenoiseSta(5);
        ASSERT_TRUE(vn::test::waitUntil([&] {
            const auto q = camera->requests();
            return !q.empty() && q.back().head == vn::sim::Bytes{9, 5, 0, 1};
        }));
        const auto q = camera->requests();
        // One lock command plus the marker makes two. Anything sent for camera 6 or for the
        // contrast would raise the count.
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ((vn::sim::Bytes{q[0].head[0], quint8(q[0].head[1] & 0x0F), q[0].head[2], q[0].head[3]}),
                  (vn::sim::Bytes{9, 4, 0, 9}));
        EXPECT_EQ(q[0].payload.at(0), 1);
        // The other camera's new value is still stored, even though no lock was sent for it.
        EXPECT_EQ(r.mapOf(6).value(FilterParamKey::WhiteBalance).getVal(), 4600);
        // The controller goes first because it uses the channel. The channel is then released
        // while the simulated device behind it still exists.
        r.c.reset();
        r.services.hid.reset();
    }
    VnHidCmdHelper::setHidProtocolVerProvider({});
}

TEST(DeviceViewUvc, HotkeyStepsFollowTheFilterTheResolutionAndTheLimits)
{
    // The camera's 500 is the top of its range and reads as 150 in the view, which sets up the
    // limit case further down.
    Rig r({CameraSpec{5, 0x4C01, 0, 500, 500}}, false);
    r.start();
    // No preset matches the camera's brightness 0, so the custom filter is chosen.
    r.c->createFilter(Filter(0, FilterKey::Default, "Default", {{FilterParamKey::Brightness, 5, false}}, false, true));
    r.c->createFilter(Filter(1, FilterKey::Custom, "Custom", {{FilterParamKey::Brightness, 0, false}}, true, false));
    r.awaitMaps();
    ASSERT_EQ(r.c->getActiveFilter(0), 1);

    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    // The second argument is the direction, 0 for up and 1 for down, and the third is the step.
    // Brightness therefore goes from 0 to 3.
    r.c->hotKeyUpdateUVCParam(FilterParamKey::Brightness, 0, 3);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(writes(*r.cams[0], PU, kBrightnessSelector), std::vector<int64_t>{3});

    // Zoom sits at the view maximum 150: stepping up only logs.
    r.cams[0]->clearRequests();
    {
        vn::test::LogCapture log;
        r.c->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 0, 1);
        EXPECT_TRUE(log.contains("Value is already at the limit for key: "));
    }
    // "4K" and "1080P 60FPS" block zoom steps; "1080P" lets them through.
    emit r.models.sigUpdateCapabilToView(0);
    EXPECT_FALSE(r.c->isAllowUpdateFilterParam(FilterParamKey::Zoom));
    emit r.models.sigUpdateCapabilToView(2);
    EXPECT_FALSE(r.c->isAllowUpdateFilterParam(FilterParamKey::Zoom));
    // This step is refused while the resolution blocks zoom. Nothing is checked at once, but a
    // write from it would appear in the list at the end next to the 490.
    r.c->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 1, 1);
    emit r.models.sigUpdateCapabilToView(3);
    EXPECT_TRUE(r.c->isAllowUpdateFilterParam(FilterParamKey::Zoom));
    changed.clear();
    r.c->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 1, 1);
    ASSERT_TRUE(changed.wait(5000));
    // 149 of 100..150 on 0..500.
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{490});
}

TEST(DeviceViewUvc, APresetFilterBlocksImageStepsAndAGimbalInTrackingBlocksAll)
{
    // The record type 0x00C0 is treated as a gimbal camera, so its device mode takes part in the
    // decision about hotkey steps. Zoom starts in the middle, at 125 in the view, so a step up is
    // possible.
    Rig r({CameraSpec{5, 0x00C0, 0, 500, 250}}, false);
    r.start();
    // An empty preset matches anything.
    r.c->createFilter(Filter(0, FilterKey::Default, "Default", {}, false, true));
    r.c->createFilter(Filter(1, FilterKey::Custom, "Custom", {}, true, false));
    r.awaitMaps();
    // Filter 0 is not a custom one, and that is what blocks the brightness step in the next check.
    ASSERT_EQ(r.c->getActiveFilter(0), 0);
    EXPECT_FALSE(r.c->isAllowUpdateFilterParam(FilterParamKey::Brightness));
    EXPECT_TRUE(r.c->isAllowUpdateFilterParam(FilterParamKey::Zoom)) << "zoom is no image adjustment";

    // Steps in modes 1 and 2 are dropped, not held back for later. If either had gone through,
    // more than one write would be in the log at the end.
    for (quint8 mode : {1, 2}) {
        r.c->getHidConfig(5).setDeviceMode(DeviceMode(mode));
        r.c->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 0, 1);
    }
    // Back in mode 0 the step counts from the untouched 125, so it gives 126, and 26 * 500 / 50 =
    // 260.
    r.c->getHidConfig(5).setDeviceMode(DeviceMode(0));
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    r.c->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 0, 1);
    ASSERT_TRUE(changed.wait(5000));
    // Only the last step reached the camera: 126 of 100..150 on 0..500.
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{260});
}

TEST(DeviceViewSettings, ResolutionChoiceAndLookUps)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy disable(r.c.get(), &VnDeviceViewController::sigDisableZoom);
    QSignalSpy resolution(r.c.get(), &VnDeviceViewController::sigResolution);
    // Id 4 sits in row 2 of the list, so the announced row differs from the id. Choosing it also
    // turns zoom off.
    r.c->setResolution(4, false);
    ASSERT_EQ(disable.size(), 1);
    EXPECT_TRUE(disable[0].at(0).toBool());
    ASSERT_EQ(resolution.size(), 1);
    EXPECT_EQ(resolution[0].at(0).value<OptionConfigId>(), OptionConfigId(4));
    EXPECT_EQ(r.models.announcedRows, QList<int>{2});
    EXPECT_TRUE(r.c->getIsDisableZoom());
    // Choosing the current id again and choosing -1 both leave everything as it is: no signal and
    // no announced row.
    r.c->setResolution(4, false);
    r.c->setResolution(-1, false);
    EXPECT_EQ(disable.size(), 1);
    EXPECT_EQ(resolution.size(), 1);
    EXPECT_EQ(r.models.announcedRows.size(), 1);

    // Id 3 sits in row 4 and allows zoom, so the disable signal comes again, this time with false.
    r.c->setResolution(3, false);
    EXPECT_FALSE(disable.last().at(0).toBool());
    EXPECT_EQ(r.models.announcedRows.last(), 4);

    r.models.announcedRows.clear();
    // Looking up the row of a known id also announces that row. An unknown id such as 9 returns
    // row 2 without announcing it.
    EXPECT_EQ(r.c->getResolutionComboxIndex(2), 3);
    EXPECT_EQ(r.c->getResolutionComboxIndex(9), 2);
    EXPECT_EQ(r.models.announcedRows, QList<int>{3}) << "an absent id announces nothing";
    // The pairs are a row and its id. Rows 2 to 4 hold the ids 4, 2 and 3, so neither may be used
    // for the other. Rows outside the list, 5 and -2, give -1, but a row of -1 is a special case,
    // checked after the loop.
    const std::vector<std::pair<int, int>> ids{{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 3}, {5, -1}, {-2, -1}};
    for (const auto& [position, id] : ids)
        EXPECT_EQ(r.c->getResolutionId(position), id) << position;
    EXPECT_EQ(r.c->getResolutionId(-1), 0) << "the settings' selected position";
}

TEST(DeviceViewSettings, AZoomedPictureMovesByStepsAndStaysInsideItsSpace)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy moved(r.c.get(), &VnDeviceViewController::sigVideoPositionChanged);
    r.services.resolution = {1920, 1080};
    r.services.origin = {100, 100};
    r.services.space = {960, 540};
    // Unzoomed: nothing moves.
    r.c->onMoveVideo(CloudPlatformDirect(3), 0);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(r.services.origins.isEmpty());

    r.c->setScalingFactor(2.0, false, false, 0);
    ASSERT_EQ(r.services.scales.size(), 1);
    // The call was made with 0, but the effect stage receives the controlled camera's real index.
    EXPECT_EQ(r.services.scales[0], std::make_pair(2.0, quint32(5)));
    struct Step {
        int direction;
        std::pair<int, int> from, to;
    };
    // A step is one fortieth of the input resolution: 1920 / 40 = 48 across and 1080 / 40 = 27
    // down. Direction 0 lowers y, 1 raises it, 2 lowers x and 3 raises it. Results are held within
    // 0..960 and 0..540: 10 - 48 becomes 0 and 950 + 48 becomes 960. Direction 4 adds no step but
    // still pulls an origin from outside back into the space.
    const std::vector<Step> steps{
        {3, {100, 100}, {148, 100}}, {1, {100, 100}, {100, 127}}, {2, {10, 100}, {0, 100}}, {0, {100, 20}, {100, 0}},
        {3, {950, 100}, {960, 100}}, {1, {100, 530}, {100, 540}}, {4, {-5, 700}, {0, 540}},
    };
    for (const Step& s : steps) {
        // The origin is set by hand for each row, so the rows do not depend on each other's
        // results.
        r.services.origin = s.from;
        r.c->onMoveVideo(CloudPlatformDirect(s.direction), 0);
        EXPECT_EQ(r.services.origin, s.to) << s.direction << " from " << s.from.first << "," << s.from.second;
    }
    ASSERT_EQ(moved.size(), int(steps.size()));
    EXPECT_EQ(moved.last().at(1).value<IntPair>(), std::make_pair(1920, 1080));
}

TEST(DeviceViewSettings, TheSoftwareScaleIsKeptPerCamera)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy scaled(r.c.get(), &VnDeviceViewController::sigScalingFactorChanged);
    // The new factor comes from the models' side. It has to reach the controller's current value
    // and also the models' own store, where it is kept under the camera's serial number.
    emit r.models.sigUpdateScaleValue(1.5);
    ASSERT_EQ(scaled.size(), 1);
    EXPECT_EQ(scaled[0].at(0).toDouble(), 1.5);
    EXPECT_EQ(scaled[0].at(1).toDouble(), 1.0);
    EXPECT_EQ(r.models.getScaleValue(r.models.settings[1].serialNumber), 1.5);
    EXPECT_EQ(r.c->getScalingFactor(), 1.5);
}

TEST(DeviceViewSettings, ASliderIsWrittenAtOnceAndRecalledAsZoom)
{
    Rig r;
    r.awaitMaps();
    const QString path = r.dir.path() + "/positionSilder.json";
    // Two slots are stored and one is removed again. The file is then expected to hold both, since
    // storing writes it at once and removing does not.
    r.c->updatePosSilder(3, 120.0);
    r.c->updatePosSilder(4, 131.9);
    r.c->removePosSilder(4);
    const QString key = r.models.settings[1].serialNumber;
    vn::test::ChildProcess jq;
    // The file is read by the external jq program, which must be installed where the test runs. It
    // prints compact JSON, so the result can be compared as one string.
    jq.start("jq", {"-c", "[.[] | {k: .deviceKey, m: .positionSliderMap}]", path});
    ASSERT_TRUE(jq.waitForFinished(30000));
    ASSERT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().toStdString();
    // Written at once, before the removal (which waits for the next write).
    EXPECT_EQ(jq.readAllStandardOutput().trimmed().toStdString(),
              QStringLiteral(R"([{"k":"%1","m":{"3":120,"4":131.9}}])").arg(key).toStdString());

    r.c->updatePosSilder(5, 131.9);
    // Slot 4 was removed above, so recalling it does nothing. The single write in the list at the
    // end confirms it.
    r.c->updateSilderByPos(4);
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    r.c->updateSilderByPos(5);
    ASSERT_TRUE(changed.wait(5000));
    // 131 of 100..150 on the camera's 0..500.
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{310});
    EXPECT_EQ(changed[0].at(2).value<UVCParameter>().val, 131);
}

namespace {

// A filter-list file of `json` in the rig's folder.
QString filterFile(Rig& r, const QString& name, const QByteArray& json)
{
    const QString path = r.dir.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file object closes at the end of this function and thereby flushes the text, so the
    // controller finds the complete file when it opens the returned path.
    f.write(json);
    return path;
}

}  // namespace

TEST(DeviceViewFilters, FileLoadingStoresOnePerModelMap)
{
    Rig r;
    r.awaitMaps();
    // One capture covers the whole test, so each count below is a total since this line and not
    // just for the preceding call.
    vn::test::LogCapture log;
    // Covers several oddities in one file: the unknown parameter name is skipped and logged, the
    // bare 7 is passed over without using up an id, and the id of 40 is ignored in favour of the
    // running number.
    const QString good = filterFile(r, "a.json", R"({"DeviceType": "0x00E1", "filters": [
        {"key": "Default", "isDefault": true, "filterParams": [{"key": "Brightness", "value": 3},
                                                                {"key": "Gain", "value": 1},
                                                                {"key": "Contrast", "value": 9, "isAuto": true}]},
        7,
        {"key": "Custom", "isCustom": true, "id": 40}]})");
    ASSERT_TRUE(r.c->loadFiltersFromFile(good));
    EXPECT_EQ(log.count("Invalid filter parameter key:"), 1);
    const QMap<int, Filter> stored = r.c->getDeviceTypeFiltersMap().value(0x00E1);
    ASSERT_EQ(stored.keys(), (QList<int>{0, 1})) << "ids count object elements from 0";
    EXPECT_EQ(stored[0].getFilterParams(),
              (QList<PresetFilterParam>{{FilterParamKey::Brightness, 3, false}, {FilterParamKey::Contrast, 9, true}}));
    EXPECT_TRUE(stored[0].getIsDefault());
    EXPECT_TRUE(stored[1].getIsCustom());

    // Missing, unparsable or zero types store under 0x00C0.
    const std::vector<std::pair<const char*, FilterKey>> types{{"", FilterKey::Vivid},
                                                               {R"("DeviceType": ["1"],)", FilterKey::Cold},
                                                               {R"("DeviceType": "0",)", FilterKey::Blues},
                                                               {R"("DeviceType": "zz",)", FilterKey::Nostalgia}};
    for (const auto& [type, key] : types) {
        const QByteArray json =
            QByteArray("{") + type + R"("filters": [{"key": ")" + Filter::getStrByKey(key).toUtf8() + R"("}]})";
        ASSERT_TRUE(r.c->loadFiltersFromFile(filterFile(r, "b.json", json))) << type;
        EXPECT_EQ(r.c->getDeviceTypeFiltersMap().value(0x00C0).value(0).getKey(), key) << type;
    }

    // An unknown name ends the load: the filters before it stay, no per-model map.
    const auto maps = r.c->getDeviceTypeFiltersMap();
    const QString bad = filterFile(r, "c.json", R"({"DeviceType": "0x0137", "filters": [
        {"key": "Bright"}, {"key": "Sepia"}, {"key": "Cold"}]})");
    EXPECT_FALSE(r.c->loadFiltersFromFile(bad));
    EXPECT_EQ(log.count("Invalid FilterKey:"), 1);
    EXPECT_FALSE(r.c->getDeviceTypeFiltersMap().contains(0x0137));
    EXPECT_EQ(r.c->getDeviceTypeFiltersMap(), maps);
    // The current filter list, unlike the per-model maps, has already taken in the filter that
    // came before the unknown name.
    EXPECT_EQ(r.c->getFilters().value(0).getKey(), FilterKey::Bright);

    EXPECT_FALSE(r.c->loadFiltersFromFile(r.dir.path() + "/none.json"));
    EXPECT_EQ(log.count("Failed to open filters.json:"), 1);
    EXPECT_FALSE(r.c->loadFiltersFromFile(filterFile(r, "d.json", "[1]")));
    EXPECT_EQ(log.count("Invalid JSON format in filters.json"), 1);
}

TEST(DeviceViewFilters, MatchingRules)
{
    Rig r;
    r.awaitMaps();
    ParamMap map;
    UVCParameter manual;
    manual.val = 40;
    // Flags of 2 stand for a manually set value and 1 for an automatic one. The second parameter
    // is a copy with the same value, so only the mode differs between the two.
    manual.flags = 2;
    UVCParameter automatic = manual;
    automatic.flags = 1;
    map.insert(FilterParamKey::Brightness, FilterParam(FilterParamKey::Brightness, manual));
    map.insert(FilterParamKey::WhiteBalance, FilterParam(FilterParamKey::WhiteBalance, automatic));
    // Backlight and zoom are present with exactly the value the presets ask for, so their mismatch
    // below comes from the key and not from the number.
    map.insert(FilterParamKey::BacklightContrast, FilterParam(FilterParamKey::BacklightContrast, manual));
    map.insert(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom, manual));
    struct Case {
        const char* name;
        QList<PresetFilterParam> preset;
        bool matches;
    };
    const std::vector<Case> cases{
        {"empty preset", {}, true},
        {"equal manual value", {{FilterParamKey::Brightness, 40, false}}, true},
        {"other manual value", {{FilterParamKey::Brightness, 41, false}}, false},
        {"both automatic, values not compared", {{FilterParamKey::WhiteBalance, 9999, true}}, true},
        {"automatic against manual", {{FilterParamKey::Brightness, 40, true}}, false},
        {"manual against automatic", {{FilterParamKey::WhiteBalance, 40, false}}, false},
        {"key 8 never matches", {{FilterParamKey::BacklightContrast, 40, false}}, false},
        {"zoom never matches", {{FilterParamKey::Zoom, 40, false}}, false},
        {"key absent", {{FilterParamKey::Hue, 0, false}}, false},
    };
    for (const Case& c : cases) {
        // Each case stores its filter under id 0 again and so replaces the previous one. Only the
        // preset under test is there to match, and a miss gives -1.
        r.c->createFilter(Filter(0, FilterKey::Bright, "Bright", c.preset, false, false));
        EXPECT_EQ(r.c->matchFilter(map), c.matches ? 0 : -1) << c.name;
    }
}

TEST(DeviceViewFilters, ABurstOfSelectionsRunsTheLastAndACameraWithoutFilterGetsNoWrites)
{
    Rig r;
    r.awaitMaps();
    // Each filter has its own brightness, so the value found in the camera's log tells which
    // filter was applied.
    r.c->createFilter(Filter(0, FilterKey::Bright, "Bright", {{FilterParamKey::Brightness, 11, false}}, false, false));
    r.c->createFilter(Filter(1, FilterKey::Cold, "Cold", {{FilterParamKey::Brightness, 22, false}}, false, false));
    r.c->createFilter(Filter(2, FilterKey::Vivid, "Vivid", {{FilterParamKey::Brightness, 33, false}}, false, false));
    // None of the three matches the camera's brightness of 0, and none is a custom filter to fall
    // back on, so no filter is active.
    ASSERT_EQ(r.c->getActiveFilter(0), -1);
    QSignalSpy active(r.c.get(), &VnDeviceViewController::sigActiveFilterChanged);
    // No active filter yet: the choice is recorded, nothing is written.
    r.c->setActiveFilter(0, false);
    r.clock.advance(400);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(r.c->getActiveFilter(0), 0);

    active.clear();
    // Each selection restarts a 400 ms delay. The second comes after 200 ms and the third 399 ms
    // later, so neither of the first two runs. After the third, 399 ms are still too few and one
    // more millisecond sets it off.
    r.c->setActiveFilter(1, false);
    r.clock.advance(200);
    r.c->setActiveFilter(0, false);
    r.clock.advance(399);
    r.c->setActiveFilter(2, true);
    r.clock.advance(399);
    EXPECT_TRUE(active.isEmpty());
    QSignalSpy saves(r.c.get(), &VnDeviceViewController::sigSaveDeviceConfig);
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    r.clock.advance(1);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].at(0).toInt(), 2);
    ASSERT_TRUE(changed.wait(5000));
    // The log has not been cleared since the first choice, so the lone 33 also shows that filter
    // 0, chosen while none was active, never sent its 11.
    EXPECT_EQ(writes(*r.cams[0], PU, kBrightnessSelector), std::vector<int64_t>{33});
    ASSERT_FALSE(saves.isEmpty());
    EXPECT_EQ(saves[0].at(1).value<SceneConfigType>(), SceneConfigType::ActiveAndCustomFilter);
}

namespace {

// A simulated HID camera behind a real channel for the rig's cameras.
struct HidBench {
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidCamera> camera;
    // Installs a protocol provider for the whole process, and the destructor removes it. The bench
    // therefore has to be created before the rig and outlive it, which is why the tests put the
    // rig in an inner block.
    explicit HidBench(quint16 pid)
    {
        VnHidCmdHelper::setHidProtocolVerProvider([](quint16, quint16) { return quint16(2); });
        auto device = backend.addDevice("/dev/hidraw8", 11734, pid, L"CAM", 0xFF00);
        camera = std::make_shared<vn::sim::SimHidCamera>(vn::sim::simModelPtzV2());
        camera->attach(device);
    }
    ~HidBench() { VnHidCmdHelper::setHidProtocolVerProvider({}); }
    // Opens the simulated device and builds a real channel on it with short pauses. The caller
    // owns the result and should release it before the bench goes away.
    std::shared_ptr<UsbHidCtrl> channel()
    {
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        return UsbHidCtrlFactory::fromDevice(
            backend.openPath("/dev/hidraw8"), std::make_shared<VnHidCmdV2RecvFsm>(),
            [](quint16, quint16, std::string, const char*, size_t) {}, {}, timing);
    }
    // Heads (function type in the low nibble) sent up to a marker query, then a fresh log.
    std::vector<vn::sim::SimHidRequest> settled(VnDeviceViewController& c, quint32 index)
    {
        // The marker query is queued behind all that was sent before it, so once it arrives the
        // earlier requests are in the log too. The wait ends only if the marker is the last entry,
        // so nothing else should be sending meanwhile.
        c.getDenoiseSta(index);
        EXPECT_TRUE(vn::test::waitUntil([&] {
            const auto q = camera->requests();
            return !q.empty() && head(q.back()) == vn::sim::Bytes{9, 5, 0, 1};
        }));
        auto q = camera->requests();
        camera->clearRequests();
        // The marker itself is taken out of the result, so an empty list means that the steps
        // under test sent nothing.
        q.pop_back();
        return q;
    }
    // Masks the second byte to its low nibble, so heads can be compared with plain constants.
    static vn::sim::Bytes head(const vn::sim::SimHidRequest& r)
    {
        vn::sim::Bytes h = r.head;
        if (h.size() > 1)
            h[1] &= 0x0F;
        return h;
    }
};

// Takes the first argument of each recorded signal, in order of arrival, so the order of finished
// groups can be compared as a list.
QList<int> completions(const QSignalSpy& spy)
{
    QList<int> out;
    for (const auto& args : spy)
        out << args.at(0).toInt();
    return out;
}

}  // namespace

TEST(DeviceViewResets, AFullResetRunsItsGroupsInOrderAndAnnouncesAllLast)
{
    HidBench hid(0x4C01);
    {
        Rig r({CameraSpec{5, 0x4C01, 0, 500, 250}}, false);
        r.services.hid = hid.channel();
        r.start();
        // The default filter asks for a contrast of 50 and the custom one for nothing, so a reset
        // is visible both as a write and as a change of the active filter.
        r.c->createFilter(
            Filter(0, FilterKey::Default, "Default", {{FilterParamKey::Contrast, 50, false}}, false, false));
        r.c->createFilter(Filter(1, FilterKey::Custom, "Custom", {}, true, false));
        r.awaitMaps();
        // Discards the queries from the camera's set-up, so the requests counted later belong to
        // the reset.
        hid.settled(*r.c, 5);
        QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
        // No camera has index 99. The queue is drained before the check, so a late completion
        // would be noticed.
        r.c->onResetTabs(99);
        r.c->waitForUvcTasks();
        QCoreApplication::processEvents();
        EXPECT_TRUE(done.isEmpty()) << "a camera without a record";

        r.c->onResetTabs(0);
        ASSERT_TRUE(vn::test::waitUntil([&] { return done.size() >= 4; }));
        // Group 0 finishes first, then 2, then 1. The 3 stands for the whole reset and may only
        // come after them.
        EXPECT_EQ(completions(done), (QList<int>{0, 2, 1, 3}));
        // Zoom back to its minimum, the default filter's contrast, then the custom filter is active.
        EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), (std::vector<int64_t>{0, 0}));
        EXPECT_EQ(writes(*r.cams[0], PU, kContrastSelector), std::vector<int64_t>{50});
        EXPECT_EQ(r.c->getActiveFilter(0), 1);
        std::vector<vn::sim::Bytes> heads;
        vn::sim::Bytes focusMode;
        for (const auto& q : hid.settled(*r.c, 5)) {
            heads.push_back(HidBench::head(q));
            if (HidBench::head(q) == vn::sim::Bytes{9, 4, 0, 1})
                focusMode = q.payload;
        }
        // Music mode 2, the focus way Center as focus mode 0, the flips back, once each.
        auto count = [&](const vn::sim::Bytes& h) { return std::count(heads.begin(), heads.end(), h); };
        EXPECT_EQ(count({9, 5, 0, 3}), 1);
        EXPECT_EQ(count({9, 4, 0, 1}), 1);
        // This stops the test if no focus command was found, because the next line reads the first
        // byte of its payload.
        ASSERT_FALSE(focusMode.empty());
        EXPECT_EQ(focusMode[0], 0);
        EXPECT_EQ(count({9, 4, 0, 8}), 2);
        r.c.reset();
        r.services.hid.reset();
    }
}

TEST(DeviceViewResets, AGimbalCameraSkipsTheControlGroup)
{
    HidBench hid(0x00C0);
    {
        Rig r({CameraSpec{5, 0x00C0, 0, 500, 250}}, false);
        r.services.hid = hid.channel();
        r.start();
        r.awaitMaps();
        hid.settled(*r.c, 5);
        QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
        r.c->onResetTabs(5);
        ASSERT_TRUE(vn::test::waitUntil([&] { return done.size() >= 3; }));
        // Three completions are enough to end the wait, but group 0 must not appear at all.
        // Draining the queue gives an unexpected one the time to show up before the list is
        // compared.
        r.c->waitForUvcTasks();
        QCoreApplication::processEvents();
        EXPECT_EQ(completions(done), (QList<int>{2, 1, 3}));
        const auto queue = r.c->getHidSyncQueue();
        ASSERT_FALSE(queue.isEmpty());
        EXPECT_EQ(queue.last(), std::make_pair(15, quint8(1)));
        r.c.reset();
        r.services.hid.reset();
    }
}

TEST(DeviceViewResets, AZoomAtItsMinimumIsWrittenOnlyWhenAutomatic)
{
    Rig r({CameraSpec{5, 0x4C01, 0, 500, 0}});
    r.awaitMaps();
    // The zoom is manual and already at its minimum, so the reset has nothing to change and writes
    // nothing.
    r.c->resetDefaultZoom(0);
    r.c->waitForUvcTasks();
    EXPECT_TRUE(writes(*r.cams[0], CT, kZoomSelector).empty());
    UVCParameter automatic = r.mapOf(5).value(FilterParamKey::Zoom).getParam();
    automatic.flags = 1;
    // Feeds in the same value with the automatic flag, as if the camera had reported it. The
    // number is still the minimum, so the flag alone makes the next reset write.
    r.c->onUvcChanged(5, FilterParamKey::Zoom, automatic);
    r.c->resetDefaultZoom(0);
    r.c->waitForUvcTasks();
    EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), std::vector<int64_t>{0});
}

TEST(DeviceViewResets, ScaleStepsStopAtTheLimitsAndSave)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy scaled(r.c.get(), &VnDeviceViewController::sigScalingFactorChanged);
    const QString scenes = r.dir.path() + "/deviceView.json";
    // Removes what start-up may have saved, so a file found later was written by the steps of this
    // test.
    QFile::remove(scenes);
    r.c->setScalingFactor(1.8, false, false, 0);
    // Direction 0 raises the factor and 1 lowers it. 1.8 + 0.5 would be 2.3 and is held at 2.0.
    // Further down 1.2 - 0.5 would be 0.7 and is held at 1.0.
    r.c->onAdjustSoftwareScale(0, 0.5);
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 2.0);
    QCoreApplication::processEvents();
    // Saving is delayed, so the clock has to pass 400 ms before the file can exist.
    r.clock.advance(400);
    EXPECT_TRUE(QFile::exists(scenes)) << "the step saves";
    scaled.clear();
    r.c->onAdjustSoftwareScale(0, 0.5);
    // At a limit the step changes nothing, so no signal is sent either. The same is checked at the
    // lower end.
    EXPECT_TRUE(scaled.isEmpty());
    r.c->setScalingFactor(1.2, false, false, 0);
    r.c->onAdjustSoftwareScale(1, 0.5);
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 1.0);
    scaled.clear();
    r.c->onAdjustSoftwareScale(1, 0.5);
    EXPECT_TRUE(scaled.isEmpty());
    r.c->setScalingFactor(1.7, false, false, 0);
    r.c->initScalingFactor();
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 1.0);
}

TEST(DeviceViewResets, TheRemotesResetsReachTheirOperations)
{
    Rig r;
    r.awaitMaps();
    QSignalSpy done(r.c.get(), &VnDeviceViewController::sigResetComplete);
    QSignalSpy muted(r.c.get(), &VnDeviceViewController::sigIsMuteMonitorChanged);
    QSignalSpy hflip(r.c.get(), &VnDeviceViewController::sigHorizontalFlipToggled);
    QSignalSpy vflip(r.c.get(), &VnDeviceViewController::sigVerticalFlipToggled);

    r.c->setScalingFactor(1.7, false, false, 0);
    emit r.models.sigResetSoftwareScale();
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 1.0);
    // The step starts from the 1.0 that the reset before it left, so it arrives at 1.5. A later
    // check needs this raised value to see the full reset bring it back.
    emit r.models.sigAdjustSoftwareScale(0, 0.5);
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 1.5);

    emit r.models.sigResetControlTab();
    ASSERT_TRUE(vn::test::waitUntil([&] { return done.size() >= 1; }));
    // Resetting the control tab finishes group 0 alone and does not announce the whole reset,
    // which would be a 3.
    EXPECT_EQ(completions(done), QList<int>{0});

    done.clear();
    // The flip is turned on first, so that finding it off after the reset means something.
    r.models.updateHorizontalFlip(r.models.settings[1].serialNumber, true);
    emit r.models.sigResetRemote(5);
    ASSERT_TRUE(vn::test::waitUntil([&] { return done.size() >= 4; }));
    EXPECT_EQ(completions(done), (QList<int>{0, 2, 1, 3}));
    ASSERT_EQ(muted.size(), 1);
    EXPECT_FALSE(muted[0].at(0).toBool());
    EXPECT_DOUBLE_EQ(r.c->getScalingFactor(), 1.0);
    EXPECT_FALSE(r.models.getHorizontalFlip(r.models.settings[1].serialNumber));
    ASSERT_FALSE(hflip.isEmpty());
    EXPECT_FALSE(hflip.last().at(0).toBool());
    ASSERT_FALSE(vflip.isEmpty());
    EXPECT_FALSE(vflip.last().at(0).toBool());
    EXPECT_TRUE(r.c->getIsExtended());
}

namespace {

using SpyFactory = std::function<std::unique_ptr<QSignalSpy>(VnDeviceViewController*)>;

// Wraps a signal of any signature into one common function type, so a single table can hold
// signals with different arguments. The spy is made only when a row runs, because its controller
// does not exist while the table is being built.
template <typename Signal> SpyFactory spyOf(Signal signal)
{
    return [signal](VnDeviceViewController* c) { return std::make_unique<QSignalSpy>(c, signal); };
}

// Debouncers due, queued work run and its results delivered.
void settle(Rig& r)
{
    // Two rounds are needed because results delivered in the first may start another delay or
    // queue more work. Advancing by 1000 ms is well past the 400 ms delays used here.
    for (int i = 0; i < 2; ++i) {
        r.clock.advance(1000);
        r.c->waitForUvcTasks();
        QCoreApplication::processEvents();
    }
}

struct Reaction {
    const char* name;
    // Runs before the spy is attached, so signals caused by the preparation are not counted.
    std::function<void(Rig&)> setup;
    std::function<void(Rig&)> fire;
    SpyFactory spy;
    int expected;
};

void allowZoom(Rig& r)
{
    // Row 3 is a resolution that permits zoom. Tests that send zoom hotkeys choose it first, as
    // other rows make the controller refuse the step.
    emit r.models.sigUpdateCapabilToView(3);
}

using C = VnDeviceViewController;

}  // namespace

// Each signal the controller follows, emitted once, gives its reaction once: a doubled
// connection would show as a second reaction.
TEST(DeviceViewReactions, EachWiredSignalGivesItsReactionOnce)
{
    const auto none = [](Rig&) {};
    VnDeviceScene scene;
    scene.sceneName = "Studio";
    const std::vector<Reaction> table = {
        // the remote
        {"toggle controlled and previewed", none, [](Rig& r) { emit r.models.sigToggleControlledAndPreviewedDevice(); },
         spyOf(&C::sigControledDeviceIndexChanged), 1},
        {"toggle extended view", none, [](Rig& r) { emit r.models.sigToggleExtendBaseView(); },
         spyOf(&C::sigExtendBaseView), 1},
        {"set controlled and previewed", none, [](Rig& r) { emit r.models.sigSetControlledAndPreviewedDevice(2); },
         spyOf(&C::sigControledDeviceIndexChanged), 1},
        {"mute monitor", none, [](Rig& r) { emit r.models.sigToggleMuteMonitor(); }, spyOf(&C::sigIsMuteMonitorChanged),
         1},
        {"move video",
         [](Rig& r) {
             // A move is ignored at factor 1, and the step size and limits come from the
             // resolution and the space, so all three have to be set.
             r.c->setScalingFactor(2.0, false, false, 0);
             r.services.resolution = {1920, 1080};
             r.services.space = {960, 540};
         },
         [](Rig& r) { emit r.models.sigMoveVideo(CloudPlatformDirect(3), 0); }, spyOf(&C::sigVideoPositionChanged), 1},
        {"adjust uvc", allowZoom, [](Rig& r) { emit r.models.sigAdjustUvc(FilterParamKey::Zoom, 0, 1); },
         spyOf(&C::sigUvcChanged), 1},
        {"toggle uvc automatic", allowZoom, [](Rig& r) { emit r.models.sigToggleUvcIsAuto(FilterParamKey::Zoom); },
         spyOf(&C::sigUvcChanged), 1},
        {"reset control tab", none, [](Rig& r) { emit r.models.sigResetControlTab(); }, spyOf(&C::sigResetComplete), 1},
        {"reset remote: four groups", none, [](Rig& r) { emit r.models.sigResetRemote(5); },
         spyOf(&C::sigResetComplete), 4},
        {"reset software scale", [](Rig& r) { r.c->setScalingFactor(1.7, false, false, 0); },
         [](Rig& r) { emit r.models.sigResetSoftwareScale(); }, spyOf(&C::sigScalingFactorChanged), 1},
        {"adjust software scale", none, [](Rig& r) { emit r.models.sigAdjustSoftwareScale(0, 0.5); },
         spyOf(&C::sigScalingFactorChanged), 1},
        {"switch preset position", none, [](Rig& r) { emit r.models.sigSwitchPresetPos(0); },
         spyOf(&C::sigCycleTogglePresetPos), 1},
        // the model manager
        {"resolution row", none, [](Rig& r) { emit r.models.sigUpdateCapabilToView(0); }, spyOf(&C::sigResolution), 1},
        {"output mode", none, [](Rig& r) { emit r.models.sigOutputModeChange(true); },
         spyOf(&C::sigVerticalScreenToggled), 1},
        {"scale value", none, [](Rig& r) { emit r.models.sigUpdateScaleValue(1.5); },
         spyOf(&C::sigScalingFactorChanged), 1},
        {"scene inserted", none, [scene](Rig& r) { emit r.models.sigInsertSceneMap(3, scene); },
         spyOf(&C::sigGetScenes), 1},
        {"scene removed", [scene](Rig& r) { emit r.models.sigInsertSceneMap(3, scene); },
         [](Rig& r) { emit r.models.sigWidgetSceneRemove(3); }, spyOf(&C::sigGetScenes), 1},
        {"scene renamed", none, [](Rig& r) { emit r.models.sigUpdateSceneName(3, "Desk"); },
         spyOf(&C::sigUpdateSceneName), 1},
        {"general device list", none, [](Rig& r) { emit r.models.sigDeviceSettingMapChanged(r.models.settings); },
         spyOf(&C::sigGetDevicesMap), 1},
        {"active scene's device list", none,
         [](Rig& r) { emit r.models.sigSceneDeviceListChanged(0, r.models.settings.values()); },
         spyOf(&C::sigGetDevicesMap), 1},
        {"microphone state", none, [](Rig& r) { emit r.services.micStaChanged(3, false, 0.5f, 0.0f); },
         spyOf(&C::sigPickupVolumeChanged), 1},
        // the hotkeys
        {"hotkey large", allowZoom, [](Rig& r) { emit r.models.sigLarge(); }, spyOf(&C::sigUvcChanged), 1},
        {"hotkey reduce", allowZoom, [](Rig& r) { emit r.models.sigReduce(); }, spyOf(&C::sigUvcChanged), 1},
        {"hotkey switch device", none, [](Rig& r) { emit r.models.sigSwitchDevice(2); },
         spyOf(&C::sigControledDeviceIndexChanged), 1},
        {"hotkey ai", none, [](Rig& r) { emit r.models.sigAi(); }, spyOf(&C::sigFollowDeviceMode), 1},
        {"hotkey board", none, [](Rig& r) { emit r.models.sigBoard(); }, spyOf(&C::sigWhiteBoardHotkey), 1},
        {"hotkey desk", none, [](Rig& r) { emit r.models.sigDesk(); }, spyOf(&C::sigDeskModeHotkey), 1},
        {"hotkey position", none, [](Rig& r) { emit r.models.sigPosition(2); }, spyOf(&C::sigCycleTogglePresetPos), 1},
        // the mediator, connected once however often it is asked to
        {"mediator re-read",
         [](Rig& r) {
             // Calling this twice is the point of the row: a second connection to the mediator
             // would make the one signal below react twice.
             r.c->initCalibrate();
             r.c->initCalibrate();
         },
         [](Rig&) { emit MediatorController::Instance()->sigRegetUVCParam(FilterParamKey::Brightness, 5); },
         spyOf(&C::sigUvcChanged), 1},
        {"mediator reset",
         [](Rig& r) {
             r.c->initCalibrate();
             r.c->initCalibrate();
         },
         [](Rig&) { emit MediatorController::Instance()->sigResetUVCParam(FilterParamKey::Zoom); },
         spyOf(&C::sigUvcChanged), 1},
    };
    for (const Reaction& row : table) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh rig, so nothing carries over from the row before. Two cameras give
        // the switching rows a second one to go to, and a zoom in mid-range leaves room for a step
        // either way.
        Rig r({CameraSpec{5, 0x4C01, 0, 500, 250}, CameraSpec{6, 0x4C01, 0, 500, 250}});
        r.awaitMaps();
        row.setup(r);
        settle(r);
        const auto spy = row.spy(r.c.get());
        row.fire(r);
        // Clock, queue and events are driven on each poll, because a reaction may depend on a
        // delay, on camera work or on both.
        EXPECT_TRUE(vn::test::waitUntil([&] {
            settle(r);
            return spy->size() >= row.expected;
        }));
        // One more round after the expected count is reached gives a surplus signal the chance to
        // arrive, so the equality below can catch it.
        settle(r);
        EXPECT_EQ(spy->size(), row.expected);
    }
}

TEST(DeviceViewReactions, TenSelectionsInABurstRunOnce400msAfterTheLast)
{
    Rig r;
    r.awaitMaps();
    r.c->createFilter(Filter(0, FilterKey::Bright, "Bright", {{FilterParamKey::Brightness, 11, false}}, false, false));
    r.c->createFilter(Filter(1, FilterKey::Cold, "Cold", {{FilterParamKey::Brightness, 22, false}}, false, false));
    // A first filter is made active beforehand. This choice writes nothing, but with a filter
    // active the burst's result is written to the camera.
    r.c->setActiveFilter(0, false);
    r.clock.advance(400);
    QSignalSpy active(r.c.get(), &VnDeviceViewController::sigActiveFilterChanged);
    QSignalSpy changed(r.c.get(), &VnDeviceViewController::sigUvcChanged);
    for (int i = 0; i < 10; ++i) {
        r.c->setActiveFilter(i % 2, false);
        // 399 ms is one short of the delay, so each selection arrives just in time to restart it.
        // After the loop the last call is 399 ms old, and a single millisecond completes it.
        r.clock.advance(399);
    }
    EXPECT_TRUE(active.isEmpty());
    r.clock.advance(1);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].at(0).toInt(), 1) << "the tenth call's filter";
    ASSERT_TRUE(changed.wait(5000));
    // A long stretch of extra time shows that none of the nine overtaken selections runs later.
    r.clock.advance(2000);
    r.c->waitForUvcTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(active.size(), 1);
    EXPECT_EQ(writes(*r.cams[0], PU, kBrightnessSelector), std::vector<int64_t>{22});
}

// The hotkeys as the hotkey manager names them: "Large" lowers the zoom value by a step,
// "Reduce" raises it; a gimbal camera in tracking or privacy ignores moves and presets.
TEST(DeviceViewHotkeys, ZoomStepsAndTheGimbalsModeGuard)
{
    HidBench hid(0x00C0);
    {
        Rig r({CameraSpec{5, 0x00C0, 0, 500, 250}}, false);
        r.services.hid = hid.channel();
        r.start();
        r.awaitMaps();
        allowZoom(r);
        settle(r);
        // Each press is settled before the next, so the value read back is stored and the
        // following step counts from it.
        emit r.models.sigLarge();
        settle(r);
        emit r.models.sigReduce();
        settle(r);
        emit r.models.sigReduce();
        settle(r);
        // 125 on 100..150: 124, 125, 126 on 0..500.
        EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector), (std::vector<int64_t>{240, 250, 260}));

        QSignalSpy presets(r.c.get(), &VnDeviceViewController::sigCycleTogglePresetPos);
        // Mode 1 makes the gimbal camera ignore both the preset and the zoom key. The write count
        // stays at the three from before.
        r.c->getHidConfig(5).setDeviceMode(DeviceMode(1));
        emit r.models.sigPosition(2);
        emit r.models.sigLarge();
        settle(r);
        EXPECT_TRUE(presets.isEmpty());
        EXPECT_EQ(writes(*r.cams[0], CT, kZoomSelector).size(), 3u);
        r.c->getHidConfig(5).setDeviceMode(DeviceMode(0));
        // The same key works again as soon as the mode is 0, and the signal is there when the call
        // returns, so no waiting is needed.
        emit r.models.sigPosition(2);
        ASSERT_EQ(presets.size(), 1);
        EXPECT_EQ(presets[0].at(0).toInt(), 2);
        r.c.reset();
        r.services.hid.reset();
    }
}

TEST(DeviceViewHotkeys, ZoomAtItsMinimumOnlyLogsTheLimit)
{
    Rig r({CameraSpec{5, 0x4C01, 0, 500, 0}});
    r.awaitMaps();
    allowZoom(r);
    vn::test::LogCapture log;
    // The camera's 0 reads as 100, the lowest view value, and this key lowers the zoom. The step
    // ends in a log line and no write is queued.
    emit r.models.sigLarge();
    settle(r);
    EXPECT_TRUE(log.contains("Value is already at the limit for key: "));
    EXPECT_TRUE(writes(*r.cams[0], CT, kZoomSelector).empty());
}

// Whiteboard and desk mode live on the controlled camera's record and gate the switches.
TEST(DeviceViewModes, WhiteboardAndDeskFlagsGateResolutionAndScreenSwitches)
{
    Rig r({CameraSpec{5}, CameraSpec{6}});
    r.awaitMaps();
    ASSERT_EQ(r.c->getControlledDeviceIndex(), 5u);
    EXPECT_TRUE(r.c->isEnableToSwitchResolution());
    EXPECT_TRUE(r.c->isEnableToSwitchScreenMode());

    // The signal names no camera, so the flag goes to the one controlled at that moment, which is
    // index 5.
    emit VnGlobalSignalSlot::instance()->sigDeskModeStatus(true);
    EXPECT_TRUE(r.c->getIsDeskModeActive());
    EXPECT_TRUE(r.c->getDeskModeActiveByDevice(5));
    EXPECT_FALSE(r.c->getDeskModeActiveByDevice(6));
    // Desk mode blocks only the change of resolution. Switching the screen mode stays possible, as
    // the next check shows.
    EXPECT_FALSE(r.c->isEnableToSwitchResolution());
    EXPECT_TRUE(r.c->isEnableToSwitchScreenMode());
    r.c->setDeskModeStatus(false);
    EXPECT_TRUE(r.c->isEnableToSwitchResolution());

    emit VnGlobalSignalSlot::instance()->sigWhiteBoardStatus(true);
    EXPECT_TRUE(r.c->getIsWhiteBoardActive());
    EXPECT_FALSE(r.c->isEnableToSwitchResolution());
    // The argument is the order in the settings, not the device index: order 2 is the camera with
    // index 6. Its own flags are clear, so the resolution switch opens again although camera 5 is
    // still in whiteboard mode.
    r.c->setControlledDeviceByOrder(2);
    EXPECT_FALSE(r.c->getIsWhiteBoardActive()) << "camera 6 has its own flags";
    EXPECT_TRUE(r.c->getWhiteBoardActiveByDevice(5));
    EXPECT_TRUE(r.c->isEnableToSwitchResolution());

    EXPECT_FALSE(r.c->isWhiteBoardAuto());
    // Set while camera 6 is controlled, so after the switch back to order 1 the value reads false
    // for camera 5.
    r.c->setWhiteBoardMode(true);
    EXPECT_TRUE(r.c->isWhiteBoardAuto());
    r.c->setControlledDeviceByOrder(1);
    EXPECT_FALSE(r.c->isWhiteBoardAuto());

    // An open virtual camera blocks the screen mode switch, which neither the desk flag nor the
    // whiteboard flag was shown to do.
    r.c->setIsOpenVirtualCamera(true);
    EXPECT_FALSE(r.c->isEnableToSwitchScreenMode());
    EXPECT_EQ(r.c->getViewMutexType(), 0u);
}

// A listed camera that is not connected has a record with device index 0; no camera is
// controlled then, and the flags are not taken by that record.
TEST(DeviceViewModes, NoControlledCameraGivesFalseAndTakesNothing)
{
    Rig r({CameraSpec{}}, false);
    // The setting stays in the models while the USB list is empty. That is how a listed but
    // disconnected camera looks to the controller.
    r.services.usb.clear();
    r.start();
    // Only events are processed here. The rig's usual wait expects at least one map per camera,
    // and none arrives without a connected device.
    QCoreApplication::processEvents();
    ASSERT_EQ(r.c->getDevicesMap().size(), 1);
    ASSERT_EQ(r.c->getControlledDeviceIndex(), 0u);
    r.c->setDeskModeStatus(true);
    r.c->setWhiteBoardMode(true);
    emit VnGlobalSignalSlot::instance()->sigWhiteBoardStatus(true);
    EXPECT_FALSE(r.c->getIsDeskModeActive());
    EXPECT_FALSE(r.c->getIsWhiteBoardActive());
    EXPECT_FALSE(r.c->isWhiteBoardAuto());
    EXPECT_TRUE(r.c->isEnableToSwitchResolution());
    // Looks at the record itself, because the getters above would answer false for lack of a
    // controlled camera even if the flag had been stored there.
    EXPECT_FALSE(r.c->getDevicesMap().first().getDeskModeStatus());
}

// Only a last device mode of 1 is applied again.
TEST(DeviceViewModes, TheLastDeviceModeOneIsRestored)
{
    HidBench hid(0x00C0);
    {
        Rig r({CameraSpec{5, 0x00C0, 0, 500, 250}}, false);
        r.services.hid = hid.channel();
        r.start();
        r.awaitMaps();
        // Empties the log of set-up queries first, so the next two results show only what
        // restoring the mode sends.
        hid.settled(*r.c, 5);
        r.c->setLastDeviceMode(DeviceMode(0));
        r.c->restoreLastDeviceMode();
        // A stored mode of 0 is not sent, so the log holds nothing besides the marker, which has
        // already been removed.
        EXPECT_TRUE(hid.settled(*r.c, 5).empty());
        r.c->setLastDeviceMode(DeviceMode(1));
        r.c->restoreLastDeviceMode();
        const auto sent = hid.settled(*r.c, 5);
        ASSERT_EQ(sent.size(), 1u);
        // The device-mode set, 9 1 1 0, with the mode byte.
        EXPECT_EQ(HidBench::head(sent[0]), (vn::sim::Bytes{9, 1, 1, 0}));
        EXPECT_EQ(sent[0].payload, vn::sim::Bytes{1});
        r.c.reset();
        r.services.hid.reset();
    }
}
