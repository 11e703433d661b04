#pragma once

#include "VnClockTimer.h"

#include <QObject>

#include <functional>
#include <mutex>

// Trailing-edge debounce: a burst of emitSignal calls gives one onTimeout the interval
// after the last call, on the clock given. Used on the thread that owns it.
class Debouncer : public QObject {
    Q_OBJECT
public:
    Debouncer(int intervalMs, QObject* parent = nullptr, vn::Clock clock = {});
    Debouncer(int intervalMs, const std::function<void()>& action, QObject* parent = nullptr, vn::Clock clock = {});
    ~Debouncer() override;

    void emitSignal();
    void emitSignal(const std::function<void()>& action);
    // Fires a pending countdown now; nothing when none is pending.
    void emitImmediately();
    bool isPending() const { return timer_.isActive(); }

    // Whether a countdown still running at destruction fires during destruction.
    bool flushOnDestroy = true;

signals:
    void finalSignal();

public slots:
    void onTimeout();

private:
    vn::ClockTimer timer_;
    int intervalMs_;
    std::function<void()> action_;
};

// Lets the first trigger of a window through at once and, with the trailing option,
// one more at the window's end, on the clock given. The mutex is never held while emitting.
class Throttle : public QObject {
    Q_OBJECT
public:
    Throttle(int intervalMs, bool leading, bool trailing, QObject* parent = nullptr, vn::Clock clock = {});
    ~Throttle() override;

    void trigger();
    void flush();
    void reset();

signals:
    void throttled();

private slots:
    void onTimerTimeout();

private:
    // decide() runs under the mutex; throttled() follows, unlocked, when it is true.
    template <class Decide> void emitIf(Decide&& decide);
    // A window starts (or starts again at a trailing emission): true, to emit. Under the mutex.
    bool startWindow();

    vn::ClockTimer* timer_;
    std::mutex mutex_;
    int intervalMs_;
    bool leading_;
    bool trailing_;
    bool windowOpen_ = false;
    bool trailingPending_ = false;
};
