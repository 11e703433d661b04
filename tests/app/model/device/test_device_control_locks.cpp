// Extension-unit locks and power-line frequency: the capability gate, sets announced
// by the adapter and by device control, and the connect-time read.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlFakes.h"
#include "DeviceControlManage.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// An extension unit per device index holding its registers; each named operation can be
// made to fail. A successful set is announced through control, as the adapter's
// forwarded signals do, before the call returns.
class FakeUvcExt final : public DeviceControlUvcExt {
public:
    // The defaults describe a present unit with its registers off. Member order matters, because
    // LockFixture fills the struct by position: available, exposure, white balance, focus, 60 Hz,
    // then the three texts.
    struct Unit {
        bool available = true;
        bool exposure = false, whiteBalance = false, focus = false, is60Hz = false;
        QString sn, pcba, version;
    };

    bool isSonixCtrlAvailable(quint32 i) override { return call("available", i) && units[i].available; }
    // The three outputs are written together or not at all, so a failed read leaves the caller's
    // variables as they were.
    bool getAllLockStatus(quint32 i, bool& e, bool& w, bool& f) override
    {
        if (!read("locks", i))
            return false;
        e = units[i].exposure;
        w = units[i].whiteBalance;
        f = units[i].focus;
        return true;
    }
    bool getPowerLineFrequency(quint32 i, bool& hz) override
    {
        if (!read("frequency", i))
            return false;
        hz = units[i].is60Hz;
        return true;
    }
    bool getDeviceSn(quint32 i, QString& v) override { return text("sn", i, units[i].sn, v); }
    bool getPcbaCode(quint32 i, QString& v) override { return text("pcba", i, units[i].pcba, v); }
    bool getDeviceVersion(quint32 i, QString& v) override { return text("version", i, units[i].version, v); }
    bool setExposureLock(quint32 i, bool v) override
    {
        return write("setExposure", i, units[i].exposure, v, &DeviceControlManage::onUvcExtExposureLockChanged);
    }
    bool setWhiteBalanceLock(quint32 i, bool v) override
    {
        return write("setWhiteBalance", i, units[i].whiteBalance, v,
                     &DeviceControlManage::onUvcExtWhiteBalanceLockChanged);
    }
    bool setFocusLock(quint32 i, bool v) override
    {
        return write("setFocus", i, units[i].focus, v, &DeviceControlManage::onUvcExtFocusLockChanged);
    }
    bool setPowerLineFrequency(quint32 i, bool v) override
    {
        return write("setFrequency", i, units[i].is60Hz, v, &DeviceControlManage::onUvcExtPowerLineFreqChanged);
    }

    std::map<quint32, Unit> units;
    // Holds names exactly as the methods pass them to call, such as "locks" or "setFocus". A name
    // spelled differently makes nothing fail.
    std::set<std::string> failing;
    // Entries have the form "available 3". Every override goes through call, so an empty list
    // proves that the adapter was not reached.
    QStringList calls;
    // Not owned. It must be set before a set can succeed, because write announces through it.
    DeviceControlManage* control = nullptr;

private:
    // Records first and decides afterwards, so a call made to fail still leaves its trace.
    bool call(const char* name, quint32 i)
    {
        calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i);
        return failing.count(name) == 0;
    }
    // A unit that is not there answers nothing.
    bool read(const char* name, quint32 i) { return call(name, i) && units.count(i) && units[i].available; }
    bool text(const char* name, quint32 i, const QString& stored, QString& out)
    {
        if (!read(name, i))
            return false;
        out = stored;
        return true;
    }
    // Shared by the four setters; announce picks the handler that belongs to the register. The
    // register changes before the announcement, so a receiver that reads it back sees the new
    // value. The announcement is finished before true is returned, which puts it ahead of anything
    // the caller emits on success. A failure returns before both steps.
    bool write(const char* name, quint32 i, bool& reg, bool v, void (DeviceControlManage::*announce)(quint32, bool))
    {
        if (!read(name, i))
            return false;
        reg = v;
        (control->*announce)(i, v);
        return true;
    }
};

// "L" (index 3) has the lock capability, "N" (index 4) has not.
struct LockFixture {
    LockFixture() : reg(f.make()), ctrl(&reg)
    {
        installRecorders(ctrl);
        ext = std::make_shared<FakeUvcExt>();
        ext->control = &ctrl;
        // Exposure and focus are on and white balance is off, so mixing up white balance with
        // either of them shows in the tests.
        ext->units[3] = {true, true, false, true, true, "PKG-1", "PCBA-1", "2.0.7"};
        // All defaults: the unit of "N" is available and would answer, so silence in the tests
        // comes from the capability gate and not from an absent unit.
        ext->units[4] = {};
        ctrl.installUvcExt(ext);
        // The lookup sees only the device type. 0x0128 gets the lock bit alone and other types get
        // 0, which is how "N" with 0x00C7 fails the gate.
        ctrl.installCapabilityLookup(
            [](DeviceType type) { return quint32(type) == 0x0128 ? quint64(CAP_UVC_EXT_LOCK) : quint64(0); });
        reg.addVideoDevice(makeDevice("L", 0x0128, 1, 1, 3));
        reg.addVideoDevice(makeDevice("N", 0x00C7, 1, 1, 4));
    }

    // Declaration order is construction order: f must exist before make can give reg, and ctrl
    // takes the address of reg. Destruction runs backwards, so ctrl goes before f.
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    // The test keeps its own share, so it can add failures and read registers after the fake has
    // been installed.
    std::shared_ptr<FakeUvcExt> ext;
};

using Setter = void (DeviceControlManage::*)(const QString&, bool);
using Signal = void (DeviceControlManage::*)(const QString&, bool);

// Ties one device-control setter to the signal it causes and the register it should change, so a
// single test body covers the four operations.
struct SetRow {
    // Becomes part of the expected warning text, so it has to equal the method name that is
    // logged.
    const char* operation;
    // Must equal the name the fake's setter passes to write; otherwise the failure step below
    // would not fail.
    const char* fakeName;
    Setter set;
    Signal changed;
    bool FakeUvcExt::Unit::*field;
};

const SetRow kSetRows[] = {
    {"sendSetExposureLock", "setExposure", &DeviceControlManage::sendSetExposureLock,
     &DeviceControlManage::sigUvcExtExposureLockChanged, &FakeUvcExt::Unit::exposure},
    {"sendSetWhiteBalanceLock", "setWhiteBalance", &DeviceControlManage::sendSetWhiteBalanceLock,
     &DeviceControlManage::sigUvcExtWhiteBalanceLockChanged, &FakeUvcExt::Unit::whiteBalance},
    {"sendSetFocusLock", "setFocus", &DeviceControlManage::sendSetFocusLock,
     &DeviceControlManage::sigUvcExtFocusLockChanged, &FakeUvcExt::Unit::focus},
    {"sendSetPowerLineFrequency", "setFrequency", &DeviceControlManage::sendSetPowerLineFrequency,
     &DeviceControlManage::sigUvcExtPowerLineFreqChanged, &FakeUvcExt::Unit::is60Hz},
};

}  // namespace

TEST(DeviceControlLocks, SetsAreGatedByTheCapabilityAndAnnouncedTwiceOnSuccess)
{
    for (const SetRow& row : kSetRows) {
        SCOPED_TRACE(row.operation);
        // A new fixture for each row keeps the signal counts and the call list from carrying over.
        LockFixture fx;
        QSignalSpy changed(&fx.ctrl, row.changed);
        vn::test::LogCapture logs;

        // Without the capability: the warning, no adapter call, no signal.
        (fx.ctrl.*row.set)("N", true);
        EXPECT_EQ(logs.count(QStringLiteral("DeviceControlManage::%1 device does not support UVC_EXT_LOCK: N")
                                 .arg(QLatin1String(row.operation)),
                             QtWarningMsg),
                  1);
        EXPECT_TRUE(fx.ext->calls.isEmpty());
        EXPECT_EQ(changed.size(), 0);
        // The register of unit 4 starts false and true was requested, so a set that slipped
        // through would be visible here.
        EXPECT_FALSE(fx.ext->units[4].*row.field);

        // A failed adapter call: nothing announced, the register unchanged.
        const bool before = fx.ext->units[3].*row.field;
        // Only the adapter fails now. "L" passes the gate, so this step shows that device control
        // announces nothing by itself when the set returns false.
        fx.ext->failing.insert(row.fakeName);
        (fx.ctrl.*row.set)("L", !before);
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(fx.ext->units[3].*row.field, before);

        // A good set: first the adapter's own announcement, then device control's.
        fx.ext->failing.clear();
        (fx.ctrl.*row.set)("L", !before);
        EXPECT_EQ(fx.ext->units[3].*row.field, !before);
        // One signal comes from write calling the onUvcExt handler, the other from the setter
        // after the adapter returned true. This is an ASSERT because the loop below inspects what
        // was announced.
        ASSERT_EQ(changed.size(), 2);
        for (const auto& args : changed) {
            EXPECT_EQ(args.at(0).toString(), "L");
            EXPECT_EQ(args.at(1).toBool(), !before);
        }
        // An unknown key reaches nothing and logs nothing.
        logs.clear();
        (fx.ctrl.*row.set)("nobody", true);
        // Still the two signals from the good set.
        EXPECT_EQ(changed.size(), 2);
        EXPECT_TRUE(logs.messages().filter("UVC_EXT_LOCK").isEmpty());
    }
}

TEST(DeviceControlLocks, QueriesAnswerOnlyForAKnownDeviceWithTheCapability)
{
    LockFixture fx;
    // Each variable starts as the opposite of what unit 3 holds (true, false, true and 60 Hz
    // true), so the checks pass only if every output was really written.
    bool e = false, w = true, f = false, hz = false;
    EXPECT_TRUE(fx.ctrl.getUvcExtLockStatus("L", e, w, f));
    EXPECT_TRUE(e);
    EXPECT_FALSE(w);
    EXPECT_TRUE(f);
    EXPECT_TRUE(fx.ctrl.getUvcExtPowerLineFrequency("L", hz));
    EXPECT_TRUE(hz);

    vn::test::LogCapture logs;
    // All start true while the registers of unit 4 are false, so a read that reached "N" would
    // change them.
    bool e2 = true, w2 = true, f2 = true, hz2 = true;
    for (const QString key : {"nobody", "N"}) {
        EXPECT_FALSE(fx.ctrl.getUvcExtLockStatus(key, e2, w2, f2));
        EXPECT_FALSE(fx.ctrl.getUvcExtPowerLineFrequency(key, hz2));
    }
    EXPECT_TRUE(e2 && w2 && f2 && hz2);  // untouched
    // Unlike the setters, a refused query gives no warning.
    EXPECT_TRUE(logs.messages().filter("UVC_EXT_LOCK").isEmpty());
    // Past the gate, a failed adapter read still comes back as false.
    fx.ext->failing.insert("frequency");
    EXPECT_FALSE(fx.ctrl.getUvcExtPowerLineFrequency("L", hz2));
}

TEST(DeviceControlLocks, ConnectTimeReadEmitsAndStoresWhatItCouldRead)
{
    struct Row {
        const char* name;
        std::set<std::string> failing;
        bool available;
        // Expected number of loaded signals, 0 or 1.
        int locksLoaded, freqLoaded;
        bool identityStored;
    };
    // The middle rows show that the reads are independent: losing the locks or the frequency stops
    // neither the other signal nor the serial numbers. Only an unavailable unit stops everything.
    const Row rows[] = {
        {"all reads", {}, true, 1, 1, true},
        {"lock read fails", {"locks"}, true, 0, 1, true},
        {"frequency read fails", {"frequency"}, true, 1, 0, true},
        {"extension unit unavailable", {}, false, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LockFixture fx;
        // Faults are set before the connect call below, which is what triggers the reads.
        fx.ext->failing = row.failing;
        fx.ext->units[3].available = row.available;
        QSignalSpy locks(&fx.ctrl, &DeviceControlManage::sigUvcExtLockStatusLoaded);
        QSignalSpy freq(&fx.ctrl, &DeviceControlManage::sigUvcExtPowerLineFreqLoaded);
        vn::test::LogCapture logs;
        // Through the registry's connect call, with the index it passes.
        fx.ctrl.registryNeighbour()->initDeviceCtrlConfig("L", USB_CONNECTED, 3);
        ASSERT_EQ(locks.size(), row.locksLoaded);
        if (row.locksLoaded) {
            // The order is exposure, white balance, focus, as unit 3 holds them.
            EXPECT_EQ(locks.at(0), (QList<QVariant>{"L", true, false, true}));
        }
        ASSERT_EQ(freq.size(), row.freqLoaded);
        if (row.freqLoaded) {
            EXPECT_EQ(freq.at(0), (QList<QVariant>{"L", true}));
        }
        const VideoDeviceInfo d = *fx.reg.findVideoDeviceByKey("L");
        // The unit's sn becomes the package serial number, compared in the registry's normalized
        // form, while its PCBA code becomes the device serial number.
        EXPECT_EQ(d.packageSn(), row.identityStored ? VideoDeviceInfo::normalizePackageSn("PKG-1") : QString());
        EXPECT_EQ(d.deviceSn(), row.identityStored ? QString("PCBA-1") : QString());
        EXPECT_EQ(logs.count("DeviceControlManage::initUvcExtLockConfig got version: 2.0.7"),
                  row.identityStored ? 1 : 0);
        // The warning says that SonixCameraCtrl is unavailable and the extension read is skipped.
        // The text must match exactly, including the space before the comma.
        EXPECT_EQ(logs.count("DeviceControlManage::initUvcExtLockConfig SonixCameraCtrl 不可用，跳过 UVC "
                             "扩展配置读取, device: L , index: 3",
                             QtWarningMsg),
                  row.available ? 0 : 1);
        if (!row.available) {
            // Availability is asked once and nothing is read after it. The exact list also relies
            // on device registration making no adapter call.
            EXPECT_EQ(fx.ext->calls, QStringList{"available 3"});
        }
    }

    // A model without the capability is not read at all, and says nothing.
    LockFixture fx;
    vn::test::LogCapture logs;
    // Tried both directly and through the general connect entry. Unit 4 would answer if asked, so
    // the empty call list is meaningful.
    fx.ctrl.initUvcExtLockConfig("N", 4);
    fx.ctrl.initDeviceCtrlConfig("N", WIFI_CONNECTED, 4);
    EXPECT_TRUE(fx.ext->calls.isEmpty());
    EXPECT_FALSE(logs.contains("initUvcExtLockConfig"));
}
