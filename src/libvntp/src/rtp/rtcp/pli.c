/* Picture loss indication (PT 206, FMT 1). */
#include "rtp/rtcp/rtcp_internal.h"

int vntp_rtcp_write_pli(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc)
{
    /* The message is only the header and two SSRCs, so 12 bytes is its full size. */
    if (!buf || cap < 12) return VNTP_ERR_INVALID;
    vntp_rtcp_put_header(buf, 1, VNTP_RTCP_PSFB, 12);
    vntp_put_be32(buf + 4, sender_ssrc);
    vntp_put_be32(buf + 8, media_ssrc);
    return 12;
}

vntp_status_e vntp_rtcp_parse_pli(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc)
{
    /* Nothing is written if the type check fails; either output may be null when the caller does
       not need it. */
    if (!vntp_rtcp_check_type(pkt, len, 12, VNTP_RTCP_PSFB, 1)) return VNTP_ERR_INVALID;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    if (media_ssrc) *media_ssrc = vntp_get_be32(pkt + 8);
    return VNTP_OK;
}
