// Effect restore by capability, its coverage against the device page tree, gimbal
// re-centre, the image-parameter and factory resets and the factory-reset reply.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlFakes.h"
#include "DeviceControlManage.h"
#include "DeviceModuleConfig.h"
#include "VnClock.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Bits are given by position, 0 to 63; the shift is undefined outside that range. bits({8, 13}) is
// 0x100 | 0x2000 = 0x2100, the value the coverage test expects in its log line.
quint64 bits(std::initializer_list<int> list)
{
    quint64 mask = 0;
    for (int b : list)
        mask |= 1ull << b;
    return mask;
}

// Device "K" of model pid; its capability mask is what the test gives.
struct RestoreFixture {
    // The lookup gives the same mask whatever device type it is asked for, so a row can pair any
    // mask with any pid; the pid still picks the rules tied to the model. caps is copied into the
    // lambda because the lambda is called after the constructor has returned.
    RestoreFixture(int type, quint32 pid, quint64 caps) : reg(f.make()), ctrl(&reg, nullptr, clock)
    {
        log = installRecorders(ctrl);
        ctrl.installCapabilityLookup([caps](DeviceType) { return caps; });
        reg.addVideoDevice(makeDevice("K", pid, type, 1, 3));
    }
    void setCtrl(const std::function<void(DeviceCtrlConfig&)>& change)
    {
        // A device may have no control config yet, so the change then starts from a default one.
        // The whole config is written back, which keeps the fields set by an earlier call. "K"
        // must be in the registry, since the lookup result is dereferenced.
        DeviceCtrlConfig c = reg.findVideoDeviceByKey("K")->deviceCtrlConfig().value_or(DeviceCtrlConfig());
        change(c);
        reg.updateDeviceCtrlConfig("K", c);
    }

    // Members are built in the order written here: ctrl takes the clock and the registry, and reg
    // refers to what f makes, so clock and f must stay above them.
    vn::ManualClock clock;
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    std::shared_ptr<CommandLog> log;
};

// Builds one node of a module tree; nested calls give the children. The value is the name compared
// with "effects", and caps is what the node adds to the effects set when it is a child there.
DeviceModuleConfig module(const QString& value, quint64 caps, const QList<DeviceModuleConfig>& children = {})
{
    DeviceModuleConfig m;
    m.setValue(value);
    m.setRequiredCapabilities(caps, MatchAll);
    m.setChildren(children);
    return m;
}

QStringList split(const char* calls)
{
    // SkipEmptyParts turns "" into an empty list, so a row that expects no call equals an empty
    // log; without it the list would hold one empty string.
    return QString::fromUtf8(calls).split(';', Qt::SkipEmptyParts);
}

}  // namespace

// Model 0x00FC offers metering and focus modes, both with default mode 0.
TEST(DeviceControlRestore, RestoreSendsEachRuleOfTheModelAroundTheUvcReset)
{
    struct Row {
        const char* name;
        int type;
        quint64 caps;
        bool multiSpectralOn;
        // The expected calls in sending order. The lists are compared whole, so an extra call or a
        // swapped pair fails the row.
        const char* calls;
    };
    // In the first row bits 7, 33 and 11 give the meter, focus and hdr calls ahead of the reset
    // that bit 8 brings, and bit 39 gives multiSpectral after it. Over Wi-Fi the focus call drops
    // out and the reset is one network call, yet multiSpectral still goes through the HID service.
    const Row rows[] = {
        {"metering, focus mode, hdr, parameters, colour restoration", 1, bits({7, 33, 11, 8, 39}), false,
         "hid:meter K 0 0,0,0,0;hid:focus K 0 0,0,0,0;hid:hdr K 0;uvc:reset K;uvc:commitReset K;"
         "hid:multiSpectral K 1"},
        {"the same over Wi-Fi", 2, bits({7, 33, 11, 8, 39}), false,
         "net:meter K 0 0,0,0,0;net:hdr K 0;net:resetUvc K;hid:multiSpectral K 1"},
        {"colour restoration already on", 1, bits({8, 39}), true, "uvc:reset K;uvc:commitReset K"},
        {"automatic anti-flicker after the reset", 1, bits({8, 10, 34}), false,
         "uvc:reset K;uvc:commitReset K;hid:powerLine K 1"},
        {"no automatic anti-flicker over Wi-Fi", 2, bits({8, 10, 34}), false, "net:resetUvc K"},
        {"low light off before the reset", 1, bits({12, 48}), false, "hid:lowLight K 0;uvc:reset K;uvc:commitReset K"},
        {"no low light over Wi-Fi", 2, bits({12, 48}), false, "net:resetUvc K"},
        {"no effects bit", 1, bits({34, 39, 5, 21}), false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestoreFixture fx(row.type, 0x00FC, row.caps);
        // Rows without this flag run with no stored config, so metering and focus do not count as
        // held at mode 0 and are sent.
        if (row.multiSpectralOn)
            fx.setCtrl([](DeviceCtrlConfig& c) { c.isMultiSpectralOpen = true; });
        // Made after the fixture, so messages logged during its setup are not counted.
        vn::test::LogCapture logs;
        fx.ctrl.restoreEffectParams("K");
        EXPECT_EQ(fx.log->take(), split(row.calls));
        // An empty expectation stands for the early exit: bits 34, 39, 5 and 21 are outside the
        // effects set, so colour restoration or anti-flicker alone does not start a restore.
        const bool skipped = QString::fromUtf8(row.calls).isEmpty();
        EXPECT_EQ(logs.count("[DeviceControlManage] restoreEffectParams: no effects capability, skip. deviceKey: K"),
                  skipped ? 1 : 0);
        // The text says that an effect capability has no restore rule; it must not show up for
        // masks whose effect bits have one.
        EXPECT_EQ(logs.count("效果能力未登记恢复规则"), 0);
    }
    RestoreFixture none(1, 0x00FC, bits({7, 8}));
    none.ctrl.restoreEffectParams("nobody");
    EXPECT_TRUE(none.log->take().isEmpty());
}

TEST(DeviceControlRestore, MeteringAndFocusAlreadyAtTheirDefaultsAreNotSentAgain)
{
    RestoreFixture fx(1, 0x00FC, bits({7, 33, 8}));
    // With Center stored for both, the meter and focus calls seen in the test above vanish, while
    // the reset still goes out.
    fx.setCtrl([](DeviceCtrlConfig& c) {
        c.meterMode = FocusMode::Center;
        c.focusMode = FocusMode::Center;
    });
    fx.ctrl.restoreEffectParams("K");
    EXPECT_EQ(fx.log->take(), split("uvc:reset K;uvc:commitReset K"));
}

TEST(DeviceControlRestore, CoverageIsCompleteWithTheShippedTreeAndAnUnruledChildIsReported)
{
    RestoreFixture shipped(1, 0x00FC, bits({8}));
    EXPECT_EQ(shipped.ctrl.checkEffectRestoreRulesCoverage(), 0u);
    // The shipped tree's effects set is bits 6 to 12, 33 and 48.
    QList<DeviceModuleConfig> tree = DeviceModuleManage::Instance()->getFullDeviceModules();
    // ORs the masks of the direct children of "effects". A module added there with a further bit
    // fails the comparison below even if it has a rule, so the expected set must grow with the
    // tree.
    quint64 effects = 0;
    for (const auto& m : tree)
        if (m.value() == "effects")
            for (const auto& c : m.children())
                effects |= c.requiredCapabilities();
    EXPECT_EQ(effects, bits({6, 7, 8, 9, 10, 11, 12, 33, 48}));

    // A new panel needing bit 13 on the effects page has no rule.
    RestoreFixture fx(1, 0x00FC, bits({8, 13}));
    // CAP_UVC_PARAM accounts for bit 8; with bit 13 it makes the 0x2100 logged below. Bit 20 sits
    // under "Effects" with a capital, so it must not turn up in the returned mask.
    fx.ctrl.installModuleTree([] {
        return QList<DeviceModuleConfig>{
            module("Effects", 0, {module("other", 1ull << 20)}),
            module("effects", 0, {module("uvcParamExposure", CAP_UVC_PARAM), module("newPanel", 1ull << 13)})};
    });
    // The return value is the mask of effect bits that have no rule; 0 means full coverage.
    EXPECT_EQ(fx.ctrl.checkEffectRestoreRulesCoverage(), 1ull << 13);
    vn::test::LogCapture logs;
    fx.ctrl.restoreEffectParams("K");
    EXPECT_EQ(
        logs.count("[DeviceControlManage] restoreEffectParams: "
                   "效果能力未登记恢复规则，重置将漏掉它对应的参数，请在 effectRestoreRules() 补登记。caps: 0x2000",
                   QtWarningMsg),
        1);
    EXPECT_EQ(logs.count("[DeviceControlManage] restoreEffectParams: deviceKey: K effectsCaps: 0x2100"), 1);
    // The restore goes on with the rules it has.
    EXPECT_EQ(fx.log->take(), split("uvc:reset K;uvc:commitReset K"));

    // Without an "effects" module (the match is case-sensitive) nothing is an effect.
    RestoreFixture bare(1, 0x00FC, bits({8}));
    // The device does have bit 8, but the effects set taken from this tree is empty, so the
    // restore ends before the reset.
    bare.ctrl.installModuleTree(
        [] { return QList<DeviceModuleConfig>{module("Effects", 0, {module("x", 1ull << 8)})}; });
    EXPECT_EQ(bare.ctrl.checkEffectRestoreRulesCoverage(), 0u);
    bare.ctrl.restoreEffectParams("K");
    EXPECT_TRUE(bare.log->take().isEmpty());
}

TEST(DeviceControlRestore, ResetCloudByModelAndConnection)
{
    struct Row {
        const char* name;
        quint32 pid;
        int type;
        std::optional<int> mode;
        const char* calls;
        bool warned;
    };
    // A pos call names the motor and then the angle, so three motors go to 0 in the order 2, 1, 3.
    // The mode call follows them and is absent when mode 0 is already stored. 0x0116 gets one HID
    // command instead, with no mode call even while tracking.
    const Row rows[] = {
        {"0x0118 tracking", 0x0118, 1, 1, "hid:pos K 2 0;hid:pos K 1 0;hid:pos K 3 0;hid:mode K 0", false},
        {"0x0118 manual", 0x0118, 1, 0, "hid:pos K 2 0;hid:pos K 1 0;hid:pos K 3 0", false},
        {"0x00DD tracking over Wi-Fi", 0x00DD, 2, 1, "net:pos K 2 0;net:pos K 1 0;net:pos K 3 0;net:mode K 0", false},
        {"0x0116 over USB", 0x0116, 1, 1, "hid:resetGimbal K", false},
        {"0x0116 over Wi-Fi", 0x0116, 2, 1, "", true},
        {"other model", 0x00C7, 1, 1, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestoreFixture fx(row.type, row.pid, 0);
        if (row.mode)
            fx.setCtrl([&](DeviceCtrlConfig& c) { c.deviceMode = DeviceMode(*row.mode); });
        vn::test::LogCapture logs;
        fx.ctrl.resetCloud("K");
        EXPECT_EQ(fx.log->take(), split(row.calls));
        // The warning belongs to 0x0116 without USB; the model with no re-centre calls stays
        // silent.
        EXPECT_EQ(logs.count("[DeviceControlManage] resetCloud: gimbal reset protocol requires USB, deviceKey: K",
                             QtWarningMsg),
                  row.warned ? 1 : 0);
    }
}

TEST(DeviceControlRestore, UvcAndFactoryResetsInTheirOrder)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        RestoreFixture fx(type, 0x00C7, 0);
        // take() empties the log, so the second list below holds the factory-reset calls alone.
        fx.ctrl.sendResetUvc("K");
        EXPECT_EQ(fx.log->take(), type == 1   ? split("uvc:reset K;uvc:commitReset K")
                                  : type == 2 ? split("net:resetUvc K")
                                              : QStringList{});
        fx.ctrl.resetFactory("K");
        // Over USB the commit waits until the HID factory reset has been sent, and the HDR state
        // is asked for last.
        EXPECT_EQ(fx.log->take(), type == 1   ? split("uvc:reset K;hid:resetFactory K;uvc:commitReset K;hid:getHdr K")
                                  : type == 2 ? split("net:resetUvc K;net:resetFactory K")
                                              : QStringList{});
    }
}

TEST(DeviceControlRestore, FailedFactoryResetKeepsTheNameAndIsStillAnnounced)
{
    for (bool success : {false, true}) {
        SCOPED_TRACE(success);
        RestoreFixture fx(1, 0x0111, 0);
        fx.reg.updateCustomDeviceName("K", "Desk");
        QStringList calls;
        DeviceControlManage::HidConfigService hid;
        // These two services take the place of the recorders, so the replies land in calls as key,
        // success and the third argument: "hid K 0 1" for a failure.
        hid.onResetFactoryResult = [&](const QString& k, bool s, bool r) {
            calls << QStringLiteral("hid %1 %2 %3").arg(k).arg(int(s)).arg(int(r));
        };
        DeviceControlManage::NetConfigService net;
        net.onResetFactoryResult = [&](const QString& k, bool s, bool r) {
            calls << QStringLiteral("net %1 %2 %3").arg(k).arg(int(s)).arg(int(r));
        };
        fx.ctrl.installHidConfigService(std::move(hid));
        fx.ctrl.installNetConfigService(std::move(net));
        QSignalSpy result(&fx.ctrl, &DeviceControlManage::sigResetFactoryResult);
        QSignalSpy prompt(&fx.ctrl, &DeviceControlManage::sigShowResetFactoryResult);
        fx.ctrl.setResetFactoryResult("K", success, true);
        const QString s = success ? "1" : "0";
        // Both services are told, HID first, even though the device is on USB.
        EXPECT_EQ(calls, (QStringList{"hid K " + s + " 1", "net K " + s + " 1"}));
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result.at(0).at(1).toBool(), success);
        EXPECT_EQ(prompt.size(), 0);  // 0x0111 shows no prompt
        // Success clears the custom name in the registry; a failure must leave "Desk" in place.
        EXPECT_EQ(fx.reg.findVideoDeviceByKey("K")->customDeviceName(), success ? QString() : QString("Desk"));
    }
}
