/* AIMD rate control of the delay-based estimate: additive or multiplicative
 * increase while the link is normal, a decrease to beta times the throughput on
 * over-use, hold while under-used. Rates in bit/s, times in µs. */
#ifndef VNTP_CC_AIMD_H
#define VNTP_CC_AIMD_H

#include <stdint.h>

#include "cc/vntp_link_capacity.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_AIMD_HOLD = 0,
    VNTP_AIMD_INCREASE = 1,
    VNTP_AIMD_DECREASE = 2
};

/* Link figures of a network estimate; VNTP_TIME_NONE or INT64_MAX mean not known. */
typedef struct vntp_network_estimate_s {
    int64_t lower_bps;
    int64_t upper_bps;
} vntp_network_estimate_s;

typedef struct vntp_aimd_s {
    int64_t min_bps;
    int64_t max_bps;
    int64_t current_bps;
    int64_t latest_throughput_bps;
    vntp_link_capacity_s capacity;
    int32_t state;
    int64_t last_change_us;
    int64_t last_decrease_us;
    int64_t first_throughput_us;
    uint8_t initialised;
    double beta;
    int32_t increase_gain_pct;
    int64_t rtt_us;
    int64_t last_decrease_bps;
    uint8_t in_alr;
    uint8_t no_increase_in_alr;
    uint8_t network_estimate_present;
    vntp_network_estimate_s network_estimate;
    uint8_t bounded_increase_off;
    uint8_t current_as_min_upper;
} vntp_aimd_s;

void vntp_aimd_init(vntp_aimd_s *rc);
/* One update; throughput < 0 means none. Returns the current bitrate. */
int64_t vntp_aimd_update(vntp_aimd_s *rc, int64_t now_us, int32_t detector_state, int64_t throughput_bps);
void vntp_aimd_set_estimate(vntp_aimd_s *rc, int64_t bps, int64_t now_us);
int vntp_aimd_time_to_reduce_further(const vntp_aimd_s *rc, int64_t now_us, int64_t throughput_bps);
/* Whether a blind halving (no throughput known) may run now: at most once per
 * clamp(RTT, 10 ms, 200 ms) after the last change, and only once initialised. */
int vntp_aimd_initial_time_to_reduce_further(const vntp_aimd_s *rc, int64_t now_us);
void vntp_aimd_set_rtt(vntp_aimd_s *rc, int64_t rtt_us);
void vntp_aimd_set_in_alr(vntp_aimd_s *rc, int in_alr);
void vntp_aimd_set_network_state_estimate(vntp_aimd_s *rc, const vntp_network_estimate_s *est);
void vntp_aimd_set_start_bitrate(vntp_aimd_s *rc, int64_t bps);
void vntp_aimd_set_min_bitrate(vntp_aimd_s *rc, int64_t bps);
void vntp_aimd_set_beta(vntp_aimd_s *rc, int32_t percent);
void vntp_aimd_set_increase_gain(vntp_aimd_s *rc, int32_t percent);
int vntp_aimd_valid_estimate(const vntp_aimd_s *rc);
int64_t vntp_aimd_latest_estimate_bps(const vntp_aimd_s *rc);

#ifdef __cplusplus
}
#endif

#endif
