/* Video jitter: the inter-frame delay variation of each frame and a Kalman
 * estimator of the delay the frame buffer must absorb (frame-size slope plus
 * noise), with a retransmission allowance from its own RTT filter. */
#ifndef VNTP_RECV_JITTER_H
#define VNTP_RECV_JITTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_ifdv_s {
    int64_t prev_arrival_us;
    uint32_t has_prev;
    int64_t prev_ts;
    int64_t unwrapped;
    uint32_t last_ts;
    uint32_t has_last_ts;
} vntp_ifdv_s;

void vntp_ifdv_init(vntp_ifdv_s *d);
/* 1 and the delay variation in µs, or 0 for a frame out of order. */
int vntp_ifdv_calc(vntp_ifdv_s *d, uint32_t ts, int64_t arrival_us, int64_t *delay_us);

enum {
    VNTP_JITTER_PERIODS = 30
};

typedef struct vntp_jitter_s {
    double avg_frame_size, max_frame_size, var_frame_size;
    uint32_t has_prev_size;
    int64_t prev_size;
    double avg_noise, var_noise;
    int32_t alpha_count;
    uint32_t has_last_frame;
    int64_t last_frame_us;
    uint32_t has_prev_estimate;
    int64_t prev_estimate_us;
    int64_t filtered_estimate_us;
    int64_t startup_size_sum;
    int32_t startup_size_count;
    int32_t startup_count;
    int64_t last_nack_us;
    int32_t nack_count;
    int64_t recovery_extra_us;
    double rtt_mult;
    int64_t rtt_add_cap_us;
    int64_t last_base_us, last_rtt_add_us;
    double theta0, theta1;
    double cov00, cov01, cov10, cov11;
    double q00, q11;
    uint64_t periods[VNTP_JITTER_PERIODS];
    int32_t period_index;
    uint64_t period_count;
    double avg_period_us;
    uint32_t rtt_has_value;
    int64_t avg_rtt_us;
    int64_t var_rtt;
    int64_t max_rtt_us;
    uint32_t rtt_filt_count;
    uint32_t jump_positive;
    int64_t jump_buf[5];
    int32_t jump_count;
    int64_t drift_buf[5];
    int32_t drift_count;
} vntp_jitter_s;

void vntp_jitter_init(vntp_jitter_s *j);
void vntp_jitter_set_rtt_add_params(vntp_jitter_s *j, int64_t cap_us, double mult);
void vntp_jitter_set_recovery_extra_us(vntp_jitter_s *j, int64_t us);
void vntp_jitter_note_frame(vntp_jitter_s *j, int64_t now_us);
void vntp_jitter_frame_nacked(vntp_jitter_s *j, int64_t now_us);
void vntp_jitter_update(vntp_jitter_s *j, int64_t delay_us, uint32_t frame_size);
int64_t vntp_jitter_get_estimate(vntp_jitter_s *j, int64_t now_us);
void vntp_jitter_update_rtt(vntp_jitter_s *j, int64_t rtt_us);
int64_t vntp_jitter_last_base_us(const vntp_jitter_s *j);
int64_t vntp_jitter_last_rtt_add_us(const vntp_jitter_s *j);
int64_t vntp_jitter_max_rtt_us(const vntp_jitter_s *j);

#ifdef __cplusplus
}
#endif

#endif
