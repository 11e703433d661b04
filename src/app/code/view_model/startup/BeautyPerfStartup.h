#pragma once

#include "QmlTable.h"

// The beauty panel's and the performance indicator's rows of the root-context table:
// "beautyFileterVM" and "perfStatusVM" (whose timers start right after it is set).
namespace beauty_perf {

vn::startup::QmlEntries rows();

}  // namespace beauty_perf
