#pragma once

#include "StartupRunner.h"

// Start-up and close steps of the OBS preview items.
namespace preview {

inline constexpr const char* kGlIntegration = "preview gl integration";
inline constexpr const char* kQmlTypes = "preview qml types";

// Before the application object: Qt's X11 OpenGL through EGL (QT_XCB_GL_INTEGRATION
// xcb_egl unless already set) and the OpenGL scene graph, so that the scene graph and
// libobs share one EGL display.
vn::startup::Step glIntegration();
// The QML types of module "OBSModule" 1.0: QQuickItem, CanvasPreviewItem,
// PtzFramePreviewItem. Taken down at the end: the frame probe their windows started.
vn::startup::Step qmlTypes();

// Close handler part: detaches the canvas item, then the PTZ item, from libobs.
void closingShutdown();

}  // namespace preview
