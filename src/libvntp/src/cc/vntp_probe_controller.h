/* Probe controller: when to probe above the estimate and at which bitrates
 * (exponential start, further probing while results rise, a raised maximum,
 * periodic probing in ALR, one probe after a large drop). Times in µs. */
#ifndef VNTP_CC_PROBE_CONTROLLER_H
#define VNTP_CC_PROBE_CONTROLLER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_PROBE_INIT = 0,
    VNTP_PROBE_WAITING = 1,
    VNTP_PROBE_COMPLETE = 2,
    /* bandwidth limited causes */
    VNTP_LIMIT_LOSS_INCREASING = 0,
    VNTP_LIMIT_LOSS = 1,
    VNTP_LIMIT_DELAY = 2,
    VNTP_LIMIT_DELAY_RISING = 3,
    VNTP_LIMIT_RTT = 4
};

typedef struct vntp_probe_cluster_cfg_s {
    int64_t time_us;
    int64_t target_bps;
    int64_t target_duration_us;
    int64_t min_probe_delta_us;
    int32_t target_probe_count;
    int32_t id;
} vntp_probe_cluster_cfg_s;

typedef struct vntp_probe_s {
    int32_t state;
    int32_t network_available;
    int32_t limited_cause;
    int32_t alr_probing;
    int32_t rapid_recovery;
    int32_t next_cluster_id;
    int64_t start_bps;
    int64_t estimated_bps;
    int64_t max_bps;
    int64_t min_to_probe_further_bps;
    int64_t last_probing_us;
    int64_t alr_start_us;
    int64_t alr_end_us;
    int64_t last_large_drop_us;
    int64_t before_large_drop_bps;
    int64_t last_drop_probe_us;
} vntp_probe_s;

void vntp_probe_init(vntp_probe_s *p);
void vntp_probe_reset(vntp_probe_s *p, int64_t now_us);
void vntp_probe_set_alr_probing(vntp_probe_s *p, int on);
void vntp_probe_set_rapid_recovery(vntp_probe_s *p, int on);
void vntp_probe_set_alr_start_time(vntp_probe_s *p, int64_t t);
void vntp_probe_set_alr_ended_time(vntp_probe_s *p, int64_t t);
/* Each of the following returns how many configurations it wrote into out. */
int32_t vntp_probe_on_network_availability(vntp_probe_s *p, int available, int64_t now_us,
                                           vntp_probe_cluster_cfg_s *out, int32_t n);
int32_t vntp_probe_set_bitrates(vntp_probe_s *p, int64_t min_bps, int64_t start_bps, int64_t max_bps,
                                int64_t now_us, vntp_probe_cluster_cfg_s *out, int32_t n);
int32_t vntp_probe_set_estimated_bitrate(vntp_probe_s *p, int64_t bps, int32_t cause, int64_t now_us,
                                         vntp_probe_cluster_cfg_s *out, int32_t n);
int32_t vntp_probe_request_probe(vntp_probe_s *p, int64_t now_us, vntp_probe_cluster_cfg_s *out, int32_t n);
int32_t vntp_probe_process(vntp_probe_s *p, int64_t now_us, vntp_probe_cluster_cfg_s *out, int32_t n);
/* delay_state: 0 normal, 1 under-using, 2 over-using; loss_state: the loss-based state. */
int32_t vntp_get_bandwidth_limited_cause(int32_t delay_state, int rtt_limited, int32_t loss_state);

#ifdef __cplusplus
}
#endif

#endif
