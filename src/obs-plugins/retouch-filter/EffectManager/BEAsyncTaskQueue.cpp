#include "BEAsyncTaskQueue.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSpins = 200;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Sleeps while *word holds expected, at most timeoutMs (negative: no limit); spurious
// returns are the caller's to look at.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs)
{
    timespec ts{};
    if (timeoutNs >= 0) {
        ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
        ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeoutNs >= 0 ? &ts : nullptr,
            nullptr, 0);
}

void futexWakeAll(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

SyncPoint::SyncPoint(std::function<void()> task) : task_(std::move(task)) {}

SyncPoint::~SyncPoint()
{
    WaitDone(-1);
}

void SyncPoint::Exec()
{
    if (state_.load(std::memory_order_acquire) == Finished)
        return;
    // Done even when the task throws, so that no waiter blocks for ever.
    struct Finish {
        SyncPoint* self;
        ~Finish() { self->MarkDone(); }
    } finish{this};
    if (task_)
        task_();
}

void SyncPoint::MarkDone()
{
    // Nothing of this object is read after the exchange: a waiter whose sync point lives on
    // its stack may go as soon as it sees it finished (the wake names only the address).
    if (state_.exchange(Finished, std::memory_order_acq_rel) == Waited)
        futexWakeAll(state_);
}

bool SyncPoint::WaitDone(int timeoutMs)
{
    // A short task is often done within a few microseconds of being handed over: look a while
    // before going to sleep, which saves both sides a trip through the kernel.
    uint32_t s = state_.load(std::memory_order_acquire);
    for (int i = 0; i < kSpins && s != Finished; ++i) {
        cpuRelax();
        s = state_.load(std::memory_order_acquire);
    }
    if (s == Finished)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (s == Pending && !state_.compare_exchange_weak(s, Waited, std::memory_order_acq_rel))
            continue;  // s now holds what is there
        if (s == Finished)
            return true;
        int64_t left = -1;
        if (timeoutMs >= 0) {
            left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now())
                       .count();
            if (left <= 0)
                return state_.load(std::memory_order_acquire) == Finished;
        }
        futexWait(state_, Waited, left);
        s = state_.load(std::memory_order_acquire);
        if (s == Finished)
            return true;
    }
}

bool SyncPoint::Done()
{
    return state_.load(std::memory_order_acquire) == Finished;
}

BEAsyncTaskQueue::BEAsyncTaskQueue(std::function<void()> startTask, std::function<void()> stopTask, size_t capacity)
    : startTask_(std::move(startTask)), stopTask_(std::move(stopTask)), capacity_(capacity)
{}

BEAsyncTaskQueue::~BEAsyncTaskQueue()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_ = true;
        workCv_.notify_all();
        roomCv_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
}

int BEAsyncTaskQueue::Start(bool)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (worker_.joinable() || quit_)
        return 0;
    worker_ = std::thread([this] { onTaskProc(); });
    workerId_ = worker_.get_id();
    startedCv_.wait(lock, [this] { return started_; });
    return 0;
}

bool BEAsyncTaskQueue::onWorker()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return workerId_ == std::this_thread::get_id();
}

void BEAsyncTaskQueue::Wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
    roomCv_.notify_all();
    quit_ = true;
    workCv_.notify_all();
}

int BEAsyncTaskQueue::pushLocked(std::function<void()> task, int timeoutMs, std::unique_lock<std::mutex>& lock)
{
    if (quit_ || !worker_.joinable())
        return -1;
    // Quit also counts as a wake-up: wake is cleared by the first caller it frees, and every
    // other caller blocked on a going queue must give up too.
    auto room = [this] { return tasks_.size() < capacity_ || wake_ || quit_; };
    if (!room()) {
        ++roomWaiters_;
        if (timeoutMs < 0)
            roomCv_.wait(lock, room);
        else
            roomCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), room);
        --roomWaiters_;
    }
    wake_ = false;
    if (quit_ || tasks_.size() >= capacity_)
        return -1;
    tasks_.push_back(std::move(task));
    lock.unlock();
    workCv_.notify_one();
    return 0;
}

int BEAsyncTaskQueue::Call(std::function<void()> task, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (workerId_ == std::this_thread::get_id()) {
        lock.unlock();
        if (task)
            task();
        return 0;
    }
    return pushLocked(std::move(task), timeoutMs, lock);
}

int BEAsyncTaskQueue::Wait(std::function<void()> task, int timeoutMs)
{
    // The caller waits until the task has run (a queued task always runs, the worker drains
    // its queue before it ends), so the sync point can live here.
    SyncPoint sync(std::move(task));
    SyncPoint* point = &sync;
    const int r = Call([point] { point->Exec(); }, timeoutMs);
    if (r != 0)
        sync.MarkDone();
    sync.WaitDone(-1);
    return r;
}

int BEAsyncTaskQueue::WaitFor(std::function<void()> task, int runTimeoutMs, std::shared_ptr<SyncPoint>& pending)
{
    auto sync = std::make_shared<SyncPoint>(std::move(task));
    const int r = Call([sync] { sync->Exec(); }, runTimeoutMs);
    if (r != 0) {
        sync->MarkDone();
        return r;
    }
    if (!sync->WaitDone(runTimeoutMs)) {
        pending = sync;
        return -2;
    }
    return 0;
}

void BEAsyncTaskQueue::onTaskProc()
{
    if (startTask_)
        startTask_();
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = true;
    startedCv_.notify_all();
    auto run = [](std::function<void()>& t) {
        try {
            if (t)
                t();
        } catch (...) {
            // A failing task does not stop the queue.
        }
    };
    for (;;) {
        workCv_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        if (quit_)
            break;
        batch_.swap(tasks_);
        const bool waiters = roomWaiters_ > 0;
        lock.unlock();
        if (waiters)
            roomCv_.notify_all();
        for (auto& t : batch_)
            run(t);
        batch_.clear();
        lock.lock();
    }
    while (!tasks_.empty()) {
        std::function<void()> t = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        run(t);
        lock.lock();
    }
    lock.unlock();
    if (stopTask_)
        stopTask_();
}
