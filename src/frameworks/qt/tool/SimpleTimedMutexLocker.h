#pragma once

#include "VnClock.h"

#include <QDebug>
#include <QRecursiveMutex>

// Scope lock that warns about a wait for the lock of 50 ms or more and a hold of
// 200 ms or more. Any thread.
template <typename Mutex>
class SimpleTimedMutexLocker {
public:
    static constexpr qint64 kWaitWarnMs = 50;
    static constexpr qint64 kHoldWarnMs = 200;

    SimpleTimedMutexLocker(Mutex* mutex, const char* file, const char* function, int line, vn::Clock clock = {})
        : mutex_(mutex), clock_(clock), file_(file), function_(function), line_(line)
    {
        lockAndMeasure();
    }
    ~SimpleTimedMutexLocker()
    {
        if (locked_)
            unlock();
    }
    SimpleTimedMutexLocker(const SimpleTimedMutexLocker&) = delete;
    SimpleTimedMutexLocker& operator=(const SimpleTimedMutexLocker&) = delete;

    void lockAndMeasure()
    {
        if (!mutex_ || locked_)
            return;
        const qint64 start = clock_.nowMs();
        mutex_->lock();
        const qint64 waited = clock_.nowMs() - start;
        if (waited >= kWaitWarnMs) {
            qWarning().nospace().noquote() << "[等锁] " << function_ << ":" << line_ << " 等待 " << waited
                                           << "ms（阈值 " << kWaitWarnMs << "ms）";
        }
        holdStart_ = clock_.nowMs();
        locked_ = true;
    }

    void unlock()
    {
        if (!mutex_ || !locked_)
            return;
        const qint64 held = clock_.nowMs() - holdStart_;
        if (held >= kHoldWarnMs) {
            qWarning().nospace().noquote() << "[持锁] " << function_ << ":" << line_ << " 持有 " << held
                                           << "ms（阈值 " << kHoldWarnMs << "ms）";
        }
        mutex_->unlock();
        locked_ = false;
    }

    bool isLocked() const { return locked_; }

private:
    Mutex* mutex_;
    vn::Clock clock_;
    bool locked_ = false;
    qint64 holdStart_ = 0;
    const char* file_;
    const char* function_;
    int line_;
};

using VnTimedRecursiveLocker = SimpleTimedMutexLocker<QRecursiveMutex>;
