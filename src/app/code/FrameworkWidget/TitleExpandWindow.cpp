/*
 * Loads the title-bar QML into a transparent tool window, binds it to the host window and computes
 * where it sits in the host's caption. setupAndShow does the one-time set-up; after that,
 * onGeometryChanged repositions the window and each new show queues a rebind. The size measured
 * after loading is kept and restored when the pixel ratio changes. The host is held weakly, so the
 * code that uses it later checks that it still exists.
 */
#include "TitleExpandWindow.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>
#include <QTimer>

TitleExpandWindow::TitleExpandWindow(QQmlEngine* engine) : QQuickView(engine, nullptr)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeViewToRootObject);
}

std::optional<int> TitleExpandWindow::captionTopOf(const QWindow* host)
{
    if (!host)
        return std::nullopt;
    const int frameTop = host->frameGeometry().top();
    const QScreen* screen = host->screen();
    // With a frame top of 0 under a 32-pixel panel the caption starts at 32, so centring uses only
    // the visible part.
    return screen ? std::max(frameTop, screen->availableGeometry().top()) : frameTop;
}

// For captionTop 100, clientY 137 and h 30 this gives 100 + 7 / 2 = 103. A window taller than the
// caption, h 40, gives 100 + (-3) / 2 = 99 and sticks out at both ends.
int TitleExpandWindow::centredInCaption(int captionTop, int clientY, int h)
{
    // C++ integer division truncates toward zero, as the placement wants.
    return clientY > captionTop ? captionTop + (clientY - captionTop - h) / 2 : clientY;
}

// The right edge stays 24 pixels inside the rectangle's: x 200, width 1200 and an own width of 150
// give 1226. Without a caption top the window sits directly above the rectangle.
QPoint TitleExpandWindow::placementFor(QRect rect, QSize own, std::optional<int> captionTop)
{
    const int x = rect.x() + rect.width() - own.width() - 24;
    const int y = captionTop ? centredInCaption(*captionTop, rect.y(), own.height()) : rect.y() - own.height();
    return {x, y};
}

void TitleExpandWindow::setupAndShow(QWindow* host, QRect rect)
{
    host_ = host;
    // Connected before show() so that the first show is caught as well; queued so that the rebind
    // runs after the show has finished.
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible && hostPresent())
            QMetaObject::invokeMethod(this, &TitleExpandWindow::rebindAfterShow, Qt::QueuedConnection);
    });
    // Must precede setSource, because the QML may use the name while it loads.
    rootContext()->setContextProperty(QStringLiteral("titleExpandWindow"), this);
    setSource(QUrl(QStringLiteral("qrc:/qml/Page/TitleExpend.qml")));
    qInfo() << "[TitleExpandWindow] setSource status:" << status() << "rootObject:" << rootObject()
            << "size:" << width() << "x" << height();
    // The view has taken the root object's size by now; this is the size restoreLogicalSize
    // returns to.
    contentLogicalSize_ = size();
    lastDpr_ = devicePixelRatio();
    show();
    bindChildWindow(this, host);
    if (hostPresent())
        host->requestActivate();
    onGeometryChanged(rect);
    qInfo() << "[TitleExpandWindow] setupAndShow done, mainWindow:" << host << "pos:" << position()
            << "visible:" << isVisible();
}

void TitleExpandWindow::rebindAfterShow()
{
    // The call was queued, so the host may have gone or this window may have been hidden in the
    // meantime.
    if (!hostPresent() || !isVisible())
        return;
    bindChildWindow(this, host_);
    onGeometryChanged(host_->geometry());
}

void TitleExpandWindow::onGeometryChanged(QRect rect)
{
    setPosition(placementFor(rect, size(), hostPresent() ? captionTopOf(host_) : std::nullopt));
}

int TitleExpandWindow::titleBarButtonY(QWindow* host, int hostClientY, int childHeight)
{
    if (!host)
        return 0;
    // The dereference holds because captionTopOf returns nullopt only for a null host.
    return centredInCaption(*captionTopOf(host), hostClientY, childHeight);
}

bool TitleExpandWindow::placeInHostCaption(QWindow*, QWindow*, int)
{
    return false;
}

void TitleExpandWindow::recreatePlatformWindow(QWindow* window)
{
    if (!window) {
        qWarning() << "[TitleExpandWindow] recreatePlatformWindow: null window";
        return;
    }
    qInfo() << "[TitleExpandWindow] recreatePlatformWindow:" << window << "geometry:" << window->geometry()
            << "visible:" << window->isVisible();
    // The QWindow object survives but its native window is replaced, so a native handle obtained
    // earlier must not be reused.
    window->destroy();
    window->create();
}

void TitleExpandWindow::activateFallbackStrip(QWindow*, QWindow*, QStringList, QColor)
{
    qWarning() << "[TitleExpandWindow] activateFallbackStrip: no-op on this platform";
}

bool TitleExpandWindow::event(QEvent* e)
{
    const bool result = QQuickWindow::event(e);
    // This Qt has no pixel-ratio change event: a screen change with another ratio is one.
    if (e->type() == QEvent::ScreenChangeInternal && devicePixelRatio() != lastDpr_) {
        // Stored at once, so that another screen change with the same ratio queues nothing.
        lastDpr_ = devicePixelRatio();
        QMetaObject::invokeMethod(this, &TitleExpandWindow::restoreLogicalSize, Qt::QueuedConnection);
    }
    return result;
}

void TitleExpandWindow::restoreLogicalSize()
{
    // The size is still -1 x -1 before setupAndShow, when there is nothing to restore. restoring_
    // stops a nested call made during resize().
    if (contentLogicalSize_.width() < 1 || contentLogicalSize_.height() < 1 || restoring_)
        return;
    if (size() == contentLogicalSize_)
        return;
    restoring_ = true;
    resize(contentLogicalSize_);
    restoring_ = false;
}
