/* RTP fixed header, RFC 8285 header extensions and padding. Stateless, caller buffers. */
#ifndef VNTP_RTP_RTP_H
#define VNTP_RTP_RTP_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_RTP_EXT_TWSEQ = 3,
    VNTP_RTP_EXT_ABS_CAPTURE_TIME = 4,
    VNTP_RTP_EXT_AUDIO_LEVEL = 5,
};

typedef struct vntp_rtp_header_s {
    uint32_t marker;
    uint8_t payload_type;
    uint16_t sequence;
    uint32_t timestamp;
    uint32_t ssrc;
    uint32_t has_padding;
    uint8_t padding_len;
    uint32_t has_twseq;
    uint16_t twseq;
    uint32_t has_abs_capture_time;
    uint64_t abs_capture_ntp;
    uint32_t has_capture_clock_offset;
    uint64_t capture_clock_offset;
    uint32_t has_audio_level;
    uint32_t voice_activity;
    uint8_t audio_level;
} vntp_rtp_header_s;

typedef struct vntp_rtp_ext_elem_s {
    uint8_t id;  /* 1..14 */
    uint8_t len; /* 1..16 */
    uint8_t data[16];
} vntp_rtp_ext_elem_s;

/* A cleared header with the fixed fields set. */
static inline void vntp_rtp_header_start(vntp_rtp_header_s *h, uint8_t pt, uint16_t seq, uint32_t ts,
                                         uint32_t ssrc)
{
    memset(h, 0, sizeof *h);
    h->payload_type = pt;
    h->sequence = seq;
    h->timestamp = ts;
    h->ssrc = ssrc;
}

int vntp_rtp_ext_set_twseq(vntp_rtp_ext_elem_s *e, uint16_t seq);
int vntp_rtp_ext_set_abs_capture_time(vntp_rtp_ext_elem_s *e, uint64_t ntp, const uint64_t *offset);
int vntp_rtp_ext_set_audio_level(vntp_rtp_ext_elem_s *e, uint32_t voice_activity, uint8_t level);

int vntp_rtp_write_header_exts(uint8_t *buf, size_t cap, const vntp_rtp_header_s *h,
                               const vntp_rtp_ext_elem_s *elems, size_t count);
int vntp_rtp_write_header(uint8_t *buf, size_t cap, const vntp_rtp_header_s *h);
int vntp_rtp_set_padding(uint8_t *buf, size_t payload_end, uint32_t pad_len, size_t cap);
int vntp_rtp_zero_mutable_exts(uint8_t *pkt, size_t len);
int vntp_rtp_parse(const uint8_t *pkt, size_t len, vntp_rtp_header_s *h, size_t *payload_off,
                   size_t *payload_len);

/* Walkers of the two extension forms over one block's elements. */
void vntp_rtp_parse_onebyte(const uint8_t *p, size_t len, vntp_rtp_header_s *h);
void vntp_rtp_parse_twobyte(const uint8_t *p, size_t len, vntp_rtp_header_s *h);
void vntp_rtp_dispatch_ext(vntp_rtp_header_s *h, uint8_t id, const uint8_t *data, size_t len);
int vntp_rtp_zero_twobyte(uint8_t *p, size_t len);

#ifdef __cplusplus
}
#endif

#endif
