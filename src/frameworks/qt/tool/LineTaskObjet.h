#pragma once

#include "VnClock.h"
#include "VnMutex.h"
#include "vn_thread_annotations.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>

// Serial executor on the object's own thread: tasks handed in from any thread run one
// at a time, in order, each in its own pass of the owner's event loop. Tasks still
// queued at destruction never run.
class LineTaskObjet : public QObject {
    Q_OBJECT
public:
    explicit LineTaskObjet(QObject* parent = nullptr);
    ~LineTaskObjet() override;

    // Any thread. Never runs the task itself.
    void enqueueTask(std::function<void()> task);

    // Clock of the slow-task warning; tests substitute their own (vn::Clock() restores).
    static void setClockForTest(vn::Clock clock);

private:
    Q_INVOKABLE void processTasks();

    vn::Mutex mutex_;
    QList<std::function<void()>> tasks_ VN_GUARDED_BY(mutex_);
    std::atomic_bool accepting_{true};
};
