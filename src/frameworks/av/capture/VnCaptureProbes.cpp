#include "VnCaptureProbes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/time.h>
}

namespace av {

namespace {
std::atomic<LatencyProbe> g_latency{nullptr};
std::atomic<DecodeCostProbe> g_decodeCost{nullptr};
}  // namespace

void setLatencyProbe(LatencyProbe probe)
{
    g_latency.store(probe);
}

void setDecodeCostProbe(DecodeCostProbe probe)
{
    g_decodeCost.store(probe);
}

void reportLatency(LatencyStage stage, int64_t timestampMs)
{
    if (const LatencyProbe p = g_latency.load())
        p(stage, timestampMs);
}

void reportDecodeCost(int64_t microseconds)
{
    if (const DecodeCostProbe p = g_decodeCost.load())
        p(microseconds);
}

}  // namespace av

namespace {

struct QueueState {
    int64_t enqCount = 0;
    int64_t deqCount = 0;
    std::deque<int64_t> enqTimesMs;
    int64_t lastSampleMs = 0;
    int64_t maxDepth = 0;
    int64_t maxLagMs = -1;
    int64_t lastDevDiffMs = -1;
    int64_t minDevDiffMs = -1;
    int64_t maxDevDiffMs = -1;
    int64_t lastAudioLogMs = 0;
};

struct ProbeState {
    std::mutex mutex;
    std::function<void(const std::string&)> logger;
    std::unordered_map<void*, QueueState> contexts;
};

ProbeState& state()
{
    static ProbeState s;
    return s;
}

// -1 unset, 0 off, 1 on; a test may override the environment.
std::atomic<int> g_testEnabled{-1};
std::atomic<int64_t (*)()> g_testClock{nullptr};

int64_t nowMs()
{
    if (auto clock = g_testClock.load())
        return clock();
    return av_gettime() / 1000;
}

// The number right after `key` in `text` (0 when none parses); false without the key.
bool numberAfter(const char* text, const char* key, long long& out)
{
    const char* p = std::strstr(text, key);
    if (!p)
        return false;
    out = std::strtoll(p + std::strlen(key), nullptr, 10);
    return true;
}

}  // namespace

bool VnDshowQueueProbe::enabled()
{
    const int forced = g_testEnabled.load();
    if (forced >= 0)
        return forced == 1;
    static const bool on = [] {
        const char* v = std::getenv("VN_DSHOW_QUEUE_PROBE");
        return v && v[0] == '1';
    }();
    return on;
}

void VnDshowQueueProbe::setEnabledForTest(bool on)
{
    g_testEnabled.store(on ? 1 : 0);
}

void VnDshowQueueProbe::setClockForTest(int64_t (*clock)())
{
    g_testClock.store(clock);
}

void VnDshowQueueProbe::setLogger(std::function<void(const std::string&)> logger)
{
    ProbeState& s = state();
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

bool VnDshowQueueProbe::onFFmpegLog(void* context, int level, const char* format, va_list args)
{
    if (level != AV_LOG_VERBOSE || !format || !context || !std::strstr(format, "passing through packet") || !enabled())
        return false;
    char text[512] = {};
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    const int64_t now = nowMs();

    long long orig = 0, graph = 0;
    const bool hasOrig = numberAfter(text, "orig timestamp ", orig);
    const bool hasGraph = numberAfter(text, "graph timestamp ", graph);
    const bool hasDiff = hasOrig && hasGraph;
    // 100-ns units; unsigned arithmetic avoids overflow on absurd values.
    const int64_t diff =
        hasDiff
            ? static_cast<int64_t>((static_cast<unsigned long long>(graph) - static_cast<unsigned long long>(orig))) /
                  10000
            : 0;
    const bool video = std::strstr(text, "type video") != nullptr;

    ProbeState& s = state();
    std::string line;
    std::function<void(const std::string&)> logger;
    {
        std::lock_guard lock(s.mutex);
        QueueState& q = s.contexts[context];
        ++q.enqCount;
        if (hasDiff) {
            q.lastDevDiffMs = diff;
            if (q.minDevDiffMs == -1 || q.minDevDiffMs > diff)
                q.minDevDiffMs = diff;
            if (q.maxDevDiffMs == -1 || q.maxDevDiffMs < diff)
                q.maxDevDiffMs = diff;
        }
        if (video) {
            q.enqTimesMs.push_back(now);
            if (q.enqTimesMs.size() > kMaxEnqueueTimes)
                q.enqTimesMs.pop_front();
            return true;
        }
        if (q.lastAudioLogMs != 0 && now - q.lastAudioLogMs < 1000)
            return true;
        q.lastAudioLogMs = now;
        line = "[VN-DQLAG-A] enq=" + std::to_string(q.enqCount) + " devDiffMs=" + std::to_string(q.lastDevDiffMs) +
               " min=" + std::to_string(q.minDevDiffMs) + " max=" + std::to_string(q.maxDevDiffMs);
        q.minDevDiffMs = -1;
        q.maxDevDiffMs = -1;
        logger = s.logger;
    }
    if (logger)
        logger(line);
    return true;
}

bool VnDshowQueueProbe::onDequeue(void* context, int64_t nowMs, Sample& out)
{
    if (!enabled() || !context)
        return false;
    ProbeState& s = state();
    std::lock_guard lock(s.mutex);
    QueueState& q = s.contexts[context];
    ++q.deqCount;
    int64_t lag = -1;
    if (!q.enqTimesMs.empty()) {
        lag = nowMs - q.enqTimesMs.front();
        q.enqTimesMs.pop_front();
    }
    const int64_t depth = q.enqCount - q.deqCount;
    if (depth > q.maxDepth)
        q.maxDepth = depth;
    if (lag > q.maxLagMs)
        q.maxLagMs = lag;
    const bool due = q.lastSampleMs == 0 || nowMs - q.lastSampleMs >= 1000;
    if (due) {
        q.lastSampleMs = nowMs;
        out = {q.deqCount, q.enqCount,      depth,          lag,           q.maxDepth,
               q.maxLagMs, q.lastDevDiffMs, q.minDevDiffMs, q.maxDevDiffMs};
        q.maxDepth = depth;
        q.maxLagMs = lag;
        q.minDevDiffMs = -1;
        q.maxDevDiffMs = -1;
    }
    return due;
}

void VnDshowQueueProbe::onClose(void* context)
{
    if (!context)
        return;
    ProbeState& s = state();
    std::lock_guard lock(s.mutex);
    s.contexts.erase(context);
}
