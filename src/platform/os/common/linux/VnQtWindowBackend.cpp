/*
 * Keeps window relations, appearance and behaviour bits on QWindow objects and, when Qt runs on
 * xcb, writes the theme variant to the X server. Choices are stored as dynamic properties, so one
 * made before the native window exists can be applied later by an application-wide event filter. A
 * window's own choice wins over the application's. The mutex guards only the pointer to the
 * installed backend, not the backend's work.
 */
#include "VnWindowPlatform.h"

#include <QByteArray>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace vn::os::window {

namespace {

const char* const kBehaviorProperty = "_vn_collectionBehavior";
// Being set matters as much as the value: while this property is invalid, the window follows the
// application's appearance.
const char* const kAppearanceProperty = "_vn_darkAppearance";

// The connection belongs to Qt and must not be closed here.
xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Waits for a server round trip. The 0 lets the server create a missing atom, so XCB_ATOM_NONE
    // means the request failed. xcb allocates the reply with malloc, hence std::free.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Window managers and compositors that follow the GTK convention draw the frame of a
// window with this property in the dark or light variant.
void setThemeVariant(QWindow* w, bool dark)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const xcb_atom_t prop = atom(c, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (prop == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const char* v = dark ? "dark" : "light";
    // winId() would create a missing native window, so the callers test handle() first. Format 8
    // counts bytes, without the terminator: 4 for "dark", 5 for "light".
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()), prop, utf8, 8, uint32_t(strlen(v)), v);
    xcb_flush(c);
}

QPalette appearancePalette(bool dark)
{
    // A default palette sets no colours of its own, so installing it brings the platform's palette
    // back.
    if (!dark)
        return QPalette();
    QPalette p;
    const QColor window(0x2b, 0x2c, 0x31), base(0x1e, 0x1f, 0x24), text(0xe8, 0xe8, 0xec), mid(0x3a, 0x3b, 0x42);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, mid);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8b, 0x92));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Windows created after the application's appearance was chosen take it as well,
// unless a window-level appearance was set on them.
class AppearanceFilter : public QObject {
public:
    bool dark = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* w = qobject_cast<QWindow*>(o)) {
                const QVariant own = w->property(kAppearanceProperty);
                setThemeVariantLater(w, own.isValid() ? own.toBool() : dark);
            }
        }
        return false;
    }
    // The value is fixed when the call is queued; the window or its native handle may be gone by
    // the time it runs, hence both tests.
    static void setThemeVariantLater(QWindow* w, bool d)
    {
        // The native window exists once the event has been handled.
        QMetaObject::invokeMethod(
            w, [p = QPointer<QWindow>(w), d] { if (p && p->handle()) setThemeVariant(p, d); }, Qt::QueuedConnection);
    }
};

class QtWindowBackend final : public WindowBackend {
public:
    quintptr nativeHandle(QWindow* w) override { return w ? quintptr(w->winId()) : 0; }

    bool bindChild(QWindow* child, QWindow* parent) override
    {
        if (!child || !parent || child == parent)
            return false;
        // The old relation goes first: if Qt refuses the new parent, the child is left with none
        // and the comparison below gives false.
        child->setTransientParent(nullptr);
        child->setTransientParent(parent);
        return child->transientParent() == parent;
    }

    bool setWindowAppearance(QWindow* w, bool dark) override
    {
        if (!w)
            return false;
        w->setProperty(kAppearanceProperty, dark);
        if (w->handle())
            setThemeVariant(w, dark);
        return true;
    }

    void setApplicationAppearance(bool dark) override
    {
        if (!qGuiApp)
            return;
        // The application owns the filter and deletes it. The QPointer then turns null, so a
        // backend that outlives one application installs a new filter on the next.
        if (!filter_) {
            filter_ = new AppearanceFilter;
            filter_->setParent(qGuiApp);
            qGuiApp->installEventFilter(filter_);
        }
        filter_->dark = dark;
        QGuiApplication::setPalette(appearancePalette(dark));
        for (QWindow* w : QGuiApplication::allWindows()) {
            if (w->handle() && !w->property(kAppearanceProperty).isValid())
                setThemeVariant(w, dark);
        }
    }

    // A window whose bits were never set gives 0, not nullopt; nullopt is kept for a null window.
    std::optional<quint64> collectionBehavior(QWindow* w) override
    {
        if (!w)
            return std::nullopt;
        // X11 has no space behaviour of its own: the value is kept on the window.
        return w->property(kBehaviorProperty).toULongLong();
    }

    bool setCollectionBehavior(QWindow* w, quint64 behavior) override
    {
        if (!w)
            return false;
        w->setProperty(kBehaviorProperty, QVariant::fromValue<qulonglong>(behavior));
        return true;
    }

    void pushPointingHandCursor() override { QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor)); }
    // Each push needs its own pop, as the override cursors form one stack for the whole
    // application.
    void popCursor() override { QGuiApplication::restoreOverrideCursor(); }

private:
    QPointer<AppearanceFilter> filter_;
};

std::mutex g_mutex;
std::shared_ptr<WindowBackend> g_backend;

}  // namespace

std::shared_ptr<WindowBackend> windowBackend()
{
    std::lock_guard lock(g_mutex);
    if (!g_backend)
        g_backend = std::make_shared<QtWindowBackend>();
    return g_backend;
}

// Passing null makes the next windowBackend() call build a new QtWindowBackend. The result is null
// if no backend had been made yet.
std::shared_ptr<WindowBackend> setWindowBackend(std::shared_ptr<WindowBackend> backend)
{
    std::lock_guard lock(g_mutex);
    auto previous = std::move(g_backend);
    g_backend = std::move(backend);
    return previous;
}

QByteArray x11ThemeVariant(QWindow* w)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !w || !w->handle())
        return {};
    const xcb_atom_t prop = atom(c, "_GTK_THEME_VARIANT");
    // The length counts 4-byte units, so 64 reads at most 256 bytes. An unset property has length
    // 0 and gives an empty array.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(w->winId()), prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    QByteArray v;
    if (r) {
        v = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
    }
    return v;
}

}  // namespace vn::os::window
