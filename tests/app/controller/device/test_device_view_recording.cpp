// The device view's recording state on a manual clock, its free-space rule on real
// tmpfs volumes of 1 GiB and 3 GiB (mounting needs root; without it the test skips),
// and the controlled camera's rotation.
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

// The getters answer from public fields that a test may change mid-run; the signals and the
// rotation and flip values that the tests use are inherited from VnAppModels.
class FakeModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QString outputPath;
    int recordMinutes = 120;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
    QString getOutputPath() override { return outputPath; }
    int getRecordTime() override { return recordMinutes; }
};

// Reports the USB list a test fills in and HID as ready for every key, so that no test depends on
// attached hardware.
class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return true; }
    void initHidConfig(const QString&) override {}
};

VnUsbDevice usbDevice(quint32 index, quint16 pid, const char* sn)
{
    VnUsbDevice d;
    d.index = index;
    d.vendorId = 11734;
    d.productId = pid;
    d.serialNumber = sn;
    return d;
}

// Here serialNumber holds the whole camera key, with the product id in decimal: 0x00C0 and "CAM"
// give "192_11734_CAM". Index, pid and serial must match those given to usbDevice(), or the two
// describe different cameras.
VnDeviceSetting setting(int order, quint32 index, quint16 pid, const char* sn)
{
    VnDeviceSetting s;
    s.order = order;
    s.index = int(index);
    s.serialNumber = QStringLiteral("%1_11734_%2").arg(pid).arg(QLatin1String(sn));
    s.isPresent = true;
    return s;
}

// The controller holds pointers to models and services, so it is declared last: members are
// destroyed in reverse order and it goes first. It stays null until start() is called.
struct Rig {
    QTemporaryDir dir;
    vn::ManualClock clock;
    FakeModels models;
    FakeServices services;
    std::unique_ptr<VnDeviceViewController> c;

    void start()
    {
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
    }
    // One camera (device index 5) connected and controlled.
    void startWithCamera()
    {
        // Both sources describe the same camera under index 5, and they are filled before the
        // controller is built.
        services.usb = {usbDevice(5, 0x00C0, "CAM")};
        models.settings = {{1, setting(1, 5, 0x00C0, "CAM")}};
        start();
        c->setControledDeviceIndex(5);
    }
};

// A tmpfs of the given size mounted on a fresh folder; unmounted on destruction.
class TmpfsMount {
public:
    explicit TmpfsMount(const char* size)
    {
        const QByteArray options = QByteArray("size=") + size;
        // The && keeps mount() from running on a folder that could not be created. A refused mount
        // only leaves mounted_ false, for the fixture to check.
        mounted_ = dir_.isValid() &&
                   ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TmpfsMount()
    {
        // The destructor body runs before dir_ is destroyed, so the volume is gone by the time
        // QTemporaryDir removes the folder.
        if (mounted_)
            ::umount(dir_.path().toLocal8Bit().constData());
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

class DeviceViewDiskSpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to come before the size checks: an unmounted folder would report the free space
        // of the file system around it.
        VN_REQUIRE_OR_SKIP(small_.mounted() && large_.mounted(), "tmpfs mounts (mount(2) needs root)");
        // The oracle: what the volumes themselves report.
        ASSERT_LE(QStorageInfo(small_.path()).bytesFree(), 2147483647LL);
        // The two volumes lie on either side of 2147483647 free bytes: 1 GiB is 1073741824 and 3
        // GiB is 3221225472.
        ASSERT_GT(QStorageInfo(large_.path()).bytesFree(), 2147483647LL);
    }
    TmpfsMount small_{"1G"};
    TmpfsMount large_{"3G"};
};

TEST_F(DeviceViewDiskSpace, ASmallVolumeRefusesAStartAndStopsARecordingAtTheNextCheck)
{
    Rig r;
    r.models.outputPath = small_.path();
    r.startWithCamera();
    QSignalSpy toggled(r.c.get(), &VnDeviceViewController::sigToogleRecord);
    r.c->sureToggleRecording(true, false, 0, true);
    EXPECT_FALSE(r.c->getIsRecording());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(r.c->getRecordDeviceId(), 5u);  // the source is kept

    // Only the signal carries the new folder. The outputPath field still names the small volume,
    // so the start below succeeds only if the controller goes by the signalled path.
    emit r.models.sigUpdateRecordPath(large_.path());
    QSignalSpy time(r.c.get(), &VnDeviceViewController::sigRecordingTimeUpdated);
    r.c->sureToggleRecording(true, false, 0, true);
    ASSERT_TRUE(r.c->getIsRecording());
    // The start itself publishes 00:00:00, before the clock has moved.
    ASSERT_EQ(time.count(), 1);
    EXPECT_EQ(time[0][0].toString(), "00:00:00");
    r.clock.advance(1000);
    ASSERT_EQ(time.count(), 2);
    EXPECT_EQ(time[1][0].toString(), "00:00:01");

    // The folder moves to the small volume: the check at 5 s stops the recording.
    emit r.models.sigUpdateRecordPath(small_.path());
    // 1000 + 3999 = 4999 ms since the start, one millisecond short of the check.
    r.clock.advance(3999);
    EXPECT_TRUE(r.c->getIsRecording());
    vn::test::LogCapture log;
    r.clock.advance(1);
    EXPECT_FALSE(r.c->getIsRecording());
    // A stop clears the source to 0, unlike the refused start above, which kept 5.
    EXPECT_EQ(r.c->getRecordDeviceId(), 0u);
    EXPECT_EQ(log.count("停止"), 1);
    // One signal for the start and one for the stop; the refused start added none.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled[1][0].toBool());
    // The clock stopped with it.
    const int ticks = time.count();
    r.clock.advance(3000);
    EXPECT_EQ(time.count(), ticks);
}

TEST_F(DeviceViewDiskSpace, RemoteKeyStartsTheControlledCameraInOrderAndStopsIt)
{
    Rig r;
    r.models.outputPath = large_.path();
    r.startWithCamera();
    // A single list collects all four signals, because separate spies would give counts but not
    // the order between them.
    QStringList order;
    QObject::connect(r.c.get(), &VnDeviceViewController::sigChangeRecordForCombox, [&](bool f, int o, int old) {
        order << QStringLiteral("combox %1 %2 %3").arg(int(f)).arg(o).arg(old);
    });
    QObject::connect(r.c.get(), &VnDeviceViewController::sigChangeRecordForUI, [&](quint32 i, quint32 old, bool f) {
        order << QStringLiteral("ui %1 %2 %3").arg(i).arg(old).arg(int(f));
    });
    QObject::connect(r.c.get(), &VnDeviceViewController::sigToogleRecord,
                     [&](bool on) { order << QStringLiteral("record %1").arg(int(on)); });
    QObject::connect(r.c.get(), &VnDeviceViewController::sigRecordingTimeUpdated,
                     [&](const QString& t) { order << "time " + t; });
    // The argument false starts a recording here and true stops it.
    emit r.models.sigToggleRecord(false);
    // The first signal carries the view order, 1, with -1 as the old one; the second carries the
    // device index, 5, with 0 as the old one.
    EXPECT_EQ(order, (QStringList{"combox 1 1 -1", "ui 5 0 1", "record 1", "time 00:00:00"}));
    EXPECT_TRUE(r.c->getIsRecording());
    EXPECT_TRUE(r.c->getIsRecordFollowControlled());
    emit r.models.sigToggleRecord(true);
    EXPECT_FALSE(r.c->getIsRecording());
    EXPECT_EQ(r.c->getRecordDeviceId(), 0u);
    EXPECT_FALSE(r.c->getIsRecordFollowControlled());
}

TEST(DeviceViewRecording, AMissingFolderOrAPlainFileSendsTheUserToTheOutputSettingsWhenIdle)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Rig r;
    r.start();
    QSignalSpy toSetting(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigToOutSetting);
    for (const QString& path : {QString(), dir.filePath("missing"), plain.fileName()}) {
        // The result is true for an unusable path too, so the redirect shows only in the signal
        // count.
        EXPECT_TRUE(r.c->checkDiskSpace(path)) << path.toStdString();
    }
    EXPECT_EQ(toSetting.count(), 3);
    // This sets only the state. While it is on, the same missing folder still returns true but
    // sends nobody to the settings.
    r.c->setIsRecording(true);
    EXPECT_TRUE(r.c->checkDiskSpace(dir.filePath("missing")));
    EXPECT_EQ(toSetting.count(), 3);
    r.c->setIsRecording(false);
}

TEST(DeviceViewRecording, SegmentsRestartWithTheModelsMinutesAndTheClockRunsOn)
{
    Rig r;
    r.models.recordMinutes = 1;
    r.start();
    // The recording state itself needs a folder with room: this test drives the segment
    // timer directly, as a start does.
    vn::test::LogCapture log;
    r.c->toogleModelRecord(true);
    EXPECT_EQ(log.count("分段录制时长 1"), 1);
    // The new value does not touch the running segment, which still ends at 60000 ms; it is read
    // when the next one starts.
    r.models.recordMinutes = 2;
    r.clock.advance(59999);
    EXPECT_EQ(log.count("分段录制时长"), 1);
    r.clock.advance(1);
    EXPECT_EQ(log.count("分段录制时长 2"), 1);
    r.clock.advance(119999);
    // Without a number the text matches every segment line: one for 1 minute, one for 2.
    EXPECT_EQ(log.count("分段录制时长"), 2);
    r.clock.advance(1);
    EXPECT_EQ(log.count("分段录制时长 2"), 2);
    r.c->toogleModelRecord(false);
    // Time for two more segments of 2 minutes passes, yet the count stays at 3, so the stop also
    // ended the segment timer.
    r.clock.advance(240000);
    EXPECT_EQ(log.count("分段录制时长"), 3);
}

TEST(DeviceViewOrientation, RotationWrapsBothWaysAndNeedsAControlledCamera)
{
    Rig r;
    r.start();
    QSignalSpy clockwise(r.c.get(), &VnDeviceViewController::sigClockwiseBtn);
    r.c->setRotation(ViewMutexType::RotateClockwise, false);
    EXPECT_EQ(clockwise.count(), 1);  // the button signal still comes
    EXPECT_EQ(r.models.getRotateValue("192_11734_CAM"), 0);

    Rig s;
    s.startWithCamera();
    const QString key = "192_11734_CAM";
    s.models.updateRotateValue(key, 3);
    s.c->setRotation(ViewMutexType::RotateClockwise, false);
    // Rotation steps through 0 to 3: clockwise from 3 wraps to 0, and anticlockwise from 0 goes
    // back to 3.
    EXPECT_EQ(s.models.getRotateValue(key), 0);
    s.c->setRotation(ViewMutexType::RotateAnticlockwise, false);
    EXPECT_EQ(s.models.getRotateValue(key), 3);
    EXPECT_EQ(s.c->getSceneRotationType(), RotationType(3));
    s.c->initVideoConfig();
    EXPECT_EQ(s.models.getRotateValue(key), 3);

    // A flip outside scene mode still copies the video settings into scene 0 and saves.
    s.c->setIsVerticalFlip(true);
    EXPECT_TRUE(s.models.getVerticalFlip(key));
    EXPECT_TRUE(s.c->getIsVerticalFlip());
    // The file is looked for only after two steps of 400 ms, with queued events handled in
    // between, not right after the flip.
    s.clock.advance(400);
    QCoreApplication::processEvents();
    s.clock.advance(400);
    EXPECT_TRUE(QFile::exists(s.dir.filePath("deviceView.json")));
}

}  // namespace
