// A single-worker task queue with bounded capacity and blocking submission.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One task that a caller waits for: Exec runs it once and wakes every waiter. The state is
// one word its waiters sleep on (a futex), so a round trip takes no lock of its own.
class SyncPoint {
public:
    explicit SyncPoint(std::function<void()> task);
    ~SyncPoint();
    SyncPoint(const SyncPoint&) = delete;
    SyncPoint& operator=(const SyncPoint&) = delete;

    void Exec();
    void MarkDone();
    // Waits until done; with a negative time-out for ever. True when done.
    bool WaitDone(int timeoutMs);
    bool Done();

private:
    enum : uint32_t {
        Pending = 0,
        Waited = 1,
        Finished = 2
    };

    std::function<void()> task_;
    std::atomic<uint32_t> state_{Pending};
};

class BEAsyncTaskQueue {
public:
    BEAsyncTaskQueue(std::function<void()> startTask, std::function<void()> stopTask, size_t capacity = 256);
    ~BEAsyncTaskQueue();
    BEAsyncTaskQueue(const BEAsyncTaskQueue&) = delete;
    BEAsyncTaskQueue& operator=(const BEAsyncTaskQueue&) = delete;

    // Starts the worker once (after its start task has run); 0.
    int Start(bool flag = true);
    // 0 queued (or run at once from the worker itself), -1 not queued. A negative time-out waits
    // for room for ever.
    int Call(std::function<void()> task, int timeoutMs);
    // Call, then block until the task has run; Call's result.
    int Wait(std::function<void()> task, int timeoutMs);
    // Wait, but give up waiting for the run after runTimeoutMs: then `pending` holds the
    // sync point that is still to run. -2 when the run did not finish in time.
    int WaitFor(std::function<void()> task, int runTimeoutMs, std::shared_ptr<SyncPoint>& pending);
    // Makes callers waiting for room give up and the worker quit.
    void Wake();
    size_t capacity() const { return capacity_; }
    bool onWorker();

private:
    int pushLocked(std::function<void()> task, int timeoutMs, std::unique_lock<std::mutex>& lock);
    void onTaskProc();

    std::function<void()> startTask_;
    std::function<void()> stopTask_;
    const size_t capacity_;
    std::mutex mutex_;
    std::thread worker_;
    std::thread::id workerId_;
    bool started_ = false;
    bool wake_ = false;
    bool quit_ = false;
    int roomWaiters_ = 0;  // callers blocked for room
    std::deque<std::function<void()>> tasks_;
    std::deque<std::function<void()>> batch_;  // worker only: the tasks taken in one step
    std::condition_variable startedCv_;
    std::condition_variable workCv_;
    std::condition_variable roomCv_;
};
