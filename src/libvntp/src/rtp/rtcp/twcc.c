/* Transport-wide congestion-control feedback (PT 205, FMT 15). */
#include "rtp/rtcp/rtcp_internal.h"

#include <string.h>

/* The reference time is a 24-bit count of 64 ms steps, so it wraps after 2^24 * 64000 us, about
   12.4 days. */
#define TWCC_RANGE_US (((int64_t)1 << 24) * 64000)
#define TWCC_MAX_STATUS 4096
#define TWCC_MAX_CHUNKS 512
#define TWCC_MAX_DELTA_BYTES 2048

/* Rebuilds both flags from the symbols left after an emit. Only the first 14 are stored; a longer
   pending count can only be a run of one symbol, so those 14 speak for the rest. */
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

/* Packs up to seven 2-bit symbols from bit 12 downwards: 1, 2, 0 gives 0xC000 + 0x1000 + 0x0800 =
   0xD800. Unused places stay 0. */
static uint16_t chunk_two_bit(const vntp_twcc_chunk_state_s *st, size_t n)
{
    uint16_t c = 0xC000;
    for (size_t i = 0; i < 7 && i < n; i++) c |= (uint16_t)((st->symbols[i] & 3) << (12 - 2 * i));
    return c;
}

static uint16_t chunk_one_bit(const vntp_twcc_chunk_state_s *st, size_t n)
{
    uint16_t c = 0x8000;
    for (size_t i = 0; i < 14 && i < n; i++) c |= (uint16_t)((st->symbols[i] & 1) << (13 - i));
    return c;
}

/* Writes one chunk and drops the symbols it covers. The caller must make sure chunks has a free
   slot, since no limit is known here. */
void vntp_twc_lc_emit(vntp_twcc_chunk_state_s *st, uint16_t *chunks, size_t *n)
{
    if (!st || !chunks || !n || st->pending == 0) return;
    /* A run chunk holds the symbol in bits 13 and 14 and the length below: twenty 1s give 0x2014. */
    if (st->all_same) {
        chunks[(*n)++] = (uint16_t)((st->symbols[0] << 13) | (st->pending & 0x1FFF));
        st->pending = 0;
    } else if (st->pending == 14) {
        chunks[(*n)++] = chunk_one_bit(st, 14);
        st->pending = 0;
    } else {
        /* Reached with 7 to 13 mixed symbols when called from chunk_add; seven go out and the
           remainder moves to the front. */
        chunks[(*n)++] = chunk_two_bit(st, 7);
        size_t rest = st->pending - 7;
        memmove(st->symbols, st->symbols + 7, rest);
        st->pending = (uint32_t)rest;
    }
    chunk_recompute(st);
}

/* Says whether some chunk form can still hold the pending symbols plus s: seven of any kind, 14
   without a 2, or a run of up to 8191 equal ones. */
static int chunk_can_add(const vntp_twcc_chunk_state_s *st, uint8_t s)
{
    if (st->pending < 7) return 1;
    if (st->pending < 14 && !st->has_large && s != 2) return 1;
    if (st->pending < 8191 && st->all_same && s == st->symbols[0]) return 1;
    return 0;
}

/* Appends one symbol; -1 when the chunk limit is reached. */
static int chunk_add(vntp_twcc_chunk_state_s *st, uint8_t s, uint16_t *chunks, size_t *n)
{
    while (!chunk_can_add(st, s)) {
        if (*n >= TWCC_MAX_CHUNKS) return VNTP_ERR_INVALID;
        vntp_twc_lc_emit(st, chunks, n);
    }
    if (st->pending == 0) {
        st->all_same = 1;
        st->has_large = 0;
    } else if (s != st->symbols[0]) {
        st->all_same = 0;
    }
    if (s == 2) st->has_large = 1;
    /* Symbols past the 14th need no storage, because chunk_can_add lets them in only when they
       equal the first. */
    if (st->pending < 14) st->symbols[st->pending] = s;
    st->pending++;
    return 0;
}

/* Writes what is left in one chunk. More than 7 mixed symbols cannot include a 2, so the one-bit
   form fits them. */
static int chunk_flush(vntp_twcc_chunk_state_s *st, uint16_t *chunks, size_t *n)
{
    if (st->pending == 0) return 0;
    if (*n >= TWCC_MAX_CHUNKS) return VNTP_ERR_INVALID;
    if (st->all_same)
        chunks[(*n)++] = (uint16_t)((st->symbols[0] << 13) | (st->pending & 0x1FFF));
    else if (st->pending <= 7)
        chunks[(*n)++] = chunk_two_bit(st, st->pending);
    else
        chunks[(*n)++] = chunk_one_bit(st, st->pending);
    st->pending = 0;
    return 0;
}

static int64_t mod_range(int64_t v)
{
    int64_t r = v % TWCC_RANGE_US;
    /* The C remainder takes the sign of v, so a negative one is moved up into 0 to range - 1. */
    return r < 0 ? r + TWCC_RANGE_US : r;
}

int vntp_rtcp_write_twcc(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         uint8_t fb_count, const vntp_twcc_pkt_s *pkts, size_t count)
{
    if (!buf || !pkts || count == 0 || cap < 22) return VNTP_ERR_INVALID;
    uint16_t chunks[TWCC_MAX_CHUNKS];
    uint8_t deltas[TWCC_MAX_DELTA_BYTES];
    size_t nchunks = 0, ndelta = 0, nstatus = 0;
    vntp_twcc_chunk_state_s st;
    memset(&st, 0, sizeof(st));

    /* An arrival of 1000000 us gives ref 15, so the deltas start from t = 960000. */
    int64_t ref = mod_range(pkts[0].arrival_us) / 64000;
    int64_t t = ref * 64000;
    for (size_t i = 0; i < count; i++) {
        if (i > 0) {
            /* Packets must be in rising sequence order, with wrap allowed. A duplicate gives a gap
               of 65535, which fails the limit below. */
            uint16_t gap = (uint16_t)(pkts[i].seq - pkts[i - 1].seq - 1);
            if (nstatus + gap >= TWCC_MAX_STATUS) return VNTP_ERR_INVALID;
            for (uint16_t g = 0; g < gap; g++) {
                if (chunk_add(&st, 0, chunks, &nchunks) != 0) return VNTP_ERR_INVALID;
                nstatus++;
            }
        }
        if (nstatus >= TWCC_MAX_STATUS) return VNTP_ERR_INVALID;
        int64_t d = mod_range(pkts[i].arrival_us - t);
        /* Picks the shorter way round the wrap, so a packet that arrived slightly before t gets a
           small negative delta. */
        if (d > TWCC_RANGE_US / 2) d -= TWCC_RANGE_US;
        /* Rounds to the nearest 250 us tick, away from zero on a tie. */
        int64_t ticks = d >= 0 ? (d + 125) / 250 : -((-d + 125) / 250);
        if (ticks < -32768 || ticks > 32767) return VNTP_ERR_INVALID;
        /* The symbol is also the delta's size in bytes: 1 for 0 to 255 ticks, otherwise 2 with a
           sign. */
        uint8_t sym = (ticks >= 0 && ticks <= 255) ? 1 : 2;
        if (ndelta + sym > TWCC_MAX_DELTA_BYTES) return VNTP_ERR_INVALID;
        if (sym == 1) {
            deltas[ndelta++] = (uint8_t)ticks;
        } else {
            vntp_put_be16(deltas + ndelta, (uint16_t)(int16_t)ticks);
            ndelta += 2;
        }
        /* Advances by the rounded delta, which is what a reader will add up, so rounding errors do
           not build up. */
        t += ticks * 250;
        if (chunk_add(&st, sym, chunks, &nchunks) != 0) return VNTP_ERR_INVALID;
        nstatus++;
    }
    if (chunk_flush(&st, chunks, &nchunks) != 0) return VNTP_ERR_INVALID;

    size_t size = 20 + 2 * nchunks + ndelta;
    size_t pad = (4 - size % 4) % 4;
    size_t total = size + pad;
    if (cap < total) return VNTP_ERR_INVALID;
    buf[0] = pad ? 0xAF : 0x8F;
    buf[1] = VNTP_RTCP_RTPFB;
    vntp_put_be16(buf + 2, (uint16_t)(total / 4 - 1));
    vntp_put_be32(buf + 4, sender_ssrc);
    vntp_put_be32(buf + 8, media_ssrc);
    vntp_put_be16(buf + 12, pkts[0].seq);
    vntp_put_be16(buf + 14, (uint16_t)nstatus);
    vntp_put_be24(buf + 16, (uint32_t)ref);
    buf[19] = fb_count;
    for (size_t i = 0; i < nchunks; i++) vntp_put_be16(buf + 20 + 2 * i, chunks[i]);
    memcpy(buf + 20 + 2 * nchunks, deltas, ndelta);
    /* The last padding byte holds the padding length, itself included. */
    if (pad) {
        memset(buf + size, 0, pad - 1);
        buf[total - 1] = (uint8_t)pad;
    }
    return (int)total;
}

/* Returns the status count from the packet even when cap is smaller; only the first cap entries of
   out are filled. */
int vntp_rtcp_parse_twcc(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *base_seq, uint8_t *fb_count, int64_t *ref_time_us,
                         vntp_twcc_status_s *out, size_t cap)
{
    if (!out || !vntp_rtcp_check_type(pkt, len, 22, VNTP_RTCP_RTPFB, 15)) return VNTP_ERR_INVALID;
    uint16_t base = vntp_get_be16(pkt + 12);
    size_t n = vntp_get_be16(pkt + 14);
    if (n < 1 || n > TWCC_MAX_STATUS) return VNTP_ERR_INVALID;
    uint8_t sym[TWCC_MAX_STATUS];
    /* chunks from byte 20, then the delta bytes */
    vntp_byte_reader_s r = vntp_byte_reader(pkt, len);
    vntp_byte_skip(&r, 20);
    size_t known = 0;
    while (known < n) {
        uint16_t c = vntp_byte_read_u16(&r);
        if (!r.ok) return VNTP_ERR_INVALID;
        /* The last chunk may describe more packets than remain, so each form stops at left. */
        size_t left = n - known;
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
        if (sym[i] == 3) return VNTP_ERR_INVALID;
        need += sym[i];
    }
    /* If the delta bytes are cut short, the statuses are still reported, but with all times 0. */
    int timed = need <= vntp_byte_reader_left(&r);
    int64_t sum = 0;
    for (size_t i = 0; i < n; i++) {
        int64_t d = 0;
        if (timed && sym[i] == 1) {
            d = vntp_byte_read_u8(&r);
        } else if (timed && sym[i] == 2) {
            d = (int16_t)vntp_byte_read_u16(&r);
        }
        if (sym[i] != 0) sum += d * 250;
        if (i < cap) {
            out[i].seq = (uint16_t)(base + i);
            out[i].received = sym[i] != 0;
            /* The time is the running sum since the reference time, not the step from the previous
               packet. */
            out[i].delta_us = (timed && sym[i] != 0) ? sum : 0;
        }
    }
    if (sender_ssrc) *sender_ssrc = vntp_get_be32(pkt + 4);
    if (media_ssrc) *media_ssrc = vntp_get_be32(pkt + 8);
    if (base_seq) *base_seq = base;
    if (fb_count) *fb_count = pkt[19];
    if (ref_time_us) *ref_time_us = (int64_t)vntp_get_be24(pkt + 16) * 64000;
    return (int)n;
}
