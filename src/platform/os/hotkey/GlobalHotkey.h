#pragma once

// A system-wide hotkey: one key sequence (its first key combination) grabbed from the
// windowing system for this process. activated() comes at the press and released()
// at the release, both on the GUI thread; a key held down gives one of each.

#include "HotkeyBackend.h"

#include <QKeySequence>
#include <QObject>

namespace vn::os {

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    using NativeShortcut = vn::os::NativeShortcut;

    // autoRegister: register at once (as setRegistered(true)).
    explicit GlobalHotkey(const QKeySequence& sequence, bool autoRegister = false, QObject* parent = nullptr);
    ~GlobalHotkey() override;

    QKeySequence shortcut() const { return sequence_; }
    bool isRegistered() const { return registered_; }
    // The native key of the sequence: a global mapping when one is set for it, else the
    // key code of its keysym on the current layout; invalid when it has none.
    NativeShortcut currentNativeShortcut() const { return native_; }
    // Grabs or releases the key; false when the grab is refused or the key has no
    // native form. Releasing always succeeds.
    bool setRegistered(bool registered);

    // Sequences that take this native shortcut instead of the translated one, for
    // hotkeys made from now on.
    static void addGlobalMapping(const QKeySequence& sequence, const NativeShortcut& native);
    // Whether all of these native modifiers are held right now.
    static bool modifiersHeld(quint32 nativeModifiers);
    // The keysym of one Qt key combination (the keypad flag picks the keypad keysyms),
    // 0 when it has none; and the native modifier bits of its Qt modifiers.
    static quint32 keysymOf(QKeyCombination combination);
    static quint32 nativeModifiersOf(Qt::KeyboardModifiers modifiers);

signals:
    void activated();
    void released();

private:
    friend class HotkeyDispatcher;
    QKeySequence sequence_;
    NativeShortcut native_;
    bool registered_ = false;
};

}  // namespace vn::os
