/*
 * Holds samples oldest first in two parallel arrays and drops old ones on every add and read, so
 * the getters modify the filter too. Expiry looks only at the front, so callers must pass times
 * that never go backwards.
 */
#include "recv/vntp_rtt_filter.h"

#include <string.h>

#define RTT_WINDOW_US 1500000
#define RTT_SMOOTH_PERIOD_US 1000000

void vntp_rtt_filter_init(vntp_rtt_filter_s *f)
{
    if (!f) return;
    memset(f, 0, sizeof(*f));
    f->smoothed = -1;
}

static void drop_front(vntp_rtt_filter_s *f, int32_t n)
{
    if (n <= 0) return;
    f->count -= n;
    /* The ranges overlap, hence memmove; both arrays must shift together to keep each time with
       its value. */
    memmove(f->times, f->times + n, (size_t)f->count * sizeof(f->times[0]));
    memmove(f->values, f->values + n, (size_t)f->count * sizeof(f->values[0]));
}

static void expire(vntp_rtt_filter_s *f, int64_t now_us)
{
    /* Stops at the first fresh sample; one exactly 1.5 s old is kept. */
    int32_t n = 0;
    while (n < f->count && now_us - f->times[n] > RTT_WINDOW_US) n++;
    drop_front(f, n);
}

void vntp_rtt_filter_add(vntp_rtt_filter_s *f, int64_t now_us, int64_t rtt_us)
{
    if (!f) return;
    expire(f, now_us);
    if (rtt_us <= 0) return;
    if (f->count == VNTP_RTT_FILTER_CAP) {
        drop_front(f, 1);
        f->evictions++;
    }
    f->times[f->count] = now_us;
    f->values[f->count] = rtt_us;
    f->count++;
}

int64_t vntp_rtt_filter_get_max(vntp_rtt_filter_s *f, int64_t now_us)
{
    if (!f) return -1;
    expire(f, now_us);
    int64_t best = -1;
    for (int32_t i = 0; i < f->count; i++)
        if (f->values[i] > best) best = f->values[i];
    return best;
}

int64_t vntp_rtt_filter_get(vntp_rtt_filter_s *f, int64_t now_us)
{
    if (!f) return -1;
    expire(f, now_us);
    if (f->count == 0) {
        f->smoothed = -1;
        return -1;
    }
    /* Between refreshes the stored mean is returned, even if samples arrived meanwhile. */
    if (f->smoothing_started && now_us < f->next_smooth_us) return f->smoothed;
    f->next_smooth_us = now_us + RTT_SMOOTH_PERIOD_US;
    f->smoothing_started = 1;
    int64_t sum = 0;
    for (int32_t i = 0; i < f->count; i++) sum += f->values[i];
    int64_t mean = sum / f->count;
    /* The first mean is taken whole; later ones weigh 30 %, so 100000 followed by a mean of 200000
       gives 130000. */
    f->smoothed = f->smoothed == -1 ? mean : (7 * f->smoothed + 3 * mean) / 10;
    return f->smoothed;
}

uint32_t vntp_rtt_filter_evictions(const vntp_rtt_filter_s *f) { return f ? f->evictions : 0; }
