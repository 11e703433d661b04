/*
 * Builds two start-up steps for the previews and holds their part of the close handler. Both start
 * halves return true, so neither stops the start-up; only qmlTypes has a stop half.
 * closingShutdown is called apart from the steps and reaches the items through the host, where
 * either may be null.
 */
#include "PreviewStartup.h"

#include "CanvasPreviewItemMac.h"
#include "PtzFramePreviewItemMac.h"
#include "RenderFrameProbe.h"
#include "VnOBSApp.h"

#include <QDebug>
#include <QQuickWindow>
#include <QtQml/qqml.h>

using vn::startup::Step;

namespace preview {

Step glIntegration()
{
    return {kGlIntegration, [] {
                // Qt reads this variable when it loads its platform plugin, so setting it later
                // has no effect; a value already set wins.
                if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
                    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
                // Has to come before the first QQuickWindow, which fixes the graphics API.
                QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
                return true;
            }};
}

Step qmlTypes()
{
    return {kQmlTypes,
            [] {
                qmlRegisterType<QQuickItem>("OBSModule", 1, 0, "QQuickItem");
                qmlRegisterType<CanvasPreviewItemMac>("OBSModule", 1, 0, "CanvasPreviewItem");
                qmlRegisterType<PtzFramePreviewItemMac>("OBSModule", 1, 0, "PtzFramePreviewItem");
                return true;
            },
            // The frame probe the canvas item started.
            [] { vnprobe::stop(); }};
}

void closingShutdown()
{
    VnOBSApp* host = getVnOBSApp();
    if (!host)
        return;
    qInfo() << "[main] shutting down preview items before quit...";
    if (CanvasPreviewItemBase* item = host->canvasPreviewItem())
        item->shutdownObsSide();
    if (CanvasPreviewItemBase* item = host->ptzFramePreviewItem())
        item->shutdownObsSide();
    qInfo() << "[main] preview items shutdown complete";
}

}  // namespace preview
