/* Report blocks shared by SR and RR. */
#include "rtp/rtcp/rtcp_internal.h"

/* Needs 24 bytes at p. The signed loss count goes out as its low 24 bits, so -1 is sent as FF FF
   FF. */
void vntp_rtcp_block_write(uint8_t *p, const vntp_rtcp_rb_s *b)
{
    vntp_put_be32(p, b->ssrc);
    p[4] = b->fraction_lost;
    vntp_put_be24(p + 5, (uint32_t)b->cumulative_lost & 0xFFFFFFu);
    vntp_put_be32(p + 8, b->ext_highest_seq);
    vntp_put_be32(p + 12, b->jitter);
    vntp_put_be32(p + 16, b->lsr);
    vntp_put_be32(p + 20, b->dlsr);
}

void vntp_rtcp_block_read(const uint8_t *p, vntp_rtcp_rb_s *b)
{
    b->ssrc = vntp_get_be32(p);
    b->fraction_lost = p[4];
    uint32_t lost = vntp_get_be24(p + 5);
    /* Bit 23 is the sign, so FF FF FF is widened to 0xFFFFFFFF and reads as -1, while 00 00 05
       stays 5. */
    b->cumulative_lost = (lost & 0x800000u) ? (int32_t)(lost | 0xFF000000u) : (int32_t)lost;
    b->ext_highest_seq = vntp_get_be32(p + 8);
    b->jitter = vntp_get_be32(p + 12);
    b->lsr = vntp_get_be32(p + 16);
    b->dlsr = vntp_get_be32(p + 20);
}
