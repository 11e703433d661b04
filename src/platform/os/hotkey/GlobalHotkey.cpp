/*
 * Turns key sequences into native grabs and reports their presses and releases as signals. A
 * GlobalHotkey works out its native shortcut once, in the constructor, from the mapping table or
 * else from a keysym that the backend translates to a keycode. Registering hands it to the one
 * HotkeyDispatcher, which grabs the key at the backend and sends incoming events to the hotkeys
 * sharing that grab. Mappings and a replacement backend therefore have to be in place before the
 * hotkeys that should use them are made.
 */
#include "GlobalHotkey.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <vector>

namespace vn::os {

namespace {

// The keyboard is the real one also when devices are simulated: the X11 backend unless
// a test installs another. GUI thread only.
std::shared_ptr<HotkeyBackend>& installed()
{
    static std::shared_ptr<HotkeyBackend> b;
    return b;
}

// Keyed by the sequence's portable text, which does not change with the user's language.
QHash<QString, NativeShortcut>& mappings()
{
    static QHash<QString, NativeShortcut> m;
    return m;
}

}  // namespace

std::shared_ptr<HotkeyBackend> hotkeyBackend()
{
    if (!installed())
        installed() = makeX11HotkeyBackend();
    return installed();
}

// Grabs already made stay with the old backend, which the dispatcher keeps alive until they are
// released. After a null backend, the next hotkeyBackend() call makes the X11 one again.
std::shared_ptr<HotkeyBackend> setHotkeyBackend(std::shared_ptr<HotkeyBackend> backend)
{
    std::shared_ptr<HotkeyBackend> previous = std::move(installed());
    installed() = std::move(backend);
    return previous;
}

// Routes the backends' key events to the registered hotkeys; one grab per native
// shortcut and backend however many hotkeys share it. GUI thread only.
class HotkeyDispatcher {
public:
    static HotkeyDispatcher& instance()
    {
        static HotkeyDispatcher d;
        return d;
    }

    bool add(GlobalHotkey* hotkey, const std::shared_ptr<HotkeyBackend>& backend)
    {
        const NativeShortcut& n = hotkey->native_;
        // onEvent masks the modifiers in the same way; without that, a stray bit in an event would
        // make the lookup miss the grab.
        const Key k{backend.get(), n.key, n.modifier & kNativeModifierMask};
        auto it = grabs_.find(k);
        if (it == grabs_.end()) {
            // A refused grab leaves no entry behind, so a later attempt asks the backend again.
            if (!backend->grab(k.key, k.modifier))
                return false;
            // A backend made where a released one was is another backend: it needs the sink.
            const auto sink = sinks_.find(backend.get());
            if (sink == sinks_.end() || sink->second.expired()) {
                // The sink captures a raw pointer because a shared one could let a backend that
                // stores its sink keep itself alive.
                HotkeyBackend* raw = backend.get();
                backend->setEventSink(
                    [this, raw](quint32 key, quint32 modifier, bool pressed) { onEvent(raw, key, modifier, pressed); });
                sinks_[raw] = backend;
            }
            it = grabs_.emplace(k, Grab{backend, {}, false}).first;
        }
        it->second.hotkeys.emplace_back(hotkey);
        return true;
    }

    // Searches all grabs, as a hotkey does not record which one it belongs to. A hotkey that is in
    // none changes nothing.
    void remove(GlobalHotkey* hotkey)
    {
        for (auto it = grabs_.begin(); it != grabs_.end(); ++it) {
            auto& list = it->second.hotkeys;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] != hotkey)
                    continue;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                if (list.empty()) {
                    // Ungrab comes before erase, which destroys the key read here and may drop the
                    // last reference to the backend. The erased iterator is not used again,
                    // because the function returns.
                    it->second.backend->ungrab(it->first.key, it->first.modifier);
                    grabs_.erase(it);
                }
                return;
            }
        }
    }

private:
    struct Key {
        HotkeyBackend* backend;
        quint32 key;
        quint32 modifier;
        bool operator<(const Key& o) const
        {
            return std::tie(backend, key, modifier) < std::tie(o.backend, o.key, o.modifier);
        }
    };
    // The shared backend pointer makes sure that ungrab reaches the backend that made the grab.
    // down is true from the first press to the release.
    struct Grab {
        std::shared_ptr<HotkeyBackend> backend;
        std::vector<QPointer<GlobalHotkey>> hotkeys;
        bool down;
    };

    void onEvent(HotkeyBackend* backend, quint32 key, quint32 modifier, bool pressed)
    {
        // A copy, because a slot may register or remove hotkeys and so change grabs_ and its lists
        // during the loop below.
        std::vector<QPointer<GlobalHotkey>> targets;
        if (pressed) {
            auto it = grabs_.find(Key{backend, key, modifier & kNativeModifierMask});
            // A key held down repeats its press: only the first one counts.
            if (it == grabs_.end() || it->second.down)
                return;
            it->second.down = true;
            targets = it->second.hotkeys;
        } else {
            // The modifiers may already be up: the release goes to the held grab of the key.
            for (auto& [k, grab] : grabs_) {
                if (k.backend == backend && k.key == key && grab.down) {
                    grab.down = false;
                    targets = grab.hotkeys;
                    break;
                }
            }
        }
        for (const QPointer<GlobalHotkey>& h : targets) {
            // Empty when a slot called earlier in this loop deleted the hotkey.
            if (!h)
                continue;
            if (pressed)
                emit h->activated();
            else
                emit h->released();
        }
    }

    std::map<Key, Grab> grabs_;
    std::map<HotkeyBackend*, std::weak_ptr<HotkeyBackend>> sinks_;
};

GlobalHotkey::GlobalHotkey(const QKeySequence& sequence, bool autoRegister, QObject* parent)
    : QObject(parent), sequence_(sequence)
{
    const QString text = sequence.toString(QKeySequence::PortableText);
    auto mapped = mappings().constFind(text);
    if (mapped != mappings().constEnd()) {
        // A mapping wins over the computed shortcut, and the backend is not asked.
        native_ = *mapped;
    } else if (!sequence.isEmpty()) {
        // Only the first combination of a multi-step sequence is used.
        const QKeyCombination combination = sequence[0];
        const quint32 keysym = keysymOf(combination);
        std::shared_ptr<HotkeyBackend> backend = hotkeyBackend();
        // A keysym or keycode of 0 means that there is no such key; native_ then keeps its default
        // value.
        const quint32 code = keysym && backend ? backend->keycodeForKeysym(keysym) : 0;
        if (code) {
            quint32 modifier = nativeModifiersOf(combination.keyboardModifiers());
            if (combination.keyboardModifiers() & Qt::KeypadModifier)
                modifier |= kNativeKeypad;
            native_ = NativeShortcut(code, modifier);
        }
    }
    if (autoRegister)
        setRegistered(true);
}

// Runs before QObject's destructor clears the QPointers, so remove still finds this hotkey in its
// list.
GlobalHotkey::~GlobalHotkey()
{
    setRegistered(false);
}

// Returns whether the requested state holds, so repeating a call gives true. After a failure
// registered_ stays false and the call can be tried again.
bool GlobalHotkey::setRegistered(bool registered)
{
    if (registered == registered_)
        return true;
    if (!registered) {
        HotkeyDispatcher::instance().remove(this);
        registered_ = false;
        return true;
    }
    std::shared_ptr<HotkeyBackend> backend = hotkeyBackend();
    if (!native_.isValid() || !backend || !backend->available())
        return false;
    registered_ = HotkeyDispatcher::instance().add(this, backend);
    return registered_;
}

void GlobalHotkey::addGlobalMapping(const QKeySequence& sequence, const NativeShortcut& native)
{
    mappings().insert(sequence.toString(QKeySequence::PortableText), native);
}

bool GlobalHotkey::modifiersHeld(quint32 nativeModifiers)
{
    std::shared_ptr<HotkeyBackend> backend = hotkeyBackend();
    return backend && backend->modifiersHeld(nativeModifiers & kNativeModifierMask);
}

// The keypad flag has no counterpart here; the constructor adds it itself.
quint32 GlobalHotkey::nativeModifiersOf(Qt::KeyboardModifiers modifiers)
{
    quint32 m = 0;
    if (modifiers & Qt::ShiftModifier)
        m |= kNativeShift;
    if (modifiers & Qt::ControlModifier)
        m |= kNativeControl;
    if (modifiers & Qt::AltModifier)
        m |= kNativeAlt;
    if (modifiers & Qt::MetaModifier)
        m |= kNativeSuper;
    return m;
}

quint32 GlobalHotkey::keysymOf(QKeyCombination combination)
{
    const int key = combination.key();
    // Tested first because Qt uses the same key code for both digits 5: with the keypad flag it
    // gives 0xFFB5, without it the Latin-1 range below gives 0x35.
    if (combination.keyboardModifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 0xFFB0u + static_cast<quint32>(key - Qt::Key_0);  // KP_0 to KP_9
        switch (key) {
        case Qt::Key_Plus: return 0xFFABu;      // KP_Add
        case Qt::Key_Minus: return 0xFFADu;     // KP_Subtract
        case Qt::Key_Asterisk: return 0xFFAAu;  // KP_Multiply
        case Qt::Key_Slash: return 0xFFAFu;     // KP_Divide
        case Qt::Key_Enter: return 0xFF8Du;     // KP_Enter
        default: return 0;
        }
    }
    // Latin-1 keys: the keysym is the character, letters in lower case.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<quint32>(key - Qt::Key_A) + 'a';
    if (key >= 0x20 && key <= 0xFF)
        return static_cast<quint32>(key);
    // The function keys are consecutive in both sets: F12 is 0xFFBE + 11 = 0xFFC9.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xFFBEu + static_cast<quint32>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left: return 0xFF51u;
    case Qt::Key_Up: return 0xFF52u;
    case Qt::Key_Right: return 0xFF53u;
    case Qt::Key_Down: return 0xFF54u;
    case Qt::Key_Home: return 0xFF50u;
    case Qt::Key_End: return 0xFF57u;
    case Qt::Key_PageUp: return 0xFF55u;
    case Qt::Key_PageDown: return 0xFF56u;
    case Qt::Key_Escape: return 0xFF1Bu;
    case Qt::Key_Tab: return 0xFF09u;
    case Qt::Key_Backspace: return 0xFF08u;
    case Qt::Key_Return: return 0xFF0Du;
    case Qt::Key_Enter: return 0xFF8Du;
    case Qt::Key_Insert: return 0xFF63u;
    case Qt::Key_Delete: return 0xFFFFu;
    case Qt::Key_Space: return 0x20u;
    default: return 0;
    }
}

}  // namespace vn::os
