#pragma once

#include "StartupRunner.h"

class QQmlEngine;

// Start-up step of the account pages: "loginVM" and "registerVM" (owned here, no parent,
// deleted by the stop half after the event loop) and "accountVM" (the singleton) as
// root-context properties, before the root document loads.
namespace account_vm {

inline constexpr const char* kViewModels = "account view models";

vn::startup::Step viewModels(QQmlEngine*& engine);

}  // namespace account_vm
