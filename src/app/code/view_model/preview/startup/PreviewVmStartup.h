#pragma once

#include "QmlTable.h"

class QQmlEngine;

// Start-up of the preview view model: its services, the "previewVM" row with initView,
// and the close step that takes it away from QML.
namespace preview_vm {

vn::startup::QmlEntries rows();

// The main window's close handler: QML bindings stop reaching the view model.
void closingNullifyContext(QQmlEngine* engine);

}  // namespace preview_vm
