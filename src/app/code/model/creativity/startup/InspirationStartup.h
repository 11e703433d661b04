#pragma once

#include "QmlTable.h"

// The inspiration page's row of the root-context table: "inspirationSceneVM".
namespace inspiration {

vn::startup::QmlEntries rows();

}  // namespace inspiration
