#pragma once

// Serial queues and strict timers. A queue runs its work items one at a time, in order:
// either on a thread of its own, or on the thread that calls run() (the main queue) or
// runDue() (tests, with a manual clock). A timer fires on its queue at start + k *
// interval of the queue's clock, with no leeway; a late queue fires it once and
// skips the slots it missed.

#include "VcamClock.h"
#include "VnMutex.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vn::vcam {

class SerialQueue;

class Timer {
public:
    // Stops the timer; a handler already running finishes. Any thread.
    void cancel();
    bool cancelled() const;

private:
    friend class SerialQueue;
    Timer(uint64_t firstNs, uint64_t intervalNs, std::function<void()> handler)
        : next_(firstNs), interval_(intervalNs), handler_(std::move(handler))
    {}
    uint64_t next_;  // guarded by the queue's mutex
    uint64_t interval_;
    std::function<void()> handler_;
    std::atomic<bool> cancelled_{false};
};

class SerialQueue {
public:
    enum class Mode {
        OwnThread,
        Driven
    };

    // OwnThread starts a worker thread (the clock should be the host clock); Driven
    // queues run only inside run() or runDue().
    SerialQueue(std::string label, Mode mode, const Clock& clock = HostClock::instance());
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    const Clock& clock() const { return clock_; }

    // Queues a work item. Any thread.
    void async(std::function<void()> work) VN_EXCLUDES(mutex_);
    // A strict repeating timer, first firing `firstDelayNs` from now. Any thread.
    std::shared_ptr<Timer> makeTimer(uint64_t firstDelayNs, uint64_t intervalNs, std::function<void()> handler)
        VN_EXCLUDES(mutex_);

    // Driven queues: runs every item and timer due now (by the clock); returns how
    // many ran. Items queued meanwhile run too.
    size_t runDue() VN_EXCLUDES(mutex_);
    // Driven queues: runs work as it comes until quit(); returns at once when quit()
    // was called before.
    void run() VN_EXCLUDES(mutex_);
    void quit() VN_EXCLUDES(mutex_);
    // Blocks until every item queued before the call has run (not from the queue itself).
    void drain();
    // True on the queue's own thread, or inside its run()/runDue().
    bool isCurrent() const;

private:
    bool takeOne(std::function<void()>& work, uint64_t now, uint64_t* nextDue) VN_REQUIRES(mutex_);
    void loop();

    const std::string label_;
    const Mode mode_;
    const Clock& clock_;
    Mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> items_ VN_GUARDED_BY(mutex_);
    std::vector<std::weak_ptr<Timer>> timers_ VN_GUARDED_BY(mutex_);
    bool quit_ VN_GUARDED_BY(mutex_) = false;
    std::atomic<std::thread::id> runner_{};
    std::thread thread_;
};

}  // namespace vn::vcam
