/* Send side: the FEC generator that collects outgoing video packets into groups and the
 * FlexFEC-03 sender that turns its FEC payloads into RTP packets. Send queue only. */
#ifndef VNTP_FEC_FEC_GENERATOR_H
#define VNTP_FEC_FEC_GENERATOR_H

#include <stddef.h>
#include <stdint.h>

#include "fec/vntp_fec.h"
#include "fec/vntp_fec_config.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_fec_gen_s {
    uint32_t ssrc;
    int32_t kind;
    vntp_fec_params_s delta, key;
    vntp_fec_params_s pending_delta, pending_key;
    int32_t has_pending;
    vntp_fec_pkt_s media[VNTP_FEC_MAX_MEDIA];
    int32_t media_count;
    uint16_t last_seq;
    uint32_t last_ts;
    int32_t has_media;
    int32_t protected_frames;
    int32_t min_media_packets;
    int32_t key_in_group;
    vntp_fec_pkt_s fec[VNTP_FEC_MAX_FEC];
    int32_t fec_count;
} vntp_fec_gen_s;

/* An RTP packet slot of the get functions. */
typedef struct vntp_fec_rtp_out_s {
    uint8_t data[VNTP_FEC_MAX_PACKET];
    uint32_t len;
} vntp_fec_rtp_out_s;

/* One FEC payload as an RTP packet (with a transport-wide sequence placeholder); 0 or -1. */
int vntp_fec_write_rtp(uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc, const vntp_fec_pkt_s *fec,
                       vntp_fec_rtp_out_s *out);

void vntp_ulpfec_gen_init(vntp_fec_gen_s *gen, uint32_t ssrc);
void vntp_ulpfec_gen_init_kind(vntp_fec_gen_s *gen, uint32_t ssrc, int32_t kind);
void vntp_ulpfec_gen_reset(vntp_fec_gen_s *gen);
void vntp_ulpfec_gen_set_params(vntp_fec_gen_s *gen, const vntp_fec_params_s *delta,
                                const vntp_fec_params_s *key);
/* Returns the number of FEC packets ready. */
int vntp_ulpfec_gen_add(vntp_fec_gen_s *gen, const uint8_t *packet, size_t len, int key_frame,
                        int end_of_frame);
/* ULPFEC kind only: FEC packets as RTP (payload type 110); count, 0 when none, -1 on error. */
int vntp_ulpfec_gen_get_fec(vntp_fec_gen_s *gen, vntp_fec_rtp_out_s *out, int out_count);

typedef struct vntp_flexfec_cfg_s {
    int8_t payload_type;
    uint32_t ssrc;
    uint32_t protected_ssrc;
    int32_t use_start_state;
    uint32_t start_seq;
    uint32_t start_ts_offset;
    uint64_t seed; /* 0: the library clock */
} vntp_flexfec_cfg_s;

typedef struct vntp_flexfec_sender_s {
    vntp_flexfec_cfg_s cfg;
    uint64_t rand_state;
    uint32_t ts_offset;
    uint16_t next_seq;
    vntp_fec_gen_s *gen;
} vntp_flexfec_sender_s;

int vntp_flexfec_sender_init(vntp_flexfec_sender_s *s, const vntp_flexfec_cfg_s *cfg);
void vntp_flexfec_sender_destroy(vntp_flexfec_sender_s *s);
void vntp_flexfec_sender_set_params(vntp_flexfec_sender_s *s, const vntp_fec_params_s *delta,
                                    const vntp_fec_params_s *key);
int vntp_flexfec_sender_add(vntp_flexfec_sender_s *s, const uint8_t *packet, size_t len, int key_frame,
                            int end_of_frame);
int vntp_flexfec_sender_get_fec(vntp_flexfec_sender_s *s, int64_t now_ms, vntp_fec_rtp_out_s *out,
                                int out_count);
uint32_t vntp_flexfec_sender_max_overhead(const vntp_flexfec_sender_s *s);

#ifdef __cplusplus
}
#endif

#endif
