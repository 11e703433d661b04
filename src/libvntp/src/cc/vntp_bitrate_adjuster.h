/* Encoder overshoot compensation: measures the encoder's output rate and moves
 * the bitrate handed to the encoder within [min, max] fractions of the target.
 * Times in ms. */
#ifndef VNTP_CC_BITRATE_ADJUSTER_H
#define VNTP_CC_BITRATE_ADJUSTER_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_badj_s {
    float min_fraction;
    float max_fraction;
    uint32_t target_bps;
    uint32_t adjusted_bps;
    uint32_t last_adjusted_target_bps;
    vntp_rate_stats_s rate;
    uint32_t last_update_ms;
    int32_t frames_since_update;
    int32_t ready;
} vntp_badj_s;

/* 0, or -1 for bounds that are not positive, max below min, or no rate estimator. */
int32_t vntp_badj_init(vntp_badj_s *b, float min_fraction, float max_fraction);
void vntp_badj_destroy(vntp_badj_s *b);
void vntp_badj_reset(vntp_badj_s *b);
void vntp_badj_set_target_bps(vntp_badj_s *b, uint32_t bps);
uint32_t vntp_badj_target_bps(const vntp_badj_s *b);
uint32_t vntp_badj_adjusted_bps(const vntp_badj_s *b);
/* 1 and the measured encoder rate when there is one. */
int32_t vntp_badj_estimated_bps(vntp_badj_s *b, int64_t now_ms, uint32_t *out);
void vntp_badj_update(vntp_badj_s *b, int64_t frame_bytes, int64_t now_ms);

#ifdef __cplusplus
}
#endif

#endif
