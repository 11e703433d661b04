/* Bandwidth allocation of a multi-camera group: one total for the shared link,
 * lowered when several lanes lose packets, per-lane ceilings when one does,
 * slow growth while all are clean, and water-filling over the lanes. */
#ifndef VNTP_CC_MBWA_H
#define VNTP_CC_MBWA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_MBWA_MAX_LANES = 8
};

/* One lane's figures for a step (20 bytes). */
typedef struct vntp_mbwa_lane_in_s {
    int32_t valid;
    int32_t loss_permille; /* -1 = no new report */
    int32_t rate_bps;      /* measured receive rate */
    int32_t rtt_ms;        /* not used by the allocator */
    int32_t min_bps;       /* 0 = 200000 */
} vntp_mbwa_lane_in_s;

typedef struct vntp_mbwa_s {
    int64_t total_bps;
    int64_t last_decrease_us;
    int64_t last_increase_us;
    int64_t last_step_us;
    int32_t rotation;
    int32_t heavy_run[VNTP_MBWA_MAX_LANES];
    int64_t ceiling_bps[VNTP_MBWA_MAX_LANES]; /* 0 = none */
    int64_t alloc_bps[VNTP_MBWA_MAX_LANES];
    int32_t group_decreases;
    int32_t lane_decreases;
    int32_t group_decreases_again;
} vntp_mbwa_s;

void vntp_mbwa_init(vntp_mbwa_s *st, int64_t start_bps, int64_t now_us);
/* One allocation over 1..8 lanes; the number of lanes whose allocation changed.
 * reserve_bps stays out of the shares; cap_bps <= 0 means no maximum. */
int32_t vntp_mbwa_step(vntp_mbwa_s *st, const vntp_mbwa_lane_in_s *lanes, int32_t count, int64_t reserve_bps,
                       int64_t cap_bps, int64_t now_us, uint32_t *out_rates);

#ifdef __cplusplus
}
#endif

#endif
