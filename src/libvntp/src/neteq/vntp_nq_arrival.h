/* Packet arrival history over a window of RTP time: relative arrival delays
 * against the packet that arrived earliest relative to its timestamp. */
#ifndef VNTP_NETEQ_ARRIVAL_H
#define VNTP_NETEQ_ARRIVAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_ARR_HIST_CAP 160

typedef struct vntp_arr_hist_entry_s {
    int64_t rtp;
    int64_t arrival;
    int32_t length;
} vntp_arr_hist_entry_s;

typedef struct vntp_arr_ring_s {
    vntp_arr_hist_entry_s e[VNTP_ARR_HIST_CAP];
    int32_t head;
    int32_t count;
} vntp_arr_ring_s;

/* Packets in a row older than the window, or ahead of it, that start the history over (or,
 * ahead by less than the window, are taken as they come). */
#define VNTP_ARR_HIST_STALE_RESET 3
/* How far a packet may be ahead of the newest beyond the time since the newest arrived. */
#define VNTP_ARR_HIST_LEAP_MS 100

typedef struct vntp_arr_hist_s {
    vntp_arr_hist_entry_s entries[VNTP_ARR_HIST_CAP];
    int32_t count;
    vntp_arr_ring_s min_ring;
    vntp_arr_ring_s max_ring;
    int64_t last_unwrapped;
    uint32_t last_value;
    int32_t has_last;
    int32_t sample_rate_khz;
    int32_t window_ms;
    int32_t stale_run; /* packets in a row a window or more older than the newest */
    int32_t leap_run;  /* packets in a row too far ahead of the newest and its arrival */
} vntp_arr_hist_s;

void vntp_arr_hist_init(vntp_arr_hist_s *h, int32_t window_ms);
void vntp_arr_hist_reset(vntp_arr_hist_s *h);
void vntp_arr_hist_set_sample_rate(vntp_arr_hist_s *h, int32_t fs_hz);
int32_t vntp_arr_hist_insert(vntp_arr_hist_s *h, uint32_t timestamp, int32_t length, int64_t now_us);
int32_t vntp_arr_hist_delay_ms(const vntp_arr_hist_s *h, uint32_t timestamp, int64_t now_us);
int32_t vntp_arr_hist_max_delay_ms(const vntp_arr_hist_s *h);
int32_t vntp_arr_hist_is_newest(const vntp_arr_hist_s *h, uint32_t timestamp);
int32_t vntp_arr_hist_size(const vntp_arr_hist_s *h);

#ifdef __cplusplus
}
#endif

#endif
