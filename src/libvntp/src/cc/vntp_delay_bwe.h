/* Delay-based bandwidth estimator: per transport-wide feedback, packet groups
 * and the trendline detector drive the AIMD rate control. A second group and
 * detector pair serves audio packets when separate-audio mode is on. */
#ifndef VNTP_CC_DELAY_BWE_H
#define VNTP_CC_DELAY_BWE_H

#include <stddef.h>
#include <stdint.h>

#include "cc/vntp_aimd.h"
#include "cc/vntp_cc_types.h"
#include "cc/vntp_inter_arrival.h"
#include "cc/vntp_trendline.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_DELAY_BWE_MAX_PACKETS = 2048
};

typedef struct vntp_delay_bwe_result_s {
    int64_t target_bps; /* INT64_MAX when none */
    int32_t updated;
    int32_t state;
    int32_t probe;
    int32_t back_to_normal;
} vntp_delay_bwe_result_s;

typedef struct vntp_delay_bwe_s {
    vntp_inter_arrival_s video_groups;
    vntp_trendline_s video_trend;
    vntp_inter_arrival_s audio_groups;
    vntp_trendline_s audio_trend;
    int32_t audio_active;
    vntp_aimd_s rate;
    int64_t last_feedback_us;
    int32_t separate_audio;
    int32_t audio_packet_threshold;
    int64_t audio_time_threshold_us;
    int64_t consecutive_audio;
    int64_t last_video_arrival_us;
    uint16_t order[VNTP_DELAY_BWE_MAX_PACKETS]; /* received results of one feedback, by arrival */
} vntp_delay_bwe_s;

void vntp_delay_bwe_init(vntp_delay_bwe_s *bwe);
/* acked_bps and probe_bps below 0 mean none. */
void vntp_delay_bwe_process(vntp_delay_bwe_s *bwe, const vntp_pkt_result_s *results, size_t count,
                            int64_t now_us, int64_t acked_bps, int64_t probe_bps, int in_alr,
                            vntp_delay_bwe_result_s *out);
int64_t vntp_delay_bwe_target_bps(const vntp_delay_bwe_s *bwe);
void vntp_delay_bwe_set_beta(vntp_delay_bwe_s *bwe, int32_t percent);
void vntp_delay_bwe_set_increase_gain(vntp_delay_bwe_s *bwe, int32_t percent);
void vntp_delay_bwe_on_rtt(vntp_delay_bwe_s *bwe, int64_t rtt_us);
void vntp_delay_bwe_set_start_bitrate(vntp_delay_bwe_s *bwe, int64_t bps);
void vntp_delay_bwe_set_min_bitrate(vntp_delay_bwe_s *bwe, int64_t bps);
void vntp_delay_bwe_set_network_state_estimate(vntp_delay_bwe_s *bwe, const vntp_network_estimate_s *est);
void vntp_delay_bwe_set_separate_audio(vntp_delay_bwe_s *bwe, int on, int32_t packet_threshold,
                                       int64_t time_threshold_us);

#ifdef __cplusplus
}
#endif

#endif
