/*
 * Estimates the offset between sender and local clocks from the smallest local-minus-sender
 * difference in a ring of ten 2-second slots, as that sample had the least delay. An update first
 * retires slots that time has passed, then folds the sample into the current slot and recomputes
 * the results the getters return. The capture gate is separate and decides whether a capture time
 * fits its stream's RTP timeline.
 */
#include "recv/vntp_clock_offset.h"

#include <string.h>

#define SLOT_US 2000000

void vntp_clkoff_init(vntp_clkoff_s *s)
{
    if (s) memset(s, 0, sizeof(*s));
}

int64_t vntp_clkoff_update(vntp_clkoff_s *s, int64_t sender_us, int64_t local_us, int64_t now_us,
                           int64_t rtt_us)
{
    if (!s || sender_us == 0) return -1;
    if (s->slot_start_us == 0) s->slot_start_us = now_us;
    if (now_us - s->slot_start_us > SLOT_US - 1) {
        int64_t periods = (now_us - s->slot_start_us) / SLOT_US;
        int64_t steps = periods > VNTP_CLKOFF_SLOTS ? VNTP_CLKOFF_SLOTS : periods;
        for (int64_t i = 0; i < steps; i++) {
            s->slot = (s->slot + 1) % VNTP_CLKOFF_SLOTS;
            s->slot_valid[s->slot] = 0;
            s->slot_min[s->slot] = 0;
        }
        s->slot_start_us += steps * SLOT_US;
    }
    int64_t d = local_us - sender_us;
    if (!s->slot_valid[s->slot] || d < s->slot_min[s->slot]) s->slot_min[s->slot] = d;
    s->slot_valid[s->slot] = 1;
    s->ready = 1;
    int64_t m = d;
    for (int i = 0; i < VNTP_CLKOFF_SLOTS; i++)
        if (s->slot_valid[i] && s->slot_min[i] < m) m = s->slot_min[i];
    int64_t h = rtt_us > 0 ? rtt_us >> 1 : 0;
    s->half_rtt_us = h;
    s->have_rtt = rtt_us > 0;
    /* Adding offset_us to a local time gives sender time. With m 5010000, d 5030000 and a round
       trip of 40000, h is 20000, the offset is -4990000 and the latency 20000 + 20000 = 40000. */
    s->offset_us = h - m;
    int64_t latency = h + d - m;
    return latency > 0 ? latency : 0;
}

int64_t vntp_clkoff_offset_us(const vntp_clkoff_s *s) { return s ? s->offset_us : 0; }
int vntp_clkoff_ready(const vntp_clkoff_s *s) { return s ? s->ready : 0; }
int vntp_clkoff_have_rtt(const vntp_clkoff_s *s) { return s ? s->have_rtt : 0; }

void vntp_mcal_off_init(vntp_mcal_off_s *s)
{
    if (s) memset(s, 0, sizeof(*s));
}

int64_t vntp_mcal_off_update(vntp_mcal_off_s *s, int64_t sender_us, int64_t local_us, int64_t now_us,
                             int64_t rtt_us)
{
    if (!s || sender_us == 0 || local_us == 0) return VNTP_MCAL_OFF_NONE;
    if (s->slot_start_us == 0) s->slot_start_us = now_us;
    if (now_us - s->slot_start_us > SLOT_US - 1) {
        int64_t periods = (now_us - s->slot_start_us) / SLOT_US;
        int64_t clear = periods > VNTP_CLKOFF_SLOTS ? VNTP_CLKOFF_SLOTS : periods;
        for (int64_t i = 0; i < clear; i++) {
            uint32_t k = (uint32_t)((s->slot + 1 + i) % VNTP_CLKOFF_SLOTS);
            s->slot_valid[k] = 0;
            s->slot_min[k] = 0;
            s->slot_near[k] = 0;
            s->rtt_valid[k] = 0;
            s->rtt_min[k] = 0;
        }
        /* Slot and start move by the full number of periods, even past one turn of the ring: a gap
           of 50 s is 25 periods, which clears the ten slots, moves the slot by 5 and the start by
           50 s. */
        s->slot = (uint32_t)((s->slot + (uint64_t)(periods % VNTP_CLKOFF_SLOTS)) % VNTP_CLKOFF_SLOTS);
        s->slot_start_us += periods * SLOT_US;
    }
    int64_t d = local_us - sender_us;
    uint32_t k = s->slot;
    /* Counted before the minimum is lowered, as the test needs the old one. With a minimum of
       50000, a sample of 35000 restarts the count at 1, one of 45000 adds to it, and 61000 leaves
       it alone. */
    if (!s->slot_valid[k] || d < s->slot_min[k] - VNTP_MCAL_AGREE_US) {
        s->slot_near[k] = 1;
    } else if (d <= s->slot_min[k] + VNTP_MCAL_AGREE_US) {
        s->slot_near[k]++;
    }
    if (!s->slot_valid[k] || d < s->slot_min[k]) s->slot_min[k] = d;
    s->slot_valid[k] = 1;
    s->ready = 1;
    s->updates++;
    if (rtt_us > 0 && (!s->rtt_valid[s->slot] || rtt_us < s->rtt_min[s->slot])) {
        s->rtt_min[s->slot] = rtt_us;
        s->rtt_valid[s->slot] = 1;
    }
    int64_t m = d;
    int have_rtt = 0;
    int64_t r = 0;
    for (int i = 0; i < VNTP_CLKOFF_SLOTS; i++) {
        if (s->slot_valid[i] && s->slot_min[i] < m) m = s->slot_min[i];
        if (s->rtt_valid[i] && (!have_rtt || s->rtt_min[i] < r)) {
            r = s->rtt_min[i];
            have_rtt = 1;
        }
    }
    s->have_rtt = have_rtt;
    s->rtt_us = have_rtt ? r : 0;
    s->half_rtt_us = have_rtt ? r / 2 : 0;
    s->offset_us = s->half_rtt_us - m;
    return m;
}

int64_t vntp_mcal_off_us(const vntp_mcal_off_s *s) { return s ? s->offset_us : 0; }
int vntp_mcal_off_ready(const vntp_mcal_off_s *s) { return s ? s->ready : 0; }
int vntp_mcal_off_have_rtt(const vntp_mcal_off_s *s) { return s ? s->have_rtt : 0; }

uint32_t vntp_mcal_off_support(const vntp_mcal_off_s *s)
{
    /* Slots whose own minimum lies more than 10 ms above the window's add nothing, so one stray
       low sample yields a small count. */
    if (!s || !s->ready) return 0;
    int have = 0;
    int64_t m = 0;
    for (int i = 0; i < VNTP_CLKOFF_SLOTS; i++)
        if (s->slot_valid[i] && (!have || s->slot_min[i] < m)) {
            m = s->slot_min[i];
            have = 1;
        }
    uint32_t n = 0;
    for (int i = 0; i < VNTP_CLKOFF_SLOTS; i++)
        if (s->slot_valid[i] && s->slot_min[i] <= m + VNTP_MCAL_AGREE_US) n += s->slot_near[i];
    return n;
}

static int capgate_keeps(uint32_t rtp0, int64_t cap0, uint32_t rtp, int32_t rate_hz, int64_t cap)
{
    /* The signed difference survives the time stamp's wrap. At 90000 Hz, 3000 ticks are 33333 µs,
       so a capture step from 3333 to 63333 µs passes. */
    const int64_t dr = (int64_t)(int32_t)(rtp - rtp0) * 1000000 / rate_hz;
    const int64_t d = cap - cap0 - dr;
    return d <= VNTP_CAPGATE_TOL_US && d >= -VNTP_CAPGATE_TOL_US;
}

int vntp_capgate_take(vntp_capgate_s *g, uint32_t rtp, int32_t rate_hz, int64_t cap)
{
    if (!g || rate_hz <= 0 || cap == 0) return 0;
    if (g->valid && !capgate_keeps(g->rtp, g->cap, rtp, rate_hz, cap)) {
        /* A misfit is compared with the previous misfit, not with the anchor. The third in a row
           that fits its predecessor becomes the new anchor, the first two being refused; a fitting
           sample in between clears the run. */
        if (g->cand_n > 0 && capgate_keeps(g->cand_rtp, g->cand_cap, rtp, rate_hz, cap)) {
            g->cand_n++;
        } else {
            g->cand_n = 1;
        }
        g->cand_rtp = rtp;
        g->cand_cap = cap;
        if (g->cand_n < VNTP_CAPGATE_RELEARN) {
            g->refused++;
            return 0;
        }
    }
    g->valid = 1;
    g->cand_n = 0;
    g->rtp = rtp;
    g->cap = cap;
    return 1;
}
