/* Generic NACK (PT 205, FMT 1). */
#include "rtp/rtcp/rtcp_internal.h"

/* One lost sequence number, pid, and a bit mask for the 16 numbers after it. */
typedef struct nack_fci_s {
    uint16_t pid;
    uint16_t blp;
} nack_fci_s;

/* Packs greedily: 100, 101, 116 and 117 give pid 100 with bits 0 and 15, then a new entry for 117.
   Ascending input packs best, as a number behind the current pid opens a new entry. */
static size_t build_fci(const uint16_t *seqs, size_t count, nack_fci_s *out, size_t max)
{
    size_t n = 0;
    for (size_t i = 0; i < count; i++) {
        if (n > 0) {
            /* The 16-bit cast carries over the wrap: pid 65535 followed by 0 gives bit 0. */
            uint16_t d = (uint16_t)(seqs[i] - out[n - 1].pid - 1);
            if (d < 16) {
                out[n - 1].blp |= (uint16_t)(1u << d);
                continue;
            }
        }
        if (n == max) break;
        out[n].pid = seqs[i];
        out[n].blp = 0;
        n++;
    }
    return n;
}

static void wr_nack(uint8_t *buf, uint32_t sender, uint32_t media, const nack_fci_s *fci, size_t n)
{
    buf[0] = 0x81;
    buf[1] = VNTP_RTCP_RTPFB;
    /* Three fixed words plus n entries, minus one. */
    vntp_put_be16(buf + 2, (uint16_t)(n + 2));
    vntp_put_be32(buf + 4, sender);
    vntp_put_be32(buf + 8, media);
    for (size_t i = 0; i < n; i++) {
        vntp_put_be16(buf + 12 + 4 * i, fci[i].pid);
        vntp_put_be16(buf + 14 + 4 * i, fci[i].blp);
    }
}

/* Packs like build_fci but straight into buf, writing an entry once the next one starts. */
int vntp_rtcp_write_nack(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         const uint16_t *seqs, size_t count)
{
    if (!buf || !seqs || count == 0 || cap < 16) return VNTP_ERR_INVALID;
    size_t room = (cap - 12) / 4;
    if (room > 16382) room = 16382; /* 16-bit length field */
    size_t n = 0, off = 12;
    uint16_t pid = 0, blp = 0;
    for (size_t i = 0; i < count; i++) {
        if (n > 0) {
            uint16_t d = (uint16_t)(seqs[i] - pid - 1);
            if (d < 16) {
                blp |= (uint16_t)(1u << d);
                continue;
            }
            vntp_put_be16(buf + off, pid);
            vntp_put_be16(buf + off + 2, blp);
            off += 4;
        }
        /* A list that does not fit is an error, not a shortened packet, although buf may already
           hold some entries. */
        if (n == room) return VNTP_ERR_INVALID;
        pid = seqs[i];
        blp = 0;
        n++;
    }
    /* The last entry is still pending after the loop; count is above zero, so there is one. */
    vntp_put_be16(buf + off, pid);
    vntp_put_be16(buf + off + 2, blp);
    off += 4;
    buf[0] = 0x81;
    buf[1] = VNTP_RTCP_RTPFB;
    vntp_put_be16(buf + 2, (uint16_t)(off / 4 - 1));
    vntp_put_be32(buf + 4, sender_ssrc);
    vntp_put_be32(buf + 8, media_ssrc);
    return (int)off;
}

int vntp_rtcp_write_nack_fragmented(uint32_t sender_ssrc, uint32_t media_ssrc, const uint16_t *seqs,
                                    size_t count, size_t mtu, vntp_rtcp_send_fn send, void *ctx)
{
    if (!seqs || !send || count == 0 || count > 1024 || mtu < 16) return VNTP_ERR_INVALID;
    /* Each number makes at most one entry, so the limit of 1024 on count means the array cannot
       run out. */
    nack_fci_s fci[1024];
    size_t n = build_fci(seqs, count, fci, 1024);
    /* An mtu of 1200 holds 297 entries. The minimum of 16 gives at least one, without which the
       loop would not advance, and the cap of 1500 matches pkt. */
    size_t per = ((mtu < 1500 ? mtu : 1500) - 12) / 4;
    uint8_t pkt[1500];
    int packets = 0;
    for (size_t i = 0; i < n; i += per) {
        size_t k = n - i < per ? n - i : per;
        wr_nack(pkt, sender_ssrc, media_ssrc, fci + i, k);
        /* pkt is reused for the next packet, so the callback must not keep the pointer. */
        send(ctx, pkt, 12 + 4 * k);
        packets++;
    }
    return packets;
}

int vntp_rtcp_parse_nack(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *seqs, size_t cap)
{
    if (!seqs || !vntp_rtcp_check_type(pkt, len, 16, VNTP_RTCP_RTPFB, 1)) return VNTP_ERR_INVALID;
    size_t use = vntp_rtcp_unpadded_len(pkt, len);
    if (use < 12) return VNTP_ERR_INVALID;
    size_t size = 4 * ((size_t)vntp_get_be16(pkt + 2) + 1);
    /* Entries must lie within both the declared size and the unpadded length. */
    if (size > use) size = use;
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    if (media_ssrc) *media_ssrc = vntp_get_be32(pkt + 8);
    size_t n = 0;
    for (size_t off = 12; off + 4 <= size && n < cap; off += 4) {
        uint16_t pid = vntp_get_be16(pkt + off), blp = vntp_get_be16(pkt + off + 2);
        seqs[n++] = pid;
        /* pid 10 with mask 0x0005 yields 10, 11 and 13. Numbers beyond cap are dropped silently. */
        for (int b = 0; b < 16 && n < cap; b++)
            if (blp & (1u << b)) seqs[n++] = (uint16_t)(pid + b + 1);
    }
    return (int)n;
}
