/*
 * Configures a QQuickView as a floating panel, loads its page and ties its placement, resizing and
 * deletion to later events.
 */
#include "OverlayWindow.h"

#include "MoveFilter.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

void placeInCorner(QQuickView* view, bool right)
{
    QScreen* screen = view->screen();
    if (!screen)
        return;
    // The available area leaves out task bars and docks. With right edge 1919 and a 300 wide view,
    // x is 1919 - 300 - 16 = 1603.
    const QRect area = screen->availableGeometry();
    const int x = right ? area.right() - view->width() - 16 : area.left() + 16;
    view->setPosition(x, area.bottom() - view->height() - 16);
}

void fitToContent(QQuickView* view)
{
    if (QQuickItem* root = view->rootObject())
        view->resize(int(std::lround(root->width())), int(std::lround(root->height())));
    view->requestUpdate();
}

}  // namespace

void showOverlayWindow(QQuickView* view, const OverlayWindowSetup& setup)
{
    // Context properties come before setSource(), or the page's first bindings would not find
    // them.
    view->rootContext()->setContextProperty(setup.vmName, setup.vm);
    view->rootContext()->setContextProperty(setup.scaleName, setup.scale);
    view->installEventFilter(new MoveFilter(view, setup.honourNoDrag));
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setSource(QUrl(setup.source));
    view->show();
    const bool right = setup.bottomRight;
    // Placement waits one turn so that it uses the size the view has after loading and showing.
    QTimer::singleShot(0, view, [view, right] { placeInCorner(view, right); });
    QObject::connect(view, &QWindow::screenChanged, view,
                     [view](QScreen*) { QTimer::singleShot(0, view, [view] { fitToContent(view); }); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, &QObject::deleteLater);
}
