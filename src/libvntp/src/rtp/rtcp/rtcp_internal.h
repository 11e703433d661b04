/* Shared by the RTCP packet files: the common header and the checks every reader makes. */
#ifndef VNTP_RTP_RTCP_INTERNAL_H
#define VNTP_RTP_RTCP_INTERNAL_H

#include "rtp/vntp_rtcp.h"
#include "util/vntp_byte_io.h"
#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

static inline void vntp_rtcp_put_header(uint8_t *p, uint8_t count, uint8_t pt, size_t size)
{
    p[0] = (uint8_t)(0x80 | (count & 0x1F));
    p[1] = pt;
    vntp_put_be16(p + 2, (uint16_t)(size / 4 - 1));
}

/* Checks version and packet type (and FMT when fmt >= 0). */
static inline int vntp_rtcp_check_type(const uint8_t *pkt, size_t len, size_t min, uint8_t pt, int fmt)
{
    if (!pkt || len < min || (pkt[0] >> 6) != 2 || pkt[1] != pt) return 0;
    if (fmt >= 0 && (pkt[0] & 0x1F) != fmt) return 0;
    return 1;
}

/* Usable length after the padding the SR, RR and NACK readers honour; 0 when broken. */
static inline size_t vntp_rtcp_unpadded_len(const uint8_t *pkt, size_t len)
{
    if (!(pkt[0] & 0x20)) return len;
    size_t pad = pkt[len - 1];
    if (pad == 0 || pad > len - 4 || pad == len) return 0;
    return len - pad;
}

/* One 24-byte report block (SR and RR). */
void vntp_rtcp_block_write(uint8_t *p, const vntp_rtcp_rb_s *b);
void vntp_rtcp_block_read(const uint8_t *p, vntp_rtcp_rb_s *b);

#ifdef __cplusplus
}
#endif

#endif
