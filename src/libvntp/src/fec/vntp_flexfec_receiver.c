/* FlexFEC-03 receiver: media and FEC packets of one protected stream into the decoder. */
#include <string.h>

#include "fec/vntp_fec_receiver.h"
#include "rtp/vntp_rtp.h"

/* Equal SSRCs are refused because vntp_flexfec_recv_on_rtp tells FEC from media by SSRC alone. cb
   may be NULL; recovered packets are then counted but handed to nobody. */
int vntp_flexfec_recv_init(vntp_flexfec_recv_s *rx, uint32_t fec_ssrc, uint32_t media_ssrc,
                           vntp_flexfec_recovered_cb cb, void *user)
{
    if (!rx || fec_ssrc == media_ssrc) return -1;
    rx->fec_ssrc = fec_ssrc;
    rx->media_ssrc = media_ssrc;
    vntp_fec_decoder_init(&rx->decoder, &vntp_fec_hdr_ops_flexfec03, fec_ssrc, media_ssrc);
    rx->recovered_cb = cb;
    rx->recovered_user = user;
    rx->fed = rx->fec_packets = rx->recovered = 0;
    return 0;
}

/* Clears the decoder and the counters but keeps the SSRCs and the callback, so the receiver can go
   on without a new init. */
void vntp_flexfec_recv_reset(vntp_flexfec_recv_s *rx)
{
    if (!rx) return;
    vntp_fec_decoder_reset(&rx->decoder);
    rx->fed = rx->fec_packets = rx->recovered = 0;
}

/* Unlike vntp_flexfec_recv_reset, this leaves the counters running. */
void vntp_flexfec_recv_reset_state(vntp_flexfec_recv_s *rx)
{
    if (rx) vntp_fec_decoder_reset(&rx->decoder);
}

int vntp_flexfec_recv_on_rtp(vntp_flexfec_recv_s *rx, const uint8_t *pkt, size_t len, int is_recovered)
{
    if (!rx || !pkt || len < 12 || len > VNTP_FEC_MAX_PACKET || is_recovered) return 0;
    vntp_rtp_header_s h;
    size_t off = 0, plen = 0;
    if (vntp_rtp_parse(pkt, len, &h, &off, &plen) < 0) return 0;
    vntp_fec_received_s in;
    uint8_t copy[VNTP_FEC_MAX_PACKET];
    in.seq = h.sequence;
    in.ssrc = h.ssrc;
    if (h.ssrc == rx->fec_ssrc) {
        /* 20 bytes is the smallest FlexFEC-03 header, the same floor that
           vntp_flexfec03_read_header applies. */
        if (plen < 20) return 0;
        rx->fec_packets++;
        in.is_fec = 1;
        in.data = pkt + off;
        in.len = (uint32_t)plen;
    } else if (h.ssrc == rx->media_ssrc) {
        /* Zeroing the extensions changes bytes, so it is done on a copy and the caller's packet
           stays as it came. Media goes in with its RTP header, FEC as payload only. */
        memcpy(copy, pkt, len);
        vntp_rtp_zero_mutable_exts(copy, len);
        in.is_fec = 0;
        in.data = copy;
        in.len = (uint32_t)len;
    } else {
        return 0;
    }
    rx->fed++;
    if (vntp_fec_decode(&rx->decoder, &in) <= 0) return 0;
    int delivered = 0;
    const uint8_t *data = NULL;
    uint32_t n = 0;
    for (int i = 0; vntp_fec_next_recovered(&rx->decoder, &i, &data, &n);) {
        rx->recovered++;
        /* A recovered packet that does not parse as RTP counts in rx->recovered but is neither
           delivered nor part of the return value. */
        if (n >= 12 && vntp_rtp_parse(data, n, &h, &off, &plen) >= 0) {
            if (rx->recovered_cb) rx->recovered_cb(rx->recovered_user, data, n, 0, 0);
            delivered++;
        }
    }
    return delivered;
}
