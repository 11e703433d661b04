/*
 * Writes and reads RTCP packets in caller-supplied buffers, and does the clock arithmetic that
 * goes with them. Writers check the arguments and the capacity, then store big-endian fields and
 * return the packet size; readers check version, type and length before they fill the outputs. A
 * compound datagram goes through the walker, which hands each framed packet to a callback that can
 * pass it to the reader for its type. The transport-wide feedback writer first gathers symbols
 * into chunks and deltas in local arrays, and touches the output only once everything fits. State
 * that lasts between calls, such as the random seed and the FIR filter, belongs to the caller.
 */
#include "rtp/vntp_rtcp.h"

#include <string.h>

#include "util/vntp_random.h"

static uint16_t rd16(const uint8_t *p) { return (uint16_t)((p[0] << 8) | p[1]); }
static uint32_t rd24(const uint8_t *p) { return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]; }
/* Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more would
   overflow a signed int. Going byte by byte also makes alignment and host byte order irrelevant. */
static uint32_t rd32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
static uint64_t rd64(const uint8_t *p) { return ((uint64_t)rd32(p) << 32) | rd32(p + 4); }
static void wr16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
/* Bits 24 to 31 of v are dropped. */
static void wr24(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 16);
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)v;
}
static void wr32(uint8_t *p, uint32_t v)
{
    wr16(p, (uint16_t)(v >> 16));
    wr16(p + 2, (uint16_t)v);
}
static void wr64(uint8_t *p, uint64_t v)
{
    wr32(p, (uint32_t)(v >> 32));
    wr32(p + 4, (uint32_t)v);
}

/* The length field counts 32-bit words less one, so size must be a multiple of 4: 28 bytes are
   written as 6. The caller has already checked that the buffer is large enough. */
static void wr_hdr(uint8_t *p, uint8_t count, uint8_t pt, size_t size)
{
    p[0] = (uint8_t)(0x80 | (count & 0x1F));
    p[1] = pt;
    wr16(p + 2, (uint16_t)(size / 4 - 1));
}

/* Checks version and packet type (and FMT when fmt >= 0). */
static int check_type(const uint8_t *pkt, size_t len, size_t min, uint8_t pt, int fmt)
{
    if (!pkt || len < min || (pkt[0] >> 6) != 2 || pkt[1] != pt) return 0;
    if (fmt >= 0 && (pkt[0] & 0x1F) != fmt) return 0;
    return 1;
}

/* Usable length after the padding the SR, RR and NACK readers honour; 0 when broken. */
static size_t unpadded_len(const uint8_t *pkt, size_t len)
{
    if (!(pkt[0] & 0x20)) return len;
    size_t pad = pkt[len - 1];
    if (pad == 0 || pad > len - 4 || pad == len) return 0;
    return len - pad;
}

/* ---- framing and time ---- */

int vntp_rtcp_is_rtcp(const uint8_t *data, size_t len)
{
    if (!data || len < 4 || (data[0] >> 6) != 2) return 0;
    /* Looks at bits 5 and 6 of the second byte, which accepts types 192 to 223. Bit 7 is ignored,
       so 64 to 95 pass as well; in an RTP packet that bit is the marker, and this is the range
       kept free of RTP payload types when both share a port. */
    return ((data[1] >> 5) & 3) == 2;
}

/* Reads only the first two bytes; the length field is not compared with len. */
int vntp_rtcp_peek(const uint8_t *data, size_t len, uint8_t *pt, uint8_t *count)
{
    if (!data || len < 4 || (data[0] >> 6) != 2) return -1;
    if (pt) *pt = data[1];
    if (count) *count = data[0] & 0x1F;
    return 0;
}

/* Frames the first packet in data, which may be followed by others. out->payload points into data,
   so it is valid only as long as that buffer is. */
int vntp_rtcp_common_header_parse(const uint8_t *data, size_t len, vntp_rtcp_common_s *out)
{
    if (!data || !out || len < 4 || (data[0] >> 6) != 2) return -1;
    size_t words = rd16(data + 2);
    /* A length field of 6 means 4 * 7 = 28 bytes, header included. */
    size_t size = 4 * (words + 1);
    if (size > len) return -1;
    uint32_t padding = (data[0] >> 5) & 1;
    size_t payload_len = 4 * words;
    if (padding) {
        size_t pad = data[size - 1];
        /* Padding must lie wholly behind the 4-byte header. It may take up the entire payload,
           which leaves payload_len at 0. */
        if (words == 0 || pad == 0 || pad > 4 * words) return -1;
        payload_len -= pad;
    }
    out->pt = data[1];
    out->count = data[0] & 0x1F;
    out->padding = padding;
    out->payload = data + 4;
    out->payload_len = payload_len;
    out->size = size;
    return 0;
}

/* Calls fn for each packet in order and returns how many were framed. A null fn just counts them. */
int vntp_rtcp_walk_compound(const uint8_t *data, size_t len, vntp_rtcp_packet_fn fn, void *ctx)
{
    if (!data) return 0;
    size_t off = 0;
    int n = 0;
    while (off < len) {
        vntp_rtcp_common_s h;
        /* A malformed packet ends the walk, because without its size the start of the next one is
           unknown. Packets before it have already been delivered and stay counted. */
        if (vntp_rtcp_common_header_parse(data + off, len - off, &h) != 0) break;
        if (fn) fn(ctx, data + off, h.size, &h);
        n++;
        /* The size is at least 4, so the loop always moves forward. */
        off += h.size;
    }
    return n;
}

/* Accepts what fits the signed 24-bit field of a report block, -2^23 to 2^23 - 1. Outside it the
   value is refused, not clamped, and out is left alone. */
int vntp_rtcp_check_cumulative_lost(int32_t value, int32_t *out)
{
    if (value < -8388608 || value > 8388607) return -1;
    if (out) *out = value;
    return 0;
}

/* Gives seconds in the upper 32 bits and a binary fraction of a second in the lower 32. */
uint64_t vntp_rtcp_ntp_from_wallclock_us(int64_t wall_us)
{
    uint64_t t = (uint64_t)wall_us + VNTP_NTP_UNIX_OFFSET_US;
    uint64_t sec = t / 1000000u;
    /* The remainder is below 2^20, so the shift stays within 64 bits. Half a second, 500000,
       becomes 0x80000000. The division truncates: 1 us becomes 4294, which converts back to 0 us. */
    uint64_t frac = ((t % 1000000u) << 32) / 1000000u;
    return (sec << 32) | frac;
}

int64_t vntp_rtcp_ntp_to_wallclock_us(uint64_t ntp)
{
    uint64_t us = (ntp >> 32) * 1000000u + (((ntp & 0xFFFFFFFFu) * 1000000u) >> 32);
    /* Times before the Unix epoch come out as 0, since the unsigned subtraction would wrap. */
    if (us < VNTP_NTP_UNIX_OFFSET_US) return 0;
    return (int64_t)(us - VNTP_NTP_UNIX_OFFSET_US);
}

/* Keeps the low 16 bits of the seconds and the high 16 of the fraction, so one unit is 1/65536 s.
   This is the form in which lsr is compared. */
uint32_t vntp_rtcp_compact_ntp(uint64_t ntp) { return (uint32_t)(ntp >> 16); }

/* Takes the arrival time, less the time the report was sent and the time the peer held it. The
   result is 0 when lsr is 0, meaning there is no report to measure from, and otherwise at least
   1000 us, so a caller can tell the two apart. */
int64_t vntp_rtcp_rtt_us(uint32_t lsr, uint32_t dlsr, uint64_t arrival_ntp)
{
    if (lsr == 0) return 0;
    /* Unsigned wrap keeps this right when the 16-bit seconds roll over, about every 18 hours. */
    uint32_t d = vntp_rtcp_compact_ntp(arrival_ntp) - lsr - dlsr;
    /* A value above half the range stands for a negative difference, for example from a peer that
       overstates its delay, and counts as 0. */
    if (d > 0x80000000u) d = 0;
    /* Adding 32768 rounds to the nearest microsecond: 3277 units give 50003 us. */
    int64_t rtt = (int64_t)(((uint64_t)d * 1000000u + 32768u) >> 16);
    return rtt < 1000 ? 1000 : rtt;
}

/* Picks a random delay around the interval, working in whole milliseconds but returning
   microseconds. An interval of 1000000 gives m = 1000 and bounds of 500 and 1500 ms. A missing or
   zero seed, or an interval that is not positive, gives 1 ms. */
int64_t vntp_rtcp_next_report_delay_us(uint64_t *rng, int64_t interval_us)
{
    if (!rng || *rng == 0 || interval_us <= 0) return 1000;
    int64_t m = (interval_us + 500) / 1000;
    if (m < 1) m = 1;
    /* Keeps 3 * m within 31 bits, so both bounds fit the 32-bit arguments. */
    if (m > 0x7FFFFFFF / 3) m = 0x7FFFFFFF / 3;
    uint32_t d = vntp_rand_range(rng, (uint32_t)(m / 2), (uint32_t)(3 * m / 2));
    /* With m = 1 the lower bound is 0, and a delay of 0 would make the report due at once. */
    if (d < 1) d = 1;
    return (int64_t)d * 1000;
}

/* ---- SR, RR, SDES ---- */

static void wr_block(uint8_t *p, const vntp_rtcp_rb_s *b)
{
    wr32(p, b->ssrc);
    p[4] = b->fraction_lost;
    /* Masking the two's complement value keeps its sign in bit 23: -2 is sent as FF FF FE. */
    wr24(p + 5, (uint32_t)b->cumulative_lost & 0xFFFFFFu);
    wr32(p + 8, b->ext_highest_seq);
    wr32(p + 12, b->jitter);
    wr32(p + 16, b->lsr);
    wr32(p + 20, b->dlsr);
}

static void rd_block(const uint8_t *p, vntp_rtcp_rb_s *b)
{
    b->ssrc = rd32(p);
    b->fraction_lost = p[4];
    uint32_t lost = rd24(p + 5);
    /* Copies bit 23 into the top byte, so FF FF FE reads as -2 again rather than 16777214. */
    b->cumulative_lost = (lost & 0x800000u) ? (int32_t)(lost | 0xFF000000u) : (int32_t)lost;
    b->ext_highest_seq = rd32(p + 8);
    b->jitter = rd32(p + 12);
    b->lsr = rd32(p + 16);
    b->dlsr = rd32(p + 20);
}

int vntp_rtcp_write_sr(uint8_t *buf, size_t cap, const vntp_rtcp_sr_s *sr, const vntp_rtcp_rb_s *blocks,
                       size_t count)
{
    /* A count of 32 would not fit the five-bit header field and would be masked to 0. */
    if (!buf || !sr || count >= 32 || (count && !blocks)) return -1;
    size_t size = 28 + 24 * count;
    if (cap < size) return -1;
    wr_hdr(buf, (uint8_t)count, VNTP_RTCP_SR, size);
    wr32(buf + 4, sr->ssrc);
    wr64(buf + 8, sr->ntp);
    wr32(buf + 16, sr->rtp_ts);
    wr32(buf + 20, sr->packet_count);
    wr32(buf + 24, sr->octet_count);
    for (size_t i = 0; i < count; i++) wr_block(buf + 28 + 24 * i, &blocks[i]);
    return (int)size;
}

/* Returns the offset just past the last block, so bytes after it can be found; the number of
   blocks is not returned. blocks may be null when only the sender figures are wanted. */
int vntp_rtcp_parse_sr(const uint8_t *pkt, size_t len, vntp_rtcp_sr_s *sr, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks)
{
    if (!sr || !check_type(pkt, len, 28, VNTP_RTCP_SR, -1)) return -1;
    size_t use = unpadded_len(pkt, len);
    size_t rc = pkt[0] & 0x1F;
    /* Also catches broken padding, for which the usable length is 0. */
    if (use < 28 + 24 * rc) return -1;
    sr->ssrc = rd32(pkt + 4);
    sr->ntp = rd64(pkt + 8);
    sr->rtp_ts = rd32(pkt + 16);
    sr->packet_count = rd32(pkt + 20);
    sr->octet_count = rd32(pkt + 24);
    for (size_t i = 0; blocks && i < rc && i < max_blocks; i++) rd_block(pkt + 28 + 24 * i, &blocks[i]);
    return (int)(28 + 24 * rc);
}

int vntp_rtcp_write_rr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const vntp_rtcp_rb_s *blocks,
                       size_t count)
{
    if (!buf || count >= 32 || (count && !blocks)) return -1;
    size_t size = 8 + 24 * count;
    if (cap < size) return -1;
    wr_hdr(buf, (uint8_t)count, VNTP_RTCP_RR, size);
    wr32(buf + 4, sender_ssrc);
    for (size_t i = 0; i < count; i++) wr_block(buf + 8 + 24 * i, &blocks[i]);
    return (int)size;
}

/* Returns the number of blocks the packet carries, which can exceed the max_blocks stored. */
int vntp_rtcp_parse_rr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks)
{
    if (!check_type(pkt, len, 8, VNTP_RTCP_RR, -1)) return -1;
    size_t use = unpadded_len(pkt, len);
    size_t rc = pkt[0] & 0x1F;
    if (use < 8 + 24 * rc) return -1;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    for (size_t i = 0; blocks && i < rc && i < max_blocks; i++) rd_block(pkt + 8 + 24 * i, &blocks[i]);
    return (int)rc;
}

/* The length must be a multiple of 4 with at least one zero after the name. Five bytes give 10 + 5
   + 0 + 1 = 16, and six give 10 + 6 + 3 + 1 = 20. The subtraction is done in int because 1 - n
   goes negative, and adding 4 brings the remainder back to 0 to 3. */
int vntp_rtcp_sdes_block_len(size_t cname_len)
{
    if (cname_len >= 256) return -1;
    size_t n = cname_len;
    return (int)(10 + n + ((1 - (int)n) % 4 + 4) % 4 + 1);
}

int vntp_rtcp_write_sdes(uint8_t *buf, size_t cap, uint32_t ssrc, const char *cname, size_t cname_len)
{
    if (!buf || (!cname && cname_len) || cname_len >= 256) return -1;
    size_t size = (size_t)vntp_rtcp_sdes_block_len(cname_len);
    if (cap < size) return -1;
    wr_hdr(buf, 1, VNTP_RTCP_SDES, size);
    wr32(buf + 4, ssrc);
    buf[8] = 1;
    buf[9] = (uint8_t)cname_len;
    if (cname_len) memcpy(buf + 10, cname, cname_len);
    /* These zeros end the item list and fill the last word. */
    memset(buf + 10 + cname_len, 0, size - 10 - cname_len);
    return (int)size;
}

/* ---- APP "VNTC" ---- */

static const uint8_t kVntc[4] = {'V', 'N', 'T', 'C'};

int vntp_rtcp_write_app_clk(uint8_t *buf, size_t cap, uint32_t sender_ssrc, int64_t correction_us,
                            int64_t one_way_ms, uint32_t samples)
{
    if (!buf || cap < 28) return -1;
    buf[0] = 0x80;
    buf[1] = VNTP_RTCP_APP;
    /* 28 bytes are 7 words, less one. */
    wr16(buf + 2, 6);
    wr32(buf + 4, sender_ssrc);
    memcpy(buf + 8, kVntc, 4);
    memcpy(buf + 12, kVntc, 4);
    wr64(buf + 16, (uint64_t)correction_us);
    /* Larger values are held at 65535 instead of wrapping to a small number. */
    wr16(buf + 24, (uint16_t)(samples > 65535u ? 65535u : samples));
    int64_t d = one_way_ms <= 0 ? 0 : (one_way_ms > 65535 ? 65535 : one_way_ms);
    wr16(buf + 26, (uint16_t)d);
    return 28;
}

/* Returns 1 when the outputs were filled, 0 when the packet is something else or too short, and -1
   for a null output or when only the first of the two tags matches. The outputs are written only
   in the first case. */
int vntp_rtcp_parse_app_clk(const uint8_t *pkt, size_t len, int64_t *correction_us, uint16_t *one_way_ms,
                            uint16_t *samples)
{
    if (!correction_us || !one_way_ms || !samples) return -1;
    if (!pkt || len < 28 || pkt[1] != VNTP_RTCP_APP || memcmp(pkt + 8, kVntc, 4) != 0) return 0;
    if (memcmp(pkt + 12, kVntc, 4) != 0) return -1;
    *correction_us = (int64_t)rd64(pkt + 16);
    *samples = rd16(pkt + 24);
    *one_way_ms = rd16(pkt + 26);
    return 1;
}

/* ---- generic NACK ---- */

typedef struct nack_fci_s {
    /* First lost sequence number of the entry. */
    uint16_t pid;
    /* Bit k stands for pid + k + 1, so one entry covers up to 17 numbers. */
    uint16_t blp;
} nack_fci_s;

/* Packs sequence numbers into entries in one pass, comparing each only with the newest entry.
   Rising input packs best: 100, 101, 105 become pid 100 with mask 0x11. */
static size_t build_fci(const uint16_t *seqs, size_t count, nack_fci_s *out, size_t max)
{
    size_t n = 0;
    for (size_t i = 0; i < count; i++) {
        if (n > 0) {
            /* The 16-bit cast handles wrap, so 0 after 65535 gives d = 0. A repeated or older
               number gives a large d and starts a new entry. */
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

/* Expects room for 12 + 4 * n bytes at buf. The length field is n + 2: three fixed words plus n
   entries, less one. */
static void wr_nack(uint8_t *buf, uint32_t sender, uint32_t media, const nack_fci_s *fci, size_t n)
{
    buf[0] = 0x81;
    buf[1] = VNTP_RTCP_RTPFB;
    wr16(buf + 2, (uint16_t)(n + 2));
    wr32(buf + 4, sender);
    wr32(buf + 8, media);
    for (size_t i = 0; i < n; i++) {
        wr16(buf + 12 + 4 * i, fci[i].pid);
        wr16(buf + 14 + 4 * i, fci[i].blp);
    }
}

/* Packs like build_fci, but straight into buf, holding the newest entry in pid and blp until its
   mask is complete. If the entries do not fit it returns -1, and buf may then hold some of them
   without a header. */
int vntp_rtcp_write_nack(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         const uint16_t *seqs, size_t count)
{
    if (!buf || !seqs || count == 0 || cap < 16) return -1;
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
            /* This number is out of reach of the current mask, so that entry is finished and can
               be stored. */
            wr16(buf + off, pid);
            wr16(buf + off + 2, blp);
            off += 4;
        }
        if (n == room) return -1;
        pid = seqs[i];
        blp = 0;
        n++;
    }
    /* The loop stores an entry only when the next one begins, so the last is still waiting here. */
    wr16(buf + off, pid);
    wr16(buf + off + 2, blp);
    off += 4;
    buf[0] = 0x81;
    buf[1] = VNTP_RTCP_RTPFB;
    wr16(buf + 2, (uint16_t)(off / 4 - 1));
    wr32(buf + 4, sender_ssrc);
    wr32(buf + 8, media_ssrc);
    return (int)off;
}

/* Splits the list over as many packets as mtu requires and returns how many were sent. At most
   1024 numbers are taken, so fci has a slot for each even if none can be merged. */
int vntp_rtcp_write_nack_fragmented(uint32_t sender_ssrc, uint32_t media_ssrc, const uint16_t *seqs,
                                    size_t count, size_t mtu, vntp_rtcp_send_fn send, void *ctx)
{
    if (!seqs || !send || count == 0 || count > 1024 || mtu < 16) return -1;
    nack_fci_s fci[1024];
    size_t n = build_fci(seqs, count, fci, 1024);
    /* Entries per packet: an mtu of 1500 or more gives 372, and the minimum of 16 gives 1, so the
       loop always advances. */
    size_t per = ((mtu < 1500 ? mtu : 1500) - 12) / 4;
    uint8_t pkt[1500];
    int packets = 0;
    for (size_t i = 0; i < n; i += per) {
        size_t k = n - i < per ? n - i : per;
        wr_nack(pkt, sender_ssrc, media_ssrc, fci + i, k);
        /* pkt is reused for the next fragment and is gone after the return, so the callback must
           finish with the bytes or copy them first. */
        send(ctx, pkt, 12 + 4 * k);
        packets++;
    }
    return packets;
}

/* Expands each entry into pid and the numbers marked in its mask, and returns how many were
   stored. When cap is reached the rest are dropped without an error. */
int vntp_rtcp_parse_nack(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *seqs, size_t cap)
{
    if (!seqs || !check_type(pkt, len, 16, VNTP_RTCP_RTPFB, 1)) return -1;
    size_t use = unpadded_len(pkt, len);
    if (use < 12) return -1;
    size_t size = 4 * ((size_t)rd16(pkt + 2) + 1);
    /* Entries end at the length field or at the usable bytes, whichever comes first, so a
       following packet or the padding is not read as losses. */
    if (size > use) size = use;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    if (media_ssrc) *media_ssrc = rd32(pkt + 8);
    size_t n = 0;
    for (size_t off = 12; off + 4 <= size && n < cap; off += 4) {
        uint16_t pid = rd16(pkt + off), blp = rd16(pkt + off + 2);
        seqs[n++] = pid;
        for (int b = 0; b < 16 && n < cap; b++)
            if (blp & (1u << b)) seqs[n++] = (uint16_t)(pid + b + 1);
    }
    return (int)n;
}

/* ---- PLI, FIR ---- */

int vntp_rtcp_write_pli(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc)
{
    if (!buf || cap < 12) return -1;
    wr_hdr(buf, 1, VNTP_RTCP_PSFB, 12);
    wr32(buf + 4, sender_ssrc);
    wr32(buf + 8, media_ssrc);
    return 12;
}

/* Either output may be null, and trailing bytes beyond the first 12 are ignored. */
int vntp_rtcp_parse_pli(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc)
{
    if (!check_type(pkt, len, 12, VNTP_RTCP_PSFB, 1)) return -1;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    if (media_ssrc) *media_ssrc = rd32(pkt + 8);
    return 0;
}

int vntp_rtcp_write_fir(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint8_t seq)
{
    if (!buf || cap < 20) return -1;
    /* Format 4 marks a FIR, where the PLI writer uses 1 under the same packet type. */
    wr_hdr(buf, 4, VNTP_RTCP_PSFB, 20);
    wr32(buf + 4, sender_ssrc);
    /* The media SSRC field is 0 here; the stream being asked for is named in the entry at byte 12. */
    wr32(buf + 8, 0);
    wr32(buf + 12, ssrc);
    buf[16] = seq;
    buf[17] = buf[18] = buf[19] = 0;
    return 20;
}

/* Reads the first entry only. */
int vntp_rtcp_parse_fir(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *ssrc, uint8_t *seq)
{
    if (!check_type(pkt, len, 20, VNTP_RTCP_PSFB, 4)) return -1;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    if (ssrc) *ssrc = rd32(pkt + 12);
    if (seq) *seq = pkt[16];
    return 0;
}

/* Returns 1 when the request should be acted on. It is refused if it repeats the last accepted
   number or comes within 17 ms of the last accepted request. st remembers one sender, and a
   request from a different one replaces it and is accepted at once. */
int vntp_fir_dedup_accept(vntp_fir_dedup_s *st, uint32_t sender_ssrc, uint8_t seq, uint64_t now_us)
{
    if (!st) return 0;
    if (!st->valid || st->ssrc != sender_ssrc) {
        st->valid = 1;
        st->ssrc = sender_ssrc;
    } else if (seq == st->last_seq || now_us < st->last_us + 17000u) {
        return 0;
    }
    /* Only accepted requests get here, so refused ones do not push the 17 ms window further out. */
    st->last_seq = seq;
    st->last_us = now_us;
    return 1;
}

/* ---- REMB ---- */

int vntp_rtcp_write_remb(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const uint32_t *ssrcs, uint8_t count,
                         uint64_t bitrate_bps)
{
    /* ssrcs may be null when count is 0. */
    if (!buf || (count && !ssrcs)) return -1;
    size_t size = 20 + 4u * count;
    if (cap < size) return -1;
    /* Finds the smallest shift that brings the rate under 18 bits. For 1000000 that is e = 2 with
       m = 250000, which is exact; otherwise the bits shifted out are lost and the rate is rounded
       down. */
    unsigned e = 0;
    while ((bitrate_bps >> e) >= (1u << 18)) e++;
    uint32_t m = (uint32_t)(bitrate_bps >> e);
    wr_hdr(buf, 15, VNTP_RTCP_PSFB, size);
    wr32(buf + 4, sender_ssrc);
    wr32(buf + 8, 0);
    memcpy(buf + 12, "REMB", 4);
    buf[16] = count;
    /* Six bits of exponent share this byte with the top two of the mantissa: e = 2 and m = 250000
       give 8 + 3 = 11. */
    buf[17] = (uint8_t)((e << 2) | (m >> 16));
    wr16(buf + 18, (uint16_t)m);
    for (size_t i = 0; i < count; i++) wr32(buf + 20 + 4 * i, ssrcs[i]);
    return (int)size;
}

int vntp_rtcp_parse_remb(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *bitrate_bps,
                         uint32_t *ssrcs, uint32_t *ssrc_count, size_t cap)
{
    /* The mask leaves out the padding bit, so version 2 with format 15 matches whether or not it
       is set. */
    if (!pkt || len < 20 || (pkt[0] & 0xDF) != 0x8F || pkt[1] != VNTP_RTCP_PSFB) return -1;
    if (memcmp(pkt + 12, "REMB", 4) != 0) return -1;
    uint32_t n = pkt[16];
    if (20 + 4u * n > len) return -1;
    unsigned e = pkt[17] >> 2;
    /* An 18-bit mantissa shifted by 45 stays below 2^63, so no bits are lost from the 64-bit
       result. */
    if (e > 45) e = 45;
    uint64_t m = ((uint64_t)(pkt[17] & 3) << 16) | rd16(pkt + 18);
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    if (bitrate_bps) *bitrate_bps = m << e;
    /* Reports the full count from the packet, which can be larger than the cap entries copied. */
    if (ssrc_count) *ssrc_count = n;
    for (size_t i = 0; ssrcs && i < n && i < cap; i++) ssrcs[i] = rd32(pkt + 20 + 4 * i);
    return 0;
}

/* Tells whether a bitrate message applies to stream a or b. An empty list names nobody and is
   taken to apply, and b = 0 means there is no second stream to compare. */
int vntp_rtcp_remb_claims(const uint32_t *ssrcs, size_t count, uint32_t a, uint32_t b)
{
    if (!ssrcs || count == 0) return 1;
    for (size_t i = 0; i < count; i++)
        if (ssrcs[i] == a || (b != 0 && ssrcs[i] == b)) return 1;
    return 0;
}

/* ---- transport-wide feedback ---- */

#define TWCC_RANGE_US (((int64_t)1 << 24) * 64000)
/* Together these limits fix the size of the local arrays in the writer and the reader. */
#define TWCC_MAX_STATUS 4096
#define TWCC_MAX_CHUNKS 512
#define TWCC_MAX_DELTA_BYTES 2048

/* Needed after an emit has removed symbols: the mixed symbol or the 2 that set a flag may be gone.
   With nothing pending it gives all_same = 1 and has_large = 0. */
static void chunk_recompute(vntp_twcc_chunk_state_s *st)
{
    st->all_same = 1;
    st->has_large = 0;
    size_t stored = st->pending < 14 ? st->pending : 14;
    for (size_t i = 0; i < stored; i++) {
        if (st->symbols[i] != st->symbols[0]) st->all_same = 0;
        if (st->symbols[i] == 2) st->has_large = 1;
    }
}

static uint16_t chunk_two_bit(const vntp_twcc_chunk_state_s *st, size_t n)
{
    uint16_t c = 0xC000;
    for (size_t i = 0; i < 7 && i < n; i++) c |= (uint16_t)((st->symbols[i] & 3) << (12 - 2 * i));
    return c;
}

/* Packs up to 14 one-bit symbols from bit 13 downwards: 1, 0, 1 gives 0x8000 + 0x2000 + 0x0800 =
   0xA800. A 2 would lose its upper bit and read as 0, so callers use this form only when has_large
   is 0. */
static uint16_t chunk_one_bit(const vntp_twcc_chunk_state_s *st, size_t n)
{
    uint16_t c = 0x8000;
    for (size_t i = 0; i < 14 && i < n; i++) c |= (uint16_t)((st->symbols[i] & 1) << (13 - i));
    return c;
}

/* Turns the oldest pending symbols into one chunk: a run if all are equal, 14 one-bit symbols if
   that many are waiting, otherwise seven two-bit ones. The caller checks for a free slot in
   chunks. */
void vntp_twc_lc_emit(vntp_twcc_chunk_state_s *st, uint16_t *chunks, size_t *n)
{
    if (!st || !chunks || !n || st->pending == 0) return;
    if (st->all_same) {
        chunks[(*n)++] = (uint16_t)((st->symbols[0] << 13) | (st->pending & 0x1FFF));
        st->pending = 0;
    } else if (st->pending == 14) {
        chunks[(*n)++] = chunk_one_bit(st, 14);
        st->pending = 0;
    } else {
        chunks[(*n)++] = chunk_two_bit(st, 7);
        size_t rest = st->pending - 7;
        /* The regions can overlap, hence memmove. */
        memmove(st->symbols, st->symbols + 7, rest);
        st->pending = (uint32_t)rest;
    }
    chunk_recompute(st);
}

static int chunk_can_add(const vntp_twcc_chunk_state_s *st, uint8_t s)
{
    /* Seven symbols of any mix fit the two-bit form. */
    if (st->pending < 7) return 1;
    /* Without a 2, the one-bit form allows up to 14. */
    if (st->pending < 14 && !st->has_large && s != 2) return 1;
    /* 8191 is the largest length the 13-bit run field can hold. */
    if (st->pending < 8191 && st->all_same && s == st->symbols[0]) return 1;
    return 0;
}

/* Appends one symbol; -1 when the chunk limit is reached. */
static int chunk_add(vntp_twcc_chunk_state_s *st, uint8_t s, uint16_t *chunks, size_t *n)
{
    /* Each pass empties the state or leaves at most six symbols, after which anything can be
       added. */
    while (!chunk_can_add(st, s)) {
        if (*n >= TWCC_MAX_CHUNKS) return -1;
        vntp_twc_lc_emit(st, chunks, n);
    }
    if (st->pending == 0) {
        st->all_same = 1;
        st->has_large = 0;
    } else if (s != st->symbols[0]) {
        st->all_same = 0;
    }
    if (s == 2) st->has_large = 1;
    /* Later symbols of a long run are only counted. */
    if (st->pending < 14) st->symbols[st->pending] = s;
    st->pending++;
    return 0;
}

/* Must follow the last chunk_add, or the pending symbols would be missing from the packet. Places
   left over in a chunk read as 0, and the status count tells a reader where to stop. */
static int chunk_flush(vntp_twcc_chunk_state_s *st, uint16_t *chunks, size_t *n)
{
    if (st->pending == 0) return 0;
    if (*n >= TWCC_MAX_CHUNKS) return -1;
    if (st->all_same)
        chunks[(*n)++] = (uint16_t)((st->symbols[0] << 13) | (st->pending & 0x1FFF));
    else if (st->pending <= 7)
        chunks[(*n)++] = chunk_two_bit(st, st->pending);
    else
        chunks[(*n)++] = chunk_one_bit(st, st->pending);
    st->pending = 0;
    return 0;
}

/* Wraps a time into one span of the reference clock, including for negative values: -1 becomes the
   range less 1. */
static int64_t mod_range(int64_t v)
{
    int64_t r = v % TWCC_RANGE_US;
    return r < 0 ? r + TWCC_RANGE_US : r;
}

/* Builds one feedback packet covering each sequence number from the first packet to the last, with
   symbol 0 for those missing between. Returns -1 if statuses, chunks, deltas or the finished
   packet exceed their limits; buf is not written before those checks have passed. */
int vntp_rtcp_write_twcc(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         uint8_t fb_count, const vntp_twcc_pkt_s *pkts, size_t count)
{
    if (!buf || !pkts || count == 0 || cap < 22) return -1;
    uint16_t chunks[TWCC_MAX_CHUNKS];
    uint8_t deltas[TWCC_MAX_DELTA_BYTES];
    size_t nchunks = 0, ndelta = 0, nstatus = 0;
    vntp_twcc_chunk_state_s st;
    memset(&st, 0, sizeof(st));

    int64_t ref = mod_range(pkts[0].arrival_us) / 64000;
    /* Starting at the rounded-down reference time makes the first delta 0 to 63999 us, which can
       take either delta size. */
    int64_t t = ref * 64000;
    for (size_t i = 0; i < count; i++) {
        if (i > 0) {
            /* After 10, the number 13 gives a gap of 2. Equal or falling numbers give a huge gap
               and are refused by the next check, so the caller must sort and remove duplicates. */
            uint16_t gap = (uint16_t)(pkts[i].seq - pkts[i - 1].seq - 1);
            if (nstatus + gap >= TWCC_MAX_STATUS) return -1;
            for (uint16_t g = 0; g < gap; g++) {
                if (chunk_add(&st, 0, chunks, &nchunks) != 0) return -1;
                nstatus++;
            }
        }
        if (nstatus >= TWCC_MAX_STATUS) return -1;
        int64_t d = mod_range(pkts[i].arrival_us - t);
        /* An arrival 1000 us before t first wraps to the range less 1000, and this turns it into
           -1000, or -4 ticks. */
        if (d > TWCC_RANGE_US / 2) d -= TWCC_RANGE_US;
        int64_t ticks = d >= 0 ? (d + 125) / 250 : -((-d + 125) / 250);
        /* Two signed bytes cover about 8.19 s either way; a longer pause cannot be expressed in
           one packet. */
        if (ticks < -32768 || ticks > 32767) return -1;
        uint8_t sym = (ticks >= 0 && ticks <= 255) ? 1 : 2;
        if (ndelta + sym > TWCC_MAX_DELTA_BYTES) return -1;
        if (sym == 1) {
            deltas[ndelta++] = (uint8_t)ticks;
        } else {
            wr16(deltas + ndelta, (uint16_t)(int16_t)ticks);
            ndelta += 2;
        }
        /* With t at 1000000, an arrival at 1000400 is sent as 2 ticks and t becomes 1000500. An
           arrival at 1000800 then gives 1 tick, measured from the time a reader will have
           computed. */
        t += ticks * 250;
        if (chunk_add(&st, sym, chunks, &nchunks) != 0) return -1;
        nstatus++;
    }
    if (chunk_flush(&st, chunks, &nchunks) != 0) return -1;

    size_t size = 20 + 2 * nchunks + ndelta;
    /* A lone packet with a small delta takes 20 + 2 + 1 = 23 bytes, so one byte of padding is
       added. */
    size_t pad = (4 - size % 4) % 4;
    size_t total = size + pad;
    if (cap < total) return -1;
    /* The two values differ only in the padding bit. */
    buf[0] = pad ? 0xAF : 0x8F;
    buf[1] = VNTP_RTCP_RTPFB;
    wr16(buf + 2, (uint16_t)(total / 4 - 1));
    wr32(buf + 4, sender_ssrc);
    wr32(buf + 8, media_ssrc);
    wr16(buf + 12, pkts[0].seq);
    wr16(buf + 14, (uint16_t)nstatus);
    wr24(buf + 16, (uint32_t)ref);
    buf[19] = fb_count;
    for (size_t i = 0; i < nchunks; i++) wr16(buf + 20 + 2 * i, chunks[i]);
    memcpy(buf + 20 + 2 * nchunks, deltas, ndelta);
    if (pad) {
        memset(buf + size, 0, pad - 1);
        buf[total - 1] = (uint8_t)pad;
    }
    return (int)total;
}

/* Decodes all symbols first, because the deltas start where the chunks end and their total size
   depends on the symbols. Returns the packet's status count, which may exceed cap; entries past
   cap are decoded but not stored. */
int vntp_rtcp_parse_twcc(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *base_seq, uint8_t *fb_count, int64_t *ref_time_us,
                         vntp_twcc_status_s *out, size_t cap)
{
    if (!out || !check_type(pkt, len, 22, VNTP_RTCP_RTPFB, 15)) return -1;
    uint16_t base = rd16(pkt + 12);
    size_t n = rd16(pkt + 14);
    if (n < 1 || n > TWCC_MAX_STATUS) return -1;
    uint8_t sym[TWCC_MAX_STATUS];
    size_t known = 0, off = 20;
    while (known < n) {
        if (off + 2 > len) return -1;
        uint16_t c = rd16(pkt + off);
        off += 2;
        size_t left = n - known;
        /* A run of length 0 adds nothing but still uses two bytes, so the loop ends at the latest
           when the input does. */
        if (!(c & 0x8000)) {
            size_t run = c & 0x1FFF;
            uint8_t s = (uint8_t)((c >> 13) & 3);
            for (size_t i = 0; i < run && i < left; i++) sym[known++] = s;
        } else if (!(c & 0x4000)) {
            for (size_t i = 0; i < 14 && i < left; i++) sym[known++] = (uint8_t)((c >> (13 - i)) & 1);
        } else {
            for (size_t i = 0; i < 7 && i < left; i++) sym[known++] = (uint8_t)((c >> (12 - 2 * i)) & 3);
        }
    }
    size_t need = 0;
    for (size_t i = 0; i < n; i++) {
        if (sym[i] == 3) return -1;
        /* Symbols 1 and 2 equal their delta size in bytes, so the sum is the space the deltas
           need. */
        need += sym[i];
    }
    /* When the deltas do not all fit, none are read, and the packets are still marked as received
       or lost. */
    int timed = off + need <= len;
    int64_t sum = 0;
    for (size_t i = 0; i < n; i++) {
        int64_t d = 0;
        if (timed && sym[i] == 1) {
            d = pkt[off++];
        } else if (timed && sym[i] == 2) {
            d = (int16_t)rd16(pkt + off);
            off += 2;
        }
        /* Delta ticks are 250 us. The sum runs on through lost packets, which have no delta of
           their own. */
        if (sym[i] != 0) sum += d * 250;
        if (i < cap) {
            out[i].seq = (uint16_t)(base + i);
            out[i].received = sym[i] != 0;
            out[i].delta_us = (timed && sym[i] != 0) ? sum : 0;
        }
    }
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    if (media_ssrc) *media_ssrc = rd32(pkt + 8);
    if (base_seq) *base_seq = base;
    if (fb_count) *fb_count = pkt[19];
    if (ref_time_us) *ref_time_us = (int64_t)rd24(pkt + 16) * 64000;
    return (int)n;
}

/* ---- XR ---- */

int vntp_rtcp_write_xr_rrtr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint64_t ntp)
{
    if (!buf || cap < 20) return -1;
    wr_hdr(buf, 0, VNTP_RTCP_XR, 20);
    wr32(buf + 4, sender_ssrc);
    buf[8] = 4;
    buf[9] = 0;
    wr16(buf + 10, 2);
    wr64(buf + 12, ntp);
    return 20;
}

/* Returns 0 at the first block of type 4 with two words. A truncated block met before it gives -1,
   as does reaching the end without a match. */
int vntp_rtcp_parse_rrtr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *ntp)
{
    if (!check_type(pkt, len, 8, VNTP_RTCP_XR, -1)) return -1;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    size_t off = 8;
    while (off < len) {
        if (len - off < 4) return -1;
        uint8_t bt = pkt[off];
        size_t blen = rd16(pkt + off + 2);
        if (4 * blen > len - off - 4) return -1;
        if (bt == 4 && blen == 2) {
            if (ntp) *ntp = rd64(pkt + off + 4);
            return 0;
        }
        /* Block lengths do not count the 4-byte block header, so it is added here. */
        off += 4 + 4 * blen;
    }
    return -1;
}

int vntp_rtcp_write_xr_dlrr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint32_t lrr,
                            uint32_t dlrr)
{
    if (!buf || cap < 24) return -1;
    wr_hdr(buf, 0, VNTP_RTCP_XR, 24);
    wr32(buf + 4, sender_ssrc);
    buf[8] = 5;
    buf[9] = 0;
    wr16(buf + 10, 3);
    wr32(buf + 12, ssrc);
    wr32(buf + 16, lrr);
    wr32(buf + 20, dlrr);
    return 24;
}

/* Gathers items across all matching blocks, up to cap. A truncated block ends the search without
   an error, so 0 can mean that nothing usable was found. */
int vntp_rtcp_parse_dlrr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_xr_dlrr_item_s *out,
                         size_t cap)
{
    if (!out || !check_type(pkt, len, 8, VNTP_RTCP_XR, -1)) return -1;
    if (sender_ssrc) *sender_ssrc = rd32(pkt + 4);
    size_t off = 8, n = 0;
    while (len - off >= 4) {
        uint8_t bt = pkt[off];
        size_t blen = rd16(pkt + off + 2);
        /* Keeps off at or below len, on which the unsigned subtraction in the loop condition
           depends. */
        if (4 * blen > len - off - 4) break;
        /* Each item takes three words, so a length that is not a multiple of 3 is passed over
           whole. */
        if (bt == 5 && blen > 0 && blen % 3 == 0) {
            for (size_t i = 0; i < blen / 3 && n < cap; i++) {
                const uint8_t *q = pkt + off + 4 + 12 * i;
                out[n].ssrc = rd32(q);
                out[n].lrr = rd32(q + 4);
                out[n].dlrr = rd32(q + 8);
                n++;
            }
        }
        off += 4 + 4 * blen;
    }
    return (int)n;
}
