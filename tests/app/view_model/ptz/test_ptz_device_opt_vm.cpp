// The PTZ view model over the real registry: option lists per model, the device
// commands, the camera-mode buttons, object tracking and the device name.
#include "DeviceMicInfo.h"
#include "FakePtzPeers.h"
#include "LanguageManagerV2.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

class MarkingTranslator final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "VANTRELSTUDIO" ? QStringLiteral("[de]") + QString::fromUtf8(source) : QString();
    }
};

struct Rig {
    Rig()
    {
        registry = &fx.make();
        fx.installAll(*registry);
    }
    // A connected USB camera of that type, made the controlled one.
    void control(const QString& key, quint32 pid, const QString& aiFirmware = {},
                 std::optional<DeviceCtrlConfig> config = DeviceCtrlConfig{}, quint32 index = 4)
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, index);
        if (!aiFirmware.isEmpty()) {
            FirmwareConfig f;
            f.setFirmwareVersion2(aiFirmware);
            d.setFirmwareConfig(f);
        }
        d.setDeviceCtrlConfig(config);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, index});
        fx.advance(500);
    }
    void setMode(int mode, std::optional<bool> reports = std::nullopt)
    {
        DeviceCtrlConfig c;
        c.deviceMode = DeviceMode(quint8(mode));
        c.objectTrackReportEnable = reports;
        registry->updateDeviceCtrlConfig(registry->controlledDeviceKey(), c);
    }
    PtzDeviceOptVM& vm()
    {
        if (!model)
            model = std::make_unique<PtzDeviceOptVM>(registry, &peers, fx.clock.clock());
        return *model;
    }

    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakePtzPeers peers;
    std::unique_ptr<PtzDeviceOptVM> model;
};

QList<int> values(const QList<ListItemConfig*>& list)
{
    QList<int> v;
    for (auto* i : list)
        v << i->value().toInt();
    return v;
}

QStringList labels(const QList<ListItemConfig*>& list)
{
    QStringList v;
    for (auto* i : list)
        v << i->label();
    return v;
}

}  // namespace

TEST(PtzDeviceOptVM, StandardListsWithoutADevice)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_EQ(labels(vm.deviceModeOptions()), QStringList({"Manual", "Tracking", "Privacy"}));
    EXPECT_EQ(values(vm.deviceModeOptions()), QList<int>({0, 1, 2}));
    EXPECT_EQ(values(vm.musicModeOptions()), QList<int>({2, 1, 3}));
    EXPECT_EQ(values(vm.denoiseModeOptions()), QList<int>({4, 3}));
    EXPECT_EQ(values(vm.autoPowerOffTimeOptions()), QList<int>({7200, 3600, 1800, 900, 0}));
    EXPECT_EQ(labels(vm.brightnessOptions()), QStringList({"100%", "80%", "60%", "40%", "20%", "OFF"}));
    EXPECT_EQ(values(vm.singleClickOptionsOfPower()), QList<int>({2, 1, 0}));
    EXPECT_TRUE(vm.privacyTimeOptions().isEmpty());
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -3.0f);
    EXPECT_FLOAT_EQ(vm.wirelessGainMax(), 3.0f);
    EXPECT_EQ(vm.deviceModeSelectedValue(), -1);
    EXPECT_FALSE(vm.vizaInteractionEnabled());
}

TEST(PtzDeviceOptVM, ListsFollowTheModelAndTheLanguage)
{
    Rig rig;
    rig.control("R47", 0x0116, "1.1.1");
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_EQ(labels(vm.deviceModeOptions()), QStringList({"Manual", "PortraitTracking", "Privacy"}));
    EXPECT_EQ(values(vm.musicModeOptions()), QList<int>({3, 1}));
    EXPECT_EQ(values(vm.privacyTimeOptions()), QList<int>({10, 60, 900, 0}));

    MarkingTranslator tr;
    QCoreApplication::installTranslator(&tr);
    QSignalSpy modeSpy(&vm, &PtzDeviceOptVM::deviceModeOptionsChanged);
    emit LanguageManagerV2::getInstance()->languageChanged();
    QCoreApplication::removeTranslator(&tr);
    // The standard list first, then the model's rows again.
    ASSERT_EQ(modeSpy.count(), 2);
    EXPECT_EQ(labels(vm.deviceModeOptions()), QStringList({"[de]Manual", "[de]PortraitTracking", "[de]Privacy"}));
    EXPECT_EQ(values(vm.privacyTimeOptions()), QList<int>({10, 60, 900, 0}));

    // A key the registry does not hold keeps the lists.
    const auto before = vm.deviceModeOptions();
    rig.registry->setControlledDevice({"GONE", 9});
    rig.fx.advance(500);
    EXPECT_EQ(vm.deviceModeOptions(), before);

    Rig other;
    other.control("D", 0x0102);
    EXPECT_EQ(values(other.vm().privacyTimeOptions()), QList<int>({10, 60, 900, 0}));
    EXPECT_EQ(values(other.vm().deviceModeOptions()), QList<int>({0, 1, 2}));
    EXPECT_EQ(values(other.vm().musicModeOptions()), QList<int>({2, 1, 3}));
    Rig plain;
    plain.control("P", 0x0144);
    EXPECT_EQ(values(plain.vm().privacyTimeOptions()), QList<int>({900, 1800, 3600, 0}));
}

TEST(PtzDeviceOptVM, DeviceChangeOrderAndGainRange)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    QStringList order;
    QObject::connect(&vm, &PtzDeviceOptVM::sigVizaTrackingResultInvalidated, [&] { order << "invalidated"; });
    QObject::connect(&vm, &PtzDeviceOptVM::deviceModeSelectedValueChanged, [&] { order << "selected"; });
    QObject::connect(&vm, &PtzDeviceOptVM::vizaInteractionEnabledChanged, [&] { order << "interaction"; });
    QObject::connect(&vm, &PtzDeviceOptVM::privacyTimeOptionsChanged, [&] { order << "privacy"; });
    QObject::connect(&vm, &PtzDeviceOptVM::musicModeOptionsChanged, [&] { order << "music"; });
    QObject::connect(&vm, &PtzDeviceOptVM::deviceModeOptionsChanged, [&] { order << "modes"; });
    QObject::connect(&vm, &PtzDeviceOptVM::wirelessGainMinChanged, [&] { order << "gainMin"; });
    QObject::connect(&vm, &PtzDeviceOptVM::wirelessGainMaxChanged, [&] { order << "gainMax"; });

    VideoDeviceInfo d = makeDevice("MIC", 0x0116, 1, 1, 5);
    DeviceMicInfo mic;
    mic.setDeviceMicGainMin(-12.0f);
    mic.setDeviceMicGainMax(24.0f);
    d.setDeviceMicInfo(mic);
    rig.registry->addVideoDevice(d);
    rig.peers.take();
    rig.registry->setControlledDevice({"MIC", 5});
    rig.fx.advance(500);

    // The selection's own relay (interaction) runs before a later listener of it.
    EXPECT_EQ(order, QStringList({"invalidated", "interaction", "selected", "privacy", "music", "modes", "gainMin",
                                  "gainMax"}));
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack MIC", "getReport MIC"}));
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -12.0f);
    EXPECT_FLOAT_EQ(vm.wirelessGainMax(), 24.0f);

    // A notice for another camera leaves the range.
    DeviceMicInfo other;
    other.setDeviceMicGainMin(-1.0f);
    emit rig.registry->sigDeviceMicInfoChanged("ELSE", other);
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -12.0f);
}

TEST(PtzDeviceOptVM, CommandsReachTheService)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    struct Case {
        std::function<void()> call;
        QString expected;
    };
    const std::vector<Case> cases{
        {[&] { vm.changeMusicMode("", 3); }, "music  3"},
        {[&] { vm.changeDenoiseMode("K", 4); }, "denoise K 4"},
        {[&] { vm.changeIsHdrOpen("", true); }, "hdr  1"},
        {[&] { vm.changeIsLowLightOpen("", false); }, "lowLight  0"},
        {[&] { vm.changeAutoPowerOffTime("", 7200); }, "autoOff  7200"},
        {[&] { vm.changeIsPowerOnWhenUsbConnect("", true); }, "powerOnUsb  1"},
        {[&] { vm.changeSingleClickOfPower("", 2); }, "click  2"},
        {[&] { vm.changePrivacyTime("", 60); }, "privacy  60"},
        {[&] { vm.changeIsOpenPalmGesture("", true); }, "gesture  2 1"},
        {[&] { vm.changeIsOpenYesGesture("", false); }, "gesture  3 0"},
        {[&] { vm.resetCloud(""); }, "resetCloud "},
        {[&] { vm.restoreEffectParams("K"); }, "restore K"},
        {[&] { vm.resetFactory("K"); }, "factory K"},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(rig.peers.take(), QStringList{c.expected});
    }
}

TEST(PtzDeviceOptVM, CameraModeButtons)
{
    Rig rig;
    rig.control("R47", 0x0116, "1.1.1");
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();

    vm.applyDeviceModeSelection(QVariant());
    vm.applyDeviceModeSelection(QVariantList{});
    vm.applyDeviceModeSelection(6);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // The camera tracks on its own (mode 6): shown as Manual; Manual ends tracking first.
    rig.setMode(6);
    EXPECT_EQ(vm.deviceModeSelectedValue(), 0);
    vm.applyDeviceModeSelection(QVariantList{0});
    EXPECT_EQ(rig.peers.take(), QStringList({"track  0 id=0", "report  0", "mode  0"}));

    // Privacy while the camera reports its target: reports off, then the mode.
    Rig reporting;
    reporting.control("R47", 0x0116, "1.1.1");
    reporting.setMode(0, true);
    PtzDeviceOptVM& vm2 = reporting.vm();
    reporting.peers.take();
    vm2.applyDeviceModeSelection(2);
    EXPECT_EQ(reporting.peers.take(), QStringList({"report  0", "mode  2"}));
    // The exit is pending now: reports are ignored.
    QSignalSpy result(&vm2, &PtzDeviceOptVM::sigVizaTrackingResult);
    emit reporting.peers.objectTrackReport("R47", ObjectTrackMode(1), 1, 0.1f, 0.1f, 0.2f, 0.2f, 0.9f);
    EXPECT_EQ(result.count(), 0);
    EXPECT_FALSE(vm2.vizaTrackingActive());
    // Without reports on and not tracking, a mode goes straight out.
    rig.setMode(0);
    vm.applyDeviceModeSelection(QVariantList{2});
    EXPECT_EQ(rig.peers.take(), QStringList({"mode  2"}));
}

namespace {

// A 0x0116 camera in manual mode, its preview item first in the list.
struct TrackRig : Rig {
    explicit TrackRig(const QString& aiFirmware = "1.1.1")
    {
        info = peers.addPreview("R47");
        control("R47", 0x0116, aiFirmware);
        setMode(0);
        vm();
        peers.take();
    }
    void report(int mode, quint8 id, float x = 0.2f, float y = 0.6f, float w = 0.4f, float h = 0.3f)
    {
        emit peers.objectTrackReport("R47", ObjectTrackMode(quint8(mode)), id, x, y, w, h, 0.8f);
    }
    AvDeviceInfo* info = nullptr;
};

}  // namespace

TEST(PtzDeviceOptVM, TargetRequestMapsAndCarriesIds)
{
    TrackRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    ASSERT_TRUE(vm.vizaInteractionEnabled());
    rig.info->set_rotation(90);
    QSignalSpy invalidated(&vm, &PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    vm.confirmVizaTrackTarget(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(rig.peers.take(), QStringList({"track  1 id=1", "report  1"}));
    EXPECT_NEAR(rig.peers.lastBox.x, 0.2f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.y, 0.6f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.w, 0.4f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.h, 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(rig.peers.lastBox.conf, 1.0f);
    EXPECT_EQ(invalidated.count(), 1);

    // The first report of that box comes back where it was drawn.
    QSignalSpy result(&vm, &PtzDeviceOptVM::sigVizaTrackingResult);
    rig.report(1, 1);
    ASSERT_EQ(result.count(), 1);
    EXPECT_NEAR(result.at(0).at(0).toDouble(), 0.1, 1e-6);
    EXPECT_NEAR(result.at(0).at(1).toDouble(), 0.2, 1e-6);
    EXPECT_NEAR(result.at(0).at(2).toDouble(), 0.3, 1e-6);
    EXPECT_NEAR(result.at(0).at(3).toDouble(), 0.4, 1e-6);
    EXPECT_TRUE(vm.vizaTrackingActive());

    // A later request takes id 2; a late report with id 1 only moves the mode.
    vm.confirmVizaTrackPoint(0.5, 0.5);
    EXPECT_EQ(rig.peers.take(), QStringList({"track  2 id=2", "report  1"}));
    EXPECT_FLOAT_EQ(rig.peers.lastBox.conf, 0.0f);
    rig.report(3, 1);
    EXPECT_EQ(result.count(), 1);
    EXPECT_TRUE(vm.vizaTrackingLost());
    for (int i = 3; i <= 255; ++i)
        vm.confirmVizaTrackPoint(0.5, 0.5);
    EXPECT_EQ(rig.peers.take().at(2 * 252), "track  2 id=255");
    vm.confirmVizaTrackPoint(0.5, 0.5);
    EXPECT_EQ(rig.peers.take().first(), "track  2 id=1");

    // Without target-id firmware: id 0, nothing invalidated, every id taken.
    TrackRig old("1.1.0");
    QSignalSpy oldInvalidated(&old.vm(), &PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    old.vm().confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    EXPECT_EQ(old.peers.take().first(), "track  1 id=0");
    EXPECT_EQ(oldInvalidated.count(), 0);
    QSignalSpy oldResult(&old.vm(), &PtzDeviceOptVM::sigVizaTrackingResult);
    old.report(1, 77);
    EXPECT_EQ(oldResult.count(), 1);

    // A hidden preview sends nothing.
    TrackRig hidden;
    hidden.info->set_userVisible(false);
    hidden.vm().confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    EXPECT_TRUE(hidden.peers.take().isEmpty());
}

TEST(PtzDeviceOptVM, FlipAndCropRequest)
{
    TrackRig rig;
    rig.info->set_hFlip(true);
    rig.info->set_ptzX(0.25f);
    rig.info->set_ptzY(0.25f);
    rig.info->set_ptzW(0.5f);
    rig.info->set_ptzH(0.5f);
    rig.vm().confirmVizaTrackTarget(0, 0, 0.5, 0.5);
    EXPECT_NEAR(rig.peers.lastBox.x, 0.5f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.y, 0.25f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.w, 0.25f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.h, 0.25f, 1e-6);
}

TEST(PtzDeviceOptVM, RetargetGuardAndExits)
{
    TrackRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.report(1, 1);
    ASSERT_TRUE(vm.vizaTrackingActive());
    vm.confirmVizaTrackTarget(0.3, 0.3, 0.2, 0.2);
    rig.peers.take();
    rig.fx.clock.advance(1000);
    rig.report(0, 2);
    EXPECT_TRUE(vm.vizaTrackingActive());
    rig.fx.clock.advance(600);
    // The guard ran out and asked the camera again.
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    rig.report(0, 2);
    EXPECT_FALSE(vm.vizaTrackingActive());

    // Rejections: 64 and other codes, each with an immediate query; a rejected stop is quiet.
    QSignalSpy failed(&vm, &PtzDeviceOptVM::sigVizaTrackingFailed);
    QSignalSpy targetFailed(&vm, &PtzDeviceOptVM::sigVizaTrackTargetFailed);
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.peers.take();
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(1), false, 64);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.peers.take();
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(1), false, 65);
    EXPECT_EQ(targetFailed.count(), 1);
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(0), false, 64);
    EXPECT_EQ(failed.count() + targetFailed.count(), 2);

    // Lost, then off: the exit signal after both properties fell.
    QStringList order;
    QObject::connect(&vm, &PtzDeviceOptVM::vizaTrackingActiveChanged, [&] { order << "active"; });
    QObject::connect(&vm, &PtzDeviceOptVM::vizaTrackingLostChanged, [&] { order << "lost"; });
    QObject::connect(&vm, &PtzDeviceOptVM::sigVizaTrackingExited, [&] { order << "exited"; });
    rig.report(3, 3);
    EXPECT_TRUE(vm.vizaTrackingLost());
    rig.report(0, 3);
    EXPECT_EQ(order, QStringList({"active", "lost", "active", "lost", "exited"}));
    // Tracking then off: no exit signal.
    order.clear();
    rig.report(1, 3);
    rig.report(0, 3);
    EXPECT_EQ(order, QStringList({"active", "active"}));

    // The close button: off, reports off, later reports dropped.
    rig.report(1, 3);
    rig.peers.take();
    vm.exitVizaTracking();
    EXPECT_EQ(rig.peers.take(), QStringList({"track  0 id=0", "report  0"}));
    EXPECT_FALSE(vm.vizaTrackingActive());
    rig.report(1, 3);
    EXPECT_FALSE(vm.vizaTrackingActive());
}

TEST(PtzDeviceOptVM, NonFiniteReportsAreDropped)
{
    TrackRig rig("1.1.0");
    PtzDeviceOptVM& vm = rig.vm();
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    QSignalSpy result(&vm, &PtzDeviceOptVM::sigVizaTrackingResult);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rig.report(1, 0, nan, 0.1f, 0.2f, 0.2f);
    rig.report(1, 0, 0.1f, 0.1f, std::numeric_limits<float>::infinity(), 0.2f);
    EXPECT_EQ(result.count(), 0);
    rig.report(1, 0, 0.1f, 0.1f, 0.2f, 0.2f);
    ASSERT_EQ(result.count(), 1);
    EXPECT_NEAR(result.at(0).at(0).toDouble(), 0.1, 1e-6);
}

TEST(PtzDeviceOptVM, WeakNetworkNoticeOncePer600s)
{
    Rig rig;
    rig.control("WIFI", 0x0117, {}, DeviceCtrlConfig{}, 8);
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy toast(&vm, &PtzDeviceOptVM::sigShowWeakNetworkToast);
    emit rig.peers.wirelessLinkDegraded(8, 0.5, 10.0);
    rig.fx.clock.advance(599000);
    emit rig.peers.wirelessLinkDegraded(8, 0.5, 10.0);
    EXPECT_EQ(toast.count(), 1);
    rig.fx.clock.advance(1000);
    emit rig.peers.wirelessLinkDegraded(8, 0.5, 10.0);
    EXPECT_EQ(toast.count(), 2);
    emit rig.peers.wirelessLinkDegraded(99, 0.5, 10.0);
    EXPECT_EQ(toast.count(), 2);
}

TEST(PtzDeviceOptVM, DeviceName)
{
    Rig rig;
    rig.control("CAM", 0x0144);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    vm.changeCustomDeviceName("", "  Desk cam ");
    vm.changeCustomDeviceName("", "   ");
    EXPECT_EQ(rig.peers.take(), QStringList({"alias CAM [Desk cam]", "alias CAM []"}));

    MarkingTranslator tr;
    QCoreApplication::installTranslator(&tr);
    QSignalSpy error(&vm, &PtzDeviceOptVM::deviceNameErrorChanged);
    emit rig.peers.setDeviceAliasResult("CAM", false);
    emit rig.peers.setDeviceAliasResult("CAM", false);
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
    EXPECT_EQ(error.count(), 1);
    emit rig.peers.setDeviceAliasResult("OTHER", true);
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
    emit rig.peers.setDeviceAliasResult("CAM", true);
    EXPECT_TRUE(vm.deviceNameError().isEmpty());

    // A name the camera cannot take (over 255 bytes of UTF-8) fails at once.
    vm.changeCustomDeviceName("", QString(128, QChar(0x00E9)));
    QCoreApplication::removeTranslator(&tr);
    EXPECT_TRUE(rig.peers.take().isEmpty());
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
}
