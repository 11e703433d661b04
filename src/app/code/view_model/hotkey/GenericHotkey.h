/*
 * Binds one callback to both ways of triggering a hotkey, system-wide or within a window, with the
 * objects behind them held in the HotkeyBase part.
 */
#pragma once

// A plain hotkey: one action per activation, without press-and-hold.

#include "HotkeyBase.h"

#include <functional>

class GenericHotkey : public HotkeyBase {
    Q_OBJECT
public:
    GenericHotkey(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
                  std::function<void()> action, QObject* parent = nullptr);

    void execute() override;
    void registerHotkey() override;
    void unRegisterHotkey() override;
    void registerShortcut(QWindow* window) override;

private:
    std::function<void()> m_action;
};
