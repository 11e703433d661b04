#pragma once

// Window-system operations that Qt does not cover the same way on every platform:
// child-window binding, a window's light or dark appearance, the application's
// appearance, the window's space behaviour bits and the pointing-hand cursor.
// The Linux backend works through Qt (transient parents, the override-cursor stack,
// the palette) and, on X11, sets the window's theme-variant property. GUI thread only.

#include <QtGlobal>

#include <memory>
#include <optional>

class QWindow;

namespace vn::os::window {

// Space behaviour bits of a window (the values the callers compute with).
constexpr quint64 kMoveToActiveSpace = 0x2;
constexpr quint64 kFullScreenPrimary = 0x80;
constexpr quint64 kFullScreenAuxiliary = 0x100;
// The behaviour that lets a window show over another window's full-screen space.
constexpr quint64 overFullScreenBehavior(quint64 old)
{
    return (old & ~quint64(0x182)) | quint64(0x102);
}

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // The native window handle (creating the native window, not showing it); 0 when
    // the platform gives none.
    virtual quintptr nativeHandle(QWindow* window) = 0;
    // Makes `child` stay above and with `parent`; binding again replaces the old relation.
    virtual bool bindChild(QWindow* child, QWindow* parent) = 0;
    virtual bool setWindowAppearance(QWindow* window, bool dark) = 0;
    virtual void setApplicationAppearance(bool dark) = 0;
    virtual std::optional<quint64> collectionBehavior(QWindow* window) = 0;
    virtual bool setCollectionBehavior(QWindow* window, quint64 behavior) = 0;
    virtual void pushPointingHandCursor() = 0;
    virtual void popCursor() = 0;
};

std::shared_ptr<WindowBackend> windowBackend();
std::shared_ptr<WindowBackend> setWindowBackend(std::shared_ptr<WindowBackend> backend);

// The theme variant an X11 window carries ("dark", "light"), or "" (not X11, not set).
QByteArray x11ThemeVariant(QWindow* window);

}  // namespace vn::os::window
