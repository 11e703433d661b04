// The image-parameters view model over the real registry and capability table: groups
// per model, the row maps, device reports, writes, row lookup, filter presets and a
// language switch. Expected values come from the page's own tables, written out here.
#include "FakeUvcPeers.h"
#include "LanguageManagerV2.h"
#include "UvcConfigVM.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using K = FilterParamKey;

// Marks translated text with "[de]", so a label that went through translation can be told from its
// source text. A null string for a different context tells Qt that nothing was found there, and
// the lookup goes on.
class MarkingTranslator final : public QTranslator {
public:
    // A QTranslator with no loaded file counts as empty, and installTranslator reports failure for
    // an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "VANTRELSTUDIO" ? QStringLiteral("[de]") + QString::fromUtf8(source) : QString();
    }
};

// The view model gives its groups as key numbers, so the enum values are converted: EV and Gain
// become 2 and 3.
QList<int> ints(std::initializer_list<K> keys)
{
    QList<int> out;
    for (K k : keys)
        out << int(k);
    return out;
}

// Keeps the order of the rows, so a test can check a row's position as well as its presence.
QStringList rowKeys(const QVariantList& rows)
{
    QStringList out;
    for (const QVariant& r : rows)
        out << r.toMap().value("key").toString();
    return out;
}

// An absent key gives an empty map, whose fields then read as 0, false or an empty string.
QVariantMap rowOf(const QVariantList& rows, const QString& key)
{
    for (const QVariant& r : rows)
        if (r.toMap().value("key").toString() == key)
            return r.toMap();
    return {};
}

// The row the page expects for a parameter, from the page's field tables.
QVariantMap expectedRow(int id, const char* key, const char* label, qint64 val, qint64 min, qint64 max, bool isAuto,
                        bool isShowAuto, const char* unit)
{
    // These nine fields are common to the rows. Tests insert a row's own display fields
    // afterwards, and because whole maps are compared, a field too many fails just like one
    // missing.
    return {{"id", id},   {"key", key}, {"label", label},           {"isAuto", isAuto}, {"min", min},
            {"max", max}, {"val", val}, {"isShowAuto", isShowAuto}, {"unit", unit}};
}

// No two parameters share a value, so a row filled from the wrong parameter shows up. EV,
// WhiteBalance and Focus are the automatic ones. Roll, Tilt and Zoom are left out.
QHash<K, FilterParam> fullTable()
{
    return {{K::Brightness, param(K::Brightness, 10, -64, 64)},
            {K::Contrast, param(K::Contrast, 20, 0, 95)},
            {K::EV, param(K::EV, -1, -3, 3, true)},
            {K::Gain, param(K::Gain, 37, 0, 100)},
            {K::Sharpness, param(K::Sharpness, 5, 0, 7)},
            {K::Saturation, param(K::Saturation, 60, 0, 100)},
            {K::Hue, param(K::Hue, -4, -40, 40)},
            {K::WhiteBalance, param(K::WhiteBalance, 4600, 2800, 6500, true)},
            {K::BacklightContrast, param(K::BacklightContrast, 1, 0, 2)},
            {K::Focus, param(K::Focus, 300, 0, 1023, true)}};
}

}  // namespace

TEST(UvcConfigVM, GroupsFollowModelAndCapability)
{
    // The lists are compared in order, and a key may stand in several of them: EV is in both
    // effect and exposure.
    struct Case {
        quint32 pid;
        QList<int> effect, exposure, colour, advanced, focus;
    };
    const QList<int> effectAll =
        ints({K::EV, K::Gain, K::WhiteBalance, K::Brightness, K::Contrast, K::Hue, K::Saturation});
    const QList<int> colour = ints({K::WhiteBalance, K::Brightness, K::Contrast, K::Hue, K::Saturation});
    // The models differ in where keys go. 0x0116 keeps Sharpness and BacklightContrast under
    // colour and has no advanced group, while the others put Sharpness under advanced. 0x00DD and
    // 0x0126 have no focus group, 0x0151 has no Gain, and neither 0x0151 nor 0x0144 has
    // BacklightContrast.
    const Case cases[] = {
        {0x0116,
         effectAll,
         ints({K::EV, K::Gain}),
         ints({K::WhiteBalance, K::Brightness, K::Contrast, K::Hue, K::Saturation, K::Sharpness, K::BacklightContrast}),
         {},
         ints({K::Focus})},
        {0x00DD, effectAll, ints({K::EV, K::Gain}), colour, ints({K::Sharpness, K::BacklightContrast}), {}},
        {0x0126, effectAll, ints({K::EV, K::Gain}), colour, ints({K::Sharpness, K::BacklightContrast}), {}},
        {0x0151, ints({K::EV, K::WhiteBalance, K::Brightness, K::Contrast, K::Hue, K::Saturation}), ints({K::EV}),
         colour, ints({K::Sharpness}), ints({K::Focus})},
        {0x0144, effectAll, ints({K::EV, K::Gain}), colour, ints({K::Sharpness}), ints({K::Focus})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.pid, 16).toStdString());
        // The camera reports no parameters here, so the groups must come from the model alone.
        UvcRig rig(c.pid);
        UvcConfigVM vm(rig.registry, &rig.peers);
        EXPECT_EQ(vm.effectUvcParamKeys(), c.effect);
        EXPECT_EQ(vm.exposureParamKeys(), c.exposure);
        EXPECT_EQ(vm.colorParamKeys(), c.colour);
        EXPECT_EQ(vm.advanceUvcParamKeys(), c.advanced);
        EXPECT_EQ(vm.focusParamKeys(), c.focus);
        // Each row list holds one row per key, in the key order.
        EXPECT_EQ(vm.effectUvcParamList().size(), c.effect.size());
        EXPECT_EQ(vm.colorParamList().size(), c.colour.size());
        EXPECT_EQ(vm.advanceUvcParamList().size(), c.advanced.size());
        EXPECT_EQ(vm.focusParamList().size(), c.focus.size());
        // The parameter model holds the effect keys, by English name, all numbers 0.
        FilterParamsModel* model = vm.effectUvcParamsModel();
        // Stops the test on a wrong row count, since the loop below indexes rows by the expected
        // keys.
        ASSERT_EQ(model->rowCount(), c.effect.size());
        for (int i = 0; i < c.effect.size(); ++i) {
            EXPECT_EQ(model->data(model->index(i), FilterParamsModel::KeyRole).toString(),
                      FilterParam::getStrByKey(K(c.effect[i])));
            EXPECT_EQ(model->data(model->index(i), FilterParamsModel::ValueRole).toLongLong(), 0);
        }
        // With no focus group, focus counts as automatic. A focus group whose parameter is
        // automatic gives the same answer.
        if (c.focus.isEmpty())
            EXPECT_TRUE(vm.focusIsAuto());
    }
}

TEST(UvcConfigVM, RowsCarryTheDisplayFields)
{
    // On 0x0116 the effect, colour and focus lists together show all ten parameters of the table,
    // so one camera covers every row checked here.
    UvcRig rig(0x0116, fullTable());
    UvcConfigVM vm(rig.registry, &rig.peers);

    auto ev = expectedRow(2, "EV", "Explosure", -1, -3, 3, true, true, "EV");
    ev.insert("bottomSpacing", 12);
    auto gain = expectedRow(3, "Gain", "ExplosureGain", 37, 0, 100, false, false, "");
    gain.insert("hideLabel", false);
    gain.insert("compactMode", true);
    // Refers to another row by its key string, so it has to stay equal to the "key" of the EV row.
    gain.insert("followAutoFrom", "EV");
    auto wb = expectedRow(7, "WhiteBalance", "WhiteBalance", 4600, 2800, 6500, true, true, "K");
    // Positions run upwards from 0.0 to 1.0, and the list comparison depends on that order.
    const auto stop = [](double p, const char* c) { return QVariantMap{{"position", p}, {"color", c}}; };
    wb.insert("gradientStops", QVariantList{stop(0.0, "#7DCBFF"), stop(0.2404, "#B9EFFF"), stop(0.5034, "#EDFFED"),
                                            stop(0.7618, "#F4E3B9"), stop(1.0, "#FF9781")});
    auto bright = expectedRow(0, "Brightness", "Brightness", 10, -64, 64, false, false, "");
    bright.insert("reverseGradientInDark", true);
    auto contrast = expectedRow(1, "Contrast", "Contrast", 20, 0, 95, false, false, "");
    contrast.insert("reverseGradient", true);
    auto hue = expectedRow(6, "Hue", "ColorTone", -4, -40, 40, false, false, "");
    hue.insert("flatGradient", true);
    auto sat = expectedRow(5, "Saturation", "Saturation", 60, 0, 100, false, false, "");
    sat.insert("reverseGradient", true);
    auto sharp = expectedRow(4, "Sharpness", "Clearity", 5, 0, 7, false, false, "");
    sharp.insert("reverseGradient", true);
    auto backlight = expectedRow(8, "BacklightContrast", "BacklightContrast", 1, 0, 2, false, false, "");
    backlight.insert("reverseGradient", true);
    auto focus = expectedRow(11, "Focus", "Focus", 300, 0, 1023, true, true, "");
    focus.insert("leftText", "Far");
    focus.insert("rightText", "Near");
    focus.insert("showValueEditor", false);
    focus.insert("flatGradient", true);

    // The row for EV is the same map in the effect and exposure lists, and WhiteBalance is the
    // same in effect and colour.
    EXPECT_EQ(vm.effectUvcParamList(), (QVariantList{ev, gain, wb, bright, contrast, hue, sat}));
    EXPECT_EQ(vm.exposureParamList(), (QVariantList{ev, gain}));
    EXPECT_EQ(vm.colorParamList(), (QVariantList{wb, bright, contrast, hue, sat, sharp, backlight}));
    EXPECT_EQ(vm.focusParamList(), QVariantList{focus});
    // EV is automatic in the table and Gain is not, so the exposure flag follows EV.
    EXPECT_TRUE(vm.exposureIsAuto());
    EXPECT_TRUE(vm.focusIsAuto());
}

TEST(UvcConfigVM, AnUnreportedParameterShowsZeros)
{
    // Brightness alone is reported. The model still puts EV and Focus in its groups, so their rows
    // exist without any values behind them.
    UvcRig rig(0x0144, {{K::Brightness, param(K::Brightness, 10)}});
    UvcConfigVM vm(rig.registry, &rig.peers);
    auto ev = expectedRow(2, "EV", "Explosure", 0, 0, 0, false, false, "EV");
    ev.insert("bottomSpacing", 12);
    EXPECT_EQ(rowOf(vm.effectUvcParamList(), "EV"), ev);
    EXPECT_FALSE(vm.exposureIsAuto());
    // With the full table this field is true for Focus. Without a report there is no automatic
    // mode to offer, so it turns false.
    EXPECT_FALSE(rowOf(vm.focusParamList(), "Focus").value("isShowAuto").toBool());
}

TEST(UvcConfigVM, ReportsOfTheControlledDeviceReplaceTheirRows)
{
    UvcRig rig(0x0144, fullTable());
    // Same product id as the controlled camera, so only the device key can tell their reports
    // apart.
    VideoDeviceInfo other = makeDevice("OTHER", 0x0144, 1, 1, 5);
    rig.registry->addVideoDevice(other);
    UvcConfigVM vm(rig.registry, &rig.peers);
    QSignalSpy effect(&vm, &UvcConfigVM::effectUvcParamsChanged);
    QSignalSpy exposure(&vm, &UvcConfigVM::exposureParamsChanged);
    QSignalSpy colour(&vm, &UvcConfigVM::colorParamsChanged);

    // EV sits in two groups, so one report must update both lists and signal each once, while
    // colour stays silent. It also turns automatic off, which flips exposureIsAuto from the
    // table's true to false.
    emit rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 2, -3, 3, false));
    EXPECT_EQ(effect.count(), 1);
    EXPECT_EQ(exposure.count(), 1);
    EXPECT_EQ(colour.count(), 0);
    EXPECT_EQ(rowOf(vm.effectUvcParamList(), "EV").value("val").toLongLong(), 2);
    EXPECT_EQ(rowOf(vm.exposureParamList(), "EV").value("val").toLongLong(), 2);
    EXPECT_FALSE(vm.exposureIsAuto());
    // The row is replaced in place: EV stays first instead of moving to the end.
    EXPECT_EQ(rowKeys(vm.effectUvcParamList()).indexOf("EV"), 0);

    // Taken after the EV report, so the comparison below shows that reports from the other camera
    // changed nothing.
    const QVariantList before = vm.effectUvcParamList();
    effect.clear();
    emit rig.peers.sigUvcParamChanged("OTHER", K::EV, param(K::EV, -3));
    emit rig.peers.sigUvcParamChanged("OTHER", K::Brightness, param(K::Brightness, 99));
    EXPECT_EQ(effect.count(), 0);
    EXPECT_EQ(vm.effectUvcParamList(), before);

    // A key in no group changes no row.
    emit rig.peers.sigUvcParamChanged("CAM", K::Roll, param(K::Roll, 1));
    EXPECT_EQ(effect.count(), 0);
}

TEST(UvcConfigVM, WritesGoToTheDeviceLayerUnchanged)
{
    UvcRig rig(0x0144, fullTable());
    UvcConfigVM vm(rig.registry, &rig.peers);
    const QVariantList before = vm.effectUvcParamList();
    rig.peers.calls.clear();
    // Names become key numbers: Tilt is 18, Zoom 10 and EV 2. Tilt and Zoom belong to no group and
    // have no entry in the table, yet they are still sent, with the value as given.
    vm.changeUvcParam("Tilt", 5, false);
    // Leaving out the last argument means not automatic, hence the 0 that ends "param CAM 10 150
    // 0".
    vm.changeUvcParam("Zoom", 150);
    vm.changeUvcParam("EV", -2, true);
    vm.commitSonixParam("Brightness");
    EXPECT_EQ(rig.peers.calls,
              (QStringList{"param CAM 18 5 0", "param CAM 10 150 0", "param CAM 2 -2 1", "commit CAM 0"}));
    // A write does not touch the rows. They change when the device layer reports the new value
    // through sigUvcParamChanged, so the page shows what the camera took.
    EXPECT_EQ(vm.effectUvcParamList(), before);
}

TEST(UvcConfigVM, WithoutAControlledDeviceOnlyWarnings)
{
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    FakeUvcPeers peers;
    UvcConfigVM vm(&registry, &peers);
    // Created after the view model, so it captures what the three calls below log and nothing from
    // construction.
    vn::test::LogCapture log;
    vm.changeUvcParam("Brightness", 3, true);
    vm.commitSonixParam("Hue");
    vm.changeActiveFilterKey("Bright");
    EXPECT_TRUE(peers.calls.isEmpty());
    EXPECT_EQ(log.count("[UvcConfigVM] changeUvcParam ignored, no controlled device, key: Brightness | value: 3 | "
                        "isAuto: true",
                        QtWarningMsg),
              1);
    EXPECT_EQ(log.count("[UvcConfigVM] commitSonixParam ignored, no controlled device, key: Hue", QtWarningMsg), 1);
    // With no controlled camera there is no model to choose groups by, so the key list is empty
    // rather than a default set.
    EXPECT_TRUE(vm.effectUvcParamKeys().isEmpty());
    EXPECT_TRUE(vm.activeFilterKey().isEmpty());
}

TEST(UvcConfigVM, RowLookupSearchesEffectAdvancedAndFocus)
{
    UvcRig rig(0x0116, fullTable());
    UvcConfigVM vm(rig.registry, &rig.peers);
    // The argument is the key number that rows carry as "id": 7 is WhiteBalance, 11 is Focus.
    EXPECT_EQ(vm.getParamByKeyFromList(7).toMap(), rowOf(vm.effectUvcParamList(), "WhiteBalance"));
    EXPECT_EQ(vm.getParamByKeyFromList(11).toMap(), rowOf(vm.focusParamList(), "Focus"));
    // BacklightContrast sits in the colour group only on this model.
    EXPECT_FALSE(vm.getParamByKeyFromList(8).isValid());
    // Sharpness (4) is also under colour alone on 0x0116, and Tilt (18) is in no group. An invalid
    // QVariant is the answer for a key that is not found.
    EXPECT_FALSE(vm.getParamByKeyFromList(4).isValid());
    EXPECT_FALSE(vm.getParamByKeyFromList(18).isValid());

    // 0x00DD has BacklightContrast under advanced, so the id that found nothing above now finds a
    // row.
    UvcRig dd(0x00DD, fullTable());
    UvcConfigVM vm2(dd.registry, &dd.peers);
    EXPECT_EQ(vm2.getParamByKeyFromList(8).toMap(), rowOf(vm2.advanceUvcParamList(), "BacklightContrast"));
}

TEST(UvcConfigVM, FilterPresetsAndTheActiveOne)
{
    // The filters are set through the edit hook because the view model reads them from a device
    // that is already registered.
    UvcRig rig(0x0144, {}, "CAM", [](VideoDeviceInfo& d) {
        Filter def(1, FilterKey::Default, "Default", {}, false, true);
        def.setImg("qrc:res2/filter/default.png");
        Filter custom(2, FilterKey::Custom, "Custom", {}, true, false);
        custom.setImg("qrc:res2/filter/custom.png");
        Filter vivid(3, FilterKey::Vivid, "Vivid", {}, false, false);
        vivid.setImg("qrc:res2/filter/vivid.png");
        d.setFilters({def, custom, vivid});
        d.setCurrentFilter(FilterKey::Default);
    });
    VideoDeviceInfo other = makeDevice("OTHER", 0x0144, 1, 1, 5);
    rig.registry->addVideoDevice(other);
    UvcConfigVM vm(rig.registry, &rig.peers);
    const QVariantList expected{
        QVariantMap{{"buttonKey", "Default"},
                    {"bgImageSource", "qrc:res2/filter/default.png"},
                    {"bottomTagText", "Default"},
                    {"topRightTagText", ""},
                    {"iconSize", 80}},
        QVariantMap{{"buttonKey", "Custom"},
                    {"bgImageSource", "qrc:res2/filter/custom.png"},
                    {"bottomTagText", ""},
                    {"topRightTagText", ""},
                    {"iconSize", 20}},
        QVariantMap{{"buttonKey", "Vivid"},
                    {"bgImageSource", "qrc:res2/filter/vivid.png"},
                    {"bottomTagText", "Vivid"},
                    {"topRightTagText", ""},
                    {"iconSize", 80}},
    };
    ASSERT_EQ(vm.filterGroupData().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QVariantMap got = vm.filterGroupData().at(i).toMap();
        const QVariantMap want = expected.at(i).toMap();
        // A QMap returns its keys sorted, so this compares the sets of fields whatever order they
        // were inserted in.
        EXPECT_EQ(got.keys(), want.keys());
        for (const QString& field : want.keys())
            EXPECT_EQ(got.value(field).toString(), want.value(field).toString()) << i << " " << field.toStdString();
        // The loop above compares text, where "80" and 80 are alike, so the type is checked on its
        // own.
        EXPECT_EQ(got.value("iconSize").typeId(), QMetaType::Int);
    }
    EXPECT_EQ(vm.activeFilterKey(), "Default");

    QSignalSpy active(&vm, &UvcConfigVM::activeFilterKeyChanged);
    rig.peers.calls.clear();
    vm.changeActiveFilterKey("Custom");
    // Sepia is not among this camera's three filters, yet it is sent all the same. For each change
    // the current filter is set first and then applied.
    vm.changeActiveFilterKey("Sepia");
    EXPECT_EQ(rig.peers.calls, (QStringList{"current CAM 1", "apply CAM 1", "current CAM 7", "apply CAM 7"}));
    // As with parameters, the request alone does not move the active key; it waits for the
    // device's report.
    EXPECT_EQ(vm.activeFilterKey(), "Default");

    emit rig.peers.sigCurrentFilterChanged("OTHER", FilterKey::Bright);
    EXPECT_EQ(active.count(), 0);
    emit rig.peers.sigCurrentFilterChanged("CAM", FilterKey::Custom);
    // The repeated report finds Custom already active, so the signal count stays at 1.
    emit rig.peers.sigCurrentFilterChanged("CAM", FilterKey::Custom);
    EXPECT_EQ(vm.activeFilterKey(), "Custom");
    EXPECT_EQ(active.count(), 1);
}

TEST(UvcConfigVM, LanguageSwitchRetranslatesEveryRow)
{
    UvcRig rig(0x0144, fullTable());
    UvcConfigVM vm(rig.registry, &rig.peers);
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The view model translates again on this signal, so it has to be emitted while the translator
    // is installed.
    emit LanguageManagerV2::getInstance()->languageChanged();
    // Removed before the checks, which shows that rows keep their translated text and do not look
    // it up at each read.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(rowOf(vm.effectUvcParamList(), "EV").value("label").toString(), "[de]Explosure");
    EXPECT_EQ(rowOf(vm.advanceUvcParamList(), "Sharpness").value("label").toString(), "[de]Clearity");
    EXPECT_EQ(rowOf(vm.colorParamList(), "Hue").value("label").toString(), "[de]ColorTone");
    // The focus row has texts at both ends besides its label, and these must be translated too.
    const QVariantMap focus = rowOf(vm.focusParamList(), "Focus");
    EXPECT_EQ(focus.value("label").toString(), "[de]Focus");
    EXPECT_EQ(focus.value("leftText").toString(), "[de]Far");
    EXPECT_EQ(focus.value("rightText").toString(), "[de]Near");
}

TEST(UvcConfigVM, AnUnknownControlledDeviceChangesNothing)
{
    // 0x0116 has a grouping unlike the other tested models, with an empty advanced group and
    // Sharpness under colour, so a switch to another model's groups would show in both comparisons
    // below.
    UvcRig rig(0x0116, fullTable());
    UvcConfigVM vm(rig.registry, &rig.peers);
    const QVariantList colour = vm.colorParamList();
    const QList<int> advanced = vm.advanceUvcParamKeys();
    QSignalSpy keys(&vm, &UvcConfigVM::effectUvcParamKeysChanged);
    // Emitted directly, with a key the registry does not hold as the new device and the rig's
    // camera as the old one. The view model cannot look the new one up and must keep its present
    // groups and rows, without a signal.
    emit rig.registry->controlledDeviceChanged({"NOPE", 9}, {"CAM", 4});
    EXPECT_EQ(keys.count(), 0);
    EXPECT_EQ(vm.colorParamList(), colour);
    EXPECT_EQ(vm.advanceUvcParamKeys(), advanced);
}
