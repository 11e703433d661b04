/*
 * Times a scope from construction to destruction and logs one warning when the elapsed time
 * reaches the limit, so a limit of 50 warns at exactly 50 ms.
 */
#pragma once

#include "VnClock.h"

#include <QDebug>

// Warns when the guarded scope took at least its limit. One thread.
class VnSlowCallGuard {
public:
    VnSlowCallGuard(const char* name, qint64 limitMs, vn::Clock clock = {})
        : clock_(clock), start_(clock_.nowMs()), name_(name), limitMs_(limitMs)
    {
    }
    ~VnSlowCallGuard()
    {
        const qint64 elapsed = clock_.nowMs() - start_;
        if (elapsed >= limitMs_) {
            qWarning().nospace().noquote() << "[耗时] " << name_ << " => " << elapsed << "ms（阈值 " << limitMs_
                                           << "ms）";
        }
    }
    VnSlowCallGuard(const VnSlowCallGuard&) = delete;
    VnSlowCallGuard& operator=(const VnSlowCallGuard&) = delete;

private:
    vn::Clock clock_;
    qint64 start_;
    // Only the pointer is kept, so the text must outlive the guard.
    const char* name_;
    qint64 limitMs_;
};
