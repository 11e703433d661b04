/* Redundant audio (RFC 2198): the encoder that carries earlier frames with each new one, the
 * splitter and the payload check of the receive path. One thread at a time each. */
#ifndef VNTP_SEND_AUDIO_RED_H
#define VNTP_SEND_AUDIO_RED_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets out the storage for RFC 2198 audio on both the send and the receive side. The encoder keeps
   its history inline, nine slots of 1024 data bytes each, so one encoder takes a little over 9 KB,
   which matters if it is placed on a stack. A received block is described by a small record that
   holds a pointer and a length, not the bytes themselves. */
#define VNTP_ARED_LEVELS 9
#define VNTP_ARED_FRAME_BYTES 1024u
#define VNTP_ARED_MAX_BLOCKS 32

typedef struct vntp_ared_slot_s {
    uint32_t pt;
    uint32_t timestamp;
    uint32_t len; /* 0: empty */
    /* In RFC 2198 the length of a redundant block is a 10-bit field, so such a block carries at
       most 1023 bytes. */
    uint8_t data[VNTP_ARED_FRAME_BYTES];
} vntp_ared_slot_s;

typedef struct vntp_ared_enc_s {
    uint32_t red_pt;
    uint32_t redundancy;
    uint32_t max_packet_length;
    vntp_ared_slot_s history[VNTP_ARED_LEVELS]; /* slot 0 newest */
} vntp_ared_enc_s;

typedef struct vntp_red_block_s {
    uint8_t pt;
    uint32_t timestamp;
    /* The RFC 2198 header gives this offset 14 bits, so on the wire it is at most 16383 timestamp
       ticks. */
    uint32_t ts_offset;
    uint32_t len;
    uint32_t level;
    const uint8_t *data;
} vntp_red_block_s;

int vntp_ared_enc_init(vntp_ared_enc_s *enc, uint32_t red_pt, uint32_t redundancy,
                       uint32_t max_packet_length);
void vntp_ared_enc_reset(vntp_ared_enc_s *enc);
void vntp_ared_enc_set_max_packet_length(vntp_ared_enc_s *enc, uint32_t n);
uint32_t vntp_ared_redundancy_from_cfg(uint32_t n);
uint32_t vntp_ared_redundancy_from_trial(const char *text);
int vntp_ared_encode(vntp_ared_enc_s *enc, uint32_t pt, uint32_t timestamp, const uint8_t *frame,
                     uint32_t frame_len, int store, uint8_t *out, size_t out_cap, size_t *out_len,
                     int *passthrough);
int vntp_ared_split(const uint8_t *data, size_t len, uint32_t timestamp, vntp_red_block_s *items,
                    int max_items, int *truncated);
int vntp_ared_check_payloads(vntp_red_block_s *items, int count, int red_pt);

#ifdef __cplusplus
}
#endif

#endif
