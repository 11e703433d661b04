#pragma once

#include "QmlTable.h"

class QQmlEngine;

// Start-up of the preview view model: its services, the "previewVM" row with initView,
// and the close step that takes it away from QML. The row installs the view model behind
// its accessor; it is uninstalled and deleted after the event loop.
namespace preview_vm {

vn::startup::QmlEntries rows();

// The main window's close handler: QML bindings stop reaching the view model.
void closingNullifyContext(QQmlEngine* engine);

}  // namespace preview_vm
