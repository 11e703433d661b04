#pragma once

#include "QmlTable.h"

class GlobalViewModel;

// The settings area's rows of the root-context table: "appUpgradeVM" (over the process's
// upgrade manager, installed behind its accessor, uninstalled and deleted after the event
// loop), "linkAppDownloadVM" (with the program's options, installed the same way),
// "cppSwitchViewModel" and
// "cppGlobalViewModel" (owned here, no parent, deleted after the event loop).
class GlobalViewModel;

namespace setting_vm {

vn::startup::QmlEntries rows();

// The global view model once row 28 has made it, else null.
GlobalViewModel* globalViewModel();

// Close-handler step: tells the secondary windows that the application is quitting.
void closingSetQuitting();

}  // namespace setting_vm
