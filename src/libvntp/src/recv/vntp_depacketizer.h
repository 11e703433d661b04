/* H.264 (RFC 6184) and H.265 (RFC 7798) RTP payloads to Annex-B fragments. Pure functions. */
#ifndef VNTP_RECV_DEPACKETIZER_H
#define VNTP_RECV_DEPACKETIZER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Payload types from RTP's dynamic range, so both ends must agree on them. AAC is listed, but
   vntp_depacketize returns an error for it. */
enum { VNTP_PT_H264 = 96, VNTP_PT_H265 = 97, VNTP_PT_AAC = 98 };

/* Flags are 0 or 1; the units of one aggregation packet add up in them. */
typedef struct vntp_payload_desc_s {
    uint32_t frame_start;
    uint32_t keyframe;
    uint32_t has_sps;
    uint32_t has_pps;
    uint32_t has_idr;
} vntp_payload_desc_s;

int vntp_depacketize(uint32_t pt, const uint8_t *payload, size_t len, uint8_t *out, size_t cap);
void vntp_depacketize_info(uint32_t pt, const uint8_t *payload, size_t len, vntp_payload_desc_s *desc);

#ifdef __cplusplus
}
#endif

#endif
