#pragma once

#include "StartupRunner.h"

class QQmlEngine;

// Start-up step of the inspiration page: its view model as the root-context property
// "inspirationSceneVM", before the root document loads.
namespace inspiration {

inline constexpr const char* kViewModel = "inspiration view model";

vn::startup::Step viewModel(QQmlEngine*& engine);

}  // namespace inspiration
