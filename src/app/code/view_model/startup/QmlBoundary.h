#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

#include <vector>

class QQmlEngine;
class QWindow;

// The view-model step of start-up: every root-context property and QML registration of
// the table, in the table's order, before the root document loads. Each area gives its
// own entries (its start-up unit); the step sorts them by place and sets them up.
namespace qml_boundary {

inline constexpr const char* kViewModels = "view models and registrations";

// Texts QML gets when a page tries to create one of the access-only types.
inline constexpr const char* kListItemConfigListText = "Cannot create QList<ListItemConfig*> in QML";
inline constexpr const char* kDevicePlacementText = "DevicePlacement enum access only";
inline constexpr const char* kGradingFilterText = "GradingFilter enum access only";

// The table's own entries: the "backgroundBlurAvailable" value, the global signal hub,
// and the registrations of the modules "ListItemConfig", "DevicePlacement",
// "ColorGrading" and "com.yourcompany.settings".
vn::startup::QmlEntries ownEntries();

// Before the language is loaded: the value types of the device page's module tree,
// registered by name, and the QML singleton "LanguageManager".
void registerValueTypesAndLanguage();

// The main window's width-change request: the window grows or shrinks by `widthDelta`
// unless that would take it below its minimum width. Answers whether it was resized.
bool applyWidthRequest(QWindow* window, int widthDelta);

vn::startup::Step viewModels(QQmlEngine*& engine, std::vector<vn::startup::QmlEntries> parts);

}  // namespace qml_boundary
