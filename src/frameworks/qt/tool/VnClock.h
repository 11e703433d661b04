#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vn {

class ManualClock;

// Where a clock's milliseconds come from.
class ClockSource {
public:
    virtual qint64 nowMs() const = 0;
    virtual ManualClock* manual() const { return nullptr; }

protected:
    ~ClockSource() = default;
};

// A millisecond time source handed to whatever measures or waits: the monotonic
// clock by default, the wall clock, or a ManualClock in tests. A small value
// (one pointer), trivially copyable, so it also fits in a std::atomic.
class Clock {
public:
    constexpr Clock() noexcept = default;  // monotonic
    constexpr explicit Clock(const ClockSource* source) noexcept : source_(source) {}

    static constexpr Clock steady() noexcept { return Clock(); }
    // Milliseconds since the Unix epoch.
    static Clock wall() noexcept;

    qint64 nowMs() const { return source_ ? source_->nowMs() : steadyNowMs(); }
    // The manual clock behind this one; nullptr for the system clocks.
    ManualClock* manual() const { return source_ ? source_->manual() : nullptr; }

    friend bool operator==(Clock a, Clock b) noexcept { return a.source_ == b.source_; }

    static qint64 steadyNowMs();

private:
    const ClockSource* source_ = nullptr;
};

class ClockTimer;

// A clock that moves only when told, for tests. nowMs may be read from any thread;
// advance fires the ClockTimers on this clock that fall due, on the calling thread;
// a timer destroyed on another thread meanwhile waits until its firing is over.
// Timers still living when the clock goes stop working.
class ManualClock final : public ClockSource {
public:
    explicit ManualClock(qint64 startMs = 0) : now_(startMs) {}
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    qint64 nowMs() const override { return now_.load(); }
    ManualClock* manual() const override { return const_cast<ManualClock*>(this); }
    Clock clock() const { return Clock(this); }
    operator Clock() const { return clock(); }

    // Moves time forward by ms; each timer due on the way fires in order of its due
    // time, with the clock showing that time.
    void advance(qint64 ms);
    // Number of timers waiting to fire.
    int pendingTimers() const;

private:
    friend class ClockTimer;
    void attach(ClockTimer* timer);
    void detach(ClockTimer* timer);
    void arm(ClockTimer* timer, qint64 dueMs);
    void disarm(ClockTimer* timer);

    struct Entry {
        ClockTimer* timer;
        qint64 dueMs;  // < 0: not armed
        quint64 order;
    };
    struct Firing {
        ClockTimer* timer;
        std::thread::id thread;
    };
    std::atomic<qint64> now_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<Firing> firing_;  // timers whose timeout is being emitted
    std::condition_variable firingDone_;
    quint64 nextOrder_ = 0;
};

}  // namespace vn
