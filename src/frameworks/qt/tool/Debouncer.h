#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <mutex>

// Trailing-edge debounce: a burst of emitSignal calls gives one onTimeout the interval
// after the last call. Used on the thread that owns it.
class Debouncer : public QObject {
    Q_OBJECT
public:
    Debouncer(int intervalMs, QObject* parent = nullptr);
    Debouncer(int intervalMs, const std::function<void()>& action, QObject* parent = nullptr);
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
    QTimer timer_;
    int intervalMs_;
    std::function<void()> action_;
};

// Lets the first trigger of a window through at once and, with the trailing option,
// one more at the window's end. The mutex is never held while emitting.
class Throttle : public QObject {
    Q_OBJECT
public:
    Throttle(int intervalMs, bool leading, bool trailing, QObject* parent = nullptr);
    ~Throttle() override;

    void trigger();
    void flush();
    void reset();

signals:
    void throttled();

private slots:
    void onTimerTimeout();

private:
    QTimer* timer_;
    std::mutex mutex_;
    int intervalMs_;
    bool leading_;
    bool trailing_;
    bool windowOpen_ = false;
    bool trailingPending_ = false;
};
