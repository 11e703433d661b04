#pragma once

#include <cstdint>
#include <string>

extern "C" {
struct SwrContext;
}

struct SRCDriftConfig {
    std::string tag;
    int32_t mode = 1;               // 1 "BD" buffer depth, otherwise "TB" time delta
    int32_t sampleRate = 48000;
    int64_t evalIntervalMs = 3000;
    int32_t thresholdSamples = 480;
    double correctionGain = 0.0;
    double maxPpm = 500.0;
    double emaAlpha = 0.1;
    double capacity = 0.0;
};

// Steers a bound libswresample converter with swr_set_compensation so that a
// producer and a consumer on different clocks do not drift apart. No lock: one
// thread at a time.
class SRCDriftCompensator {
public:
    explicit SRCDriftCompensator(SRCDriftConfig config);

    void setSwrContext(SwrContext* converter);
    void feedTimeDelta(long long a, long long b);
    void feedBufferDepth(double depth, int target, double frameMs, long long time);
    void feedError(double errorMs, long long time);
    void reset();

    bool isActive() const { return active_; }
    int32_t currentCorrection() const { return correction_; }
    // The correction in force as a rate: samples added (+) or taken (-) per million.
    double correctionPpm() const;
    const SRCDriftConfig& config() const { return cfg_; }

    // Counters, for diagnostics.
    uint32_t evaluations() const { return evals_; }
    uint32_t compensations() const { return comps_; }
    uint32_t clamps() const { return clamps_; }
    uint32_t decays() const { return decays_; }
    uint32_t skips() const { return skips_; }
    double smoothedError() const { return emaValid_ ? ema_ : 0.0; }

private:
    void applyCompensation(int delta, int distance);
    // Samples one correction is spread over: one evaluation interval.
    int distance() const;
    void logAction(const char* action, double level, double ppm, long long time);

    SRCDriftConfig cfg_;
    SwrContext* swr_ = nullptr;
    double ema_ = 0.0;
    bool emaValid_ = false;
    long long evalStart_ = -1;
    bool active_ = false;
    int32_t correction_ = 0;
    std::string lastAction_;
    long long lastActionLog_ = -1;
    bool headroomEvaluated_ = false;
    long long trendStart_ = -1;
    double trendStartError_ = 0.0;
    double latestError_ = 0.0;
    int32_t trendEvals_ = 0;
    double trendPpmSum_ = 0.0;
    double prevOneMinute_ = -1.0;
    uint64_t feeds_ = 0;
    uint64_t nullFeeds_ = 0;
    uint32_t evals_ = 0, comps_ = 0, clamps_ = 0, decays_ = 0, skips_ = 0, resets_ = 0, binds_ = 0;
    long long lastHeartbeat_ = -1;
};
