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

void showOverlayWindow(QQuickView* view, const OverlayWindowSpec& spec)
{
    view->rootContext()->setContextProperty(spec.vmName, spec.vm);
    view->rootContext()->setContextProperty(spec.scaleName, spec.scale);
    view->installEventFilter(new MoveFilter(view, spec.honourNoDrag));
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setSource(QUrl(spec.source));
    view->show();
    const bool right = spec.bottomRight;
    QTimer::singleShot(0, view, [view, right] { placeInCorner(view, right); });
    QObject::connect(view, &QWindow::screenChanged, view,
                     [view](QScreen*) { QTimer::singleShot(0, view, [view] { fitToContent(view); }); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, &QObject::deleteLater);
}
