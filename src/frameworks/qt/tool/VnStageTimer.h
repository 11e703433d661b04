/*
 * Splits a run into consecutive stages by taking the clock once at the end of each. Time after the
 * last stage call appears only in the total that the destructor logs.
 */
#pragma once

#include "VnClock.h"

#include <QDebug>

// Stopwatch of named stages: each stage is logged (warning above the threshold,
// info otherwise), the destructor logs the total and the slowest stage. One thread.
class VnStageTimer {
public:
    VnStageTimer(const char* title, qint64 thresholdMs, vn::Clock clock = {})
        : clock_(clock), totalStart_(clock_.nowMs()), stageStart_(totalStart_), title_(title), thresholdMs_(thresholdMs)
    {
    }
    ~VnStageTimer()
    {
        const qint64 total = clock_.nowMs() - totalStart_;
        auto line = [&](QDebug d) {
            d.nospace().noquote() << "[耗时] " << title_ << " | 总计 => " << total << "ms, 最慢段: "
                                  << (slowestName_ ? slowestName_ : "-") << " (" << slowestMs_ << "ms)";
        };
        if (total > thresholdMs_)
            line(qWarning());
        else
            line(qInfo());
    }
    VnStageTimer(const VnStageTimer&) = delete;
    VnStageTimer& operator=(const VnStageTimer&) = delete;

    // Call this when the named stage ends. With calls 30 ms and 100 ms after construction, the
    // stages last 30 and 70 ms.
    void stage(const char* name)
    {
        const qint64 now = clock_.nowMs();
        const qint64 ms = now - stageStart_;
        stageStart_ = now;
        // Strictly greater, so the earlier of two equal stages stays the slowest, and a 0 ms stage
        // is never recorded.
        if (ms > slowestMs_) {
            slowestName_ = name;
            slowestMs_ = ms;
        }
        const qint64 total = now - totalStart_;
        auto line = [&](QDebug d) {
            d.nospace().noquote() << "[耗时] " << title_ << " | " << name << " => " << ms << "ms (累计 " << total
                                  << "ms)";
        };
        if (ms > thresholdMs_)
            line(qWarning());
        else
            line(qInfo());
    }

private:
    // Must stay declared before the start times, whose initializers read it.
    vn::Clock clock_;
    qint64 totalStart_;
    qint64 stageStart_;
    const char* title_;
    qint64 thresholdMs_;
    // Not a copy: the stage's name must stay valid until the destructor logs it.
    const char* slowestName_ = nullptr;
    qint64 slowestMs_ = 0;
};
