#pragma once

#include "QmlTable.h"

// The account pages' rows of the root-context table: "loginVM" and "registerVM" (owned
// here, no parent, deleted after the event loop) and "accountVM" (installed behind its
// accessor), after the profile manager it uses, also installed; both are uninstalled and
// deleted after the event loop, the view model first.
namespace account_vm {

vn::startup::QmlEntries rows();

}  // namespace account_vm
