/*
 * Runs one action from either a system-wide hotkey or a window shortcut. The system-wide path
 * filters presses through pressed_ and produces its own repeats with repeatTimer_, while the
 * shortcut path relies on the auto-repeat of QShortcut.
 */
#include "DeviceHotkey.h"

#include <QDebug>

DeviceHotkey::DeviceHotkey(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
                           bool isCpDevice, bool canModify, std::function<void()> action, QObject* parent)
    : HotkeyBase(uid, key, sequence, sequenceText, parent), isCpDevice_(isCpDevice), canModify_(canModify),
      action_(std::move(action))
{
    // A coarse timer may fire up to 5 % early; the repeat delays are kept as they are.
    repeatTimer_.setTimerType(Qt::PreciseTimer);
    connect(&repeatTimer_, &QTimer::timeout, this, &DeviceHotkey::onRepeat);
}

bool DeviceHotkey::repeats() const
{
    // An empty sequence has no first key to inspect.
    if (sequence_.isEmpty())
        return false;
    switch (sequence_[0].key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

void DeviceHotkey::execute()
{
    if (action_)
        action_();
}

void DeviceHotkey::registerHotkey()
{
    const QKeySequence replaced = replaceCtrlWithMeta(sequence_);
    delete hotkey_;
    hotkey_ = new vn::os::GlobalHotkey(replaced, false, this);
    // A failed registration is only logged; the object is kept and connected all the same.
    if (!hotkey_->setRegistered(true))
        qWarning() << "Hotkey registration failed:" << uid_ << replaced;
    connect(hotkey_, &vn::os::GlobalHotkey::activated, this, &DeviceHotkey::onPressed);
    connect(hotkey_, &vn::os::GlobalHotkey::released, this, &DeviceHotkey::onReleased);
}

void DeviceHotkey::unRegisterHotkey()
{
    // No release signal can come once the hotkey is dropped. Left set, pressed_ would make
    // onPressed ignore the first press after the next registration.
    pressed_ = false;
    repeatTimer_.stop();
    dropGlobalHotkey();
}

void DeviceHotkey::onPressed()
{
    if (pressed_)
        return;
    pressed_ = true;
    execute();
    if (repeats())
        repeatTimer_.start(kFirstRepeatMs);
}

void DeviceHotkey::onRepeat()
{
    // Alt still held, as the key state of the windowing system reports it.
    if (vn::os::GlobalHotkey::modifiersHeld(vn::os::kNativeAlt)) {
        // The first timeout comes after kFirstRepeatMs and shortens the interval for the rest: a
        // held arrow acts at 0, 350, 450 and 550 ms.
        repeatTimer_.setInterval(kRepeatMs);
        execute();
    } else {
        repeatTimer_.stop();
    }
}

void DeviceHotkey::onReleased()
{
    pressed_ = false;
    repeatTimer_.stop();
}

void DeviceHotkey::registerShortcut(QWindow* window)
{
    if (!replaceShortcut(window))
        return;
    shortcut_->setAutoRepeat(repeats());
    connect(shortcut_, &QShortcut::activated, this, [this] {
        qDebug() << "Shortcut activated for key sequence:" << sequence_.toString(QKeySequence::PortableText);
        execute();
    });
    // Qt emits this signal instead of activated when several shortcuts match the same keys, so
    // without it a clash would swallow the press.
    connect(shortcut_, &QShortcut::activatedAmbiguously, this, [this] {
        qDebug() << "Ambiguous shortcut activated for key sequence:" << sequence_.toString(QKeySequence::PortableText);
        execute();
    });
}
