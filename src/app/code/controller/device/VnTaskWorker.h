#pragma once

// Threads that run posted tasks in the order posted (one at a time with one thread).
// Plain standard threads and locks, so a thread checker sees every hand-over.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class VnTaskWorker {
public:
    explicit VnTaskWorker(int threads = 1)
    {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { run(); });
    }
    // Runs what is still queued, then ends the threads.
    ~VnTaskWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    VnTaskWorker(const VnTaskWorker&) = delete;
    VnTaskWorker& operator=(const VnTaskWorker&) = delete;

    void post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
    }
    // Blocks until the queue is empty and no task runs.
    void waitForIdle()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            --busy_;
            if (queue_.empty() && busy_ == 0)
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    int busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};
