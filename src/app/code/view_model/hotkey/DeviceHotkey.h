#pragma once

// The hotkey of the hotkey table: one action per press; an arrow key held system-wide
// acts again 350 ms after the press and then every 100 ms while Alt is held.

#include "HotkeyBase.h"

#include <QTimer>

#include <functional>

class DeviceHotkey : public HotkeyBase {
    Q_OBJECT
public:
    static constexpr int kFirstRepeatMs = 350;
    static constexpr int kRepeatMs = 100;

    DeviceHotkey(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
                 bool isCpDevice, bool canModify, std::function<void()> action, QObject* parent = nullptr);

    // The first key of the sequence, modifiers aside, is an arrow.
    bool repeats() const;
    bool isCpDevice() const { return isCpDevice_; }
    bool canModify() const { return canModify_; }
    void setUid(const QString& uid) { uid_ = uid; }

    void execute() override;
    void registerHotkey() override;
    void unRegisterHotkey() override;
    void registerShortcut(QWindow* window) override;

    // Between a press of an arrow hotkey and the end of its repeats.
    bool repeating() const { return repeatTimer_.isActive(); }

private:
    void onPressed();
    void onRepeat();
    void onReleased();

    QTimer repeatTimer_;
    bool pressed_ = false;
    bool isCpDevice_;
    bool canModify_;
    std::function<void()> action_;
};
