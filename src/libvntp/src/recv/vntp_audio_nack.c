/* Audio NACK list: gap listing with timestamp estimates, window trim, discontinuities, and
 * requests spaced, limited and budgeted on the local arrival clock. */
#include "recv/vntp_audio_nack.h"

#include <string.h>

#include "recv/vntp_nack_tracker.h"

/* Wait between requests for one packet: this value while the round trip is unknown, otherwise the
   round trip itself but at least the minimum below. */
#define ANACK_INTERVAL_NO_RTT_US 100000u
#define ANACK_INTERVAL_MIN_US 10000u

/* a is newer than b: forward distance below 0x8000, at 0x8000 the larger value. */
static int newer(uint16_t a, uint16_t b)
{
    /* The subtraction wraps: 2 against 65535 gives 3, so 2 is newer. */
    uint16_t d = (uint16_t)(a - b);
    return (d != 0 && d < 0x8000) || (d == 0x8000 && a > b);
}

/* A window of zero or less becomes 250, and larger ones are cut to the list's size. The budget
   starts full. */
int vntp_anack_init(vntp_anack_s *list, int32_t window)
{
    if (!list) return -1;
    memset(list, 0, sizeof *list);
    list->window =
        window <= 0 ? 250u : (window > VNTP_ANACK_MAX ? (uint32_t)VNTP_ANACK_MAX : (uint32_t)window);
    list->sample_rate = 48000;
    list->budget = VNTP_ANACK_BUDGET_MAX;
    return 0;
}

/* Keeps window, rate, budget and counters; the next packet received becomes the new starting
   point. */
static void restart(vntp_anack_s *list)
{
    list->count = 0;
    list->last_seq = 0;
    list->last_ts = 0;
    list->started = 0;
}

void vntp_anack_reset(vntp_anack_s *list)
{
    if (!list) return;
    restart(list);
    list->sample_rate = 48000;
}

void vntp_anack_update_sample_rate(vntp_anack_s *list, int32_t hz)
{
    if (!list || hz <= 0 || (uint32_t)hz == list->sample_rate) return;
    vntp_anack_reset(list);
    /* Stored after the reset, which puts the rate back to 48000. */
    list->sample_rate = (uint32_t)hz;
}

static int find(const vntp_anack_s *list, uint16_t seq)
{
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].seq == seq) return i;
    return -1;
}

/* Closes the gap instead of swapping, because the window trim needs the entries in sequence order. */
static void remove_at(vntp_anack_s *list, int at)
{
    memmove(&list->entries[at], &list->entries[at + 1],
            (size_t)(list->count - at - 1) * sizeof list->entries[0]);
    list->count--;
}

/* Microseconds of audio in a timestamp span. */
static uint64_t span_us(const vntp_anack_s *list, uint32_t ticks)
{
    /* 960 ticks at 48000 Hz give 20000 us; the product is formed in 64 bits. */
    return (uint64_t)ticks * 1000000u / list->sample_rate;
}

/* Each arrival, duplicates included, earns one request of budget. Arrivals may cancel an entry,
   restart the list or add the numbers skipped since the last packet. */
void vntp_anack_on_received(vntp_anack_s *list, uint16_t seq, uint32_t ts, uint64_t now_us)
{
    if (!list) return;
    if (list->budget < VNTP_ANACK_BUDGET_MAX) list->budget++;
    if (!list->started) {
        list->last_seq = seq;
        list->last_ts = ts;
        list->started = 1;
        return;
    }
    int at = find(list, seq);
    if (at >= 0) remove_at(list, at);
    uint16_t ahead = (uint16_t)(seq - list->last_seq), behind = (uint16_t)(list->last_seq - seq);
    if ((newer(seq, list->last_seq) && ahead > list->window) ||
        (!newer(seq, list->last_seq) && behind > list->window)) {
        /* Not this stream's next numbers: nothing listed is worth asking for any more. */
        list->discontinuities++;
        restart(list);
        return;
    }
    /* Late and duplicate packets end here: their entry is already gone, and last_seq must not move
       back. */
    if (!newer(seq, list->last_seq)) return;
    if (seq != (uint16_t)(list->last_seq + 1)) {
        uint16_t d = ahead;
        uint32_t dts = ts - list->last_ts;
        /* After 10 at 9600, packet 13 at 12480 gives 2880 / 3 = 960, so 11 is listed at 10560 and
           12 at 11520. */
        uint32_t step = dts / d;
        /* Without a plausible step, at most 120 ms or 5760 ticks at 48000 Hz, the gap is not
           listed, and last_seq still moves past it. */
        if (!(dts < d || (uint64_t)step > (uint64_t)list->sample_rate * 120u / 1000u)) {
            for (uint16_t k = (uint16_t)(list->last_seq + 1); k != seq; ++k) {
                if (list->count >= VNTP_ANACK_MAX) break;
                vntp_anack_entry_s *e = &list->entries[list->count++];
                e->seq = k;
                e->ts = list->last_ts + (uint32_t)(uint16_t)(k - list->last_seq) * step;
                /* When the packet would have arrived, by this one's arrival. */
                uint64_t early = span_us(list, ts - e->ts);
                e->found_us = now_us > early ? now_us - early : 0;
                e->last_sent_us = 0;
                e->retries = 0;
            }
        }
    }
    list->last_seq = seq;
    list->last_ts = ts;
    /* With window 250 and seq 1000, entry 750 stays and 749 goes. */
    uint16_t oldest_kept = (uint16_t)(seq - list->window);
    int drop = 0;
    while (drop < list->count && !newer(list->entries[drop].seq, (uint16_t)(oldest_kept - 1))) drop++;
    if (drop) {
        memmove(&list->entries[0], &list->entries[drop],
                (size_t)(list->count - drop) * sizeof list->entries[0]);
        list->count -= drop;
    }
}

/* Writes the numbers due for a request and returns how many. The scan goes on after out is full or
   the budget is spent, so expired entries are still removed. */
int vntp_anack_get_list(vntp_anack_s *list, int64_t rtt_us, uint64_t now_us, uint16_t *out, int max)
{
    if (!list || !out || max <= 0 || list->sample_rate == 0) return 0;
    /* Age plus round trip must stay under one second: 200000 us leave 799999. A round trip of a
       second or more makes the limit negative, which drops every entry. */
    int64_t limit = rtt_us < 0 ? 899999 : 999999 - rtt_us;
    uint64_t interval =
        rtt_us < 0 ? ANACK_INTERVAL_NO_RTT_US
                   : ((uint64_t)rtt_us > ANACK_INTERVAL_MIN_US ? (uint64_t)rtt_us : ANACK_INTERVAL_MIN_US);
    int n = 0;
    for (int i = 0; i < list->count;) {
        vntp_anack_entry_s *e = &list->entries[i];
        uint64_t age = now_us > e->found_us ? now_us - e->found_us : 0;
        if ((int64_t)age > limit) {
            /* i stays put, since the next entry has moved into this place. */
            remove_at(list, i);
            continue;
        }
        if (n >= max || !vntp_nack_resend_due(now_us, e->last_sent_us, e->retries, interval)) {
            i++;
            continue;
        }
        if (list->budget <= 0) {
            /* The entry stays listed and can be requested once new arrivals refill the budget. */
            list->limited++;
            i++;
            continue;
        }
        list->budget--;
        out[n++] = e->seq;
        e->last_sent_us = now_us;
        /* The last permitted request is already in out; only the entry is dropped, so it is not
           asked for again. */
        if (++e->retries >= VNTP_ANACK_MAX_RETRIES) {
            remove_at(list, i);
            continue;
        }
        i++;
    }
    return n;
}

int vntp_anack_pending(const vntp_anack_s *list) { return list ? list->count : 0; }

int vntp_anack_is_pending(const vntp_anack_s *list, uint16_t seq) { return list && find(list, seq) >= 0; }
