/* Lane weighting (select and share steps) and the weighted sum with a frame peak
 * limiter, for the multi-camera mixer. Weights are Q15 and always sum to 32768. */
#ifndef VNTP_MIX_MMIX_H
#define VNTP_MIX_MMIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_MMIX_LANES 16
#define VNTP_MMIX_PARAMS 8

typedef struct vntp_mmix_state_s {
    double level[VNTP_MMIX_LANES];
    int32_t level_valid[VNTP_MMIX_LANES];
    uint32_t lanes;
    int32_t selected;
    int32_t candidate;
    uint32_t candidate_ms;
    uint32_t hold_left_ms;
    int32_t prev[VNTP_MMIX_LANES];
    int32_t prev_valid;
    uint64_t steps;
} vntp_mmix_state_s;

typedef struct vntp_mmix_lim_s {
    int64_t gain;    /* Q30 */
    int64_t release; /* Q30 step per frame */
    int32_t channels;
} vntp_mmix_lim_s;

/* share exponent, dominance lead dB, hold-in ms, duck dB, hold ms, attack ms, release ms, smoothing ms */
void vntp_mmix_cfg_default(int32_t params[VNTP_MMIX_PARAMS]);
void vntp_mmix_init(vntp_mmix_state_s *st);
double vntp_mmix_block_power(const int16_t *samples, uint32_t count);
int32_t vntp_mmix_step(vntp_mmix_state_s *st, const int32_t *params, const double *powers,
                       const int32_t *active, uint32_t lanes, uint32_t elapsed_ms, int32_t *weights_out);
int32_t vntp_mmix_step_share(vntp_mmix_state_s *st, const int32_t *params, const double *powers,
                             const int32_t *active, uint32_t lanes, uint32_t elapsed_ms,
                             int32_t *weights_out);
void vntp_mmix_lim_init(vntp_mmix_lim_s *lim, int32_t rate, int32_t channels);
uint32_t vntp_mmix_apply_lim(const int16_t *const *lane_samples, const int32_t *weights, uint32_t lanes,
                             int16_t *out, uint32_t count, vntp_mmix_lim_s *lim);
uint32_t vntp_mmix_apply(const int16_t *const *lane_samples, const int32_t *weights, uint32_t lanes,
                         int16_t *out, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
