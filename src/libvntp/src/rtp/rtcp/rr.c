/* Receiver report (PT 201). */
#include "rtp/rtcp/rtcp_internal.h"

int vntp_rtcp_write_rr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const vntp_rtcp_rb_s *blocks,
                       size_t count)
{
    /* The header keeps the count in five bits, so 31 blocks are the most one report can hold. A
       null blocks is accepted when count is 0. */
    if (!buf || count >= 32 || (count && !blocks)) return VNTP_ERR_INVALID;
    size_t size = 8 + 24 * count;
    if (cap < size) return VNTP_ERR_INVALID;
    vntp_rtcp_put_header(buf, (uint8_t)count, VNTP_RTCP_RR, size);
    vntp_put_be32(buf + 4, sender_ssrc);
    for (size_t i = 0; i < count; i++) vntp_rtcp_block_write(buf + 8 + 24 * i, &blocks[i]);
    return (int)size;
}

/* Returns the block count from the header even when blocks is null or max_blocks is smaller, so a
   caller must stop its own loop at max_blocks. */
int vntp_rtcp_parse_rr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks)
{
    if (!vntp_rtcp_check_type(pkt, len, 8, VNTP_RTCP_RR, -1)) return VNTP_ERR_INVALID;
    size_t use = vntp_rtcp_unpadded_len(pkt, len);
    size_t rc = pkt[0] & 0x1F;
    /* Broken padding gives a usable length of 0, which fails here too. */
    if (use < 8 + 24 * rc) return VNTP_ERR_INVALID;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    for (size_t i = 0; blocks && i < rc && i < max_blocks; i++) vntp_rtcp_block_read(pkt + 8 + 24 * i, &blocks[i]);
    return (int)rc;
}
