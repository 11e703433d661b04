/*
 * Records packet arrival times in a ring and turns them into transport-wide feedback messages at
 * least 100 ms apart. Arrivals widen the window from begin up to end; building scans from the next
 * unreported number and moves that position on. The scanned ranges also feed the loss counts,
 * which are collected separately and then cleared.
 */
#include "cc/vntp_twcc_builder.h"

#include <stdlib.h>

#include "cc/vntp_cc_types.h"
#include "rtp/vntp_rtcp.h"

#define FEEDBACK_INTERVAL_US 100000
#define KEEP_US 500000
#define MAX_DELTA_STEP_US 8000000 /* below 32767 ticks of 250 µs */

/* The unsigned cast keeps the index in range for negative numbers, which occur when packets older
   than the first one arrive. */
static int64_t *slot(vntp_twcc_s *b, int64_t n) { return &b->arrivals[(uint64_t)n % VNTP_TWCC_RING]; }

void vntp_twcc_reset(vntp_twcc_s *b)
{
    if (!b) return;
    for (size_t i = 0; i < VNTP_TWCC_RING; i++) b->arrivals[i] = -1;
    b->begin = b->end = 0;
    b->started = 0;
    b->last_unwrapped = VNTP_TIME_NONE;
    b->last16 = 0;
    b->next_report = -1;
    b->fb_count = 0;
    b->last_report_us = VNTP_TIME_NONE;
    b->media_ssrc = 0;
    b->next_account = VNTP_TIME_NONE;
    b->expected = b->received = 0;
}

vntp_twcc_s *vntp_twcc_create(void)
{
    vntp_twcc_s *b = (vntp_twcc_s *)malloc(sizeof *b);
    /* Reset accepts NULL, so a failed allocation is simply returned as NULL. */
    vntp_twcc_reset(b);
    return b;
}

void vntp_twcc_destroy(vntp_twcc_s *b) { free(b); }

static int64_t unwrap(vntp_twcc_s *b, uint16_t seq)
{
    /* The signed 16-bit step handles wrapping and reordering: 65535 followed by 1 advances by 2. */
    if (b->last_unwrapped == VNTP_TIME_NONE) b->last_unwrapped = seq;
    else b->last_unwrapped += (int16_t)(uint16_t)(seq - b->last16);
    b->last16 = seq;
    return b->last_unwrapped;
}

static void clear_range(vntp_twcc_s *b, int64_t from, int64_t to)
{
    /* One lap covers every slot, so a longer range is cut to its last 8192 numbers. */
    if (to - from > VNTP_TWCC_RING) from = to - VNTP_TWCC_RING;
    for (int64_t n = from; n < to; n++) *slot(b, n) = -1;
}

void vntp_twcc_on_received(vntp_twcc_s *b, uint16_t seq16, uint32_t media_ssrc, int64_t arrival_us)
{
    if (!b) return;
    b->media_ssrc = media_ssrc;
    int64_t seq = unwrap(b, seq16);
    /* Old entries are dropped only when everything has been reported. The limit keeps begin from
       passing the new packet or the end. */
    if (b->started && b->next_report != -1 && b->next_report >= b->end && arrival_us >= KEEP_US) {
        int64_t limit = seq < b->end ? seq : b->end;
        while (b->begin < limit) {
            int64_t a = *slot(b, b->begin);
            if (a != -1 && arrival_us - a < KEEP_US) break;
            b->begin++;
        }
    }
    /* A late packet pulls the report position back so that the next message includes it. */
    if (b->next_report == -1 || seq < b->next_report) b->next_report = seq;

    if (!b->started) {
        b->begin = seq;
        b->end = seq + 1;
        *slot(b, seq) = arrival_us;
        b->started = 1;
    } else if (seq >= b->begin && seq < b->end) {
        if (*slot(b, seq) != -1) return; /* duplicate: the first arrival stays */
        *slot(b, seq) = arrival_us;
    } else if (seq < b->begin) {
        /* An older packet is accepted only if the widened window still fits the ring; the numbers
           between are marked missing. */
        if (b->end - seq <= VNTP_TWCC_RING) {
            clear_range(b, seq, b->begin);
            *slot(b, seq) = arrival_us;
            b->begin = seq;
        }
    } else {
        /* The window keeps at most 8192 numbers: with begin at 0, packet 8192 moves it to 1.
           Skipped slots must then be cleared, as they may hold arrivals from an earlier lap. */
        if (seq - b->begin > VNTP_TWCC_RING - 1) b->begin = seq - (VNTP_TWCC_RING - 1);
        clear_range(b, b->end, seq);
        *slot(b, seq) = arrival_us;
        b->end = seq + 1;
    }
    if (b->next_report < b->begin) b->next_report = b->begin;
}

static void account(vntp_twcc_s *b, int64_t start, int64_t stop)
{
    /* Counting resumes where it last stopped, so numbers reported again are not counted twice.
       With next_account at 100, a range from 90 to 110 adds 10. */
    int64_t from = b->next_account != VNTP_TIME_NONE ? b->next_account : start;
    if (from < stop) {
        b->expected += (uint32_t)(stop - from);
        for (int64_t n = from < b->begin ? b->begin : from; n < stop; n++)
            if (*slot(b, n) != -1) b->received++;
    }
    if (b->next_account == VNTP_TIME_NONE || b->next_account < stop) b->next_account = stop;
    b->next_report = stop;
}

int vntp_twcc_maybe_build(vntp_twcc_s *b, int64_t now_us, uint32_t sender_ssrc, uint8_t *buf, size_t cap)
{
    if (!b) return 0;
    if (b->last_report_us != VNTP_TIME_NONE && now_us - b->last_report_us < FEEDBACK_INTERVAL_US) return 0;
    if (b->next_report == -1 || b->next_report >= b->end) return 0;
    int64_t start = b->begin > b->next_report ? b->begin : b->next_report;
    vntp_twcc_pkt_s pkts[VNTP_TWCC_MAX_REPORT];
    size_t count = 0;
    int64_t n = start;
    while (n < b->end && n - start < VNTP_TWCC_MAX_SCAN && count < VNTP_TWCC_MAX_REPORT) {
        int64_t a = *slot(b, n);
        if (a != -1) {
            /* a step the 16-bit delta cannot carry starts the next message */
            if (count > 0 && llabs(a - pkts[count - 1].arrival_us) > MAX_DELTA_STEP_US) break;
            pkts[count].seq = (uint16_t)n;
            pkts[count].arrival_us = a;
            count++;
        }
        n++;
    }
    /* An empty range is counted as lost and skipped without a message, leaving the interval timer
       alone so the next call can continue at once. */
    if (count == 0) {
        account(b, start, n);
        return 0;
    }
    int len = vntp_rtcp_write_twcc(buf, cap, sender_ssrc, b->media_ssrc, b->fb_count, pkts, count);
    /* Nothing has moved yet, so a failed write leaves the range to be reported by a later call. */
    if (len <= 0) return 0;
    account(b, start, n);
    b->fb_count++;
    b->last_report_us = now_us;
    return len;
}

int vntp_twcc_take_loss(vntp_twcc_s *b, uint32_t *expected, uint32_t *received)
{
    if (!b || b->expected == 0) return 0;
    if (expected) *expected = b->expected;
    if (received) *received = b->received < b->expected ? b->received : b->expected;
    b->expected = b->received = 0;
    return 1;
}
