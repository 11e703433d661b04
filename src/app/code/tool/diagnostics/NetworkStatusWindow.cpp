/*
 * Brings up the network overlay during start-up when the configuration enables it. The view model
 * needs no start call, as it is driven by incoming reports and not by a timer.
 */
#include "NetworkStatusWindow.h"

#include "AppConfig.h"
#include "NetworkStatusVM.h"
#include "OverlayWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QTimer>

namespace {

// Does not own the view; it becomes null when the view is deleted, which happens at quit.
QPointer<QQuickView> g_window;

void createOnFirstTurn()
{
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, &NetworkStatusWindow::createIfEnabled);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(createOnFirstTurn)

QQuickView* NetworkStatusWindow::window()
{
    return g_window.data();
}

void NetworkStatusWindow::createIfEnabled()
{
    AppConfig* config = AppConfig::Instance();
    // A second call while the window exists does nothing, so there is at most one overlay.
    if (!config || !config->enableNetworkStatusWindow() || g_window)
        return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;

    auto* view = new QQuickView;
    // Remembered before it is shown, so the check above already sees it if showing leads back
    // here.
    g_window = view;
    showOverlayWindow(view, {.vmName = QStringLiteral("networkStatusVM"),
                             .vm = NetworkStatusVM::Instance(),
                             .scaleName = QStringLiteral("netStatusScale"),
                             .scale = config->networkStatusWindowScale(),
                             .source = QStringLiteral("qrc:/qml/Page/NetworkStatus.qml"),
                             .bottomRight = false,
                             .honourNoDrag = false});
}
