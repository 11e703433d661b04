/*
 * Hands tasks to the context's thread: post() queues one and raises the eventfd, whose notifier
 * then calls drain() from that thread's event loop, until detach() ends it for good.
 */
#include "VnTaskInbox.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

VnTaskInbox::VnTaskInbox(QObject* context) : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, context);
    QObject::connect(notifier_, &QSocketNotifier::activated, context, [this] { drain(); });
}

VnTaskInbox::~VnTaskInbox()
{
    delete notifier_;
    ::close(fd_);
}

void VnTaskInbox::post(std::function<void()> task)
{
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        if (detached_)
            return;
        tasks_.push_back(std::move(task));
    }
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void VnTaskInbox::detach()
{
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        detached_ = true;
        tasks_.clear();
    }
    if (notifier_) {
        notifier_->setEnabled(false);
        // Deleted later, since detach() may run in a task, inside this notifier's own signal.
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
}

void VnTaskInbox::drain()
{
    quint64 count = 0;
    // Resets the counter before the queue is emptied, so a later post wakes the loop again.
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
    for (;;) {
        std::function<void()> task;
        {
            vn::LockGuard<vn::Mutex> lock(mutex_);
            if (tasks_.empty() || detached_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs unlocked, so a task may itself post or detach.
        task();
    }
}
