/* Loss-based bandwidth estimator: observations of at least 250 ms of send time,
 * a choice among candidate bandwidths by weighted log-likelihood of the byte
 * loss, bounds from the average loss, the delay-based estimate and the
 * acknowledged rate, and a hold/raise state machine. Rates in bit/s
 * (VNTP_RATE_UNSET when unset), times in µs of the sender's clock. */
#ifndef VNTP_CC_LOSS_BWE_H
#define VNTP_CC_LOSS_BWE_H

#include <stddef.h>
#include <stdint.h>

#include "cc/vntp_cc_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_LOSS_OBSERVATIONS = 15,
    VNTP_LOSS_MAX_LOST = 2048,
    /* result states */
    VNTP_LOSS_INCREASING = 1,
    VNTP_LOSS_DECREASING = 2,
    VNTP_LOSS_DELAY_BASED = 3
};

typedef struct vntp_loss_observation_s {
    int32_t packets;
    int32_t lost;
    int32_t received;
    int64_t sending_bps;
    int64_t bytes;
    int64_t lost_bytes;
    int64_t number; /* -1 = empty */
} vntp_loss_observation_s;

typedef struct vntp_loss_lost_s {
    int64_t seq;
    int64_t size;
} vntp_loss_lost_s;

typedef struct vntp_loss_bwe_s {
    int64_t min_bps;
    int64_t max_bps;
    double inherent_loss;
    int64_t bandwidth_bps;
    int64_t observations_made;
    vntp_loss_observation_s obs[VNTP_LOSS_OBSERVATIONS];
    int32_t partial_packets;
    int64_t partial_bytes;
    vntp_loss_lost_s lost[VNTP_LOSS_MAX_LOST];
    int32_t lost_count;
    double avg_loss;
    int64_t instant_upper_bps; /* -1 = none cached */
    int64_t acked_bps;
    int64_t acked_lower_bps;
    int64_t delay_based_bps;
    int64_t last_send_us; /* VNTP_RATE_UNSET = unset */
    int64_t window_limit_bps;
    int64_t window_limit_us;
    int64_t hold_until_us;
    int64_t hold_duration_us;
    int64_t hold_bps;
    int64_t raise_us;
    int64_t raise_level_bps;
    int64_t result_bps;
    int32_t state;
    double temporal_weights[VNTP_LOSS_OBSERVATIONS];
    double averaging_weights[VNTP_LOSS_OBSERVATIONS];
    int32_t enabled;
} vntp_loss_bwe_s;

void vntp_loss_bwe_init(vntp_loss_bwe_s *bwe);
void vntp_loss_bwe_update(vntp_loss_bwe_s *bwe, const vntp_pkt_result_s *results, size_t count,
                          int64_t delay_based_bps, int in_alr);
void vntp_loss_bwe_set_acked(vntp_loss_bwe_s *bwe, int64_t bps);
void vntp_loss_bwe_set_min_max(vntp_loss_bwe_s *bwe, int64_t min_bps, int64_t max_bps);
void vntp_loss_bwe_set_bandwidth(vntp_loss_bwe_s *bwe, int64_t bps);
int vntp_loss_bwe_is_ready(const vntp_loss_bwe_s *bwe);
/* The estimate and its state (VNTP_LOSS_DELAY_BASED while not ready). */
int64_t vntp_loss_bwe_result(const vntp_loss_bwe_s *bwe, int32_t *out_state);
double vntp_loss_bwe_avg_loss(const vntp_loss_bwe_s *bwe);
int64_t vntp_loss_bwe_instant_upper_bound(const vntp_loss_bwe_s *bwe);
double vntp_loss_bwe_avg_packet_loss(const vntp_loss_bwe_s *bwe);

#ifdef __cplusplus
}
#endif

#endif
