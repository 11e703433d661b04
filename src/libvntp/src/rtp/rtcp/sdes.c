/* Source description (PT 202) with one CNAME item. */
#include "rtp/rtcp/rtcp_internal.h"

#include <string.h>

/* Adds 8 bytes of header and SSRC, 2 of item header, the name, one closing zero and the zeros that
   round up to a multiple of 4. A 4-byte name gives 10 + 4 + 1 + 1 = 16. */
int vntp_rtcp_sdes_block_len(size_t cname_len)
{
    if (cname_len >= 256) return VNTP_ERR_INVALID;
    size_t n = cname_len;
    return (int)(10 + n + ((1 - (int)n) % 4 + 4) % 4 + 1);
}

int vntp_rtcp_write_sdes(uint8_t *buf, size_t cap, uint32_t ssrc, const char *cname, size_t cname_len)
{
    if (!buf || (!cname && cname_len) || cname_len >= 256) return VNTP_ERR_INVALID;
    size_t size = (size_t)vntp_rtcp_sdes_block_len(cname_len);
    if (cap < size) return VNTP_ERR_INVALID;
    vntp_rtcp_put_header(buf, 1, VNTP_RTCP_SDES, size);
    vntp_put_be32(buf + 4, ssrc);
    buf[8] = 1;
    buf[9] = (uint8_t)cname_len;
    if (cname_len) memcpy(buf + 10, cname, cname_len);
    /* Writes the closing zero and the alignment zeros together. */
    memset(buf + 10 + cname_len, 0, size - 10 - cname_len);
    return (int)size;
}
