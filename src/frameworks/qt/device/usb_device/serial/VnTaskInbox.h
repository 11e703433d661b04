#pragma once

// Tasks handed to the thread of a QObject without a Qt event crossing threads: posted
// under a standard mutex and announced through an eventfd whose notifier belongs to the
// context object, so it follows the object to its thread. (The thread checker cannot
// see the locks inside Qt's own event hand-off.)

#include "VnMutex.h"

#include <QObject>

#include <deque>
#include <functional>

class QSocketNotifier;

class VnTaskInbox {
public:
    // On the context's thread; the notifier is a child of context.
    explicit VnTaskInbox(QObject* context);
    ~VnTaskInbox();
    VnTaskInbox(const VnTaskInbox&) = delete;
    VnTaskInbox& operator=(const VnTaskInbox&) = delete;

    // Any thread. The task runs on the context's thread, in posting order.
    void post(std::function<void()> task);
    // The context's thread: no task runs any more; the notifier goes with the event loop.
    void detach();

private:
    void drain();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    vn::Mutex mutex_;
    std::deque<std::function<void()>> tasks_ VN_GUARDED_BY(mutex_);
    bool detached_ VN_GUARDED_BY(mutex_) = false;
};
