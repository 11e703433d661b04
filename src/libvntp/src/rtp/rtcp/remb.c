/* Receiver estimated maximum bitrate (PT 206, FMT 15, "REMB"). */
#include "rtp/rtcp/rtcp_internal.h"

#include <string.h>

int vntp_rtcp_write_remb(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const uint32_t *ssrcs, uint8_t count,
                         uint64_t bitrate_bps)
{
    if (!buf || (count && !ssrcs)) return VNTP_ERR_INVALID;
    size_t size = 20 + 4u * count;
    if (cap < size) return VNTP_ERR_INVALID;
    /* Finds the smallest exponent that leaves an 18-bit mantissa: 1000000 gives e = 2 and m =
       250000. Bits shifted out are lost, so the rate rounds down. */
    unsigned e = 0;
    while ((bitrate_bps >> e) >= (1u << 18)) e++;
    uint32_t m = (uint32_t)(bitrate_bps >> e);
    vntp_rtcp_put_header(buf, 15, VNTP_RTCP_PSFB, size);
    vntp_put_be32(buf + 4, sender_ssrc);
    vntp_put_be32(buf + 8, 0);
    memcpy(buf + 12, "REMB", 4);
    buf[16] = count;
    /* Six bits of exponent, then the top two bits of the mantissa. */
    buf[17] = (uint8_t)((e << 2) | (m >> 16));
    vntp_put_be16(buf + 18, (uint16_t)m);
    for (size_t i = 0; i < count; i++) vntp_put_be32(buf + 20 + 4 * i, ssrcs[i]);
    return (int)size;
}

vntp_status_e vntp_rtcp_parse_remb(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *bitrate_bps,
                         uint32_t *ssrcs, uint32_t *ssrc_count, size_t cap)
{
    /* The mask ignores the padding bit and still requires version 2 and FMT 15. */
    if (!pkt || len < 20 || (pkt[0] & 0xDF) != 0x8F || pkt[1] != VNTP_RTCP_PSFB) return VNTP_ERR_INVALID;
    if (memcmp(pkt + 12, "REMB", 4) != 0) return VNTP_ERR_INVALID;
    uint32_t n = pkt[16];
    if (20 + 4u * n > len) return VNTP_ERR_INVALID;
    unsigned e = pkt[17] >> 2;
    /* An 18-bit mantissa shifted by 45 needs at most 63 bits, so the result cannot overflow. */
    if (e > 45) e = 45;
    uint64_t m = ((uint64_t)(pkt[17] & 3) << 16) | vntp_get_be16(pkt + 18);
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    if (bitrate_bps) *bitrate_bps = m << e;
    /* This is the count in the packet, which may exceed cap; only the first cap entries are
       copied. */
    if (ssrc_count) *ssrc_count = n;
    for (size_t i = 0; ssrcs && i < n && i < cap; i++) ssrcs[i] = vntp_get_be32(pkt + 20 + 4 * i);
    return VNTP_OK;
}

int vntp_rtcp_remb_claims(const uint32_t *ssrcs, size_t count, uint32_t a, uint32_t b)
{
    /* An empty list applies to any stream. Below, a b of zero means there is no second SSRC to
       match. */
    if (!ssrcs || count == 0) return 1;
    for (size_t i = 0; i < count; i++)
        if (ssrcs[i] == a || (b != 0 && ssrcs[i] == b)) return 1;
    return 0;
}
