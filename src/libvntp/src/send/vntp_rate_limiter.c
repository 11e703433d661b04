/* Retransmission rate limiter: a sliding window of millisecond buckets. */
#include <stdint.h>
#include <stdlib.h>

#include "send/vntp_send_history.h"

/* Decides whether a packet may be sent now by measuring the bit rate over a sliding window. Bytes
   are summed in a ring of buckets, at most one new bucket per call, with a running total so that
   no scan is needed. Each attempt first drops expired buckets, then tests the rate with the new
   packet added, and records the packet only if it is allowed. The ring relies on timestamps that
   never decrease from head to newest. There is no lock, so calls must not overlap. */
vntp_rate_limiter_s *vntp_rate_limiter_create(int64_t window_ms)
{
    if (window_ms <= 0 || window_ms > INT32_MAX - 2) return NULL; /* the ring size is a 32-bit count */
    vntp_rate_limiter_s *l = (vntp_rate_limiter_s *)calloc(1, sizeof *l);
    if (!l) return NULL;
    l->bucket_capacity = (int32_t)window_ms + 2;
    l->buckets = (vntp_rate_bucket_s *)calloc((size_t)l->bucket_capacity, sizeof *l->buckets);
    if (!l->buckets) {
        free(l);
        return NULL;
    }
    l->first_ms = -1;
    l->scale = 8000.0f;
    l->max_window_ms = l->window_ms = window_ms;
    l->limit_window_ms = (uint64_t)window_ms;
    l->max_rate_bps = 0xFFFFFFFFu;
    return l;
}

void vntp_rate_limiter_destroy(vntp_rate_limiter_s *l)
{
    if (!l) return;
    free(l->buckets);
    free(l);
}

void vntp_rate_limiter_set_max_rate(vntp_rate_limiter_s *l, uint32_t bps)
{
    if (l) l->max_rate_bps = bps;
}

static vntp_rate_bucket_s *newest(vntp_rate_limiter_s *l)
{
    return l->active ? &l->buckets[(l->head + l->active - 1) % l->bucket_capacity] : NULL;
}

/* Stops at the first live bucket, which is right only because the ring is in time order. With a
   1000 ms window at t = 5000, a bucket from 4000 goes and one from 4001 stays. */
static void expire(vntp_rate_limiter_s *l, int64_t t)
{
    while (l->active > 0) {
        vntp_rate_bucket_s *b = &l->buckets[l->head];
        if (b->ts_ms > t - l->window_ms) break;
        l->sum_bytes -= b->bytes;
        l->samples -= b->samples;
        l->head = (l->head + 1) % l->bucket_capacity;
        l->active--;
    }
}

int vntp_rate_limiter_try_use(vntp_rate_limiter_s *l, uint32_t bytes, int64_t now_us)
{
    if (!l) return 1;
    int64_t t = now_us / 1000;
    expire(l, t);
    if (l->first_ms >= 0) {
        /* Until a full window has passed, the rate is taken over the time since the first sample,
           both ends included: first 4900 and now 5000 give 101 ms. */
        int64_t period = l->first_ms > t - l->window_ms ? t - l->first_ms + 1 : l->window_ms;
        /* A single sample over a short period says little about the rate, so it is not judged
           until the window is full. */
        if (l->samples > 0 && period > 1 && (l->samples > 1 || period >= l->window_ms) && !l->overflow) {
            float rate = (float)l->sum_bytes * (l->scale / (float)period) + 0.5f;
            /* The new packet is charged over the whole window. With 100000 bytes in 1000 ms the
               rate is about 800000 bit/s; 1250 more bytes add 10000, so a limit of 805000 refuses.
               A refused packet is not recorded. */
            if (rate <= 9.2233720e18f &&
                (double)l->max_rate_bps < (double)rate + (double)bytes * 8000.0 / (double)l->limit_window_ms)
                return 0;
        }
    }
    vntp_rate_bucket_s *nb = newest(l);
    int recent = nb && (double)nb->ts_ms > (double)t - 1.5 * (double)l->window_ms;
    expire(l, t);
    /* After the window has emptied, the measuring period starts afresh. */
    if (l->first_ms < 0 || (l->samples == 0 && !recent)) l->first_ms = t;
    nb = newest(l);
    vntp_rate_bucket_s *b;
    if (nb && nb->ts_ms == t) {
        b = nb;
    } else {
        int64_t ts = t;
        /* If the clock steps back, the newest timestamp is reused to keep the ring in order. */
        if (nb && t < nb->ts_ms) ts = nb->ts_ms;
        if (l->active < l->bucket_capacity) {
            b = &l->buckets[(l->head + l->active) % l->bucket_capacity];
            b->bytes = 0;
            b->samples = 0;
            b->ts_ms = ts;
            l->active++;
        } else {
            /* A full ring adds to the newest bucket instead of overwriting the oldest. */
            b = nb;
        }
    }
    b->bytes += bytes;
    b->samples += 1;
    l->samples += 1;
    if (l->sum_bytes > INT64_MAX - (int64_t)bytes) l->overflow = 1;
    else l->sum_bytes += bytes;
    return 1;
}
