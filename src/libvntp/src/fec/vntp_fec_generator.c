/* FEC generator: collects a group of outgoing packets and encodes it at a frame boundary. */
#include <string.h>

#include "fec/vntp_fec_generator.h"
#include "rtp/vntp_rtp.h"
#include "util/vntp_byte_io.h"

/* Gathers outgoing media packets into a group and encodes it at the end of a frame, once the group
   is large enough or spans the allowed number of frames. New parameters wait until the next packet
   is added. After an add reports FEC packets, the caller fetches them as RTP packets, which also
   clears the group. Initialisation comes first and fixes the SSRC and FEC kind. */
void vntp_ulpfec_gen_init_kind(vntp_fec_gen_s *gen, uint32_t ssrc, int32_t kind)
{
    if (!gen) return;
    memset(gen, 0, sizeof *gen);
    gen->ssrc = ssrc;
    gen->kind = kind;
    gen->min_media_packets = 1;
}

void vntp_ulpfec_gen_init(vntp_fec_gen_s *gen, uint32_t ssrc)
{
    vntp_ulpfec_gen_init_kind(gen, ssrc, VNTP_FEC_KIND_ULPFEC);
}

/* Clears the group only; SSRC, kind and both current and pending parameters stay. */
void vntp_ulpfec_gen_reset(vntp_fec_gen_s *gen)
{
    if (!gen) return;
    gen->media_count = 0;
    gen->last_seq = 0;
    gen->last_ts = 0;
    gen->has_media = 0;
    gen->fec_count = 0;
    gen->protected_frames = 0;
    gen->key_in_group = 0;
}

void vntp_ulpfec_gen_set_params(vntp_fec_gen_s *gen, const vntp_fec_params_s *delta,
                                const vntp_fec_params_s *key)
{
    if (!gen || !delta || !key) return;
    gen->pending_delta = *delta;
    gen->pending_key = *key;
    gen->has_pending = 1;
}

static const vntp_fec_params_s *current(const vntp_fec_gen_s *gen)
{
    /* One key frame is enough to put the whole group on the key parameters. */
    return gen->key_in_group ? &gen->key : &gen->delta;
}

int vntp_ulpfec_gen_add(vntp_fec_gen_s *gen, const uint8_t *packet, size_t len, int key_frame,
                        int end_of_frame)
{
    if (!gen || !packet || len < 12) return 0;
    if (gen->has_pending) {
        gen->delta = gen->pending_delta;
        gen->key = gen->pending_key;
        gen->has_pending = 0;
    }
    /* Strong protection asks for a group of at least four packets before it may close early. */
    gen->min_media_packets = current(gen)->fec_rate > 80 ? 4 : 1;
    if (key_frame) gen->key_in_group = 1;
    /* Packets beyond the group limit are not copied and so get no protection. */
    if (gen->media_count < VNTP_FEC_MAX_MEDIA) {
        vntp_fec_pkt_s *m = &gen->media[gen->media_count++];
        m->len = (uint32_t)(len > VNTP_FEC_MAX_PACKET ? VNTP_FEC_MAX_PACKET : len);
        memcpy(m->data, packet, m->len);
        gen->last_seq = vntp_get_be16(packet + 2);
        gen->last_ts = vntp_get_be32(packet + 4);
        gen->has_media = 1;
    }
    if (!end_of_frame) return gen->fec_count;
    gen->protected_frames++;
    const vntp_fec_params_s *p = current(gen);
    /* Below the frame limit the group closes only if it is efficient; at the limit it is encoded
       regardless. */
    if (gen->protected_frames < p->max_fec_frames) {
        int n = vntp_fec_num_fec_packets(gen->media_count, (uint8_t)p->fec_rate);
        /* Overhead is in 1/256 units. One FEC packet for one media packet is 256, far above a rate
           of 64, so the group waits; three for ten is 76, only 12 over, and passes. */
        int overhead = gen->media_count ? n * 256 / gen->media_count : 0;
        int enough = gen->media_count >= gen->min_media_packets;
        /* From two packets per frame on average, the count must exceed the minimum: five instead
           of four. */
        if (gen->media_count / gen->protected_frames >= 2) enough = gen->media_count > gen->min_media_packets;
        if (!(overhead - (int)p->fec_rate <= 49 && enough)) return gen->fec_count;
    }
    vntp_fec_media_ref_s refs[VNTP_FEC_MAX_MEDIA];
    for (int i = 0; i < gen->media_count; ++i) {
        refs[i].data = gen->media[i].data;
        refs[i].len = gen->media[i].len;
    }
    int r = vntp_fec_encode(refs, gen->media_count, (uint8_t)p->fec_rate, vntp_fec_hdr_ops(gen->kind),
                            gen->fec, VNTP_FEC_MAX_FEC);
    /* No FEC or a failed encode discards the group, so the next packet starts a new one. */
    if (r <= 0) {
        vntp_ulpfec_gen_reset(gen);
        return 0;
    }
    /* The group is kept, because fetching still needs its last sequence number and timestamp. */
    gen->fec_count = r;
    return r;
}

/* RTP header with a transport-wide sequence placeholder, then the FEC payload. */
int vntp_fec_write_rtp(uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc, const vntp_fec_pkt_s *fec,
                       vntp_fec_rtp_out_s *out)
{
    vntp_rtp_header_s h;
    vntp_rtp_header_start(&h, pt, seq, ts, ssrc);
    h.has_twseq = 1;
    int hl = vntp_rtp_write_header(out->data, sizeof out->data, &h);
    if (hl < 0 || (size_t)hl + fec->len > sizeof out->data) return -1;
    memcpy(out->data + hl, fec->data, fec->len);
    out->len = (uint32_t)hl + fec->len;
    return 0;
}

int vntp_ulpfec_gen_get_fec(vntp_fec_gen_s *gen, vntp_fec_rtp_out_s *out, int out_count)
{
    if (!gen || !out || gen->kind != VNTP_FEC_KIND_ULPFEC) return -1;
    if (gen->fec_count == 0) return 0;
    if (!gen->has_media) {
        vntp_ulpfec_gen_reset(gen);
        return 0;
    }
    /* Too small an output array leaves the group intact, so the call can be repeated with more
       room. */
    if (out_count < gen->fec_count) return -1;
    int n = gen->fec_count;
    for (int i = 0; i < n; ++i) {
        /* FEC packets take the numbers right after the last stored media packet: after 500, two
           packets become 501 and 502. Later media must continue beyond them. */
        if (vntp_fec_write_rtp(110, (uint16_t)(gen->last_seq + i + 1), gen->last_ts, gen->ssrc, &gen->fec[i],
                               &out[i]) < 0) {
            vntp_ulpfec_gen_reset(gen);
            return -1;
        }
    }
    vntp_ulpfec_gen_reset(gen);
    return n;
}
