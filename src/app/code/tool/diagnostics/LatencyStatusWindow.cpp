/*
 * Hooks into application start-up and, if the configuration asks for it, starts the latency view
 * model and shows its QML page in an overlay window.
 */
#include "LatencyStatusWindow.h"

#include "AppConfig.h"
#include "LatencyStatusVM.h"
#include "OverlayWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QTimer>

namespace {

// QPointer turns null when the view is deleted, so window() cannot return a dangling pointer.
QPointer<QQuickView> g_window;

void createOnFirstTurn()
{
    // Runs while the application object is being constructed, so the work waits for the event
    // loop.
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, &LatencyStatusWindow::createIfEnabled);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(createOnFirstTurn)

QQuickView* LatencyStatusWindow::window()
{
    return g_window.data();
}

void LatencyStatusWindow::createIfEnabled()
{
    AppConfig* config = AppConfig::Instance();
    if (!config || !config->enableLatencyStatusWindow() || g_window)
        return;
    // A QQuickView needs a GUI application; console programs stop here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    LatencyStatusVM::Instance()->start();

    auto* view = new QQuickView;
    g_window = view;
    showOverlayWindow(view, {.vmName = QStringLiteral("latencyVM"),
                             .vm = LatencyStatusVM::Instance(),
                             .scaleName = QStringLiteral("latencyScale"),
                             .scale = config->latencyStatusWindowScale(),
                             .source = QStringLiteral("qrc:/qml/Page/LatencyStatus.qml")});
}
