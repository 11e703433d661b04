#pragma once

#include "StartupRunner.h"

class QQmlEngine;

// Start-up step of the beauty panel and the performance indicator: their view models
// as the root-context properties "beautyFileterVM" and "perfStatusVM" (whose timers
// start right after), before the root document loads.
namespace beauty_perf {

inline constexpr const char* kViewModels = "beauty and performance view models";

vn::startup::Step viewModels(QQmlEngine*& engine);

}  // namespace beauty_perf
