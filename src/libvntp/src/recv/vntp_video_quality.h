/* Smoothness of delivered video: freezes, pauses, the time between them and
 * the largest inter-frame delay of the last second. Times in ms. */
#ifndef VNTP_RECV_VIDEO_QUALITY_H
#define VNTP_RECV_VIDEO_QUALITY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_VQ_RING = 30,
    VNTP_VQ_WINDOW = 256
};

typedef struct vntp_vq_s {
    int32_t ring[VNTP_VQ_RING];
    int64_t delays_added;
    int64_t ring_sum;
    int64_t freeze_ms, freezes;
    int64_t pause_ms, pauses;
    int64_t smooth_ms, smooth_count;
    int64_t last_frame_ms;
    int64_t frames;
    int64_t first_frame_ms;
    int64_t last_break_end_ms;
    double squared_delay_s2;
    int32_t paused;
    int64_t win_time[VNTP_VQ_WINDOW];
    int64_t win_delay[VNTP_VQ_WINDOW];
    int32_t win_start, win_len;
    uint64_t win_overflows;
    int64_t win_last_ms;
    int32_t win_known;
} vntp_vq_s;

void vntp_vq_init(vntp_vq_s *s);
void vntp_vq_on_delivered_frame(vntp_vq_s *s, int64_t now_ms);
void vntp_vq_on_stream_inactive(vntp_vq_s *s);
int64_t vntp_vq_freeze_count(const vntp_vq_s *s);
int64_t vntp_vq_pause_count(const vntp_vq_s *s);
int64_t vntp_vq_total_freezes_duration_ms(const vntp_vq_s *s);
int64_t vntp_vq_total_pauses_duration_ms(const vntp_vq_s *s);
double vntp_vq_total_inter_frame_delay_sec(const vntp_vq_s *s);
double vntp_vq_total_squared_inter_frame_delay_sec(const vntp_vq_s *s);
int64_t vntp_vq_frames_rendered(const vntp_vq_s *s);
/* -1 when no frame of the last second is known. */
int64_t vntp_vq_interframe_delay_max_ms(vntp_vq_s *s);

#ifdef __cplusplus
}
#endif

#endif
