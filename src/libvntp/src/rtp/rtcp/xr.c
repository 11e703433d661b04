/* Extended reports (PT 207): RRTR and DLRR blocks. */
#include "rtp/rtcp/rtcp_internal.h"

/* The XR header and one block's header: a report of that one block of `words` 32-bit words. */
static void put_xr_block(uint8_t *buf, uint32_t sender_ssrc, uint8_t type, uint16_t words)
{
    /* The 12 bytes are the 4-byte header, the sender SSRC and the block header. Two words give 20
       and three give 24, the sizes the writers check cap against. */
    vntp_rtcp_put_header(buf, 0, VNTP_RTCP_XR, 12 + 4u * words);
    vntp_put_be32(buf + 4, sender_ssrc);
    buf[8] = type;
    buf[9] = 0;
    vntp_put_be16(buf + 10, words);
}

int vntp_rtcp_write_xr_rrtr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint64_t ntp)
{
    if (!buf || cap < 20) return VNTP_ERR_INVALID;
    put_xr_block(buf, sender_ssrc, 4, 2);
    vntp_put_be64(buf + 12, ntp);
    return 20;
}

/* Steps over other blocks until it meets one of type 4 with two words and takes only that. A block
   running past the end, or no match, is an error, though sender_ssrc has been stored by then. */
vntp_status_e vntp_rtcp_parse_rrtr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *ntp)
{
    if (!vntp_rtcp_check_type(pkt, len, 8, VNTP_RTCP_XR, -1)) return VNTP_ERR_INVALID;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    size_t off = 8;
    while (off < len) {
        if (len - off < 4) return VNTP_ERR_INVALID;
        uint8_t bt = pkt[off];
        size_t blen = vntp_get_be16(pkt + off + 2);
        /* Compares against the bytes left after the block header, so off cannot pass len. */
        if (4 * blen > len - off - 4) return VNTP_ERR_INVALID;
        if (bt == 4 && blen == 2) {
            if (ntp) *ntp = vntp_get_be64(pkt + off + 4);
            return VNTP_OK;
        }
        off += 4 + 4 * blen;
    }
    return VNTP_ERR_INVALID;
}

int vntp_rtcp_write_xr_dlrr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint32_t lrr,
                            uint32_t dlrr)
{
    if (!buf || cap < 24) return VNTP_ERR_INVALID;
    put_xr_block(buf, sender_ssrc, 5, 3);
    vntp_put_be32(buf + 12, ssrc);
    vntp_put_be32(buf + 16, lrr);
    vntp_put_be32(buf + 20, dlrr);
    return 24;
}

/* Collects the items of all type 5 blocks and returns how many were stored, at most cap. Unlike
   the RRTR reader, it stops at a broken block and keeps what it has. */
int vntp_rtcp_parse_dlrr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_xr_dlrr_item_s *out,
                         size_t cap)
{
    if (!out || !vntp_rtcp_check_type(pkt, len, 8, VNTP_RTCP_XR, -1)) return VNTP_ERR_INVALID;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    size_t off = 8, n = 0;
    while (len - off >= 4) {
        uint8_t bt = pkt[off];
        size_t blen = vntp_get_be16(pkt + off + 2);
        if (4 * blen > len - off - 4) break;
        /* An item is three words, so a 6-word block holds two; other lengths are stepped over. */
        if (bt == 5 && blen > 0 && blen % 3 == 0) {
            for (size_t i = 0; i < blen / 3 && n < cap; i++) {
                const uint8_t *q = pkt + off + 4 + 12 * i;
                out[n].ssrc = vntp_get_be32(q);
                out[n].lrr = vntp_get_be32(q + 4);
                out[n].dlrr = vntp_get_be32(q + 8);
                n++;
            }
        }
        off += 4 + 4 * blen;
    }
    return (int)n;
}
