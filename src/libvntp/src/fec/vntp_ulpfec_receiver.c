/* ULPFEC receiver (RFC 5109 FEC packets, payload type 110, on the media SSRC). */
#include "fec/vntp_fec_receiver.h"
#include "rtp/vntp_rtp.h"

/* The media SSRC is passed as both the FEC and the protected SSRC, since ULPFEC packets travel on
   the media stream itself. */
int vntp_ulpfec_receiver_init(vntp_ulpfec_recv_s *rx, uint32_t media_ssrc)
{
    if (!rx) return -1;
    rx->media_ssrc = media_ssrc;
    vntp_fec_decoder_init(&rx->decoder, &vntp_fec_hdr_ops_ulpfec, media_ssrc, media_ssrc);
    return 0;
}

void vntp_ulpfec_receiver_reset(vntp_ulpfec_recv_s *rx)
{
    if (rx) vntp_fec_decoder_reset(&rx->decoder);
}

int vntp_ulpfec_receiver_on_packet(vntp_ulpfec_recv_s *rx, const uint8_t *pkt, size_t len,
                                   vntp_ulpfec_recovered_cb cb, void *user)
{
    if (!rx || !pkt || len > VNTP_FEC_MAX_PACKET) return 0;
    vntp_rtp_header_s h;
    size_t off = 0, plen = 0;
    if (vntp_rtp_parse(pkt, len, &h, &off, &plen) < 0 || h.ssrc != rx->media_ssrc) return 0;
    vntp_fec_received_s in;
    in.seq = h.sequence;
    in.ssrc = h.ssrc;
    /* Both kinds share one SSRC, so the payload type decides. FEC goes in without its RTP header,
       media as the whole packet. */
    if (h.payload_type == VNTP_ULPFEC_PT) {
        if (plen == 0) return 0;
        in.is_fec = 1;
        in.data = pkt + off;
        in.len = (uint32_t)plen;
    } else {
        in.is_fec = 0;
        in.data = pkt;
        in.len = (uint32_t)len;
    }
    if (vntp_fec_decode(&rx->decoder, &in) <= 0) return 0;
    int delivered = 0;
    const uint8_t *data = NULL;
    uint32_t n = 0;
    /* Unlike the FlexFEC receiver, this one does not parse recovered packets again before handing
       them on, and each one counts as delivered even when cb is NULL. */
    for (int i = 0; vntp_fec_next_recovered(&rx->decoder, &i, &data, &n);) {
        if (cb) cb(user, data, n);
        delivered++;
    }
    return delivered;
}
