/*
 * Checks what the device registry stores, announces and saves when a record is updated or when
 * camera parameters arrive. A test takes a registry from its own RegistryFixture, adds records,
 * then calls update methods and compares the result with the stored record, the emitted signals,
 * the fakes' call log or the saved file. Signals and fake calls are expected at once, while saves
 * and the controlled device are settled by advancing the fixture's clock, 500 being the delay used
 * here. Recorders and spies are created after the records they should stay silent about, so only
 * the step under test is seen.
 */
#include "RegistryFakes.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using UvcMap = QHash<FilterParamKey, FilterParam>;

// Names of the registry signals, in emission order.
struct SignalRecorder {
    // Connects to the registry and from then on appends a short label to names for each signal.
    // The connections capture this, so the recorder must stay at one address; its QObject member
    // already rules out copying.
    explicit SignalRecorder(VideoDeviceManage& r)
    {
        // Builds one slot per label: the outer lambda takes the label and returns the slot that
        // appends it. The slot takes no parameters, which Qt allows, so signal arguments are
        // dropped here and tests that need them add a QSignalSpy.
        auto rec = [this](const char* n) { return [this, n] { names << n; }; };
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIsSavedChanged, &ctx, rec("saved"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIsUsedChanged, &ctx, rec("used"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIsUvcUsedChanged, &ctx, rec("uvcUsed"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIsSameNetAsComputerChanged, &ctx, rec("sameNet"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceMacAddressChanged, &ctx, rec("mac"));
        QObject::connect(&r, &VideoDeviceManage::sigCustomDeviceNameChanged, &ctx, rec("name"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceCtrlConfigChanged, &ctx, rec("ctrl"));
        QObject::connect(&r, &VideoDeviceManage::sigDevicePresetPosListChanged, &ctx, rec("presets"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceBatteryLevelChanged, &ctx, rec("battery"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIsUsbInsertedChanged, &ctx, rec("usbInserted"));
        QObject::connect(&r, &VideoDeviceManage::sigIsNeedUpdateFirewareChanged, &ctx, rec("needUpdate"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceConnectedTypeChanged, &ctx, rec("type"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceConnectedStaChanged, &ctx, rec("sta"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceIndexUpdated, &ctx, rec("index"));
        QObject::connect(&r, &VideoDeviceManage::sigFirewareConfigChanged, &ctx, rec("fwConfig"));
        QObject::connect(&r, &VideoDeviceManage::sigFirewareVersionChanged, &ctx, rec("fwVersion"));
        QObject::connect(&r, &VideoDeviceManage::sigNewestFirewareVerChanged, &ctx, rec("fwNewest"));
        QObject::connect(&r, &VideoDeviceManage::sigMajorVerChanged, &ctx, rec("fwMajor"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceSnChanged, &ctx, rec("sn"));
        QObject::connect(&r, &VideoDeviceManage::sigDeviceMicInfoChanged, &ctx, rec("mic"));
        QObject::connect(&r, &VideoDeviceManage::sigSupportWbFineTuneChanged, &ctx, rec("wbSupport"));
        QObject::connect(&r, &VideoDeviceManage::sigSdCardInfoChanged, &ctx, rec("sdCard"));
        QObject::connect(&r, &VideoDeviceManage::sigSdCardRecordInfoChanged, &ctx, rec("sdRecord"));
        QObject::connect(&r, &VideoDeviceManage::sigSupportRenameChanged, &ctx, rec("rename"));
    }
    // Context object of all the connections. Qt disconnects them when it is destroyed, so a
    // registry that outlives the recorder no longer calls into it.
    QObject ctx;
    // Public so that a test can clear it between steps, and so that the fake control can be
    // pointed at it and add its own entries in the same order.
    QStringList names;
};

}  // namespace

// Runs each update method three times against the same registry: for an unknown key, with the
// value a fresh record has, and with a new value. The table shows three habits: some updates
// announce only a real change, some announce any call for a known key, and some announce even for
// an unknown key. Changing a row changes what listeners of that signal may rely on.
TEST(RegistryUpdates, SignalsForAbsentUnchangedChanged)
{
    using Op = std::function<void(VideoDeviceManage&, const QString&, bool changed)>;
    // One update method with the exact list of names expected after each of its three calls. Lists
    // are compared whole, so an extra signal or a different order fails too.
    struct Case {
        const char* name;
        // The last argument picks the value: false for the one a fresh record starts with, true
        // for a different one. Battery, for example, gets 0 or 50.
        Op op;
        QStringList absent, unchanged, changed;
    };
    // Stands for "no signal expected", which keeps the rows readable.
    const QStringList none;
    const Case cases[] = {
        {"isSaved", [](auto& r, auto& k, bool c) { r.updateDeviceIsSavedByDeviceKey(k, c); }, none, none, {"saved"}},
        {"isUsed", [](auto& r, auto& k, bool c) { r.updateDeviceIsUsed(k, c); }, none, none, {"used"}},
        {"isUvcUsed", [](auto& r, auto& k, bool c) { r.updateDeviceIsUvcUsed(k, c); }, none, {"uvcUsed"}, {"uvcUsed"}},
        {"sameNet", [](auto& r, auto& k, bool c) { r.updateDeviceIsSameNetAsComputer(k, c); }, none, none, {"sameNet"}},
        {"mac", [](auto& r, auto& k, bool c) { r.updateDeviceMacAddress(k, c ? "AA" : ""); }, none, none, {"mac"}},
        {"needUpdate",
         [](auto& r, auto& k, bool c) { r.updateDeviceIsNeedUpdateFirmware(k, c); },
         none,
         none,
         {"needUpdate"}},
        {"name",
         [](auto& r, auto& k, bool c) { r.updateCustomDeviceName(k, c ? "x" : ""); },
         {"name"},
         {"name"},
         {"name"}},
        {"ctrl",
         [](auto& r, auto& k, bool c) {
             // The conditional needs both branches to have the same type, hence the explicit
             // optional around the default config beside std::nullopt.
             r.updateDeviceCtrlConfig(k, c ? std::optional<DeviceCtrlConfig>(DeviceCtrlConfig()) : std::nullopt);
         },
         {"ctrl"},
         {"ctrl"},
         {"ctrl"}},
        {"presets",
         [](auto& r, auto& k, bool c) {
             r.updateDevicePresetPosList(k, c ? QList<PresetPosConfig>{PresetPosConfig()} : QList<PresetPosConfig>{});
         },
         {"presets"},
         {"presets"},
         {"presets"}},
        {"battery",
         [](auto& r, auto& k, bool c) { r.updateDeviceBatteryLevel(k, c ? 50 : 0); },
         none,
         {"battery"},
         {"battery"}},
        {"usbInserted",
         [](auto& r, auto& k, bool c) { r.updateDeviceIsUsbInserted(k, c); },
         none,
         {"usbInserted"},
         {"usbInserted"}},
        {"type",
         [](auto& r, auto& k, bool c) { r.updateDeviceConnectedType(k, c ? WIFI_CONNECTED : USB_CONNECTED, 9, false); },
         none,
         none,
         {"type", "index"}},
        {"sn",
         [](auto& r, auto& k, bool c) { r.updateDeviceSn(k, c ? "SN1" : "", SnType::Device); },
         {"sn"},
         {"sn"},
         {"sn"}},
        {"mic",
         [](auto& r, auto& k, bool c) {
             r.updateDeviceMicInfo(k, c ? std::optional<DeviceMicInfo>(DeviceMicInfo()) : std::nullopt);
         },
         {"mic"},
         {"mic"},
         {"mic"}},
        {"wbSupport",
         [](auto& r, auto& k, bool c) { r.updateSupportWbFineTune(k, c); },
         {"wbSupport"},
         {"wbSupport"},
         {"wbSupport"}},
        {"sta",
         [](auto& r, auto& k, bool c) {
             r.updateDeviceConnectedSta(k, c ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL);
         },
         none,
         none,
         {"sta"}},
        {"sdCard",
         [](auto& r, auto& k, bool c) {
             // Compared by signal only; that the card data reaches the record is checked in
             // FieldsStoredOnTheRecord.
             r.updateDeviceSdCardInfo(k, c ? std::optional<SDCardInfo>(SDCardInfo{100, 5}) : std::nullopt);
         },
         {"sdCard"},
         {"sdCard"},
         {"sdCard"}},
        {"sdRecord",
         [](auto& r, auto& k, bool c) {
             r.updateDeviceSdCardRecordInfo(k, c ? std::optional<SDCardRecordInfo>(SDCardRecordInfo()) : std::nullopt);
         },
         {"sdRecord"},
         {"sdRecord"},
         {"sdRecord"}},
        {"rename", [](auto& r, auto& k, bool c) { r.updateSupportRename(k, c); }, {"rename"}, {"rename"}, {"rename"}},
        {"currentFilter",
         [](auto& r, auto& k, bool c) { r.updateDeviceCurrentFilter(k, c ? FilterKey::Bright : FilterKey::None); },
         {"currentFilter"},
         {"currentFilter"},
         {"currentFilter"}},
        {"uvcParams",
         [](auto& r, auto& k, bool c) {
             // An update that is silent in all three runs. The value is still stored, so a
             // listener can't learn of it through the recorded signals.
             r.updateDeviceUvcParams(k, c ? UvcMap{{FilterParamKey::Gain, FilterParam()}} : UvcMap{});
         },
         none, none, none},
        {"filters",
         [](auto& r, auto& k, bool c) { r.updateDeviceFilter(k, c ? QList<Filter>{Filter()} : QList<Filter>{}); }, none,
         none, none},
        {"grading",
         [](auto& r, auto& k, bool c) {
             // Also silent, but unlike the parameter and filter list updates this one requests a
             // save, as SavesForAbsentKeyStillRequested shows.
             r.updateDeviceGradingFilter(k, c ? ColorGrading::Filter::Mono : ColorGrading::Filter::Origin);
         },
         none, none, none},
    };
    // A fresh fixture per row keeps one update's stored value from turning the next row's
    // "unchanged" call into a change.
    for (const auto& c : cases) {
        RegistryFixture f;
        auto& r = f.make();
        f.installAll(r);
        r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
        // Created after the record is added, since adding emits signals of its own that would
        // otherwise land in the first comparison.
        SignalRecorder rec(r);
        // The current filter is announced through the fake control and not through a signal
        // connected above, so the fake writes into the same list. Without this the currentFilter
        // row would see nothing.
        f.control->names = &rec.names;
        // The unknown key gets the new value, so an empty result can't be explained by the value
        // being unchanged.
        c.op(r, "absent", true);
        EXPECT_EQ(rec.names, c.absent) << c.name << " absent";
        rec.names.clear();
        // Must come before the call with true: once the new value is stored, false would itself be
        // a change.
        c.op(r, "K", false);
        EXPECT_EQ(rec.names, c.unchanged) << c.name << " unchanged";
        rec.names.clear();
        c.op(r, "K", true);
        EXPECT_EQ(rec.names, c.changed) << c.name << " changed";
    }
}

// A serial number update picks the field by its type, and the signal carries key, text and type.
TEST(RegistryUpdates, SerialNumbersByType)
{
    // The spy is never cleared, so entries 0, 1 and 2 belong to the three updates in order.
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
    QSignalSpy sn(&r, &VideoDeviceManage::sigDeviceSnChanged);
    // The package serial number is stored normalised and announced as stored.
    r.updateDeviceSn("K", QStringLiteral("  PKG7") + QChar(0), SnType::Package);
    // The input has two leading spaces and a trailing null character; both are gone from the
    // record and from the signal text.
    EXPECT_EQ(r.findVideoDeviceByKey("K")->packageSn(), "PKG7");
    EXPECT_EQ(sn.at(0).at(1).toString(), "PKG7");
    r.updateDeviceSn("K", "DEV 1", SnType::Device);
    // The space inside the text stays.
    EXPECT_EQ(r.findVideoDeviceByKey("K")->deviceSn(), "DEV 1");
    EXPECT_EQ(sn.at(1).at(1).toString(), "DEV 1");
    // Another type writes nothing but is announced with the given text.
    r.updateDeviceSn("K", "X", SnType(5));
    EXPECT_EQ(r.findVideoDeviceByKey("K")->packageSn(), "PKG7");
    EXPECT_EQ(r.findVideoDeviceByKey("K")->deviceSn(), "DEV 1");
    ASSERT_EQ(sn.count(), 3);
    EXPECT_EQ(sn.at(2).at(1).toString(), "X");
    // The type value 5 travels through the signal unchanged; it is compared as a number because it
    // is not one of the two types used above.
    EXPECT_EQ(quint32(sn.at(2).at(2).value<SnType>()), 5u);
}

// Separates updates that request a save from those that don't. For the first group the registry
// holds no record at all, so the file can only appear because the call itself asked for it.
TEST(RegistryUpdates, SavesForAbsentKeyStillRequested)
{
    using Op = std::function<void(VideoDeviceManage&)>;
    const std::pair<const char*, Op> saving[] = {
        {"name", [](auto& r) { r.updateCustomDeviceName("absent", "x"); }},
        {"ctrl", [](auto& r) { r.updateDeviceCtrlConfig("absent", DeviceCtrlConfig()); }},
        {"presets", [](auto& r) { r.updateDevicePresetPosList("absent", {PresetPosConfig()}); }},
        {"grading", [](auto& r) { r.updateDeviceGradingFilter("absent", ColorGrading::Filter::Nega); }},
        {"screenshot", [](auto& r) { r.updateDevicePowerOnPosScreenshotPath("absent", "/tmp/x.png"); }},
    };
    for (const auto& [name, op] : saving) {
        RegistryFixture f;
        auto& r = f.make();
        op(r);
        // Saves are delayed, so the file is looked for only after the clock has moved by 500.
        f.advance(500);
        EXPECT_TRUE(QFile::exists(f.savedPath())) << name;
    }
    // Updates of fields the list does not announce request no save.
    const std::pair<const char*, Op> silent[] = {
        {"uvcParams",
         [](auto& r) {
             r.updateDeviceUvcParams("K", {{FilterParamKey::Zoom, FilterParam()}});
         }},
        {"filters", [](auto& r) { r.updateDeviceFilter("K", {Filter()}); }},
        {"releaseNotes",
         [](auto& r) {
             r.setReleaseNotesI18n("K", {{"en", "notes"}});
         }},
        {"sdCard", [](auto& r) { r.updateDeviceSdCardInfo("K", SDCardInfo{}); }},
        {"rename", [](auto& r) { r.updateSupportRename("K", true); }},
    };
    for (const auto& [name, op] : silent) {
        RegistryFixture f;
        auto& r = f.make();
        r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
        // Adding the record requests a save of its own. It has to be written and its file removed
        // first, or it would be taken for a save requested by the update.
        f.advance(500);
        ASSERT_TRUE(QFile::remove(f.savedPath())) << name;
        op(r);
        // Four times the save delay, so a late write would show up as well.
        f.advance(2000);
        EXPECT_FALSE(QFile::exists(f.savedPath())) << name;
    }
}

// Updates one of two records and reads both back, which catches an update that stores nothing as
// well as one that reaches the wrong record.
TEST(RegistryUpdates, FieldsStoredOnTheRecord)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
    r.addVideoDevice(makeDevice("L", 0x012D, 1, 0));
    // The last number, 42, is the current value that getVal returns below.
    FilterParam gain(FilterParamKey::Gain, UVCParameter{0, 0, 100, 42});
    r.updateDeviceUvcParams("K", {{FilterParamKey::Gain, gain}});
    const Filter bright(2, FilterKey::Bright, "Bright", {PresetFilterParam(FilterParamKey::Gain, 7, false)}, false,
                        false);
    r.updateDeviceFilter("K", {bright});
    r.updateDeviceCurrentFilter("K", FilterKey::Bright);
    r.updateDeviceGradingFilter("K", ColorGrading::Filter::JFilm);
    r.setReleaseNotesI18n("K", {{"en", "fixes"}});
    r.updateDeviceSdCardInfo("K", SDCardInfo{1000, 250, true});
    r.updateSupportRename("K", true);
    r.updateDevicePowerOnPosScreenshotPath("K", "/pics/k.png");
    // Copies the record out of the returned optional after all the updates; a copy taken earlier
    // would not show later ones.
    const auto k = *r.findVideoDeviceByKey("K");
    EXPECT_EQ(k.uvcParams().value(FilterParamKey::Gain).getVal(), 42);
    EXPECT_EQ(k.filters(), QList<Filter>{bright});
    EXPECT_EQ(k.currentFilter(), FilterKey::Bright);
    EXPECT_EQ(k.gradingFilter(), ColorGrading::Filter::JFilm);
    EXPECT_EQ(k.releaseNotesI18n().value("en"), "fixes");
    ASSERT_TRUE(k.sdCardInfo());
    // 250 is the second number given to SDCardInfo above.
    EXPECT_EQ(k.sdCardInfo()->usedSpace, 250);
    EXPECT_TRUE(k.supportRename());
    EXPECT_EQ(k.powerOnPosScreenshotPath(), "/pics/k.png");
    // The other record is untouched.
    const auto l = *r.findVideoDeviceByKey("L");
    EXPECT_TRUE(l.uvcParams().isEmpty());
    EXPECT_EQ(l.gradingFilter(), ColorGrading::Filter::Origin);
    EXPECT_FALSE(l.sdCardInfo());
}

// The controlled grading filter follows the controlled device's record and falls back to Origin
// when the key has no record.
TEST(RegistryUpdates, ControlledGradingFilter)
{
    RegistryFixture f;
    auto& r = f.make();
    auto d = makeDevice("K", 0x012D, 1, 0);
    // Set before the record is added, and different from Origin, so the fallback and the stored
    // value can be told apart.
    d.setGradingFilter(ColorGrading::Filter::Bleach);
    r.addVideoDevice(d);
    r.setControlledDevice({"absent", 0});
    // The choice of controlled device is applied after a delay; reading the filter without
    // advancing could still reflect the earlier choice.
    f.advance(500);
    EXPECT_EQ(r.controlledGradingFilter(), ColorGrading::Filter::Origin);
    r.setControlledDevice({"K", 0});
    f.advance(500);
    ASSERT_EQ(r.controlledDeviceKey(), "K");
    EXPECT_EQ(r.controlledGradingFilter(), ColorGrading::Filter::Bleach);
}

// Follows one Wi-Fi record, connected and with index 4, through a switch to USB, a repeated switch
// and a switch back. Each step relies on the state the previous one left.
TEST(RegistryUpdates, ConnectedTypeSequences)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    auto d = makeDevice("K", 0x012D, 2, 1, 4);
    // The network configuration is asked by product name, so this text appears in the logged call
    // at the end.
    d.setProductName("CAM");
    r.addVideoDevice(d);
    SignalRecorder rec(r);
    // The recorder gives the order of the signals; these spies add the state each one carried.
    QSignalSpy types(&r, &VideoDeviceManage::sigDeviceConnectedTypeChanged);
    QSignalSpy stas(&r, &VideoDeviceManage::sigDeviceConnectedStaChanged);
    // USB with state 1 but no cable: the type change carries state 1, then the state drops to 0.
    r.updateDeviceConnectedType("K", USB_CONNECTED, 0, false);
    EXPECT_EQ(rec.names, QStringList({"type", "sta"}));
    EXPECT_EQ(types.at(0).at(2).value<ConnectedSta>(), CONNECTED_STA_CONNECTED);
    EXPECT_EQ(stas.at(0).at(1).value<ConnectedSta>(), CONNECTED_STA_INITIAL);
    // The call passed index 0, which leaves the stored 4 alone and announces no index. In the
    // table above a call with 9 does announce one.
    EXPECT_EQ(r.findVideoDeviceByKey("K")->deviceIndex(), 4u);
    // Same type again: nothing, the index stays.
    rec.names.clear();
    // Index 8 is ignored because the type is unchanged.
    r.updateDeviceConnectedType("K", USB_CONNECTED, 8, false);
    EXPECT_TRUE(rec.names.isEmpty());
    EXPECT_EQ(r.findVideoDeviceByKey("K")->deviceIndex(), 4u);
    // Wi-Fi asks the network configuration for the state.
    f.log->calls.clear();
    r.updateDeviceConnectedType("K", WIFI_CONNECTED, 0, false);
    EXPECT_TRUE(f.log->calls.contains("updateConnSta CAM"));
}

// When a connected record drops to the initial state, the protection flag is cleared and announced
// first, so a listener to the state signal already finds the updated configuration.
TEST(RegistryUpdates, GimbalFlagsClearedBeforeStateSignal)
{
    RegistryFixture f;
    auto& r = f.make();
    auto d = makeDevice("K", 0x012D, 1, 1);
    DeviceCtrlConfig cfg;
    cfg.isGimbalProtect = true;
    d.setDeviceCtrlConfig(cfg);
    r.addVideoDevice(d);
    SignalRecorder rec(r);
    QSignalSpy ctrl(&r, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    r.updateDeviceConnectedSta("K", CONNECTED_STA_INITIAL);
    EXPECT_EQ(rec.names, QStringList({"ctrl", "sta"}));
    // The configuration carried by the signal already has the flag cleared, though the record was
    // added with it set.
    EXPECT_FALSE(ctrl.at(0).at(1).value<std::optional<DeviceCtrlConfig>>()->isGimbalProtect);
    rec.names.clear();
    r.updateDeviceConnectedSta("K", CONNECTED_STA_CONNECTED);
    r.updateDeviceConnectedSta("K", CONNECTED_STA_INITIAL);
    // With no flag left to clear, connecting and dropping again gives two state signals and no
    // ctrl.
    EXPECT_EQ(rec.names, QStringList({"sta", "sta"}));
}

// The config signal is sent on every one of the three calls, while the version signals follow only
// when the config differs from the stored one, including when it is removed.
TEST(RegistryUpdates, FirmwareSignals)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
    SignalRecorder rec(r);
    FirmwareConfig fw;
    fw.setFirmwareVersion("1.0");
    fw.setFirmwareVer(FirmwareModule(8), "2.0");
    r.updateDeviceFirewareConfig("K", fw);
    EXPECT_EQ(rec.names, QStringList({"fwConfig", "fwVersion", "fwNewest"}));
    rec.names.clear();
    // Same config again: only fwConfig is expected, because neither version changed.
    r.updateDeviceFirewareConfig("K", fw);
    EXPECT_EQ(rec.names, QStringList({"fwConfig"}));
    rec.names.clear();
    r.updateDeviceFirewareConfig("K", std::nullopt);
    EXPECT_EQ(rec.names, QStringList({"fwConfig", "fwVersion", "fwNewest"}));
}

// Adding a connected USB record announces its fields one by one, starts the fakes' work, sorts the
// list once and requests a single save.
TEST(RegistryReactions, NewUsbRecord)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    SignalRecorder rec(r);
    QSignalSpy sorted(&r, &VideoDeviceManage::sigVideoDevicesSorted);
    auto d = makeDevice("U", 0x012D, 1, 1, 5);
    d.setIsUsbInserted(true);
    // Drops what installing the fakes may have logged, so the counts below cover the add alone.
    f.log->calls.clear();
    r.addVideoDevice(d);
    // The index comes first, so it has been announced before listeners react to the type and
    // state.
    EXPECT_EQ(rec.names, QStringList({"index", "type", "sta", "usbInserted"}));
    EXPECT_EQ(f.log->calls.count("init U 1 5"), 2);
    EXPECT_EQ(f.log->calls.count("uvc U 1 5"), 2);
    EXPECT_EQ(sorted.count(), 1);
    // The write is due at exactly 500: nothing at 499, the file at 500. After its removal no
    // second write follows, so the several changes of one add share one save.
    f.advance(499);
    EXPECT_FALSE(QFile::exists(f.savedPath()));
    f.advance(1);
    EXPECT_TRUE(QFile::exists(f.savedPath()));
    QFile::remove(f.savedPath());
    f.advance(2000);
    EXPECT_FALSE(QFile::exists(f.savedPath()));
}

namespace {

// The two presets have different gains, 1 and 9, so a test can tell which of them was rewritten or
// matched.
const Filter kCustom(1, FilterKey::Custom, "Custom", {PresetFilterParam(FilterParamKey::Gain, 1, false)}, true, false);
const Filter kBright(2, FilterKey::Bright, "Bright", {PresetFilterParam(FilterParamKey::Gain, 9, false)}, false, false);

// Parameter whose current value is val; the range numbers are the same throughout and no test here
// reads them.
FilterParam param(FilterParamKey key, qint64 val)
{
    return FilterParam(key, UVCParameter{0, 0, 255, val});
}

}  // namespace

// A single changed parameter is merged into the stored map, and the current preset decides what
// else happens: Custom takes over the new value, Bright stays as defined, and no preset leads to a
// choice.
TEST(RegistryReactions, UvcChangeByCurrentPreset)
{
    struct Case {
        FilterKey current;
        qint64 customGain;  // the Custom preset's gain after the change
        QStringList announced;
    };
    // The gain changes to 77 in each row. With Custom current its preset gain goes from 1 to 77;
    // with Bright current it stays 1. With None, Custom is chosen but its gain also stays 1.
    const Case cases[] = {
        {FilterKey::Custom, 77, {}},
        {FilterKey::Bright, 1, {}},
        // No known preset: the match is chosen, here none, so Custom.
        {FilterKey::None, 1, {"currentFilter K 1"}},
    };
    for (const auto& c : cases) {
        RegistryFixture f;
        auto& r = f.make();
        f.installAll(r);
        auto d = makeDevice("K", 0x012D, 1, 0);
        d.setFilters({kCustom, kBright});
        d.setCurrentFilter(c.current);
        d.setUvcParams({{FilterParamKey::Zoom, param(FilterParamKey::Zoom, 3)}});
        r.addVideoDevice(d);
        // The whole log is compared below, so entries from installing the fakes and adding the
        // record must go first.
        f.log->calls.clear();
        r.onUvcParamChanged("K", FilterParamKey::Gain, param(FilterParamKey::Gain, 77));
        const auto k = *r.findVideoDeviceByKey("K");
        const int n = int(c.current);
        EXPECT_EQ(k.uvcParams().value(FilterParamKey::Gain).getVal(), 77) << n;
        // Zoom was stored before the change and must survive it, unlike in a full load, which
        // replaces the map.
        EXPECT_EQ(k.uvcParams().value(FilterParamKey::Zoom).getVal(), 3) << n;
        EXPECT_EQ(k.filters().at(0).getFilterParams().last().getValue(), c.customGain) << n;
        EXPECT_EQ(k.filters().at(1), kBright) << n;
        EXPECT_EQ(f.log->calls, c.announced) << n;
    }
}

// A change for an unknown key is logged and dropped; it neither creates a record nor reaches the
// existing one.
TEST(RegistryReactions, UvcChangeForUnknownKeyDropped)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    r.addVideoDevice(makeDevice("K", 0x012D, 1, 0));
    vn::test::LogCapture logs;
    r.onUvcParamChanged("absent", FilterParamKey::Gain, param(FilterParamKey::Gain, 5));
    EXPECT_TRUE(logs.contains("[UvcApply] abort, device not found"));
    EXPECT_TRUE(r.findVideoDeviceByKey("K")->uvcParams().isEmpty());
}

// A full load stores the new map, announces each parameter in it, then announces the matching
// preset.
TEST(RegistryReactions, UvcParamsLoaded)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    // The fake control needs the registry and its match set before the load, as it is consulted
    // while the load runs.
    f.control->registry = &r;
    f.control->matchKey = FilterKey::Bright;
    auto d = makeDevice("K", 0x012D, 1, 0);
    d.setFilters({kCustom, kBright});
    d.setUvcParams({{FilterParamKey::Zoom, param(FilterParamKey::Zoom, 3)}});
    r.addVideoDevice(d);
    f.log->calls.clear();
    const UvcMap loaded{{FilterParamKey::Gain, param(FilterParamKey::Gain, 9)},
                        {FilterParamKey::Hue, param(FilterParamKey::Hue, 4)}};
    r.onUvcParamsLoaded("K", loaded);
    const auto k = *r.findVideoDeviceByKey("K");
    // The loaded map replaces the stored one.
    EXPECT_EQ(k.uvcParams().keys().size(), 2);
    // Zoom was stored before but is not in the loaded map, so it is gone.
    EXPECT_FALSE(k.uvcParams().contains(FilterParamKey::Zoom));
    EXPECT_EQ(k.currentFilter(), FilterKey::Bright);
    // Every parameter is announced as a change; the first finds no known preset yet and
    // chooses one, the second sees Bright; then the matching preset once more.
    ASSERT_EQ(f.log->calls.size(), 4);
    // The parameters sit in a QHash, whose order is not defined, so the positions are checked by
    // prefix only and the exact entries are looked up below.
    EXPECT_TRUE(f.log->calls.at(0).startsWith("uvcChanged K "));
    EXPECT_EQ(f.log->calls.at(1), "currentFilter K 2");
    EXPECT_TRUE(f.log->calls.at(2).startsWith("uvcChanged K "));
    EXPECT_EQ(f.log->calls.at(3), "currentFilter K 2");
    // Gain is logged as key 3 with value 9, and Hue as key 6 with value 4.
    EXPECT_TRUE(f.log->calls.contains("uvcChanged K 3 9"));
    EXPECT_TRUE(f.log->calls.contains("uvcChanged K 6 4"));
}

// Without the fakes installed, a load still stores the parameters, but the preset becomes Custom.
TEST(RegistryReactions, NoUvcServiceStoresCustom)
{
    RegistryFixture f;
    auto& r = f.make();
    auto d = makeDevice("K", 0x012D, 1, 0);
    d.setFilters({kCustom, kBright});
    r.addVideoDevice(d);
    r.onUvcParamsLoaded("K", {{FilterParamKey::Gain, param(FilterParamKey::Gain, 9)}});
    const auto k = *r.findVideoDeviceByKey("K");
    EXPECT_EQ(k.uvcParams().value(FilterParamKey::Gain).getVal(), 9);
    // The loaded gain 9 equals that of the Bright preset, yet Custom is stored: the registry does
    // no matching of its own here.
    EXPECT_EQ(k.currentFilter(), FilterKey::Custom);
}
