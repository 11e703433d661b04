#pragma once

#include <QDebug>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vn {

// Process-wide drop count per element type.
template <typename T>
struct QueueDropCounter {
    static inline std::atomic<uint64_t> queueDropCount{0};
};

// Bounded FIFO: a full push drops the oldest element. A waiting pop is released by
// an element or by abortWait (one abortWait releases one pop).
template <typename T>
class ThreadSafeQueue {
public:
    using value_type = T;

    ThreadSafeQueue() = default;
    explicit ThreadSafeQueue(int maxSize) : maxSize_(maxSize) {}
    virtual ~ThreadSafeQueue() = default;

    // Called under the queue lock with each element a full push drops, so owners of
    // plain pointers can release what the pointer holds.
    void setDropHandler(std::function<void(T&)> fn)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        onDrop_ = std::move(fn);
    }

    void push(const value_type& v)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (static_cast<int64_t>(queue_.size()) >= static_cast<int64_t>(maxSize_) && !queue_.empty()) {
            {
                T dropped = std::move(queue_.front());
                queue_.pop_front();
                if (onDrop_)
                    onDrop_(dropped);
            }
            ++dropCount_;
            const uint64_t total = ++QueueDropCounter<T>::queueDropCount;
            qDebug() << "[QUEUE-DROP] queueSize:" << static_cast<qulonglong>(queue_.size())
                     << "| maxSize:" << maxSize_ << "| totalDropCount:" << static_cast<qulonglong>(total);
        }
        queue_.push_back(v);
        cond_.notify_one();
    }

    T waitAndPop()
    {
        std::unique_lock<std::mutex> lk(mutex_);
        if (!queue_.empty())
            return takeFront();
        cond_.wait(lk, [this] { return wake_.load() || !queue_.empty(); });
        if (wake_.load()) {
            wake_.store(false);
            return T{};
        }
        return takeFront();
    }

    bool tryPop(T& out)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (queue_.empty())
            return false;
        out = takeFront();
        return true;
    }

    // Pops the oldest element only when `pred` accepts it. Returns 0 when the queue
    // is empty, 1 when an element was popped, 2 when the front was refused.
    template <typename Pred>
    int popIf(Pred pred, T& out)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (queue_.empty())
            return 0;
        if (!pred(queue_.front()))
            return 2;
        out = takeFront();
        return 1;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lk(mutex_);
        while (!queue_.empty())
            queue_.pop_front();
    }

    void abortWait()
    {
        std::lock_guard<std::mutex> lk(mutex_);
        wake_.store(true);
        cond_.notify_all();
    }

    void setMaxSize(int n)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        maxSize_ = n;
    }
    int maxSize() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return maxSize_;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return queue_.size();
    }
    bool empty() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return queue_.empty();
    }
    T front() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return queue_.empty() ? T{} : queue_.front();
    }
    T back() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return queue_.empty() ? T{} : queue_.back();
    }
    // Drops of this queue alone.
    uint64_t dropCount() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return dropCount_;
    }

private:
    T takeFront()
    {
        T v = std::move(queue_.front());
        queue_.pop_front();
        return v;
    }

    int maxSize_ = 32;
    mutable std::mutex mutex_;
    std::deque<T> queue_;
    std::condition_variable cond_;
    std::atomic<bool> wake_{false};
    uint64_t dropCount_ = 0;
    std::function<void(T&)> onDrop_;
};

}  // namespace vn
