#pragma once

#include <cstddef>
#include <cstdint>

// The statistics hook of the RIST input: the input calls the installed function once
// per statistics report, on its own thread, with a record valid only for the call.
extern "C" {

// Little-endian, 112 bytes.
struct VnRistStatsRecord {
    uint32_t flowId;
    uint32_t reserved0;
    uint64_t bandwidthBps;
    uint64_t receivedPackets;
    uint32_t auxCount1;
    uint32_t lostPackets;
    uint32_t auxCount2;
    uint32_t reserved1;
    uint64_t minSpacingUs;  // all bits set: not measured yet
    uint64_t curSpacingUs;
    uint64_t maxSpacingUs;
    uint64_t jitterFixed;  // 2^32 units per second
    uint32_t rttMs;
    uint32_t reserved2;
    double qualityPercent;
    uint32_t dropLate;
    uint32_t dropFull;
    uint64_t bufferMs;
    const char* url;  // the input's URL as opened; may be null
};

typedef void (*VnRistStatsHookFn)(const VnRistStatsRecord* record);

// Installs the hook (null removes it).
void av_vantrel_rist_set_stats_sink(VnRistStatsHookFn hook);
// The installed hook or null; the RIST input reads it for each report.
VnRistStatsHookFn av_vantrel_rist_stats_sink(void);
}

static_assert(sizeof(VnRistStatsRecord) == 112, "RIST statistics record layout");
static_assert(offsetof(VnRistStatsRecord, qualityPercent) == 80, "RIST statistics record layout");
static_assert(offsetof(VnRistStatsRecord, url) == 104, "RIST statistics record layout");
