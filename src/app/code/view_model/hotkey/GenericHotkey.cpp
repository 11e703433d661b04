/*
 * Runs a stored callback when its system-wide hotkey or its window shortcut is activated. Both
 * paths end in execute, which does nothing when the callback is empty.
 */
#include "GenericHotkey.h"

#include <QDebug>

GenericHotkey::GenericHotkey(const QString& uid, Str::Key key, const QKeySequence& sequence,
                             const QString& sequenceText, std::function<void()> action, QObject* parent)
    : HotkeyBase(uid, key, sequence, sequenceText, parent), m_action(std::move(action))
{
    if (m_action)
        qDebug() << "m_action is initialized correctly.";
    else
        qDebug() << "m_action is not initialized correctly.";
}

void GenericHotkey::execute()
{
    if (m_action)
        m_action();
}

void GenericHotkey::registerHotkey()
{
    delete hotkey_;
    hotkey_ = new vn::os::GlobalHotkey(replaceCtrlWithMeta(sequence_), false, this);
    hotkey_->setRegistered(true);
    // The hotkey object is its own context, so the connection goes away with it when a new
    // registration deletes it. The direct connection runs the action inside the emit, before
    // activated returns.
    connect(
        hotkey_, &vn::os::GlobalHotkey::activated, hotkey_,
        [this] {
            qDebug() << "Actived";
            execute();
        },
        Qt::DirectConnection);
}

void GenericHotkey::unRegisterHotkey()
{
    dropGlobalHotkey();
}

void GenericHotkey::registerShortcut(QWindow* window)
{
    if (!replaceShortcut(window))
        return;
    const bool ok = static_cast<bool>(connect(
        shortcut_, &QShortcut::activated, shortcut_,
        [this] {
            qDebug() << "Shortcut activated for key sequence:";
            execute();
        },
        Qt::DirectConnection));
    if (!ok)
        qDebug() << "Signal-slot connection failed.";
}
