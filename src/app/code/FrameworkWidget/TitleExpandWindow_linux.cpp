// Window-platform operations of the title-bar window, through the window-system layer.
#include "TitleExpandWindow.h"

#include "VnWindowPlatform.h"

#include <QDebug>

using vn::os::window::windowBackend;

// Runs from setupAndShow and again from rebindAfterShow after a show, so the same pair is bound
// repeatedly.
void TitleExpandWindow::bindChildWindow(QWindow* child, QWindow* parent)
{
    if (!child || !parent) {
        qWarning() << "[TitleExpandWindow_mac] bindChildWindow: null window, child:" << child << "parent:" << parent;
        return;
    }
    auto backend = windowBackend();
    const quintptr parentWin = backend->nativeHandle(parent);
    const quintptr childWin = backend->nativeHandle(child);
    qInfo() << "[TitleExpandWindow_mac] bindChildWindow parentWin:" << parentWin << "childWin:" << childWin;
    // bindChild is tried only when both native handles are non-zero. The warning below is also
    // reached when bindChild itself returns false.
    if (parentWin && childWin && backend->bindChild(child, parent)) {
        qInfo() << "[TitleExpandWindow_mac] addChildWindow done, childVisible:" << child->isVisible();
        return;
    }
    qWarning() << "[TitleExpandWindow_mac] addChildWindow skipped: null handle";
}

void TitleExpandWindow::configWindowThemeAppearance(QWindow* window, bool isDark)
{
    if (!window) {
        qWarning() << "[TitleExpandWindow_mac] configWindowThemeAppearance: null window";
        return;
    }
    auto backend = windowBackend();
    // The appearance is set only if a native handle exists; a missing handle and a refused change
    // share the one warning.
    if (!backend->nativeHandle(window) || !backend->setWindowAppearance(window, isDark))
        qWarning() << "[TitleExpandWindow_mac] configWindowThemeAppearance: null NSWindow, window:" << window;
}

void TitleExpandWindow::allowShowOverFullScreen(QWindow* window)
{
    if (!window) {
        qWarning() << "[TitleExpandWindow_mac] allowShowOverFullScreen: null window";
        return;
    }
    auto backend = windowBackend();
    // Empty both when the window has no native handle and when the backend reports no behavior;
    // either way nothing is changed.
    const std::optional<quint64> old = backend->nativeHandle(window) ? backend->collectionBehavior(window) : std::nullopt;
    if (!old) {
        qWarning() << "[TitleExpandWindow_mac] allowShowOverFullScreen: null NSWindow, window:" << window
                   << "visible:" << window->isVisible();
        return;
    }
    // Derived from the window's current value, so that value has to be read before the new one is
    // set.
    const quint64 next = vn::os::window::overFullScreenBehavior(*old);
    backend->setCollectionBehavior(window, next);
    qInfo() << "[TitleExpandWindow_mac] allowShowOverFullScreen window:" << window << "visible:" << window->isVisible()
            << "behavior:" << static_cast<qulonglong>(*old) << "->" << static_cast<qulonglong>(next);
}

// Pushes one cursor for cursorLeave to pop. No count is kept here, so the QML side has to pair the
// two calls.
void TitleExpandWindow::cursorEnter()
{
    windowBackend()->pushPointingHandCursor();
}

void TitleExpandWindow::cursorLeave()
{
    windowBackend()->popCursor();
}
