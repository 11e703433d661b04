#pragma once

#include "QmlTable.h"

// The account pages' rows of the root-context table: "loginVM" and "registerVM" (owned
// here, no parent, deleted after the event loop) and "accountVM" (the singleton), after
// the profile manager it uses, which the row installs (and uninstalls and deletes after
// the event loop).
namespace account_vm {

vn::startup::QmlEntries rows();

}  // namespace account_vm
