/*
 * Collects packets into send-time groups and compares a finished group with the one before it. A
 * packet either joins the current group or closes it; closing yields the deltas between the ends
 * of the two groups and makes the current group the previous one. The first closed group has no
 * predecessor, so deltas start with the second. Clock jumps and repeated reordering throw both
 * groups away.
 */
#include "cc/vntp_inter_arrival.h"

#include "cc/vntp_cc_types.h"

#define BURST_DELTA_US 5000
#define BURST_SPAN_US 100000
#define CLOCK_JUMP_US 3000000
#define MAX_REORDERED 3

static void group_clear(vntp_packet_group_s *g)
{
    g->size = 0;
    g->first_send = g->last_send = VNTP_TIME_NONE;
    g->first_arrival = g->last_arrival = g->last_system = VNTP_TIME_NONE;
}

void vntp_inter_arrival_init(vntp_inter_arrival_s *st)
{
    if (!st) return;
    st->group_length_us = 5000;
    group_clear(&st->cur);
    group_clear(&st->prev);
    st->reordered = 0;
}

/* Keeps the configured group length, which init would set back to 5000. */
static void reset(vntp_inter_arrival_s *st)
{
    int64_t len = st->group_length_us;
    vntp_inter_arrival_init(st);
    st->group_length_us = len;
}

static void join(vntp_packet_group_s *g, int64_t arrival, int64_t system, int64_t size)
{
    g->size += size;
    g->last_arrival = arrival;
    g->last_system = system;
}

static int in_burst(const vntp_packet_group_s *g, int64_t send, int64_t arrival)
{
    int64_t arrival_step = arrival - g->last_arrival;
    int64_t send_step = send - g->last_send;
    /* Packets sent 6 ms apart that arrive 1 ms apart count as one burst and stay in the group, up
       to 100 ms from its first arrival. */
    return arrival_step <= BURST_DELTA_US && arrival_step - send_step < 0 &&
           arrival - g->first_arrival < BURST_SPAN_US;
}

int vntp_inter_arrival_compute(vntp_inter_arrival_s *st, int64_t send, int64_t arrival, int64_t system,
                               int64_t size, int64_t *out_send_delta, int64_t *out_arrival_delta,
                               int32_t *out_size_delta)
{
    if (!st) return 0;
    vntp_packet_group_s *cur = &st->cur;
    if (cur->last_arrival == VNTP_TIME_NONE) {
        cur->first_send = cur->last_send = send;
        cur->first_arrival = arrival;
        join(cur, arrival, system, size);
        return 0;
    }
    if (send < cur->first_send) return 0;
    if (send != cur->last_send && !in_burst(cur, send, arrival) &&
        send - cur->first_send > st->group_length_us) {
        int written = 0;
        if (st->prev.last_arrival != VNTP_TIME_NONE) {
            int64_t send_delta = cur->last_send - st->prev.last_send;
            int64_t arrival_delta = cur->last_arrival - st->prev.last_arrival;
            int64_t system_delta = cur->last_system - st->prev.last_system;
            /* Arrival time ran at least 3 s ahead of local time between the groups, so old and new
               arrivals cannot be compared. */
            if (arrival_delta - system_delta >= CLOCK_JUMP_US) {
                reset(st);
                return 0;
            }
            if (arrival_delta < 0) {
                /* The current group stays as it is, so the next packet past it repeats this
                   comparison; the third failure in a row starts over. */
                if (++st->reordered >= MAX_REORDERED) reset(st);
                return 0;
            }
            st->reordered = 0;
            if (out_send_delta) *out_send_delta = send_delta;
            if (out_arrival_delta) *out_arrival_delta = arrival_delta;
            if (out_size_delta) *out_size_delta = (int32_t)(cur->size - st->prev.size);
            written = 1;
        }
        st->prev = *cur;
        cur->first_send = cur->last_send = send;
        cur->first_arrival = cur->last_arrival = arrival;
        cur->last_system = system;
        cur->size = size;
        return written;
    }
    /* Send time only moves forward within a group, while join takes the arrival of whichever
       packet was added last. */
    if (send > cur->last_send) cur->last_send = send;
    join(cur, arrival, system, size);
    return 0;
}
