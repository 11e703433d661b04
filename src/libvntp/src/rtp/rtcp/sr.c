/* Sender report (PT 200). */
#include "rtp/rtcp/rtcp_internal.h"

int vntp_rtcp_write_sr(uint8_t *buf, size_t cap, const vntp_rtcp_sr_s *sr, const vntp_rtcp_rb_s *blocks,
                       size_t count)
{
    if (!buf || !sr || count >= 32 || (count && !blocks)) return VNTP_ERR_INVALID;
    /* The fixed part is 4 bytes of header, 4 of SSRC and 20 of sender figures; two blocks bring it
       to 28 + 48 = 76. */
    size_t size = 28 + 24 * count;
    if (cap < size) return VNTP_ERR_INVALID;
    vntp_rtcp_put_header(buf, (uint8_t)count, VNTP_RTCP_SR, size);
    vntp_put_be32(buf + 4, sr->ssrc);
    vntp_put_be64(buf + 8, sr->ntp);
    vntp_put_be32(buf + 16, sr->rtp_ts);
    vntp_put_be32(buf + 20, sr->packet_count);
    vntp_put_be32(buf + 24, sr->octet_count);
    for (size_t i = 0; i < count; i++) vntp_rtcp_block_write(buf + 28 + 24 * i, &blocks[i]);
    return (int)size;
}

/* Returns the number of bytes up to the end of the blocks, not the block count: a report with one
   block gives 52. Blocks beyond max_blocks are checked for length but not stored. */
int vntp_rtcp_parse_sr(const uint8_t *pkt, size_t len, vntp_rtcp_sr_s *sr, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks)
{
    if (!sr || !vntp_rtcp_check_type(pkt, len, 28, VNTP_RTCP_SR, -1)) return VNTP_ERR_INVALID;
    size_t use = vntp_rtcp_unpadded_len(pkt, len);
    size_t rc = pkt[0] & 0x1F;
    /* Comes before the first store, so a rejected packet leaves sr and blocks as they were. */
    if (use < 28 + 24 * rc) return VNTP_ERR_INVALID;
    sr->ssrc = vntp_get_be32(pkt + 4);
    sr->ntp = vntp_get_be64(pkt + 8);
    sr->rtp_ts = vntp_get_be32(pkt + 16);
    sr->packet_count = vntp_get_be32(pkt + 20);
    sr->octet_count = vntp_get_be32(pkt + 24);
    for (size_t i = 0; blocks && i < rc && i < max_blocks; i++) vntp_rtcp_block_read(pkt + 28 + 24 * i, &blocks[i]);
    return (int)(28 + 24 * rc);
}
