#pragma once

// One keyboard hotkey: a key sequence bound to an action, registered either as a
// system-wide hotkey or as an application shortcut on one window.

#include "GlobalHotkey.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QShortcut>

class QWindow;

namespace Str {
// A translation key: a string literal, not owned.
using Key = const char*;
}  // namespace Str

class HotkeyBase : public QObject {
    Q_OBJECT
public:
    HotkeyBase(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
               QObject* parent = nullptr);
    ~HotkeyBase() override;

    QKeySequence keySequence() const { return sequence_; }
    // Takes effect at the next registration.
    void setKeySequence(const QKeySequence& sequence) { sequence_ = sequence; }
    Str::Key keyText() const { return key_; }
    QString uid() const { return uid_; }
    QString getSeqString() const { return seqString_; }

    virtual void execute() = 0;
    virtual void registerHotkey() = 0;
    virtual void unRegisterHotkey() = 0;
    virtual void registerShortcut(QWindow* window) = 0;
    // Disables and deletes the shortcut, if any.
    virtual void unRegisterShortcut();

    // The sequence as this platform registers it; Ctrl already is the Control key here.
    static QKeySequence replaceCtrlWithMeta(const QKeySequence& sequence);

    // The object of the current system-wide registration, null without one.
    vn::os::GlobalHotkey* globalHotkey() const { return hotkey_; }
    QShortcut* shortcut() const { return shortcut_.data(); }

protected:
    // Ends the system-wide registration, if any, and deletes its object.
    void dropGlobalHotkey();
    // Replaces the shortcut by an application-wide one for the sequence on `window`, or the
    // focus window without one; null, and nothing replaced, when there is no window.
    QShortcut* replaceShortcut(QWindow* window);

    QString uid_;
    vn::os::GlobalHotkey* hotkey_ = nullptr;
    QPointer<QShortcut> shortcut_;
    QKeySequence sequence_;
    Str::Key key_;
    QString seqString_;
};
