/* Missing-packet tracker of a video receive stream: finds gaps in the RTP
 * sequence numbers, asks for them again at an RTT-derived interval, gives up
 * after 100 requests and asks for a key frame when too much is missing.
 * A jump ahead by more than VNTP_NACK_JUMP_CONFIRM counts only once the next
 * packet agrees with it: one damaged sequence number lists nothing.
 * Requests draw on a budget of one per packet received, banked up to
 * VNTP_NACK_BUDGET_MAX: the sender cannot answer for more packets than it sent.
 * Single-threaded; every time is an argument (monotonic microseconds). */
#ifndef VNTP_RECV_NACK_TRACKER_H
#define VNTP_RECV_NACK_TRACKER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_NACK_MAX_MISSING = 1000,
    VNTP_NACK_MAX_RESTORED = 10000,
    VNTP_NACK_MAX_RETRIES = 100,
    VNTP_NACK_BUDGET_MAX = 250,
    VNTP_NACK_JUMP_CONFIRM = 100
};

typedef void (*vntp_nack_request_cb)(void *user, const uint16_t *seqs, int32_t count);
typedef void (*vntp_nack_keyframe_cb)(void *user);
typedef void (*vntp_nack_recov_cb)(void *user, uint16_t seq, int32_t requests, uint64_t delay_us,
                                   uint64_t now_us);

typedef struct vntp_nack_entry_s {
    uint16_t seq;
    uint16_t seq_again;
    uint64_t found_us;
    uint64_t last_sent_us; /* 0 = never requested */
    int32_t retries;
} vntp_nack_entry_s;

typedef struct vntp_nack_s vntp_nack_s;

/* An entry goes out again once never requested, or once the interval passed since its last request. */
static inline int vntp_nack_resend_due(uint64_t now_us, uint64_t last_sent_us, int32_t retries,
                                       uint64_t interval_us)
{
    return retries == 0 || (now_us >= last_sent_us && now_us - last_sent_us >= interval_us);
}

vntp_nack_s *vntp_nack_create(vntp_nack_request_cb request_cb, void *request_user,
                              vntp_nack_keyframe_cb keyframe_cb, void *keyframe_user);
void vntp_nack_destroy(vntp_nack_s *t);
void vntp_nack_set_recov_cb(vntp_nack_s *t, vntp_nack_recov_cb cb, void *user);
void vntp_nack_set_send_delay_us(vntp_nack_s *t, uint64_t delay_us);
uint64_t vntp_nack_apply_fec_activity(vntp_nack_s *t, uint64_t now_us, uint64_t last_fec_us);
void vntp_nack_update_rtt(vntp_nack_s *t, uint64_t rtt_us, uint64_t now_us);
uint64_t vntp_nack_get_backoff_us(const vntp_nack_s *t, uint64_t now_us);
/* Returns the requests sent for seq when it was missing, else 0. */
int32_t vntp_nack_on_received(vntp_nack_s *t, uint16_t seq, int fec_restored, uint64_t now_us);
void vntp_nack_process(vntp_nack_s *t, uint64_t now_us);
void vntp_nack_clear_up_to(vntp_nack_s *t, uint16_t seq);
void vntp_nack_reset(vntp_nack_s *t);

uint64_t vntp_nack_get_fec_before_nack(const vntp_nack_s *t);
uint64_t vntp_nack_get_fec_after_nack(const vntp_nack_s *t);
uint64_t vntp_nack_get_wasted_sends(const vntp_nack_s *t);
/* Requests held back because the budget was spent. */
uint64_t vntp_nack_get_limited(const vntp_nack_s *t);
uint64_t vntp_nack_get_rtt(const vntp_nack_s *t);
uint64_t vntp_nack_get_rtt_max(const vntp_nack_s *t);
int32_t vntp_nack_missing_count(const vntp_nack_s *t);

#ifdef __cplusplus
}
#endif

#endif
