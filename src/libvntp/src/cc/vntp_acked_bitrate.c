/*
 * Keeps acknowledged packets in a ring sorted by arrival time and derives a bitrate from them.
 * Every new packet is sorted in, then the oldest are evicted until the window fits; the result is
 * the lower of the receive and send rates. Eviction records the latest send time it dropped, which
 * the send rate uses as its cut-off. Init must run first, as that mark starts at INT64_MIN, not 0.
 */
#include "cc/vntp_acked_bitrate.h"

#include <string.h>

#define MAX_PACKETS 500
#define MAX_SPAN_US 5000000
#define SHORT_SPAN_PACKETS 20
#define SHORT_SPAN_US 1000000
#define STALE_US 1000000

void vntp_acked_bitrate_init(vntp_acked_bitrate_s *e)
{
    if (!e) return;
    memset(e, 0, sizeof *e);
    e->latest_evicted_send_us = INT64_MIN;
}

static vntp_acked_entry_s *at(vntp_acked_bitrate_s *e, int32_t i)
{
    /* Index 0 is the oldest arrival. With start 1020, i = 10 lands in slot 6. */
    return &e->ring[(uint16_t)(e->start + i) % VNTP_ACKED_RING];
}

static const vntp_acked_entry_s *cat(const vntp_acked_bitrate_s *e, int32_t i)
{
    return &e->ring[(uint16_t)(e->start + i) % VNTP_ACKED_RING];
}

static void evict_oldest(vntp_acked_bitrate_s *e)
{
    vntp_acked_entry_s *o = at(e, 0);
    /* A maximum is kept because packets may arrive in a different order than they were sent. */
    if (o->send_us > e->latest_evicted_send_us) e->latest_evicted_send_us = o->send_us;
    e->start = (uint16_t)((e->start + 1) % VNTP_ACKED_RING);
    e->count--;
}

static int64_t span(const vntp_acked_bitrate_s *e)
{
    return e->count ? cat(e, e->count - 1)->arrival_us - cat(e, 0)->arrival_us : 0;
}

void vntp_acked_bitrate_incoming(vntp_acked_bitrate_s *e, int64_t arrival_us, int64_t send_us, int64_t size)
{
    if (!e) return;
    if (e->count == VNTP_ACKED_RING) evict_oldest(e);
    vntp_acked_entry_s *slot = at(e, e->count++);
    slot->arrival_us = arrival_us;
    slot->send_us = send_us;
    slot->size = size;
    /* Moves a late packet back to its place; equal arrival times keep their call order. */
    for (int32_t j = e->count - 1; j > 0 && at(e, j - 1)->arrival_us > at(e, j)->arrival_us; j--) {
        vntp_acked_entry_s t = *at(e, j - 1);
        *at(e, j - 1) = *at(e, j);
        *at(e, j) = t;
    }
    /* A packet over 1 s behind the newest arrival empties the window, itself included. */
    if (at(e, e->count - 1)->arrival_us - arrival_us > STALE_US) {
        e->count = 0;
        e->latest_evicted_send_us = INT64_MIN;
        return;
    }
    /* Up to 20 packets may span 5 s, but more than 20 only 1 s. */
    while (e->count > MAX_PACKETS || span(e) > MAX_SPAN_US ||
           (e->count > SHORT_SPAN_PACKETS && span(e) > SHORT_SPAN_US))
        evict_oldest(e);
}

int64_t vntp_acked_bitrate_bps(const vntp_acked_bitrate_s *e)
{
    if (!e || e->count <= 9) return -1;
    int64_t gap1 = 0, gap2 = 0, sum = 0;
    for (int32_t i = 0; i < e->count; i++) {
        sum += cat(e, i)->size;
        if (i == 0) continue;
        int64_t g = cat(e, i)->arrival_us - cat(e, i - 1)->arrival_us;
        if (g > gap1) {
            gap2 = gap1;
            gap1 = g;
        } else if (g > gap2) {
            gap2 = g;
        }
    }
    /* The longest gap is replaced by the second longest, so one pause does not depress the rate:
       gaps of 10, 10 and 200 ms count as 30 ms. */
    int64_t recv_span = span(e) - gap1 + gap2;
    if (recv_span < 1000) recv_span = 1000;
    /* N packets span N - 1 intervals, so the first one's bytes are left out. */
    int64_t recv_rate = (sum - cat(e, 0)->size) * 8000000 / recv_span;

    int32_t n = 0;
    int64_t send_sum = 0, first = INT64_MAX, last = INT64_MIN, last_size = 0;
    for (int32_t i = 0; i < e->count; i++) {
        const vntp_acked_entry_s *x = cat(e, i);
        if (x->send_us < e->latest_evicted_send_us) continue;
        n++;
        send_sum += x->size;
        if (x->send_us < first) first = x->send_us;
        if (x->send_us > last) {
            last = x->send_us;
            last_size = x->size;
        }
    }
    if (n < 10) return recv_rate;
    int64_t send_span = last - first;
    if (send_span < 1000) send_span = 1000;
    int64_t send_rate = (send_sum - last_size) * 8000000 / send_span;
    return send_rate < recv_rate ? send_rate : recv_rate;
}
