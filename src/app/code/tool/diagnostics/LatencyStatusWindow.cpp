#include "LatencyStatusWindow.h"

#include "AppConfig.h"
#include "LatencyStatusVM.h"
#include "MoveFilter.h"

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

void placeBottomRight(QQuickView* view)
{
    QScreen* screen = view->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    view->setPosition(area.right() - view->width() - 16, area.bottom() - view->height() - 16);
}

void fitToContent(QQuickView* view)
{
    if (QQuickItem* root = view->rootObject())
        view->resize(int(std::lround(root->width())), int(std::lround(root->height())));
    view->requestUpdate();
}

void createOnFirstTurn()
{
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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    LatencyStatusVM::Instance()->start();

    auto* view = new QQuickView;
    g_window = view;
    view->rootContext()->setContextProperty(QStringLiteral("latencyVM"), LatencyStatusVM::Instance());
    view->rootContext()->setContextProperty(QStringLiteral("latencyScale"), config->latencyStatusWindowScale());
    view->installEventFilter(new MoveFilter(view));
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setSource(QUrl(QStringLiteral("qrc:/qml/Page/LatencyStatus.qml")));
    view->show();
    QTimer::singleShot(0, view, [view] { placeBottomRight(view); });
    QObject::connect(view, &QWindow::screenChanged, view,
                     [view](QScreen*) { QTimer::singleShot(0, view, [view] { fitToContent(view); }); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, &QObject::deleteLater);
}
