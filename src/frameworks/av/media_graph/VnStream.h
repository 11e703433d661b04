#pragma once

#include "VnFrame.h"
#include "VnStrongPtr.h"
#include "VnThreadSafeQueue.h"
#include "VnThreadName.h"

#include <atomic>
#include <functional>
#include <thread>

namespace vn {

// Input end of a sink. push never blocks.
template <typename T>
class StreamSender {
public:
    virtual ~StreamSender() = default;
    virtual void push(const T& v) = 0;
    virtual T front() const = 0;
    virtual T back() const = 0;
    virtual bool empty() const = 0;
    virtual size_t size() const = 0;
};

// Standard sink input: a bounded queue plus a receiver thread started by start().
template <typename T>
class Stream : public StreamSender<T> {
public:
    Stream() = default;
    ~Stream() override
    {
        if (!stopped_.load() && thread_.joinable()) {
            stopped_.store(true);
            queue_.abortWait();
            thread_.join();
        }
        queue_.clear();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void push(const T& v) override
    {
        // A stream stopped after running takes nothing until it starts again: its owner's
        // senders may still be attached, and what they push would stay held meanwhile and
        // come out first at the next start.
        if (closed_.load())
            return;
        queue_.push(v);
        if (pushNotify_)
            pushNotify_();
    }
    T front() const override { return queue_.front(); }
    T back() const override { return queue_.back(); }
    bool empty() const override { return queue_.empty(); }
    size_t size() const override { return queue_.size(); }

    int64_t capacity() const { return capacity_.load(); }
    void setCapacity(int64_t n)
    {
        capacity_.store(n);
        queue_.setMaxSize(static_cast<int>(n));
    }
    // Set before frames flow; called on the pushing thread after each push.
    void setPushNotify(std::function<void()> fn) { pushNotify_ = std::move(fn); }

    // Start and stop of one stream are serialised by its owner.
    void start(std::function<void(T&&)> consumer)
    {
        if (!consumer || !stopped_.load())
            return;
        consumer_ = std::move(consumer);
        stopped_.store(false);
        closed_.store(false);
        thread_ = std::thread([this] { run(); });
    }

    void stop()
    {
        if (!stopped_.load() && thread_.joinable()) {
            closed_.store(true);
            stopped_.store(true);
            queue_.abortWait();
            thread_.join();
        }
        queue_.clear();
    }

    bool isRunning() const { return !stopped_.load(); }
    ThreadSafeQueue<T>& queue() { return queue_; }

private:
    void run()
    {
        vnSetThreadName("[AV][VnStream recv]");
        while (!stopped_.load()) {
            T v = queue_.waitAndPop();
            if (v && consumer_)
                consumer_(std::move(v));
        }
    }

    ThreadSafeQueue<T> queue_{32};
    std::atomic<int64_t> capacity_{-1};
    std::thread thread_;
    std::atomic<bool> stopped_{true};
    // Stopped after running: pushes are dropped (a stream never started queues them).
    std::atomic<bool> closed_{false};
    std::function<void(T&&)> consumer_;
    std::function<void()> pushNotify_;
};

using FrameSender = StreamSender<FramePointer>;
using FrameStream = Stream<FramePointer>;
using FrameSenderPointer = strong_ptr<StreamSender<FramePointer>>;

}  // namespace vn

#include <algorithm>
#include <mutex>
#include <vector>

namespace vn {

// A producer's set of sink handles and the delivery rule: expired handles are
// dropped, the same pointer goes to every live sink, the producer never waits.
// Handles are matched by the sink's ownership, which does not change when the sink
// dies, so a dead sink never hides another from a remove.
class FrameSenderSet {
public:
    // An expired handle is ignored; a handle already held is not added twice. True when added.
    bool insert(const FrameSenderPointer& p)
    {
        if (p.expired())
            return false;
        std::lock_guard<std::mutex> lk(mutex_);
        if (std::any_of(senders_.begin(), senders_.end(), [&p](const FrameSenderPointer& h) { return h.sameOwner(p); }))
            return false;
        senders_.push_back(p);
        return true;
    }
    // True when the handle was held.
    bool remove(const FrameSenderPointer& p)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return std::erase_if(senders_, [&p](const FrameSenderPointer& h) { return h.sameOwner(p); }) > 0;
    }
    bool empty() const { return size() == 0; }
    size_t size() const
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return senders_.size();
    }
    // Returns the number of sinks reached; beforePush runs once per live sink.
    int deliver(const FramePointer& frame)
    {
        return deliver(frame, [] {});
    }
    template <typename BeforePush> int deliver(const FramePointer& frame, BeforePush&& beforePush)
    {
        int reached = 0;
        std::lock_guard<std::mutex> lk(mutex_);
        std::erase_if(senders_, [&](const FrameSenderPointer& h) {
            auto s = h.lock();
            if (!s)
                return true;
            beforePush();
            s->push(frame);
            ++reached;
            return false;
        });
        return reached;
    }

private:
    mutable std::mutex mutex_;
    std::vector<FrameSenderPointer> senders_;
};

}  // namespace vn
