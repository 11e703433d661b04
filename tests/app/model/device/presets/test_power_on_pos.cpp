// Power-on position: the support rule, and the picture that marks a set position, on a
// registry with a private folder and a capture side that writes real pictures.

#include "DeviceCapabilityConfig.h"
#include "PowerOnPosManage.h"
#include "PresetFakes.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kR4710 = 0x00DD;
constexpr quint32 kR4710New = 0x0126;
constexpr quint32 kR4720 = 0x0116;
constexpr quint32 kPlain = 0x00C0;
constexpr quint32 kNoCap = 0x00A5;
constexpr quint32 kRealWithoutCap = 0x0140;

// Members are built in declaration order and destroyed in reverse. The registry file fixture has
// to precede the reference taken from it, and the manager comes last so that it goes away while
// the registry, the capture side and the call list still exist. The option lambdas hold this, so a
// fixture must stay at the address where it was built.
struct PowerOnFixture {
    PowerOnFixture() : reg(f.make())
    {
        // The key contains a space and a dot on purpose, so that the tests see how a key becomes a
        // file name. The last argument is the index expected in capture requests, 3 for this
        // device.
        reg.addVideoDevice(makeDevice("cam A.1", kR4710, 1, 1, 3));
        reg.addVideoDevice(makeDevice("B", kPlain, 2, 1, 4));
        capture = std::make_shared<FakeCaptureSide>();
        PowerOnPosManage::Options o;
        o.registry = &reg;
        o.configPath = config.path() + "/";
        o.capture = capture;
        // Nothing is sent to a camera: each command becomes one line in calls, such as "mode B 1"
        // for setting and "mode B 0" for clearing.
        o.sendSetPowerOnDefaultPosMode = [this](const QString& key, DefaultPosMode mode) {
            calls << QString("mode %1 %2").arg(key).arg(int(mode));
        };
        // Product id 0 has no capabilities at all, which is how a device without a real product id
        // looks. kNoCap and kRealWithoutCap do have some, but not CAP_POWER_ON_POS, so they can
        // show that a non-empty set still refuses support.
        o.capabilities = [](DeviceType type) -> quint64 {
            switch (quint32(type)) {
            case 0: return 0;
            case kNoCap: return CAP_ROLL_AXIS;
            case kRealWithoutCap: return CAP_PRESET_POS;
            default: return CAP_POWER_ON_POS | CAP_PRESET_POS;
            }
        };
        // The flag is read at call time, so a test can switch it after the manager has been built.
        o.forceOpen = [this] { return forceOpen; };
        power = std::make_unique<PowerOnPosManage>(std::move(o));
    }
    QString folder() const { return config.path() + "/powerOnPosConfigImgs"; }

    vn::test::LogCapture logs;
    RegistryFixture f;
    VideoDeviceManage& reg;
    QTemporaryDir config;
    std::shared_ptr<FakeCaptureSide> capture;
    QStringList calls;
    bool forceOpen = false;
    std::unique_ptr<PowerOnPosManage> power;
};

}  // namespace

TEST(PowerOnPos, SupportRule)
{
    struct Case {
        quint32 pid;
        int connected;
        const char* version;  // null: no firmware configuration
        const char* aiVersion;
        bool force;
        quint16 realPid;
        bool supported;
    };
    // With connection type 2, kR4710 needs firmware 2.0.7 or later, compared part by part as
    // numbers: 2.0.10 passes, although as text it would sort before 2.0.7. A leading v or V is
    // ignored. kR4720 looks at the second version instead, from 1.1.9 on, and is refused with type
    // 2 even when forced. Forcing lifts the version rule for kR4710, but does not replace a
    // missing capability, as the kNoCap row shows.
    const Case cases[] = {
        {kR4710, 2, "2.0.7", "", false, 0, true},
        {kR4710, 2, "2.0.10", "", false, 0, true},
        {kR4710, 2, "2.0.6", "", false, 0, false},
        {kR4710, 2, "V2.0.7", "", false, 0, true},
        {kR4710, 2, "v2.0.6", "", false, 0, false},
        {kR4710, 2, nullptr, nullptr, false, 0, false},
        {kR4710, 2, "", "", false, 0, false},
        {kR4710, 2, "2.0.6", "", true, 0, true},
        {kR4710, 2, nullptr, nullptr, true, 0, true},
        {kR4710New, 2, "2.0.6", "", false, 0, false},
        {kR4710New, 2, "2.1", "", false, 0, true},
        {kR4710, 1, "2.0.6", "", false, 0, true},
        {kR4710, 1, nullptr, nullptr, false, 0, true},
        {kR4720, 1, nullptr, nullptr, false, 0, false},
        {kR4720, 2, nullptr, nullptr, true, 0, false},
        {kR4720, 1, "1.0.0", "1.1.8", false, 0, false},
        {kR4720, 1, "1.0.0", "1.1.9", false, 0, true},
        {kNoCap, 1, "9.9.9", "", true, 0, false},
        // The real product id's capabilities decide when it has any.
        {kPlain, 1, nullptr, nullptr, false, kRealWithoutCap, false},
        {kNoCap, 1, nullptr, nullptr, false, kPlain, true},
        {kPlain, 2, nullptr, nullptr, false, 0, true},
    };
    // Each row gets its own fixture, so neither device X nor the force flag carries over to the
    // next row.
    for (const Case& c : cases) {
        PowerOnFixture fx;
        fx.forceOpen = c.force;
        VideoDeviceInfo d = makeDevice("X", c.pid, c.connected, 1, 9);
        d.setRealProductId(c.realPid);
        // A null version leaves the device without any firmware configuration, which is a
        // different case from an empty version string. The rows keep aiVersion null only where
        // version is null, so the second setter receives a real string.
        if (c.version) {
            FirmwareConfig fw;
            fw.setMajorVer(c.version);
            fw.setFirmwareVersion2(c.aiVersion);
            d.setFirmwareConfig(fw);
        }
        fx.reg.addVideoDevice(d);
        EXPECT_EQ(fx.power->supportsPowerOnPos("X"), c.supported)
            << std::hex << c.pid << " type " << c.connected << " version " << (c.version ? c.version : "none") << " ai "
            << (c.aiVersion ? c.aiVersion : "none") << " force " << c.force << " real " << c.realPid;
    }
    // A new fixture starts with a new log capture, so the count of 1 belongs to this one lookup.
    PowerOnFixture fx;
    EXPECT_FALSE(fx.power->supportsPowerOnPos("nobody"));
    EXPECT_EQ(fx.logs.count("[PowerOnPosManage] supportsPowerOnPos: device not found, deviceKey: nobody"), 1);
}

TEST(PowerOnPos, ASetPositionIsMarkedByItsPictureAndAClearRemovesIt)
{
    PowerOnFixture fx;
    // The spy is attached before the request, so the count of 1 below covers the request, the two
    // ignored pictures and the accepted one together.
    QSignalSpy changed(fx.power.get(), &PowerOnPosManage::sigPowerOnPosChanged);
    fx.power->setPowerOnPos("cam A.1");
    EXPECT_EQ(fx.calls, QStringList{"mode cam A.1 1"});
    ASSERT_EQ(fx.capture->requests.size(), 1u);
    // The space and the dot of the key turn into underscores: "cam A.1" becomes cam_A_1 behind the
    // powerOnPos_ prefix.
    EXPECT_EQ(fx.capture->requests[0].name, "powerOnPos_cam_A_1");
    EXPECT_EQ(fx.capture->requests[0].dir, fx.folder());
    EXPECT_EQ(fx.capture->requests[0].index, 3u);
    // The mode command has already gone out, yet the position counts as set only once its picture
    // has arrived.
    EXPECT_FALSE(fx.power->hasPowerOnPos("cam A.1"));

    // A failed picture keeps the device pending; a preset picture is not ours.
    fx.capture->announce(3, false, fx.folder() + "/powerOnPos_cam_A_1.jpeg");
    fx.capture->announce(3, true, fx.folder() + "/presetPos_cam_A_1_K.jpeg");
    // The return value is the path of the picture for the first request. The manager learns of it
    // asynchronously, hence the wait before the path is compared.
    const QString picture = fx.capture->answer(0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return fx.power->hasPowerOnPos("cam A.1"); }));
    EXPECT_EQ(fx.power->getScreenshotPath("cam A.1"), picture);
    EXPECT_EQ(changed.count(), 1);

    // No longer pending: a second picture is ignored.
    fx.capture->announce(3, true, fx.folder() + "/powerOnPos_other.jpeg");
    // Queued notifications are delivered here. Without this the path check could pass merely
    // because the second picture had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.power->getScreenshotPath("cam A.1"), picture);

    // The camera reporting mode 1 changes nothing; mode 0 forgets the position.
    fx.power->onPowerOnDefaultPosModeChanged("cam A.1", DefaultPosMode::User);
    EXPECT_TRUE(fx.power->hasPowerOnPos("cam A.1"));
    // This report comes from the camera, so the manager drops its record and deletes the picture
    // without sending a mode command back. The unchanged call list below checks that.
    fx.power->onPowerOnDefaultPosModeChanged("cam A.1", DefaultPosMode::None);
    EXPECT_FALSE(fx.power->hasPowerOnPos("cam A.1"));
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_EQ(fx.calls, QStringList{"mode cam A.1 1"});
    // One change for the accepted picture and one for the forgotten position; the report of mode
    // User adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(PowerOnPos, AClearBeforeThePictureArrivesStaysCleared)
{
    PowerOnFixture fx;
    fx.power->setPowerOnPos("B");
    // Clearing while the picture is still outstanding must also end the pending state, otherwise
    // the late picture would mark the position as set again.
    fx.power->clearPowerOnPos("B");
    EXPECT_EQ(fx.calls, (QStringList{"mode B 1", "mode B 0"}));
    const QString late = fx.capture->answer(0);
    // The position must stay unset, so there is no state change to wait for. The test waits for
    // the file itself and then runs the event loop twice to give its announcement a chance to be
    // handled.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFileInfo::exists(late); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fx.power->hasPowerOnPos("B"));
    EXPECT_TRUE(fx.power->getScreenshotPath("B").isEmpty());
}

TEST(PowerOnPos, FactoryResetAndClearsDeleteOnlyPicturesInsideTheFolder)
{
    PowerOnFixture fx;
    QTemporaryDir outside;
    const QString victim = outside.path() + "/keep.jpeg";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    // A tampered device list points the path outside the folder.
    fx.reg.updateDevicePowerOnPosScreenshotPath("B", victim);
    // With both flags false the reset leaves the record alone; with both true it clears the path
    // but must not touch the file it names.
    fx.power->onResetFactoryResult("B", false, false);
    EXPECT_EQ(fx.power->getScreenshotPath("B"), victim);
    fx.power->onResetFactoryResult("B", true, true);
    EXPECT_TRUE(fx.power->getScreenshotPath("B").isEmpty());
    EXPECT_TRUE(QFileInfo(victim).isFile());

    // This path starts with the picture folder's own text and then climbs two levels, to the
    // directory where both temporary directories lie side by side. A check that compares only the
    // beginning of the path would accept it and delete the outside file.
    fx.reg.updateDevicePowerOnPosScreenshotPath("B", fx.folder() + "/../../" + QFileInfo(outside.path()).fileName() +
                                                         "/keep.jpeg");
    fx.power->clearPowerOnPos("B");
    EXPECT_TRUE(QFileInfo(victim).isFile());
    EXPECT_TRUE(fx.power->getScreenshotPath("B").isEmpty());

    // The counterpart of the cases above: a picture that the capture side wrote into the folder
    // really is deleted.
    fx.power->setPowerOnPos("B");
    const QString own = fx.capture->answer(0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return fx.power->hasPowerOnPos("B"); }));
    fx.power->clearPowerOnPosLocal("B");
    EXPECT_FALSE(QFileInfo::exists(own));
    // The count covers the whole test, so exactly one removal also shows that none was logged for
    // the two outside paths.
    EXPECT_EQ(fx.logs.count("[PowerOnPosManage] Removed screenshot:"), 1);

    fx.power->setPowerOnPos("nobody");
    EXPECT_EQ(fx.logs.count("[PowerOnPosManage] setPowerOnPos: device not found: nobody", QtWarningMsg), 1);
}
