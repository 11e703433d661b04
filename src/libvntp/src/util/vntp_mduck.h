/* Multi-lane ducking: elects the dominant lane of a mono mix and lowers lanes
 * that carry its sound (up to 14 dB). One Q15 gain per lane per block. */
#ifndef VNTP_UTIL_MDUCK_H
#define VNTP_UTIL_MDUCK_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_MDUCK_LANES 16
/* Samples per ring. It must hold at least one snapshot, and it is also the largest block a step
   accepts. */
#define VNTP_MDUCK_HIST 8192
#define VNTP_MDUCK_LEVELS 100
/* 40 ms at 48 kHz. */
#define VNTP_MDUCK_SNAP 1920

/* The magic fields at both ends are checked on each step, which refuses to run if either has
   changed. */
typedef struct vntp_mduck_s {
    uint32_t magic_head;
    uint32_t rate;
    uint32_t lanes;
    /* Owned by this struct and freed by vntp_mduck_destroy; NULL until the lane is first used. */
    int16_t *history[VNTP_MDUCK_LANES];
    /* Samples per lane since the last clear; modulo the ring size it is the next write position. */
    uint64_t total;
    double level_hist[VNTP_MDUCK_LANES][VNTP_MDUCK_LEVELS];
    uint32_t frame;
    /* Count of valid level slots, capped at VNTP_MDUCK_LEVELS. */
    uint32_t warm;
    double level_avg[VNTP_MDUCK_LANES];
    uint32_t present[VNTP_MDUCK_LANES];
    double leak[VNTP_MDUCK_LANES];
    uint32_t has_leak[VNTP_MDUCK_LANES];
    double coh[VNTP_MDUCK_LANES];
    double gain[VNTP_MDUCK_LANES];
    /* Nonzero while the waveform leak counts as present, which lowers its threshold on the next
       step. */
    uint32_t gate[VNTP_MDUCK_LANES];
    uint32_t analysis_count;
    int16_t dom_snap[VNTP_MDUCK_SNAP];
    int16_t lane_snap[VNTP_MDUCK_SNAP];
    uint64_t steps;
    uint64_t switches;
    uint32_t dominant;
    uint32_t hold;
    double min_gain_db;
    uint32_t magic_tail;
} vntp_mduck_s;

typedef struct vntp_mduck_stats_s {
    uint64_t steps;
    uint32_t dominant;
    uint64_t switches;
    uint32_t lanes;
    int32_t leak_q15[VNTP_MDUCK_LANES];
    int32_t coh_q15[VNTP_MDUCK_LANES];
    int32_t gain_q15[VNTP_MDUCK_LANES];
    /* 256 units are 1 dB. */
    int32_t level_db_q8[VNTP_MDUCK_LANES];
    uint32_t present[VNTP_MDUCK_LANES];
    int32_t min_gain_db_q8;
} vntp_mduck_stats_s;

vntp_mduck_s *vntp_mduck_create(uint32_t rate);
void vntp_mduck_destroy(vntp_mduck_s *d);
void vntp_mduck_reset(vntp_mduck_s *d);
vntp_status_e vntp_mduck_step(vntp_mduck_s *d, const int16_t *const *pcm, uint32_t lanes, uint32_t n, int32_t *gains);
void vntp_mduck_get_stats(const vntp_mduck_s *d, vntp_mduck_stats_s *out);

#ifdef __cplusplus
}
#endif

#endif
