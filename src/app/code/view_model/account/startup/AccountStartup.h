#pragma once

#include "QmlTable.h"

// The account pages' rows of the root-context table: "loginVM" and "registerVM" (owned
// here, no parent, deleted after the event loop) and "accountVM" (the singleton).
namespace account_vm {

vn::startup::QmlEntries rows();

}  // namespace account_vm
