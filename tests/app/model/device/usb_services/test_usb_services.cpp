// The small USB services: the colour link service against the upgrade coordinator and a
// pty peer, the microphone service against simulated microphones with a recording
// device-control fake, the Sonix extension settings against the fake chip library.
#include "FakeSonixChip.h"
#include "Lut3dCdcManage.h"
#include "ManagerRig.h"
#include "PowerAssertion.h"
#include "PtyPeer.h"
#include "SupportDeviceConfig.h"
#include "UacManage.h"
#include "UvcExtConfigManage.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using rig::kCam2Pid;
using rig::kCamPid;
using rig::kVid;

namespace {

// Vendor, product and serial number match the port entry that the rig's lister returns, which is
// how an open for this camera ends up at the pty peer.
VnUsbDevice cdcCamera()
{
    VnUsbDevice d;
    d.vendorId = kVid;
    d.productId = 0x0139;
    d.serialNumber = "C1";
    return d;
}

// The service takes a pointer to the upgrade manager, so it is declared after it and destroyed
// before it. The peer comes first and outlives both, which keeps the far end of the link present
// while the service shuts down.
struct CdcRig {
    CdcRig() : service(&upgrade)
    {
        // The lister is static and shared by the whole process. The port name is captured by
        // value, so a lookup does not reach back into the rig.
        UsbUartCtrl::setPortLister([name = peer.name()] {
            return QList<UartPortInfo>{UartPortInfo{name, kVid, 0x0139, QStringLiteral("C1")}};
        });
        // Results are kept in order of arrival, so a test can tell how many opens were answered as
        // well as how each one ended.
        QObject::connect(&service, &Lut3dCdcManage::sigOpenResult, &service, [this](bool ok) { opens.append(ok); });
    }
    // Clearing the static lister keeps this rig's port from being offered to a later test.
    ~CdcRig() { UsbUartCtrl::setPortLister({}); }
    PtyPeer peer;
    VnDeviceUpgradeManager upgrade;
    Lut3dCdcManage service;
    QList<bool> opens;
};

}  // namespace

TEST(Lut3dCdcManage, UpgradeClosesTheLinkAndRefusesOpensUntilItEnds)
{
    vn::test::LogCapture log;
    CdcRig r;
    r.service.open(cdcCamera());
    // A normal open is answered later, so the test must wait for the result before it looks at the
    // link.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 1; }));
    ASSERT_TRUE(r.opens[0]);
    EXPECT_TRUE(r.service.isOpen());

    emit r.upgrade.sigStartOrDone(true);
    // The link is already closed when the emit returns. An upgrade can therefore take the port
    // straight after announcing its start.
    EXPECT_FALSE(r.service.isOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("[Lut3dCdcManage] upgrade started, release cdc for firmware upgrade")));
    // Sending on a closed link gives -1, while on an open one the result is the frame length, 12,
    // as shown further down.
    EXPECT_EQ(r.service.sendReset(1), -1);

    r.service.open(cdcCamera());
    // There is no wait here on purpose: a refused open must report false before the call returns,
    // unlike a successful one.
    EXPECT_EQ(r.opens, (QList<bool>{true, false}));  // at once
    EXPECT_EQ(log.count(QStringLiteral("[Lut3dCdcManage] open rejected: firmware upgrade in progress"), QtWarningMsg),
              1);

    emit r.upgrade.sigStartOrDone(false);
    EXPECT_FALSE(r.service.isOpen());  // stays closed until the next open
    r.service.open(cdcCamera());
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 3; }));
    EXPECT_TRUE(r.opens[2]);
    EXPECT_EQ(r.service.sendReset(1), 12);
    // Reading the bytes at the peer proves that the reopened link carries data and is not merely
    // marked as open.
    EXPECT_EQ(r.peer.read(12), controlFrame(0x24, 0, 6, QByteArray(1, '\x01')));
}

namespace {

// An upgrade's controller that holds the camera's port, as a serial upgrade's link does,
// until the test lets it go.
class PortHoldingController : public BaseDeviceUpgradeController {
public:
    // The flag records whether the open succeeded, not just that it was tried. If the link still
    // had the port and the open failed, the flag would stay false and the test would notice.
    PortHoldingController(const QString& port, std::atomic<bool>& held) : held_(held)
    {
        port_.setPortName(port);
        held_.store(port_.open(QIODevice::ReadWrite));
    }
    // The port is closed before the flag is cleared, so another thread that reads false can rely
    // on the port being free already.
    ~PortHoldingController() override
    {
        port_.close();
        held_.store(false);
    }
    // Answering false makes the upgrade manager keep the controller after the upgrade ends, until
    // sigReadyReleaseSelf is emitted. This opens the window in which the port is still taken.
    bool isReadyRelease() override { return false; }
    QSerialPort port_;

private:
    std::atomic<bool>& held_;
};

// The upgrade's display-sleep assertion, kept off D-Bus for the test's run.
struct NoPowerAssertion final : vn::os::PowerAssertion {
    // The object installs itself as the process-wide instance and removes itself on destruction,
    // so it has to stay in scope for the whole upgrade.
    NoPowerAssertion() { setInstance(this); }
    ~NoPowerAssertion() override { setInstance(nullptr); }
    quint32 preventDisplaySleep(const QString&) override { return 1; }
    void release(quint32) override {}
};

}  // namespace

TEST(Lut3dCdcManage, OpenAfterTheUpgradeWaitsUntilItsControllerLetsThePortGo)
{
    vn::test::LogCapture log;
    NoPowerAssertion power;
    QTemporaryDir dir;
    // The module keeps static state, so it is reset before use and again at the end to leave
    // nothing behind for other tests.
    VnUpgradeModule::reset();
    VnUpgradeModule::setFirmwareFolderProvider([f = dir.path() + "/firmware/"] { return f; });
    // Minimal dependencies are enough for an offline upgrade here: a null client service, a plain
    // info model and an empty string.
    VnUpgradeModule::registerDependencies(
        [](DeviceType, bool, QPointer<QNetworkAccessManager>) { return std::shared_ptr<VnDeviceClientSevice>(); },
        [](DeviceType type) { return std::make_shared<VnUpgradeInfoModel>(type, 1); },
        [](DeviceType, bool) { return QString(); });
    const QString firmware = dir.filePath("camera.bin");
    {
        // The inner scope closes the file, which flushes its single byte to disk before the
        // upgrade is given the path.
        QFile f(firmware);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        // This block destroys the rig, with its upgrade manager, before the module is reset below.
        CdcRig r;
        // Each look for the port (the link's open), on the link's thread: whether the
        // controller held the port then.
        std::atomic<bool> held{false};
        // The lister appends on the link's thread while the test reads on its own, so both sides
        // take this mutex.
        std::mutex looksMutex;
        QList<bool> looks;
        UsbUartCtrl::setPortLister([&, name = r.peer.name()] {
            std::lock_guard lock(looksMutex);
            looks.append(held.load());
            return QList<UartPortInfo>{UartPortInfo{name, kVid, 0x0139, QStringLiteral("C1")}};
        });
        // Returns a copy made under the lock, so the caller can inspect it without holding the
        // mutex.
        const auto looked = [&] {
            std::lock_guard lock(looksMutex);
            return looks;
        };
        // QPointer turns null when the controller is deleted, which lets the test see the deletion
        // without owning the object.
        QPointer<PortHoldingController> controller;
        r.upgrade.setControllerFactory([&](DeviceType) {
            controller = new PortHoldingController(r.peer.name(), held);
            return controller.data();
        });
        r.service.open(cdcCamera());
        ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 1; }));
        ASSERT_TRUE(r.opens[0]);

        // The start has to be announced before the upgrade is launched. The announcement makes the
        // service drop its link, and only then can the controller's constructor open the same
        // port.
        r.upgrade.onUpgradeStartOrDone(true);
        r.upgrade.startDeviceUpgradeOffline(toDeviceType(0x0139), VnDeviceLocalInfo(), firmware);
        ASSERT_TRUE(controller);
        // The link let the port go before the controller was made.
        EXPECT_TRUE(held.load());

        // The end: the controller is told to stop and still holds the port. The open asked
        // for at once either looks for the port now or waits; the controller lets go once
        // one of them happened.
        {
            // The first open has already left an entry, so the list is emptied to count just the
            // lookups made after the upgrade ends.
            std::lock_guard lock(looksMutex);
            looks.clear();
        }
        r.upgrade.onUpgradeStartOrDone(false);
        r.service.open(cdcCamera());
        ASSERT_TRUE(vn::test::waitUntil([&] {
            return !looked().isEmpty() ||
                   log.contains(QStringLiteral("[Lut3dCdcManage] open waits for the upgrade to release the port"));
        }));
        // Pending deletions are run explicitly. A controller that had already been scheduled for
        // deletion would vanish here, so finding it alive with its port open shows that the
        // manager is really waiting for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->port_.isOpen());

        // This signal gives the manager leave to delete the controller. The deletion is deferred,
        // so the posted events are flushed to run the destructor, which frees the port for the
        // waiting open.
        emit controller->sigReadyReleaseSelf();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 2; }));
        EXPECT_FALSE(controller);
        // Exactly one lookup took place, and the port was free by then. An open that had not
        // waited would have recorded true.
        EXPECT_EQ(looked(), QList<bool>{false});
        EXPECT_TRUE(r.opens[1]);
        EXPECT_EQ(r.service.sendReset(1), 12);
        EXPECT_EQ(r.peer.read(12), controlFrame(0x24, 0, 6, QByteArray(1, '\x01')));

        // Once the controllers are gone an open goes ahead at once.
        r.service.close();
        // This start and end pass without an upgrade in between, so no controller exists and the
        // next open has nothing to wait for.
        r.upgrade.onUpgradeStartOrDone(true);
        r.upgrade.onUpgradeStartOrDone(false);
        r.service.open(cdcCamera());
        ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 3; }));
        EXPECT_TRUE(r.opens[2]);
    }
    VnUpgradeModule::reset();
}

namespace {

// Device control as the microphone service reports to it.
class RecordingControl final : public UacDeviceControl {
public:
    void setDeviceMicIsMuteConfig(const QString& key, bool mute) override
    {
        calls << QStringLiteral("mute %1 %2").arg(key, mute ? "true" : "false");
    }
    void setDeviceMicGainConfig(const QString& key, float gain, float volume) override
    {
        // Widening to double is harmless for the text: arg prints six significant digits by
        // default, so the float nearest -12.3 still appears as -12.3.
        calls << QStringLiteral("gain %1 %2 %3").arg(key).arg(double(gain)).arg(double(volume));
    }
    void setDeviceMicGainRangeConfig(const QString& key, float minGain, float maxGain) override
    {
        calls << QStringLiteral("range %1 %2 %3").arg(key).arg(double(minGain)).arg(double(maxGain));
    }
    QStringList calls;
};

struct UacRig {
    // The service receives plain pointers to the manager and the registry. Both are declared
    // before it and so outlive it when the rig is torn down.
    UacRig()
    {
        SupportDeviceConfig::initSupportDeviceConfig();
        registry = std::make_unique<VideoDeviceManage>(
            VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr, nullptr, [] { return QString(); }});
        service = std::make_unique<UacManage>(&r.manager(), registry.get());
        service->installDeviceControl(control);
    }
    // A camera on the bus and in the registry; its device key.
    QString plug(const std::string& serial, int port, bool mic)
    {
        r.plugCamera(kCamPid, serial, port, mic);
        r.manager().onRefreshDevices();
        QCoreApplication::processEvents();
        const VnUsbDevice cam = r.camera(serial);
        const QString key = VideoDeviceManage::generateUniqueSn(cam.vendorId, cam.productId,
                                                                QString::fromStdString(serial), cam.realProductId);
        VideoDeviceInfo info;
        info.setDeviceKey(key);
        info.setDeviceIndex(cam.index);
        registry->addVideoDevice(info);
        return key;
    }

    rig::Rig r;
    QTemporaryDir dir;
    vn::ManualClock clock;
    std::unique_ptr<VideoDeviceManage> registry;
    std::unique_ptr<UacManage> service;
    std::shared_ptr<RecordingControl> control = std::make_shared<RecordingControl>();
};

// Builds a simulated microphone state. The scalar of 0.25 differs from the 0 that the tests expect
// as volume after a plain gain read, so a scalar leaking into such a report would show.
vn::sim::SimAudioBackend::Source source(float db, uint32_t mute, double minDb = -40.0, double maxDb = 20.0)
{
    vn::sim::SimAudioBackend::Source s;
    s.scalar = 0.25f;
    s.db = db;
    s.mute = mute;
    s.minDb = minDb;
    s.maxDb = maxDb;
    return s;
}

}  // namespace

TEST(UacManage, PendingDevicesAreInitialisedWhenTheirMicrophoneArrives)
{
    vn::test::LogCapture log;
    UacRig u;
    const QString key = u.plug("A", 1, false);
    const quint32 index = u.r.camera("A").index;
    u.service->initUac(key, index);
    // The repeated request is deliberate: pending entries are not merged, so one device can wait
    // twice and is then initialised twice.
    u.service->initUac(key, index);
    EXPECT_EQ(u.service->pendingCount(), 2);
    EXPECT_EQ(log.count(QStringLiteral("UacManage::initUac - micCtrl not ready, add to pending list:")), 2);
    EXPECT_TRUE(u.control->calls.isEmpty());

    // Another camera's microphone: both entries stay.
    u.plug("B", 2, true);
    EXPECT_EQ(u.service->pendingCount(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("UacManage::tryInitPendingDevices - still pending: 2 devices")));
    u.control->calls.clear();

    u.r.audio->addUsbMic(rig::micId(1), "Cam_A Microphone", kVid, kCamPid, "A", "src-A");
    // The state is set before the refresh announces the microphone, so the first read already
    // finds it muted at -6.5 dB.
    u.r.audio->setSource(rig::micId(1), source(-6.5f, 1));
    u.r.manager().onRefreshDevices();
    ASSERT_TRUE(vn::test::waitUntil([&] { return u.service->pendingCount() == 0; }));
    // One initialisation reports mute, gain and range in this order. The single arg call replaces
    // all three %1 marks with the key.
    const QString once = QStringLiteral("mute %1 true|gain %1 -6.5 0|range %1 -40 20").arg(key);
    EXPECT_EQ(u.control->calls.join('|'), once + '|' + once);
}

TEST(UacManage, ChangeReportsRoundToOneDecimal)
{
    vn::test::LogCapture log;
    UacRig u;
    const QString key = u.plug("A", 1, true);
    u.r.audio->setSource(rig::micId(1), source(0.0f, 0));
    u.service->initUac(key, u.r.camera("A").index);  // the control listens from now on
    u.control->calls.clear();
    u.r.audio->changeVolume(rig::micId(1), 0.5f, -12.34f);
    // A volume change produces a mute report as well as a gain report, so the count goes up by two
    // for each change.
    ASSERT_TRUE(vn::test::waitUntil([&] { return u.control->calls.size() == 2; }));
    EXPECT_EQ(u.control->calls.join('|'), QStringLiteral("mute %1 false|gain %1 -12.3 0.5").arg(key));
    // -12.34 was reported as -12.3, while -12.35 moves on to -12.4.
    u.r.audio->changeVolume(rig::micId(1), 0.5f, -12.35f);
    ASSERT_TRUE(vn::test::waitUntil([&] { return u.control->calls.size() == 4; }));
    EXPECT_EQ(u.control->calls[3], QStringLiteral("gain %1 -12.4 0.5").arg(key));

    // A microphone whose camera the registry does not hold is dropped with a warning.
    const QString other = u.plug("B", 2, true);
    // Only the registry entry goes; the microphone stays on the bus and can still send changes.
    // Calls made by initUac are cleared below, so just the change itself is judged.
    u.registry->removeVideoDeviceByKey(other);
    u.r.audio->setSource(rig::micId(2), source(0.0f, 0));
    u.service->initUac(other, u.r.camera("B").index);
    u.control->calls.clear();
    u.r.audio->changeMute(rig::micId(2), 1);
    ASSERT_TRUE(log.waitFor(QStringLiteral("UacManage::initialize - Device not found for key:")));
    EXPECT_TRUE(u.control->calls.isEmpty());
}

TEST(UacManage, SetsAndReads)
{
    UacRig u;
    const QString key = u.plug("A", 1, true);
    const quint32 index = u.r.camera("A").index;
    u.r.audio->setSource(rig::micId(1), source(3.0f, 0));
    u.control->calls.clear();

    struct VolumeCase {
        float asked, scalar;
    };
    // Values above 1 are taken as percentages and the rest as fractions. So 80 becomes 0.8 and 0.3
    // stays as it is, while 1 means full volume and not one percent.
    for (const VolumeCase& c : {VolumeCase{80.0f, 0.8f}, VolumeCase{1.0f, 1.0f}, VolumeCase{0.3f, 0.3f}}) {
        u.service->sendSetMicVolume(key, index, c.asked);
        EXPECT_FLOAT_EQ(u.r.audio->source(rig::micId(1)).scalar, c.scalar) << c.asked;
    }
    EXPECT_EQ(u.control->calls.size(), 3);  // a gain read after each

    u.control->calls.clear();
    u.service->sendSetMicDecibelsLevel(key, index, -9.0f);
    EXPECT_FLOAT_EQ(u.r.audio->source(rig::micId(1)).db, -9.0f);
    // The set is followed by a gain read, so the report shows what the microphone now holds, with
    // 0 as its volume.
    EXPECT_EQ(u.control->calls, QStringList{QStringLiteral("gain %1 -9 0").arg(key)});

    u.control->calls.clear();
    u.service->sendSetMicIsMute(key, index, true);
    EXPECT_EQ(u.r.audio->source(rig::micId(1)).mute, 1u);
    EXPECT_EQ(u.control->calls, QStringList{QStringLiteral("mute %1 true").arg(key)});

    // Failed reads report nothing; a failed range read still reports mute and gain.
    u.control->calls.clear();
    // Failures are switched on per operation, which makes it possible to break a read while the
    // rest of the microphone keeps working.
    u.r.audio->setFailure(rig::micId(1), vn::sim::SimAudioBackend::Op::GetMute, true);
    u.r.audio->setFailure(rig::micId(1), vn::sim::SimAudioBackend::Op::GetDb, true);
    u.service->sendGetMicIsMute(key, index);
    u.service->sendGetMicDecibelsLevel(key, index);
    EXPECT_TRUE(u.control->calls.isEmpty());
    u.r.audio->setFailure(rig::micId(1), vn::sim::SimAudioBackend::Op::GetMute, false);
    u.r.audio->setFailure(rig::micId(1), vn::sim::SimAudioBackend::Op::GetDb, false);
    u.r.audio->setFailure(rig::micId(1), vn::sim::SimAudioBackend::Op::Range, true);
    u.service->initUac(key, index);
    EXPECT_EQ(u.control->calls.join('|'), QStringLiteral("mute %1 true|gain %1 -9 0").arg(key));

    // An index without a USB device, or a camera without microphone: nothing at all.
    const QString bare = u.plug("C", 3, false);
    u.control->calls.clear();
    // Index 9999 fails at the device lookup, while camera C is found but has no microphone. Both
    // must end quietly, with a null control from the getter.
    for (quint32 i : {quint32(9999), u.r.camera("C").index}) {
        u.service->sendGetMicIsMute(bare, i);
        u.service->sendGetMicDecibelsLevel(bare, i);
        u.service->sendSetMicIsMute(bare, i, true);
        u.service->sendSetMicDecibelsLevel(bare, i, 1.0f);
        u.service->sendSetMicVolume(bare, i, 50.0f);
        EXPECT_FALSE(u.service->getUacAsyncCtrl(bare, i));
    }
    EXPECT_TRUE(u.control->calls.isEmpty());
}

TEST(UacManage, WholeDbSteps)
{
    // The expected values fit (linear - 0.5) * 6 with halves rounded away from zero: 0.25 gives
    // -1.5 and so -2. Inputs outside 0 to 1 are clamped first, so -1 gives -3.
    const std::pair<float, int> toDb[] = {{0.5f, 0}, {0.25f, -2}, {0.75f, 2}, {-1.0f, -3}, {2.0f, 3}};
    for (auto [linear, db] : toDb)
        EXPECT_EQ(UacManage::linearToDbInt(linear), db) << linear;
    // The array is indexed by db + 3, so its middle element belongs to 0 dB. The values are not
    // exact sixths: -1 maps to 0.34, not 0.33.
    const float toLinear[] = {0.0f, 0.17f, 0.34f, 0.5f, 0.67f, 0.84f, 1.0f};
    for (int db = -3; db <= 3; ++db)
        EXPECT_FLOAT_EQ(UacManage::dbIntToLinear(db), toLinear[db + 3]) << db;
    // Steps beyond 3 are clamped to full scale.
    EXPECT_FLOAT_EQ(UacManage::dbIntToLinear(9), 1.0f);
}

namespace {

constexpr quint16 kSonixPid = 0x0201;

struct SonixRig {
    SonixRig() : service(&r.manager())
    {
        // The fake library is installed before any camera is plugged in, and it is declared first
        // so that it outlives the service that calls it.
        chip.install();
        // The support row marks this product as a Sonix camera and must be in place before the
        // refresh that discovers it. Camera P is plugged in without such a row to serve as the
        // plain counterpart.
        r.manager().addSupportDevice({rig::row(kSonixPid, UsbSupportKind::Normal, 0, 0, SUPPORT_SONIX)});
        r.plugCamera(kSonixPid, "S", 3, false, false);
        r.plugCamera(kCam2Pid, "P", 4, false);
        r.manager().onRefreshDevices();
        cam = r.camera("S");
        FakeSonixChip::Camera c;
        // The location id ties the fake chip to the simulated USB camera, so it can be filled in
        // only after the refresh.
        c.locationId = cam.locationId;
        c.registers = {{0x166D, 0x05}, {0x0233, 2}};
        // Eight bytes cover the seven characters and the terminating zero, which marks the end of
        // the serial number in flash.
        std::memcpy(c.flash.data() + 0x40000, "SNX0001", 8);
        chip.add(c);
        QObject::connect(&service, &UvcExtConfigManage::exposureLockChanged, &service,
                         [this](quint32 i, bool on) { emitted << QStringLiteral("exposure %1 %2").arg(i).arg(on); });
        QObject::connect(&service, &UvcExtConfigManage::focusLockChanged, &service,
                         [this](quint32 i, bool on) { emitted << QStringLiteral("focus %1 %2").arg(i).arg(on); });
        QObject::connect(&service, &UvcExtConfigManage::powerLineFrequencyChanged, &service,
                         [this](quint32 i, bool on) { emitted << QStringLiteral("plf %1 %2").arg(i).arg(on); });
    }
    FakeSonixChip chip;
    rig::Rig r;
    UvcExtConfigManage service;
    VnUsbDevice cam;
    QStringList emitted;
};

}  // namespace

TEST(UvcExtConfigManage, LocksPowerLineAndSerialAgainstTheChip)
{
    SonixRig s;
    const quint32 i = s.cam.index;
    vn::test::LogCapture log;
    // Each variable starts with the opposite of its expected value, so a call that returned true
    // without writing its outputs would fail the checks.
    bool exposure = false, wb = false, focus = true;
    // Register 0x166D holds 0x05, binary 101. Exposure and white balance are the two set bits, and
    // the clear bit in the middle is focus.
    ASSERT_TRUE(s.service.getAllLockStatus(i, exposure, wb, focus));
    EXPECT_TRUE(exposure);
    EXPECT_TRUE(wb);
    EXPECT_FALSE(focus);
    EXPECT_TRUE(log.contains(QStringLiteral("wholeLockVal=0x5 , exposureLock: true , whiteBalanceLock: true , "
                                            "focusLock: false")));

    bool is60 = false;
    ASSERT_TRUE(s.service.getPowerLineFrequency(i, is60));
    EXPECT_TRUE(is60);
    // Changing the register behind the service's back shows that the setting is read from the chip
    // again and not cached: 2 means 60 Hz and 1 does not.
    s.chip.camera(0).registers[0x0233] = 1;
    ASSERT_TRUE(s.service.getPowerLineFrequency(i, is60));
    EXPECT_FALSE(is60);

    QString sn;
    ASSERT_TRUE(s.service.getDeviceSn(i, sn));
    EXPECT_EQ(sn, QStringLiteral("SNX0001"));

    // Changes that succeed are signalled; the power-line default is saved by the camera.
    EXPECT_TRUE(s.service.setFocusLock(i, true));
    // Setting the focus lock adds bit 1 to the existing 0x05, giving 0x07, so the other two locks
    // are preserved.
    EXPECT_EQ(s.chip.reg(0, 0x166D), 0x07);
    EXPECT_TRUE(s.service.setPowerLineFrequency(i, true));
    // The setting is written to 0x166E although it is read from 0x0233, so this checks the write
    // itself and not a read-back.
    EXPECT_EQ(s.chip.reg(0, 0x166E), 1);
    EXPECT_EQ(s.emitted, (QStringList{QStringLiteral("focus %1 1").arg(i), QStringLiteral("plf %1 1").arg(i)}));

    // A lock that does not hold, a failed write: false, a warning, no signal.
    s.emitted.clear();
    // The fake now reports 0x05 whatever was written. Releasing the exposure lock therefore seems
    // to have no effect, and the verification ends with -2.
    s.chip.camera(0).lockReadBack = 0x05;
    EXPECT_FALSE(s.service.setExposureLock(i, false));
    EXPECT_TRUE(log.contains(
        QStringLiteral("UvcExtConfigManage::setExposureLock failed for device: %1 , lock: false , ret: -2  "
                       "(verification failed)")
            .arg(i)));
    s.chip.setFailure("AsicRegisterWrite", FakeSonixChip::Fail::False);
    EXPECT_FALSE(s.service.setPowerLineFrequency(i, false));
    EXPECT_TRUE(log.contains(QStringLiteral("UvcExtConfigManage::setPowerLineFrequency failed for device: %1").arg(i)));
    EXPECT_TRUE(s.emitted.isEmpty());
}

TEST(UvcExtConfigManage, UnknownIndexAndCamerasWithoutSonix)
{
    SonixRig s;
    vn::test::LogCapture log;
    bool flag = false;
    EXPECT_FALSE(s.service.getFocusLock(4242, flag));
    // Comparing the whole message list shows that an unknown index logs this one line and nothing
    // else. The capture starts after the rig is built, so messages from the setup do not count.
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral("UvcExtConfigManage::getSonixCtrl failed to get device by index: 4242")});

    // This index does belong to a connected camera, so the device lookup succeeds and the calls
    // fail one step later, when no Sonix control can be obtained.
    const quint32 plain = s.r.camera("P").index;
    EXPECT_FALSE(s.service.isSonixCtrlAvailable(plain));
    QString text;
    bool a = false, b = false, c = false;
    EXPECT_FALSE(s.service.getDeviceVersion(plain, text));
    EXPECT_FALSE(s.service.setExposureLock(plain, true));
    EXPECT_FALSE(s.service.getAllLockStatus(plain, a, b, c));
    EXPECT_TRUE(log.contains(
        QStringLiteral("UvcExtConfigManage::setExposureLock getSonixCtrl failed for device: %1").arg(plain)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("UvcExtConfigManage::getAllLockStatus getSonixCtrl failed for device: %1").arg(plain)));
    EXPECT_TRUE(s.emitted.isEmpty());
}
