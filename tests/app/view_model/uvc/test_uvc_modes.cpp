// Automatic flags, anti-flicker on both capability paths, the extension-unit locks, the
// zoom value and the gain follow-up of manual exposure.
#include "DeviceCtrlConfig.h"
#include "FakeUvcPeers.h"
#include "LanguageManagerV2.h"
#include "UvcConfigVM.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using K = FilterParamKey;

// Only the two automatic flags vary between tests. The numbers stay fixed because tests expect
// them back: the gain of 37 returns in the write "param CAM 3 37 0", and the raw zoom of 150 is
// shown as 1.5.
QHash<K, FilterParam> exposureTable(bool evAuto, bool wbAuto)
{
    return {{K::EV, param(K::EV, 1, -3, 3, evAuto)},
            {K::Gain, param(K::Gain, 37, 0, 100)},
            {K::WhiteBalance, param(K::WhiteBalance, 5000, 2800, 6500, wbAuto)},
            {K::Zoom, param(K::Zoom, 150, 100, 400)}};
}

// Loading a device also records calls such as "lockStatus CAM", so tests about values compare just
// the lines that start with "param ". The commit and mode lines drop out as well.
QStringList paramWrites(const QStringList& calls)
{
    return calls.filter(QRegularExpression("^param "));
}

}  // namespace

TEST(UvcConfigModes, InitialValues)
{
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    FakeUvcPeers peers;
    UvcConfigVM vm(&registry, &peers);
    // Both automatic flags start out true here, while a loaded device that reports neither turns
    // them false, as the end of AutomaticFlagsFollowTheDevice checks. Building the view model must
    // not call the peers either.
    EXPECT_TRUE(vm.antiFlickerEnabled());
    EXPECT_TRUE(vm.whiteBalanceAuto());
    EXPECT_TRUE(vm.antiFlickerAutoMode());
    EXPECT_FALSE(vm.exposureLock());
    EXPECT_FALSE(vm.whiteBalanceLock());
    EXPECT_FALSE(vm.focusLock());
    EXPECT_FALSE(vm.supportsUvcExtLock());
    EXPECT_TRUE(vm.exposureSectionOpen());
    EXPECT_EQ(vm.zoomFilterValue(), 0.0);
    EXPECT_TRUE(vm.activeAntiFlicker().isEmpty());
    EXPECT_FALSE(vm.hasAntiFlickerAutoCapability());
    EXPECT_TRUE(peers.calls.isEmpty());
}

TEST(UvcConfigModes, ZoomIsRoundedHalfAwayFromZero)
{
    // The raw zoom is hundredths, shown with one decimal. The ties fix the rounding rule: 25 is
    // 0.25 and must give 0.3, where rounding half to even would give 0.2, and -25 must give -0.3,
    // where rounding half up would give -0.2.
    const std::pair<qint64, double> cases[] = {{150, 1.5}, {155, 1.6},  {-155, -1.6}, {100, 1.0},
                                               {25, 0.3},  {-25, -0.3}, {149, 1.5},   {0, 0.0}};
    UvcRig rig(0x0144, exposureTable(true, true));
    UvcConfigVM vm(rig.registry, &rig.peers);
    // The value comes from the table while the view model is built, before any report arrives.
    EXPECT_DOUBLE_EQ(vm.zoomFilterValue(), 1.5);
    QSignalSpy zoom(&vm, &UvcConfigVM::zoomFilterValueChanged);
    for (const auto& [raw, shown] : cases) {
        emit rig.peers.sigUvcParamChanged("CAM", K::Zoom, param(K::Zoom, raw, -400, 400));
        EXPECT_DOUBLE_EQ(vm.zoomFilterValue(), shown) << raw;
    }
    // Eight reports give eight signals, although the first one repeats the 150 already loaded.
    // Zoom reports are announced even when the shown value stays the same.
    EXPECT_EQ(zoom.count(), int(std::size(cases)));
    // The page's own write is stored and announced every time; nothing goes to the camera.
    rig.peers.calls.clear();
    vm.setZoomFilterValue(2.0);
    vm.setZoomFilterValue(2.0);
    EXPECT_EQ(zoom.count(), int(std::size(cases)) + 2);
    EXPECT_TRUE(rig.peers.calls.isEmpty());
}

TEST(UvcConfigModes, AutomaticFlagsFollowTheDevice)
{
    UvcRig rig(0x0144, exposureTable(true, false));
    UvcConfigVM vm(rig.registry, &rig.peers);
    EXPECT_TRUE(vm.antiFlickerEnabled());
    EXPECT_FALSE(vm.whiteBalanceAuto());

    // The capture and the spies start after the view model has loaded the device, so the counts
    // below hold nothing from loading.
    vn::test::LogCapture log;
    QSignalSpy wb(&vm, &UvcConfigVM::whiteBalanceAutoChanged);
    QSignalSpy flicker(&vm, &UvcConfigVM::antiFlickerEnabledChanged);
    emit rig.peers.sigUvcParamChanged("CAM", K::WhiteBalance, param(K::WhiteBalance, 5000, 2800, 6500, true));
    // The temperature moves from 5000 to 5100 but the flag stays true, so this report must add
    // neither a signal nor a log line.
    emit rig.peers.sigUvcParamChanged("CAM", K::WhiteBalance, param(K::WhiteBalance, 5100, 2800, 6500, true));
    EXPECT_TRUE(vm.whiteBalanceAuto());
    EXPECT_EQ(wb.count(), 1);
    EXPECT_EQ(log.count("[UvcConfigVM] whiteBalanceAuto -> true"), 1);
    // A report for another device key must leave the flag alone. The same report under "CAM" then
    // flips it, which shows that the key made the difference.
    emit rig.peers.sigUvcParamChanged("OTHER", K::EV, param(K::EV, 1, -3, 3, false));
    EXPECT_TRUE(vm.antiFlickerEnabled());
    // The automatic flag of EV drives antiFlickerEnabled, just as that of WhiteBalance drives
    // whiteBalanceAuto.
    emit rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 1, -3, 3, false));
    EXPECT_FALSE(vm.antiFlickerEnabled());
    EXPECT_EQ(flicker.count(), 1);

    // A device that reported neither counts as not automatic.
    UvcRig bare(0x0144);
    UvcConfigVM vm2(bare.registry, &bare.peers);
    EXPECT_FALSE(vm2.antiFlickerEnabled());
    EXPECT_FALSE(vm2.whiteBalanceAuto());
}

TEST(UvcConfigModes, ManualExposureReportWritesGainManual)
{
    UvcRig rig(0x0144, exposureTable(false, true));
    UvcConfigVM vm(rig.registry, &rig.peers);
    // Loading the device replays the stored values; that writes nothing to the camera.
    EXPECT_TRUE(paramWrites(rig.peers.calls).isEmpty());

    emit rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 2, -3, 3, false));
    emit rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 2, -3, 3, true));
    emit rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 0, -3, 3, false));
    // Two of the three reports are manual, so there are two writes; the automatic one in between
    // adds none. Each write repeats the stored gain of 37 with the automatic flag off.
    EXPECT_EQ(paramWrites(rig.peers.calls), (QStringList{"param CAM 3 37 0", "param CAM 3 37 0"}));

    // A language switch rebuilds the rows and writes nothing either.
    rig.peers.calls.clear();
    emit LanguageManagerV2::getInstance()->languageChanged();
    EXPECT_TRUE(paramWrites(rig.peers.calls).isEmpty());

    // A model without separate gain gets no gain write.
    UvcRig noGain(0x0151, exposureTable(false, true));
    UvcConfigVM vm2(noGain.registry, &noGain.peers);
    emit noGain.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 2, -3, 3, false));
    EXPECT_TRUE(paramWrites(noGain.peers.calls).isEmpty());
}

TEST(UvcConfigModes, PowerLineFrequencyNames)
{
    UvcRig rig(0x0144);
    UvcConfigVM vm(rig.registry, &rig.peers);
    QSignalSpy spy(&vm, &UvcConfigVM::activeAntiFlickerChanged);
    // The 3 is sent twice on purpose: the name stays "Unknown", yet the signal fires again, which
    // makes five signals for five reports.
    const std::pair<qint64, const char*> cases[] = {
        {1, "50Hz"}, {2, "60Hz"}, {0, "Unknown"}, {3, "Unknown"}, {3, "Unknown"}};
    for (const auto& [v, name] : cases) {
        emit rig.peers.sigUvcParamChanged("CAM", K::PowerLineFrequency, param(K::PowerLineFrequency, v, 0, 2));
        EXPECT_EQ(vm.activeAntiFlicker(), name) << v;
    }
    EXPECT_EQ(spy.count(), 5);

    rig.peers.calls.clear();
    // Names map back to the reported numbers: "60Hz" to 2, "50Hz" to 1 and an empty name to 0.
    // Each call writes the value and then commits it.
    vm.changeActiveAntiFlicker("60Hz");
    vm.changeActiveAntiFlicker("50Hz");
    vm.changeActiveAntiFlicker("");
    EXPECT_EQ(rig.peers.calls, (QStringList{"param CAM 9 2 0", "commit CAM 9", "param CAM 9 1 0", "commit CAM 9",
                                            "param CAM 9 0 0", "commit CAM 9"}));
    // The last report was 3, and the writes above have not left "60Hz" or "50Hz" behind as the
    // active name.
    EXPECT_EQ(vm.activeAntiFlicker(), "Unknown");
}

TEST(UvcConfigModes, AntiFlickerModeWithoutTheModeCapability)
{
    UvcRig rig(0x0144);
    // The type is set before the view model is built, because the capability is already checked
    // right after construction.
    rig.peers.usbType = kUnknownDeviceType;
    UvcConfigVM vm(rig.registry, &rig.peers);
    EXPECT_FALSE(vm.hasAntiFlickerAutoCapability());
    // Switching to manual needs a frequency to write, so the camera first reports 2, which is 60
    // Hz.
    emit rig.peers.sigUvcParamChanged("CAM", K::PowerLineFrequency, param(K::PowerLineFrequency, 2, 0, 2));
    QSignalSpy mode(&vm, &UvcConfigVM::antiFlickerAutoModeChanged);
    rig.peers.calls.clear();

    vn::test::LogCapture log;
    vm.setAntiFlickerAutoMode(true);  // already automatic
    EXPECT_TRUE(rig.peers.calls.isEmpty());
    EXPECT_FALSE(log.contains("setAntiFlickerAutoMode"));

    vm.setAntiFlickerAutoMode(false);
    // Without the capability the mode travels as a frequency: manual writes the last reported 2,
    // automatic writes 0. No camera answer is awaited, so the property flips at once, and no
    // commit follows.
    EXPECT_EQ(rig.peers.calls, QStringList{"param CAM 9 2 0"});
    EXPECT_FALSE(vm.antiFlickerAutoMode());
    vm.setAntiFlickerAutoMode(true);
    EXPECT_EQ(rig.peers.calls, (QStringList{"param CAM 9 2 0", "param CAM 9 0 0"}));
    EXPECT_TRUE(vm.antiFlickerAutoMode());
    EXPECT_EQ(mode.count(), 2);
    // The capture began before the first call with true. A count of one therefore shows that the
    // call without effect was not logged.
    EXPECT_EQ(log.count("[UvcConfigVM] setAntiFlickerAutoMode: true"), 1);
}

TEST(UvcConfigModes, AntiFlickerModeWithTheModeCapabilityWaitsForTheCamera)
{
    for (quint32 type : {0x00FCu, 0x0128u}) {
        UvcRig rig(0x0144);
        rig.peers.usbType = toDeviceType(type);
        UvcConfigVM vm(rig.registry, &rig.peers);
        EXPECT_TRUE(vm.hasAntiFlickerAutoCapability());
        emit rig.peers.sigUvcParamChanged("CAM", K::PowerLineFrequency, param(K::PowerLineFrequency, 1, 0, 2));
        QSignalSpy mode(&vm, &UvcConfigVM::antiFlickerAutoModeChanged);
        rig.peers.calls.clear();

        vm.setAntiFlickerAutoMode(false);
        // The mode goes out first, then the last reported frequency, here 1 for 50 Hz, as a manual
        // value.
        EXPECT_EQ(rig.peers.calls, (QStringList{"mode CAM 0", "param CAM 9 1 0"}));
        // The property keeps its old value until sigPowerLineModeChanged arrives for this device;
        // the request alone must not flip it.
        EXPECT_TRUE(vm.antiFlickerAutoMode());
        emit rig.peers.sigPowerLineModeChanged("OTHER", false);
        EXPECT_TRUE(vm.antiFlickerAutoMode());
        emit rig.peers.sigPowerLineModeChanged("CAM", false);
        EXPECT_FALSE(vm.antiFlickerAutoMode());
        EXPECT_EQ(mode.count(), 1);

        rig.peers.calls.clear();
        vm.setAntiFlickerAutoMode(true);
        // Going back to automatic sends just the mode. The frequency of 0 used on the other path
        // is not written here.
        EXPECT_EQ(rig.peers.calls, QStringList{"mode CAM 1"});
        EXPECT_FALSE(vm.antiFlickerAutoMode());
    }
}

TEST(UvcConfigModes, LoadRestoresThePowerLineModeReadBack)
{
    // Builds the setup step that UvcRig takes for its device. An empty optional stands for a
    // camera whose mode was not read back, which differs from one that reported manual.
    const auto withMode = [](std::optional<bool> isAuto) {
        return [isAuto](VideoDeviceInfo& d) {
            DeviceCtrlConfig c;
            c.isPowerLineAutoMode = isAuto;
            d.setDeviceCtrlConfig(c);
        };
    };
    UvcRig manual(0x00FC, {}, "CAM", withMode(false));
    UvcConfigVM vm(manual.registry, &manual.peers);
    EXPECT_FALSE(vm.antiFlickerAutoMode());

    UvcRig automatic(0x00FC, {}, "CAM", withMode(true));
    UvcConfigVM vm2(automatic.registry, &automatic.peers);
    EXPECT_TRUE(vm2.antiFlickerAutoMode());

    // The capture must exist before the third view model is built, since the restore line is
    // logged during loading. With no read-back the mode falls back to automatic.
    vn::test::LogCapture log;
    UvcRig none(0x00FC, {}, "CAM", withMode(std::nullopt));
    UvcConfigVM vm3(none.registry, &none.peers);
    EXPECT_TRUE(vm3.antiFlickerAutoMode());
    EXPECT_TRUE(log.contains("[UvcConfigVM] restore power line mode, deviceKey: CAM | hasReadback: false | "
                             "isAutoMode: true"));
}

TEST(UvcConfigModes, LocksChangeOnlyOnTheDevicesConfirmation)
{
    UvcRig rig(0x0105);
    // Index 1 is the white balance lock. It is set before the view model is built so that the
    // status query made while loading finds it.
    rig.peers.locks[1] = true;
    UvcConfigVM vm(rig.registry, &rig.peers);
    EXPECT_TRUE(vm.supportsUvcExtLock());
    EXPECT_TRUE(rig.peers.calls.contains("lockStatus CAM"));
    EXPECT_FALSE(vm.exposureLock());
    EXPECT_TRUE(vm.whiteBalanceLock());
    EXPECT_FALSE(vm.focusLock());

    QSignalSpy exposure(&vm, &UvcConfigVM::exposureLockChanged);
    rig.peers.calls.clear();
    vm.setExposureLock(true);
    // The setter just sends the request. The property and its signal wait for the confirmation
    // under this device's key.
    EXPECT_EQ(rig.peers.calls, QStringList{"elock CAM 1"});
    EXPECT_FALSE(vm.exposureLock());
    emit rig.peers.sigUvcExtExposureLockChanged("OTHER", true);
    EXPECT_FALSE(vm.exposureLock());
    emit rig.peers.sigUvcExtExposureLockChanged("CAM", true);
    EXPECT_TRUE(vm.exposureLock());
    EXPECT_EQ(exposure.count(), 1);

    rig.peers.calls.clear();
    vm.setExposureLock(true);      // already locked
    vm.setWhiteBalanceLock(true);  // already locked
    vm.setFocusLock(true);
    vm.setWhiteBalanceLock(false);
    // The two requests that match the current state send nothing. The remaining two go out in call
    // order.
    EXPECT_EQ(rig.peers.calls, (QStringList{"flock CAM 1", "wlock CAM 0"}));

    QSignalSpy focus(&vm, &UvcConfigVM::focusLockChanged);
    // The unlock of white balance was never confirmed, so exposure and white balance are both
    // still locked here and focus is the one flag that changes.
    emit rig.peers.sigUvcExtLockStatusLoaded("CAM", true, true, true);
    EXPECT_TRUE(vm.focusLock());
    EXPECT_EQ(focus.count(), 1);

    // A model without the locks asks nothing.
    UvcRig plain(0x0144);
    UvcConfigVM vm2(plain.registry, &plain.peers);
    EXPECT_FALSE(vm2.supportsUvcExtLock());
    EXPECT_FALSE(plain.peers.calls.contains("lockStatus CAM"));
}

TEST(UvcConfigModes, ExposureSectionIsPageState)
{
    UvcRig rig(0x0144);
    UvcConfigVM vm(rig.registry, &rig.peers);
    QSignalSpy spy(&vm, &UvcConfigVM::exposureSectionOpenChanged);
    rig.peers.calls.clear();
    vm.setExposureSectionOpen(false);
    vm.setExposureSectionOpen(false);
    EXPECT_FALSE(vm.exposureSectionOpen());
    // The second call finds the section already closed and must not signal again.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(rig.peers.calls.isEmpty());
}
