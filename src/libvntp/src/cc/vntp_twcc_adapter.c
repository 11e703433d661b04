/*
 * Remembers sent packets in a ring indexed by unwrapped sequence number, and pairs feedback with
 * them to produce send and receive times. Sending adds bytes in flight; feedback removes
 * everything up to the highest reported number, whether received or lost. Sent and reported
 * numbers are unwrapped separately and must come out equal for a packet to be matched.
 */
#include "cc/vntp_twcc_adapter.h"

#include <stdlib.h>
#include <string.h>

#define REF_WRAP_US 1073741824000LL

void vntp_twcc_adapter_init(vntp_twcc_adapter_s *a)
{
    if (!a) return;
    memset(a, 0, sizeof *a);
    a->highest_acked = -1;
}

/* The mask works as a modulo because the history size is a power of two: 16385 lands in slot 1. */
static size_t slot_of(int64_t seq) { return (size_t)(seq & (VNTP_TWCC_HISTORY - 1)); }

int64_t vntp_twcc_add_sent(vntp_twcc_adapter_s *a, uint16_t seq16, int64_t send_us, int64_t size,
                           int32_t audio, int32_t cluster_id, int32_t min_packets, int32_t min_bytes,
                           int64_t *out_in_flight)
{
    if (!a) return -1;
    int64_t seq = vntp_twcc_seq_unwrap(&a->send_unwrap, seq16);
    size_t i = slot_of(seq);
    vntp_twcc_sent_s *s = &a->slots[i];
    /* Reusing the slot of an older unacknowledged packet takes its bytes out first; no later
       feedback could find them. */
    if (a->valid[i] && s->seq != seq && s->seq > a->highest_acked && s->in_flight) a->in_flight -= s->size;
    s->seq = seq;
    s->send_us = s->send_us_again = send_us;
    s->size = size;
    s->audio = audio;
    s->cluster_id = cluster_id;
    s->min_packets = min_packets;
    s->min_bytes = min_bytes;
    s->in_flight = 0;
    /* Numbers at or below the highest acknowledged one are not revisited by acknowledge_up_to, so
       their bytes would stay in flight. */
    if (seq > a->highest_acked) {
        a->in_flight += size;
        s->in_flight = 1;
    }
    s->in_flight_after = a->in_flight;
    a->valid[i] = 1;
    if (out_in_flight) *out_in_flight = a->in_flight;
    return seq;
}

static void leave_flight(vntp_twcc_adapter_s *a, size_t i)
{
    vntp_twcc_sent_s *s = &a->slots[i];
    /* Clearing the flag ensures that a packet's bytes are subtracted only once. */
    if (a->valid[i] && s->in_flight) {
        a->in_flight -= s->size;
        s->in_flight = 0;
    }
}

/* Every number in (from, to] still counted in flight leaves it. */
static void acknowledge_up_to(vntp_twcc_adapter_s *a, int64_t from, int64_t to)
{
    /* A jump longer than the history would visit slots repeatedly, so it is handled by one pass
       over the slots instead. */
    if (to - from <= VNTP_TWCC_HISTORY) {
        for (int64_t n = from + 1; n <= to; n++) {
            size_t i = slot_of(n);
            if (a->slots[i].seq == n) leave_flight(a, i);
        }
        return;
    }
    for (size_t i = 0; i < VNTP_TWCC_HISTORY; i++)
        if (a->slots[i].seq > from && a->slots[i].seq <= to) leave_flight(a, i);
}

static int64_t trunc_ms(int64_t us) { return us / 1000 * 1000; }

static void advance_base(vntp_twcc_adapter_s *a, int64_t now_us, int64_t ref_us)
{
    if (!a->base_known) {
        a->base_us = now_us;
        a->base_known = 1;
    } else {
        int64_t d = ref_us - a->last_ref_us;
        /* The smallest of the three candidate steps is taken as the true one across a wrap. Going
           from 1073741760000 to 64000 gives 128000 µs forward. */
        int64_t best = d;
        if (llabs(d - REF_WRAP_US) < llabs(best)) best = d - REF_WRAP_US;
        if (llabs(d + REF_WRAP_US) < llabs(best)) best = d + REF_WRAP_US;
        int64_t next = a->base_us + trunc_ms(best);
        a->base_us = next >= 0 ? next : now_us;
    }
    a->last_ref_us = ref_us;
    a->ref_known = 1;
}

int vntp_twcc_on_feedback(vntp_twcc_adapter_s *a, int64_t now_us, int64_t ref_time_us,
                          const vntp_twcc_status_s *reports, size_t report_count, vntp_pkt_result_s *out,
                          size_t max_results, size_t *out_count, int64_t *out_in_flight)
{
    size_t written = 0;
    if (a && reports) {
        advance_base(a, now_us, ref_time_us);
        for (size_t r = 0; r < report_count; r++) {
            int64_t seq = vntp_twcc_seq_unwrap(&a->fb_unwrap, reports[r].seq);
            /* Acknowledgement comes before the checks below, so bytes leave flight even when the
               result array is full. */
            if (seq > a->highest_acked) {
                acknowledge_up_to(a, a->highest_acked, seq);
                a->highest_acked = seq;
            }
            size_t i = slot_of(seq);
            vntp_twcc_sent_s *s = &a->slots[i];
            if (!a->valid[i] || s->seq != seq || s->send_us < 0 || !out || written >= max_results) continue;
            vntp_pkt_result_s *res = &out[written++];
            res->seq = seq;
            res->send_us = s->send_us;
            res->size = s->size;
            res->received = reports[r].received ? 1 : 0;
            res->audio = s->audio;
            res->cluster_id = s->cluster_id;
            res->min_packets = s->min_packets;
            res->min_bytes = s->min_bytes;
            if (res->received) {
                res->recv_us = a->base_us + trunc_ms(reports[r].delta_us);
                /* A received packet yields one result only, whereas one reported lost stays valid
                   and can still be reported as received later. */
                a->valid[i] = 0;
            } else {
                res->recv_us = 0;
            }
        }
    }
    if (out_count) *out_count = written;
    if (out_in_flight) *out_in_flight = a ? a->in_flight : 0;
    return written > 0;
}

int64_t vntp_twcc_bytes_in_flight(const vntp_twcc_adapter_s *a) { return a ? a->in_flight : 0; }
