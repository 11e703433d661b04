/* APP (PT 204) "VNTC" clock-correction report. */
#include "rtp/rtcp/rtcp_internal.h"

#include <string.h>

static const uint8_t kVntc[4] = {'V', 'N', 'T', 'C'};

int vntp_rtcp_write_app_clk(uint8_t *buf, size_t cap, uint32_t sender_ssrc, int64_t correction_us,
                            int64_t one_way_ms, uint32_t samples)
{
    if (!buf || cap < 28) return VNTP_ERR_INVALID;
    buf[0] = 0x80;
    buf[1] = VNTP_RTCP_APP;
    /* Length in 32-bit words minus one: 28 / 4 - 1 = 6. */
    vntp_put_be16(buf + 2, 6);
    vntp_put_be32(buf + 4, sender_ssrc);
    /* The tag is written twice, as the APP name and again at the start of the data; the parser
       checks both. */
    memcpy(buf + 8, kVntc, 4);
    memcpy(buf + 12, kVntc, 4);
    vntp_put_be64(buf + 16, (uint64_t)correction_us);
    /* Saturates, so 70000 samples become 65535 instead of wrapping to 4464. */
    vntp_put_be16(buf + 24, (uint16_t)(samples > 65535u ? 65535u : samples));
    int64_t d = one_way_ms <= 0 ? 0 : (one_way_ms > 65535 ? 65535 : one_way_ms);
    vntp_put_be16(buf + 26, (uint16_t)d);
    return 28;
}

int vntp_rtcp_parse_app_clk(const uint8_t *pkt, size_t len, int64_t *correction_us, uint16_t *one_way_ms,
                            uint16_t *samples)
{
    if (!correction_us || !one_way_ms || !samples) return VNTP_ERR_INVALID;
    /* 0 means some other packet, while a matching name with a wrong second tag is an error. The
       outputs are written only when 1 is returned. */
    if (!pkt || len < 28 || pkt[1] != VNTP_RTCP_APP || memcmp(pkt + 8, kVntc, 4) != 0) return 0;
    if (memcmp(pkt + 12, kVntc, 4) != 0) return VNTP_ERR_INVALID;
    *correction_us = (int64_t)vntp_get_be64(pkt + 16);
    *samples = vntp_get_be16(pkt + 24);
    *one_way_ms = vntp_get_be16(pkt + 26);
    return 1;
}
