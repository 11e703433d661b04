#include "NetworkStatusWindow.h"

#include "AppConfig.h"
#include "MoveFilter.h"
#include "NetworkStatusVM.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

QPointer<QQuickView> g_window;

void placeBottomLeft(QQuickView* view)
{
    QScreen* screen = view->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    view->setPosition(area.left() + 16, area.bottom() - view->height() - 16);
}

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
    if (!config || !config->enableNetworkStatusWindow() || g_window)
        return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;

    auto* view = new QQuickView;
    g_window = view;
    view->rootContext()->setContextProperty(QStringLiteral("networkStatusVM"), NetworkStatusVM::Instance());
    view->rootContext()->setContextProperty(QStringLiteral("netStatusScale"), config->networkStatusWindowScale());
    view->installEventFilter(new MoveFilter(view, false));
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setSource(QUrl(QStringLiteral("qrc:/qml/Page/NetworkStatus.qml")));
    view->show();
    QTimer::singleShot(0, view, [view] { placeBottomLeft(view); });
    QObject::connect(view, &QWindow::screenChanged, view, [view](QScreen*) {
        QTimer::singleShot(0, view, [view] {
            if (QQuickItem* root = view->rootObject())
                view->resize(int(std::lround(root->width())), int(std::lround(root->height())));
            view->requestUpdate();
        });
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, &QObject::deleteLater);
}
