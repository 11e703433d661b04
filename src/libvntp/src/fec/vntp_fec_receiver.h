/* FEC receivers: feed every packet of the protected stream (media and FEC) into a decoder
 * and hand on what it recovers. Driven from the session's receive queue only. */
#ifndef VNTP_FEC_FEC_RECEIVER_H
#define VNTP_FEC_FEC_RECEIVER_H

#include <stddef.h>
#include <stdint.h>

#include "fec/vntp_fec.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_ULPFEC_PT 110

/* (user, packet, length, 0, 0) */
typedef void (*vntp_flexfec_recovered_cb)(void *user, const uint8_t *pkt, size_t len, uint32_t a, uint32_t b);

typedef struct vntp_flexfec_recv_s {
    uint32_t fec_ssrc;
    uint32_t media_ssrc;
    vntp_fec_decoder_s decoder;
    vntp_flexfec_recovered_cb recovered_cb;
    void *recovered_user;
    uint64_t fed;
    uint64_t fec_packets;
    uint64_t recovered;
} vntp_flexfec_recv_s;

/* 0; -1 for an absent record or equal SSRCs. */
int vntp_flexfec_recv_init(vntp_flexfec_recv_s *rx, uint32_t fec_ssrc, uint32_t media_ssrc,
                           vntp_flexfec_recovered_cb cb, void *user);
/* Packets recovered and delivered by this call. A recovered packet is never fed back. */
int vntp_flexfec_recv_on_rtp(vntp_flexfec_recv_s *rx, const uint8_t *pkt, size_t len, int is_recovered);
void vntp_flexfec_recv_reset(vntp_flexfec_recv_s *rx);
void vntp_flexfec_recv_reset_state(vntp_flexfec_recv_s *rx);

typedef void (*vntp_ulpfec_recovered_cb)(void *user, const uint8_t *pkt, size_t len);

typedef struct vntp_ulpfec_recv_s {
    vntp_fec_decoder_s decoder;
    uint32_t media_ssrc;
} vntp_ulpfec_recv_s;

int vntp_ulpfec_receiver_init(vntp_ulpfec_recv_s *rx, uint32_t media_ssrc);
void vntp_ulpfec_receiver_reset(vntp_ulpfec_recv_s *rx);
/* Packets delivered to cb. Payload type 110 is FEC (RED already stripped), the rest media. */
int vntp_ulpfec_receiver_on_packet(vntp_ulpfec_recv_s *rx, const uint8_t *pkt, size_t len,
                                   vntp_ulpfec_recovered_cb cb, void *user);

#ifdef __cplusplus
}
#endif

#endif
