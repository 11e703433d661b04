#include "HotkeyBase.h"

#include <QGuiApplication>
#include <QWindow>

HotkeyBase::HotkeyBase(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
                       QObject* parent)
    : QObject(parent), uid_(uid), sequence_(sequence), key_(key), seqString_(sequenceText)
{}

HotkeyBase::~HotkeyBase()
{
    if (shortcut_)
        delete shortcut_.data();
    delete hotkey_;
}

void HotkeyBase::unRegisterShortcut()
{
    if (shortcut_) {
        shortcut_->setEnabled(false);
        delete shortcut_.data();
    }
}

QKeySequence HotkeyBase::replaceCtrlWithMeta(const QKeySequence& sequence)
{
    // Qt names the Control key "Ctrl" on this platform and "Meta" is the Super key, so
    // the sequence registers as written.
    return sequence;
}

void HotkeyBase::dropGlobalHotkey()
{
    if (hotkey_) {
        disconnect(hotkey_, nullptr, nullptr, nullptr);
        hotkey_->setRegistered(false);
        delete hotkey_;
        hotkey_ = nullptr;
    }
}

QShortcut* HotkeyBase::replaceShortcut(QWindow* window)
{
    if (!window)
        window = QGuiApplication::focusWindow();
    if (!window)
        return nullptr;
    if (shortcut_)
        delete shortcut_.data();
    shortcut_ = new QShortcut(replaceCtrlWithMeta(sequence_), window);
    shortcut_->setContext(Qt::ApplicationShortcut);
    return shortcut_;
}
