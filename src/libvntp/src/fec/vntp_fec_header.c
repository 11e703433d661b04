/* The two FEC header layouts: ULPFEC (RFC 5109, one level) and FlexFEC draft 03. */
#include <string.h>

#include "fec/vntp_fec.h"
#include "util/vntp_byte_io.h"

/* ---- ULPFEC ---- */

size_t vntp_ulpfec_min_packet_mask_size(const uint8_t *mask, size_t size)
{
    (void)mask;
    return size;
}

/* The mask begins at offset 12 and ends the header, so a 2-byte mask gives 14 bytes and a 6-byte
   mask gives 18. */
size_t vntp_ulpfec_header_size(size_t mask_size) { return mask_size < 3 ? 14u : 18u; }

/* Rewrites the header in place, over first bytes that already hold recovery data. pkt->len must
   already include the header, because the protection length is what remains after subtracting it.
   The media SSRC is not written, as this layout has no field for it. */
void vntp_ulpfec_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                 size_t mask_size, vntp_fec_pkt_s *pkt)
{
    (void)media_ssrc;
    uint8_t *p = pkt->data;
    size_t hs = vntp_ulpfec_header_size(mask_size);
    p[0] &= 0x3F;
    if (mask_size >= 6) p[0] |= 0x40;
    /* Bytes 2 and 3 hold the length recovery value and must move to 8 and 9 before the sequence
       base overwrites them. */
    p[8] = p[2];
    p[9] = p[3];
    vntp_put_be16(p + 2, seq_base);
    vntp_put_be16(p + 10, (uint16_t)(pkt->len - hs));
    memcpy(p + 12, mask, mask_size >= 6 ? 6 : 2);
}

/* Parses the header and also undoes the byte move of vntp_ulpfec_finalize_header, so data is
   changed. A second call on the same buffer would take the length recovery value for the sequence
   base. */
int vntp_ulpfec_read_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out)
{
    if (!data || !out || len < 12) return -1;
    int long_mask = (data[0] & 0x40) != 0;
    out->mask_size = long_mask ? 6 : 2;
    out->header_size = long_mask ? 18 : 14;
    out->seq_base = vntp_get_be16(data + 2);
    out->protected_ssrc = arrived_ssrc;
    out->mask_offset = 12;
    out->protection_len = vntp_get_be16(data + 10);
    data[2] = data[8];
    data[3] = data[9];
    return 0;
}

/* ---- FlexFEC-03 ---- */

size_t vntp_flexfec03_min_packet_mask_size(const uint8_t *mask, size_t size)
{
    /* Only 15 mask bits fit beside the first K bit, so a set bit 15 needs the second chunk: mask
       {0x80, 0x01} gives 6, {0x80, 0x02} gives 2. Likewise bits 46 and 47 spill into the third
       chunk. */
    if (size == 2) return (mask[1] & 0x01) ? 6u : 2u;
    if (size == 6) return (mask[5] & 0x03) ? 14u : 6u;
    return 14u;
}

size_t vntp_flexfec03_header_size(size_t mask_size)
{
    if (mask_size < 3) return 20u;
    if (mask_size < 7) return 24u;
    return 32u;
}

/* The mask is split into chunks of 15, 31 and 63 bits, each led by a K bit that is set on the last
   chunk present. The length recovery value can stay in bytes 2 and 3, because the sequence base
   has its own place at 16. The header room must match the size chosen by
   vntp_flexfec03_min_packet_mask_size. */
void vntp_flexfec03_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                    size_t mask_size, vntp_fec_pkt_s *pkt)
{
    uint8_t *p = pkt->data;
    p[0] &= 0x3F;
    p[8] = 1;
    p[9] = p[10] = p[11] = 0;
    vntp_put_be32(p + 12, media_ssrc);
    vntp_put_be16(p + 16, seq_base);
    uint16_t m16 = vntp_get_be16(mask);
    int bit15 = m16 & 1;
    vntp_put_be16(p + 18, (uint16_t)(m16 >> 1));
    if (mask_size < 6) {
        if (!bit15) {
            p[18] |= 0x80;
        } else {
            /* Bit 15 alone opens the second chunk: 0xC0 is its K bit plus mask bit 15, and the
               other 30 bits are zero. */
            memset(p + 20, 0, 4);
            p[20] = 0xC0;
        }
        return;
    }
    uint32_t m32 = vntp_get_be32(mask + 2); /* mask bits 16..47 */
    int b46 = (mask[5] >> 1) & 1, b47 = mask[5] & 1;
    /* Dropping bits 46 and 47 frees the two top bits, one for the K bit and one for mask bit 15. */
    uint32_t w = m32 >> 2;
    if (bit15) w |= 0x40000000u;
    vntp_put_be32(p + 20, w);
    if (!b46 && !b47) {
        p[20] |= 0x80;
    } else {
        memset(p + 24, 0, 8);
        p[24] = (uint8_t)(0x80 | (b46 ? 0x40 : 0) | (b47 ? 0x20 : 0));
    }
}

int vntp_flexfec03_read_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out)
{
    (void)arrived_ssrc;
    if (!data || !out || len < 20) return -1;
    /* Packets with either of the two top flag bits set, or with an SSRC count other than 1, are
       refused, as the fixed offsets below hold for one layout only. */
    if (data[0] & 0xC0) return -1;
    if (data[8] != 1) return -1;
    int k0 = (data[18] & 0x80) != 0;
    uint32_t mask_size, hs;
    if (k0) {
        mask_size = 2;
        hs = 20;
    } else {
        if (len < 24) return -1;
        int k1 = (data[20] & 0x80) != 0;
        if (k1) {
            mask_size = 6;
            hs = 24;
        } else {
            if (len < 32 || !(data[24] & 0x80)) return -1;
            mask_size = 14;
            hs = 32;
        }
    }
    /* Re-pack the mask in place into ULPFEC form. */
    uint16_t m16 = (uint16_t)(vntp_get_be16(data + 18) << 1);
    /* Each chunk borrows its missing low bits from the next one, so the chunks must be rewritten
       front to back. Mask 0x8001 arrives as 0x4000 followed by 0xC0: shifting gives 0x8000, and
       bit 6 of 0xC0 restores the final 1. */
    if (mask_size >= 6) m16 |= (data[20] >> 6) & 1;
    vntp_put_be16(data + 18, m16);
    if (mask_size >= 6) {
        uint32_t w = vntp_get_be32(data + 20) << 2;
        if (mask_size >= 14) w |= (uint32_t)((data[24] >> 5) & 3);
        vntp_put_be32(data + 20, w);
    }
    if (mask_size >= 14) vntp_put_be64(data + 24, vntp_get_be64(data + 24) << 3);
    out->protected_ssrc = vntp_get_be32(data + 12);
    out->seq_base = vntp_get_be16(data + 16);
    out->mask_size = mask_size;
    out->header_size = hs;
    out->mask_offset = 18;
    /* This layout has no protection length field, so everything after the header counts as
       protected. */
    out->protection_len = len - hs;
    return 0;
}

/* The ULPFEC operations under the names the encoder and decoder interface also uses. */
void vntp_fec_ulpfec_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                     size_t mask_size, vntp_fec_pkt_s *pkt)
{
    vntp_ulpfec_finalize_header(media_ssrc, seq_base, mask, mask_size, pkt);
}

int vntp_fec_read_fec_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out)
{
    return vntp_ulpfec_read_header(data, len, arrived_ssrc, out);
}

const vntp_fec_hdr_ops_s vntp_fec_hdr_ops_ulpfec = {
    48,
    192,
    48,
    18,
    6,
    12,
    vntp_ulpfec_min_packet_mask_size,
    vntp_ulpfec_header_size,
    vntp_ulpfec_finalize_header,
    vntp_ulpfec_read_header,
};

/* Initialised by position, so the order must follow vntp_fec_hdr_ops_s. 32, 14 and 18 equal the
   largest header size, the largest mask size and the mask offset that vntp_flexfec03_read_header
   reports. */
const vntp_fec_hdr_ops_s vntp_fec_hdr_ops_flexfec03 = {
    48,
    192,
    48,
    32,
    14,
    18,
    vntp_flexfec03_min_packet_mask_size,
    vntp_flexfec03_header_size,
    vntp_flexfec03_finalize_header,
    vntp_flexfec03_read_header,
};

/* An unknown kind gives NULL, which the caller has to check before using the table. */
const vntp_fec_hdr_ops_s *vntp_fec_hdr_ops(int kind)
{
    if (kind == VNTP_FEC_KIND_ULPFEC) return &vntp_fec_hdr_ops_ulpfec;
    if (kind == VNTP_FEC_KIND_FLEXFEC03) return &vntp_fec_hdr_ops_flexfec03;
    return NULL;
}
