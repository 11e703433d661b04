#pragma once

#include "VnClock.h"

#include <QDebug>

// Warns when the guarded scope took at least its limit. One thread.
template <typename Clock = VnSteadyClock>
class VnSlowCallGuardT {
public:
    VnSlowCallGuardT(const char* name, qint64 limitMs) : start_(Clock::nowMs()), name_(name), limitMs_(limitMs) {}
    ~VnSlowCallGuardT()
    {
        const qint64 elapsed = Clock::nowMs() - start_;
        if (elapsed >= limitMs_) {
            qWarning().nospace().noquote() << "[耗时] " << name_ << " => " << elapsed << "ms（阈值 " << limitMs_
                                           << "ms）";
        }
    }
    VnSlowCallGuardT(const VnSlowCallGuardT&) = delete;
    VnSlowCallGuardT& operator=(const VnSlowCallGuardT&) = delete;

private:
    qint64 start_;
    const char* name_;
    qint64 limitMs_;
};

using VnSlowCallGuard = VnSlowCallGuardT<>;
