#pragma once

#include <cstdint>
#include <string>

// Stage timing of the output pipeline: a 5 s window logged as "[AV-PERF]" lines and
// the totals, logged by the owner at its end as "[AV-PERF-TOTAL]".
struct AvPerfStage {
    const char* stage = "";
    std::string tag;
    int64_t winStartUs = 0;
    int64_t winCount = 0;
    int64_t winSumUs = 0;
    int64_t winMaxUs = 0;
    int64_t totalCount = 0;
    int64_t totalSumUs = 0;
    int64_t totalMaxUs = 0;

    explicit AvPerfStage(const char* stageName = "") : stage(stageName) {}

    // One sample of elapsedUs; nowUs is FFmpeg's relative clock.
    void record(int64_t elapsedUs, int64_t nowUs);
    void record(int64_t elapsedUs);
    // "[AV-PERF-TOTAL]" line when anything was counted.
    void logTotals() const;
};

// Formats one line (384 bytes at most) and hands it to the output pipeline's log.
void logAvPerfStage(const char* tag, const AvPerfStage& record, int64_t n, int64_t sumUs, int64_t maxUs,
                    int64_t intervalUs);
// The line logAvPerfStage logs.
std::string formatAvPerfStage(const char* tag, const AvPerfStage& record, int64_t n, int64_t sumUs, int64_t maxUs,
                              int64_t intervalUs);
