/*
 * Builds four root-context rows for the settings area. Two publish what `instance()` returns and
 * have no release; the other two create their view model when the row is set and destroy it on
 * release. The global view model is also watched by a file-level QPointer, which the accessor and
 * the close step read.
 */
#include "SettingStartup.h"

#include "AppUpgradeVM.h"
#include "GlobalViewModel.h"
#include "LinkAppDownloadVM.h"
#include "RouteViewModel.h"

#include <QPointer>
#include <QQmlContext>

#include <memory>

namespace setting_vm {

namespace {
QPointer<GlobalViewModel> g_global;
}

using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    // Set and release are separate lambdas of one row, and a unique_ptr cannot be copied into
    // both. The shared_ptr gives them the same slot.
    auto sw = std::make_shared<std::unique_ptr<VnSwitchViewModel>>();
    auto global = std::make_shared<std::unique_ptr<GlobalViewModel>>();
    return {
        {qmlRow(8),
         [](QQmlContext* root) { root->setContextProperty(QStringLiteral("appUpgradeVM"), AppUpgradeVM::instance()); },
         {}},
        {qmlRow(9),
         [](QQmlContext* root) {
             root->setContextProperty(QStringLiteral("linkAppDownloadVM"), LinkAppDownloadVM::instance());
         },
         {}},
        {qmlRow(27),
         [sw](QQmlContext* root) {
             *sw = std::make_unique<VnSwitchViewModel>();
             root->setContextProperty(QStringLiteral("cppSwitchViewModel"), sw->get());
         },
         [sw] { sw->reset(); }},
        {qmlRow(28),
         [global](QQmlContext* root) {
             *global = std::make_unique<GlobalViewModel>();
             // Until this runs, and again after the release, the QPointer is null, so
             // `closingSetQuitting()` does nothing then.
             g_global = global->get();
             root->setContextProperty(QStringLiteral("cppGlobalViewModel"), global->get());
         },
         [global] { global->reset(); }},
    };
}

GlobalViewModel* globalViewModel()
{
    return g_global.data();
}

void closingSetQuitting()
{
    if (g_global)
        g_global->setAppQuitting(true);
}

}  // namespace setting_vm
