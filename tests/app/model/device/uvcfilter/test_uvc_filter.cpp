// The image-parameter service: reads and writes against a simulated UVC camera, change
// notifications and echo suppression on a manual clock, pending writes, resets, the
// Sonix reopen and the filter presets.
#include "ManagerRig.h"
#include "RegistryFakes.h"
#include "UvcFilterManage.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Both constants reappear inside the expected lock strings further down: in "ext 11 7 0" the 7 is
// this index, and "hid K 0 1 5" starts with this key. Changing either one means changing those
// literals too.
constexpr quint32 kIndex = 7;
const QString kKey = QStringLiteral("K");

// Records every request of a channel as one line.
class FakeChannel final : public UvcAsyncCtrl {
public:
    // The list is borrowed, not owned, so it has to outlive the channel. Several channels can
    // share one list, which then holds their requests in call order.
    explicit FakeChannel(QStringList* calls) : calls_(calls) {}
#define VN_FAKE_PAIR(Name)                                             \
    int get##Name() override                                           \
    {                                                                  \
        *calls_ << QStringLiteral("get" #Name);                        \
        return 0;                                                      \
    }                                                                  \
    int set##Name(qint64 v, bool a) override                           \
    {                                                                  \
        *calls_ << QStringLiteral("set" #Name " %1 %2").arg(v).arg(a); \
        return 0;                                                      \
    }
    // Each expansion defines one getter and one setter that log and return 0. No answer is ever
    // reported back, so a test using this channel has to feed reports in by hand. The auto flag is
    // printed as a digit: setBrightness(140, false) becomes "setBrightness 140 0", a get just
    // "getBrightness".
    VN_FAKE_PAIR(Brightness)
    VN_FAKE_PAIR(Contrast)
    VN_FAKE_PAIR(Hue)
    VN_FAKE_PAIR(Saturation)
    VN_FAKE_PAIR(Sharpness)
    VN_FAKE_PAIR(Gamma)
    VN_FAKE_PAIR(ColorEnable)
    VN_FAKE_PAIR(WhiteBalance)
    VN_FAKE_PAIR(BacklightCompensation)
    VN_FAKE_PAIR(Gain)
    VN_FAKE_PAIR(PowerLineFrequency)
    VN_FAKE_PAIR(Pan)
    VN_FAKE_PAIR(Tilt)
    VN_FAKE_PAIR(Roll)
    VN_FAKE_PAIR(Zoom)
    VN_FAKE_PAIR(Exposure)
    VN_FAKE_PAIR(Iris)
    VN_FAKE_PAIR(Focus)
#undef VN_FAKE_PAIR

private:
    QStringList* calls_;
};

// Stands in for the capture side of the service. A test sets the public fields directly, and the
// reopen requests are kept with their clock time, so the number of reopens and their delay can
// both be compared.
class FakeCapture final : public UvcCaptureSource {
public:
    explicit FakeCapture(vn::ManualClock* clock) : clock_(clock) {}
    bool isVideoStreamRunning(quint32) override { return running; }
    // An unknown key gives nullopt rather than 0, so a camera whose index is 0 stays
    // distinguishable from one with no capture record.
    std::optional<quint32> cameraIndexOf(const QString& key) override
    {
        return cameras.contains(key) ? std::optional<quint32>(cameras.value(key)) : std::nullopt;
    }
    void forceReopenVideoCapturer(quint32 camera) override { reopens << qMakePair(camera, clock_->nowMs()); }

    bool running = false;
    QMap<QString, quint32> cameras;
    QList<QPair<quint32, qint64>> reopens;

private:
    vn::ManualClock* clock_;
};

// Mind the order: value, min, max, default, flags. In these tests flags 1 reads back as automatic
// and 2 as manual. The result defaults to 0; the network test passes 1 to build a report that
// carries only the mode.
UVCParameter param(qint64 val, qint64 min, qint64 max, qint64 def, qint64 flags, qint64 result = 0)
{
    UVCParameter p;
    p.result = result;
    p.val = val;
    p.min = min;
    p.max = max;
    p.def = def;
    p.flags = flags;
    p.step = 1;
    return p;
}

// A registry and a service on one manual clock; USB and network channels answered by
// fakes while `usbAvailable` / `netAvailable` hold.
struct Bench {
    Bench()
    {
        registry = &fx.make();
        UvcFilterManage::Options o;
        o.clock = fx.clock.clock();
        o.registry = registry;
        // The lambdas read the bench fields when they are called, not when they are built, so a
        // test can take the channel away and bring it back after construction. A negative return
        // means there is no device for the index.
        o.usbDeviceByIndex = [this](quint32 index, VnUsbDevice& out) {
            if (!usbAvailable)
                return -1;
            out.index = index;
            return 0;
        };
        // Each request gets a new channel, but all of them write to the same list. Expected call
        // lists therefore cover the whole bench, whichever channel was used.
        o.usbAsyncCtrl = [this](const VnUsbDevice&) { return std::make_shared<FakeChannel>(&calls); };
        o.netAsyncCtrl = [this](quint32) -> std::shared_ptr<UvcAsyncCtrl> {
            return netAvailable ? std::make_shared<FakeChannel>(&calls) : nullptr;
        };
        // Capabilities are tested as bits of a mask, so a test can combine several with a bitwise
        // or. The initial 0 answers false to each query.
        o.hasCapability = [this](DeviceType, DeviceCapability cap) { return (capabilities & quint64(cap)) != 0; };
        o.isSonix = [this](DeviceType) { return sonix; };
        service = std::make_unique<UvcFilterManage>(std::move(o));
        service->attachRegistry(registry);
        // The prefix tells which of the two lock routes was taken. The "hid" line carries the
        // device key, parameter, lock state and value; the "ext" line carries the parameter,
        // camera index and lock state, with no value.
        service->setLockSenders(
            [this](const QString& key, FilterParamKey k, bool lock, qint64 v) {
                locks << QStringLiteral("hid %1 %2 %3 %4").arg(key).arg(int(k)).arg(lock).arg(v);
            },
            [this](FilterParamKey k, quint32 index, bool lock) {
                locks << QStringLiteral("ext %1 %2 %3").arg(int(k)).arg(index).arg(lock);
            });
    }
    // The parameters are set on the record before it is registered, so the registry receives them
    // together with the device. The model is fixed at 0x0116; sonix and capability behaviour comes
    // from the bench fields instead.
    void addDevice(ConnectedType type, const QHash<FilterParamKey, FilterParam>& params = {})
    {
        VideoDeviceInfo d = makeDevice(kKey, 0x0116, int(type), 1, kIndex);
        d.setUvcParams(params);
        registry->addVideoDevice(d);
        // The registry loads a connected camera's parameters: those reads are not under test.
        calls.clear();
    }
    // Reads still running on the pool use the fakes: they end before the bench goes.
    ~Bench() { QThreadPool::globalInstance()->waitForDone(); }
    void advance(qint64 ms) { fx.advance(ms); }

    // Declaration order matters here. The log is created first, so it also captures what the
    // constructor triggers, and the service comes after the fixture, so it is destroyed while the
    // fixture and its clock still exist.
    vn::test::LogCapture log;
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    std::unique_ptr<UvcFilterManage> service;
    QStringList calls;
    QStringList locks;
    bool usbAvailable = true;
    bool netAvailable = true;
    bool sonix = false;
    quint64 capabilities = 0;
};

// The range is fixed at 0 to 10000, wide enough for brightness and for white balance temperatures
// alike. The bool becomes flags 1 (automatic) or 2 (manual).
FilterParam stored(FilterParamKey key, qint64 val, qint64 def, bool isAuto)
{
    return FilterParam(key, param(val, 0, 10000, def, isAuto ? 1 : 2));
}

}  // namespace

// A simulated camera on a simulated USB bus: every parameter read is announced into the
// registry record, exposure in the interface scale; writes reach the camera's controls
// and the user's change is followed by its lock command.
TEST(UvcFilterCamera, LoadsAnnouncesAndWritesThroughTheSimulatedTable)
{
    vn::test::LogCapture log;
    rig::Rig r;
    r.plugCamera(rig::kCamPid, "A", 1, false, false);
    r.manager().onRefreshDevices();
    const VnUsbDevice cam = r.camera("A");
    ASSERT_NE(cam.index, 0u);
    auto table = r.uvc->camera("/dev/video1");
    ASSERT_TRUE(table);
    // Brightness 17 and white balance 5100 (manual), exposure time 156 (100 us units).
    auto brightness = *table->control(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x02);
    // The control is copied out, changed and stored back, which keeps its other fields, such as
    // the range -64..64 checked below. The second argument of simLe is the width in bytes and has
    // to fit the control: 2 for brightness, 1 for the automatic switch.
    brightness.current = vn::sim::simLe(17, 2);
    table->setControl(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x02, brightness);
    // White balance is one parameter for the service but two controls on the camera: the switch at
    // 0x0B and the temperature at 0x0A. Clearing the switch is what makes the loaded parameter
    // read as manual.
    auto wbAuto = *table->control(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x0B);
    wbAuto.current = vn::sim::simLe(0, 1);
    table->setControl(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x0B, wbAuto);
    auto wb = *table->control(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x0A);
    wb.current = vn::sim::simLe(5100, 2);
    table->setControl(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x0A, wb);

    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    VideoDeviceInfo d = makeDevice(kKey, rig::kCamPid, USB_CONNECTED, 1, cam.index);
    registry.addVideoDevice(d);
    // The options start from the ones built for the manager, then the registry is replaced by the
    // fixture's. Answering false to each capability sends locks down the first sender, which is
    // why the second one can be left empty below.
    UvcFilterManage::Options o = UvcFilterManage::managerOptions(&r.manager(), nullptr);
    o.registry = &registry;
    o.hasCapability = [](DeviceType, DeviceCapability) { return false; };
    QStringList locks;
    UvcFilterManage service(std::move(o));
    service.attachUsbManager(&r.manager());
    service.attachRegistry(&registry);
    service.setLockSenders(
        [&](const QString& key, FilterParamKey k, bool lock, qint64 v) {
            locks << QStringLiteral("%1 %2 %3 %4").arg(key).arg(int(k)).arg(lock).arg(v);
        },
        {});
    QSignalSpy announced(&service, &UvcFilterManage::sigUvcParamChanged);

    service.loadUvcParamsByUsbAsyncCtrl(kKey, USB_CONNECTED, cam.index);
    // Looks the record up anew on each call, so the wait loops below see updates instead of an old
    // copy.
    const auto params = [&] { return registry.findVideoDeviceByKey(kKey)->uvcParams(); };
    // The reads finish asynchronously, so the test waits for 18 announcements, as many as there
    // are get/set pairs in UvcAsyncCtrl's fake above. Taking the snapshot earlier could find
    // parameters still absent.
    ASSERT_TRUE(vn::test::waitUntil([&] { return announced.count() >= 18; }));
    const auto p = params();
    ASSERT_TRUE(p.contains(FilterParamKey::Brightness));
    EXPECT_EQ(p[FilterParamKey::Brightness].getVal(), 17);
    EXPECT_EQ(p[FilterParamKey::Brightness].getMin(), -64);
    EXPECT_EQ(p[FilterParamKey::Brightness].getMax(), 64);
    EXPECT_EQ(p[FilterParamKey::WhiteBalance].getVal(), 5100);
    EXPECT_FALSE(p[FilterParamKey::WhiteBalance].getIsAuto());
    // 156 is the step -6 of the exposure table, whose range is -13..-1.
    EXPECT_EQ(p[FilterParamKey::EV].getVal(), -6);
    EXPECT_EQ(p[FilterParamKey::EV].getMin(), -13);
    EXPECT_EQ(p[FilterParamKey::EV].getMax(), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("[UvcLoad] loadUvcParamsByUsbAsyncCtrl, deviceKey:")));

    // Writes: brightness as given, EV -3 as exposure time 1250.
    service.changeUvcParam(kKey, FilterParamKey::Brightness, 25, false);
    service.changeUvcParam(kKey, FilterParamKey::EV, -3, false);
    // The expected value depends on the unit: 25 for brightness in the processing unit, 1250 for
    // exposure in the camera terminal. The exposure figure follows from the step: 2^-3 s is 125
    // ms, or 1250 units of 100 us. The width has to match too, since whole byte sequences are
    // compared.
    const auto current = [&](uint8_t sel, vn::os::uvc::UvcUnitKind kind, size_t w) {
        return table->control(kind, sel)->current ==
               vn::sim::simLe(kind == vn::os::uvc::UvcUnitKind::ProcessingUnit ? 25 : 1250, w);
    };
    ASSERT_TRUE(vn::test::waitUntil([&] {
        return current(0x02, vn::os::uvc::UvcUnitKind::ProcessingUnit, 2) &&
               current(0x04, vn::os::uvc::UvcUnitKind::CameraTerminal, 4);
    }));
    // The camera's control and the registry record change at different moments, so the record gets
    // its own wait. It must show the step -3 again, not the 1250 that was written.
    ASSERT_TRUE(vn::test::waitUntil([&] { return params()[FilterParamKey::Brightness].getVal() == 25; }));
    ASSERT_TRUE(vn::test::waitUntil([&] { return params()[FilterParamKey::EV].getVal() == -3; }));
    // The answers carry the user's source: a lock command per write, on a model without the extension lock.
    ASSERT_TRUE(vn::test::waitUntil([&] { return locks.size() >= 2; }));
    // The fields are device key, parameter number, lock state and value. Both writes were manual,
    // hence lock 1, and the exposure lock carries the interface step -3 rather than the time sent
    // to the camera.
    EXPECT_TRUE(locks.contains(QStringLiteral("K 0 1 25"))) << locks.join('|').toStdString();
    EXPECT_TRUE(locks.contains(QStringLiteral("K 2 1 -3"))) << locks.join('|').toStdString();
    // Work on the pool may still use the rig, the registry and the locals captured by reference,
    // so it has to finish before they leave scope.
    QThreadPool::globalInstance()->waitForDone();
}

// A single read that fails is logged and not announced; one that works is.
TEST(UvcFilterCamera, FailedSingleReadIsNotAnnounced)
{
    vn::test::LogCapture log;
    rig::Rig r;
    r.plugCamera(rig::kCamPid, "A", 1, false, false);
    r.manager().onRefreshDevices();
    const VnUsbDevice cam = r.camera("A");
    auto table = r.uvc->camera("/dev/video1");
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    registry.addVideoDevice(makeDevice(kKey, rig::kCamPid, USB_CONNECTED, 1, cam.index));
    UvcFilterManage::Options o = UvcFilterManage::managerOptions(&r.manager(), nullptr);
    o.registry = &registry;
    UvcFilterManage service(std::move(o));
    QSignalSpy announced(&service, &UvcFilterManage::sigUvcParamChanged);

    // Only contrast, selector 0x03, is made to fail, and on the request for its current value
    // (0x81). Saturation is left working for the comparison below.
    table->failNext(vn::os::uvc::UvcUnitKind::ProcessingUnit, 0x03, 0x81, vn::os::uvc::kIOReturnNoDevice, 10);
    service.loadSingleUvcParamByUsbDevice(kKey, cam.index, FilterParamKey::Contrast);
    // The failure has to be in the log before the second read starts. Otherwise the single
    // announcement counted below would not prove that the failed read stayed silent.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.contains(QStringLiteral("single read failed, not announced")); }));
    service.loadSingleUvcParamByUsbDevice(kKey, cam.index, FilterParamKey::Saturation);
    ASSERT_TRUE(vn::test::waitUntil([&] { return announced.count() == 1; }));
    // Arguments 1 and 2 of the signal are the parameter key and the value. Checking the key shows
    // that the one announcement belongs to saturation and not to the failed contrast read.
    EXPECT_EQ(announced[0][1].value<FilterParamKey>(), FilterParamKey::Saturation);
    EXPECT_EQ(announced[0][2].value<FilterParam>().getVal(), 64);
    // Both spellings are accepted because debug output may or may not put quotes around a string.
    EXPECT_TRUE(log.contains(QStringLiteral("[UvcSnapshot] skip invalid read | uvcKey: \"Contrast\"")) ||
                log.contains(QStringLiteral("[UvcSnapshot] skip invalid read | uvcKey: Contrast")));
    // A failed read must not leave an entry in the record either, as its zeros would look like
    // real camera values.
    EXPECT_EQ(registry.findVideoDeviceByKey(kKey)->uvcParams().contains(FilterParamKey::Contrast), false);
    QThreadPool::globalInstance()->waitForDone();
}

// A write makes the camera report a change of its own, which must not trigger a reload. Control
// number 1 is the one matching brightness here, so the notification is compared with the time of
// the last brightness write.
TEST(UvcFilterNotify, OwnWriteEchoIsSuppressedWithinTheWindow)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    b.service->changeUvcParam(kKey, FilterParamKey::Brightness, 40, false);
    b.advance(500);
    b.service->onUsbUvcControlChanged(kIndex, 1);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] suppressed as self-write echo")), 1);
    EXPECT_TRUE(b.log.contains(QStringLiteral("| sinceWriteMs: 500 | windowMs: 800")));
    // One second is well past the 200 ms reload delay, so a notification that had been queued in
    // spite of the log line would have been flushed by now.
    b.advance(1000);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] flush begin")), 0);

    // At 800 ms after a second write the notification is queued and reloads.
    b.service->changeUvcParam(kKey, FilterParamKey::Brightness, 41, false);
    // The upper bound is exclusive: 799 ms after the write is still an echo, 800 ms is not. The
    // time runs from the write, so the suppressed notification at 799 ms does not extend the
    // window; one millisecond later the next one is accepted.
    b.advance(799);
    b.service->onUsbUvcControlChanged(kIndex, 1);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] suppressed as self-write echo")), 2);
    b.advance(1);
    b.service->onUsbUvcControlChanged(kIndex, 1);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] queued for reload")), 1);
    b.advance(200);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] reload after system change")), 1);
}

// Each accepted notification restarts the wait. They arrive at 0, 50 and 100 ms, so the flush is
// due at 300 ms and not at 200 ms.
TEST(UvcFilterNotify, BurstOfDifferentKeysReloadsOnce200MsAfterTheLast)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    b.service->onUsbUvcControlChanged(kIndex, 8);
    b.advance(50);
    b.service->onUsbUvcControlChanged(kIndex, 2);
    b.advance(50);
    b.service->onUsbUvcControlChanged(kIndex, 1);
    // Numbers 0 and 19 map to no parameter. Each gives a warning and adds nothing to the pending
    // set, which the next check on its contents confirms.
    for (int id : {0, 19})
        b.service->onUsbUvcControlChanged(kIndex, id);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] ignore unmapped control"), QtWarningMsg), 2);
    // The pending names follow the key order although the notifications came in the opposite
    // order. A check written in arrival order would fail.
    EXPECT_TRUE(b.log.contains(QStringLiteral("| pending: \"Brightness,Contrast,WhiteBalance\"")));
    b.advance(199);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] flush begin")), 0);
    b.advance(1);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] flush begin")), 1);
    // One flush covers the whole burst but reloads each pending parameter once, hence three reload
    // lines for a single flush line.
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] reload after system change")), 3);
    b.advance(1000);
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcNotify] flush begin")), 1);
}

TEST(UvcFilterReports, ExposureConvertsBothWays)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    QSignalSpy announced(b.service.get(), &UvcFilterManage::sigUvcParamChanged);
    // The first report is an exposure time with the range 1..5000 and is converted: 156 becomes
    // step -6 and the range -13..-1. The second already uses the step range, so its -4 has to pass
    // unchanged; converting it again would spoil it.
    b.service->onUsbUvcParamRecv(kIndex, UvcKind::Exposure, param(156, 1, 5000, 156, 2), UvcParamSource::Default);
    b.service->onUsbUvcParamRecv(kIndex, UvcKind::Exposure, param(-4, -13, -1, -5, 2), UvcParamSource::Default);
    ASSERT_EQ(announced.count(), 2);
    const FilterParam first = announced[0][2].value<FilterParam>();
    EXPECT_EQ(first.getVal(), -6);
    EXPECT_EQ(first.getMin(), -13);
    EXPECT_EQ(first.getMax(), -1);
    // The default is not converted: it keeps the camera's 156 while value and range are steps.
    // Code that uses the default of an exposure parameter has to allow for that.
    EXPECT_EQ(first.getParam().def, 156);
    EXPECT_EQ(announced[1][2].value<FilterParam>().getVal(), -4);

    // Writes: USB gets the table's exposure time, a network camera the step itself.
    b.service->setUvcParamsByUsbAsyncCtrl(kKey, kIndex, USB_CONNECTED, FilterParamKey::EV, -6, true);
    b.service->setUvcParamsByUsbAsyncCtrl(kKey, kIndex, WIFI_CONNECTED, FilterParamKey::EV, -6, true);
    EXPECT_EQ(b.calls, (QStringList{"setExposure 156 1", "setExposure -6 1"}));
}

// A network report with result 1 carries only the mode. Its value 0 is ignored and the stored 150
// stays, while flags 2 turn automatic off. A report with result 0 is taken whole, so brightness
// becomes 60 and automatic.
TEST(UvcFilterReports, NetworkModeReportKeepsTheValueAndValueReportTakesIt)
{
    Bench b;
    // The record starts out automatic at 150 so that both halves of the mode report are visible:
    // the value that must stay and the flag that must change.
    b.addDevice(WIFI_CONNECTED, {{FilterParamKey::WhiteBalance, stored(FilterParamKey::WhiteBalance, 150, 100, true)}});
    QSignalSpy announced(b.service.get(), &UvcFilterManage::sigUvcParamChanged);
    b.service->onNetUvcParamRecv(kIndex, UvcKind::WhiteBalance, param(0, 0, 0, 0, 2, 1), UvcParamSource::Default);
    b.service->onNetUvcParamRecv(kIndex, UvcKind::Brightness, param(60, 0, 100, 50, 1, 0), UvcParamSource::Default);
    // A USB report for a Wi-Fi device is dropped.
    b.service->onUsbUvcParamRecv(kIndex, UvcKind::Brightness, param(1, 0, 2, 1, 1), UvcParamSource::Default);
    ASSERT_EQ(announced.count(), 2);
    const FilterParam mode = announced[0][2].value<FilterParam>();
    EXPECT_EQ(mode.getVal(), 150);
    EXPECT_FALSE(mode.getIsAuto());
    const FilterParam value = announced[1][2].value<FilterParam>();
    EXPECT_EQ(value.getVal(), 60);
    EXPECT_TRUE(value.getIsAuto());
    EXPECT_TRUE(b.log.contains(QStringLiteral("onUsbUvcParamRecv.Not USB_CONNECTED!")));
}

TEST(UvcFilterReports, LockFollowsTheUsersChangeByCapability)
{
    struct Row {
        quint64 caps;
        UvcKind kind;
        qint64 flags;
        QStringList locks;
    };
    // The two bits are independent. With the extension lock, commands go out as "ext", and
    // brightness gets none at all, without falling back to "hid". Adding the follow bit also
    // silences exposure and white balance but leaves focus. With neither bit, "hid" is used.
    // Manual (flags 2) locks and automatic (flags 1) unlocks: focus with flags 1 gives "ext 11 7
    // 0", that is parameter 11, camera 7, unlock.
    const quint64 ext = quint64(CAP_UVC_EXT_LOCK);
    const quint64 follow = quint64(CAP_FOLLOW_DEVICE_EV_WB);
    const QList<Row> rows = {
        {ext | follow, UvcKind::WhiteBalance, 2, {}},
        {ext | follow, UvcKind::Exposure, 2, {}},
        {ext | follow, UvcKind::Focus, 1, {"ext 11 7 0"}},
        {ext, UvcKind::WhiteBalance, 2, {"ext 7 7 1"}},
        {ext, UvcKind::Brightness, 2, {}},
        {0, UvcKind::Brightness, 2, {"hid K 0 1 5"}},
        {0, UvcKind::Focus, 1, {"hid K 11 0 5"}},
    };
    for (const Row& row : rows) {
        // A new bench per row keeps lock lines from leaking into the next one. The capabilities
        // are set before the device is added, so they already hold during registration.
        Bench b;
        b.capabilities = row.caps;
        b.addDevice(USB_CONNECTED);
        b.service->onUsbUvcParamRecv(kIndex, row.kind, param(5, -13, 10000, 5, row.flags), UvcParamSource::User);
        // The same report with the default source must add nothing. That is why a row expects at
        // most one lock line although two reports are sent.
        b.service->onUsbUvcParamRecv(kIndex, row.kind, param(5, -13, 10000, 5, row.flags), UvcParamSource::Default);
        EXPECT_EQ(b.locks, row.locks) << int(row.kind) << " caps " << row.caps;
    }
}

TEST(UvcFilterWrites, PendingWritesReplaceAndFollowTheCaptureStartInKeyOrder)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    b.usbAvailable = false;
    b.service->changeUvcParam(kKey, FilterParamKey::Contrast, 30, false);
    b.service->changeUvcParam(kKey, FilterParamKey::Brightness, 120, false);
    // A parameter has one pending slot, so 140 replaces 120. Each attempt is still logged as
    // queued: three warnings, but two entries left.
    b.service->changeUvcParam(kKey, FilterParamKey::Brightness, 140, false);
    EXPECT_EQ(b.log.count(QStringLiteral("| queued: true"), QtWarningMsg), 3);
    EXPECT_TRUE(b.calls.isEmpty());

    // A capture start that failed, and one while the channel is still missing, write nothing.
    b.service->onVideoCapturerStarted(false, kIndex);
    b.service->onVideoCapturerStarted(true, kIndex);
    EXPECT_TRUE(b.calls.isEmpty());
    // An attempt without a channel must keep the entries, or the user's choice would be lost
    // before the camera is ready.
    EXPECT_EQ(b.service->pendingUvcParams(kKey).size(), 2);

    b.usbAvailable = true;
    b.service->onVideoCapturerStarted(true, kIndex);
    // Contrast was requested first, yet brightness is written first: the replay follows the
    // parameter keys, not the order of the requests.
    EXPECT_EQ(b.calls, (QStringList{"setBrightness 140 0", "setContrast 30 0"}));
    // Two lines come from the start that found no channel and two from the one that succeeded. The
    // start reported as failed logs none.
    EXPECT_EQ(b.log.count(QStringLiteral("[UvcSet] reapply, uvcKey:")), 2 + 2);
    EXPECT_TRUE(b.log.contains(QStringLiteral("| streamRunning: false")));
    // Entries that were written are removed, so a further start must not repeat them.
    b.service->onVideoCapturerStarted(true, kIndex);
    EXPECT_EQ(b.calls.size(), 2);
}

// Values kept from an earlier run are written like pending writes when the stream starts, at
// once when it runs already; a newer choice of the user wins. Only the user's own changes are
// announced as chosen, not the writes that restore them.
TEST(UvcFilterWrites, RestoredValuesFollowTheCaptureStartAndYieldToNewerChoices)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    QSignalSpy chosen(b.service.get(), &UvcFilterManage::sigUvcParamChosen);
    using Pending = UvcFilterManage::PendingUvcParam;
    // The USB channel is available here, yet nothing is written because no stream runs. Restored
    // values wait for the capture start, whereas a user's change is sent at once when it can be.
    b.service->restoreUvcParams(
        kKey, {{FilterParamKey::Brightness, Pending{201, false}}, {FilterParamKey::Contrast, Pending{30, false}}});
    EXPECT_TRUE(b.calls.isEmpty());
    b.usbAvailable = false;
    // With the channel gone the user's 55 becomes pending and takes the place of the restored 30.
    // The second restore then finds a newer choice and must leave it alone.
    b.service->changeUvcParam(kKey, FilterParamKey::Contrast, 55, false);
    b.service->restoreUvcParams(kKey, {{FilterParamKey::Contrast, Pending{30, false}}});
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), kKey);
    EXPECT_EQ(chosen.at(0).at(1).value<FilterParamKey>(), FilterParamKey::Contrast);
    EXPECT_EQ(chosen.at(0).at(2).toLongLong(), 55);
    EXPECT_FALSE(chosen.at(0).at(3).toBool());

    b.usbAvailable = true;
    b.service->onVideoCapturerStarted(true, kIndex);
    EXPECT_EQ(b.calls, (QStringList{"setBrightness 201 0", "setContrast 55 0"}));
    // Still one: neither the restores nor the replay at the capture start emit the signal.
    // Otherwise a restored value would be taken for a new choice of the user.
    EXPECT_EQ(chosen.count(), 1);

    auto capture = std::make_shared<FakeCapture>(&b.fx.clock);
    capture->running = true;
    b.service->installCaptureSource(capture);
    b.calls.clear();
    // With the stream reported as running there is no start to wait for, so the value goes out
    // inside this call and no pending entry remains.
    b.service->restoreUvcParams(kKey, {{FilterParamKey::Sharpness, Pending{9, false}}});
    EXPECT_EQ(b.calls, QStringList{"setSharpness 9 0"});
    EXPECT_TRUE(b.service->pendingUvcParams(kKey).isEmpty());
}

// Unlike a USB write, a network write is not kept for later when its channel is absent. An unknown
// device key ends earlier still, before a channel is looked for.
TEST(UvcFilterWrites, NetworkWriteWithoutChannelIsDropped)
{
    Bench b;
    b.addDevice(WIFI_CONNECTED);
    b.netAvailable = false;
    b.service->changeUvcParam(kKey, FilterParamKey::Brightness, 10, false);
    EXPECT_TRUE(b.log.contains(QStringLiteral("| queued: false")));
    EXPECT_TRUE(b.service->pendingUvcParams(kKey).isEmpty());
    b.service->changeUvcParam(QStringLiteral("absent"), FilterParamKey::Brightness, 10, false);
    EXPECT_TRUE(b.log.contains(QStringLiteral("[UvcSet] changeUvcParam abort, device not found")));
    EXPECT_TRUE(b.calls.isEmpty());
}

TEST(UvcFilterWrites, ResetWritesDefaultsAndLeavesTheFilterAtCustom)
{
    Bench b;
    // The five entries cover the different cases. Brightness already has its default in manual
    // mode and is skipped. Contrast goes from 90 to 128. Gain has the right value but is
    // automatic, so it is written as manual. White balance and focus are reset to automatic, and
    // white balance is written even though nothing differs.
    b.addDevice(USB_CONNECTED,
                {
                    {FilterParamKey::Brightness, stored(FilterParamKey::Brightness, 128, 128, false)},
                    {FilterParamKey::Contrast, stored(FilterParamKey::Contrast, 90, 128, false)},
                    {FilterParamKey::Gain, stored(FilterParamKey::Gain, 5, 5, true)},
                    {FilterParamKey::WhiteBalance, stored(FilterParamKey::WhiteBalance, 4600, 4600, true)},
                    {FilterParamKey::Focus, stored(FilterParamKey::Focus, 3, 0, false)},
                });
    // The filter must start as something other than Custom, or the change and its single
    // announcement could not be seen.
    b.registry->updateDeviceCurrentFilter(kKey, FilterKey::Bright);
    QSignalSpy current(b.service.get(), &UvcFilterManage::sigCurrentFilterChanged);
    b.service->resetUvc(kKey);
    // The order of the reset writes is not part of the check, as the parameters come from a hash;
    // sorting makes the comparison stable.
    QStringList sorted = b.calls;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"setContrast 128 0", "setFocus 0 1", "setGain 5 0", "setWhiteBalance 4600 1"}));
    EXPECT_EQ(b.registry->findVideoDeviceByKey(kKey)->currentFilter(), FilterKey::Custom);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][1].value<FilterKey>(), FilterKey::Custom);
}

TEST(UvcFilterWrites, SonixReopenIsDebouncedPerBurst)
{
    Bench b;
    b.sonix = true;
    b.capabilities = quint64(CAP_FOLLOW_DEVICE_EV_WB);
    b.addDevice(USB_CONNECTED);
    auto capture = std::make_shared<FakeCapture>(&b.fx.clock);
    // The capture side knows the camera as 3 while the registry record has index 7. The expected
    // reopen of 3 shows that the capture index is the one used.
    capture->cameras.insert(kKey, 3);
    b.service->installCaptureSource(capture);

    // Commits 100 ms apart each restart the wait, so the three give a single reopen. On a clock
    // that starts at 0 the last commit falls at 200 ms and the reopen at 500 ms, a delay of 300
    // ms.
    for (int i = 0; i < 3; ++i) {
        b.service->commitSonixParam(kKey, FilterParamKey::Brightness);
        b.advance(100);
    }
    b.advance(1000);
    EXPECT_EQ(capture->reopens, (QList<QPair<quint32, qint64>>{{3, 500}}));

    capture->reopens.clear();
    const qint64 start = b.fx.clock.nowMs();
    b.service->commitSonixParam(kKey, FilterParamKey::Contrast);
    b.advance(100);
    // A reset waits longer than a single parameter and replaces the reopen already scheduled. It
    // comes at start + 100 and the reopen at start + 900, 800 ms later, with no separate one for
    // the contrast commit.
    b.service->commitSonixReset(kKey);
    b.advance(2000);
    EXPECT_EQ(capture->reopens, (QList<QPair<quint32, qint64>>{{3, start + 900}}));

    // White balance on a follow-device model reopens nothing.
    capture->reopens.clear();
    b.service->commitSonixParam(kKey, FilterParamKey::WhiteBalance);
    b.advance(2000);
    EXPECT_TRUE(capture->reopens.isEmpty());
    EXPECT_TRUE(b.log.contains(QStringLiteral("commitSonixParam: skip reopen for follow-device EV/WB")));

    // No capture record: warning, no reopen.
    capture->cameras.clear();
    b.service->commitSonixParam(kKey, FilterParamKey::Brightness);
    b.advance(2000);
    EXPECT_TRUE(capture->reopens.isEmpty());
    EXPECT_TRUE(b.log.contains(QStringLiteral("scheduleSonixReopen: getAvDeviceInfo failed")));
}

// The setup matches the previous test except that the model is not Sonix. The capture record
// exists, so the silence comes from the model check alone, which returns before a commit line is
// logged.
TEST(UvcFilterWrites, NonSonixModelCommitsNothing)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    auto capture = std::make_shared<FakeCapture>(&b.fx.clock);
    capture->cameras.insert(kKey, 3);
    b.service->installCaptureSource(capture);
    b.service->commitSonixParam(kKey, FilterParamKey::Brightness);
    b.service->commitSonixReset(kKey);
    b.advance(2000);
    EXPECT_TRUE(capture->reopens.isEmpty());
    EXPECT_FALSE(b.log.contains(QStringLiteral("commitSonix")));
}

namespace {
// Builds a filter whose id and name both derive from its key, so tests need to state only the key
// and the parameters.
Filter preset(FilterKey key, const QList<PresetFilterParam>& params)
{
    return Filter(int(key), key, Filter::getStrByKey(key), params, false, false);
}
}  // namespace

TEST(UvcFilterPresets, MatchFindApplyAndUpdate)
{
    using K = FilterParamKey;
    const Filter def = preset(FilterKey::Default, {{K::Brightness, 128, false}});
    const Filter bright = preset(FilterKey::Bright, {{K::Brightness, 180, false}});
    const Filter wb = preset(FilterKey::Cold, {{K::WhiteBalance, 5000, true}});
    const Filter empty = preset(FilterKey::Vivid, {});
    const auto cur = [](K k, qint64 v, bool a) { return QHash<K, FilterParam>{{k, stored(k, v, 0, a)}}; };
    struct Row {
        QList<Filter> filters;
        QHash<K, FilterParam> params;
        std::optional<FilterKey> expected;
    };
    // A preset matches when each of its parameters is present with the same mode and, if manual,
    // the same value. Brightness 180 manual gives Bright; 180 automatic gives none. White balance
    // 4600 matches a preset of 5000 because both are automatic and the value then does not count.
    // A preset without parameters matches anything, so Vivid is found once the default has failed.
    const QList<Row> rows = {
        {{}, cur(K::Brightness, 128, false), std::nullopt},
        {{def, bright}, cur(K::Brightness, 180, false), FilterKey::Bright},
        {{def, bright}, cur(K::Brightness, 180, true), std::nullopt},
        {{wb}, cur(K::WhiteBalance, 4600, true), FilterKey::Cold},
        {{def}, cur(K::Contrast, 128, false), std::nullopt},
        {{def, empty}, cur(K::Brightness, 1, false), FilterKey::Vivid},
    };
    for (const Row& row : rows) {
        const auto got = UvcFilterManage::matchFilter(row.filters, row.params);
        EXPECT_EQ(got ? std::optional<FilterKey>(got->getKey()) : std::nullopt, row.expected);
    }

    EXPECT_EQ(UvcFilterManage::findFilterByKey({def, bright}, FilterKey::Bright)->getKey(), FilterKey::Bright);
    // A key that is not in the list still yields a usable filter with no parameters, not a null
    // pointer, so the result can be dereferenced directly.
    EXPECT_TRUE(UvcFilterManage::findFilterByKey({def}, FilterKey::Blues)->getFilterParams().isEmpty());

    QList<Filter> two = {preset(FilterKey::Custom, {{K::Brightness, 1, false}, {K::Contrast, 2, false}}),
                         preset(FilterKey::Custom, {{K::Brightness, 3, true}}), bright};
    // The update reaches each filter with the given key, here both Custom entries, and takes the
    // mode along with the value. Hue is in neither of them and is not added, and Bright stays as
    // it was because its key differs.
    UvcFilterManage::updatedFiltersByUvcKey(two, FilterKey::Custom, K::Brightness, stored(K::Brightness, 99, 0, true));
    UvcFilterManage::updatedFiltersByUvcKey(two, FilterKey::Custom, K::Hue, stored(K::Hue, 5, 0, false));
    EXPECT_EQ(two[0].getFilterParams(), (QList<PresetFilterParam>{{K::Brightness, 99, true}, {K::Contrast, 2, false}}));
    EXPECT_EQ(two[1].getFilterParams(), (QList<PresetFilterParam>{{K::Brightness, 99, true}}));
    EXPECT_EQ(two[2].getFilterParams(), bright.getFilterParams());

    Bench b;
    b.addDevice(USB_CONNECTED);
    b.registry->updateDeviceFilter(kKey, {def, bright});
    // The device's list holds only Default and Bright, so asking for Blues must write nothing.
    // Bright then writes its one parameter.
    b.service->applyFilter(kKey, FilterKey::Blues);
    EXPECT_TRUE(b.calls.isEmpty());
    b.service->applyFilter(kKey, FilterKey::Bright);
    EXPECT_EQ(b.calls, QStringList{"setBrightness 180 0"});
}

// The shipped model preset files against the preset tables they were written from: set 2
// for 0x0116, set 1 ("default.json") for 0x00C6.
TEST(UvcFilterPresets, ShippedFilesGiveEachModelItsPresets)
{
    using K = FilterParamKey;
    // The folder comes from a macro set by the build, so this reads the real files. The result is
    // looked up by device type, with one list of filters for each.
    const auto all = UvcFilterManage::readTypeFilters(QStringLiteral(VN_PRESET_FOLDER));
    struct Row {
        quint32 model;
        FilterKey key;
        QList<PresetFilterParam> params;
    };
    const QList<Row> rows = {
        {0x0116,
         FilterKey::Bright,
         {{K::Brightness, 138, false},
          {K::Contrast, 136, false},
          {K::EV, -5, true},
          {K::Sharpness, 128, false},
          {K::Saturation, 128, false},
          {K::Hue, 128, false},
          {K::WhiteBalance, 5000, true}}},
        {0x0116,
         FilterKey::Vivid,
         {{K::Brightness, 130, false},
          {K::Contrast, 132, false},
          {K::EV, -5, true},
          {K::Sharpness, 128, false},
          {K::Saturation, 140, false},
          {K::Hue, 128, false},
          {K::WhiteBalance, 5000, true}}},
        {0x00C6,
         FilterKey::Bright,
         {{K::Brightness, 180, false},
          {K::Contrast, 150, false},
          {K::EV, -5, true},
          {K::Sharpness, 128, false},
          {K::Saturation, 128, false},
          {K::Hue, 128, false},
          {K::WhiteBalance, 5000, true}}},
    };
    for (const Row& row : rows) {
        const QList<Filter> list = all.value(VideoDeviceInfo::generateDeviceType(row.model));
        // The size is asserted before the lookup because an absent key would otherwise come back
        // as a filter with no parameters and hide a file that did not load.
        ASSERT_EQ(list.size(), 7) << row.model;
        const auto f = UvcFilterManage::findFilterByKey(list, row.key);
        EXPECT_EQ(f->getFilterParams(), row.params) << row.model << int(row.key);
        EXPECT_EQ(f->getName(), Filter::getStrByKey(row.key));
    }
    EXPECT_TRUE(
        UvcFilterManage::findFilterByKey(all.value(VideoDeviceInfo::generateDeviceType(0x0116)), FilterKey::Custom)
            ->getIsCustom());
    // An unknown model must have no entry at all; value() alone could not tell that from an empty
    // list.
    EXPECT_FALSE(all.contains(VideoDeviceInfo::generateDeviceType(0x1234)));
}

TEST(UvcFilterPresets, DamagedFilesAddOnlyWhatTheyCarry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file object is closed when the lambda ends, so the text is on disk before the folder is
    // read. The ASSERT inside leaves only the lambda, not the test.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // This file starts with a UTF-8 byte order mark, which the reader has to accept. The type
    // "zz", the filter "Sepia", the parameter "Shine" and the contrast value given as a string are
    // each dropped without losing their neighbours. What remains is Bright with brightness 150,
    // and the mode that is not given counts as manual.
    write("a.json", "\xEF\xBB\xBF{\"DeviceType\":[\"0x0105\",\"zz\"],\"filters\":["
                    "{\"key\":\"Sepia\",\"filterParams\":[]},"
                    "{\"key\":\"Bright\",\"id\":2,\"filterParams\":[{\"key\":\"Brightness\",\"value\":150},"
                    "{\"key\":\"Shine\",\"value\":1},{\"key\":\"Contrast\",\"value\":\"9\"}]}]}");
    // Valid JSON without a filter list adds no entry for its model, and the malformed file after
    // it adds nothing either. That leaves one model in the result.
    write("b.json", "{\"DeviceType\":[\"0x0106\"],\"preview\":{}}");
    write("c.json", "{not json");
    const auto all = UvcFilterManage::readTypeFilters(dir.path());
    ASSERT_EQ(all.size(), 1);
    const QList<Filter> list = all.value(VideoDeviceInfo::generateDeviceType(0x0105));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].getKey(), FilterKey::Bright);
    EXPECT_EQ(list[0].getFilterParams(), (QList<PresetFilterParam>{{FilterParamKey::Brightness, 150, false}}));
}

// Records of a model get its presets whether they were there before the lists arrived or
// come later; a record that has its own list keeps it; the preset then writes its values.
TEST(UvcFilterPresets, LoadedListsReachTheRecordsAndThePresetWrites)
{
    Bench b;
    b.addDevice(USB_CONNECTED);
    VideoDeviceInfo other = makeDevice(QStringLiteral("OTHER"), 0x1234, int(USB_CONNECTED), 1, kIndex + 1);
    b.registry->addVideoDevice(other);
    VideoDeviceInfo own = makeDevice(QStringLiteral("OWN"), 0x0116, int(USB_CONNECTED), 1, kIndex + 2);
    own.setFilters({preset(FilterKey::Default, {})});
    b.registry->addVideoDevice(own);
    // The spy starts after the three records were added, so it counts only updates caused by
    // loading the lists. One is expected: "K" is the only record that has both a matching model
    // and no list of its own.
    QSignalSpy updated(b.registry, &VideoDeviceManage::deviceUpdated);

    b.service->loadAllTypeFilters(QStringLiteral(VN_PRESET_FOLDER));
    EXPECT_EQ(b.registry->findVideoDeviceByKey(kKey)->filters().size(), 7);
    EXPECT_TRUE(b.registry->findVideoDeviceByKey(QStringLiteral("OTHER"))->filters().isEmpty());
    EXPECT_EQ(b.registry->findVideoDeviceByKey(QStringLiteral("OWN"))->filters().size(), 1);
    EXPECT_EQ(updated.count(), 1);

    // This record is added after the load, so the service has to keep the lists and fill in new
    // records as they appear.
    b.registry->addVideoDevice(makeDevice(QStringLiteral("LATER"), 0x0116, int(USB_CONNECTED), 1, kIndex + 3));
    EXPECT_EQ(b.registry->findVideoDeviceByKey(QStringLiteral("LATER"))->filters().size(), 7);

    // Adding records leaves read requests in the list, so it is emptied first. The checks then
    // look for two of the preset's writes without fixing the full sequence.
    b.calls.clear();
    b.service->applyFilter(kKey, FilterKey::Bright);
    EXPECT_TRUE(b.calls.contains("setBrightness 138 0")) << b.calls.join(", ").toStdString();
    EXPECT_TRUE(b.calls.contains("setContrast 136 0")) << b.calls.join(", ").toStdString();
}

TEST(UvcParamVMTest, EmitsOnlyForChangedFields)
{
    UVCParamVM vm;
    QSignalSpy val(&vm, &UVCParamVM::valChanged);
    QSignalSpy max(&vm, &UVCParamVM::maxChanged);
    QSignalSpy flags(&vm, &UVCParamVM::flagsChanged);
    // Value and maximum differ from those of a new object and are signalled once each. The flags
    // are already 0, so they must stay silent.
    vm.updateData(param(10, 0, 100, 0, 0));
    EXPECT_EQ(val.count(), 1);
    EXPECT_EQ(max.count(), 1);
    EXPECT_EQ(flags.count(), 0);
    // Neither an identical update nor setting the current value may emit again; a binding that
    // writes back what it was told would otherwise keep triggering itself.
    vm.updateData(param(10, 0, 100, 0, 0));
    vm.setVal(10);
    EXPECT_EQ(val.count(), 1);
    vm.setVal(11);
    EXPECT_EQ(val.count(), 2);
    EXPECT_EQ(val[1][0].toLongLong(), 11);
}
