/* Recent round-trip times: 64 samples of the last 1.5 s, their maximum and a
 * smoothed mean refreshed at most once a second. Times in microseconds. */
#ifndef VNTP_RECV_RTT_FILTER_H
#define VNTP_RECV_RTT_FILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_RTT_FILTER_CAP = 64
};

typedef struct vntp_rtt_filter_s {
    int64_t times[VNTP_RTT_FILTER_CAP];
    int64_t values[VNTP_RTT_FILTER_CAP];
    int32_t count;
    int64_t smoothed; /* -1 = none */
    int64_t next_smooth_us;
    int32_t smoothing_started;
    uint32_t evictions;
} vntp_rtt_filter_s;

void vntp_rtt_filter_init(vntp_rtt_filter_s *f);
/* Ignores rtt <= 0. */
void vntp_rtt_filter_add(vntp_rtt_filter_s *f, int64_t now_us, int64_t rtt_us);
/* Largest sample of the last 1.5 s; -1 when none. */
int64_t vntp_rtt_filter_get_max(vntp_rtt_filter_s *f, int64_t now_us);
/* Smoothed mean; -1 when there is no sample. */
int64_t vntp_rtt_filter_get(vntp_rtt_filter_s *f, int64_t now_us);
uint32_t vntp_rtt_filter_evictions(const vntp_rtt_filter_s *f);

#ifdef __cplusplus
}
#endif

#endif
