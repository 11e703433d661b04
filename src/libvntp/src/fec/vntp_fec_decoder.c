/* FEC decoder: keeps media, recovered and FEC packets and recovers one missing media packet per
 * FEC packet. Fixed arrays; packet copies are reference-counted buffers. */
#include <stdlib.h>
#include <string.h>

#include "fec/vntp_fec.h"
#include "util/vntp_byte_io.h"

/* Stores incoming media and FEC packets and rebuilds a media packet when a FEC packet lacks
   exactly one of those it protects. Each decode call drops outdated state, inserts the packet,
   trims the media list and runs recovery until nothing more can be rebuilt. Media buffers are
   shared between the media list and the FEC entries through reference counts, and unused ones wait
   on a spare list. Both lists stay in sequence order, oldest first. */
#define OLD_SEQ_LIMIT 0x3FFF
/* Excludes the 12-byte fixed RTP header, so a rebuilt packet has at most 1488 bytes. */
#define MAX_RECOVERED_PAYLOAD 1476u

#define MAX_SPARE_BUFFERS 32

/* Returns a buffer with one reference owned by the caller, or NULL when allocation fails. A reused
   buffer still holds its old bytes. */
static vntp_fec_buf_s *buf_new(vntp_fec_decoder_s *dec)
{
    vntp_fec_buf_s *b = dec->spare;
    if (b) {
        dec->spare = b->next_spare;
        dec->spare_count--;
    } else if (!(b = (vntp_fec_buf_s *)malloc(sizeof *b))) {
        return NULL;
    }
    b->refs = 1;
    b->len = 0;
    dec->buffers_alive++;
    dec->refs_held++;
    return b;
}

static vntp_fec_buf_s *buf_ref(vntp_fec_decoder_s *dec, vntp_fec_buf_s *b)
{
    b->refs++;
    dec->refs_held++;
    return b;
}

/* The last reference parks the buffer on the spare list, or frees it when 32 are already waiting.
   Parked buffers no longer count as alive. */
static void buf_unref(vntp_fec_decoder_s *dec, vntp_fec_buf_s *b)
{
    if (!b) return;
    dec->refs_held--;
    if (--b->refs == 0) {
        dec->buffers_alive--;
        if (dec->spare_count >= MAX_SPARE_BUFFERS) {
            free(b);
            return;
        }
        b->next_spare = dec->spare;
        dec->spare = b;
        dec->spare_count++;
    }
}

static void fec_release(vntp_fec_decoder_s *dec, vntp_fec_stored_s *f)
{
    for (uint32_t i = 0; i < f->prot_count; ++i) {
        buf_unref(dec, f->prot[i].pkt);
        f->prot[i].pkt = NULL;
    }
    f->prot_count = 0;
}

static void fec_remove(vntp_fec_decoder_s *dec, int idx)
{
    /* References must be dropped before the move overwrites the entry. */
    fec_release(dec, &dec->fec[idx]);
    memmove(&dec->fec[idx], &dec->fec[idx + 1], (size_t)(dec->fec_count - idx - 1) * sizeof dec->fec[0]);
    dec->fec_count--;
}

static void recovered_remove_front(vntp_fec_decoder_s *dec)
{
    /* Ends only the list's reference; a FEC packet linked to the buffer can still use it for
       recovery. */
    buf_unref(dec, dec->recovered[0].pkt);
    memmove(&dec->recovered[0], &dec->recovered[1],
            (size_t)(dec->recovered_count - 1) * sizeof dec->recovered[0]);
    dec->recovered_count--;
}

static void trim_recovered(vntp_fec_decoder_s *dec)
{
    while (dec->recovered_count > VNTP_FEC_MAX_RECOVERED) recovered_remove_front(dec);
}

/* Clears the record without releasing anything, so a decoder that holds buffers must be reset
   first. The ops table is kept by pointer and must outlive the decoder. */
void vntp_fec_decoder_init(vntp_fec_decoder_s *dec, const vntp_fec_hdr_ops_s *ops, uint32_t fec_ssrc,
                           uint32_t protected_ssrc)
{
    if (!dec) return;
    memset(dec, 0, sizeof *dec);
    dec->ops = ops;
    dec->fec_ssrc = fec_ssrc;
    dec->protected_ssrc = protected_ssrc;
}

/* Releases packets and buffers but keeps the ops table and both SSRCs, so decoding can go on at
   once. */
void vntp_fec_decoder_reset(vntp_fec_decoder_s *dec)
{
    if (!dec) return;
    while (dec->fec_count > 0) fec_remove(dec, dec->fec_count - 1);
    for (int i = 0; i < dec->recovered_count; ++i) buf_unref(dec, dec->recovered[i].pkt);
    dec->recovered_count = 0;
    /* Comes after the releases above, since those put buffers on this list. */
    while (dec->spare) {
        vntp_fec_buf_s *b = dec->spare;
        dec->spare = b->next_spare;
        free(b);
    }
    dec->spare_count = 0;
}

/* The result points into the array and goes stale as soon as an entry is inserted or removed. */
vntp_fec_recovered_s *vntp_fec_find_recovered(vntp_fec_decoder_s *dec, uint16_t seq)
{
    if (!dec) return NULL;
    for (int i = dec->recovered_count - 1; i >= 0; --i)
        if (dec->recovered[i].seq == seq) return &dec->recovered[i];
    return NULL;
}

/* Lends out the stored bytes without taking a reference, so they must be used before the entry is
   dropped. */
int vntp_fec_recovered_pkt(const vntp_fec_decoder_s *dec, const vntp_fec_recovered_s *entry,
                           const uint8_t **data, uint32_t *len)
{
    if (!dec || !entry || !entry->pkt || !data || !len) return -1;
    *data = entry->pkt->data;
    *len = entry->pkt->len;
    return 0;
}

/* Inserts in ascending sequence order (searching from the newest end). */
static void recovered_insert(vntp_fec_decoder_s *dec, uint16_t seq, uint32_t ssrc, int was_recovered,
                             vntp_fec_buf_s *pkt)
{
    int i = dec->recovered_count;
    while (i > 0 && vntp_fec_seq_ahead(dec->recovered[i - 1].seq, seq)) --i;
    /* Needs one slot beyond the normal maximum. Both insertion paths trim the list afterwards,
       which keeps that slot free for the next insert. */
    memmove(&dec->recovered[i + 1], &dec->recovered[i],
            (size_t)(dec->recovered_count - i) * sizeof dec->recovered[0]);
    dec->recovered[i].seq = seq;
    dec->recovered[i].ssrc = ssrc;
    dec->recovered[i].was_recovered = (uint32_t)was_recovered;
    /* Received packets start as already returned; only rebuilt ones start at 0. */
    dec->recovered[i].returned = was_recovered ? 0 : 1;
    dec->recovered[i].pkt = pkt;
    dec->recovered_count++;
}

/* Gives every protected entry of the stored FEC packets that waits for seq this buffer. */
static void link_into_fec(vntp_fec_decoder_s *dec, uint16_t seq, vntp_fec_buf_s *pkt)
{
    for (int i = 0; i < dec->fec_count; ++i) {
        vntp_fec_stored_s *f = &dec->fec[i];
        for (uint32_t k = 0; k < f->prot_count; ++k)
            if (f->prot[k].seq == seq && !f->prot[k].pkt) f->prot[k].pkt = buf_ref(dec, pkt);
    }
}

/* Builds the packet in the slot past the end and counts it only at the finish. Every early return
   therefore leaves the list as it was, and no buffer reference is taken before the last of them. */
static void insert_fec(vntp_fec_decoder_s *dec, const vntp_fec_received_s *rx)
{
    for (int i = 0; i < dec->fec_count; ++i)
        if (dec->fec[i].seq == rx->seq) return;
    vntp_fec_stored_s *f = &dec->fec[dec->fec_count]; /* spare slot at the end */
    uint32_t n = rx->len > VNTP_FEC_MAX_PACKET ? VNTP_FEC_MAX_PACKET : rx->len;
    memcpy(f->data, rx->data, n);
    f->len = n;
    f->seq = rx->seq;
    f->ssrc = rx->ssrc;
    f->prot_count = 0;
    if (dec->ops->read_header(f->data, f->len, rx->ssrc, &f->hdr) != 0) return;
    if (f->hdr.protected_ssrc != dec->protected_ssrc) return;
    if (f->len < f->hdr.mask_offset + f->hdr.mask_size) return;
    const uint8_t *mask = f->data + f->hdr.mask_offset;
    /* The top bit of the first byte stands for the base sequence number. A first byte of 0xA0 with
       base 100 protects 100 and 102; the cast wraps past 65535. */
    for (uint32_t bit = 0; bit < f->hdr.mask_size * 8 && f->prot_count < VNTP_FEC_MAX_PROTECTED; ++bit) {
        if (!((mask[bit >> 3] >> (7 - (bit & 7))) & 1)) continue;
        f->prot[f->prot_count].seq = (uint16_t)(f->hdr.seq_base + bit);
        f->prot[f->prot_count].pkt = NULL;
        f->prot_count++;
    }
    if (f->prot_count == 0) return;
    for (uint32_t k = 0; k < f->prot_count; ++k) {
        vntp_fec_recovered_s *r = vntp_fec_find_recovered(dec, f->prot[k].seq);
        if (r && r->pkt) f->prot[k].pkt = buf_ref(dec, r->pkt);
    }
    /* move the spare slot into sequence order */
    int i = dec->fec_count;
    if (i > 0 && vntp_fec_seq_ahead(dec->fec[i - 1].seq, f->seq)) {
        /* The copy carries the buffer pointers with it, so the reference counts stay right. */
        vntp_fec_stored_s tmp = *f;
        while (i > 0 && vntp_fec_seq_ahead(dec->fec[i - 1].seq, tmp.seq)) --i;
        memmove(&dec->fec[i + 1], &dec->fec[i], (size_t)(dec->fec_count - i) * sizeof dec->fec[0]);
        dec->fec[i] = tmp;
    }
    dec->fec_count++;
    if (dec->fec_count > VNTP_FEC_MAX_FEC) fec_remove(dec, 0);
}

static void insert_media(vntp_fec_decoder_s *dec, const vntp_fec_received_s *rx)
{
    /* Also drops a late original whose sequence number was already rebuilt. */
    if (vntp_fec_find_recovered(dec, rx->seq)) return;
    vntp_fec_buf_s *b = buf_new(dec);
    if (!b) return;
    uint32_t n = rx->len > VNTP_FEC_MAX_PACKET ? VNTP_FEC_MAX_PACKET : rx->len;
    memcpy(b->data, rx->data, n);
    b->len = n;
    b->seq = rx->seq;
    b->ssrc = rx->ssrc;
    /* The list takes over the first reference; linking adds one for each FEC entry that was
       waiting. */
    recovered_insert(dec, rx->seq, rx->ssrc, 0, b);
    link_into_fec(dec, rx->seq, b);
}

/* Rebuilds the one missing packet of f; NULL when the packet does not add up. */
static vntp_fec_buf_s *recover(vntp_fec_decoder_s *dec, const vntp_fec_stored_s *f, uint16_t missing)
{
    uint32_t hs = f->hdr.header_size, plen = f->hdr.protection_len;
    /* The sum is widened to 64 bits so that a huge protection length cannot wrap past the check. */
    if ((uint64_t)hs + plen > f->len || plen > VNTP_FEC_MAX_PACKET - hs || plen > 1488) return NULL;
    vntp_fec_buf_s *b = buf_new(dec);
    if (!b) return NULL;
    uint8_t *p = b->data;
    /* Needed because reused buffers are not blank, and bytes beyond the protection length must
       read as zero. */
    memset(p, 0, sizeof b->data);
    memcpy(p, f->data, 12);
    memcpy(p + 12, f->data + hs, plen);
    for (uint32_t k = 0; k < f->prot_count; ++k) {
        const vntp_fec_buf_s *m = f->prot[k].pkt;
        if (!m || m->len < 12) continue;
        uint32_t mplen = m->len - 12;
        p[0] ^= m->data[0];
        p[1] ^= m->data[1];
        /* Lengths are combined by XOR as well. For payloads of 100 and 60 bytes the FEC packet
           carries 88, and 88 XOR 100 gives back 60. */
        p[2] ^= (uint8_t)(mplen >> 8);
        p[3] ^= (uint8_t)mplen;
        for (int i = 4; i < 8; ++i) p[i] ^= m->data[i];
        if (m->len > VNTP_FEC_MAX_PACKET) continue;
        vntp_fec_xor_bytes(p + 12, m->data + 12, mplen);
    }
    /* Restores RTP version 2 in the top two bits. */
    p[0] = (uint8_t)((p[0] & 0x3F) | 0x80);
    /* Bytes 2 and 3 hold the recovered length until the sequence number replaces it, so the length
       must be read first. */
    uint32_t rec_plen = vntp_get_be16(p + 2);
    if (rec_plen > MAX_RECOVERED_PAYLOAD) {
        buf_unref(dec, b);
        return NULL;
    }
    b->len = rec_plen + 12;
    vntp_put_be16(p + 2, missing);
    vntp_put_be32(p + 8, f->hdr.protected_ssrc);
    b->seq = missing;
    b->ssrc = f->hdr.protected_ssrc;
    return b;
}

static int recovery_pass(vntp_fec_decoder_s *dec)
{
    int recovered = 0;
    int i = 0;
    while (i < dec->fec_count) {
        vntp_fec_stored_s *f = &dec->fec[i];
        int missing = 0;
        uint16_t missing_seq = 0;
        for (uint32_t k = 0; k < f->prot_count; ++k) {
            if (!f->prot[k].pkt) {
                missing++;
                missing_seq = f->prot[k].seq;
            }
        }
        /* With everything present the FEC packet has nothing left to give. */
        if (missing == 0) {
            fec_remove(dec, i);
            continue;
        }
        if (missing >= 2) {
            /* Waiting for two or more packets is worthwhile only while the newest media is within
               the sequence limit of the last protected packet. */
            if (dec->recovered_count > 0 &&
                vntp_fec_seq_distance(dec->recovered[dec->recovered_count - 1].seq,
                                      f->prot[f->prot_count - 1].seq) > OLD_SEQ_LIMIT) {
                fec_remove(dec, i);
                continue;
            }
            ++i;
            continue;
        }
        vntp_fec_buf_s *b = recover(dec, f, missing_seq);
        if (!b) {
            fec_remove(dec, i);
            continue;
        }
        recovered_insert(dec, missing_seq, b->ssrc, 1, b);
        /* Also fills the gap in the FEC packet being used; its removal below drops that reference
           again. */
        link_into_fec(dec, missing_seq, b);
        trim_recovered(dec);
        recovered++;
        fec_remove(dec, i);
        /* The rebuilt packet may leave another FEC packet with a single gap. If A protects 1, 2, 3
           and B protects 3, 4, and 2 and 3 are lost, B yields 3 and the restart lets A yield 2.
           Each restart follows a removal, so the loop ends. */
        i = 0;
    }
    return recovered;
}

/* Returns how many packets this call rebuilt, which may be several. */
int vntp_fec_decode(vntp_fec_decoder_s *dec, const vntp_fec_received_s *rx)
{
    if (!dec || !rx || !dec->ops || !rx->data) return 0;
    /* A large sequence jump with a full list means the old packets can no longer help. The reset
       comes before the insert, so the new packet starts the fresh state. */
    if (dec->recovered_count >= VNTP_FEC_MAX_RECOVERED) {
        const vntp_fec_recovered_s *last = &dec->recovered[dec->recovered_count - 1];
        if (rx->ssrc == last->ssrc && vntp_fec_seq_distance(rx->seq, last->seq) > VNTP_FEC_MAX_RECOVERED)
            vntp_fec_decoder_reset(dec);
    }
    /* Sequence numbers are compared only within the same SSRC. */
    if (dec->fec_count > 0 && rx->ssrc == dec->fec[0].ssrc) {
        while (dec->fec_count > 0 && vntp_fec_seq_distance(dec->fec[0].seq, rx->seq) > OLD_SEQ_LIMIT)
            fec_remove(dec, 0);
    }
    if (rx->is_fec) insert_fec(dec, rx);
    else insert_media(dec, rx);
    trim_recovered(dec);
    return recovery_pass(dec);
}
