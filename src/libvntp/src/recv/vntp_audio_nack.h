/* Audio NACK list: missing audio sequence numbers with estimated RTP timestamps, from which
 * the receive path builds NACK requests. Receive queue only. */
#ifndef VNTP_RECV_AUDIO_NACK_H
#define VNTP_RECV_AUDIO_NACK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_ANACK_MAX 512

typedef struct vntp_anack_entry_s {
    uint16_t seq;
    uint32_t ts;
} vntp_anack_entry_s;

typedef struct vntp_anack_s {
    uint32_t window;
    vntp_anack_entry_s entries[VNTP_ANACK_MAX];
    int32_t count;
    uint16_t last_seq;
    uint32_t last_ts;
    int32_t started;
    uint32_t sample_rate;
} vntp_anack_s;

int vntp_anack_init(vntp_anack_s *list, int32_t window);
void vntp_anack_reset(vntp_anack_s *list);
void vntp_anack_update_sample_rate(vntp_anack_s *list, int32_t hz);
void vntp_anack_on_received(vntp_anack_s *list, uint16_t seq, uint32_t rtp_timestamp);
/* Writes up to max sequence numbers still worth requesting; returns how many. */
int vntp_anack_get_list(const vntp_anack_s *list, int64_t rtt_us, uint16_t *out, int max);
int vntp_anack_pending(const vntp_anack_s *list);
int vntp_anack_is_pending(const vntp_anack_s *list, uint16_t seq);

#ifdef __cplusplus
}
#endif

#endif
