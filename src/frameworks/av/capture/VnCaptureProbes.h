#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

// Latency and decode-cost probes: process-wide function slots the capture engines
// report into; with no probe installed a report does nothing. Any thread.
namespace av {

enum class LatencyStage : int {
    Decoded = 0,
    Converted = 1,
    Arrived = 2,
};

using LatencyProbe = void (*)(LatencyStage stage, int64_t value);
using DecodeCostProbe = void (*)(int64_t microseconds);

void setLatencyProbe(LatencyProbe probe);
void setDecodeCostProbe(DecodeCostProbe probe);
void reportLatency(LatencyStage stage, int64_t timestampMs);
void reportDecodeCost(int64_t microseconds);

}  // namespace av

// How far a capture input's packet queue lags behind the device, from FFmpeg's
// verbose "passing through packet" lines, per capture context. Off unless
// VN_DSHOW_QUEUE_PROBE starts with "1". Any thread; one mutex guards the table and
// the logger, which is called outside it.
class VnDshowQueueProbe {
public:
    struct Sample {
        int64_t deqCount = 0;
        int64_t enqCount = 0;
        int64_t depth = 0;
        int64_t lagMs = -1;
        int64_t maxDepth = 0;
        int64_t maxLagMs = -1;
        int64_t devDiffMs = -1;
        int64_t minDevDiffMs = -1;
        int64_t maxDevDiffMs = -1;
    };

    // Video enqueue times kept per context at most; the oldest go first.
    static constexpr size_t kMaxEnqueueTimes = 1024;

    static bool enabled();
    static void setLogger(std::function<void(const std::string&)> logger);
    // True when the log call was consumed.
    static bool onFFmpegLog(void* context, int level, const char* format, va_list args);
    // True when `out` was filled (at most once a second per context).
    static bool onDequeue(void* context, int64_t nowMs, Sample& out);
    static void onClose(void* context);

    // For tests: overrides the switch (and the clock of onFFmpegLog, in ms).
    static void setEnabledForTest(bool on);
    static void setClockForTest(int64_t (*nowMs)());
};
