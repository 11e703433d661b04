#pragma once

#include "VnMediaController.h"
#include "VnTaskInbox.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Runs tasks on the controller's thread. They go over through an inbox and are awaited on
// a condition variable (standard locks both ways, which the thread checker sees; Qt's
// queued hand-over it does not). Deleted on that thread as it finishes.
class OnControllerThread : public QObject {
public:
    // gone: set once this is deleted, after what the thread dropped before it as it ended.
    explicit OnControllerThread(VnMediaController& c, std::shared_ptr<std::atomic<bool>> gone = {})
        : gone_(std::move(gone))
    {
        QThread* thread = c.controllerThread();
        moveToThread(thread);
        connect(thread, &QThread::finished, this, &QObject::deleteLater, Qt::DirectConnection);
    }
    ~OnControllerThread() override
    {
        if (gone_)
            gone_->store(true);
    }
    // Returns at once.
    void post(std::function<void()> task) { inbox_.post(std::move(task)); }
    // Returns once the task has run there.
    void run(const std::function<void()>& task)
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        inbox_.post([&] {
            task();
            std::lock_guard<std::mutex> l(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return done; });
    }

private:
    std::shared_ptr<std::atomic<bool>> gone_;
    VnTaskInbox inbox_{this};
};

// Holds the controller's thread in a task until released: hold() returns once the
// thread is inside it. Release before the holder goes.
class ThreadHold {
public:
    void hold(OnControllerThread& tasks)
    {
        tasks.post([this] {
            std::unique_lock<std::mutex> l(m_);
            held_ = true;
            cv_.notify_all();
            cv_.wait(l, [this] { return released_; });
        });
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return held_; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
};
