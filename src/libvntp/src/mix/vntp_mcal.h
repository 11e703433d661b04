/* Per-lane decisions of the multi-camera group: the lane state machine, the far-lane
 * detector, acoustic offset stepping and confirmation, a noise floor and small helpers.
 * Times are microseconds unless named otherwise. */
#ifndef VNTP_MIX_MCAL_H
#define VNTP_MIX_MCAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_MCAL_JOINING = 0,
    VNTP_MCAL_LIVE = 1,
    VNTP_MCAL_LAGGING = 2,
    VNTP_MCAL_STALLED = 3
};

typedef struct vntp_mcal_sm_s {
    int32_t state;
    int32_t in_run;
    int32_t out_run;
    uint32_t transitions;
} vntp_mcal_sm_s;

typedef struct vntp_mcal_cfg_s {
    uint32_t tolerance_us;
    uint32_t live_beats;
    uint32_t lag_beats;
    uint32_t stall_us;
} vntp_mcal_cfg_s;

typedef struct vntp_mcal_far_s {
    int32_t far_run;
    int32_t near_run;
    int32_t far;
    uint32_t entries;
    int32_t holdoff;
} vntp_mcal_far_s;

const char *vntp_mcal_state_name(int32_t state);
void vntp_mcal_cfg_default(vntp_mcal_cfg_s *cfg);
void vntp_mcal_sm_init(vntp_mcal_sm_s *sm);
int32_t vntp_mcal_sm_step(vntp_mcal_sm_s *sm, const vntp_mcal_cfg_s *cfg, int32_t synced, int32_t has_data,
                          int64_t error_us, int64_t silence_us);
int32_t vntp_mcal_far_update(vntp_mcal_far_s *far, int64_t offset_us, int32_t enabled);
int64_t vntp_mcal_acou_step(int64_t current, int64_t measured, int64_t limit);
int64_t vntp_mcal_acou_apply(int64_t current, int64_t measured, int64_t limit);
/* cands: the three stored candidates; count: how many are stored (the caller's). */
int32_t vntp_mcal_acou_confirm(int32_t *cands, int32_t *count, int32_t candidate, int32_t tolerance);
double vntp_mcal_nf_track(double floor, double level);
int32_t vntp_mcal_snr_ok(double floor, double level);
int64_t vntp_mcal_slew(int64_t current, int64_t target, int64_t elapsed_ms, int64_t rate_per_s);
int32_t vntp_mcal_setpoint_ms(const int32_t *delays_ms, const int32_t *states, int32_t count,
                              int32_t floor_ms);
void vntp_mcal_span_add(int64_t value, int64_t *min, int64_t *max, int32_t *seeded);
int32_t vntp_mcal_jump_verdict(uint64_t position, uint64_t reference, uint64_t threshold, uint64_t window);
int64_t vntp_mcal_to_group_mono(int64_t time, int64_t lane_base, int64_t group_base);

#ifdef __cplusplus
}
#endif

#endif
