/* Send history (a sequence-indexed ring of sent packets with an RTT-tied age horizon and resend
 * bookkeeping) and the retransmission rate limiter. The history takes its own mutex; the
 * limiter is used from the send queue only. */
#ifndef VNTP_SEND_SEND_HISTORY_H
#define VNTP_SEND_SEND_HISTORY_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform_posix.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_SH_OK = 0,
    VNTP_SH_NOT_FOUND = 1,
    VNTP_SH_PENDING = 2,
    VNTP_SH_TOO_SOON = 3,
    VNTP_SH_BUFFER_SMALL = 4,
};

typedef struct vntp_send_history_entry_s {
    uint8_t *data;
    uint32_t len;
    uint16_t seq;
    uint64_t sent_us;
    uint32_t resends;
    uint32_t pending;
    uint32_t used;
} vntp_send_history_entry_s;

typedef struct vntp_send_history_s {
    vntp_send_history_entry_s *entries;
    uint32_t capacity;
    uint32_t count;
    uint16_t oldest_seq;
    uint32_t has_oldest;
    uint64_t rtt_us;
    uint32_t rtt_valid;
    uint32_t last_reject;
    vntp_mutex_t *mutex;
} vntp_send_history_s;

vntp_send_history_s *vntp_send_history_create(uint32_t capacity);
void vntp_send_history_destroy(vntp_send_history_s *h);
void vntp_send_history_put(vntp_send_history_s *h, uint16_t seq, const uint8_t *pkt, uint32_t len,
                           uint64_t now_us);
/* Copies the packet and marks it pending; its length, or 0 with the reject code set. The check
 * of "resent less than one RTT ago" uses now_us. */
uint32_t vntp_send_history_get_for_resend(vntp_send_history_s *h, uint16_t seq, uint8_t *dst, uint32_t cap,
                                          uint64_t now_us);
uint32_t vntp_send_history_last_reject(vntp_send_history_s *h);
void vntp_send_history_mark_sent(vntp_send_history_s *h, uint16_t seq, uint64_t now_us);
void vntp_send_history_cancel_pending(vntp_send_history_s *h, uint16_t seq);
void vntp_send_history_set_rtt(vntp_send_history_s *h, uint64_t rtt_us, uint64_t now_us);
/* The age cull; the mutex must be held. */
void vntp_sh_cull_old(vntp_send_history_s *h, uint64_t now_us);

typedef struct vntp_rate_bucket_s {
    int64_t bytes;
    int32_t samples;
    int64_t ts_ms;
} vntp_rate_bucket_s;

typedef struct vntp_rate_limiter_s {
    vntp_rate_bucket_s *buckets;
    int32_t bucket_capacity;
    int32_t head;
    int32_t active;
    int64_t sum_bytes;
    int64_t first_ms;
    int32_t overflow;
    int32_t samples;
    float scale;
    int64_t max_window_ms, window_ms;
    uint64_t limit_window_ms;
    uint32_t max_rate_bps;
} vntp_rate_limiter_s;

vntp_rate_limiter_s *vntp_rate_limiter_create(int64_t window_ms);
int vntp_rate_limiter_try_use(vntp_rate_limiter_s *l, uint32_t bytes, int64_t now_us);
void vntp_rate_limiter_set_max_rate(vntp_rate_limiter_s *l, uint32_t bps);
void vntp_rate_limiter_destroy(vntp_rate_limiter_s *l);

#ifdef __cplusplus
}
#endif

#endif
