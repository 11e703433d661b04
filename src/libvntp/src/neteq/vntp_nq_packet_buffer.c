/*
 * Keeps packets sorted by timestamp, oldest in slot 0, with the count live ones packed at the
 * front of a fixed slot array. Payload memory is allocated once at init and is owned by exactly
 * one slot at a time, so insertions and removals move whole slot structs and pass the freed slot's
 * buffer on. Comparisons go through a wrap-aware order, which lets the stream cross the 32-bit
 * timestamp limit. Packets leave from the front when played or flushed partially, and from either
 * end when judged too old or too far ahead.
 */
#include "neteq/vntp_nq_packet_buffer.h"

#include <stdlib.h>
#include <string.h>

#include "util/vntp_seq_order.h"

int32_t vntp_ts_newer(uint32_t a, uint32_t b) { return vntp_ts32_ahead(a, b); }

int32_t vntp_npb_init(vntp_npb_s *b, int32_t capacity, int32_t max_payload)
{
    if (!b) return -1;
    memset(b, 0, sizeof(*b));
    if (capacity <= 0 || max_payload <= 0) return -1;
    b->slots = (vntp_npb_packet_s *)calloc((size_t)capacity, sizeof(vntp_npb_packet_s));
    if (!b->slots) return -1;
    /* Set before the payloads are allocated so that vntp_npb_destroy visits all slots after a
       partial failure; those not reached hold NULL from calloc. */
    b->capacity = capacity;
    b->max_payload = max_payload;
    for (int32_t i = 0; i < capacity; i++) {
        b->slots[i].payload = (uint8_t *)malloc((size_t)max_payload);
        if (!b->slots[i].payload) {
            vntp_npb_destroy(b);
            return -1;
        }
        b->slots[i].payload_capacity = max_payload;
    }
    return 0;
}

void vntp_npb_destroy(vntp_npb_s *b)
{
    if (!b) return;
    if (b->slots)
        for (int32_t i = 0; i < b->capacity; i++) free(b->slots[i].payload);
    free(b->slots);
    memset(b, 0, sizeof(*b));
}

void vntp_npb_flush(vntp_npb_s *b)
{
    if (!b || !b->slots) return;
    /* Payload buffers stay with their slots for reuse. */
    for (int32_t i = 0; i < b->count; i++) b->slots[i].in_use = 0;
    b->count = 0;
}

int32_t vntp_npb_empty(const vntp_npb_s *b) { return !b || !b->slots || b->count == 0; }
int32_t vntp_npb_num_packets(const vntp_npb_s *b) { return b ? b->count : 0; }

int32_t vntp_npb_insert(vntp_npb_s *b, uint32_t timestamp, uint16_t sequence, const uint8_t *payload,
                        int32_t length, int32_t duration)
{
    if (!b || !b->slots || !payload || length <= 0 || length > b->max_payload || duration < 0)
        return VNTP_NPB_INVALID;
    int32_t result = VNTP_NPB_OK, pos = 0;
    /* A full buffer is emptied and the new packet becomes its sole content. This comes before the
       duplicate check, so even a repeated timestamp triggers the flush. */
    if (b->count >= b->capacity) {
        vntp_npb_flush(b);
        result = VNTP_NPB_FLUSHED;
    } else {
        pos = b->count;
        /* Scans from the newest end, since packets arriving in order then stop at the first
           comparison. A duplicate timestamp keeps the stored packet and still reports OK. */
        while (pos > 0) {
            uint32_t t = b->slots[pos - 1].timestamp;
            if (t == timestamp) return VNTP_NPB_OK;
            if (vntp_ts_newer(timestamp, t)) break;
            pos--;
        }
    }
    /* The free slot past the end gives its buffer to the target position. */
    vntp_npb_packet_s spare = b->slots[b->count];
    /* Overwrites slot count, which is why it was saved first. With 3 packets and pos 1, slots 1
       and 2 move to 2 and 3, and slot 1 receives the buffer that slot 3 had. */
    memmove(b->slots + pos + 1, b->slots + pos, sizeof(spare) * (size_t)(b->count - pos));
    vntp_npb_packet_s *p = &b->slots[pos];
    *p = spare;
    p->timestamp = timestamp;
    p->sequence = sequence;
    memcpy(p->payload, payload, (size_t)length);
    p->payload_length = length;
    p->duration = duration;
    p->waiting_ms = 0;
    p->in_use = 1;
    b->count++;
    return result;
}

const vntp_npb_packet_s *vntp_npb_peek(const vntp_npb_s *b)
{
    /* Points into the slot array, so later inserts or removals change what it refers to. */
    return vntp_npb_empty(b) ? NULL : &b->slots[0];
}

/* Rotates the oldest packet to the first free position, keeping its buffer in the pool. Needs at
   least one packet. */
static void remove_front(vntp_npb_s *b)
{
    vntp_npb_packet_s gone = b->slots[0];
    memmove(b->slots, b->slots + 1, sizeof(gone) * (size_t)(b->count - 1));
    gone.in_use = 0;
    b->slots[b->count - 1] = gone;
    b->count--;
}

int32_t vntp_npb_pop(vntp_npb_s *b, vntp_npb_packet_s *header, uint8_t *dst, int32_t dst_capacity,
                     int32_t *length)
{
    if (vntp_npb_empty(b)) return VNTP_NPB_EMPTY;
    vntp_npb_packet_s *p = &b->slots[0];
    /* A too small destination leaves the packet queued so the caller can retry; a NULL dst removes
       it without copying the payload. */
    if (dst && dst_capacity < p->payload_length) return VNTP_NPB_NO_ROOM;
    if (header) {
        *header = *p;
        /* The buffer returns to the pool, so the caller's copy must not point at it. */
        header->payload = NULL;
        header->payload_capacity = 0;
    }
    if (dst) memcpy(dst, p->payload, (size_t)p->payload_length);
    if (length) *length = p->payload_length;
    remove_front(b);
    return VNTP_NPB_OK;
}

int32_t vntp_npb_discard_next(vntp_npb_s *b)
{
    if (vntp_npb_empty(b)) return VNTP_NPB_EMPTY;
    remove_front(b);
    return VNTP_NPB_OK;
}

int32_t vntp_npb_next_timestamp(const vntp_npb_s *b, uint32_t *out)
{
    if (vntp_npb_empty(b)) return VNTP_NPB_EMPTY;
    if (!out) return VNTP_NPB_NO_ROOM;
    *out = b->slots[0].timestamp;
    return VNTP_NPB_OK;
}

int32_t vntp_npb_next_higher_timestamp(const vntp_npb_s *b, uint32_t timestamp, uint32_t *out)
{
    if (vntp_npb_empty(b)) return VNTP_NPB_EMPTY;
    if (!out) return VNTP_NPB_NO_ROOM;
    /* Slots are in ascending order, so the first match is the nearest timestamp at or after the
       given one. */
    for (int32_t i = 0; i < b->count; i++) {
        uint32_t t = b->slots[i].timestamp;
        if (t == timestamp || vntp_ts_newer(t, timestamp)) {
            *out = t;
            return VNTP_NPB_OK;
        }
    }
    return VNTP_NPB_EMPTY;
}

/* A horizon of 0 means no lower bound. With limit 1000 and horizon 500, 700 is obsolete but 300 is
   too far back to count as merely late. */
int32_t vntp_npb_is_obsolete_timestamp(uint32_t timestamp, uint32_t limit, uint32_t horizon)
{
    if (!vntp_ts_newer(limit, timestamp)) return 0;
    return horizon == 0 || vntp_ts_newer(timestamp, limit - horizon);
}

/* Drops the packets older than limit (all of them, or only those within horizon of it),
 * keeping the rest in order; the number dropped. */
static int32_t discard_before(vntp_npb_s *b, uint32_t limit, uint32_t horizon, int all)
{
    if (vntp_npb_empty(b)) return 0;
    int32_t kept = 0, removed = 0, n = b->count;
    for (int32_t i = 0; i < n; i++) {
        vntp_npb_packet_s s = b->slots[i];
        if (all ? vntp_ts_newer(limit, s.timestamp)
                : vntp_npb_is_obsolete_timestamp(s.timestamp, limit, horizon)) {
            removed++;
            s.in_use = 0;
            b->slots[i] = s;
            continue;
        }
        if (kept != i) {
            /* Swapping rather than overwriting keeps one buffer per slot: the dropped packet's
               struct moves behind the kept ones. */
            vntp_npb_packet_s t = b->slots[kept];
            b->slots[kept] = s;
            b->slots[i] = t;
        }
        kept++;
    }
    b->count = kept;
    return removed;
}

int32_t vntp_npb_discard_old(vntp_npb_s *b, uint32_t limit, uint32_t horizon)
{
    return discard_before(b, limit, horizon, 0);
}

int32_t vntp_npb_discard_all_old(vntp_npb_s *b, uint32_t limit) { return discard_before(b, limit, 0, 1); }

/* Works from the newest end and stops when the oldest packet is itself beyond the horizon, so one
   packet at least remains. With ref 1000 and horizon 500, stamps 1100 and 90000 lose the second
   one. */
int32_t vntp_npb_discard_far(vntp_npb_s *b, uint32_t ref, uint32_t horizon)
{
    int32_t n = 0;
    while (b && b->count >= 2 &&
           (int64_t)(int32_t)(b->slots[b->count - 1].timestamp - ref) > (int64_t)horizon &&
           (int64_t)(int32_t)(b->slots[0].timestamp - ref) <= (int64_t)horizon) {
        b->slots[b->count - 1].in_use = 0;
        b->count--;
        n++;
    }
    return n;
}

int32_t vntp_npb_span_samples(const vntp_npb_s *b, int32_t default_duration, int32_t fs_hz,
                              int32_t count_waiting)
{
    if (vntp_npb_empty(b)) return 0;
    const vntp_npb_packet_s *oldest = &b->slots[0], *newest = &b->slots[b->count - 1];
    /* Unsigned subtraction gives the right distance across a timestamp wrap. Stamps 0 and 160 with
       a last duration of 160 span 320; with count_waiting the newest packet's waiting time is
       added instead of its duration. */
    int64_t span = (int64_t)(uint32_t)(newest->timestamp - oldest->timestamp);
    if (count_waiting) span += (int64_t)newest->waiting_ms * (fs_hz / 1000);
    else span += newest->duration > 0 ? newest->duration : default_duration;
    if (span < 0) span = 0;
    return span > INT32_MAX ? INT32_MAX : (int32_t)span;
}

int32_t vntp_npb_num_samples(const vntp_npb_s *b, int32_t last_decoded_length)
{
    if (vntp_npb_empty(b)) return 0;
    int64_t total = 0;
    int32_t last = last_decoded_length;
    for (int32_t i = 0; i < b->count; i++) {
        /* A packet without a duration takes the last known one: 160, 0, 320 add up to 640. */
        if (b->slots[i].duration > 0) last = b->slots[i].duration;
        total += last;
    }
    return total > INT32_MAX ? INT32_MAX : (int32_t)total;
}

void vntp_npb_partial_flush(vntp_npb_s *b, int32_t target_ms, int32_t fs_hz, int32_t last_decoded_length)
{
    if (vntp_npb_empty(b)) return;
    /* The target is capped at half the buffer's capacity in frames of the last decoded length.
       With 200 ms at 8000 Hz, frames of 160 and 50 slots, the limit is min(1600, 4000) = 1600. */
    int64_t limit = (int64_t)target_ms * fs_hz / 1000, cap = (int64_t)last_decoded_length * b->capacity / 2;
    if (cap < limit) limit = cap;
    while (b->count > 0) {
        /* Both the time span and the slot count must be low enough, so many short packets are also
           thinned out; the oldest go first. */
        if (vntp_npb_span_samples(b, last_decoded_length, fs_hz, 0) <= limit && b->count <= b->capacity / 2)
            break;
        remove_front(b);
    }
}

void vntp_npb_advance_time(vntp_npb_s *b, int32_t ms)
{
    if (vntp_npb_empty(b) || ms <= 0) return;
    /* Waiting time starts at 0 on insert and grows by the time reported here. */
    for (int32_t i = 0; i < b->count; i++) b->slots[i].waiting_ms += ms;
}
