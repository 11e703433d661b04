// The PTZ view model over the real registry: option lists per model, the device
// commands, the camera-mode buttons, object tracking and the device name.
#include "DeviceMicInfo.h"
#include "FakePtzPeers.h"
#include "LanguageManagerV2.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>

namespace {

// Puts [de] before each text of one context, so a test can tell rows built while it is installed
// from rows built earlier. Other contexts get a null string, which Qt takes as no translation.
class MarkingTranslator final : public QTranslator {
public:
    // No translation file is loaded, so the base class would report itself empty; this says that
    // there are texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "VANTRELSTUDIO" ? QStringLiteral("[de]") + QString::fromUtf8(source) : QString();
    }
};

// Joins the registry fixture, the recording peers and the view model. The model is declared last,
// so it is destroyed first, while the registry and the peers it was given pointers to still exist.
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
        // An empty version leaves the record without this firmware entry, which differs from
        // storing an empty one.
        if (!aiFirmware.isEmpty()) {
            FirmwareConfig f;
            f.setFirmwareVersion2(aiFirmware);
            d.setFirmwareConfig(f);
        }
        // With std::nullopt the record holds no control config at all; the default argument gives
        // it one with default values.
        d.setDeviceCtrlConfig(config);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, index});
        // Each change of the controlled camera in these tests is followed by these 500 ms on the
        // fixture before results are checked.
        fx.advance(500);
    }
    // Starts from a default config, not from the stored one, so the fields other than these two
    // are passed on at their defaults. Call control() first, since the key is that of the
    // controlled camera.
    void setMode(int mode, std::optional<bool> reports = std::nullopt)
    {
        DeviceCtrlConfig c;
        // The cast lets a test pass numbers that the option list does not offer, such as 6.
        c.deviceMode = DeviceMode(quint8(mode));
        c.objectTrackReportEnable = reports;
        registry->updateDeviceCtrlConfig(registry->controlledDeviceKey(), c);
    }
    // Builds the model on the first call and returns the same one afterwards. Where that call
    // stands matters: before control() the model sees the camera arrive, after it the model starts
    // with the camera already there.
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

// Keeps the list's order, so a comparison checks the order and number of the rows as well as their
// values.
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

// With no camera selected the model offers its standard rows, no privacy times and a gain range of
// -3 to 3.
TEST(PtzDeviceOptVM, StandardListsWithoutADevice)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_EQ(labels(vm.deviceModeOptions()), QStringList({"Manual", "Tracking", "Privacy"}));
    EXPECT_EQ(values(vm.deviceModeOptions()), QList<int>({0, 1, 2}));
    // These numbers are what the change methods pass on: 7200 from the power-off list reaches the
    // peers as "autoOff  7200".
    EXPECT_EQ(values(vm.musicModeOptions()), QList<int>({2, 1, 3}));
    EXPECT_EQ(values(vm.denoiseModeOptions()), QList<int>({4, 3}));
    EXPECT_EQ(values(vm.autoPowerOffTimeOptions()), QList<int>({7200, 3600, 1800, 900, 0}));
    EXPECT_EQ(labels(vm.brightnessOptions()), QStringList({"100%", "80%", "60%", "40%", "20%", "OFF"}));
    EXPECT_EQ(values(vm.singleClickOptionsOfPower()), QList<int>({2, 1, 0}));
    EXPECT_TRUE(vm.privacyTimeOptions().isEmpty());
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -3.0f);
    EXPECT_FLOAT_EQ(vm.wirelessGainMax(), 3.0f);
    // -1 stands for no selection, because 0 is already the value of Manual.
    EXPECT_EQ(vm.deviceModeSelectedValue(), -1);
    EXPECT_FALSE(vm.vizaInteractionEnabled());
}

// Covers what the rows depend on: the model of the camera, the language, and whether the registry
// knows the selected key.
TEST(PtzDeviceOptVM, ListsFollowTheModelAndTheLanguage)
{
    Rig rig;
    rig.control("R47", 0x0116, "1.1.1");
    PtzDeviceOptVM& vm = rig.vm();
    // This model gets its own text for value 1 and a shorter music list, in place of the standard
    // rows checked in the test before.
    EXPECT_EQ(labels(vm.deviceModeOptions()), QStringList({"Manual", "PortraitTracking", "Privacy"}));
    EXPECT_EQ(values(vm.musicModeOptions()), QList<int>({3, 1}));
    EXPECT_EQ(values(vm.privacyTimeOptions()), QList<int>({10, 60, 900, 0}));

    MarkingTranslator tr;
    QCoreApplication::installTranslator(&tr);
    QSignalSpy modeSpy(&vm, &PtzDeviceOptVM::deviceModeOptionsChanged);
    // The rows are rebuilt on this signal, so it must be emitted while the translator is
    // installed. The labels read further down come from the stored rows, which is why the
    // translator can be removed right away.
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
    // The lists hold pointers, so this compares the row objects themselves and not just equal
    // texts.
    EXPECT_EQ(vm.deviceModeOptions(), before);

    // Separate rigs give each model number a view model that is created with its camera already
    // selected.
    Rig other;
    other.control("D", 0x0102);
    EXPECT_EQ(values(other.vm().privacyTimeOptions()), QList<int>({10, 60, 900, 0}));
    EXPECT_EQ(values(other.vm().deviceModeOptions()), QList<int>({0, 1, 2}));
    EXPECT_EQ(values(other.vm().musicModeOptions()), QList<int>({2, 1, 3}));
    Rig plain;
    plain.control("P", 0x0144);
    EXPECT_EQ(values(plain.vm().privacyTimeOptions()), QList<int>({900, 1800, 3600, 0}));
}

// Connects to each notice before the camera is selected and records the order in which they come.
// Listeners may rely on it: the old tracking result is invalidated before any value of the new
// camera is announced.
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
    // Drops what was recorded up to here, so the later check covers only what selecting the camera
    // sends.
    rig.peers.take();
    rig.registry->setControlledDevice({"MIC", 5});
    rig.fx.advance(500);

    // The selection's own relay (interaction) runs before a later listener of it.
    EXPECT_EQ(order, QStringList({"invalidated", "interaction", "selected", "privacy", "music", "modes", "gainMin",
                                  "gainMax"}));
    // Selecting the camera asks for its tracking mode first and its report switch second; the
    // answers would come back as signals.
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack MIC", "getReport MIC"}));
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -12.0f);
    EXPECT_FLOAT_EQ(vm.wirelessGainMax(), 24.0f);

    // A notice for another camera leaves the range.
    DeviceMicInfo other;
    // The value differs from the stored -12, so a model that ignored the key of the notice would
    // show it.
    other.setDeviceMicGainMin(-1.0f);
    emit rig.registry->sigDeviceMicInfoChanged("ELSE", other);
    EXPECT_FLOAT_EQ(vm.wirelessGainMin(), -12.0f);
}

// No camera is selected here and most calls pass an empty key. These methods hand the key on
// unchanged, which shows as two spaces in the expected lines.
TEST(PtzDeviceOptVM, CommandsReachTheService)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    struct Case {
        std::function<void()> call;
        QString expected;
    };
    // Where a method stands for one kind of gesture, the model adds the number: 2 for the open
    // palm and 3 for the yes gesture, followed by the switch.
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
        // Taken after each call, so an extra command is reported for the case that caused it and
        // cannot slip into the next one.
        EXPECT_EQ(rig.peers.take(), QStringList{c.expected});
    }
}

TEST(PtzDeviceOptVM, CameraModeButtons)
{
    Rig rig;
    rig.control("R47", 0x0116, "1.1.1");
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();

    // An invalid value, an empty list and a mode that is not among the options are each ignored
    // without a command.
    vm.applyDeviceModeSelection(QVariant());
    vm.applyDeviceModeSelection(QVariantList{});
    vm.applyDeviceModeSelection(6);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // The camera tracks on its own (mode 6): shown as Manual; Manual ends tracking first.
    rig.setMode(6);
    EXPECT_EQ(vm.deviceModeSelectedValue(), 0);
    // The choice may come wrapped in a list, as here, or as a plain number, as in the Privacy call
    // further down; both lead to the same commands.
    vm.applyDeviceModeSelection(QVariantList{0});
    // The order counts: tracking is stopped with mode 0 and id 0, then the reports are switched
    // off, and the new mode goes out last.
    EXPECT_EQ(rig.peers.take(), QStringList({"track  0 id=0", "report  0", "mode  0"}));

    // Privacy while the camera reports its target: reports off, then the mode.
    Rig reporting;
    reporting.control("R47", 0x0116, "1.1.1");
    // Mode 0 with reports on: nothing is being tracked, so the command that stops tracking is
    // absent from the lines below.
    reporting.setMode(0, true);
    PtzDeviceOptVM& vm2 = reporting.vm();
    reporting.peers.take();
    vm2.applyDeviceModeSelection(2);
    EXPECT_EQ(reporting.peers.take(), QStringList({"report  0", "mode  2"}));
    // The exit is pending now: reports are ignored.
    QSignalSpy result(&vm2, &PtzDeviceOptVM::sigVizaTrackingResult);
    // A well-formed report for the right camera, so the pending exit is the only reason for
    // dropping it.
    emit reporting.peers.objectTrackReport("R47", ObjectTrackMode(1), 1, 0.1f, 0.1f, 0.2f, 0.2f, 0.9f);
    EXPECT_EQ(result.count(), 0);
    EXPECT_FALSE(vm2.vizaTrackingActive());
    // Without reports on and not tracking, a mode goes straight out.
    rig.setMode(0);
    // setMode(0) was called without a report switch, so that field is unset, and an unset switch
    // counts as off.
    vm.applyDeviceModeSelection(QVariantList{2});
    EXPECT_EQ(rig.peers.take(), QStringList({"mode  2"}));
}

namespace {

// A 0x0116 camera in manual mode, its preview item first in the list.
struct TrackRig : Rig {
    explicit TrackRig(const QString& aiFirmware = "1.1.1")
    {
        // The preview carries the key that control() registers next; a tracking request needs the
        // preview of the controlled camera to map its box.
        info = peers.addPreview("R47");
        control("R47", 0x0116, aiFirmware);
        setMode(0);
        // Creates the model now, so that the queries it sends on starting are cleared by the
        // take() that follows.
        vm();
        peers.take();
    }
    // The default box is what the request (0.1, 0.2, 0.3, 0.4) becomes on a picture turned by 90
    // degrees, so a report without a box answers exactly that request.
    void report(int mode, quint8 id, float x = 0.2f, float y = 0.6f, float w = 0.4f, float h = 0.3f)
    {
        emit peers.objectTrackReport("R47", ObjectTrackMode(quint8(mode)), id, x, y, w, h, 0.8f);
    }
    // Points into the infos owned by peers, so a test can turn, flip, crop or hide the preview at
    // any time.
    AvDeviceInfo* info = nullptr;
};

}  // namespace

// Follows a request out and its report back: the box is mapped to the camera's picture, numbered,
// and mapped back for display. The number lets the model tell an answer to the current request
// from a late one.
TEST(PtzDeviceOptVM, TargetRequestMapsAndCarriesIds)
{
    TrackRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    ASSERT_TRUE(vm.vizaInteractionEnabled());
    rig.info->set_rotation(90);
    QSignalSpy invalidated(&vm, &PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    vm.confirmVizaTrackTarget(0.1, 0.2, 0.3, 0.4);
    // A drawn box goes out as mode 1 and a clicked point, further down, as mode 2. Reports are
    // switched on after each request.
    EXPECT_EQ(rig.peers.take(), QStringList({"track  1 id=1", "report  1"}));
    // At 90 degrees (x, y, w, h) becomes (y, 1 - x - w, h, w). Here y is 1 - 0.1 - 0.3 = 0.6, and
    // width and height change places.
    EXPECT_NEAR(rig.peers.lastBox.x, 0.2f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.y, 0.6f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.w, 0.4f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.h, 0.3f, 1e-6);
    // The confidence field separates the two kinds of request: 1 for a box, 0 for a point.
    EXPECT_FLOAT_EQ(rig.peers.lastBox.conf, 1.0f);
    EXPECT_EQ(invalidated.count(), 1);

    // The first report of that box comes back where it was drawn.
    QSignalSpy result(&vm, &PtzDeviceOptVM::sigVizaTrackingResult);
    rig.report(1, 1);
    ASSERT_EQ(result.count(), 1);
    // The way back is x = 1 - y - h = 1 - 0.6 - 0.3 = 0.1 and y = x = 0.2, with the sides
    // exchanged again.
    EXPECT_NEAR(result.at(0).at(0).toDouble(), 0.1, 1e-6);
    EXPECT_NEAR(result.at(0).at(1).toDouble(), 0.2, 1e-6);
    EXPECT_NEAR(result.at(0).at(2).toDouble(), 0.3, 1e-6);
    EXPECT_NEAR(result.at(0).at(3).toDouble(), 0.4, 1e-6);
    EXPECT_TRUE(vm.vizaTrackingActive());

    // A later request takes id 2; a late report with id 1 only moves the mode.
    vm.confirmVizaTrackPoint(0.5, 0.5);
    EXPECT_EQ(rig.peers.take(), QStringList({"track  2 id=2", "report  1"}));
    EXPECT_FLOAT_EQ(rig.peers.lastBox.conf, 0.0f);
    // Id 1 belongs to the earlier request, so its box must not be shown, yet its mode 3 still sets
    // the lost state.
    rig.report(3, 1);
    EXPECT_EQ(result.count(), 1);
    EXPECT_TRUE(vm.vizaTrackingLost());
    // Ids 1 and 2 are used up, so this loop sends ids 3 to 255, which makes 253 requests.
    for (int i = 3; i <= 255; ++i)
        vm.confirmVizaTrackPoint(0.5, 0.5);
    // Each request leaves two lines, so the last of the 253 has its track line at index 2 * 252 =
    // 504.
    EXPECT_EQ(rig.peers.take().at(2 * 252), "track  2 id=255");
    vm.confirmVizaTrackPoint(0.5, 0.5);
    // The count goes from 255 back to 1 and skips 0, because 0 is what goes out to firmware
    // without target ids.
    EXPECT_EQ(rig.peers.take().first(), "track  2 id=1");

    // Without target-id firmware: id 0, nothing invalidated, every id taken.
    TrackRig old("1.1.0");
    QSignalSpy oldInvalidated(&old.vm(), &PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    old.vm().confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    EXPECT_EQ(old.peers.take().first(), "track  1 id=0");
    EXPECT_EQ(oldInvalidated.count(), 0);
    QSignalSpy oldResult(&old.vm(), &PtzDeviceOptVM::sigVizaTrackingResult);
    // 77 was not sent by any request; with this firmware the id is not compared, so the box is
    // shown all the same.
    old.report(1, 77);
    EXPECT_EQ(oldResult.count(), 1);

    // A hidden preview sends nothing.
    TrackRig hidden;
    hidden.info->set_userVisible(false);
    // No report command goes out either, so a request that cannot be mapped leaves the camera as
    // it was.
    hidden.vm().confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    EXPECT_TRUE(hidden.peers.take().isEmpty());
}

// Combines a mirrored picture with a crop window that covers its middle half.
TEST(PtzDeviceOptVM, FlipAndCropRequest)
{
    TrackRig rig;
    rig.info->set_hFlip(true);
    rig.info->set_ptzX(0.25f);
    rig.info->set_ptzY(0.25f);
    rig.info->set_ptzW(0.5f);
    rig.info->set_ptzH(0.5f);
    rig.vm().confirmVizaTrackTarget(0, 0, 0.5, 0.5);
    // Mirrored, the left half starts at 1 - 0 - 0.5 = 0.5. In a window that begins at 0.25 and is
    // 0.5 wide this is 0.25 + 0.5 * 0.5 = 0.5, and the width is 0.5 * 0.5 = 0.25. The vertical
    // start stays at 0.25.
    EXPECT_NEAR(rig.peers.lastBox.x, 0.5f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.y, 0.25f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.w, 0.25f, 1e-6);
    EXPECT_NEAR(rig.peers.lastBox.h, 0.25f, 1e-6);
}

// Walks through the ways tracking can end: by a report, by a rejected request, after a lost target
// and by the close button. A new target chosen while tracking opens a short guard time in which a
// report of "off" is not believed.
TEST(PtzDeviceOptVM, RetargetGuardAndExits)
{
    TrackRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.report(1, 1);
    ASSERT_TRUE(vm.vizaTrackingActive());
    // Chosen while tracking is active, so it starts the guard; it carries id 2, which the reports
    // below repeat.
    vm.confirmVizaTrackTarget(0.3, 0.3, 0.2, 0.2);
    rig.peers.take();
    rig.fx.clock.advance(1000);
    // 1000 ms into the guard an off report is ignored, since it may still describe the change from
    // the old target to the new one.
    rig.report(0, 2);
    EXPECT_TRUE(vm.vizaTrackingActive());
    rig.fx.clock.advance(600);
    // The guard ran out and asked the camera again.
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    // 1600 ms have passed since the second request, so the same report that was ignored before now
    // ends tracking.
    rig.report(0, 2);
    EXPECT_FALSE(vm.vizaTrackingActive());

    // Rejections: 64 and other codes, each with an immediate query; a rejected stop is quiet.
    QSignalSpy failed(&vm, &PtzDeviceOptVM::sigVizaTrackingFailed);
    QSignalSpy targetFailed(&vm, &PtzDeviceOptVM::sigVizaTrackTargetFailed);
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.peers.take();
    // Code 64 raises the general failure signal and 65, further down, the one for the target. Both
    // ask the camera for its real state at once instead of waiting.
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(1), false, 64);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    vm.confirmVizaTrackTarget(0.1, 0.1, 0.2, 0.2);
    rig.peers.take();
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(1), false, 65);
    EXPECT_EQ(targetFailed.count(), 1);
    EXPECT_EQ(rig.peers.take(), QStringList({"getTrack R47"}));
    emit rig.peers.setObjectTrackResult("R47", ObjectTrackMode(0), false, 64);
    // The sum is compared, so a rejected stop would be noticed whichever of the two signals it
    // raised.
    EXPECT_EQ(failed.count() + targetFailed.count(), 2);

    // Lost, then off: the exit signal after both properties fell.
    QStringList order;
    QObject::connect(&vm, &PtzDeviceOptVM::vizaTrackingActiveChanged, [&] { order << "active"; });
    QObject::connect(&vm, &PtzDeviceOptVM::vizaTrackingLostChanged, [&] { order << "lost"; });
    QObject::connect(&vm, &PtzDeviceOptVM::sigVizaTrackingExited, [&] { order << "exited"; });
    rig.report(3, 3);
    EXPECT_TRUE(vm.vizaTrackingLost());
    rig.report(0, 3);
    // The first two entries are the loss, which raises active and lost together. The last three
    // are the end, where a listener of the exit signal already reads both as false.
    EXPECT_EQ(order, QStringList({"active", "lost", "active", "lost", "exited"}));
    // Tracking then off: no exit signal.
    order.clear();
    rig.report(1, 3);
    rig.report(0, 3);
    // Only active changed, once on and once off. The exit signal is kept for a target that had
    // been lost before.
    EXPECT_EQ(order, QStringList({"active", "active"}));

    // The close button: off, reports off, later reports dropped.
    rig.report(1, 3);
    rig.peers.take();
    vm.exitVizaTracking();
    EXPECT_EQ(rig.peers.take(), QStringList({"track  0 id=0", "report  0"}));
    EXPECT_FALSE(vm.vizaTrackingActive());
    // This report says mode 1 and would switch tracking on again if the exit were not pending.
    rig.report(1, 3);
    EXPECT_FALSE(vm.vizaTrackingActive());
}

// Uses firmware without target ids, so a report cannot be refused for its id and the numbers alone
// decide.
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
    // The same box with finite numbers is accepted, which shows that the two reports before it did
    // not stop the model from listening.
    rig.report(1, 0, 0.1f, 0.1f, 0.2f, 0.2f);
    ASSERT_EQ(result.count(), 1);
    EXPECT_NEAR(result.at(0).at(0).toDouble(), 0.1, 1e-6);
}

// The notice names the camera by its index, 8 here, and not by its key.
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
    // This makes exactly 600 s since the notice that was shown. The one held back at 599 s did not
    // restart the count, or the next would stay hidden as well.
    rig.fx.clock.advance(1000);
    emit rig.peers.wirelessLinkDegraded(8, 0.5, 10.0);
    EXPECT_EQ(toast.count(), 2);
    emit rig.peers.wirelessLinkDegraded(99, 0.5, 10.0);
    EXPECT_EQ(toast.count(), 2);
}

// Saving a name has two outcomes: the camera's answer sets or clears the error text, and a name
// that is too long fails without being sent.
TEST(PtzDeviceOptVM, DeviceName)
{
    Rig rig;
    rig.control("CAM", 0x0144);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    vm.changeCustomDeviceName("", "  Desk cam ");
    vm.changeCustomDeviceName("", "   ");
    // The empty key is replaced by that of the controlled camera. Blanks at both ends are removed,
    // so a name of blanks only goes out as an empty one.
    EXPECT_EQ(rig.peers.take(), QStringList({"alias CAM [Desk cam]", "alias CAM []"}));

    MarkingTranslator tr;
    QCoreApplication::installTranslator(&tr);
    QSignalSpy error(&vm, &PtzDeviceOptVM::deviceNameErrorChanged);
    emit rig.peers.setDeviceAliasResult("CAM", false);
    // A second failure leaves the text as it is, so the change signal comes once for both.
    emit rig.peers.setDeviceAliasResult("CAM", false);
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
    EXPECT_EQ(error.count(), 1);
    // A success for another camera must not clear this one's error.
    emit rig.peers.setDeviceAliasResult("OTHER", true);
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
    emit rig.peers.setDeviceAliasResult("CAM", true);
    EXPECT_TRUE(vm.deviceNameError().isEmpty());

    // A name the camera cannot take (over 255 bytes of UTF-8) fails at once.
    vm.changeCustomDeviceName("", QString(128, QChar(0x00E9)));
    QCoreApplication::removeTranslator(&tr);
    // U+00E9 takes two bytes in UTF-8, so 128 of them make 256, one over the limit. The limit
    // counts bytes, not characters.
    EXPECT_TRUE(rig.peers.take().isEmpty());
    EXPECT_EQ(vm.deviceNameError(), "[de]DeviceNameSaveFailed");
}

// ---- focus and metering

TEST(PtzDeviceOptVM, FocusAndMeterListsFollowTheModel)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    // Unlike the camera modes, focus and metering have no standard rows, so both lists are empty
    // until a camera is selected.
    EXPECT_TRUE(vm.meterModeOptions().isEmpty());
    EXPECT_TRUE(vm.focusModeOptions().isEmpty());

    rig.control("DD1", 0x00DD);
    EXPECT_EQ(labels(vm.meterModeOptions()), QStringList({"Average", "Central", "Spot"}));
    // The values do not follow the rows' positions: Average is 3, Central 0 and Spot 4 on this
    // model.
    EXPECT_EQ(values(vm.meterModeOptions()), QList<int>({3, 0, 4}));
    EXPECT_TRUE(vm.focusModeOptions().isEmpty());

    rig.control("FC1", 0x00FC);
    EXPECT_EQ(values(vm.meterModeOptions()), QList<int>({0, 1, 2}));
    EXPECT_EQ(labels(vm.focusModeOptions()), QStringList({"CenterFocus", "FaceFocus", "CustomFocus"}));
    EXPECT_TRUE(vm.meterFollowsFocus());

    // A model without metering modes.
    rig.control("EF1", 0x00EF);
    EXPECT_TRUE(vm.meterModeOptions().isEmpty());
    EXPECT_FALSE(vm.meterFollowsFocus());

    // The rows are rebuilt in the new language and the model's filter applied again.
    rig.control("DD2", 0x00DD);
    // The camera is selected before the language changes, so the filter has to be applied to the
    // new rows without another selection.
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    emit LanguageManagerV2::getInstance()->languageChanged();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(labels(vm.meterModeOptions()), QStringList({"[de]Average", "[de]Central", "[de]Spot"}));
}

TEST(PtzDeviceOptVM, ModeCommandsCarryTheStoredSquare)
{
    Rig rig;
    DeviceCtrlConfig c;
    // The square the camera last stored, in its own units from 0 to 255.
    c.focusSquare = SquareInfo{51, 51, 102, 102};
    rig.control("DD1", 0x00DD, {}, c);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();

    QSignalSpy focusIntent(&vm, &PtzDeviceOptVM::focusModeIntentChanged);
    vm.changeFocusMode("", 2);
    EXPECT_EQ(vm.focusModeIntent(), 2);
    EXPECT_EQ(focusIntent.count(), 1);
    vm.changeMeterMode("", 2);
    vm.changeMeterMode("", 3);
    vm.changeFocusMode("", 0);
    // Mode 2 carries the stored square; modes 3 and 0 go out with zeros. The focus line shows the
    // camera's key only when a square goes with it, and the empty key otherwise, while metering
    // names the camera in each case.
    EXPECT_EQ(rig.peers.take(), QStringList({"focus DD1 2 (51,51,102,102)", "meter DD1 2 (51,51,102,102)",
                                             "meter DD1 3 (0,0,0,0)", "focus  0 (0,0,0,0)"}));

    // No stored area, or an all-zero one: the mode alone.
    for (const std::optional<SquareInfo>& square : {std::optional<SquareInfo>{}, std::optional(SquareInfo{})}) {
        DeviceCtrlConfig none;
        // An absent square and one of four zeros must lead to the same commands, so the loop runs
        // both through the same checks.
        none.focusSquare = square;
        rig.registry->updateDeviceCtrlConfig("DD1", none);
        vm.changeFocusMode("", 2);
        vm.changeMeterMode("", 2);
        EXPECT_EQ(rig.peers.take(), QStringList({"focus  2 (0,0,0,0)", "meter DD1 2 (0,0,0,0)"}));
    }
}

// On this model metering is tied to the centre: a request for mode 2 is changed to 0 before it is
// sent, and the intent shows the changed value, so the display matches what the camera was told.
TEST(PtzDeviceOptVM, CentreBoundModelMetersInTheCentre)
{
    Rig rig;
    rig.control("FC1", 0x00FC);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    vm.changeMeterMode("", 2);
    EXPECT_EQ(rig.peers.take(), QStringList({"meter FC1 0 (0,0,0,0)"}));
    EXPECT_EQ(vm.meterModeIntent(), 0);
}

// A camera that reports custom focus gets one centre metering command per connection. The same
// record arriving again must not repeat it, while a new connection allows it once more.
TEST(PtzDeviceOptVM, CentreMeteringOncePerConnection)
{
    Rig rig;
    DeviceCtrlConfig c;
    c.focusMode = FocusMode::Custom;
    rig.control("C28", 0x0128, {}, c);
    PtzDeviceOptVM& vm = rig.vm();
    // Selecting a camera sends other lines too, such as the tracking queries, so only the metering
    // ones are compared.
    EXPECT_EQ(rig.peers.take().filter("meter"), QStringList({"meter C28 0 (0,0,0,0)"}));
    EXPECT_EQ(vm.meterModeIntent(), 0);
    EXPECT_EQ(vm.focusModeIntent(), 2);

    rig.registry->updateDeviceCtrlConfig("C28", c);
    EXPECT_TRUE(rig.peers.take().filter("meter").isEmpty());

    rig.registry->updateDeviceConnectedSta("C28", CONNECTED_STA_INITIAL);
    rig.registry->updateDeviceConnectedSta("C28", CONNECTED_STA_CONNECTED);
    // The state changes alone do not send the command; the test passes the record in again after
    // the reconnection before it looks for it.
    rig.registry->updateDeviceCtrlConfig("C28", c);
    EXPECT_EQ(rig.peers.take().filter("meter"), QStringList({"meter C28 0 (0,0,0,0)"}));

    // A model whose metering does not follow its focus gets nothing.
    DeviceCtrlConfig dd;
    dd.focusMode = FocusMode::Custom;
    rig.control("DD1", 0x00DD, {}, dd);
    EXPECT_TRUE(rig.peers.take().filter("meter").isEmpty());
}

TEST(PtzDeviceOptVM, PreviewClickSendsTheMappedSquare)
{
    Rig rig;
    rig.control("DD1", 0x00DD);
    PtzDeviceOptVM& vm = rig.vm();
    // Added after the model was created and without a signal, so the model has to read the preview
    // list when the click comes.
    AvDeviceInfo* info = rig.peers.addPreview("DD1");
    vm.changeFocusMode("", 2);
    // With both intents at 2, one click sets the focus square and the metering square alike.
    vm.changeMeterMode("", 2);
    EXPECT_TRUE(vm.spotMeteringActive());
    rig.peers.take();

    // 0.45 * 255 = 114.75 and 0.1 * 255 = 25.5, truncated.
    vm.setFocusMeteringAreaFromUI(0.45, 0.45, 0.1, 0.1);
    EXPECT_EQ(rig.peers.take(), QStringList({"focus DD1 2 (114,114,25,25)", "meter DD1 2 (114,114,25,25)"}));

    // Mapped through the picture's rotation as a tracked box is: (x, y, w, h) at 90 degrees
    // becomes (y, 1 - x - w, h, w), here (0.125, 0.25, 0.25, 0.5).
    info->set_rotation(90);
    vm.setFocusMeteringAreaFromUI(0.25, 0.125, 0.5, 0.25);
    // The mapped box times 255 is 31.875, 63.75, 63.75 and 127.5, and the fractions are cut off.
    EXPECT_EQ(rig.peers.take(), QStringList({"focus DD1 2 (31,63,63,127)", "meter DD1 2 (31,63,63,127)"}));
    info->set_rotation(0);

    // Each side clamped on its own.
    vm.setMeteringArea(-0.1, 0.5, 0.9, 1.4);
    // -0.1 becomes 0 and 1.4 becomes 1, giving 0 and 255; 0.9 * 255 = 229.5 gives 229. The height
    // is not shortened to fit below y, as each number is limited by itself.
    EXPECT_EQ(rig.peers.take(), QStringList({"focus DD1 2 (0,127,229,255)", "meter DD1 2 (0,127,229,255)"}));

    // The last argument is the position in the preview list. One item is there, so neither 1 nor
    // -1 finds a preview and nothing is sent.
    vm.setFocusMeteringAreaFromUI(0.4, 0.4, 0.1, 0.1, 1);
    vm.setFocusMeteringAreaFromUI(0.4, 0.4, 0.1, 0.1, -1);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // setFocusArea ignores the intents.
    vm.changeFocusMode("", 0);
    vm.changeMeterMode("", 0);
    rig.peers.take();
    vm.setMeteringArea(0.4, 0.4, 0.1, 0.1);
    EXPECT_TRUE(rig.peers.take().isEmpty());
    // 0.25 * 255 = 63.75 and 0.5 * 255 = 127.5, cut off to 63 and 127. Only the focus line
    // appears, since this call does not touch metering.
    vm.setFocusArea(0.25, 0.25, 0.5, 0.5);
    EXPECT_EQ(rig.peers.take(), QStringList({"focus DD1 2 (63,63,127,127)"}));
}

TEST(PtzDeviceOptVM, AreaClicksRespectTrackingAndTheCentreBinding)
{
    Rig rig;
    rig.control("FC1", 0x00FC);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.addPreview("FC1");
    vm.changeFocusMode("", 0);
    vm.changeMeterMode("", 2);  // becomes 0 on this model
    rig.peers.take();
    vm.setFocusMeteringAreaFromUI(0.45, 0.45, 0.1, 0.1);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // A tracking camera while it tracks: nothing, and the preview takes no clicks.
    rig.control("R47", 0x0116, "1.1.1");
    // The second item in the list, which is why the click below passes position 1.
    rig.peers.addPreview("R47");
    vm.changeFocusMode("", 2);
    EXPECT_TRUE(vm.spotMeteringActive());
    rig.setMode(1);
    EXPECT_FALSE(vm.spotMeteringActive());
    rig.peers.take();
    vm.setFocusMeteringAreaFromUI(0.45, 0.45, 0.1, 0.1, 1);
    // setFocusArea goes past the intents, but tracking still holds it back.
    vm.setFocusArea(0.4, 0.4, 0.2, 0.2);
    EXPECT_TRUE(rig.peers.take().isEmpty());
}

// A click area is active while focus or metering is in mode 2 and the parameter behind it is
// automatic: Focus for the one, EV for the other.
TEST(PtzDeviceOptVM, SpotMeteringFollowsTheAutomaticParameters)
{
    Rig rig;
    rig.control("DD1", 0x00DD);
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_FALSE(vm.spotMeteringActive());
    QSignalSpy spy(&vm, &PtzDeviceOptVM::spotMeteringActiveChanged);
    vm.changeMeterMode("", 2);
    // Asks for at least one signal, because the exact number is not part of what this test fixes.
    EXPECT_GE(spy.count(), 1);
    EXPECT_TRUE(vm.spotMeteringActive());
    // Changing the field tells the model nothing; it looks again when one of the parameter signals
    // arrives.
    rig.peers.manualParams.insert(FilterParamKey::EV);
    spy.clear();
    emit rig.peers.uvcParamChanged("DD1", FilterParamKey::EV);
    emit rig.peers.uvcParamChanged("DD1", FilterParamKey::Zoom);
    emit rig.peers.uvcParamChanged("OTHER", FilterParamKey::EV);
    // Three signals were sent and one counts: Zoom has no part in the rule, and OTHER is not the
    // controlled camera.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(vm.spotMeteringActive());
    vm.changeFocusMode("", 2);
    // EV is still manual, so this comes from focus alone: one of the two conditions is enough.
    EXPECT_TRUE(vm.spotMeteringActive());
    rig.peers.manualParams.insert(FilterParamKey::Focus);
    // Loading the full set of parameters has to lead to a new look as well, since no single change
    // is announced here.
    emit rig.peers.uvcParamsMapLoaded("DD1");
    EXPECT_FALSE(vm.spotMeteringActive());
}

TEST(PtzDeviceOptVM, FocusAreaDataAndWhiteBalance)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    const QVariantMap none = vm.focusAreaData();
    // The box shown without a stored area lies in the middle: 0.4 + 0.2 / 2 = 0.5 across and
    // 0.4438 + 0.1125 / 2, about 0.5, down. The valid flag tells it from a real one.
    EXPECT_DOUBLE_EQ(none.value("nx").toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(none.value("ny").toDouble(), 0.4438);
    EXPECT_DOUBLE_EQ(none.value("nw").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(none.value("nh").toDouble(), 0.1125);
    EXPECT_FALSE(none.value("valid").toBool());
    // Without a controlled camera the empty key cannot be replaced by a real one, so no command
    // goes out.
    vm.changeWbFineTune("", 60);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    DeviceCtrlConfig c;
    c.focusSquare = SquareInfo{0, 255, 255, 0};
    VideoDeviceInfo d = makeDevice("FC1", 0x00FC, 1, 1, 4);
    d.setSupportWbFineTune(true);
    d.setDeviceCtrlConfig(c);
    rig.registry->addVideoDevice(d);
    QSignalSpy area(&vm, &PtzDeviceOptVM::focusAreaDataChanged);
    rig.registry->setControlledDevice({"FC1", 4});
    rig.fx.advance(500);
    EXPECT_GE(area.count(), 1);
    const QVariantMap stored = vm.focusAreaData();
    // Stored units are divided by 255, so the limits 0 and 255 come out as exactly 0 and 1.
    EXPECT_DOUBLE_EQ(stored.value("nx").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored.value("ny").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(stored.value("nw").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(stored.value("nh").toDouble(), 0.0);
    EXPECT_TRUE(stored.value("valid").toBool());

    EXPECT_TRUE(vm.wbFineTuneSupported());
    rig.registry->updateSupportWbFineTune("FC1", false);
    EXPECT_FALSE(vm.wbFineTuneSupported());
    rig.peers.take();
    vm.changeWbFineTune("", 60);
    // The command goes out although support has just been switched off: the support property is
    // for display, and the method does not consult it.
    EXPECT_EQ(rig.peers.take(), QStringList({"wb FC1 60"}));

    // The model without the capability never offers it.
    VideoDeviceInfo e = makeDevice("DD1", 0x00DD, 1, 1, 5);
    // The record claims support, yet the property stays false, so the model number has to allow it
    // too.
    e.setSupportWbFineTune(true);
    rig.registry->addVideoDevice(e);
    rig.registry->setControlledDevice({"DD1", 5});
    rig.fx.advance(500);
    EXPECT_FALSE(vm.wbFineTuneSupported());
}

// ---- LED indicators and the supply notice

// The pictures the LED options and the DRAVIK Pro's record name are in the resources, and
// each LED picture shows the colour its label names (hue ranges of the named colours).
TEST(PtzDeviceOptVM, LedAndDevicePicturesAreShippedInTheirColours)
{
    // Red lies on both sides of hue 0, so its range runs on past 360. Hues below 30 are raised by
    // 360 before the comparison: 5 becomes 365 and falls inside.
    const std::map<QString, std::pair<int, int>> hues{
        {"Red", {345, 375}}, {"Yellow", {35, 60}}, {"Green", {100, 150}}, {"Blue", {200, 240}}};
    // Cuts "qrc" off the URL and leaves the path starting with a colon, the form in which QImage
    // opens a resource.
    const auto load = [](QString url) { return QImage(url.remove(0, url.startsWith("qrc") ? 3 : 0)); };
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    for (const quint32 model : {0x013Fu, 0x00FDu}) {
        rig.control(QString::number(model), model);
        ASSERT_FALSE(vm.ledIndicatorColorOptions().isEmpty());
        for (ListItemConfig* item : vm.ledIndicatorColorOptions()) {
            SCOPED_TRACE(item->imgUrl().toStdString());
            // at() throws for a label without a range, so a new colour fails here until the map
            // gets an entry for it.
            const auto [low, high] = hues.at(item->label());
            for (const QString& url : {item->icon(), item->selIcon(), item->imgUrl()}) {
                const QImage image = load(url);
                ASSERT_FALSE(image.isNull()) << url.toStdString();
                // The light: the icon's centre; on the device picture, the brightest saturated pixel.
                QColor light = image.pixelColor(image.width() / 2, image.height() / 2);
                if (url == item->imgUrl())
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (const QColor c = image.pixelColor(x, y);
                                c.alpha() == 255 && c.hsvSaturation() > light.hsvSaturation())
                                light = c;
                const int hue = light.hsvHue() < 30 ? light.hsvHue() + 360 : light.hsvHue();
                // Also protects the hue check: a grey pixel has hue -1, which becomes 359 above
                // and would pass as red.
                EXPECT_GT(light.hsvSaturation(), 150) << url.toStdString();
                EXPECT_TRUE(hue >= low && hue <= high) << url.toStdString() << " hue " << hue;
            }
        }
    }
    const VideoDeviceInfo dravikPro = makeDevice("DP", 0x0116);
    ASSERT_EQ(VideoDeviceInfo::generateDeviceName(dravikPro.deviceType()), "DRAVIK Pro");
    EXPECT_FALSE(QImage(dravikPro.generateDeviceImgUrl(dravikPro.deviceType())).isNull());
    EXPECT_FALSE(QImage(dravikPro.generateDeviceRotateImgUrl(dravikPro.deviceType())).isNull());
}

TEST(PtzDeviceOptVM, LedColoursPerModel)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_TRUE(vm.ledIndicatorColorOptions().isEmpty());
    rig.control("M3F", 0x013F);
    EXPECT_EQ(values(vm.ledIndicatorColorOptions()), QList<int>({11, 4, 5}));
    EXPECT_EQ(labels(vm.ledIndicatorColorOptions()), QStringList({"Blue", "Green", "Red"}));
    ListItemConfig* blue = vm.ledIndicatorColorOptions().first();
    EXPECT_EQ(blue->imgUrl(), "qrc:res2/data/image/picture/morrin_4k_dual_light/blue_light_device.png");
    EXPECT_EQ(blue->icon(), "qrc:res2/data/image/picture/morrin_4k_dual_light/blue_light.png");
    EXPECT_EQ(blue->selIcon(), "qrc:res2/data/image/picture/morrin_4k_dual_light/blue_light_sel.png");

    rig.control("E1", 0x00E1);
    // Differs from the model before only in the value of the first row, 10 instead of 11, so the
    // two must not share one list.
    EXPECT_EQ(values(vm.ledIndicatorColorOptions()), QList<int>({10, 4, 5}));
    rig.control("TFD", 0x00FD);
    EXPECT_EQ(values(vm.ledIndicatorColorOptions()), QList<int>({0, 11, 4, 5}));
    EXPECT_EQ(vm.ledIndicatorColorOptions().first()->imgUrl(),
              "qrc:res2/data/image/picture/tessal_4k_dual_light/yellow_light_device.png");
    // A key the registry does not hold keeps the list.
    rig.registry->setControlledDevice({"NOPE", 9});
    rig.fx.advance(500);
    EXPECT_EQ(values(vm.ledIndicatorColorOptions()), QList<int>({0, 11, 4, 5}));
    rig.control("R47", 0x0116);
    // A registered camera without LED colours empties the list, whereas an unknown key keeps it.
    EXPECT_TRUE(vm.ledIndicatorColorOptions().isEmpty());

    rig.peers.take();
    // 0x10B is 267, and its low 8 bits are 0x0B, so 11 goes out.
    vm.changeLedIndicatorColor("", 0x10B);  // low 8 bits
    vm.changeLedLight("", 3, 40);
    vm.changeStatusLight("", 20);
    vm.changeBatteryLight("", 60);
    // The two named methods choose the LED themselves: the status light goes out as type 1 and the
    // battery light as type 3.
    EXPECT_EQ(rig.peers.take(), QStringList({"ledColor  11", "led  3 40", "led  1 20", "led  3 60"}));
}

TEST(PtzDeviceOptVM, StatusLightOffAsksOnTheTrackingCamera)
{
    Rig rig;
    rig.control("R47", 0x0116);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    QSignalSpy ask(&vm, &PtzDeviceOptVM::sigNeedConfirmTurnOffLed);
    // On this camera 0 only raises the question and sends nothing; the command follows when
    // confirmTurnOffLed() is called. Other levels go straight out.
    vm.applyStatusLightSelection("", 0);
    EXPECT_EQ(ask.count(), 1);
    EXPECT_TRUE(rig.peers.take().isEmpty());
    vm.confirmTurnOffLed();
    vm.applyStatusLightSelection("", 60);
    EXPECT_EQ(rig.peers.take(), QStringList({"led  1 0", "led  1 60"}));

    rig.control("M3F", 0x013F);
    vm.applyStatusLightSelection("", 0);
    // The count stays at 1: another model switches its status light off without asking.
    EXPECT_EQ(ask.count(), 1);
    EXPECT_EQ(rig.peers.take(), QStringList({"led  1 0"}));
}

TEST(PtzDeviceOptVM, BrightnessCascadeFollowsTheLevels)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    // Run once per language with the prefix its texts should carry. An ASSERT inside leaves only
    // this lambda, not the test.
    const auto check = [&](const QString& prefix) {
        const QList<QJsonObject> cascade = vm.ledBrightnessCascadingOptions();
        ASSERT_EQ(cascade.size(), 2);
        EXPECT_EQ(cascade[0].value("value").toInt(), 1);
        EXPECT_EQ(cascade[0].value("label").toString(), prefix + "Status");
        EXPECT_EQ(cascade[1].value("value").toInt(), 3);
        EXPECT_EQ(cascade[1].value("label").toString(), prefix + "Battery");
        const QJsonArray levels = cascade[0].value("children").toArray();
        // Both LEDs offer the same levels, so comparing the first set with brightnessOptions()
        // below covers the second one too.
        EXPECT_EQ(levels, cascade[1].value("children").toArray());
        ASSERT_EQ(levels.size(), vm.brightnessOptions().size());
        for (int i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].toObject().value("value").toInt(), vm.brightnessOptions()[i]->value().toInt());
            EXPECT_EQ(levels[i].toObject().value("label").toString(), vm.brightnessOptions()[i]->label());
        }
        EXPECT_EQ(levels[0].toObject().value("label").toString(), prefix + "100%");
    };
    check("");
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The nested rows hold texts of their own, so they have to be built again together with the
    // flat list they come from.
    emit LanguageManagerV2::getInstance()->languageChanged();
    QCoreApplication::removeTranslator(&translator);
    check("[de]");
}

namespace {

// A record in which only the fill light is set. The supply notice depends on this switch.
DeviceCtrlConfig lightConfig(bool on)
{
    DeviceCtrlConfig c;
    FillLightConfig f;
    f.enabled = on;
    c.fillLightConfig = f;
    return c;
}

}  // namespace

// The notice needs a report of true for the controlled camera with its light on, and ten minutes
// since the last notice shown.
TEST(PtzDeviceOptVM, SupplyNoticeAtMostEveryTenMinutes)
{
    Rig rig;
    rig.control("L29", 0x0129, {}, lightConfig(true));
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy toast(&vm, &PtzDeviceOptVM::sigShowElectricEnoughToast);

    emit rig.peers.electricSupplyStaChanged("L29", true);
    EXPECT_EQ(toast.count(), 1);
    rig.fx.advance(5 * 60 * 1000);
    emit rig.peers.electricSupplyStaChanged("L29", true);
    EXPECT_EQ(toast.count(), 1);
    // Another device's report shows nothing and leaves this one's clock alone.
    VideoDeviceInfo other = makeDevice("L2D", 0x012D, 1, 1, 6);
    // Its light is on as well, so being a camera that is not controlled is the only reason for
    // showing nothing.
    other.setDeviceCtrlConfig(lightConfig(true));
    rig.registry->addVideoDevice(other);
    emit rig.peers.electricSupplyStaChanged("L2D", true);
    EXPECT_EQ(toast.count(), 1);
    rig.fx.advance(5 * 60 * 1000);
    // 2 * 5 minutes after the first notice. The report in the middle, which was held back, did not
    // restart the ten minutes.
    emit rig.peers.electricSupplyStaChanged("L29", true);
    EXPECT_EQ(toast.count(), 2);

    // A sufficient report only stores the flag; a record with the light on then shows nothing.
    rig.fx.advance(11 * 60 * 1000);
    // Eleven minutes have gone by, so the time limit cannot be what keeps the notice away after
    // this report.
    emit rig.peers.electricSupplyStaChanged("L29", false);
    rig.registry->updateDeviceCtrlConfig("L29", lightConfig(true));
    EXPECT_EQ(toast.count(), 2);
}

TEST(PtzDeviceOptVM, SupplyNoticeWaitsForTheLight)
{
    Rig rig;
    rig.control("L29", 0x0129, {}, lightConfig(false));
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy toast(&vm, &PtzDeviceOptVM::sigShowElectricEnoughToast);
    emit rig.peers.electricSupplyStaChanged("L29", true);
    EXPECT_EQ(toast.count(), 0);
    // The report was kept while the light was off, so switching the light on is enough to bring
    // the notice up without a new report.
    rig.registry->updateDeviceCtrlConfig("L29", lightConfig(true));
    EXPECT_EQ(toast.count(), 1);

    // A disconnection drops the device's entries: after it the notice may show at once.
    rig.registry->updateDeviceConnectedSta("L29", CONNECTED_STA_INITIAL);
    rig.registry->updateDeviceConnectedSta("L29", CONNECTED_STA_CONNECTED);
    rig.registry->updateDeviceCtrlConfig("L29", lightConfig(true));
    EXPECT_EQ(toast.count(), 1) << "the supply flag went with the disconnection";
    // No time has passed since the first notice, so showing it again proves that the time of the
    // last one was dropped along with the flag.
    emit rig.peers.electricSupplyStaChanged("L29", true);
    EXPECT_EQ(toast.count(), 2);

    // Not a fill-light model: nothing.
    rig.control("M3F", 0x013F, {}, lightConfig(true));
    emit rig.peers.electricSupplyStaChanged("M3F", true);
    EXPECT_EQ(toast.count(), 2);
}

// ---- presets, joystick and power-on position

TEST(PtzDeviceOptVM, PresetRecordsFollowTheControlledCamera)
{
    Rig rig;
    VideoDeviceInfo d = makeDevice("R47", 0x0116, 1, 1, 4);
    PresetPosConfig shot;
    shot.presetPosKey = "20261220101500123";
    shot.icon = "/tmp/ptz presets/a.png";
    PresetPosConfig blank;
    blank.presetPosKey = "20261220101600456";
    d.setPresetPosList({shot, blank});
    rig.registry->addVideoDevice(d);
    rig.registry->setControlledDevice({"R47", 4});
    rig.fx.advance(500);
    PtzDeviceOptVM& vm = rig.vm();
    // The picture URLs end in the fixture clock's time. A changed URL makes QML load the picture
    // again although its path is the same. Read the time before anything moves the clock, or the
    // expected texts no longer match.
    const QString now = QString::number(rig.fx.clock.clock().nowMs());

    const QVariantList records = vm.presetPosGroupData();
    ASSERT_EQ(records.size(), 2);
    const QVariantMap first = records[0].toMap();
    EXPECT_EQ(first.value("buttonKey").toString(), shot.presetPosKey);
    EXPECT_EQ(first.value("bgImageSource").toString(), "file:///tmp/ptz presets/a.png?refresh=" + now);
    EXPECT_EQ(first.value("bottomTagText").toString(), "");
    // Numbers follow the position in the list, counted from 1, and not the preset key.
    EXPECT_EQ(first.value("topRightTagText").toString(), "No.1");
    EXPECT_EQ(records[1].toMap().value("bgImageSource").toString(), "?refresh=" + now);
    EXPECT_EQ(records[1].toMap().value("topRightTagText").toString(), "No.2");

    // Another device's list is ignored.
    QSignalSpy listSpy(&vm, &PtzDeviceOptVM::presetPosListChanged);
    emit rig.registry->sigDevicePresetPosListChanged("OTHER", {});
    EXPECT_EQ(listSpy.count(), 0);
    EXPECT_EQ(vm.presetPosGroupData().size(), 2);
    rig.registry->updateDevicePresetPosList("R47", {blank});
    EXPECT_EQ(listSpy.count(), 1);
    EXPECT_EQ(vm.presetPosGroupData().size(), 1);

    // Selecting: the same key again moves again without a change signal.
    QSignalSpy keySpy(&vm, &PtzDeviceOptVM::presetPosKeyChanged);
    rig.peers.take();
    vm.changePresetPosKey("", blank.presetPosKey);
    vm.changePresetPosKey("", blank.presetPosKey);
    EXPECT_EQ(keySpy.count(), 1);
    EXPECT_EQ(vm.presetPosKey(), blank.presetPosKey);
    emit rig.peers.remoteAppliedPresetPos("OTHER", "x");
    emit rig.peers.remoteAppliedPresetPos("R47", shot.presetPosKey);
    // A preset applied from the remote control becomes the selected one here, while the report for
    // OTHER changed nothing.
    EXPECT_EQ(vm.presetPosKey(), shot.presetPosKey);
    EXPECT_EQ(keySpy.count(), 2);
    vm.addPresetPos();
    vm.updatePresetPos("", shot.presetPosKey);
    vm.deletePresetPos("", shot.presetPosKey);
    // Five lines for the five calls made here. The preset applied by remote adds none, because the
    // camera has already moved by itself.
    EXPECT_EQ(rig.peers.take(),
              QStringList({"motorPos  " + blank.presetPosKey, "motorPos  " + blank.presetPosKey, "addPreset  0",
                           "updatePreset  " + shot.presetPosKey, "deletePreset  " + shot.presetPosKey}));
}

TEST(PtzDeviceOptVM, CamerasWithoutMotorsUseViewPresets)
{
    Rig rig;
    rig.control("E1", 0x00E1);  // bit 37 without bit 5
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    vm.addPresetPos();
    vm.changePresetPosKey("", "k1");
    vm.updatePresetPos("", "k1");
    // The calls are the same as for a camera with motors; the model picks the virtual variant from
    // the camera's capabilities, so callers need not know the difference.
    EXPECT_EQ(rig.peers.take(), QStringList({"addVirtual  0", "applyVirtual  k1", "updateVirtual  k1"}));

    // No registered camera: the key is taken, nothing is sent.
    rig.registry->setControlledDevice({"NOPE", 9});
    rig.fx.advance(500);
    vm.changePresetPosKey("", "k2");
    vm.addPresetPos();
    vm.updatePresetPos("", "k2");
    // The selection changes even without a camera; only the command is held back.
    EXPECT_EQ(vm.presetPosKey(), "k2");
    EXPECT_TRUE(rig.peers.take().isEmpty());
}

TEST(PtzDeviceOptVM, JoystickArrowsAndPowerOnPosition)
{
    Rig rig;
    rig.control("R47", 0x0116);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    // The third value is the roll; it goes out as 0 whatever is passed in.
    vm.updateJoystickPos("", 0.5f, -0.25f, 0.75f);
    vm.updateRelativePosForPresss("", 0, false);
    // A long press moves in steps of 30 and a short one in steps of 1, as the third field of the
    // lines below shows.
    vm.updateRelativePosForPresss("", 3, true);
    EXPECT_EQ(rig.peers.take(), QStringList({"joystick  0.5 -0.25 0", "relative  0 1 0", "relative  3 30 1"}));

    EXPECT_FALSE(vm.powerOnPosData().value("isSet").toBool());
    EXPECT_EQ(vm.powerOnPosData().value("screenshotPath").toString(), "");
    EXPECT_FALSE(vm.hasPowerOnPos());
    vm.setPowerOnPos();
    // Updating sends the same command as setting, which leads to two equal lines below.
    vm.updatePowerOnPos();
    vm.clearPowerOnPos();
    EXPECT_EQ(rig.peers.take(), QStringList({"setPowerOn R47", "setPowerOn R47", "clearPowerOn R47"}));

    QSignalSpy spy(&vm, &PtzDeviceOptVM::powerOnPosDataChanged);
    // Only the answer of the query changes here; the model reports it after the signal for its own
    // camera.
    rig.peers.powerOnPath = "/tmp/power on.png";
    emit rig.peers.powerOnPosChanged("OTHER");
    EXPECT_EQ(spy.count(), 0);
    emit rig.peers.powerOnPosChanged("R47");
    EXPECT_EQ(spy.count(), 1);
    // isSet and the path come from the same place, so a path that is not empty is enough to count
    // as set.
    EXPECT_TRUE(vm.powerOnPosData().value("isSet").toBool());
    EXPECT_EQ(vm.powerOnPosData().value("screenshotPath").toString(),
              "file:///tmp/power on.png?refresh=" + QString::number(rig.fx.clock.clock().nowMs()));
    EXPECT_TRUE(vm.hasPowerOnPos());
    FirmwareConfig firmware;
    firmware.setFirmwareVersion("1.2.0");
    rig.registry->updateDeviceFirewareConfig("R47", firmware);
    // New firmware data announces the power-on position again, although the path has not changed.
    EXPECT_EQ(spy.count(), 2);
}

// ---- gimbal and placement

namespace {

// Returns the keys of all marked rows, so a list with two selections fails a test just as one with
// none does.
QStringList selectedKeys(const QVariantList& rows)
{
    QStringList keys;
    for (const QVariant& row : rows)
        if (row.toMap().value("selected").toBool())
            keys << row.toMap().value("key").toString();
    return keys;
}

// The casts allow any number, so a test can combine posture and gimbal mode freely.
DeviceCtrlConfig posture(int postureMode, int gimbalMode)
{
    DeviceCtrlConfig c;
    c.devicePostureMode = DevicePostureMode(quint8(postureMode));
    c.gimbalMode = GimbalMode(quint8(gimbalMode));
    return c;
}

}  // namespace

TEST(PtzDeviceOptVM, GimbalListsAndCommands)
{
    Rig rig;
    PtzDeviceOptVM& vm = rig.vm();
    // The rows are there without a camera; only the mark on one of them needs a stored mode.
    ASSERT_EQ(vm.gimbalModeOptions().size(), 4);
    EXPECT_TRUE(selectedKeys(vm.gimbalModeOptions()).isEmpty());
    DeviceCtrlConfig c;
    c.gimbalMode = GimbalMode(3);
    c.gimbalFollowSpeed = GimbalFollowSpeed(1);
    rig.control("R47", 0x0116, {}, c);
    EXPECT_EQ(selectedKeys(vm.gimbalModeOptions()), QStringList({"StabilizationHorizontal"}));
    QList<int> modes;
    for (const QVariant& row : vm.gimbalModeOptions())
        modes << row.toMap().value("mode").toInt();
    // The rows do not follow their numbers: mode 3 is in the second row and mode 1 comes last, so
    // a row must be found by its mode, not by its position.
    EXPECT_EQ(modes, QList<int>({2, 3, 4, 1}));
    EXPECT_EQ(selectedKeys(vm.gimbalFollowSpeedOptions()), QStringList({"Low"}));
    EXPECT_EQ(vm.gimbalFollowSpeedOptions().first().toMap().value("name").toString(), "high");

    QSignalSpy lists(&vm, &PtzDeviceOptVM::gimbalModeOptionsChanged);
    // A record without gimbal values removes the marks; the earlier selection is not kept.
    rig.registry->updateDeviceCtrlConfig("R47", DeviceCtrlConfig{});
    EXPECT_EQ(lists.count(), 1);
    EXPECT_TRUE(selectedKeys(vm.gimbalModeOptions()).isEmpty());
    EXPECT_TRUE(selectedKeys(vm.gimbalFollowSpeedOptions()).isEmpty());

    rig.peers.take();
    // 0 and 5 lie outside the modes 1 to 4 and are dropped. The speeds below are treated alike,
    // with 1 to 3 as their range.
    for (int mode : {0, 5, 1})
        vm.changeGimbalMode("", mode);
    for (int level : {0, 4, 3})
        vm.changeGimbalFollowSpeed("", level);
    vm.changeIsAutoRotateWhenUpDown("", true);
    vm.changeUvcVideoDirection("", 0);
    vm.changeUnionRemote("");
    // The rotation switch goes out as reverse type 4. The video direction is sent with the
    // camera's own key, while the other commands pass the empty key on.
    EXPECT_EQ(rig.peers.take(),
              QStringList({"gimbalMode  1", "followSpeed  3", "reverse  4 1", "videoDir R47 0", "unionRemote "}));
}

// Side-mounted is the device control service's rule: postures 4 and 5.
TEST(PtzDeviceOptVM, RollBlockedWhileSideMountedAndStabilised)
{
    Rig rig;
    rig.control("R47", 0x0116, {}, posture(4, 4));
    PtzDeviceOptVM& vm = rig.vm();
    EXPECT_TRUE(vm.stabilizePitchOnly());
    rig.peers.take();
    vm.changeRollAxis("", 30);
    EXPECT_TRUE(rig.peers.take().isEmpty());
    // The posture is still 4, but gimbal mode 1 does not stabilise in this sense, so the roll is
    // free again.
    rig.registry->updateDeviceCtrlConfig("R47", posture(4, 1));
    EXPECT_FALSE(vm.stabilizePitchOnly());
    vm.changeRollAxis("", 20);
    rig.registry->updateDeviceCtrlConfig("R47", posture(5, 3));
    vm.changeRollAxis("", 25);
    // Of 30, 20 and 25 only 20 arrives, sent while the block was off. The roll axis is motor 3.
    EXPECT_EQ(rig.peers.take(), QStringList({"motorPos  3 20"}));
}

// The exiting state starts with a request and ends in one of three ways: the camera reports the
// end of protection, 3000 ms pass, or the camera disconnects.
TEST(PtzDeviceOptVM, ProtectionExitEndsByReportTimeOrDisconnection)
{
    Rig rig;
    rig.control("R47", 0x0116);
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();
    // This call does not fall back to the controlled camera: an empty key changes no state and
    // sends nothing.
    vm.exitGimbalProtect("");
    EXPECT_FALSE(vm.gimbalProtectExiting());
    EXPECT_TRUE(rig.peers.take().isEmpty());

    vm.exitGimbalProtect("R47");
    EXPECT_TRUE(vm.gimbalProtectExiting());
    EXPECT_EQ(rig.peers.take(), QStringList({"motorEnable R47 1 0"}));
    emit rig.peers.gimbalProtectChanged("OTHER", false);
    emit rig.peers.gimbalProtectChanged("R47", true);
    // Neither report counts: one names another camera, and the other says that protection is still
    // on.
    EXPECT_TRUE(vm.gimbalProtectExiting());
    emit rig.peers.gimbalProtectChanged("R47", false);
    EXPECT_FALSE(vm.gimbalProtectExiting());

    // Without a report: 3000 ms, counted from the latest request.
    vm.exitGimbalProtect("R47");
    rig.fx.advance(2000);
    vm.exitGimbalProtect("R47");
    rig.fx.advance(2999);
    // 4999 ms after the first request and 2999 after the second. A timer that the second request
    // had not restarted would have run out already.
    EXPECT_TRUE(vm.gimbalProtectExiting());
    rig.fx.advance(1);
    EXPECT_FALSE(vm.gimbalProtectExiting());

    vm.exitGimbalProtect("R47");
    rig.registry->updateDeviceConnectedSta("R47", CONNECTED_STA_INITIAL);
    EXPECT_FALSE(vm.gimbalProtectExiting());
}

// These two settings are kept in the registry record and are not sent to the camera, so the checks
// read the record, and the list of commands stays empty.
TEST(PtzDeviceOptVM, PlacementAndReversedPtzLiveInTheRegistry)
{
    Rig rig;
    // The camera starts without a control config, so the first accepted change has to create one.
    rig.control("R47", 0x0116, {}, std::nullopt);
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy stored(rig.registry, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    // Orientations 4 and -1 are refused before anything is stored, so the registry raises no
    // signal; 3 is accepted.
    vm.changeDevicePlacementOrientation("", 4);
    vm.changeDevicePlacementOrientation("", -1);
    EXPECT_EQ(stored.count(), 0);
    vm.changeDevicePlacementOrientation("", 3);
    ASSERT_EQ(stored.count(), 1);
    auto record = rig.registry->findVideoDeviceByKey("R47")->deviceCtrlConfig();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->devicePlacementOrientation, 3);
    EXPECT_FALSE(record->isReversePTZ);

    rig.peers.take();
    vm.changeReversePTZ("", true);
    record = rig.registry->findVideoDeviceByKey("R47")->deviceCtrlConfig();
    EXPECT_TRUE(record->isReversePTZ);
    // The second change starts from the stored record, so the orientation set before it survives.
    EXPECT_EQ(record->devicePlacementOrientation, 3);
    EXPECT_TRUE(rig.peers.take().isEmpty());
}

// ---- the light's colour text

// Expected texts from Python's colorsys.rgb_to_hls: hue × 360 truncated to whole degrees,
// saturation and lightness × 100 rounded half away from zero.
TEST(PtzDeviceOptVM, HslTextMatchesColorsys)
{
    const struct {
        // One row traced: for 30, 144, 255 blue is the largest, so the hue is (4 + (30 - 144) /
        // 225) * 60 = 209.6, cut to 209. The lightness is (255 + 30) / 2 / 255 = 0.559, rounded to
        // 56.
        int r, g, b;
        const char* hsl;
    } cases[] = {
        {255, 0, 0, "0,100,50"},   {255, 255, 255, "0,0,100"},   {0, 0, 0, "0,0,0"},        {0, 0, 254, "240,100,50"},
        {0, 0, 255, "240,100,50"}, {30, 144, 255, "209,100,56"}, {234, 99, 43, "17,82,54"}, {12, 200, 90, "144,89,42"},
        {128, 128, 128, "0,0,50"}, {200, 30, 180, "307,74,45"},  {10, 20, 30, "210,50,8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtzDeviceOptVM::quantizeColorToHslStr(QColor(c.r, c.g, c.b)), QString::fromLatin1(c.hsl))
            << c.r << "," << c.g << "," << c.b;
}

TEST(PtzDeviceOptVM, HslTextParsing)
{
    // Exactly three whole numbers are needed, with the hue from 0 to 360 and the other two from 0
    // to 100, limits included. An empty part, a letter or a number too large for int is refused.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"360,100", false},  {"1,,2", false}, {"361,50,50", false}, {"-1,50,50", false}, {"10,101,0", false},
        {"360,0,100", true}, {"0,0,0", true}, {"1,2,3,4", false},   {"a,1,1", false},    {"99999999999,1,1", false},
    };
    for (const auto& c : cases) {
        int h = -7, s = -7, l = -7;
        EXPECT_EQ(PtzDeviceOptVM::parseHslStr(QString::fromLatin1(c.text), h, s, l), c.valid) << c.text;
    }
    int h = 0, s = 0, l = 0;
    // Three readable numbers are written to the outputs even when one is out of range, so a caller
    // must go by the returned value and not by whether h, s and l have changed.
    EXPECT_FALSE(PtzDeviceOptVM::parseHslStr("361,50,7", h, s, l));
    EXPECT_EQ(h, 361);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(l, 7);
}
