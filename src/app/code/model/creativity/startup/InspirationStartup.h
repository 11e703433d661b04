#pragma once

#include "QmlTable.h"

// The inspiration page's row of the root-context table: "inspirationSceneVM", installed
// behind its accessor, uninstalled and deleted after the event loop.
namespace inspiration {

vn::startup::QmlEntries rows();

}  // namespace inspiration
