/*
 * Builds the account pages' entries for the QML start-up table: two made by plain factories and
 * two installed ones that share a row number, with the manager listed ahead of the view model.
 */
#include "AccountStartup.h"

#include "AccountVM.h"
#include "LoginVM.h"
#include "ProfileManager.h"
#include "RegisterVM.h"
#include "VmRows.h"

namespace account_vm {

using vn::startup::installedRow;
using vn::startup::madeRow;
using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    return {
        madeRow(qmlRow(3), QStringLiteral("loginVM"), [] { return new LoginVM(); }),
        madeRow(qmlRow(4), QStringLiteral("registerVM"), [] { return new RegisterVM(); }),
        installedRow(qmlRow(5), QString(), &ProfileManager::create),
        installedRow(qmlRow(5), QStringLiteral("accountVM"), [] { return std::make_unique<AccountVM>(); }),
    };
}

}  // namespace account_vm
