/* RTCP common header and compound datagrams. */
#include "rtp/rtcp/rtcp_internal.h"

int vntp_rtcp_is_rtcp(const uint8_t *data, size_t len)
{
    if (!data || len < 4 || (data[0] >> 6) != 2) return 0;
    /* True for second bytes 192 to 223, and for 64 to 95 because the top bit is ignored; RTP
       sharing the port has to avoid those values. */
    return ((data[1] >> 5) & 3) == 2;
}

vntp_status_e vntp_rtcp_peek(const uint8_t *data, size_t len, uint8_t *pt, uint8_t *count)
{
    if (!data || len < 4 || (data[0] >> 6) != 2) return VNTP_ERR_INVALID;
    if (pt) *pt = data[1];
    if (count) *count = data[0] & 0x1F;
    return VNTP_OK;
}

vntp_status_e vntp_rtcp_common_header_parse(const uint8_t *data, size_t len, vntp_rtcp_common_s *out)
{
    if (!data || !out || len < 4 || (data[0] >> 6) != 2) return VNTP_ERR_INVALID;
    size_t words = vntp_get_be16(data + 2);
    /* The length field leaves out the first word, so 6 means 28 bytes. */
    size_t size = 4 * (words + 1);
    if (size > len) return VNTP_ERR_INVALID;
    uint32_t padding = (data[0] >> 5) & 1;
    size_t payload_len = 4 * words;
    if (padding) {
        /* The last byte counts the padding including itself, so zero is invalid; padding may fill
           the whole payload. */
        size_t pad = data[size - 1];
        if (words == 0 || pad == 0 || pad > 4 * words) return VNTP_ERR_INVALID;
        payload_len -= pad;
    }
    out->pt = data[1];
    out->count = data[0] & 0x1F;
    out->padding = padding;
    out->payload = data + 4;
    out->payload_len = payload_len;
    out->size = size;
    return VNTP_OK;
}

int vntp_rtcp_walk_compound(const uint8_t *data, size_t len, vntp_rtcp_packet_fn fn, void *ctx)
{
    if (!data) return 0;
    size_t off = 0;
    int n = 0;
    while (off < len) {
        vntp_rtcp_common_s h;
        /* Stops at the first malformed header and returns the packets counted before it. A parsed
           size is at least 4, so the loop always advances. */
        if (vntp_rtcp_common_header_parse(data + off, len - off, &h) != 0) break;
        if (fn) fn(ctx, data + off, h.size, &h);
        n++;
        off += h.size;
    }
    return n;
}

vntp_status_e vntp_rtcp_check_cumulative_lost(int32_t value, int32_t *out)
{
    /* The range of a signed 24-bit field. */
    if (value < -8388608 || value > 8388607) return VNTP_ERR_INVALID;
    if (out) *out = value;
    return VNTP_OK;
}
