/* Audio NACK list: missing audio sequence numbers with estimated RTP timestamps, from which
 * the receive path builds NACK requests. Each entry is requested again at an RTT-derived
 * interval, at most VNTP_ANACK_MAX_RETRIES times, and ages by the local arrival clock. Requests
 * draw on a budget of one per packet received, banked up to VNTP_ANACK_BUDGET_MAX. A sequence
 * jump beyond the window is a discontinuity: the list is cleared and the next packet anchors it
 * again. Receive queue only; every time is an argument (monotonic microseconds). */
#ifndef VNTP_RECV_AUDIO_NACK_H
#define VNTP_RECV_AUDIO_NACK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_ANACK_MAX 512
#define VNTP_ANACK_MAX_RETRIES 10
#define VNTP_ANACK_BUDGET_MAX 50

typedef struct vntp_anack_entry_s {
    uint16_t seq;
    uint32_t ts;
    uint64_t found_us;
    uint64_t last_sent_us;
    int32_t retries;
} vntp_anack_entry_s;

typedef struct vntp_anack_s {
    uint32_t window;
    vntp_anack_entry_s entries[VNTP_ANACK_MAX];
    int32_t count;
    uint16_t last_seq;
    uint32_t last_ts;
    int32_t started;
    uint32_t sample_rate;
    int32_t budget;
    uint64_t discontinuities;
    uint64_t limited; /* requests held back because the budget was spent */
} vntp_anack_s;

int vntp_anack_init(vntp_anack_s *list, int32_t window);
void vntp_anack_reset(vntp_anack_s *list);
void vntp_anack_update_sample_rate(vntp_anack_s *list, int32_t hz);
void vntp_anack_on_received(vntp_anack_s *list, uint16_t seq, uint32_t rtp_timestamp, uint64_t now_us);
/* Drops entries older than the RTT allows, then writes up to max sequence numbers due for a
 * request at now and marks them sent; returns how many. */
int vntp_anack_get_list(vntp_anack_s *list, int64_t rtt_us, uint64_t now_us, uint16_t *out, int max);
int vntp_anack_pending(const vntp_anack_s *list);
int vntp_anack_is_pending(const vntp_anack_s *list, uint16_t seq);

#ifdef __cplusplus
}
#endif

#endif
