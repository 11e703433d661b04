/*
 * Gathers timing samples into a running window and into lifetime totals, and turns both into log
 * lines. Each sample goes into both sets; the window is logged and reset by the sample that finds
 * it at least 5 s old, so no timer is involved and an idle stage logs nothing.
 */
#include "AvPerfStage.h"

#include "VnFFmpegHelper.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/time.h>
}

namespace {
constexpr int64_t kWindowUs = 5000000;
}

void AvPerfStage::record(int64_t elapsedUs)
{
    record(elapsedUs, av_gettime_relative());
}

void AvPerfStage::record(int64_t elapsedUs, int64_t nowUs)
{
    ++winCount;
    winSumUs += elapsedUs;
    winMaxUs = std::max(winMaxUs, elapsedUs);
    ++totalCount;
    totalSumUs += elapsedUs;
    totalMaxUs = std::max(totalMaxUs, elapsedUs);
    // Zero means that no window has begun. The first sample starts the clock and is already
    // counted in that window.
    if (winStartUs == 0) {
        winStartUs = nowUs;
    } else if (nowUs - winStartUs >= kWindowUs) {
        logAvPerfStage("[AV-PERF]", *this, winCount, winSumUs, winMaxUs, nowUs - winStartUs);
        winCount = 0;
        winSumUs = 0;
        winMaxUs = 0;
        winStartUs = nowUs;
    }
}

void AvPerfStage::logTotals() const
{
    if (totalCount > 0)
        logAvPerfStage("[AV-PERF-TOTAL]", *this, totalCount, totalSumUs, totalMaxUs, 0);
}

std::string formatAvPerfStage(const char* tag, const AvPerfStage& record, int64_t n, int64_t sumUs, int64_t maxUs,
                              int64_t intervalUs)
{
    char buf[384];
    // With n=150, sumUs=300000 and intervalUs=5000000 the line shows avg=2.000ms and rate=30.0/s.
    // A count of 0 gives an average of 0 instead of a division by zero.
    const double avgMs = n > 0 ? static_cast<double>(sumUs) / 1000.0 / static_cast<double>(n) : 0.0;
    const double maxMs = static_cast<double>(maxUs) / 1000.0;
    // Totals pass an interval of 0 and so get no rate.
    if (intervalUs < 1) {
        std::snprintf(buf, sizeof(buf), "%s %s %s n=%lld avg=%.3fms max=%.3fms", tag, record.tag.c_str(), record.stage,
                      static_cast<long long>(n), avgMs, maxMs);
    } else {
        const double rate = static_cast<double>(n) * 1000000.0 / static_cast<double>(intervalUs);
        std::snprintf(buf, sizeof(buf), "%s %s %s n=%lld avg=%.3fms max=%.3fms rate=%.1f/s", tag, record.tag.c_str(),
                      record.stage, static_cast<long long>(n), avgMs, maxMs, rate);
    }
    return buf;
}

void logAvPerfStage(const char* tag, const AvPerfStage& record, int64_t n, int64_t sumUs, int64_t maxUs,
                    int64_t intervalUs)
{
    VnCommonTools::printLog(formatAvPerfStage(tag, record, n, sumUs, maxUs, intervalUs), 0);
}
