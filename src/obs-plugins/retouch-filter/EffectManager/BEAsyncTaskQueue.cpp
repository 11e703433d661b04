#include "BEAsyncTaskQueue.h"

#include <chrono>
#include <utility>

SyncPoint::SyncPoint(std::function<void()> task) : task_(std::move(task)) {}

SyncPoint::~SyncPoint()
{
    WaitDone(-1);
}

void SyncPoint::Exec()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_)
            return;
    }
    // Done even when the task throws, so that no waiter blocks for ever.
    struct Finish {
        SyncPoint* self;
        ~Finish()
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->done_ = true;
            // Under the lock: a waiter whose sync point lives on its stack may go as soon
            // as it sees done.
            self->cv_.notify_all();
        }
    } finish{this};
    if (task_)
        task_();
}

void SyncPoint::MarkDone()
{
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    cv_.notify_all();
}

bool SyncPoint::WaitDone(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs < 0) {
        cv_.wait(lock, [this] { return done_; });
        return true;
    }
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
}

bool SyncPoint::Done()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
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
