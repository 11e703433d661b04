/* Full intra request (PT 206, FMT 4) and its de-duplicator. */
#include "rtp/rtcp/rtcp_internal.h"

int vntp_rtcp_write_fir(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint8_t seq)
{
    if (!buf || cap < 20) return VNTP_ERR_INVALID;
    vntp_rtcp_put_header(buf, 4, VNTP_RTCP_PSFB, 20);
    vntp_put_be32(buf + 4, sender_ssrc);
    /* The media source field stays zero; the stream is named in the entry that follows. */
    vntp_put_be32(buf + 8, 0);
    vntp_put_be32(buf + 12, ssrc);
    buf[16] = seq;
    buf[17] = buf[18] = buf[19] = 0;
    return 20;
}

vntp_status_e vntp_rtcp_parse_fir(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *ssrc, uint8_t *seq)
{
    if (!vntp_rtcp_check_type(pkt, len, 20, VNTP_RTCP_PSFB, 4)) return VNTP_ERR_INVALID;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    if (ssrc) *ssrc = vntp_get_be32(pkt + 12);
    if (seq) *seq = pkt[16];
    return VNTP_OK;
}

/* A new sender is accepted at once. The same sender needs a different seq and 17000 µs since the
   last accepted request: after one at 100000, the next can pass from 117000. A refusal changes no
   state, so repeats do not extend the wait. */
int vntp_fir_dedup_accept(vntp_fir_dedup_s *st, uint32_t sender_ssrc, uint8_t seq, uint64_t now_us)
{
    if (!st) return 0;
    if (!st->valid || st->ssrc != sender_ssrc) {
        st->valid = 1;
        st->ssrc = sender_ssrc;
    } else if (seq == st->last_seq || now_us < st->last_us + 17000u) {
        return 0;
    }
    st->last_seq = seq;
    st->last_us = now_us;
    return 1;
}
