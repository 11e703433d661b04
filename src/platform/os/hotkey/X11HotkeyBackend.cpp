// Hotkeys on the application's own X connection: passive key grabs on the root window
// (with and without Caps Lock and Num Lock), the key events through a native event
// filter, and XKB's detectable auto-repeat so that a held key sends no releases.

#include "HotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a field "explicit".
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <array>
#include <cstdlib>

namespace vn::os {

namespace {

Q_LOGGING_CATEGORY(lcHotkey, "vn.os.hotkey")

constexpr quint32 kNumLockKeysym = 0xFF7F;

class X11HotkeyBackend final : public HotkeyBackend, public QAbstractNativeEventFilter {
public:
    X11HotkeyBackend()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        conn_ = x11 ? x11->connection() : nullptr;
        if (!conn_) {
            qCInfo(lcHotkey) << "no X11 connection: system-wide hotkeys are not available";
            return;
        }
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        root_ = screens.rem ? screens.data->root : 0;
        symbols_ = xcb_key_symbols_alloc(conn_);
        numLock_ = findNumLockMask();
        enableDetectableAutoRepeat();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11HotkeyBackend() override
    {
        // After the application is gone its X connection is closed: nothing to free.
        if (!QCoreApplication::instance())
            return;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (symbols_)
            xcb_key_symbols_free(symbols_);
    }

    bool available() override { return conn_ && root_; }

    quint32 keycodeForKeysym(quint32 keysym) override
    {
        if (!symbols_)
            return 0;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        if (!codes)
            return 0;
        const quint32 code = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
        std::free(codes);
        return code;
    }

    bool grab(quint32 key, quint32 modifier) override
    {
        if (!available())
            return false;
        const auto variants = lockVariants(modifier);
        size_t taken = 0;
        for (quint16 mods : variants) {
            // Not owner events: the keys come to the root window even while one of our
            // own windows has the focus.
            xcb_void_cookie_t cookie = xcb_grab_key_checked(conn_, 0, root_, mods, static_cast<xcb_keycode_t>(key),
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(conn_, cookie)) {
                std::free(error);
                for (size_t i = 0; i < taken; ++i)
                    xcb_ungrab_key(conn_, static_cast<xcb_keycode_t>(key), root_, variants[i]);
                xcb_flush(conn_);
                return false;
            }
            ++taken;
        }
        xcb_flush(conn_);
        return true;
    }

    void ungrab(quint32 key, quint32 modifier) override
    {
        if (!available())
            return;
        for (quint16 mods : lockVariants(modifier))
            xcb_ungrab_key(conn_, static_cast<xcb_keycode_t>(key), root_, mods);
        xcb_flush(conn_);
    }

    bool modifiersHeld(quint32 modifier) override
    {
        if (!available())
            return false;
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, root_), nullptr);
        if (!reply)
            return false;
        const bool held = (reply->mask & modifier) == modifier;
        std::free(reply);
        return held;
    }

    void setEventSink(EventSink sink) override { sink_ = std::move(sink); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !sink_)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & ~0x80;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (key->event != root_)
            return false;
        sink_(key->detail, key->state & kNativeModifierMask, type == XCB_KEY_PRESS);
        return true;
    }

private:
    std::array<quint16, 4> lockVariants(quint32 modifier) const
    {
        const auto m = static_cast<quint16>(modifier & kNativeModifierMask);
        const auto lock = static_cast<quint16>(XCB_MOD_MASK_LOCK);
        return {m, static_cast<quint16>(m | lock), static_cast<quint16>(m | numLock_),
                static_cast<quint16>(m | lock | numLock_)};
    }

    quint16 findNumLockMask()
    {
        quint16 mask = XCB_MOD_MASK_2;
        const quint32 numLockCode = keycodeForKeysym(kNumLockKeysym);
        xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
        if (!reply)
            return mask;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int m = 0; m < 8 && numLockCode; ++m)
            for (int i = 0; i < perModifier; ++i)
                if (codes[m * perModifier + i] == numLockCode)
                    mask = static_cast<quint16>(1u << m);
        std::free(reply);
        return mask;
    }

    void enableDetectableAutoRepeat()
    {
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
            conn_, xcb_xkb_use_extension(conn_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
        const bool ok = use && use->supported;
        std::free(use);
        if (!ok) {
            qCInfo(lcHotkey) << "XKB missing: a held hotkey may repeat its press";
            return;
        }
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::free(xcb_xkb_per_client_flags_reply(
            conn_, xcb_xkb_per_client_flags(conn_, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
    quint16 numLock_ = XCB_MOD_MASK_2;
    EventSink sink_;
};

}  // namespace

std::shared_ptr<HotkeyBackend> makeX11HotkeyBackend()
{
    return std::make_shared<X11HotkeyBackend>();
}

}  // namespace vn::os
