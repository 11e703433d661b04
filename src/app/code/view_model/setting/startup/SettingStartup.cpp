/*
 * Builds the settings area's four root-context rows through the row helpers, which keep each view
 * model and delete it on release. The global view model is also noted in a QPointer as its row
 * makes it, so the accessor and the close step reach it without owning it.
 */
#include "SettingStartup.h"

#include "AppUpgradeVM.h"
#include "GlobalViewModel.h"
#include "LinkAppDownloadVM.h"
#include "RouteViewModel.h"
#include "VmRows.h"

#include <QPointer>

namespace setting_vm {

namespace {
QPointer<GlobalViewModel> g_global;
}

using vn::startup::installedRow;
using vn::startup::madeRow;
using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    return {
        installedRow(qmlRow(8), QStringLiteral("appUpgradeVM"),
                     [] { return std::make_unique<AppUpgradeVM>(AppUpgradeMgr::instance()); }),
        installedRow(qmlRow(9), QStringLiteral("linkAppDownloadVM"),
                     [] { return std::make_unique<LinkAppDownloadVM>(LinkAppDownloadVM::programOptions()); }),
        madeRow(qmlRow(27), QStringLiteral("cppSwitchViewModel"), [] { return new VnSwitchViewModel(); }),
        madeRow(qmlRow(28), QStringLiteral("cppGlobalViewModel"),
                [] {
                    auto* global = new GlobalViewModel();
                    // The row deletes the object through its own pointer. This QPointer turns null
                    // by itself at that moment, so `globalViewModel()` gives no dangling pointer.
                    g_global = global;
                    return global;
                }),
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
