#pragma once

// Backend of the system-wide hotkeys: native key codes, key grabs and the key state of
// the windowing system. One process-wide backend (hotkeyBackend()); tests install the
// simulated one.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vn::os {

// Native modifier bits (the X11 key masks); kNativeKeypad marks a keypad key and is
// never sent to the windowing system.
inline constexpr quint32 kNativeShift = 0x0001;
inline constexpr quint32 kNativeControl = 0x0004;
inline constexpr quint32 kNativeAlt = 0x0008;
inline constexpr quint32 kNativeSuper = 0x0040;
inline constexpr quint32 kNativeModifierMask = kNativeShift | kNativeControl | kNativeAlt | kNativeSuper;
inline constexpr quint32 kNativeKeypad = 0x10000;

// A key code and modifier mask as the windowing system sees them.
struct NativeShortcut {
    quint32 key = 0;
    quint32 modifier = 0;
    bool valid = false;

    NativeShortcut() = default;
    NativeShortcut(quint32 k, quint32 m) : key(k), modifier(m), valid(true) {}
    bool isValid() const { return valid; }
    bool operator==(const NativeShortcut& o) const = default;
};

class HotkeyBackend {
public:
    // A grabbed key went down (pressed) or up; key is the native key code and modifier
    // the held modifiers (kNativeModifierMask bits). Called on the GUI thread.
    using EventSink = std::function<void(quint32 key, quint32 modifier, bool pressed)>;

    virtual ~HotkeyBackend() = default;

    // Whether system-wide grabs are possible at all (false under Wayland or without X).
    virtual bool available() = 0;
    // The key code that produces this keysym on the current layout, 0 when none does.
    virtual quint32 keycodeForKeysym(quint32 keysym) = 0;
    // Takes the key with exactly these modifiers (kNativeModifierMask bits) for this
    // process; false when the system refuses (another client holds it).
    virtual bool grab(quint32 key, quint32 modifier) = 0;
    virtual void ungrab(quint32 key, quint32 modifier) = 0;
    // Whether every modifier of the mask is held right now.
    virtual bool modifiersHeld(quint32 modifier) = 0;
    virtual void setEventSink(EventSink sink) = 0;
};

// The backend in use: the installed one, else the X11 backend. GUI thread only.
std::shared_ptr<HotkeyBackend> hotkeyBackend();
// Installs a backend (null restores the default); returns the previous one. Hotkeys
// registered at the time keep their grabs on the previous backend.
std::shared_ptr<HotkeyBackend> setHotkeyBackend(std::shared_ptr<HotkeyBackend> backend);
// The X11 backend on the application's own X connection.
std::shared_ptr<HotkeyBackend> makeX11HotkeyBackend();

}  // namespace vn::os
