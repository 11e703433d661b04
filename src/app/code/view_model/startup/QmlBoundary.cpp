/*
 * Merges the QML entries of all areas into one sorted table and runs it as a single start-up step,
 * undoing it in reverse when the step stops. It also contributes entries of its own, mostly type
 * registrations that set no context property and need no release. Value types and the language
 * singleton are registered by a separate call, and a small helper resizes the main window within
 * its minimum width.
 */
#include "QmlBoundary.h"

#include "ColorGradingFilter.h"
#include "DeviceModuleConfig.h"
#include "DevicePlacement.h"
#include "GlobalSettingInfo.h"
#include "GlobalSettingManage.h"
#include "LanguageManagerV2.h"
#include "ListItemConfig.h"
#include "VnGlobalSignalSlot.h"

#include <QMetaType>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWindow>
#include <QtQml>

#include <algorithm>
#include <memory>

namespace qml_boundary {

namespace {

// Its owner deletes it, never the engine.
QObject* languageSingleton(QQmlEngine*, QJSEngine*)
{
    LanguageManagerV2* language = LanguageManagerV2::getInstance();
    // By default the engine takes over an object that a singleton provider returns and deletes it
    // when the engine is destroyed.
    QJSEngine::setObjectOwnership(language, QJSEngine::CppOwnership);
    return language;
}

}  // namespace

using vn::startup::qmlAfterRow;
using vn::startup::QmlEntries;
using vn::startup::QmlEntry;
using vn::startup::qmlRow;

QmlEntries ownEntries()
{
    return {
        {qmlRow(7),
         [](QQmlContext* root) { root->setContextProperty(QStringLiteral("backgroundBlurAvailable"), false); },
         {}},
        {qmlAfterRow(21),
         [](QQmlContext*) {
             qmlRegisterType<ListItemConfig>("ListItemConfig", 1, 0, "ListItemConfig");
             qRegisterMetaType<QList<ListItemConfig*>>("QList<ListItemConfig*>");
             // Uncreatable registrations expose just the enums of a meta-object. A page that tries
             // to create the type gets the given text as its error.
             qmlRegisterUncreatableMetaObject(ListItemConfig::staticMetaObject, "ListItemConfig", 1, 0,
                                              "ListItemConfigList", QString::fromLatin1(kListItemConfigListText));
             qmlRegisterUncreatableMetaObject(DevicePlacement::staticMetaObject, "DevicePlacement", 1, 0,
                                              "DevicePlacement", QString::fromLatin1(kDevicePlacementText));
         },
         {}},
        {qmlAfterRow(24),
         [](QQmlContext*) {
             qmlRegisterUncreatableMetaObject(ColorGrading::staticMetaObject, "ColorGrading", 1, 0, "GradingFilter",
                                              QString::fromLatin1(kGradingFilterText));
         },
         {}},
        {qmlAfterRow(26),
         [](QQmlContext*) {
             qmlRegisterType<GlobalSettingInfo>("com.yourcompany.settings", 1, 0, "GlobalSettingInfo");
             qmlRegisterSingletonInstance("com.yourcompany.settings", 1, 0, "GlobalSettingManage",
                                          GlobalSettingManage::Instance());
         },
         {}},
        {qmlRow(30),
         [](QQmlContext* root) {
             root->setContextProperty(QStringLiteral("VnGlobalSignalSlot"), VnGlobalSignalSlot::instance());
         },
         {}},
    };
}

void registerValueTypesAndLanguage()
{
    qRegisterMetaType<DeviceModuleConfig>("DeviceModuleConfig");
    qRegisterMetaType<QList<DeviceModuleConfig>>("QList<DeviceModuleConfig>");
    qmlRegisterSingletonType<LanguageManagerV2>("LanguageManager", 1, 0, "LanguageManager", &languageSingleton);
}

bool applyWidthRequest(QWindow* window, int widthDelta)
{
    // With a width of 1000 and a minimum of 800, a delta of -150 resizes to 850, while -250 would
    // give 750 and is refused with the window unchanged.
    const int width = window->width() + widthDelta;
    if (width < window->minimumWidth())
        return false;
    window->resize(width, window->height());
    return true;
}

vn::startup::Step viewModels(QQmlEngine*& engine, std::vector<QmlEntries> parts)
{
    // The table is shared by the start and stop lambdas, so whatever the entries captured lives as
    // long as the step does.
    auto table = std::make_shared<QmlEntries>();
    for (auto& part : parts)
        for (auto& entry : part)
            table->push_back(std::move(entry));
    // Stable: entries of one place keep the order their area gave them.
    std::stable_sort(table->begin(), table->end(),
                     [](const QmlEntry& a, const QmlEntry& b) { return a.place < b.place; });
    // Counts the entries already set up, so that stopping releases those and no others.
    auto done = std::make_shared<size_t>(0);
    return {kViewModels,
            [&engine, table, done] {
                // The engine pointer is captured by reference and read only here, so it may still
                // be null when the step is built but must be set before the step starts.
                QQmlContext* root = engine->rootContext();
                for (auto& entry : *table) {
                    if (entry.set)
                        entry.set(root);
                    ++*done;
                }
                return true;
            },
            [table, done] {
                while (*done > 0) {
                    // Counting down before the call makes the last entry go first and leaves zero
                    // at the end, so a second stop releases nothing.
                    --*done;
                    if (auto& release = (*table)[*done].release)
                        release();
                }
            }};
}

}  // namespace qml_boundary
