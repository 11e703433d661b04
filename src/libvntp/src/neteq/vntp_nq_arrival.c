/*
 * Measures how late packets arrive by pairing each timestamp, unwrapped to 64 bits, with its
 * arrival time in samples. A list sorted by timestamp decides whether a packet is new, late,
 * covered already or off the time line. Two rings hold copies of entries ordered by arrival minus
 * timestamp, so the delay queries read the ring fronts instead of scanning the list. A sample rate
 * has to be set after init, or inserts are refused and delays read 0.
 */
#include "neteq/vntp_nq_arrival.h"

#include <string.h>

/* Extends t to 64 bits the shorter way round the 32-bit circle, leaving the state alone. With
   last_value 0xFFFFFF00 and t 0x100, d is 512 and the result lies 512 ahead; a t 100 below
   last_value gives a result 100 lower. */
static int64_t unwrap_peek(const vntp_arr_hist_s *h, uint32_t t)
{
    if (!h->has_last) return (int64_t)t;
    uint32_t d = t - h->last_value;
    if (d < 0x80000000u || (d == 0x80000000u && t > h->last_value)) return h->last_unwrapped + (int64_t)d;
    return h->last_unwrapped - (int64_t)(((uint64_t)1 << 32) - d);
}

static const vntp_arr_hist_entry_s *ring_front(const vntp_arr_ring_s *r)
{
    return r->count ? &r->e[r->head] : NULL;
}

static const vntp_arr_hist_entry_s *ring_back(const vntp_arr_ring_s *r)
{
    return r->count ? &r->e[(r->head + r->count - 1) % VNTP_ARR_HIST_CAP] : NULL;
}

static void ring_pop_front(vntp_arr_ring_s *r)
{
    if (!r->count) return;
    r->head = (r->head + 1) % VNTP_ARR_HIST_CAP;
    r->count--;
}

static void ring_push_back(vntp_arr_ring_s *r, const vntp_arr_hist_entry_s *e)
{
    if (r->count == VNTP_ARR_HIST_CAP) ring_pop_front(r);
    r->e[(r->head + r->count) % VNTP_ARR_HIST_CAP] = *e;
    r->count++;
}

/* The rings hold copies, so entries are matched by value; the NULL from an empty ring matches
   nothing. */
static int same(const vntp_arr_hist_entry_s *a, const vntp_arr_hist_entry_s *b)
{
    return a && b && a->rtp == b->rtp && a->arrival == b->arrival && a->length == b->length;
}

void vntp_arr_hist_init(vntp_arr_hist_s *h, int32_t window_ms)
{
    if (!h) return;
    memset(h, 0, sizeof(*h));
    h->window_ms = window_ms > 0 ? window_ms : 2000;
}

/* Keeps window_ms and sample_rate_khz, so inserting can go on straight after a restart. */
void vntp_arr_hist_reset(vntp_arr_hist_s *h)
{
    if (!h) return;
    h->count = 0;
    h->min_ring.head = h->min_ring.count = 0;
    h->max_ring.head = h->max_ring.count = 0;
    h->last_unwrapped = 0;
    h->last_value = 0;
    h->has_last = 0;
    h->stale_run = 0;
    h->leap_run = 0;
}

void vntp_arr_hist_set_sample_rate(vntp_arr_hist_s *h, int32_t fs_hz)
{
    if (h) h->sample_rate_khz = fs_hz / 1000;
}

/* Empties the history and starts its unwrapped time line at `timestamp`. */
static int64_t restart_at(vntp_arr_hist_s *h, uint32_t timestamp)
{
    vntp_arr_hist_reset(h);
    h->last_unwrapped = (int64_t)timestamp;
    h->last_value = timestamp;
    h->has_last = 1;
    return (int64_t)timestamp;
}

/* Returns 1 when the packet is stored and 0 when it is refused. Only a packet that becomes the
   newest entry reaches the rings. */
int32_t vntp_arr_hist_insert(vntp_arr_hist_s *h, uint32_t timestamp, int32_t length, int64_t now_us)
{
    if (!h || h->sample_rate_khz <= 0) return 0;
    int64_t rtp = unwrap_peek(h, timestamp);
    const int64_t prev_unwrapped = h->last_unwrapped;
    const uint32_t prev_value = h->last_value;
    const int32_t prev_has = h->has_last;
    h->last_unwrapped = rtp;
    h->last_value = timestamp;
    h->has_last = 1;
    int64_t k = h->sample_rate_khz, window = (int64_t)h->window_ms * k;
    /* Arrival is cut to whole milliseconds, then scaled to samples so that it can be subtracted
       from rtp. */
    vntp_arr_hist_entry_s e = {rtp, (now_us / 1000) * k, length};
    if (h->count > 0) {
        const vntp_arr_hist_entry_s *n = &h->entries[h->count - 1];
        /* At 48 kHz, a timestamp step of 9600 arriving 20 ms after the newest gives a lead of 9600
           - 960 = 8640, above the limit of 4800. */
        const int64_t lead = rtp - n->rtp - (e.arrival - n->arrival);
        if (lead > (int64_t)VNTP_ARR_HIST_LEAP_MS * k) {
            /* Ahead of the newest by more than the time since it arrived: once is a damaged
             * timestamp, which would become the newest and the minimum, so that every packet
             * after it reads that much late. Packets in a row are taken: a new time line when
             * beyond the window, else a burst after a loss. */
            if (++h->leap_run < VNTP_ARR_HIST_STALE_RESET) {
                /* Undo the unwrapping, or the next packet would be unwrapped from the refused
                   timestamp. */
                h->last_unwrapped = prev_unwrapped;
                h->last_value = prev_value;
                h->has_last = prev_has;
                return 0;
            }
            h->leap_run = 0;
            if (lead > window) e.rtp = rtp = restart_at(h, timestamp);
        } else {
            h->leap_run = 0;
        }
    }
    if (h->count > 0 && rtp + window < h->entries[h->count - 1].rtp) {
        /* Once is a late packet; packets in a row say the newest entry was off the time line. */
        if (++h->stale_run < VNTP_ARR_HIST_STALE_RESET) return 0;
        e.rtp = rtp = restart_at(h, timestamp);
    }
    h->stale_run = 0;
    int32_t pos = h->count;
    while (pos > 0 && h->entries[pos - 1].rtp > rtp) pos--;
    /* The entry before pos already reaches this packet's end, as with an exact duplicate: equal
       timestamps stop the search just after the first copy. */
    if (pos > 0 && h->entries[pos - 1].rtp + h->entries[pos - 1].length >= rtp + length) return 0;
    if (h->count == VNTP_ARR_HIST_CAP) {
        memmove(h->entries, h->entries + 1, sizeof(e) * (VNTP_ARR_HIST_CAP - 1));
        h->count--;
        if (pos > 0) pos--;
    }
    memmove(h->entries + pos + 1, h->entries + pos, sizeof(e) * (size_t)(h->count - pos));
    h->entries[pos] = e;
    h->count++;
    /* A reordered packet is listed but stays out of the rings, which are filled in timestamp
       order. */
    if (pos != h->count - 1) return 1;
    int64_t newest = h->entries[h->count - 1].rtp;
    int32_t drop = 0;
    /* The last entry stays whatever its age. A ring front is popped only if it is the entry being
       dropped, since the rings skip entries that a later one outdid. */
    while (h->count - drop > 1 && h->entries[drop].rtp + window < newest) {
        if (same(&h->entries[drop], ring_front(&h->min_ring))) ring_pop_front(&h->min_ring);
        if (same(&h->entries[drop], ring_front(&h->max_ring))) ring_pop_front(&h->max_ring);
        drop++;
    }
    if (drop) {
        memmove(h->entries, h->entries + drop, sizeof(e) * (size_t)(h->count - drop));
        h->count -= drop;
    }
    /* Entries at the back that the new one equals or beats are removed, as it also stays in the
       window longer. The min ring therefore rises from front to back and the max ring falls, which
       puts the extreme at the front. */
    int64_t d = e.arrival - e.rtp;
    while (h->min_ring.count && d <= ring_back(&h->min_ring)->arrival - ring_back(&h->min_ring)->rtp)
        h->min_ring.count--;
    while (h->max_ring.count && d >= ring_back(&h->max_ring)->arrival - ring_back(&h->max_ring)->rtp)
        h->max_ring.count--;
    ring_push_back(&h->min_ring, &e);
    ring_push_back(&h->max_ring, &e);
    return 1;
}

/* Delay against m in milliseconds, with negative results cut to 0. A packet arriving 50 ms after m
   with a timestamp 20 ms later gives 30. */
static int32_t rel_delay(int64_t k, int64_t arrival, int64_t rtp, const vntp_arr_hist_entry_s *m)
{
    int64_t d = arrival / k - m->arrival / k - (rtp / k - m->rtp / k);
    return d > 0 ? (int32_t)(d > INT32_MAX ? INT32_MAX : d) : 0;
}

/* Works for a packet that was not inserted, as the timestamp is only peeked at. */
int32_t vntp_arr_hist_delay_ms(const vntp_arr_hist_s *h, uint32_t timestamp, int64_t now_us)
{
    if (!h || h->sample_rate_khz <= 0 || !h->min_ring.count) return 0;
    int64_t k = h->sample_rate_khz;
    return rel_delay(k, (now_us / 1000) * k, unwrap_peek(h, timestamp), ring_front(&h->min_ring));
}

int32_t vntp_arr_hist_max_delay_ms(const vntp_arr_hist_s *h)
{
    if (!h || h->sample_rate_khz <= 0 || !h->min_ring.count || !h->max_ring.count) return 0;
    const vntp_arr_hist_entry_s *m = ring_front(&h->max_ring);
    return rel_delay(h->sample_rate_khz, m->arrival, m->rtp, ring_front(&h->min_ring));
}

int32_t vntp_arr_hist_is_newest(const vntp_arr_hist_s *h, uint32_t timestamp)
{
    if (!h || h->count == 0) return 1;
    return unwrap_peek(h, timestamp) == h->entries[h->count - 1].rtp;
}

int32_t vntp_arr_hist_size(const vntp_arr_hist_s *h) { return h ? h->count : 0; }
