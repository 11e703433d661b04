// The view-model step: the root-context table set up in its order before any page loads,
// the access-only types' texts and the main window's width rule.
#include "AccountStartup.h"
#include "BeautyPerfStartup.h"
#include "GlobalSettingManage.h"
#include "InspirationStartup.h"
#include "LanguageManagerV2.h"
#include "QmlBoundary.h"
#include "VnTestSupport.h"

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using vn::startup::qmlAfterRow;
using vn::startup::QmlEntries;
using vn::startup::qmlRow;

namespace {

// Compiles the text and returns its root object, which the caller owns, or null when compiling or
// creation fails. A given `error` is overwritten on each call, so one string can serve several.
std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml, QString* error = nullptr)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (error)
        *error = component.errorString();
    // The error text was copied out above because the component, which holds it, is destroyed on
    // return.
    return object;
}

}  // namespace

// Entries of several areas, given in any order, run in the table's order; the owned view
// models go in the reverse order after the loop.
TEST(QmlBoundary, EntriesRunInTableOrderAndReleaseInReverse)
{
    QQmlEngine engine;
    QQmlEngine* enginePtr = &engine;
    std::vector<int> set;
    std::vector<int> released;
    // The callbacks run long after this lambda has returned, so `place` is captured by value,
    // while the two vectors are shared by reference and must outlive the step.
    auto entry = [&](int place) {
        return vn::startup::QmlEntry{place, [&set, place](QQmlContext*) { set.push_back(place); },
                                     [&released, place] { released.push_back(place); }};
    };
    // A row's place is ten times its number, and an after-row place falls five later: row 21 gives
    // 215, between 210 and 220. The groups are deliberately out of order, both among themselves
    // and inside, so passing them through unsorted would start with 320.
    vn::startup::Step step = qml_boundary::viewModels(
        enginePtr, {QmlEntries{entry(qmlRow(32)), entry(qmlRow(6))}, QmlEntries{entry(qmlRow(18))},
                    QmlEntries{entry(qmlAfterRow(21)), entry(qmlRow(3)), entry(qmlRow(35)), entry(qmlRow(22))}});
    ASSERT_TRUE(step.start());
    EXPECT_EQ(set, (std::vector<int>{30, 60, 180, 215, 220, 320, 350}));
    step.stop();
    EXPECT_EQ(released, (std::vector<int>{350, 320, 220, 215, 180, 60, 30}));
    step.stop();  // a second stop releases nothing twice
    EXPECT_EQ(released.size(), 7u);
}

// The real rows of the built view models and the table's own entries: a page reads every
// one of them from its first binding, and the access-only types refuse with the table's text.
TEST(QmlBoundary, PageReadsEveryRowFromItsFirstBinding)
{
    vn::test::PrivateHome home;
    QQmlEngine engine;
    QQmlEngine* enginePtr = &engine;
    // The types must be registered before the probe is compiled, since an import of an unknown
    // module makes creation fail.
    qml_boundary::registerValueTypesAndLanguage();
    vn::startup::Step step = qml_boundary::viewModels(
        enginePtr, {inspiration::rows(), qml_boundary::ownEntries(), beauty_perf::rows(), account_vm::rows()});
    ASSERT_TRUE(step.start());

    QString error;
    // typeof turns a missing context name into "undefined" instead of throwing, so a failure below
    // names the index of the missing row. The blur flag is read bare, so it has to exist when the
    // binding first runs.
    auto probe = create(engine, R"(
import QtQml
import ListItemConfig 1.0
import DevicePlacement 1.0
import ColorGrading 1.0
import LanguageManager 1.0
import com.yourcompany.settings 1.0
QtObject {
    property var first: [typeof loginVM, typeof registerVM, typeof accountVM, typeof beautyFileterVM,
                         typeof perfStatusVM, typeof inspirationSceneVM, typeof VnGlobalSignalSlot,
                         backgroundBlurAvailable, DevicePlacement.Inverted, GradingFilter.JFilm]
    property ListItemConfig item: ListItemConfig {}
    property GlobalSettingInfo info: GlobalSettingInfo {}
    property var language: LanguageManager
    property var settings: GlobalSettingManage
}
)",
                        &error);
    ASSERT_TRUE(probe) << error.toStdString();
    const QVariantList first = probe->property("first").toList();
    ASSERT_EQ(first.size(), 10);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(first[i].toString(), QStringLiteral("object")) << i;
    // Compared as a variant, because toBool() would also give false for an undefined value.
    EXPECT_EQ(first[7], QVariant(false));
    EXPECT_EQ(first[8].toInt(), 2);
    EXPECT_EQ(first[9].toInt(), 3);
    EXPECT_NE(probe->property("item").value<QObject*>(), nullptr);
    EXPECT_NE(probe->property("info").value<QObject*>(), nullptr);
    // QML gets the program's one instance of each singleton.
    EXPECT_EQ(probe->property("language").value<QObject*>(), LanguageManagerV2::getInstance());
    EXPECT_EQ(probe->property("settings").value<QObject*>(), GlobalSettingManage::Instance());

    // Module and type names are separate columns because they can differ: GradingFilter comes from
    // the ColorGrading module.
    const struct {
        const char* import;
        const char* type;
        const char* text;
    } refused[] = {
        {"ListItemConfig", "ListItemConfigList", "Cannot create QList<ListItemConfig*> in QML"},
        {"DevicePlacement", "DevicePlacement", "DevicePlacement enum access only"},
        {"ColorGrading", "GradingFilter", "GradingFilter enum access only"},
    };
    for (const auto& r : refused) {
        const QByteArray qml =
            QByteArray("import QtQml\nimport ") + r.import + " 1.0\nQtObject { property var x: " + r.type + " {} }\n";
        // A null object alone could come from a mere typing error in the text, so the message is
        // checked too.
        EXPECT_FALSE(create(engine, qml, &error)) << r.type;
        EXPECT_TRUE(error.contains(QString::fromLatin1(r.text))) << error.toStdString();
    }

    // Lookup by name succeeds only for a type registered under exactly this spelling, and the list
    // needs its own entry.
    EXPECT_TRUE(QMetaType::fromName("DeviceModuleConfig").isValid());
    EXPECT_TRUE(QMetaType::fromName("QList<DeviceModuleConfig>").isValid());
    // The probe's bindings refer to the context objects, so it goes before the step releases them.
    probe.reset();
    step.stop();
}

// The request is a change added to the current width, not a new width. A result below the minimum
// is refused whole rather than clamped: 1440 - 317 = 1123 leaves the window at 1440, while 1440 -
// 316 = 1124 is accepted.
TEST(QmlBoundary, WidthRequestNeverGoesBelowTheMinimum)
{
    // The window is never shown, so width() reports a resize at once, without waiting for a window
    // system.
    QWindow window;
    window.setMinimumWidth(1124);
    window.resize(1440, 760);
    EXPECT_FALSE(qml_boundary::applyWidthRequest(&window, -10000));
    EXPECT_EQ(window.width(), 1440);
    EXPECT_FALSE(qml_boundary::applyWidthRequest(&window, -317));
    EXPECT_EQ(window.width(), 1440);
    EXPECT_TRUE(qml_boundary::applyWidthRequest(&window, -316));
    EXPECT_EQ(window.width(), 1124);
    EXPECT_EQ(window.height(), 760);
    // Growth starts from the width left by the previous request: 1124 + 200 = 1324, not 1640.
    EXPECT_TRUE(qml_boundary::applyWidthRequest(&window, 200));
    EXPECT_EQ(window.width(), 1324);
}
