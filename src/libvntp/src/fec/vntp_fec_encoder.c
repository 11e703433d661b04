/* FEC encoder: one group of media RTP packets into FEC payloads. */
#include <string.h>

#include "fec/vntp_fec.h"
#include "util/vntp_byte_io.h"

/* Builds FEC packets by XOR over a group of media packets. The encode call validates the group,
   picks the number of FEC packets, gets one mask row for each, widens the rows if sequence numbers
   are missing, XORs the selected packets and writes the headers last. Media must be in sequence
   order, since the first packet supplies the base number and the last one the span. */
#define MAX_MASK_ROW 6

static int mask_bit(const uint8_t *row, int bit) { return (row[bit >> 3] >> (7 - (bit & 7))) & 1; }

/* The output packets must be zeroed with length 0, and the masks must already have a column for
   each sequence number, gaps included. */
void vntp_fec_generate_fec_payloads(const vntp_fec_media_ref_s *media, int num_media, int num_fec,
                                    const uint8_t *masks, size_t mask_size, const vntp_fec_hdr_ops_s *ops,
                                    vntp_fec_pkt_s *fec_out)
{
    if (!media || !masks || !ops || !fec_out || num_media <= 0) return;
    for (int i = 0; i < num_fec; ++i) {
        const uint8_t *row = masks + (size_t)i * mask_size;
        vntp_fec_pkt_s *f = &fec_out[i];
        /* Header size depends on the row's mask, so payloads may start at different offsets in
           different FEC packets. */
        uint32_t hs = (uint32_t)ops->header_size(ops->min_packet_mask_size(row, mask_size));
        int bit = 0;
        uint16_t prev = vntp_get_be16(media[0].data + 2);
        for (int j = 0; j < num_media; ++j) {
            uint16_t seq = vntp_get_be16(media[j].data + 2);
            /* Moves by the sequence difference, so 10, 11, 13 use columns 0, 1 and 3. The 16-bit
               cast makes 65535 to 0 a step of one. */
            bit += (uint16_t)(seq - prev);
            prev = seq;
            if (bit >= (int)(mask_size * 8)) break;
            if (!mask_bit(row, bit)) continue;
            uint32_t plen = media[j].len - 12;
            if (hs + plen > VNTP_FEC_MAX_PACKET) continue;
            /* Shorter packets count as padded with zeros: payloads of 60 and 100 bytes give 100
               protected bytes. Only the newly added tail is cleared, so earlier XOR results
               survive. */
            if (f->len < hs + plen) {
                memset(f->data + f->len, 0, hs + plen - f->len);
                f->len = hs + plen;
            }
            vntp_fec_xor_headers(media[j].data, media[j].len, f);
            vntp_fec_xor_bytes(f->data + hs, media[j].data + 12, plen);
        }
    }
}

/* Spreads the mask columns over the sequence numbers actually present; -1 for a span of 48+. */
static int insert_gaps(const vntp_fec_media_ref_s *media, int num_media, int num_fec, const uint8_t *in,
                       size_t in_size, uint8_t *out, size_t *out_size)
{
    uint16_t first = vntp_get_be16(media[0].data + 2);
    uint16_t span = (uint16_t)(vntp_get_be16(media[num_media - 1].data + 2) - first);
    if (span >= VNTP_FEC_MAX_MEDIA) return -1;
    /* Two bytes cover 16 columns; a span of 16 means 17 columns and needs the six-byte row. */
    size_t size = span >= 16 ? 6 : 2;
    memset(out, 0, size * (size_t)num_fec);
    for (int r = 0; r < num_fec; ++r) {
        const uint8_t *src = in + (size_t)r * in_size;
        uint8_t *dst = out + (size_t)r * size;
        for (int j = 0; j < num_media; ++j) {
            int col = (uint16_t)(vntp_get_be16(media[j].data + 2) - first);
            if (col >= VNTP_FEC_MAX_MEDIA) break;
            /* A row selecting all of 10, 11 and 13 becomes 0xD0, leaving the column of the absent
               12 clear. */
            if (mask_bit(src, j)) dst[col >> 3] |= (uint8_t)(0x80u >> (col & 7));
        }
    }
    *out_size = span + 1 > 16 ? 6 : 2;
    return 0;
}

/* Returns the number of FEC packets written, 0 when the protection calls for none, or -1 for a bad
   group or too little output room. */
int vntp_fec_encode(const vntp_fec_media_ref_s *media, int num_media, uint8_t protection,
                    const vntp_fec_hdr_ops_s *ops, vntp_fec_pkt_s *fec_out, int max_fec)
{
    if (num_media <= 0 || !media || !ops || !fec_out || num_media > (int)ops->max_media_packets) return -1;
    for (int i = 0; i < num_media; ++i) {
        /* Leaves room for the largest FEC header on top of each payload. */
        if (!media[i].data || media[i].len < 12 ||
            media[i].len - 12 + ops->max_packet_overhead > VNTP_FEC_MAX_PACKET)
            return -1;
    }
    int num_fec = vntp_fec_num_fec_packets(num_media, protection);
    if (num_fec == 0) return 0;
    if (num_fec > max_fec) return -1;
    for (int i = 0; i < num_fec; ++i) {
        memset(fec_out[i].data, 0, sizeof fec_out[i].data);
        fec_out[i].len = 0;
    }
    uint8_t masks[VNTP_FEC_MAX_FEC * MAX_MASK_ROW];
    size_t mask_size = vntp_fec_packet_mask_size(num_media);
    vntp_fec_generate_packet_masks(num_media, num_fec, masks);
    uint16_t first = vntp_get_be16(media[0].data + 2);
    uint16_t span = (uint16_t)(vntp_get_be16(media[num_media - 1].data + 2) - first);
    /* True when numbers are missing: 10, 11, 13 span four numbers but are three packets. */
    if ((int)span + 1 != num_media) {
        /* A separate buffer is needed because rows may grow from two to six bytes, which would
           overwrite rows not yet read. */
        uint8_t spread[VNTP_FEC_MAX_FEC * MAX_MASK_ROW];
        size_t spread_size = 0;
        if (insert_gaps(media, num_media, num_fec, masks, mask_size, spread, &spread_size) < 0) return -1;
        memcpy(masks, spread, spread_size * (size_t)num_fec);
        mask_size = spread_size;
    }
    vntp_fec_generate_fec_payloads(media, num_media, num_fec, masks, mask_size, ops, fec_out);
    uint32_t ssrc = vntp_get_be32(media[0].data + 8);
    for (int i = 0; i < num_fec; ++i) {
        const uint8_t *row = masks + (size_t)i * mask_size;
        /* a row that protects nothing still carries its header */
        size_t hs = ops->header_size(ops->min_packet_mask_size(row, mask_size));
        if (fec_out[i].len < hs) fec_out[i].len = (uint32_t)hs;
        ops->finalize_header(ssrc, first, row, mask_size, &fec_out[i]);
    }
    return num_fec;
}
